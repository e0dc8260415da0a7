// Numeric edit formatting and snapping, with the runtime's digit conversions written out so that
// they do not depend on the process's locale or on a C runtime that lacks them.
#include "UI/WindowLib/calc/wlNumEditCalc.h"

#include "UI/WindowLib/calc/wlNumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Cuts the text to capacity - 1 characters so the terminator always fits; a zero capacity writes
// nothing.
void Copy(const std::string& from, char* to, size_t capacity) {
    if (capacity == 0) return;
    size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

// Each character is widened by value, which keeps the digits, signs and points written here
// unchanged.
void Widen(const std::string& from, char16_t* to, size_t capacity) {
    if (capacity == 0) return;
    size_t n = std::min(from.size(), capacity - 1);
    for (size_t i = 0; i < n; i++) to[i] = char16_t(from[i]);
    to[n] = 0;
}

}  // namespace

void wlEcvtDigits(double value, int count, char* digits, size_t capacity, int* point) {
    // There is at least one digit, because to_chars takes count - 1 decimals after the leading
    // one.
    count = std::max(count, 1);
    *point = 0;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) {
        Copy(std::string(size_t(count), '0'), digits, capacity);
        return;
    }
    char buffer[64];
    // Scientific form with count - 1 decimals has count significant digits: 1234.5 with count 3
    // prints "1.23e+03", so the digits are "123" and the point is 3 + 1 = 4.
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value,
                              std::chars_format::scientific, count - 1).ptr;
    std::string text(buffer, end), out;
    size_t e = text.find('e');
    for (size_t i = 0; i < e; i++)
        if (text[i] != '.') out += text[i];
    *point = std::atoi(text.c_str() + e + 1) + 1;
    Copy(out, digits, capacity);
}

void wlFcvtDigits(double value, int count, char* digits, size_t capacity, int* point) {
    count = std::max(count, 0);
    *point = 0;
    value = std::fabs(value);
    if (!std::isfinite(value)) {
        Copy(std::string(size_t(count), '0'), digits, capacity);
        return;
    }
    char buffer[400];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, count).ptr;
    std::string text(buffer, end), out;
    size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // Leading zeros are not digits: the point position goes negative instead.
    size_t first = whole.find_first_not_of('0');
    // 0.00123 with count 6 prints "0.001230": the whole part has no nonzero digit, so the
    // fraction's two leading zeros make the point -2 and the digits "1230".
    if (first != std::string::npos) {
        out = whole.substr(first) + fraction;
        *point = int(whole.size() - first);
    } else {
        size_t lead = fraction.find_first_not_of('0');
        if (lead == std::string::npos) lead = fraction.size();
        out = fraction.substr(lead);
        *point = -int(lead);
        // A value that rounds to zero gives no digits and point 0.
        if (out.empty()) *point = 0;
    }
    Copy(out, digits, capacity);
}

void wlFormatNumEditInt(int value, char16_t* text, size_t capacity) {
    wlFormatInt(text, capacity, value, nullptr);
}

void wlFormatNumEditFloat(double v, int precision, char16_t* text, size_t capacity) {
    precision = std::clamp(precision, 0, 6);
    if (!std::isfinite(v) || std::fabs(v) < 1e-6) {
        Widen("0", text, capacity);
        return;
    }
    char digits[400];
    int d = 0;
    if (std::fabs(v) < 1)
        wlEcvtDigits(v, 6, digits, sizeof digits, &d);
    else
        wlFcvtDigits(v, 6, digits, sizeof digits, &d);
    std::string out;
    // From 1e9 on there are ten or more integer digits, so the value is printed directly with
    // precision decimals.
    if (d > 9) {
        char buffer[400];
        out.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, v,
                                         std::chars_format::fixed, precision).ptr);
    } else {
        size_t n = std::strlen(digits);
        if (v < 0) out += '-';
        // 0.0347 gives the digits "347000" with point -1, so the text is "0.", then one zero, then
        // six digits: "0.0347000" before stripping.
        if (d <= 0)
            out += '0';
        else
            out.append(digits, size_t(d));
        out += '.';
        if (d < 0) out.append(size_t(-d), '0');
        size_t from = size_t(std::max(d, 0));
        if (from < n) out.append(digits + from, std::min<size_t>(6, n - from));
        // At most 6 - precision zeros are stripped: 12.5 at precision 2 is "12.500000" and becomes
        // "12.50".
        for (int strip = 6 - precision; strip > 0 && out.back() == '0'; strip--) out.pop_back();
        // At precision 0 a whole number such as 3 loses all six zeros and then its point.
        if (out.back() == '.') out.pop_back();
    }
    Widen(out, text, capacity);
}

wlNumEditSnap wlSnapNumEdit(double v) {
    if (!std::isfinite(v)) return {v, 0.01, 2};
    char digits[8];
    int d = 0;
    // Two-digit rounding: 347 gives "35" with point 3, so scale is 100, step 10, value 350 and
    // precision 0; 0.0347 gives point -1, so the value is 0.035 and the step 0.001.
    wlEcvtDigits(v, 2, digits, sizeof digits, &d);
    double scale = std::pow(10.0, d - 1);
    wlNumEditSnap snap;
    snap.step = scale * 0.1;
    snap.precision = d == 1 ? 1 : d > 1 ? 0 : 2;
    snap.value = ((digits[0] - '0') * 10 + (digits[1] - '0')) * 0.1 * scale;
    if (v < 0) snap.value = -snap.value;
    return snap;
}

int wlNumEditIntegerSteps(int dx, int* remainder) {
    // The sum is taken in long long so that dx plus the remainder cannot overflow int; dx -7 with
    // remainder 1 gives b = -6, so one step back and remainder -2.
    long long b = (long long)dx + *remainder;
    *remainder = int(b % 4);
    return int(b / 4);
}

int wlReadNumEditInt(const char16_t* text) {
    int value = 0;
    wlParseInt(text, &value);
    return value;
}

double wlReadNumEditFloat(const char16_t* text) {
    double value = 0;
    wlParseDouble(text, &value);
    return std::isfinite(value) ? value : 0;
}
