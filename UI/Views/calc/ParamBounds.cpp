// Alternate bounds typed into the bound edits of the number controls.
#include "UI/Views/calc/ParamBounds.h"

#include <algorithm>

#include "scene/history/kglMTParameter.h"

// A bound that is off limits nothing: its field holds no meaningful value then.
template <class T>
static T HoldLower(T typed, int hardOn, T hard, int otherOn, T other)
{
    T v = hardOn ? std::max(typed, hard) : typed;
    return otherOn ? std::min(v, other) : v;
}

template <class T>
static T HoldUpper(T typed, int hardOn, T hard, int otherOn, T other)
{
    T v = hardOn ? std::min(typed, hard) : typed;
    return otherOn ? std::max(v, other) : v;
}

double SetParamAltLower(kglMTParameter& p, double typed)
{
    return p.altLower = HoldLower(typed, p.lowerOn, p.lower, p.altUpperOn, p.altUpper);
}

double SetParamAltUpper(kglMTParameter& p, double typed)
{
    return p.altUpper = HoldUpper(typed, p.upperOn, p.upper, p.altLowerOn, p.altLower);
}

int SetParamAltLowerInt(kglMTParameter& p, int typed)
{
    return p.altLowerInt = HoldLower(typed, p.lowerOn, p.lowerInt, p.altUpperOn, p.altUpperInt);
}

int SetParamAltUpperInt(kglMTParameter& p, int typed)
{
    return p.altUpperInt = HoldUpper(typed, p.upperOn, p.upperInt, p.altLowerOn, p.altLowerInt);
}
