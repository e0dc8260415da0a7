// The dimension kinds: registry places, kinds and classes, view masks, the screen and page
// passes with their layout, the highlight pass, stippling, boxes, default names, records and
// clones.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kglBBox.h"
#include "leaves/LK_Dimension.h"
#include "leaves/kglDimensionLayout.h"
#include "leaves/kglDimensionStyle.h"
#include "leaves/kglLKLD_Dimension.h"
#include "leaves/tests/kglLeafKindFixture.h"
#include "scene/testing/kglRecordingCanvas.h"
#include "scene/tests/StreamFile.h"

namespace {

using Primitive = kglRecordingLorix::Primitive;

// The gap and arrow lengths come out as about 5.669 and 8.504. The layout assertions below add
// them to a text width of 40.
constexpr double kGap = 113.386 * 0.05, kArrow = 170.079 * 0.05;

class DimensionKindTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        kglLeafKindTest::SetUp();
        // The dimension style is global, so it is saved here and restored in TearDown to keep one
        // test's style from leaking into the next.
        saved = kglDimStyle();
        world.viewInfo.nViewKind = 2;
    }
    void TearDown() override
    {
        kglDimStyle() = saved;
        kglLeafKindTest::TearDown();
    }
    // An aligned dimension in the view along z whose line runs through the two points.
    kglLeaf* PointToPoint(kglVector4 a, kglVector4 b)
    {
        kglLeaf* leaf = AddLeaf(11);
        auto& d = DataOf<kglLKLD_Dimension_PtPt>(leaf);
        d.vPoint1 = a;
        d.vPoint2 = b;
        // Zeroing every line offset puts the dimension line through both points; BoxesByKind shows
        // that an offset shifts it.
        std::fill(std::begin(d.rgLineOffset), std::end(d.rgLineOffset), 0.0);
        return leaf;
    }
    kglVector4 TextPosition() const
    {
        auto texts = display.RecordsOf(kglLX_RecordOp::Text);
        EXPECT_EQ(texts.size(), 1u);
        // If there are no text records, a default vector is returned so the failed expectation
        // does not also index an empty list.
        return texts.empty() ? kglVector4() : texts[0].value;
    }

    kglDimensionStyle saved;
};

TEST(DimensionRegistryTest, TheLibraryNamesItsKindsInTheirPlaces)
{
    kglInitBuiltInLeafKernels();
    struct Case {
        int place, kind, leafClass;
    } cases[] = {{5, 2, 1}, {9, 11, 3}, {10, 13, 3}, {11, 12, 3}, {12, 14, 3}};
    for (const Case& c : cases) {
        kglLeafKernel* kernel = kglCreateKernelByIndex(c.place);
        ASSERT_NE(kernel, nullptr) << c.place;
        EXPECT_EQ(kernel->Send(LK_MSG_GET_KIND), c.kind);
        EXPECT_EQ(kernel->Send(LK_MSG_GET_CLASS), c.leafClass);
        // Each kernel made by place is released after its kind and class are checked.
        kernel->Send(LK_MSG_RELEASE);
    }
}

TEST_F(DimensionKindTest, TextFitsBetweenTheArrowsOfALongLine)
{
    PointToPoint({100, 100, 0, 1}, {300, 100, 0, 1})->SendKernel(LK_MSG_DRAW);
    // Arrow + text + gap is 8.504 + 40 + 5.669 ≈ 54.17, which fits on a 200-long line. The text is
    // centred on x = 200 and so starts at 180.
    EXPECT_NEAR(kArrow + 40 + kGap, 54.17, 0.005);
    kglVector4 at = TextPosition();
    EXPECT_NEAR(at.x, 180, 1e-3);
    EXPECT_NEAR(at.y, 100, 1e-3);
    auto strips = PrimitivesOf(kglLX_LineStrip);
    ASSERT_FALSE(strips.empty());
    EXPECT_NEAR(strips[0].vertices.front().x, 100, 1e-3);  // no extension
    auto heads = PrimitivesOf(kglLX_Triangles);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NEAR(heads[0].vertices[1].x, 100 + kArrow, 1e-3);  // inside the line
}

TEST_F(DimensionKindTest, TextMovesOutsideAShortLine)
{
    PointToPoint({100, 100, 0, 1}, {130, 100, 0, 1})->SendKernel(LK_MSG_DRAW);
    // A 30-long line cannot hold the text, so the line is extended by gap + text width, 45.67, at
    // each end: from 54.33 to 175.67.
    const double e = kGap + 40;
    EXPECT_NEAR(e, 45.67, 0.005);
    auto strips = PrimitivesOf(kglLX_LineStrip);
    ASSERT_FALSE(strips.empty());
    EXPECT_NEAR(strips[0].vertices.front().x, 100 - e, 1e-3);
    EXPECT_NEAR(strips[0].vertices.back().x, 130 + e, 1e-3);
    // The text ends one gap before the first point, and the arrowhead turns to point inward from
    // outside.
    EXPECT_NEAR(TextPosition().x + 40, 100 - kGap, 1e-3);
    auto heads = PrimitivesOf(kglLX_Triangles);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NEAR(heads[0].vertices[1].x, 100 - kArrow, 1e-3);  // flipped
}

TEST_F(DimensionKindTest, ALineDrawnRightToLeftReadsLeftToRight)
{
    // Reversed points still read along +x with up along +y, so the text lands at 180 as it does in
    // the forward case.
    PointToPoint({300, 100, 0, 1}, {100, 100, 0, 1})->SendKernel(LK_MSG_DRAW);
    ASSERT_EQ(display.readings.size(), 1u);
    EXPECT_NEAR(display.readings[0].x, 1, 1e-9);
    EXPECT_NEAR(display.readings[0].y, 0, 1e-9);
    EXPECT_NEAR(display.ups[0].y, 1, 1e-9);
    EXPECT_NEAR(TextPosition().x, 180, 1e-3);
}

TEST_F(DimensionKindTest, AnAngleWithoutRadiusDrawsArmsAndExtensionLinesOnly)
{
    kglLeaf* leaf = AddLeaf(12);
    auto& d = DataOf<kglLKLD_Dimension_Angle>(leaf);
    d.vVertex = {100, 100, 0, 1};
    d.vPoint1 = {200, 100, 0, 1};
    d.vPoint2 = {100, 200, 0, 1};
    leaf->SendKernel(LK_MSG_DRAW);
    // With no radius there is no arc, so only the arm and extension strips are drawn: no
    // arrowheads and no text.
    EXPECT_EQ(PrimitivesOf(kglLX_LineStrip).size(), 4u);
    EXPECT_TRUE(PrimitivesOf(kglLX_Triangles).empty());
    EXPECT_TRUE(display.RecordsOf(kglLX_RecordOp::Text).empty());

    display.ClearRecords();
    d.dRadius = 50;
    leaf->SendKernel(LK_MSG_DRAW);
    // A radius of 50 adds the arc's two arrowheads and its text.
    EXPECT_EQ(PrimitivesOf(kglLX_Triangles).size(), 2u);
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::Text).size(), 1u);
}

TEST_F(DimensionKindTest, ViewMaskChoosesTheViews)
{
    kglLeaf* leaf = PointToPoint({100, 100, 0, 1}, {300, 100, 0, 1});
    int32_t& mask = DataOf<kglLKLD_Dimension_PtPt>(leaf).nViewMask;
    struct Case {
        int32_t mask;
        int viewKind;
        bool drawn;
    } cases[] = {{0xFC, 2, false}, {0x01, 2, true}, {0, 0, false}, {0, 3, false}, {-1, 1, true}, {0x0C, 0, true},
                 {0x30, 3, false}, {0xC0, 3, true}};
    for (const Case& c : cases) {
        display.ClearRecords();
        mask = c.mask;
        world.viewInfo.nViewKind = c.viewKind;
        world.viewInfo.vDir = {0, 0, 1, 1};
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW), 1) << c.mask;
        EXPECT_EQ(!display.Primitives().empty(), c.drawn) << c.mask << " " << c.viewKind;
    }
}

TEST_F(DimensionKindTest, DrawingNeedsALeafAndAWorld)
{
    kglLeafKernel* kernel = kglCreateKernelByKind(11);
    // A kernel with neither a leaf nor a world answers 0 to DRAW.
    EXPECT_EQ(kernel->Send(LK_MSG_DRAW), 0);
    kernel->Send(LK_MSG_RELEASE);
}

TEST_F(DimensionKindTest, AStippledDimensionLeavesTheStippleAsItWas)
{
    kglLeaf* leaf = PointToPoint({100, 100, 0, 1}, {300, 100, 0, 1});
    leaf->leafFlags |= LEAF_FLAG_GHOSTED;
    leaf->SendKernel(LK_MSG_DRAW);
    // A ghosted leaf sets the stipple pattern once, and afterwards both stippling and lighting are
    // left disabled.
    EXPECT_EQ(display.StateValues(kglLX_StateLineStipple), std::vector<double>({0x11}));
    EXPECT_EQ(display.IsServiceEnabled(kglLX_LineStipple), 0);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_Lighting), 0);
}

TEST_F(DimensionKindTest, ASelectedDimensionDrawsItsLinesAgainHighlighted)
{
    kglLeaf* leaf = PointToPoint({100, 100, 0, 1}, {300, 100, 0, 1});
    leaf->SendKernel(LK_MSG_DRAW);
    size_t strips = PrimitivesOf(kglLX_LineStrip).size(), lines = PrimitivesOf(kglLX_Lines).size();
    display.ClearRecords();
    leaf->flags |= NODE_FLAG_SELECTED;
    leaf->SendKernel(LK_MSG_DRAW);
    // Selection draws every strip and line a second time for the highlight, but the arrowhead and
    // the text only once.
    EXPECT_EQ(PrimitivesOf(kglLX_LineStrip).size(), 2 * strips);
    EXPECT_EQ(PrimitivesOf(kglLX_Lines).size(), 2 * lines);
    EXPECT_EQ(PrimitivesOf(kglLX_Triangles).size(), 1u);
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::Text).size(), 1u);
}

TEST_F(DimensionKindTest, PagePassSelectsAndRestoresItsPenAndBrush)
{
    kglLeaf* leaf = PointToPoint({100, 100, 0, 1}, {300, 100, 0, 1});
    kglRecordingCanvas canvas;
    kglDrawGDIInfo page;
    page.canvas = &canvas;
    // The page pass draws only through the canvas: it records no screen primitives.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, &page), 1);
    EXPECT_EQ(canvas.CallsOf("CreateSolidBrush").size(), 1u);
    EXPECT_EQ(canvas.CallsOf("CreatePen").size(), 1u);
    EXPECT_EQ(canvas.CallsOf("TextOut").size(), 1u);
    EXPECT_EQ(canvas.CallsOf("Polygon").size(), 2u);
    // The fonts that measured and drew the text, the pen and the brush: each is deleted.
    EXPECT_EQ(canvas.CallsOf("DeleteObject").size(), 4u);
    EXPECT_TRUE(display.Primitives().empty());
}

TEST_F(DimensionKindTest, EveryKindDrawsOnScreenAndOnPages)
{
    const kglVector4 a{100, 100, 0, 1}, b{300, 150, 0, 1};
    // Each kind 11 to 14 gets just enough data to draw, then must record screen primitives and
    // canvas commands. Kind 14 is handled by the default case.
    for (int kind : {11, 12, 13, 14}) {
        kglLeaf* leaf = AddLeaf(kind);
        switch (kind) {
            case 11: *DataOf<kglLKLD_Dimension_PtPt>(leaf).Point1Ptr() = a, *DataOf<kglLKLD_Dimension_PtPt>(leaf).Point2Ptr() = b; break;
            case 12: DataOf<kglLKLD_Dimension_Angle>(leaf).vPoint1 = b, DataOf<kglLKLD_Dimension_Angle>(leaf).dRadius = 20; break;
            case 13: DataOf<kglLKLD_Dimension_Radius>(leaf).vPoint1 = a, DataOf<kglLKLD_Dimension_Radius>(leaf).nFlags = 7; break;
            default: DataOf<kglLKLD_Dimension_Leader>(leaf).vPoint2 = b; break;
        }
        display.ClearRecords();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW), 1);
        EXPECT_FALSE(display.Primitives().empty()) << kind;
        kglRecordingCanvas canvas;
        kglDrawGDIInfo page;
        page.canvas = &canvas;
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, &page), 1);
        EXPECT_FALSE(canvas.commands.empty()) << kind;
    }
}

TEST_F(DimensionKindTest, BoxesByKind)
{
    kglLeaf* radius = AddLeaf(13);
    auto& r = DataOf<kglLKLD_Dimension_Radius>(radius);
    r.vCenter = {-50, -50, -50, 1};
    r.vPoint1 = r.vPoint2 = {1, 2, 3, 1};
    kglBBox box;
    // The radius box holds only the two points; the centre at -50 lies outside it. A null box
    // answers 0.
    ASSERT_EQ(radius->SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr), 1);
    EXPECT_EQ(box.vMin, kglVector4(1, 2, 3, 1));
    EXPECT_EQ(box.vMax, kglVector4(1, 2, 3, 1));
    EXPECT_EQ(radius->SendKernel(LK_MSG_BOUNDING_BOX, nullptr, nullptr), 0);

    kglLeaf* angle = AddLeaf(12);
    auto& a = DataOf<kglLKLD_Dimension_Angle>(angle);
    a.vPoint1 = {1, 0, 0, 1};
    a.vPoint2 = {0, 1, 0, 1};
    a.dRadius = 4;
    kglBBox angleBox;
    angle->SendKernel(LK_MSG_TIGHT_BOX, &angleBox, nullptr);
    // Arms along x and y with radius 4 give a tight box reaching (4, 4, 0).
    EXPECT_EQ(angleBox.vMax, kglVector4(4, 4, 0, 1));

    kglLeaf* ptpt = PointToPoint({0, 0, 0, 1}, {10, 0, 0, 1});
    DataOf<kglLKLD_Dimension_PtPt>(ptpt).rgLineOffset[1] = 5;  // the view along y moves it along z
    kglBBox lineBox;
    ptpt->SendKernel(LK_MSG_BOUNDING_BOX, &lineBox, nullptr);
    EXPECT_EQ(lineBox.vMax.z, 5);
}

TEST_F(DimensionKindTest, DefaultNamesCountPerKindInTheLeafsWorld)
{
    kglLeaf* angle = AddLeaf(12);
    kglLeaf* leader = AddLeaf(14);
    auto name = [](kglLeaf* leaf) {
        return std::u16string(reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME)));
    };
    // Each call takes the next number from that kind's counter in the leaf's world, so a second
    // call on the same leaf gives #2. A leader's count starts separately at #1.
    EXPECT_EQ(name(angle), u"Dimension #1 (Angular)");
    EXPECT_EQ(name(angle), u"Dimension #2 (Angular)");
    EXPECT_EQ(name(leader), u"Dimension #1 (Leader)");
    kglLeaf* lone = kglNewLeafByKind(13);  // no world: the buffer stays, nothing counts
    EXPECT_EQ(name(lone), u"Dimension #1 (Leader)");
    EXPECT_EQ(world.nameCounters.kindCounters[13], 1);
    // The lone leaf belongs to no world, so the test deletes it itself.
    lone->Delete();
}

TEST_F(DimensionKindTest, RecordsAndClones)
{
    kglLeaf* leaf = AddLeaf(13);
    auto& r = DataOf<kglLKLD_Dimension_Radius>(leaf);
    r.vPoint1 = {5, 0, 0, 1};
    r.nFlags = 6;
    // Passing 1 marks the text as custom; the clone and the reload below must keep that flag along
    // with the text.
    r.SetText(kglString(u"D = $"), 1);

    kglLeafKernel* clone = reinterpret_cast<kglLeafKernel*>(leaf->SendKernel(LK_MSG_CLONE));
    ASSERT_NE(clone, nullptr);
    auto& c = *reinterpret_cast<kglLKLD_Dimension_Radius*>(clone->Send(LK_MSG_GET_DATA));
    EXPECT_EQ(c.vPoint1, r.vPoint1);
    EXPECT_EQ(c.nFlags, 6);
    EXPECT_EQ(c.bCustomText, 1);
    EXPECT_EQ(c.strText, r.strText);

    StreamFile file;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_SAVE, file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    // The clone is reset before loading, so the text and flags that come back can only come from
    // the saved bytes.
    clone->Send(LK_MSG_RESET);
    ASSERT_EQ(clone->Send(LK_MSG_LOAD, file.OpenRead(bytes)), 1);
    EXPECT_EQ(c.strText, r.strText);
    EXPECT_EQ(c.nFlags, 6);

    Bytes other;  // a chunk of another id is skipped
    PutId(other, "xxxx");
    Put32(other, 0);
    // A chunk with an unknown id and zero length is skipped. The load still answers 1, and the
    // flags loaded earlier are left untouched.
    EXPECT_EQ(clone->Send(LK_MSG_LOAD, file.OpenRead(other)), 1);
    EXPECT_EQ(c.nFlags, 6);
    clone->Send(LK_MSG_RELEASE);
}

}  // namespace
