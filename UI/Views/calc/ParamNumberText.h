// The text of numbers in the parameter controls: how a value is shown, and what typed text
// becomes a committed value, a clamped one, or nothing.
#pragma once

#include <cstddef>

class kglMTParameter;

// Below 1e-6 in size the value shows as 0; precision -1 gives the shortest "%g" form; otherwise
// values of size 1 and more keep precision decimals and smaller ones precision significant
// digits. Written without the locale, cut to capacity - 1 characters and terminated.
void FormatParamNumber(char16_t* buffer, size_t capacity, double x, int precision);

// What the value edit of a number control does with its text when it loses the focus.
struct ParamTypedValue {
    bool parsed;     // false: the text is no finite number; nothing is stored, the value shows again
    bool beep;       // the parameter's clamp changed the stored value
    bool committed;  // the value differs from the one shown: the tool is told
};

// Reads the text as the parameter's double (or int), stores it and clamps it with the
// parameter's own clamp. A float commits when it moved by 1e-7 or more from lastShown, an int when
// it changed at all.
ParamTypedValue TypeParamDouble(kglMTParameter& param, const char16_t* text, double lastShown);
ParamTypedValue TypeParamInt(kglMTParameter& param, const char16_t* text, int lastShown);

// The arrow keys on the value edit: the edit's number moved down (direction -1) or up (+1) by the
// parameter's large step (ints: 1), then stored as typed; a float commits on any change here.
ParamTypedValue StepParamDouble(kglMTParameter& param, const char16_t* text, int direction, double lastShown);
ParamTypedValue StepParamInt(kglMTParameter& param, const char16_t* text, int direction, int lastShown);
