// Number text of the parameter controls: what is shown, what typed text commits, clamps or
// leaves alone, and the alternate bounds typed into the bound edits.
#include <gtest/gtest.h>

#include <string>

#include "UI/Views/calc/ParamBounds.h"
#include "UI/Views/calc/ParamNumberText.h"
#include "UI/WindowLib/calc/tests/CalcTestText.h"
#include "scene/history/kglMTParameter.h"

namespace {

std::u16string Shown(double x, int precision, size_t capacity = 64)
{
    char16_t text[64];
    FormatParamNumber(text, capacity, x, precision);
    return text;
}

TEST(FormatParamNumber, Table)
{
    struct Case {
        double x;
        int precision;
        std::u16string text;
    } cases[] = {
        {0.0000004, 3, u"0"},          // below 1e-6: zero
        {-0.0000004, 3, u"0"},
        {0.5, 3, u"0.5"},              // below 1: significant digits, no trailing zeros
        {12.5, 3, u"12.500"},          // from 1 on: fixed decimals
        {-0.25, 3, u"-0.25"},
        {1234567, -1, u"1.23457e+06"}, // the shortest form
        {1.0, 3, u"1.000"},
        {-1.0, 0, u"-1"},
        {0.123456, 2, u"0.12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.x, c.precision), c.text) << c.x << " " << c.precision;
}

TEST(FormatParamNumber, HugeValuesAndSmallBuffers)
{
    EXPECT_EQ(Shown(12.5, 3, 3), u"12");
    EXPECT_EQ(Shown(1e300, 3).size(), 63u);  // cut, never overrun
    char16_t untouched[1] = {u'x'};
    FormatParamNumber(untouched, 0, 1.0, 3);
    EXPECT_EQ(untouched[0], u'x');
}

// A float parameter bounded to 0..10 and clamped, shown as "1.000".
struct FloatParam {
    double value = 1.0;
    kglMTParameter p;
    FloatParam()
    {
        p.type = MTP_DOUBLE;
        p.lowerOn = p.upperOn = 1;
        p.lower = 0.0;
        p.upper = 10.0;
        p.value = &value;
    }
};

TEST(TypeParamDouble, TypedTexts)
{
    struct Case {
        const char16_t* text;
        bool parsed, beep, committed;
        double stored;
    } cases[] = {
        {u"1.00000001", true, false, false, 1.00000001},  // moved by less than 1e-7
        {u"12", true, true, true, 10.0},                  // "1x2" as the field receives it
        {u"2e3", true, true, true, 10.0},                 // exponent passes, clamp beeps once
        {u"-3", true, true, true, 0.0},
        {u"2.5", true, false, true, 2.5},
        {u"nan", false, false, false, 1.0},               // not a number: nothing stored
        {u"inf", false, false, false, 1.0},
        {u"1e999", false, false, false, 1.0},             // overflow
        {u"", false, false, false, 1.0},
    };
    for (const Case& c : cases) {
        FloatParam f;
        ParamTypedValue r = TypeParamDouble(f.p, c.text, 1.0);
        EXPECT_EQ(r.parsed, c.parsed) << Narrow(c.text);
        EXPECT_EQ(r.beep, c.beep);
        EXPECT_EQ(r.committed, c.committed);
        EXPECT_DOUBLE_EQ(f.value, c.stored);
    }
}

TEST(TypeParamDouble, AlternateUpperBoundClamps)
{
    FloatParam f;
    f.p.altUpperOn = 1;
    f.p.altUpper = 5.0;
    ParamTypedValue r = TypeParamDouble(f.p, u"7", 1.0);
    EXPECT_TRUE(r.beep && r.committed);
    EXPECT_EQ(f.value, 5.0);
}

TEST(StepParamDouble, ArrowsStepByTheLargeStepAndCompareExactly)
{
    FloatParam f;
    f.value = 2.5;
    ParamTypedValue down = StepParamDouble(f.p, u"2.5", -1, 2.5);
    EXPECT_TRUE(down.committed);
    EXPECT_EQ(f.value, 1.5);

    // A tiny change commits through the arrows, where typing would not.
    f.p.largeStep = 1e-9;
    EXPECT_TRUE(StepParamDouble(f.p, u"1", 1, 1.0).committed);
    // At the bound the step is clamped back: nothing changed, nothing is told.
    f.p.largeStep = 1.0;
    ParamTypedValue top = StepParamDouble(f.p, u"10", 1, 10.0);
    EXPECT_TRUE(top.beep);
    EXPECT_FALSE(top.committed);
    EXPECT_FALSE(StepParamDouble(f.p, u"nan", 1, 10.0).parsed);
}

TEST(TypeParamInt, TypedTexts)
{
    struct Case {
        const char16_t* text;
        int direction;  // 0: typed, else an arrow key
        bool parsed, committed;
        int stored;
    } cases[] = {
        {u"4.7", 0, true, true, 4},  // the number ends at the point
        {u"3", 0, true, false, 3},
        {u"20", 0, true, true, 8},   // clamped to the upper bound
        {u"99999999999", 0, false, false, 3},
        {u"x", 0, false, false, 3},
        {u"3", 1, true, true, 4},
        {u"3", -1, true, true, 2},
        {u"2147483647", 1, false, false, 3},   // a step past the range reads nothing
        {u"-2147483648", -1, false, false, 3},
    };
    for (const Case& c : cases) {
        int32_t value = 3;
        kglMTParameter p;
        p.type = MTP_INT;
        p.upperOn = 1;
        p.upperInt = 8;
        p.value = &value;
        ParamTypedValue r = c.direction ? StepParamInt(p, c.text, c.direction, 3) : TypeParamInt(p, c.text, 3);
        EXPECT_EQ(r.parsed, c.parsed) << Narrow(c.text);
        EXPECT_EQ(r.committed, c.committed);
        EXPECT_EQ(value, c.stored);
    }
}

TEST(ParamAltBounds, HeldInsideHardAndOtherBound)
{
    struct Case {
        bool upper;  // which edit was typed into
        bool otherOn;
        double typed, stored;
    } cases[] = {
        {false, true, 7.0, 5.0},   // lower above the alternate upper becomes it
        {false, true, -3.0, 0.0},  // lower below the hard lower becomes it
        {false, true, 2.0, 2.0},
        {false, false, 7.0, 7.0},  // an alternate upper that is off limits nothing
        {true, true, 1.0, 2.0},    // upper below the alternate lower becomes it
        {true, true, 12.0, 10.0},
    };
    for (const Case& c : cases) {
        FloatParam f;
        f.p.altLowerOn = c.upper ? c.otherOn : 1;
        f.p.altUpperOn = c.upper ? 1 : c.otherOn;
        f.p.altLower = 2.0;
        f.p.altUpper = 5.0;
        double stored = c.upper ? SetParamAltUpper(f.p, c.typed) : SetParamAltLower(f.p, c.typed);
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_EQ(c.upper ? f.p.altUpper : f.p.altLower, c.stored);
        EXPECT_EQ(f.value, 1.0);  // the value itself is not touched
    }
}

TEST(ParamAltBounds, IntBounds)
{
    kglMTParameter p;
    p.lowerOn = p.upperOn = p.altLowerOn = p.altUpperOn = 1;
    p.lowerInt = 0;
    p.upperInt = 10;
    p.altLowerInt = 2;
    p.altUpperInt = 5;
    EXPECT_EQ(SetParamAltLowerInt(p, 7), 5);
    EXPECT_EQ(SetParamAltLowerInt(p, -3), 0);
    EXPECT_EQ(SetParamAltUpperInt(p, 30), 10);
    EXPECT_EQ(SetParamAltUpperInt(p, -1), 0);
}

}  // namespace
