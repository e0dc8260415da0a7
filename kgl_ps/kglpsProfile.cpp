// INI fields of the bridge's option records over the settings layer.
#include "kgl_ps/kglpsProfile.h"

#include <cstdio>
#include <string>

#include "core/kglSettings.h"

namespace {

// Profile strings of option records fit in this many characters, as the records' own buffers.
constexpr uint32_t kBufferSize = 256;

// "%g" keeps six significant digits, so 1609.344 gives "1609.34" and 1e-6 gives "1e-06". The ASCII
// characters are widened to UTF-16 one by one.
std::u16string FormatReal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

void kglpsProfileRead(const kglString& section, const kglString& key, int32_t& field, const kglString& file) {
    // The current field is passed as the default, so a missing key returns it unchanged.
    field = kglGetPrivateProfileInt(section.GetBuffer(), key.GetBuffer(), field, file.GetBuffer());
}

void kglpsProfileRead(const kglString& section, const kglString& key, double& field, const kglString& file) {
    char16_t text[kBufferSize];
    // The default is the field's own "%g" text, so a missing key gives back that text. For
    // 1609.344 the field is then reparsed as 1609.34.
    kglGetPrivateProfileString(section.GetBuffer(), key.GetBuffer(), FormatReal(field).c_str(), text, kBufferSize,
                               file.GetBuffer());
    double value = 0;
    // Text that does not start with a number leaves the field unchanged. sscanf stops after the
    // number, so "2.5mm" reads as 2.5.
    if (std::sscanf(kglUtf16ToUtf8(text).c_str(), "%lf", &value) == 1) field = value;
}

void kglpsProfileRead(const kglString& section, const kglString& key, kglString& field, const kglString& file) {
    char16_t text[kBufferSize];
    // With the field's text as the default, a missing key assigns the same text back.
    kglGetPrivateProfileString(section.GetBuffer(), key.GetBuffer(), field.GetBuffer(), text, kBufferSize,
                               file.GetBuffer());
    field = text;
}

void kglpsProfileWrite(const kglString& section, const kglString& key, int32_t value, const kglString& file) {
    // Written as decimal text, so -1 becomes "-1".
    const std::string text = std::to_string(value);
    kglWritePrivateProfileString(section.GetBuffer(), key.GetBuffer(),
                                 std::u16string(text.begin(), text.end()).c_str(), file.GetBuffer());
}

void kglpsProfileWrite(const kglString& section, const kglString& key, double value, const kglString& file) {
    kglWritePrivateProfileString(section.GetBuffer(), key.GetBuffer(), FormatReal(value).c_str(), file.GetBuffer());
}

void kglpsProfileWrite(const kglString& section, const kglString& key, const kglString& value,
                       const kglString& file) {
    // Strings are written as they stand, with no quoting.
    kglWritePrivateProfileString(section.GetBuffer(), key.GetBuffer(), value.GetBuffer(), file.GetBuffer());
}
