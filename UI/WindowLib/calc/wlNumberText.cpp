// Parsing and formatting of dialog numbers on UTF-16 text.
#include "UI/WindowLib/calc/wlNumberText.h"

#include <charconv>
#include <string>

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Numbers are converted without the C library's locale, so a decimal comma of the process's locale
// never changes them.

// The longest prefix of text (after blanks) that is a decimal number, as ASCII; empty when the
// text holds no digit where the number must have one.
std::string NumberSpan(const char16_t* text, bool real) {
    while (*text && IsBlank(*text)) text++;
    std::string span;
    const char16_t* p = text;
    if (*p == u'-') span += char(*p);
    if (*p == u'+' || *p == u'-') p++;
    size_t digits = 0;
    for (; wlIsDigit(*p); p++, digits++) span += char(*p);
    if (real && *p == u'.') {
        span += '.';
        for (p++; wlIsDigit(*p); p++, digits++) span += char(*p);
    }
    if (digits == 0) return std::string();
    if (real && (*p == u'e' || *p == u'E')) {
        const char16_t* q = p + 1;
        std::string exponent = "e";
        if (*q == u'+' || *q == u'-') exponent += char(*q++);
        if (wlIsDigit(*q)) {
            for (; wlIsDigit(*q); q++) exponent += char(*q);
            span += exponent;
        }
    }
    return span;
}

void WriteText(char16_t* out, size_t capacity, const char* number, const char16_t* suffix) {
    if (capacity == 0) return;
    size_t n = 0;
    for (; number[n] && n + 1 < capacity; n++) out[n] = char16_t(number[n]);
    for (; suffix && *suffix && n + 1 < capacity; suffix++) out[n++] = *suffix;
    out[n] = 0;
}

}  // namespace

int wlParseInt(const char16_t* text, int* value) {
    *value = 0;
    std::string span = NumberSpan(text, false);
    if (span.empty()) return 0;
    int v = 0;
    if (std::from_chars(span.data(), span.data() + span.size(), v).ec != std::errc()) return 0;
    *value = v;
    return 1;
}

int wlParseDouble(const char16_t* text, double* value) {
    *value = 0.0;
    std::string span = NumberSpan(text, true);
    if (span.empty()) return 0;
    double v = 0.0;
    if (std::from_chars(span.data(), span.data() + span.size(), v).ec != std::errc()) return 0;
    *value = v;
    return 1;
}

void wlFormatInt(char16_t* out, size_t capacity, int value, const char16_t* suffix) {
    char number[16];
    *std::to_chars(number, number + sizeof number - 1, value).ptr = 0;
    WriteText(out, capacity, number, suffix);
}

void wlFormatDouble(char16_t* out, size_t capacity, double value, const char16_t* suffix) {
    // Six significant digits, exponent form below 1e-4 and from 1e6 on, no trailing zeros.
    char number[32];
    *std::to_chars(number, number + sizeof number - 1, value, std::chars_format::general, 6).ptr =
        0;
    WriteText(out, capacity, number, suffix);
}
