// Numbers in dialog item texts: written as "%d" or "%g" followed by a unit suffix, read back from
// the start of a text up to the first character that cannot continue the number.
//
// Reading skips leading white space and takes an optional sign and decimal digits (for doubles
// also a decimal point and an exponent). A number out of range, and texts such as "inf", "nan" or
// hexadecimal forms, do not read: the answer is 0 and the value 0.
#pragma once

#include <cstddef>

// A decimal digit, whatever the locale.
inline bool wlIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int wlParseInt(const char16_t* text, int* value);
int wlParseDouble(const char16_t* text, double* value);

// Writes the number and the suffix (nothing for a null suffix) into out, cut to capacity - 1
// characters and terminated.
void wlFormatInt(char16_t* out, size_t capacity, int value, const char16_t* suffix);
void wlFormatDouble(char16_t* out, size_t capacity, double value, const char16_t* suffix);
