// The numeric edit's arithmetic: the display text of a value, snapping a float to two
// significant digits (which also picks the drag step and the decimals kept), and turning a
// sideways drag into integer steps.
#pragma once

#include <cstddef>

// The decimal digits of |value| and the decimal point's position in them, as the C runtime's
// _ecvt (count significant digits) and _fcvt (count digits after the point) give them. digits
// receives at most capacity - 1 characters; a zero value gives zeros and point position 0.
void wlEcvtDigits(double value, int count, char* digits, size_t capacity, int* point);
void wlFcvtDigits(double value, int count, char* digits, size_t capacity, int* point);

// "%d" of the value.
void wlFormatNumEditInt(int value, char16_t* text, size_t capacity);
// Six significant digits below 1, six decimals above, trailing zeros stripped down to precision
// decimals; from 1e9 on all integer digits with precision decimals. Not-a-number and infinite
// values read "0".
void wlFormatNumEditFloat(double value, int precision, char16_t* text, size_t capacity);

struct wlNumEditSnap {
    double value;   // the value rounded to two significant digits
    double step;    // the unit of the second significant digit
    int precision;  // decimals never stripped: 0 from 10 on, 1 from 1 on, else 2
};
wlNumEditSnap wlSnapNumEdit(double value);

// One integer step per 4 pixels: b = dx + remainder; answers b / 4 (toward zero) and keeps the
// rest, with the sign of b, in remainder.
int wlNumEditIntegerSteps(int dx, int* remainder);

// The value typed into the edit box; text that is not a number, overflows or reads as infinity or
// not-a-number gives 0.
int wlReadNumEditInt(const char16_t* text);
double wlReadNumEditFloat(const char16_t* text);
