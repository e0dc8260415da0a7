// The skin tools through the world: sections put end to end, the kinds and their fits, the
// loops and caps of outlines with holes, the per-section lists kept at the list's length, the
// drag of a seam, the private data and the refusal of the tool's own result.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "scene/history/kglHistory.h"
#include "tools/surfaces/MT_SurfSkin.h"
#include "tools/surfaces/MT_SurfSkin_495.h"
#include "tools/curves/tests/kglToolDrawFixture.h"
#include "tools/surfaces/tests/kglSectionTestLeaves.h"

namespace {

// The outer square spans 0 to 4 and the hole 1 to 3, both listed counterclockwise.
const std::vector<kglVector4> outer = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
const std::vector<kglVector4> hole = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};

// Helpers that build section leaves and drive a skin tool through its parameters.
class SkinToolTest : public SectionTest {
protected:
    // The tool started, given the sections as the page gives them.
    template <class Tool>
    Tool* Skin(const std::vector<kglLeaf*>& leaves, int kind = 0)
    {
        Tool* tool = Start<Tool>();
        // The kind flags are exclusive choices: only the requested one is set.
        for (int k = 0; k < kglSkinTool::KIND_COUNT; k++)
            tool->kind[k] = k == kind;
        for (kglLeaf* leaf : leaves)
            tool->list.Append(leaf);
        // The rebuild is sent as a change of the section list and must answer 1.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, kglSkinTool::SECTIONS), 1);
        return tool;
    }

    // A curve leaf of the polygon moved up to the height.
    kglLeaf* Raised(const std::vector<kglVector4>& points, double z)
    {
        std::vector<kglVector4> raised;
        for (const kglVector4& p : points)
            raised.push_back({p.x, p.y, z});
        return Polygon(raised, true);
    }
    // An outline with a hole at the height, in one leaf.
    kglLeaf* Outline(double z)
    {
        kglLeaf* leaf = Raised(outer, z);
        const size_t n = hole.size();
        // The hole's four edges go into the same leaf as the outline, the modulo joining the last
        // corner back to the first.
        for (size_t k = 0; k < n; k++)
            AddLine(leaf, {hole[k].x, hole[k].y, z}, {hole[(k + 1) % n].x, hole[(k + 1) % n].y, z});
        return leaf;
    }
};

// A model file that names a curve leaf as a skin's result does not get it taken for surfaces.
TEST_F(SkinToolTest, AResultOfAnotherKindHandedInIsRefused)
{
    kglLeaf* curve = Raised(outer, 0);
    // Made straight from the registry rather than started, the tool is released by hand.
    auto* tool = static_cast<MT_SurfSkin*>(kglToolRegistryNewById(MT_SurfSkin::kToolId));
    // Attaching a curve leaf as the result answers 0 and leaves the leaf without a producer.
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, curve), 0);
    EXPECT_EQ(curve->producer, nullptr);
    tool->Release();
}

TEST_F(SkinToolTest, SegmentsMeetingStartToStartArePutEndToEnd)
{
    // Each section is two segments whose starts meet, at x = 1, so one segment must be turned
    // round to chain them.
    kglLeaf* first = Segment({1, 0, 0}, {0, 0, 0});
    AddLine(first, {1, 0, 0}, {2, 0, 0});
    kglLeaf* second = Segment({2, 0, 1}, {1, 0, 1});
    AddLine(second, {1, 0, 1}, {0, 0, 1});
    auto* tool = Skin<MT_SurfSkin>({first, second});
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
    // One surface per chained segment.
    ASSERT_EQ(surfaces.size(), 2u);
    // The first section's chain runs (2, 0, 0), (1, 0, 0), (0, 0, 0).
    const kglLKLD_NurbsSurfDesc& a = *surfaces[0];
    const kglLKLD_NurbsSurfDesc& b = *surfaces[1];
    ExpectNear(a.mshPoints[0], {2, 0, 0});
    ExpectNear(a.mshPoints[a.nPointsU - 1], {1, 0, 0});
    ExpectNear(b.mshPoints[b.nPointsU - 1], {0, 0, 0});
}

TEST_F(SkinToolTest, TheKindsFitAcrossAndMarkTheRing)
{
    struct Case {
        int kind;
        int32_t crossOrder;
        int32_t flags;
        int32_t orderAcross;
        bool orderGreyed;
    };
    // The ring of four sections is the loft closed across, a closed cubic through the columns.
    const Case cases[] = {{2, 2, NURBS_DESC_PERIODIC_V, 4, true}, {1, 3, 0, 3, false}, {0, 3, 0, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<kglLeaf*> leaves;
        for (int k = 0; k < 4; k++)
            leaves.push_back(Segment({0, double(k % 2), double(k)}, {3, double(k % 2), double(k)}));
        auto* tool = Start<MT_SurfSkin>();
        for (int k = 0; k < kglSkinTool::KIND_COUNT; k++)
            tool->kind[k] = k == c.kind;
        tool->crossOrder = c.crossOrder;
        for (kglLeaf* leaf : leaves)
            tool->list.Append(leaf);
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
        ASSERT_EQ(surfaces.size(), 1u);
        EXPECT_EQ(surfaces[0]->nFlags, c.flags);
        EXPECT_EQ(surfaces[0]->nOrderV, c.orderAcross);
        if (c.kind == kglSkinTool::CROSS_ORDER)
            EXPECT_EQ(surfaces[0]->nPointsV, 4u);
        EXPECT_EQ((tool->params[kglSkinTool::ORDER].flags & MTP_FLAG_DISABLED) != 0, c.orderGreyed);
        // The page's state for ORDER mirrors the disabled flag: 0 when greyed, 1 when on.
        EXPECT_EQ(server.states[kglSkinTool::ORDER], c.orderGreyed ? 0 : 1);
    }
}

TEST_F(SkinToolTest, OutlinesWithHolesGiveASetOfSurfacesPerLoopAndACapPerLoop)
{
    // Each section holds an outline and its hole, so the skin has one surface for the outer loop
    // and one for the hole, and both loops are recorded as closed.
    auto* tool = Skin<MT_SurfSkin_495>({Outline(0), Outline(2)});
    ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 2u);
    EXPECT_EQ(tool->closed.GetCount(), 2u);
    EXPECT_EQ(tool->closed[0], 1);
    // Capping the first section adds one flat 2 × 2 patch per loop at z = 0, trimmed by that
    // loop's four edges.
    tool->options[MT_SurfSkin_495::CAP_FIRST] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, kglSkinTool::OPTIONS), 1);
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
    ASSERT_EQ(surfaces.size(), 4u);
    for (size_t k = 2; k < 4; k++) {
        EXPECT_EQ(surfaces[k]->nPointsU * surfaces[k]->nPointsV, 4u);
        EXPECT_EQ(surfaces[k]->lkldTrims.mshpCurves.GetCount(), 4u);
        for (const kglVector4& p : surfaces[k]->mshPoints)
            EXPECT_NEAR(p.z, 0, 1e-9);
    }
}

TEST_F(SkinToolTest, TheSectionListsKeepTheirLengthThroughInsertAndDelete)
{
    auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), Circle(1, 0)});
    // Insert and delete act at the current index, and the marks and seams must grow and shrink
    // with the list so every section keeps its entries.
    tool->params[kglSkinTool::SECTIONS].currentIndex = 1;
    tool->options[MT_SurfSkin_495::FLIP] = 1;
    tool->Send(MT_MSG_CHANGED, kglSkinTool::OPTIONS);
    ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM), 1);
    EXPECT_EQ(tool->list.GetCount(), 3u);
    EXPECT_EQ(std::vector<unsigned char>(tool->marks.begin(), tool->marks.end()), (std::vector<unsigned char>{0, 0, 1}));
    EXPECT_EQ(tool->seams.GetCount(), 3u);
    tool->params[kglSkinTool::SECTIONS].currentIndex = 0;
    ASSERT_EQ(tool->Send(MT_MSG_DELETE_ITEM), 1);
    EXPECT_EQ(tool->list.GetCount(), 2u);
    EXPECT_EQ(std::vector<unsigned char>(tool->marks.begin(), tool->marks.end()), (std::vector<unsigned char>{0, 1}));
    EXPECT_EQ(tool->seams.GetCount(), 2u);
}

TEST_F(SkinToolTest, DraggingASeamBuildsNothingUntilTheDragEnds)
{
    // The second circle starts at 90 degrees, so the automatic seam three quarters round, 0.75,
    // lands at angle 0, where the first circle starts.
    auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), Circle(1, 90)});
    EXPECT_NEAR(tool->seams[1], 0.75, 0.01);
    kglLKLD_NurbsSurfDesc* before = Surfaces(tool->resultLeaf)[0];
    tool->params[kglSkinTool::SECTIONS].currentIndex = 1;
    tool->seam = 0.5;
    // While the seam is dragged nothing is rebuilt and the surface stays the same object, but the
    // seams are switched to manual.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGING, kglSkinTool::SEAM), 1);
    EXPECT_EQ(Surfaces(tool->resultLeaf)[0], before);
    EXPECT_EQ(tool->options[MT_SurfSkin_495::MANUAL_SEAMS], 1);
    // Ending the drag stores the seam 0.5 for section 1 and rebuilds, so the second circle starts
    // at 270 degrees.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, kglSkinTool::SEAM), 1);
    EXPECT_EQ(tool->seams[1], 0.5);
    // The second circle now starts half way round from 90 degrees.
    ExpectNear(At(*Surfaces(tool->resultLeaf)[0], 0, 1), {0, -1, 1}, 1e-6);
}

TEST_F(SkinToolTest, TheRingOfThreeSectionsIsThePlainSkin)
{
    auto points = [&](int kind) {
        // With three sections the ring kind must give the same open surface as the loft, control
        // point for control point.
        auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), Circle(1, 0), Circle(3, 0)}, kind);
        std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
        EXPECT_EQ(surfaces.size(), 1u);
        EXPECT_EQ(surfaces[0]->nFlags, 0);
        return std::vector<kglVector4>(surfaces[0]->mshPoints.begin(), surfaces[0]->mshPoints.end());
    };
    EXPECT_EQ(points(kglSkinTool::RING), points(kglSkinTool::LOFT));
}

TEST_F(SkinToolTest, FlipsAndSeamsTravelAsCountedArrays)
{
    auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), Circle(1, 0)});
    tool->marks[1] = 1;
    tool->seams[0] = 0.25;
    tool->seams[1] = 0.5;
    std::vector<unsigned char> bytes = Saved(tool);
    // The record holds the count of flips and their bytes, then the count of seams and the eight
    // raw bytes of each seam.
    std::vector<unsigned char> expected = {2, 0, 0, 0, 0, 1, 2, 0, 0, 0};
    for (double v : {0.25, 0.5}) {
        const auto* b = reinterpret_cast<const unsigned char*>(&v);
        expected.insert(expected.end(), b, b + 8);
    }
    EXPECT_EQ(bytes, expected);
    auto* back = Start<MT_SurfSkin_576>();
    ASSERT_EQ(Load(back, bytes), 1);
    EXPECT_EQ(std::vector<unsigned char>(back->marks.begin(), back->marks.end()), (std::vector<unsigned char>{0, 1}));
    EXPECT_EQ(std::vector<double>(back->seams.begin(), back->seams.end()), (std::vector<double>{0.25, 0.5}));
}

TEST_F(SkinToolTest, APrivateRecordThatDoesNotFitChangesNothing)
{
    auto* tool = Start<MT_SurfSkin_495>();
    tool->marks.Append(7);
    // Each of these records fails to load, answering 0, and the existing mark 7 and the empty
    // seams are left as they were.
    const std::vector<unsigned char> cases[] = {
        {2, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1, 2, 3},  // seams cut short
        {255, 255, 255, 127, 0},                 // more flips than the record holds
        {1, 0, 0},                               // the count cut short
    };
    for (const auto& bytes : cases) {
        EXPECT_EQ(Load(tool, bytes), 0);
        EXPECT_EQ(tool->marks.GetCount(), 1u);
        EXPECT_EQ(tool->marks[0], 7);
        EXPECT_EQ(tool->seams.GetCount(), 0u);
    }
}

TEST_F(SkinToolTest, TheToolsOwnResultIsNoSection)
{
    auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), Circle(1, 0)});
    ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
    // Appended as a section, the result is replaced by null on rebuild and gets no consumer link
    // back to the tool, and the skin keeps its one surface.
    tool->list.Append(tool->resultLeaf);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, kglSkinTool::SECTIONS), 1);
    EXPECT_EQ(tool->list[2], nullptr);
    EXPECT_EQ(tool->resultLeaf->consumers.IndexOf(tool, 0), -1);
    EXPECT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
}

TEST_F(SkinToolTest, MovingASectionRebuildsTheSkinThroughTheHistory)
{
    kglLeaf* top = Circle(1, 0);
    auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), top});
    // Moving the top circle's matrix up by 1 and propagating rebuilds the skin, so its start point
    // at the top becomes (1, 0, 2).
    top->matrix.Translate({0, 0, 1});
    kglPropagateUpdate(top, MT_MSG_CHANGED);
    ExpectNear(At(*Surfaces(tool->resultLeaf)[0], 0, 1), {1, 0, 2}, 1e-9);
}

TEST_F(SkinToolTest, APickNearTheFarEndsOfASectionTurnsItsCurves)
{
    struct Case {
        kglVector4 picked;
        unsigned char flags;
    };
    // The section runs (0, 0, 0) - (1, 0, 0), then (1, 0, 0) - (2, 0, 0).
    const Case cases[] = {{{0.1, 0, 0}, 0}, {{0.9, 0, 0}, MT_SurfSkin::FIRST_REVERSED},
                          {{2.1, 0, 0}, MT_SurfSkin::CURVES_REVERSED}};
    // A pick near the start leaves no flag, one near the end of the first segment reverses that
    // segment, and one beyond the far end reverses the section's curves.
    for (const Case& c : cases) {
        kglLeaf* section = Segment({0, 0, 0}, {1, 0, 0});
        AddLine(section, {1, 0, 0}, {2, 0, 0});
        auto* tool = Skin<MT_SurfSkin>({section, Segment({0, 0, 1}, {2, 0, 1})});
        kglVector4 at = c.picked;
        kglMTPickRecord pick{0, &at, section};
        tool->Send(MT_MSG_OBJECT_PICKED, &pick);
        EXPECT_EQ(tool->marks[0], c.flags) << c.picked.x;
    }
}

TEST_F(SkinToolTest, ADeletedSectionLeavesTheListWithItsFlipAndSeam)
{
    kglLeaf* middle = Circle(1, 0);
    // The middle circle is listed twice, and deleting it drops both entries, leaving the first and
    // third circles with the third's flip and two seams; half way between z = 0 and z = 2 the
    // start line then passes (1, 0, 1).
    auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), middle, Circle(2, 0), middle});
    tool->marks[2] = 1;
    middle->Delete();
    EXPECT_EQ(tool->list.GetCount(), 2u);
    EXPECT_EQ(std::vector<unsigned char>(tool->marks.begin(), tool->marks.end()), (std::vector<unsigned char>{0, 1}));
    EXPECT_EQ(tool->seams.GetCount(), 2u);
    EXPECT_EQ(tool->inputCount, 2u);
    // The skin now runs straight from the first circle to the third.
    ExpectNear(At(*Surfaces(tool->resultLeaf)[0], 0, 0.5), {1, 0, 1}, 1e-6);
}

using SkinDrawTest = kglToolDrawFixture<SkinToolTest>;

TEST_F(SkinDrawTest, SectionsUnderTheirIndexThenTheSeamsInYellow)
{
    // Drawing yields four primitives: each section under the pick names 1, tool, result, 0 and its
    // index, then the seams as unnamed yellow points and a yellow line strip.
    auto* tool = Skin<MT_SurfSkin_576>({Circle(0, 0), Circle(1, 90)});
    display.ClearRecords();
    ASSERT_EQ(tool->Send(MT_MSG_DRAW, 1), 0);
    std::vector<kglRecordingLorix::Primitive> drawn = display.Primitives();
    ASSERT_EQ(drawn.size(), 4u);
    for (uintptr_t i = 0; i < 2; i++)
        EXPECT_EQ(drawn[i].names, (std::vector<uintptr_t>{1, uintptr_t(tool), uintptr_t(tool->resultLeaf), 0, i}));
    const kglVector4 yellow{1, 1, 0, 1};
    for (size_t k = 2; k < 4; k++) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(drawn[k].names.empty());
        ASSERT_EQ(drawn[k].vertices.size(), 2u);
        // Both seams lie where the first circle starts, on their own heights.
        ExpectNear(drawn[k].vertices[0], {1, 0, 0}, 1e-9);
        ExpectNear(drawn[k].vertices[1], {1, 0, 1}, 0.02);
        EXPECT_EQ(drawn[k].colours[0], yellow);
    }
    EXPECT_EQ(drawn[2].kind, kglLX_Points);
    EXPECT_EQ(drawn[3].kind, kglLX_LineStrip);
    // With no handles shown, nothing drawn carries pick names.
    server.handles = 0;
    EXPECT_TRUE(DrawnNames(tool).empty());
}

}  // namespace
