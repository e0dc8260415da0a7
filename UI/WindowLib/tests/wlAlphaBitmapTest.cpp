// Alpha bitmaps, the halftone palette and turned blits.
#include "UI/WindowLib/tests/wlTestSupport.h"

#include "UI/WindowLib/wlAlphaBitmap.h"

namespace {

TEST(wlAlphaBitmaps, PremultipliedBottomUp) {
    // The input is RGBA with the top row first. The stored bits are premultiplied BGRA, so the red
    // pixel with alpha 128 becomes 200 * 128 / 255 ≈ 100 in the red byte, with blue and green at
    // 0.
    const unsigned char rgba[] = {200, 0, 0, 128, 0, 255, 0, 255};  // one column, two rows
    wlAlphaBitmap* b = wlAlphaBitmapCreate(1, 2, rgba);
    ASSERT_TRUE(b);
    // 124 is sizeof(BITMAPV5HEADER). A positive height means bottom-up rows, so the first stored
    // bytes are the first input row.
    EXPECT_EQ(b->header.bV5Size, 124u);
    EXPECT_EQ(b->header.bV5Height, 2);
    EXPECT_EQ(b->header.bV5AlphaMask, 0xFF000000u);
    const unsigned char* bytes = static_cast<const unsigned char*>(b->bits);
    const unsigned char first[4] = {0, 0, 100, 128};
    EXPECT_EQ(0, memcmp(bytes, first, 4));

    // The first input row is the bottom row on the target.
    wlTestDib dib(4, 4);
    // Drawn at (1, 1) with full constant alpha, the second input row, opaque green, lands on the
    // upper pixel. The half-transparent red over black leaves red near 100 one row below, and
    // untouched pixels stay 0.
    EXPECT_TRUE(wlAlphaBitmapDraw(dib.dc, 1, 1, b, 255));
    EXPECT_EQ(dib.At(1, 1), 0x00FF00u);
    EXPECT_NEAR(wlTestDib::Red(dib.At(1, 2)), 100, 1);
    EXPECT_EQ(dib.At(0, 0), 0u);
    // Free answers 1 for a bitmap and 0 for null, and Draw refuses a null bitmap by answering 0.
    EXPECT_EQ(wlAlphaBitmapFree(b), 1);
    EXPECT_EQ(wlAlphaBitmapFree(nullptr), 0);
    EXPECT_EQ(wlAlphaBitmapDraw(dib.dc, 0, 0, nullptr, 255), 0);
}

TEST(wlAlphaBitmaps, ConstantAlphaScalesTheOpacity) {
    unsigned char white[4 * 4 * 4];
    memset(white, 255, sizeof white);
    wlAlphaBitmap* b = wlAlphaBitmapCreate(4, 4, white);
    ASSERT_TRUE(b);
    wlTestDib dib(4, 4);
    // Constant alpha 64 scales opaque white, so each channel over black ends near 255 * 64 / 255 =
    // 64.
    wlAlphaBitmapDraw(dib.dc, 0, 0, b, 64);
    EXPECT_NEAR(wlTestDib::Red(dib.At(2, 2)), 64, 1);
    EXPECT_NEAR(wlTestDib::Blue(dib.At(0, 3)), 64, 1);
    wlAlphaBitmapFree(b);

    // Null pixels still create a bitmap, while a zero side or a 100000 x 100000 size gives null.
    wlAlphaBitmap* empty = wlAlphaBitmapCreate(3, 3, nullptr);
    ASSERT_TRUE(empty);
    wlAlphaBitmapFree(empty);
    EXPECT_EQ(wlAlphaBitmapCreate(0, 5, nullptr), nullptr);
    EXPECT_EQ(wlAlphaBitmapCreate(100000, 100000, nullptr), nullptr);
}

TEST(wlHalftone, TrueColourGetsNoPalette) {
    HPALETTE p = HPALETTE(1);
    wlTestDib dib(2, 2);
    // A true-colour DIB section needs no palette: the call answers 0 and clears the handle, which
    // starts non-null so the clearing shows.
    EXPECT_EQ(wlCreateHalftonePalette(&p, dib.dc), 0);
    EXPECT_EQ(p, nullptr);
}

TEST(wlTurnedBlits, QuarterTurnsCopyPixels) {
    wlTestDib source(6, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 6; x++) SetPixel(source.dc, x, y, RGB(10 * x + 1, 20 * y + 1, 7));
    auto colour = [](int x, int y) {
        return uint32_t(10 * x + 1) << 16 | uint32_t(20 * y + 1) << 8 | 7;
    };

    wlTestDib target(20, 20);
    // Angle 270 puts source pixel (j, i) at (5 + i, 10 - j): the 6 x 3 source becomes 3 wide and 6
    // tall, rising from y 10. Every source colour is non-zero, so exactly 18 of the 400 pixels
    // change.
    wlRotateBlt(target.dc, 5, 10, 270, source.dc, 0, 0, 6, 3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 6; j++)
            EXPECT_EQ(target.At(5 + i, 10 - j), colour(j, i)) << i << "," << j;
    EXPECT_EQ(target.Count(0), 400 - 18);

    wlTestDib turned(20, 20);
    // Angle 90 mirrors that: (j, i) goes to (10 - i, 5 + j), running leftward from x 10 and
    // downward from y 5.
    wlRotateBlt(turned.dc, 10, 5, 90, source.dc, 0, 0, 6, 3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 6; j++) EXPECT_EQ(turned.At(10 - i, 5 + j), colour(j, i));

    wlTestDib straight(20, 20);
    // Angle 0 is a plain copy offset by (2, 3), so source (5, 2) lands at (7, 5).
    wlRotateBlt(straight.dc, 2, 3, 0, source.dc, 0, 0, 6, 3);
    EXPECT_EQ(straight.At(2, 3), colour(0, 0));
    EXPECT_EQ(straight.At(7, 5), colour(5, 2));
}

}  // namespace
