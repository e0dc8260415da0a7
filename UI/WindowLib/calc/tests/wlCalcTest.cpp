// Geometry, gradient, hot-key modifiers, dialog numbers and pixel arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UI/WindowLib/calc/wlGeometry.h"
#include "UI/WindowLib/calc/tests/CalcTestText.h"
#include "UI/WindowLib/calc/wlGradientCalc.h"
#include "UI/WindowLib/calc/wlHotKeyCalc.h"
#include "UI/WindowLib/calc/wlNumberText.h"
#include "UI/WindowLib/calc/wlPixelCalc.h"

namespace {

// Contains treats the right and bottom edges as outside, so (30, 20) and (10, 60) miss a rectangle
// ending at 30 and 60. Inflate(2, 3) grows each side, (10, 20, 30, 60) → (8, 17, 32, 63), and a
// reversed rectangle is empty until Normalize orders its corners.
TEST(wlGeometry, RectOperations) {
    wlRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_FALSE(r.Contains(30, 20));
    EXPECT_FALSE(r.Contains(10, 60));
    r.Inflate(2, 3);
    EXPECT_EQ(r, wlRect(8, 17, 32, 63));
    r.Offset(-8, 1);
    EXPECT_EQ(r, wlRect(0, 18, 24, 64));
    wlRect flipped(5, 9, 1, 2);
    EXPECT_TRUE(flipped.IsEmpty());
    flipped.Normalize();
    EXPECT_EQ(flipped, wlRect(1, 2, 5, 9));
    EXPECT_TRUE(wlRect(0, 0, 0, 5).IsEmpty());
    EXPECT_TRUE(wlRect(0, 0, 10, 10).Intersects(wlRect(5, 5, 20, 20)));
    EXPECT_TRUE(wlRect(5, 5, 20, 20).Intersects(wlRect(0, 0, 10, 10)));
    EXPECT_FALSE(wlRect(0, 0, 10, 10).Intersects(wlRect(11, 0, 20, 10)));
    // Corners count, so rectangles that share an edge intersect.
    EXPECT_TRUE(wlRect(0, 0, 10, 10).Intersects(wlRect(10, 0, 20, 10)));
}

// The low 16 bits give x and the high 16 bits y, each sign-extended. 0xFFFF is x = −1, 0x8000'0005
// is x = 5 with y = −32768, and 0x0030'0020 is (32, 48).
TEST(wlGeometry, PointFromLParamIsSignExtended) {
    wlPoint p;
    wlPointFromLParam(0xFFFF, &p);
    EXPECT_EQ(p, (wlPoint{-1, 0}));
    wlPointFromLParam(0x8000'0005, &p);
    EXPECT_EQ(p, (wlPoint{5, -32768}));
    wlPointFromLParam(intptr_t(0x0030'0020), &p);
    EXPECT_EQ(p, (wlPoint{32, 48}));
}

// Position y of height h picks a colour between the top (y = 0) and bottom colours, clamped
// outside 0..h. −20 gives the top, 500 the bottom, and 50 of 100 the midpoint, (251 + 153) / 2 =
// 202 for red.
TEST(wlGradient, ColoursAlongTheHeightClampedAndFlat) {
    double c[3];
    wlGradientColourAt(0, 100, c);
    EXPECT_DOUBLE_EQ(c[0], 251 / 255.0);
    wlGradientColourAt(-20, 100, c);
    EXPECT_DOUBLE_EQ(c[1], 253 / 255.0);
    wlGradientColourAt(500, 100, c);
    EXPECT_DOUBLE_EQ(c[2], 206 / 255.0);
    wlGradientColourAt(50, 100, c);
    EXPECT_DOUBLE_EQ(c[0], (251 + 153) / 2 / 255.0);
    // A client area without height has the top colour.
    wlGradientColourAt(10, 0, c);
    EXPECT_DOUBLE_EQ(c[0], 251 / 255.0);
    // wlGradientChannel scales a 0..1 channel into the high byte of a 16-bit value: 251 / 255 →
    // 251 << 8, and 1.0 → 0xFF00.
    EXPECT_EQ(wlGradientChannel(251 / 255.0), 251 << 8);
    EXPECT_EQ(wlGradientChannel(1.0), 0xFF00);

    const double top[3] = {0, 0, 0}, bottom[3] = {1, 1, 1};
    const double oldTop[3] = {251 / 255.0, 253 / 255.0, 252 / 255.0};
    const double oldBottom[3] = {153 / 255.0, 185 / 255.0, 206 / 255.0};
    // The gradient colours are shared state. Setting black to white makes y = 25 of 100 give 0.25,
    // and the old colours are restored so later code sees the values checked above.
    wlSetGradientColors(top, bottom);
    wlGradientColourAt(25, 100, c);
    EXPECT_DOUBLE_EQ(c[2], 0.25);
    wlSetGradientColors(oldTop, oldBottom);
}

// The arguments are the key, then whether shift, ctrl and alt are held. Each of the three modifier
// keys drops its own flag: Ctrl with ctrl down gives 0, and with shift also gives only wlModShift.
// 'S' reports both held modifiers.
TEST(wlHotKeys, ModifiersAsSeenByTheKey) {
    const int shift = 16, ctrl = 17, alt = 18, s = 'S';
    EXPECT_EQ(wlHotKeyModifiers(ctrl, false, true, false), 0);  // Ctrl alone for the Ctrl key
    EXPECT_EQ(wlHotKeyModifiers(ctrl, true, true, false), wlModShift);
    EXPECT_EQ(wlHotKeyModifiers(ctrl, false, true, true), wlModAlt);
    EXPECT_EQ(wlHotKeyModifiers(s, true, true, false), wlModShift | wlModCtrl);
    EXPECT_EQ(wlHotKeyModifiers(alt, false, false, true), 0);
    EXPECT_EQ(wlHotKeyModifiers(shift, true, false, false), 0);
}

// Leading blanks and a sign are skipped, and digits stop at the first other character, so '0x10'
// reads as 0 and '1.5' as 1. No digits, or a value outside int range, returns 0 and overwrites the
// preset 123 with 0.
TEST(wlNumbers, IntegersReadLikeTheCLibrary) {
    struct Case {
        const char16_t* text;
        int ok, value;
    } cases[] = {
        {u"42 mm", 1, 42},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u" -7", 1, -7},
        {u"+8x", 1, 8},
        {u"\t 12", 1, 12},
        {u"-", 0, 0},
        {u"2147483647", 1, 2147483647},
        {u"-2147483648", 1, -2147483647 - 1},
        {u"2147483648", 0, 0},
        {u"99999999999999999999", 0, 0},
        {u"0x10", 1, 0},
        {u"1.5", 1, 1},
    };
    for (const auto& c : cases) {
        int v = 123;
        EXPECT_EQ(wlParseInt(c.text, &v), c.ok) << Narrow(c.text);
        EXPECT_EQ(v, c.value) << Narrow(c.text);
    }
}

// A lone '.', each inf or nan spelling tested, 1e999 and an empty text return 0 and write 0. A
// comma ends the number, an exponent without digits is left unread, and '0x1p3' yields only its 0.
TEST(wlNumbers, DoublesReadLikeTheCLibraryWithoutInfOrNan) {
    struct Case {
        const char16_t* text;
        int ok;
        double value;
    } cases[] = {
        {u"1e-3", 1, 0.001}, {u"3,5", 1, 3},   {u" -2.5 mm", 1, -2.5},
        {u".5", 1, 0.5},     {u"5.", 1, 5},    {u"1e", 1, 1},
        {u"1e+", 1, 1},      {u"2E2", 1, 200}, {u".", 0, 0},
        {u"inf", 0, 0},      {u"nan", 0, 0},   {u"-infinity", 0, 0},
        {u"1e999", 0, 0},    {u"0x1p3", 1, 0}, {u"", 0, 0},
    };
    for (const auto& c : cases) {
        double v = 123;
        EXPECT_EQ(wlParseDouble(c.text, &v), c.ok) << Narrow(c.text);
        EXPECT_DOUBLE_EQ(v, c.value) << Narrow(c.text);
    }
}

TEST(wlNumbers, WrittenWithSuffixAndBounded) {
    char16_t out[32];
    // Six significant digits: 1234567 → 1.23457e+06. 0.0001 stays in fixed notation, while 0.00001
    // switches to 1e-05.
    wlFormatDouble(out, 32, 0.1, u" mm");
    EXPECT_EQ(Narrow(out), "0.1 mm");
    wlFormatDouble(out, 32, 1234567, nullptr);
    EXPECT_EQ(Narrow(out), "1.23457e+06");
    wlFormatDouble(out, 32, 0.0001, nullptr);
    EXPECT_EQ(Narrow(out), "0.0001");
    wlFormatDouble(out, 32, 0.00001, nullptr);
    EXPECT_EQ(Narrow(out), "1e-05");
    wlFormatInt(out, 32, -17, u"%");
    EXPECT_EQ(Narrow(out), "-17%");
    // The size counts the terminator: with 5 units, '123 degrees' is cut to the four characters
    // '123 '.
    wlFormatInt(out, 5, 123, u" degrees");
    EXPECT_EQ(Narrow(out), "123 ");
}

TEST(wlPixels, PremultipliedBottomUpOrder) {
    // Each RGBA pixel becomes B, G, R, A bytes with the colour scaled by alpha: 200 at alpha 128
    // gives 100, and alpha 0 clears the colour.
    const unsigned char rgba[] = {200, 0, 0, 128, 10, 20, 30, 255, 90, 90, 90, 0};
    uint32_t px[3];
    wlPremultiplyRgba(rgba, 3, px);
    unsigned char bytes[12];
    std::memcpy(bytes, px, sizeof bytes);
    const unsigned char expected[] = {0, 0, 100, 128, 30, 20, 10, 255, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(wlPixels, HalftoneEntries) {
    unsigned char e[256][4];
    // Entry 0 is black and entry 255 has full red and blue. The other checks pin single entries,
    // such as 1 + (2 << 3) + (1 << 6) = 89.
    wlHalftoneEntries(e);
    EXPECT_EQ(e[0][0] + e[0][1] + e[0][2], 0);
    EXPECT_EQ(e[255][0], 255);
    EXPECT_EQ(e[255][2], 255);
    EXPECT_EQ(e[1 + (2 << 3) + (1 << 6)][0], 36);
    EXPECT_EQ(e[1 + (2 << 3) + (1 << 6)][1], 73);
    EXPECT_EQ(e[1 + (2 << 3) + (1 << 6)][2], 85);
    EXPECT_EQ(e[3][0], 0x80);
    EXPECT_EQ(e[3][2], 0);
    EXPECT_EQ(e[64][2], 0x80);
    EXPECT_EQ(e[236][0], 0xA6);
    EXPECT_EQ(e[236][1], 0xCA);
    EXPECT_EQ(e[236][2], 0xF0);
}

TEST(wlPixels, DragFrameBlocksCoverTheFrameOnce) {
    wlRect blocks[4];
    // The frame has 4-pixel sides and 3-pixel top and bottom around (10, 20, 110, 70). In the 130
    // × 100 scan, each pixel of the ring must lie in exactly one block and every other pixel in
    // none, 5000 − 4048 = 952 pixels.
    wlDragFrameBlocks(wlRect(10, 20, 110, 70), 4, 3, blocks);
    int covered = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 130; x++) {
            int n = 0;
            for (const wlRect& b : blocks) n += b.Contains(x, y);
            EXPECT_LE(n, 1);
            bool inFrame =
                wlRect(10, 20, 110, 70).Contains(x, y) && !wlRect(14, 23, 106, 67).Contains(x, y);
            EXPECT_EQ(n, int(inFrame)) << x << "," << y;
            covered += n;
        }
    EXPECT_EQ(covered, 100 * 50 - 92 * 44);
}

TEST(wlPixels, TurnedCorners) {
    wlPoint c[3];
    // Corner 1 is the origin moved the length along the angle in y-down screen space; corner 2 is
    // the width across it. At 270 from (10, 50) they are (10, 30) and (18, 50); at 45, 10 · cos
    // 45° ≈ 7.07 lands on 7.
    wlTurnedCorners(10, 50, 270, 20, 8, c);
    EXPECT_EQ(c[1], (wlPoint{10, 30}));  // the x axis points up
    EXPECT_EQ(c[2], (wlPoint{18, 50}));
    wlTurnedCorners(0, 0, 90, 20, 8, c);
    EXPECT_EQ(c[1], (wlPoint{0, 20}));
    EXPECT_EQ(c[2], (wlPoint{-8, 0}));
    wlTurnedCorners(0, 0, 45, 10, 10, c);
    EXPECT_EQ(c[1], (wlPoint{7, 7}));
}

}  // namespace
