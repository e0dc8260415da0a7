// Dimension drawing helpers: arrow lengths, line placement of point-to-point dimensions in each
// kind of view, page arrows, lines, arcs and texts on the recording canvas, screen primitives.
#include <gtest/gtest.h>

#include <cmath>

#include "leaves/kglDimensionDraw.h"
#include "leaves/kglDimensionStyle.h"
#include "leaves/kglLKLD_Dimension.h"
#include "leaves/tests/kglLeafKindFixture.h"
#include "scene/testing/kglRecordingCanvas.h"

namespace {

using Command = kglRecordingCanvas::Command;

// Tests change the shared dimension style, so it is copied before each test and written back
// after; page helpers given &page draw on the recording canvas that the tests inspect.
class DimensionDrawTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        kglLeafKindTest::SetUp();
        saved = kglDimStyle();
        page.canvas = &canvas;
    }
    void TearDown() override
    {
        kglDimStyle() = saved;
        kglLeafKindTest::TearDown();
    }
    static kglWorldViewInfo View(int kind, kglVector4 dir = {0, 0, 1, 1})
    {
        kglWorldViewInfo view;
        view.nViewKind = kind;
        view.vDir = dir;
        return view;
    }

    kglDimensionStyle saved;
    kglRecordingCanvas canvas;
    kglDrawGDIInfo page;
};

void ExpectPoint(const kglVector4& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// With the second argument 1 the length follows the arrow kind: 100 for kinds 0 to 2, 30 for kinds
// 3, 5 and 6, and 0 for kinds outside the table; with 0 it is 100 whatever the kind.
TEST_F(DimensionDrawTest, ArrowLengthFromSizeByKind)
{
    struct Case {
        int kind;
        double byKind;
    } cases[] = {{0, 100}, {1, 100}, {2, 100}, {3, 30}, {5, 30}, {6, 30}, {-1, 0}, {7, 0}};
    for (const Case& c : cases) {
        kglDimStyle().nArrowKind = c.kind;
        EXPECT_DOUBLE_EQ(kglDimension_ArrowLengthFromSize(60, 1), c.byKind) << c.kind;
        EXPECT_DOUBLE_EQ(kglDimension_ArrowLengthFromSize(60, 0), 100) << c.kind;
    }
}

// Mode 0 measures along x to (10, 4, 2). View 2 keeps x and z and moves the line to y = 3, with
// offset direction +y; view 1 keeps x and y and moves it to z = 3, with direction +z. Of the
// distinct offsets 1 to 4, the 3 is the one stored at index 2.
TEST_F(DimensionDrawTest, LinePlacementByModeAndView)
{
    kglLeaf* leaf = AddLeaf(11);
    auto& d = DataOf<kglLKLD_Dimension_PtPt>(leaf);
    d.nMode = 0;
    d.vPoint2 = {10, 4, 2, 1};
    double offsets[4] = {1, 2, 3, 4};
    std::copy(offsets, offsets + 4, d.rgLineOffset);
    kglVector4 p1, p2, dir;

    ASSERT_EQ(kglDimension_GetLinePoints(leaf, View(2), &p1, &p2), 1);
    ExpectPoint(p1, 0, 3, 0);
    ExpectPoint(p2, 10, 3, 2);
    ASSERT_EQ(kglDimension_GetDirection(leaf, View(2), &dir), 1);
    ExpectPoint(dir, 0, 1, 0);

    ASSERT_EQ(kglDimension_GetLinePoints(leaf, View(1), &p1, &p2), 1);
    ExpectPoint(p1, 0, 0, 3);
    ExpectPoint(p2, 10, 4, 3);
    ASSERT_EQ(kglDimension_GetDirection(leaf, View(1), &dir), 1);
    ExpectPoint(dir, 0, 0, 1);

    // Seen along the measured axis.
    EXPECT_EQ(kglDimension_GetLinePoints(leaf, View(0), &p1, &p2), 0);
    EXPECT_EQ(kglDimension_GetDirection(leaf, View(0), &dir), 0);
}

// With rgLineOffset[0] = 2 the line lands at y = -2, and the reported direction is -y.
TEST_F(DimensionDrawTest, AlignedLineInAViewAlongZ)
{
    kglLeaf* leaf = AddLeaf(11);
    auto& d = DataOf<kglLKLD_Dimension_PtPt>(leaf);
    d.vPoint2 = {1, 0, 0, 1};
    d.rgLineOffset[0] = 2;
    kglVector4 p1, p2, dir;
    ASSERT_EQ(kglDimension_GetLinePoints(leaf, View(2), &p1, &p2), 1);
    ExpectPoint(p1, 0, -2, 0);
    ExpectPoint(p2, 1, -2, 0);
    kglDimension_GetDirection(leaf, View(2), &dir);
    ExpectPoint(dir, 0, -1, 0);
}

// Mode 2 measures along z; in view 3 the offset direction falls back to +x.
TEST_F(DimensionDrawTest, AxisDimensionWithoutExtentFallsBackInOtherViews)
{
    kglLeaf* leaf = AddLeaf(11);
    auto& d = DataOf<kglLKLD_Dimension_PtPt>(leaf);
    d.nMode = 2;
    d.vPoint2 = {0, 0, 5, 1};
    kglVector4 p1, p2, dir;
    ASSERT_EQ(kglDimension_GetLinePoints(leaf, View(3), &p1, &p2), 1);
    kglDimension_GetDirection(leaf, View(3), &dir);
    ExpectPoint(dir, 1, 0, 0);
    ExpectPoint(p1, 1, 0, 0);  // moved by the offset of other views, 1
    ExpectPoint(p2, 1, 0, 5);
}

// A kind-14 leaf answers 1 yet leaves the points untouched, as the sentinel (7, 7, 7, 1) shows.
TEST_F(DimensionDrawTest, OtherKindsAndMissingLeavesAnswerAsDocumented)
{
    kglVector4 p1{7, 7, 7, 1}, p2 = p1;
    EXPECT_EQ(kglDimension_GetLinePoints(nullptr, View(2), &p1, &p2), 0);
    EXPECT_EQ(kglDimension_GetLinePoints(AddLeaf(14), View(2), &p1, &p2), 1);
    EXPECT_EQ(p1, kglVector4(7, 7, 7, 1));
}

// Kind 1 outlines each arrow: a move to one base corner, then lines to the tip, the other corner
// and back. The arrows are about 170 long and point outward, so their bases sit near x = 170 and
// 100 - 170 = -70. Adding 0.5 and truncating toward zero turns -70 into -69, and turns a spread
// symmetric about y = 0 into 51 and -50.
TEST_F(DimensionDrawTest, OutlineArrowsOnAPage)
{
    kglDimStyle().nArrowKind = 1;
    kglDimension_DrawArrow(0, {0, 0, 0, 1}, {100, 0, 0, 1}, 0, &page);
    std::vector<Command> expected = {{false, 170, 51}, {true, 0, 0},    {true, 170, -50}, {true, 170, 51},
                                     {false, -69, -50}, {true, 100, 0}, {true, -69, 51},  {true, -69, -50}};
    EXPECT_EQ(canvas.commands, expected);
}

// Each call draws both arrows, so the counts are for the pair: per arrow, one Polygon for kind 0,
// two LineTo for kinds 2 to 4, and one AngleArc for kinds 5 and 6.
TEST_F(DimensionDrawTest, PageArrowKinds)
{
    struct Case {
        int kind;
        const char* op;
        size_t calls;
    } cases[] = {{-1, "", 0}, {0, "Polygon", 2}, {2, "LineTo", 4}, {3, "LineTo", 4}, {4, "LineTo", 4},
                 {5, "AngleArc", 2}, {6, "AngleArc", 2}};
    for (const Case& c : cases) {
        canvas.calls.clear();
        kglDimStyle().nArrowKind = c.kind;
        kglDimension_DrawArrow(0, {0, 0, 0, 1}, {1000, 0, 0, 1}, 0, &page);
        if (c.calls == 0) {
            EXPECT_TRUE(canvas.calls.empty()) << c.kind;
            continue;
        }
        EXPECT_EQ(canvas.CallsOf(c.op).size(), c.calls) << c.kind;
    }
    canvas.calls.clear();
    kglDimStyle().nArrowKind = 6;
    kglDimension_DrawArrow(1, {10, 20, 0, 1}, {1000, 0, 0, 1}, 0, &page);
    EXPECT_EQ(canvas.calls[0].args, std::vector<int>({95, 20}));  // MoveTo (x + L/2, y)
    // A full 0 to 360 degree circle centred on the point, with radius 85, half the 170 arrow
    // length.
    EXPECT_EQ(canvas.calls[1].args, std::vector<int>({10, 20, 85, 0, 360}));
}

// Without a page, both arrows go to the display as one six-vertex triangle list; when flipped,
// vertices 1 and 4 lie 170.079 * 0.05, about 8.5, beyond the ends.
TEST_F(DimensionDrawTest, ScreenArrowsPointOutwardWhenFlipped)
{
    kglDimension_DrawArrow(0, {0, 0, 0, 1}, {100, 0, 0, 1}, 1, nullptr);
    auto triangles = PrimitivesOf(kglLX_Triangles);
    ASSERT_EQ(triangles.size(), 1u);
    ASSERT_EQ(triangles[0].vertices.size(), 6u);
    const double length = 170.079 * 0.05;
    EXPECT_NEAR(triangles[0].vertices[1].x, -length, 1e-4);
    EXPECT_NEAR(triangles[0].vertices[4].x, 100 + length, 1e-4);
}

// Kind 0 extends the line by 10 past both ends, from -10 to 110. Kind 1 keeps the start and adds a
// horizontal shoulder of 20 after the end, in the line's x direction, from -50 to -70.
TEST_F(DimensionDrawTest, LinesAndShoulders)
{
    kglDimension_DrawLine(0, {0, 0, 0, 1}, {100, 0, 0, 1}, 10, &page);
    kglDimension_DrawLine(1, {0, 0, 0, 1}, {-50, 30, 0, 1}, 20, &page);
    kglDimension_DrawLine(0, {5, 5, 0, 1}, {5, 5, 0, 1}, 10, &page);  // no direction, no extension
    // Negative coordinates: -10 + 0.5 truncates toward zero to -9.
    std::vector<Command> expected = {{false, -9, 0}, {true, 100, 0}, {true, 110, 0}, {false, 0, 0},
                                     {true, -49, 30}, {true, -69, 30}, {false, 5, 5}, {true, 5, 5},
                                     {true, 5, 5}};
    EXPECT_EQ(canvas.commands, expected);
}

// Centre (100, 100) with radius 50 gives the bounding box (50, 50)-(150, 150), followed by the
// start and end points. Clockwise is set only for the Arc call.
TEST_F(DimensionDrawTest, PageArcKeepsTheCanvasArcDirection)
{
    kglDimension_DrawArc({100, 100, 0, 1}, {150, 100, 0, 1}, {100, 150, 0, 1}, 0, 90, 50, &page);
    EXPECT_EQ(canvas.CallsOf("SetArcDirection").front().args, std::vector<int>({KGL_AD_CLOCKWISE}));
    EXPECT_EQ(canvas.CallsOf("Arc").front().args, std::vector<int>({50, 50, 150, 150, 150, 100, 100, 150}));
    EXPECT_EQ(canvas.arcDirection, KGL_AD_COUNTERCLOCKWISE);
}

// An up vector of +y gives an escapement near -900 tenths of a degree, and (10.4, 20.6) rounds to
// (10, 21). Empty text returns 1 and draws nothing, null text returns 0, and a font that cannot be
// made fails both drawing and measuring.
TEST_F(DimensionDrawTest, PageTextsMakeRestoreAndDeleteTheirFont)
{
    kglString text(u"12.5");
    kglVector4 up{0, 1, 0, 1};
    ASSERT_EQ(kglDimension_DrawText(&text, {10.4, 20.6, 0, 1}, &up, 0, &page), 1);
    EXPECT_NEAR(canvas.lastFont.lfEscapement, -900, 1);
    EXPECT_EQ(canvas.lastFont.lfOrientation, canvas.lastFont.lfEscapement);
    auto out = canvas.CallsOf("TextOut");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].args, std::vector<int>({10, 21}));
    EXPECT_EQ(out[0].text, u"12.5");
    EXPECT_EQ(canvas.CallsOf("SetTextAlign").front().args, std::vector<int>({KGL_TA_BOTTOM}));
    EXPECT_EQ(canvas.CallsOf("DeleteObject").size(), 1u);

    kglString empty;
    canvas.calls.clear();
    EXPECT_EQ(kglDimension_DrawText(&empty, {0, 0, 0, 1}, nullptr, 0, &page), 1);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(kglDimension_DrawText(nullptr, {0, 0, 0, 1}, nullptr, 0, &page), 0);
    canvas.failFonts = true;
    EXPECT_EQ(kglDimension_DrawText(&text, {0, 0, 0, 1}, nullptr, 0, &page), 0);
    EXPECT_EQ(kglDimension_TextWidth(text, &page), 0);
}

TEST_F(DimensionDrawTest, PageColourAndObjects)
{
    page.lineColor = {255, 300, 1.9, 1};
    page.lineWidth = 3;
    // Red is the low byte; 300 keeps only its low byte 0x2C, and 1.9 truncates to 1.
    EXPECT_EQ(kglDimension_PageColour(page), 0x01'2C'FFu);
    canvas.selectAnswer = 77;
    kglGdiObject previous = kglDimension_SelectPen(&page);
    EXPECT_EQ(previous, 77u);
    EXPECT_EQ(canvas.CallsOf("CreatePen").front().args, std::vector<int>({3, 0x01'2C'FF}));
    kglDimension_RestoreGdiObject(previous, &page);
    EXPECT_EQ(canvas.CallsOf("SelectObject").back().args, std::vector<int>({77}));
    EXPECT_EQ(canvas.CallsOf("DeleteObject").back().args, std::vector<int>({77}));
}

}  // namespace

namespace {

// The expected reading direction is +x turned 90 degrees about z by the matrix, and the expected
// up is that result turned a further quarter, (-y, x), so the test follows the matrix's sense of
// turning.
TEST_F(DimensionDrawTest, ScreenTextsTurnByTheirAngleAsTheMatrixTurns)
{
    kglString text(u"5");
    kglVector4 along{1, 0, 0, 1};
    ASSERT_EQ(kglDimension_DrawText(&text, {10, 10, 0, 1}, &along, 90, nullptr), 1);
    kglMatrix44 turn;
    turn.RotateXYZDeg({0, 0, 90, 0});
    kglVector4 r{1, 0, 0, 0};
    turn.TransformVectorsInPlace(&r, 1);
    ASSERT_EQ(display.readings.size(), 1u);
    ExpectPoint(display.readings[0], r.x, r.y, 0);
    ExpectPoint(display.ups[0], -r.y, r.x, 0);
}

}  // namespace
