// Slider ranges, numeric edit text and snapping, and tab strip geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "UI/WindowLib/calc/wlNumEditCalc.h"
#include "UI/WindowLib/calc/tests/CalcTestText.h"
#include "UI/WindowLib/calc/wlSliderCalc.h"
#include "UI/WindowLib/calc/wlTabsCalc.h"

namespace {

TEST(wlSliderCalc, RangeIsOrderedClampedAndStepPositive) {
    wlSliderRange r;
    r.min = 5;
    r.max = 1;
    r.value = 3;
    double inverse = 0;
    // Bounds given as 5 to 1 come back in order, and this call answers 0.
    EXPECT_EQ(wlNormalizeSliderRange(&r, &inverse), 0);
    EXPECT_EQ(r.min, 1);
    EXPECT_EQ(r.max, 5);

    // With the last field 1 the value 7 is clamped to the maximum 5; with it 0, as in u, the value
    // stays 7 and the knob stops at the far end, 100, as a value of 1 does in the next test.
    wlSliderRange c{0, 5, 7, 0, 1, 1};
    wlNormalizeSliderRange(&c, &inverse);
    EXPECT_EQ(c.value, 5);
    wlSliderRange u{0, 5, 7, 0, 1, 0};
    wlNormalizeSliderRange(&u, &inverse);
    EXPECT_EQ(u.value, 7);
    EXPECT_EQ(wlSliderKnobX(u, 0, 117), 100);

    // A negative step is made positive and the call answers 1; values then snap down to a multiple
    // of the step, 0.74 to 0.5 and -0.1 to -0.25.
    wlSliderRange s{0, 1, 0, -0.25, 1, 1};
    ASSERT_EQ(wlNormalizeSliderRange(&s, &inverse), 1);
    EXPECT_EQ(s.step, 0.25);
    EXPECT_EQ(wlSnapSliderValue(0.74, 1, inverse), 0.5);
    EXPECT_EQ(wlSnapSliderValue(-0.1, 1, inverse), -0.25);
    // A step of 1e-8 makes the call answer 0, and a snap with 0 as its second argument returns the
    // value unchanged.
    wlSliderRange tiny{0, 1, 0, 1e-8, 1, 1};
    EXPECT_EQ(wlNormalizeSliderRange(&tiny, &inverse), 0);
    EXPECT_EQ(wlSnapSliderValue(0.123, 0, inverse), 0.123);

    // A plain floor would give 0.28: 0.29 x 100 is 28.999999999999996.
    wlSliderRange cent{0, 1, 0, 0.01, 1, 1};
    wlNormalizeSliderRange(&cent, &inverse);
    EXPECT_NEAR(wlSnapSliderValue(0.29, 1, inverse), 0.29, 1e-12);
}

TEST(wlSliderCalc, KnobAndDrag) {
    wlSliderRange r;
    const struct {
        double value;
        int x;
    } cases[] = {{0.25, 25}, {0.5, 50}, {1, 100}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        r.value = c.value;
        EXPECT_EQ(wlSliderKnobX(r, 0, 117), c.x) << c.value;
    }
    // No extent, or no number: at the left end.
    wlSliderRange flat{2, 2, 2, 0, 1, 1};
    EXPECT_EQ(wlSliderKnobX(flat, 3, 117), 3);
    wlSliderRange nan{0, 1, std::nan(""), 0, 0, 0};
    EXPECT_EQ(wlSliderKnobX(nan, 3, 117), 3);

    // A 10 pixel drag from 0.5 adds 0.1 on the same 100 pixel scale; a 100 pixel drag from 0.6
    // stops at 1, and a drag on a 17 pixel slider answers 0 and leaves the value alone.
    r.value = 0.5;
    ASSERT_EQ(wlSliderDrag(&r, 10, 117), 1);
    EXPECT_NEAR(r.value, 0.6, 1e-12);
    ASSERT_EQ(wlSliderDrag(&r, 100, 117), 1);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(wlSliderDrag(&r, -10, 17), 0);
    EXPECT_EQ(r.value, 1);
}

// Formats into a 256 unit buffer and narrows the result so it compares with plain strings.
std::string Float(double v, int precision = 0) {
    char16_t text[256];
    wlFormatNumEditFloat(v, precision, text, 256);
    return Narrow(text);
}

TEST(wlNumEditCalc, Digits) {
    char digits[64];
    int point = 0;
    // wlEcvtDigits keeps a count of significant digits, rounded and without the sign, and point
    // places the decimal point: 0.000123 is 0.123000 x 10^-3.
    wlEcvtDigits(0.000123, 6, digits, sizeof digits, &point);
    EXPECT_STREQ(digits, "123000");
    EXPECT_EQ(point, -3);
    wlEcvtDigits(-0.0456, 2, digits, sizeof digits, &point);
    EXPECT_STREQ(digits, "46");
    EXPECT_EQ(point, -1);
    wlEcvtDigits(0, 2, digits, sizeof digits, &point);
    EXPECT_STREQ(digits, "00");
    EXPECT_EQ(point, 0);
    // wlFcvtDigits counts digits after the point instead: 12.5 with 6 is 12.500000, eight digits
    // with the point after 2; 0.05 with 3 is 0.050, leading zeros dropped and point -1.
    wlFcvtDigits(12.5, 6, digits, sizeof digits, &point);
    EXPECT_STREQ(digits, "12500000");
    EXPECT_EQ(point, 2);
    wlFcvtDigits(0.05, 3, digits, sizeof digits, &point);
    EXPECT_STREQ(digits, "50");
    EXPECT_EQ(point, -1);
}

TEST(wlNumEditCalc, Formatting) {
    const struct {
        double v;
        int precision;
        const char* text;
    } cases[] = {
        {12.5, 0, "12.5"},        {3, 0, "3"},
        {0.000123, 0, "0.000123"}, {-0.05, 0, "-0.05"},
        {1.5e9, 0, "1500000000"},  {1.5e9, 2, "1500000000.00"},
        {3, 2, "3.00"},           {0.5, 2, "0.50"},
        {0.51, 2, "0.51"},        {1e-7, 0, "0"},
        {-123456.5, 1, "-123456.5"}, {999999999.5, 0, "999999999.5"},
    };
    // Precision 0 writes only the digits needed and precision p pads to p decimals; 1e-7 prints as
    // 0.
    for (const auto& c : cases) EXPECT_EQ(Float(c.v, c.precision), c.text) << c.v;
    // Infinity and NaN are written as 0.
    EXPECT_EQ(Float(std::numeric_limits<double>::infinity()), "0");
    EXPECT_EQ(Float(std::nan("")), "0");
    char16_t text[256];
    wlFormatNumEditInt(-42, text, 256);
    EXPECT_EQ(Narrow(text), "-42");
    // The buffer bounds the text.
    wlFormatNumEditFloat(1e300, 6, text, 8);
    EXPECT_EQ(Narrow(text).size(), 7u);
}

// Each value keeps two significant digits, rounded to nearest, so 56789 becomes 57000; the step is
// one unit of the second digit, the precision counts its decimals but not below 0, and 0 takes a
// step of 0.01 at precision 2.
TEST(wlNumEditCalc, Snapping) {
    const struct {
        double v, value, step;
        int precision;
    } cases[] = {
        {123.4, 120, 10, 0}, {0.0456, 0.046, 0.001, 2}, {56789, 57000, 1000, 0},
        {0.5, 0.5, 0.01, 2}, {-3.14, -3.1, 0.1, 1},     {0, 0, 0.01, 2},
    };
    for (const auto& c : cases) {
        wlNumEditSnap s = wlSnapNumEdit(c.v);
        EXPECT_NEAR(s.value, c.value, 1e-12 * std::fabs(c.value) + 1e-15) << c.v;
        EXPECT_NEAR(s.step, c.step, 1e-12 * c.step) << c.v;
        EXPECT_EQ(s.precision, c.precision) << c.v;
    }
}

TEST(wlNumEditCalc, IntegerDragAndReading) {
    // Four units make one step and the rest carries through remainder: 7 gives 1 step and 3 over,
    // then 1 plus the carried 3 gives another step and 0, and -5 gives -1 and -1.
    int remainder = 0;
    EXPECT_EQ(wlNumEditIntegerSteps(7, &remainder), 1);
    EXPECT_EQ(remainder, 3);
    EXPECT_EQ(wlNumEditIntegerSteps(1, &remainder), 1);
    EXPECT_EQ(remainder, 0);
    EXPECT_EQ(wlNumEditIntegerSteps(-5, &remainder), -1);
    EXPECT_EQ(remainder, -1);

    // Leading spaces and trailing text are ignored; text without a number and values beyond int
    // read 0, as do floats that are infinite, NaN or overflow.
    EXPECT_EQ(wlReadNumEditInt(u"42"), 42);
    EXPECT_EQ(wlReadNumEditInt(u" 17px"), 17);
    EXPECT_EQ(wlReadNumEditInt(u"abc"), 0);
    EXPECT_EQ(wlReadNumEditInt(u"99999999999"), 0);
    EXPECT_EQ(wlReadNumEditFloat(u"2.5e1"), 25);
    EXPECT_EQ(wlReadNumEditFloat(u"inf"), 0);
    EXPECT_EQ(wlReadNumEditFloat(u"nan"), 0);
    EXPECT_EQ(wlReadNumEditFloat(u"1e999"), 0);
}

TEST(wlTabsCalc, LengthSpansAndHits) {
    const int t = 22, h = 11;
    // With no tabs the strip is half the thickness long; each tab adds its width, 32 and another
    // half, so 20 and 60 give 63 + 103 + 11.
    EXPECT_EQ(wlTabsLength(t, nullptr, 0), h);
    const int widths[] = {20, 60};
    EXPECT_EQ(wlTabsLength(t, widths, 2), (52 + h) + (92 + h) + h);
    wlRect spans[2];
    // Each span is its tab's width plus 32 plus the full thickness long, and the second starts at
    // the first tab's 20 + 32 + 11 = 63, so 63 to 74 belongs to both tabs.
    wlTabsSpans(t, widths, 2, spans);
    EXPECT_EQ(spans[0], wlRect(0, 0, 74, 20));
    EXPECT_EQ(spans[1], wlRect(63, 0, 177, 20));

    // The middle of each tab along the strip, on each side, picks that tab; the overlap goes to
    // the selected tab, else to the later one.
    for (int side = 0; side < 4; side++) {
        // Top and bottom strips run along x, left and right along y, so the hit swaps its two
        // coordinates.
        bool across = side == wlTabsTop || side == wlTabsBottom;
        auto hit = [&](int along, int selected) {
            // The coordinate across the strip: 10 on the top and left, 22 - 1 - 10 = 11 on the
            // bottom and right.
            int a = side == wlTabsTop || side == wlTabsLeft ? 10 : t - 1 - 10;
            return across ? wlTabsHit(side, t, widths, 2, selected, along, a)
                          : wlTabsHit(side, t, widths, 2, selected, a, along);
        };
        EXPECT_EQ(hit(30, 1), 0) << side;
        EXPECT_EQ(hit(120, 0), 1) << side;
        EXPECT_EQ(hit(68, 0), 0) << side;
        EXPECT_EQ(hit(68, 1), 1) << side;
        // Past 177, the end of the last span, nothing is hit.
        EXPECT_EQ(hit(200, 0), -1) << side;
    }
    EXPECT_EQ(wlTabsHit(wlTabsLeft, t, widths, 2, 0, 2, 30), -1);  // beside the tabs' tops
}

}  // namespace
