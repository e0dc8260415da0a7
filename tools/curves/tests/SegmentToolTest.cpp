// The two-point, normal, parallel and chamfer segments through the world: the segment they
// write, the leaves they share a naming counter with, the picked segments they follow through
// the history, and the picks they refuse soundly.
#include <gtest/gtest.h>

#include <limits>

#include "leaves/kglNurbsKernel.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHistory.h"
#include "tools/curves/MT_Segm.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"
#include "tools/curves/tests/kglToolDrawFixture.h"

namespace {

// The text loader for this file answers "Segment" for id 19050 and passes every other id on to the
// shared test texts.
const char16_t* SegmentTexts(uint32_t id)
{
    return id == 19050 ? u"Segment" : kglCurveTestTexts(id);
}

class SegmentTest : public CurveToolTest {
protected:
    void SetUp() override
    {
        CurveToolTest::SetUp();
        kglSetTextLoader(SegmentTexts);
        // The remembered chamfer distance outlives each test because
        // ANewChamferStartsWithTheDistanceTheLastOneUsed changes it. Resetting it to 2.0 keeps
        // every test starting from the same distance.
        MT_SegmSmu::rememberedDistance = 2.0;
    }

    // The tool's segment: its two control points, order 2 over the knots 0, 0, 1, 1.
    static void ExpectSegment(kglModelingTool* tool, const kglVector4& a, const kglVector4& b, double tol = 1e-9)
    {
        // The control points are read directly, so ExpectSegment checks the stored segment rather
        // than sampled points.
        kglLKLD_NurbsCurveDesc& desc = Desc(tool);
        ASSERT_EQ(desc.mshPoints.GetCount(), 2u);
        ExpectNear(desc.mshPoints[0], a, tol);
        ExpectNear(desc.mshPoints[1], b, tol);
        EXPECT_EQ(Knots(desc), (std::vector<double>{0, 0, 1, 1}));
        EXPECT_EQ(desc.nOrder, 2);
    }

    static bool Empty(kglModelingTool* tool) { return Desc(tool).mshPoints.GetCount() == 0; }

    static std::vector<kglVector4> Snaps(kglModelingTool* tool)
    {
        kglFastMesh<kglVector4> list;
        const intptr_t added = tool->Send(MT_MSG_SNAP_POINTS, &list);
        // The answer must equal the number of points appended, so a tool that adds snaps without
        // counting them fails.
        EXPECT_EQ(added, intptr_t(list.GetCount()));
        return std::vector<kglVector4>(list.begin(), list.end());
    }

    template <class Tool>
    Tool* Picking(kglLeaf* segment, const kglVector4& p)
    {
        auto* tool = Start<Tool>();
        // The point is set before the segment is sent, so the one CHANGED message computes with
        // both.
        tool->p = p;
        tool->params[kglPickedSegmentTool::SEGMENT].value = segment;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, kglPickedSegmentTool::SEGMENT), 1);
        return tool;
    }

    // A chamfer on two segment leaves, each picked at its point as the page picks them.
    MT_SegmSmu* Chamfer(kglLeaf* first, kglVector4 pick1, kglLeaf* second, kglVector4 pick2)
    {
        auto* tool = Start<MT_SegmSmu>();
        tool->params[MT_SegmSmu::FIRST].value = first;
        // Each side is sent with its pick as the third argument, since the pick decides which end
        // of a side is cut.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_SegmSmu::FIRST, &pick1), 1);
        tool->params[MT_SegmSmu::SECOND].value = second;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_SegmSmu::SECOND, &pick2), 1);
        return tool;
    }
};

const kglVector4 kOrigin{0, 0, 0, 1};

TEST_F(SegmentTest, TheTwoPointSegmentIsAPointUntilItsSecondEndIsGiven)
{
    auto* tool = Start<MT_Segm>();
    // A fresh tool is a point at the origin.
    ExpectSegment(tool, kOrigin, kOrigin);
    tool->p1 = {1, 2, 3, 1};
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_Segm::P1), 1);
    // Until p2 is given, both ends follow p1.
    ExpectSegment(tool, {1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(tool->secondGiven, 0);
    tool->p2 = {4, 6, 3, 1};
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_Segm::P2), 1);
    ExpectSegment(tool, {1, 2, 3}, {4, 6, 3});
    EXPECT_EQ(tool->secondGiven, 1);
    ASSERT_EQ(Snaps(tool).size(), 1u);
    // The one snap is the midpoint ((1+4)/2, (2+6)/2, 3) = (2.5, 4, 3).
    ExpectNear(Snaps(tool)[0], {2.5, 4, 3});
    // The first end moves alone once the second is given.
    tool->p1 = {0, 0, 3, 1};
    tool->Send(MT_MSG_CHANGED, MT_Segm::P1);
    ExpectSegment(tool, {0, 0, 3}, {4, 6, 3});
}

TEST_F(SegmentTest, ASegmentReadFromTheFileKeepsItsSecondEnd)
{
    auto* tool = Start<MT_Segm>();
    tool->p1 = {1, 2, 3, 1};
    tool->p2 = {4, 6, 3, 1};
    tool->Send(MT_MSG_CHANGED, MT_Segm::P2);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<MT_Segm*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    // The recompute after loading must still reach p2, so both ends survive the file.
    read->Send(MT_MSG_CHANGED, -1);
    ExpectSegment(read, {1, 2, 3}, {4, 6, 3});
}

TEST_F(SegmentTest, SegmentToolsUsedInTurnNameTheirLeavesOnOneCounter)
{
    std::vector<kglModelingTool*> tools = {Start<MT_Segm>(), Start<MT_SegmPtNormSegm>(), Start<MT_SegmSmu>()};
    const char16_t* names[] = {u"Segment #1", u"Segment #2", u"Segment #3"};
    // Three different tool kinds name their leaves #1 to #3 in the order they start, on one
    // counter.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(std::u16string(tools[i]->resultLeaf->name.GetBuffer()), names[i]);
}

TEST_F(SegmentTest, TheNormalRunsFromThePointToItsFootOnThePickedLine)
{
    const struct {
        kglVector4 a, b, p, foot;
    } cases[] = {
        {kOrigin, {10, 0, 0, 1}, {3, 4, 0, 1}, {3, 0, 0, 1}},
        {kOrigin, {10, 0, 0, 1}, {-2, 0, 5, 1}, {-2, 0, 0, 1}},  // beyond the segment's end
        {kOrigin, {10, 0, 0, 1}, {7, 0, 0, 1}, {7, 0, 0, 1}},    // on the line: zero length
        {{1, 1, 0, 1}, {3, 5, 0, 1}, kOrigin, {0.4, -0.2, 0, 1}},
    };
    // The foot is on the infinite line, not clamped to the segment. For the last case the
    // direction is (2, 4) from (1, 1): t = ((-1)·2 + (-1)·4)/20 = -0.3, which gives the foot (1 -
    // 0.6, 1 - 1.2) = (0.4, -0.2).
    for (const auto& c : cases) {
        auto* tool = Picking<MT_SegmPtNormSegm>(Segment(c.a, c.b), c.p);
        EXPECT_EQ(tool->params[kglPickedSegmentTool::SEGMENT].type, MTP_OBJECT);
        EXPECT_EQ(tool->params[kglPickedSegmentTool::POINT].value, &tool->p);
        ExpectSegment(tool, c.p, c.foot);
        ExpectNear(Snaps(tool)[0], (c.p + c.foot) * 0.5);
    }
}

TEST_F(SegmentTest, TheParallelSegmentIsThePickedOneMovedThroughThePoint)
{
    kglLeaf* segment = Segment({1, 1, 0, 1}, {3, 5, 0, 1});
    auto* tool = Picking<MT_SegmPtParallSegm>(segment, kOrigin);
    // The origin's foot on the line is (0.4, -0.2). Moving the segment by the difference (-0.4,
    // 0.2) carries (1, 1) to (0.6, 1.2) and (3, 5) to (2.6, 5.2).
    ExpectNear(tool->a, {0.6, 1.2, 0});
    ExpectNear(tool->b, {2.6, 5.2, 0});
    EXPECT_EQ(tool->params[MT_SegmPtParallSegm::A].value, &tool->a);
    ExpectSegment(tool, {0.6, 1.2, 0}, {2.6, 5.2, 0});
    ExpectNear(Snaps(tool)[0], {1.6, 3.2, 0});
}

TEST_F(SegmentTest, OnlyTheFirstTwoPointsWithTheirOffsetsAndTheLeafsPlacementCount)
{
    kglLeaf* curve = Segment(kOrigin, {10, 0, 0, 1});
    auto& desc = *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(curve->SendKernel(LK_MSG_GET_DESC, 0));
    desc.mshPoints.Append({10, 10, 0, 1});
    desc.mshKnots.Append(1);
    kglPointOffset offset{0, 0, {0, 2, 0, 1}};
    curve->SendKernel(LK_MSG_SET_OFFSET, &offset);
    curve->matrix.Translate({0, 0, 5, 1});
    auto* tool = Picking<MT_SegmPtNormSegm>(curve, {5, 5, 0, 1});
    // The line runs from (0, 2, 0) to (10, 0, 0) in the segment leaf's frame, which the result takes.
    EXPECT_EQ(tool->resultLeaf->matrix, curve->matrix);
    // Projecting (5, 5) onto the line from (0, 2) along (10, -2) gives t = ((5, 3)·(10, -2))/104 =
    // 44/104. The third point (10, 10, 0) plays no part.
    const double t = (5 * 10 + 3 * -2) / 104.0;
    ExpectSegment(tool, {5, 5, 0}, {10 * t, 2 - 2 * t, 0});
}

TEST_F(SegmentTest, ATypedPointMovesTheSegmentAndTheHistoryFollowsThePickedOne)
{
    kglLeaf* segment = Segment(kOrigin, {10, 0, 0, 1});
    auto* tool = Picking<MT_SegmPtNormSegm>(segment, {3, 4, 0, 1});
    EXPECT_EQ(segment->consumers.GetCount(), 1u);
    tool->p = {6, -2, 0, 1};
    tool->Send(MT_MSG_CHANGED, kglPickedSegmentTool::POINT);
    ExpectSegment(tool, {6, -2, 0}, {6, 0, 0});
    // The picked segment's second point moves to (10, 10, 0), making the line y = x. After
    // propagation, the foot of (6, -2) is at ((6-2)/2, (6-2)/2) = (2, 2).
    reinterpret_cast<kglLKLD_NurbsCurveDesc*>(segment->SendKernel(LK_MSG_GET_DESC, 0))->mshPoints[1] = {10, 10, 0, 1};
    kglPropagateUpdate(segment, MT_MSG_CHANGED);
    ExpectSegment(tool, {6, -2, 0}, {2, 2, 0});
}

TEST_F(SegmentTest, APickedToolResultOrAMissingOrDeletedSegmentLeavesTheResultEmpty)
{
    auto* own = Picking<MT_SegmPtParallSegm>(nullptr, {1, 1, 0, 1});
    EXPECT_TRUE(Empty(own));
    // The tool's own result as its segment is refused: the input node stays null, and the result
    // gains no consumer.
    own->params[kglPickedSegmentTool::SEGMENT].value = own->resultLeaf;
    EXPECT_EQ(own->Send(MT_MSG_CHANGED, kglPickedSegmentTool::SEGMENT), 1);
    EXPECT_TRUE(Empty(own));
    EXPECT_EQ(own->inputNodes[0], nullptr);
    EXPECT_EQ(own->resultLeaf->consumers.GetCount(), 0u);

    kglLeaf* point = Segment(kOrigin, kOrigin);
    // A segment leaf with only one point has no line, so the result stays empty.
    reinterpret_cast<kglLKLD_NurbsCurveDesc*>(point->SendKernel(LK_MSG_GET_DESC, 0))->mshPoints.SetCount(1, 0);
    EXPECT_TRUE(Empty(Picking<MT_SegmPtNormSegm>(point, {1, 1, 0, 1})));

    kglLeaf* segment = Segment(kOrigin, {10, 0, 0, 1});
    auto* tool = Picking<MT_SegmPtNormSegm>(segment, {3, 4, 0, 1});
    ASSERT_FALSE(Empty(tool));
    // Deleting the input clears the slot and empties the result.
    segment->Delete();
    EXPECT_EQ(tool->params[kglPickedSegmentTool::SEGMENT].value, nullptr);
    EXPECT_TRUE(Empty(tool));
}

TEST_F(SegmentTest, APointThatIsNotFiniteGivesAnEmptySegment)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto* tool = Picking<MT_SegmPtParallSegm>(Segment(kOrigin, {10, 0, 0, 1}), {nan, 0, 0, 1});
    EXPECT_TRUE(Empty(tool));
    auto* segm = Start<MT_Segm>();
    segm->p2 = {std::numeric_limits<double>::infinity(), 0, 0, 1};
    // An infinite end is still answered with 1, but the result is left empty rather than holding a
    // point that is not finite.
    EXPECT_EQ(segm->Send(MT_MSG_CHANGED, MT_Segm::P2), 1);
    EXPECT_TRUE(Empty(segm));
}

TEST_F(SegmentTest, TheChamferCutsTheCornerOnThePickedSides)
{
    const struct {
        kglVector4 a1, b1, a2, b2, pick1, pick2, a, b;
    } cases[] = {
        {{1, 0, 0, 1}, {5, 0, 0, 1}, {0, 1, 0, 1}, {0, 5, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}, {2, 0, 0}, {0, 2, 0}},
        // The first segment crosses the corner: the pick chooses its end.
        {{-3, 0, 0, 1}, {5, 0, 0, 1}, {0, 1, 0, 1}, {0, 5, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}, {2, 0, 0}, {0, 2, 0}},
        {{-3, 0, 0, 1}, {5, 0, 0, 1}, {0, 1, 0, 1}, {0, 5, 0, 1}, {-1, 0, 0, 1}, {0, 4, 0, 1}, {-2, 0, 0}, {0, 2, 0}},
        {{2, 0, 0, 1}, {10, 0, 0, 1}, {1, 1, 0, 1}, {5, 5, 0, 1}, {6, 0, 0, 1}, {3, 3, 0, 1}, {2, 0, 0},
         {1.4142135623730951, 1.4142135623730951, 0}},
        // Skew lines meet in the plane through the first spanned by both directions; the second
        // end still heads for the second segment's own end.
        {{1, 0, 0, 1}, {5, 0, 0, 1}, {0, 1, 3, 1}, {0, 5, 3, 1}, {4, 0, 0, 1}, {0, 4, 3, 1}, {2, 0, 0},
         {0, 0.6324555320336759, 1.8973665961010275}},
        // The end chosen lies on the corner: the segment's other end gives the direction.
        {{4, 0, 0, 1}, kOrigin, {0, 1, 0, 1}, {0, 5, 0, 1}, {-1, 0, 0, 1}, {0, 4, 0, 1}, {2, 0, 0}, {0, 2, 0}},
    };
    // The remembered distance is 2 and every corner here is the origin. a and b each lie 2 from
    // it, on the picked side of each segment. In the skew case, b is 2·(0, 1, 3)/√10, of length 2.
    // In the 45° case, b is 2·(1, 1)/√2.
    for (const auto& c : cases) {
        MT_SegmSmu* tool = Chamfer(Segment(c.a1, c.b1), c.pick1, Segment(c.a2, c.b2), c.pick2);
        ExpectNear(tool->q1, c.pick1);
        ExpectNear(tool->a, c.a);
        ExpectNear(tool->b, c.b);
        ExpectSegment(tool, c.a, c.b);
        ExpectNear(Snaps(tool)[0], (c.a + c.b) * 0.5);
    }
}

TEST_F(SegmentTest, TheChamferFollowsItsSegmentsThroughTheHistory)
{
    kglLeaf* first = Segment({1, 0, 0, 1}, {5, 0, 0, 1});
    kglLeaf* second = Segment({0, 1, 0, 1}, {0, 5, 0, 1});
    MT_SegmSmu* tool = Chamfer(first, {4, 0, 0, 1}, second, {0, 4, 0, 1});
    // Shifting the first segment to y = -1 moves the corner to (0, -1). The cut ends are 2 along
    // each side from there: (2, -1) and (0, 1).
    first->matrix.Translate({0, -1, 0, 1});
    kglPropagateUpdate(first, MT_MSG_CHANGED);
    ExpectSegment(tool, {2, -1, 0}, {0, 1, 0});

    // Parallel segments have no corner.
    reinterpret_cast<kglLKLD_NurbsCurveDesc*>(second->SendKernel(LK_MSG_GET_DESC, 0))->mshPoints[1] = {5, 1, 0, 1};
    kglPropagateUpdate(second, MT_MSG_CHANGED);
    EXPECT_TRUE(Empty(tool));

    second->Delete();
    EXPECT_EQ(tool->params[MT_SegmSmu::SECOND].value, nullptr);
    EXPECT_EQ(tool->inputNodes[1], nullptr);
    EXPECT_TRUE(Empty(tool));
}

TEST_F(SegmentTest, ANewChamferStartsWithTheDistanceTheLastOneUsed)
{
    MT_SegmSmu* tool = Start<MT_SegmSmu>();
    EXPECT_EQ(tool->distance, 2.0);
    tool->distance = 3.5;
    // A distance typed without both segments is not remembered.
    tool->Send(MT_MSG_CHANGED, MT_SegmSmu::DISTANCE);
    EXPECT_EQ(Start<MT_SegmSmu>()->distance, 2.0);  // without both segments nothing is remembered

    Chamfer(Segment({1, 0, 0, 1}, {5, 0, 0, 1}), {4, 0, 0, 1}, Segment({0, 1, 0, 1}, {0, 5, 0, 1}), {0, 4, 0, 1});
    tool = Start<MT_SegmSmu>();
    tool->params[MT_SegmSmu::FIRST].value = Segment({1, 0, 0, 1}, {5, 0, 0, 1});
    tool->params[MT_SegmSmu::SECOND].value = Segment({0, 1, 0, 1}, {0, 5, 0, 1});
    tool->q1 = {4, 0, 0, 1};
    tool->q2 = {0, 4, 0, 1};
    tool->distance = 3.5;
    // Sending -1 recomputes with both sides set. Only a chamfer that succeeds with both sides
    // stores its distance for the next tool.
    tool->Send(MT_MSG_CHANGED, -1);
    ExpectSegment(tool, {3.5, 0, 0}, {0, 3.5, 0});
    EXPECT_EQ(Start<MT_SegmSmu>()->distance, 3.5);
}

TEST_F(SegmentTest, ChamferingItsOwnResultOrTwoSegmentsOfOneLeafNeverLoops)
{
    MT_SegmSmu* tool = Chamfer(Segment({1, 0, 0, 1}, {5, 0, 0, 1}), {4, 0, 0, 1}, nullptr, kOrigin);
    // The tool's own result as the second side leaves the result empty and adds no consumer.
    tool->params[MT_SegmSmu::SECOND].value = tool->resultLeaf;
    tool->Send(MT_MSG_CHANGED, MT_SegmSmu::SECOND);
    EXPECT_TRUE(Empty(tool));
    EXPECT_EQ(tool->resultLeaf->consumers.GetCount(), 0u);

    // One leaf in both slots: the tool is its user once and lets go once.
    kglLeaf* both = Segment({1, 0, 0, 1}, {5, 0, 0, 1});
    MT_SegmSmu* same = Chamfer(both, {4, 0, 0, 1}, both, {4, 0, 0, 1});
    EXPECT_TRUE(Empty(same));  // one line is parallel to itself
    // The same leaf in both slots counts as one consumer. Deleting it clears both input nodes.
    EXPECT_EQ(both->consumers.GetCount(), 1u);
    both->Delete();
    EXPECT_EQ(same->inputNodes[0], nullptr);
    EXPECT_EQ(same->inputNodes[1], nullptr);
}

TEST_F(SegmentTest, TheWorldsInputMatrixFollowsTheResultLeaf)
{
    kglLeaf* segment = Segment(kOrigin, {10, 0, 0, 1});
    segment->matrix.Translate({0, 0, 7, 1});
    auto* normal = Picking<MT_SegmPtNormSegm>(segment, {3, 4, 0, 1});
    // A tool on a picked segment copies the segment leaf's matrix into the world's auxiliary
    // matrix.
    EXPECT_EQ(normal->Send(MT_MSG_COPY_MATRIX), 1);
    EXPECT_EQ(*world.GetAuxMatrix(), segment->matrix);
    auto* segm = Start<MT_Segm>();
    // The two-point tool answers 0, and the auxiliary matrix equals a default-constructed matrix.
    EXPECT_EQ(segm->Send(MT_MSG_COPY_MATRIX), 0);
    EXPECT_EQ(*world.GetAuxMatrix(), kglMatrix44());
}

class SegmentDrawTest : public kglToolDrawFixture<SegmentTest> {};

TEST_F(SegmentDrawTest, EachToolDrawsItsPointHandlesUnderTheirParameters)
{
    auto* segm = Start<MT_Segm>();
    // The two-point tool draws P2 before P1. The parallel tool draws only its point, and the
    // chamfer draws Q1 then Q2.
    EXPECT_EQ(DrawnNames(segm),
              (std::vector<std::vector<uintptr_t>>{Handle(segm, MT_Segm::P2), Handle(segm, MT_Segm::P1)}));
    auto* parallel = Picking<MT_SegmPtParallSegm>(Segment(kOrigin, {1, 0, 0, 1}), kOrigin);
    EXPECT_EQ(DrawnNames(parallel),
              (std::vector<std::vector<uintptr_t>>{Handle(parallel, kglPickedSegmentTool::POINT)}));
    auto* chamfer = Start<MT_SegmSmu>();
    EXPECT_EQ(DrawnNames(chamfer), (std::vector<std::vector<uintptr_t>>{Handle(chamfer, MT_SegmSmu::Q1),
                                                                        Handle(chamfer, MT_SegmSmu::Q2)}));
    // With handles off, the chamfer draws nothing.
    server.handles = 0;
    EXPECT_TRUE(DrawnNames(chamfer).empty());
}

TEST_F(SegmentDrawTest, HandlesAnswerTheirPoints)
{
    auto* segm = Start<MT_Segm>();
    segm->p1 = {1, 2, 3, 1};
    auto* normal = Picking<MT_SegmPtNormSegm>(nullptr, {4, 5, 6, 1});
    const struct {
        kglModelingTool* tool;
        uint32_t param;
        intptr_t answer;
        kglVector4 position;
    } cases[] = {
        {segm, MT_Segm::P1, 1, {1, 2, 3, 1}},
        {segm, 2, 0, {9, 9, 9, 1}},
        {normal, kglPickedSegmentTool::POINT, 1, {4, 5, 6, 1}},
        {normal, kglPickedSegmentTool::SEGMENT, 1, {9, 9, 9, 1}},  // answered without a position
    };
    for (const auto& c : cases) {
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, c.param};
        kglHitRecord hit(words, display);
        kglVector4 position{9, 9, 9, 1};
        // Parameter 2 of the two-point tool answers 0. The picked segment answers 1 but writes no
        // position. Every tool answers 0 when the position pointer is null.
        EXPECT_EQ(c.tool->Send(MT_MSG_GET_POINT, &hit, &position), c.answer) << c.param;
        ExpectNear(position, c.position);
        EXPECT_EQ(c.tool->Send(MT_MSG_GET_POINT, &hit, 0), 0);
    }
}

}  // namespace
