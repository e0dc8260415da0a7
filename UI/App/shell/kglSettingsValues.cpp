// Settings values parsed from their text with the C library, in the "C" number format.
#include "UI/App/shell/kglSettingsValues.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/kglSettings.h"

std::string kglReadSettingText(const char16_t* section, const char16_t* key, const char16_t* file, uint32_t size) {
    auto buffer = std::make_unique<char16_t[]>(size);
    // n is the number of characters copied, so the view holds exactly the value; a missing key
    // gives the empty default.
    uint32_t n = kglGetPrivateProfileString(section, key, u"", buffer.get(), size, file);
    return kglUtf16ToUtf8(std::u16string_view(buffer.get(), n));
}

bool kglTryReadSettingInt(const char16_t* section, const char16_t* key, int32_t& target, const char16_t* file) {
    std::string text = kglReadSettingText(section, key, file);
    char* end = nullptr;
    // Cleared so that an ERANGE seen afterwards can only come from this strtoll.
    errno = 0;
    // Base 0 takes the prefix from the text: "0x1F" reads as 31 and "010" as 8; leading spaces are
    // skipped and trailing text is ignored, so "12abc" gives 12.
    long long value = std::strtoll(text.c_str(), &end, 0);
    // end at the start means no digits were read; the range test keeps a value such as 3000000000
    // out of int32_t.
    if (end == text.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    target = int32_t(value);
    return true;
}

bool kglTryReadSettingDouble(const char16_t* section, const char16_t* key, double& target, const char16_t* file) {
    std::string text = kglReadSettingText(section, key, file);
    return kglParseNumbers(text, "%lf", &target);
}

int32_t kglReadSettingInt(const char16_t* section, const char16_t* key, int32_t defaultValue, const char16_t* file) {
    // The default is the target itself, so a failed parse leaves it unchanged and it is returned
    // as it is.
    kglTryReadSettingInt(section, key, defaultValue, file);
    return defaultValue;
}

double kglReadSettingDouble(const char16_t* section, const char16_t* key, double defaultValue, const char16_t* file) {
    kglTryReadSettingDouble(section, key, defaultValue, file);
    return defaultValue;
}

kglString kglReadSettingString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                               const char16_t* file) {
    char16_t buffer[260];
    // The default goes to the reader too, so a missing key fills the buffer with it; values are
    // cut to fit 260 characters with the terminator.
    uint32_t n = kglGetPrivateProfileString(section, key, defaultValue, buffer, 260, file);
    kglString value;
    value.Set(std::u16string_view(buffer, n));
    return value;
}

bool kglParseNumbers(const std::string& text, const char* format, ...) {
    int expected = 0;
    // Each '%' is counted as one conversion that vsscanf must assign.
    for (const char* c = format; *c; c++)
        if (*c == '%') expected++;
    va_list args;
    va_start(args, format);
    // vsscanf answers the number of values assigned, or EOF when the text runs out first, so empty
    // text never matches a format with one or more conversions.
    int parsed = std::vsscanf(text.c_str(), format, args);
    va_end(args);
    return parsed == expected;
}
