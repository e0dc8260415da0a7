// What the console line makes of prompts and typed text, without windows: the prompt as kept and
// as painted (a list's value number put in after "#"), the edit text showing a parameter's value,
// and typed points, numbers and choice letters stored into the parameter record.
#pragma once

#include <string>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"

class kglMTParameter;

// The prompt as the console keeps it: the text without its '&' characters, ":" appended. For a
// parameter that holds several values, *numberPosition is the position just after the first "#"
// not followed by another "#"; -1 otherwise.
std::u16string ConsolePrompt(const char16_t* text, bool severalValues, int* numberPosition);
// The prompt as painted: the value index + 1 inserted at numberPosition (-1: the prompt as kept).
std::u16string ConsolePaintedPrompt(const std::u16string& prompt, int numberPosition, int valueIndex);

// The edit text of the parameter's value: a point "x,y,z" (of a list, the item at the current
// value index), a double "%g", an int "%d", a choice the letter its set item's label marks with
// '&'. Empty for other types, a list of other values, and a choice with no item set.
std::u16string ConsoleValueText(const kglMTParameter& param);

// Up to three numbers of the text, in which every character but digits, '-', '+', '.', 'e' and
// 'E' counts as a blank; missing ones are 0. false, with the point as it was, when the text holds
// no number or something there is no finite number.
bool ReadConsolePoint(const char16_t* text, kglVector4& point);

// A point typed for a list: three numbers, an offset from the previous point after '@', or, after
// the letter x, y or z, one coordinate of an offset along that axis.
struct ConsoleListPoint {
    kglVector4 point{0, 0, 0, 1};
    bool relative = false;
};
bool ReadConsoleListPoint(const char16_t* text, ConsoleListPoint& typed);
// Stores the point into the list item at the parameter's value index, offset from the item before
// it when relative and the index is above 0; an index just past the list appends. false when the
// index is outside the list.
bool StoreConsoleListPoint(kglMTParameter& param, const ConsoleListPoint& typed);

// A value typed for a parameter that holds one: a point, a double, an int, or the letter of a
// choice, compared in upper case. false for other types, for text that is no finite number, and
// for a letter no item marks.
struct ConsoleValue {
    kglVector4 point{0, 0, 0, 1};
    double number = 0;
    int integer = 0;  // also the chosen item
};
bool ReadConsoleValue(const kglMTParameter& param, const char16_t* text, ConsoleValue& value);
// Stores a value read for the parameter: a double or an int clamped by the parameter, a choice
// as its only item set. true when clamping changed the value (the user hears a beep).
bool StoreConsoleValue(kglMTParameter& param, const ConsoleValue& value);

// Where a point typed without a parameter puts the node being placed, in the view frame (x axis,
// y axis, origin): with a construction plane the point is taken in that frame; otherwise the
// point becomes the frame's origin.
kglMatrix44 ConsolePlacement(const kglVector4 frame[3], bool onPlane, const kglVector4& point);
