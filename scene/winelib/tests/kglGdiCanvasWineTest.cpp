// The GDI page canvas on a memory bitmap: lines, filled polygons and arcs reach the pixels,
// objects go in and out of the context, and texts are measured and drawn.
#include "UI/testing/wine_gtest.h"
#include "scene/winelib/kglGdiCanvas.h"

namespace {

// Each test draws into a 200 by 200 bitmap compatible with the screen, selected into a memory
// context and painted white, so any black pixel was drawn by the test.
class GdiCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 200, 200);
        // The old bitmap is kept so TearDown can select it back, since GDI does not delete a
        // bitmap that is still selected into a context.
        previousBitmap = ::SelectObject(dc, bitmap);
        RECT all{0, 0, 200, 200};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override
    {
        ::SelectObject(dc, previousBitmap);
        ::DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    // The mask drops the top byte of the COLORREF, so only the red, green and blue parts must be
    // zero.
    bool Black(int x, int y) const { return (GetPixel(dc, x, y) & 0xFFFFFF) == 0; }

    HDC screen = nullptr, dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
};

// The pen and brush are both colour 0, black. The line along y = 10 covers (50, 10), and the
// triangle (20,50), (80,50), (50,90) covers (50, 60). (150, 150) is never drawn and stays white.
TEST_F(GdiCanvasTest, LinesPolygonsAndObjects)
{
    kglGdiCanvas canvas(dc);
    kglGdiObject pen = canvas.CreatePen(1, 0);
    kglGdiObject brush = canvas.CreateSolidBrush(0);
    ASSERT_NE(pen, 0u);
    kglGdiObject oldPen = canvas.SelectObject(pen);
    kglGdiObject oldBrush = canvas.SelectObject(brush);
    EXPECT_TRUE(canvas.MoveTo(10, 10));
    EXPECT_TRUE(canvas.LineTo(100, 10));
    int triangle[6] = {20, 50, 80, 50, 50, 90};
    EXPECT_TRUE(canvas.Polygon(triangle, 3));
    EXPECT_TRUE(Black(50, 10));
    EXPECT_TRUE(Black(50, 60));
    EXPECT_FALSE(Black(150, 150));
    // Selecting returns the object it replaces, so putting the old pen back must hand back ours.
    EXPECT_EQ(canvas.SelectObject(oldPen), pen);
    EXPECT_EQ(canvas.SelectObject(oldBrush), brush);
    EXPECT_TRUE(canvas.DeleteObject(pen));
    EXPECT_TRUE(canvas.DeleteObject(brush));
}

// A new context draws arcs counter-clockwise, and SetArcDirection returns the direction it
// replaces.
TEST_F(GdiCanvasTest, ArcsAndDirections)
{
    kglGdiCanvas canvas(dc);
    EXPECT_EQ(canvas.GetArcDirection(), KGL_AD_COUNTERCLOCKWISE);
    EXPECT_EQ(canvas.SetArcDirection(KGL_AD_CLOCKWISE), KGL_AD_COUNTERCLOCKWISE);
    EXPECT_EQ(canvas.GetArcDirection(), KGL_AD_CLOCKWISE);
    EXPECT_TRUE(canvas.Arc(100, 100, 160, 160, 160, 130, 130, 100));
    EXPECT_TRUE(canvas.MoveTo(60, 40));
    // The current point (60, 40) is the arc's start at angle 0, so the full circle of radius 20
    // about (40, 40) reaches (20, 40) with the context's default black pen; the neighbouring pixel
    // is accepted for rounding.
    EXPECT_TRUE(canvas.AngleArc(40, 40, 20, 0, 360));
    EXPECT_TRUE(Black(20, 40) || Black(21, 40));
}

TEST_F(GdiCanvasTest, TextsAreMeasuredAndDrawn)
{
    kglGdiCanvas canvas(dc);
    kglDrawGDIInfo page;
    kglLogFont logical;
    page.FontDesc().ToLogFont(logical);
    // A negative height asks for a character height of 20 logical units.
    logical.lfHeight = -20;
    kglGdiObject font = canvas.CreateFontIndirect(logical);
    ASSERT_NE(font, 0u);
    kglGdiObject previous = canvas.SelectObject(font);
    int width = 0, height = 0;
    ASSERT_TRUE(canvas.GetTextExtentPoint32(u"12.50", 5, &width, &height));
    EXPECT_GT(width, 10);
    canvas.SetTextAlign(KGL_TA_BOTTOM);
    // A new context starts with an opaque background, which is the mode returned.
    EXPECT_EQ(canvas.SetBkMode(KGL_BK_TRANSPARENT), OPAQUE);
    EXPECT_TRUE(canvas.TextOut(10, 150, u"12.50", 5));
    canvas.SelectObject(previous);
    canvas.DeleteObject(font);
    EXPECT_GT(canvas.GetDeviceCaps(KGL_LOGPIXELSY), 0);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
