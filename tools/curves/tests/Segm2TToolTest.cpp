// The segment tangent to two curves through the world: the outer and the crossing tangents of
// two circles chosen by the picks, one leaf holding both circles, dragging a pick, trimming
// with the inputs hidden, recomputing when an input moves, and the faults it meets soundly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglHistory.h"
#include "scene/kglGroup.h"
#include "tools/curves/MT_Segm2T.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

class Segm2TTest : public CurveToolTest {
protected:
    // A curve leaf in the document holding a circle of the radius about each centre.
    kglLeaf* Circles(std::initializer_list<kglVector4> centres, double radius = 1)
    {
        // Each circle comes from kglNCurve::SetCircle and is written into a new description that
        // the leaf's kernel hands out, so one leaf can hold several circles.
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        for (const kglVector4& centre : centres) {
            kglNCurve circle;
            EXPECT_TRUE(circle.SetCircle(centre, radius));
            auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
            EXPECT_TRUE(circle.GetCurveDesc(desc));
        }
        return leaf;
    }

    MT_Segm2T* Tangent(kglLeaf* first, kglVector4 p, kglLeaf* second, kglVector4 q)
    {
        auto* tool = Start<MT_Segm2T>();
        tool->params[MT_Segm2T::FIRST].value = first;
        tool->params[MT_Segm2T::SECOND].value = second;
        tool->p = p;
        tool->q = q;
        // The change is sent with -1, and the answer must be 1.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        return tool;
    }

    static uint32_t Count(MT_Segm2T* tool) { return uint32_t(tool->resultLeaf->SendKernel(13)); }

    static kglLKLD_NurbsCurveDesc& At(MT_Segm2T* tool, int i)
    {
        return *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, i));
    }

    static void ExpectSegment(MT_Segm2T* tool, const kglVector4& a, const kglVector4& b, double tol = 1e-6)
    {
        // Only the result's first piece is checked, and its two ends are taken from Sample(...,
        // 1).
        ASSERT_GE(Count(tool), 1u);
        std::vector<kglVector4> ends = Sample(At(tool, 0), 1);
        ExpectNear(ends.front(), a, tol);
        ExpectNear(ends.back(), b, tol);
    }

    void SetUp() override
    {
        // Each test starts with two unit circles, centred at (0,0) and (5,0), each in a leaf of
        // its own.
        CurveToolTest::SetUp();
        first = Circles({{0, 0, 0, 1}});
        second = Circles({{5, 0, 0, 1}});
    }

    kglLeaf* first = nullptr;
    kglLeaf* second = nullptr;
};

// A crossing tangent of two unit circles 5 apart passes through (2.5,0). It touches each circle
// where the cosine is 1 / 2.5 = 0.4, so at x = 0.4 with y = ±sqrt(1 - 0.16) = ±0.9165, and at x =
// 4.6 on the second circle.
const double kCross = std::sqrt(1 - 0.4 * 0.4);

struct PickCase {
    kglVector4 p, q;
    kglVector4 from, to;
};

// Picks on the same side of the axis choose an outer tangent, and picks on opposite sides choose a
// crossing one. The -1.3 shows that the two picks need not be level.
const PickCase kPicks[] = {
    {{0, 1.2, 0, 1}, {5, 1.2, 0, 1}, {0, 1, 0, 1}, {5, 1, 0, 1}},                   // the outer tangent above
    {{0, -1.2, 0, 1}, {5, -1.3, 0, 1}, {0, -1, 0, 1}, {5, -1, 0, 1}},               // and below
    {{0, 1.2, 0, 1}, {5, -1.2, 0, 1}, {0.4, kCross, 0, 1}, {4.6, -kCross, 0, 1}},  // a crossing one
    {{0, -1.2, 0, 1}, {5, 1.2, 0, 1}, {0.4, -kCross, 0, 1}, {4.6, kCross, 0, 1}},
};

TEST_F(Segm2TTest, ThePicksChooseWhichTangentOfTwoCirclesIsBuilt)
{
    for (const PickCase& c : kPicks) {
        MT_Segm2T* tool = Tangent(first, c.p, second, c.q);
        EXPECT_EQ(Count(tool), 1u);
        ExpectSegment(tool, c.from, c.to);
        // The picks move onto their circles.
        EXPECT_NEAR(kglLength3(tool->p - kglVector4{0, 0, 0, 1}), 1, 1e-9);
        EXPECT_NEAR(kglLength3(tool->q - kglVector4{5, 0, 0, 1}), 1, 1e-9);
    }
    // All the tools stay alive, so the first leaf has one consumer for each of the four tools.
    EXPECT_EQ(first->consumers.GetCount(), std::size(kPicks));
}

TEST_F(Segm2TTest, BothCirclesInOneLeafGivenTwiceGiveTheSameSegments)
{
    kglLeaf* both = Circles({{0, 0, 0, 1}, {5, 0, 0, 1}});
    for (const PickCase& c : kPicks) {
        // The same leaf is given in both slots, and the picks alone decide which circle each end
        // touches.
        MT_Segm2T* tool = Tangent(both, c.p, both, c.q);
        EXPECT_EQ(Count(tool), 1u);
        ExpectSegment(tool, c.from, c.to);
    }
}

TEST_F(Segm2TTest, OneCurvePickedTwiceIsTouchedAtTwoPlaces)
{
    // Two humps, mirror images about x = 2.5: the line over both is level.
    kglLeaf* wave = Curve({{0, 0, 0, 1}, {1, 3, 0, 1}, {2, -3, 0, 1}, {3, -3, 0, 1}, {4, 3, 0, 1}, {5, 0, 0, 1}},
                          {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 4);
    MT_Segm2T* tool = Tangent(wave, {0.8, 2, 0, 1}, wave, {4.2, 2, 0, 1});
    ASSERT_EQ(Count(tool), 1u);
    std::vector<kglVector4> ends = Sample(At(tool, 0), 1);
    // The ends are level and their x values add up to 5, so they are mirror images about x = 2.5.
    // The first end lies left of 2.5, matching the first pick.
    EXPECT_NEAR(ends.front().y, ends.back().y, 1e-6);
    EXPECT_NEAR(ends.front().x + ends.back().x, 5, 1e-6);
    EXPECT_LT(ends.front().x, 2.5);
    // Taking the leaf in both slots makes it count as two consumers.
    EXPECT_EQ(wave->consumers.GetCount(), 2u);
}

TEST_F(Segm2TTest, DraggingAPickMovesItOntoTheCurveAndLeavesTheResult)
{
    MT_Segm2T* tool = Tangent(first, {0, 1.2, 0, 1}, second, {5, 1.2, 0, 1});
    tool->p = {0, -3, 0, 1};
    // While dragging, CHANGING answers 0 and puts p on the first circle at (0,-1), but it leaves
    // the result alone. Only the CHANGED that follows rebuilds the segment, as a crossing tangent,
    // because the picks now lie on opposite sides.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGING, MT_Segm2T::P_PICK), 0);
    ExpectNear(tool->p, {0, -1, 0});
    ExpectSegment(tool, {0, 1, 0, 1}, {5, 1, 0, 1});
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Segm2T::P_PICK), 1);
    ExpectSegment(tool, {0.4, -kCross, 0, 1}, {4.6, kCross, 0, 1});
}

TEST_F(Segm2TTest, TrimmingAddsTheKeptPiecesAndHidesTheInputsUntilItIsTurnedOff)
{
    MT_Segm2T* tool = Tangent(first, {0, 1.2, 0, 1}, second, {5, 1.2, 0, 1});
    // Before trimming, the SIDES state is 0 and its parameter is disabled.
    EXPECT_EQ(server.states[MT_Segm2T::SIDES], 0);
    EXPECT_TRUE(tool->params[MT_Segm2T::SIDES].flags & MTP_FLAG_DISABLED);
    tool->trim = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_Segm2T::TRIM), 1);
    // With trimming on, the result holds three pieces: the segment first, then one kept piece from
    // each circle. Both inputs are flagged as consumed, and the server is told of them in slot
    // order.
    ASSERT_EQ(Count(tool), 3u);
    EXPECT_EQ(server.states[MT_Segm2T::SIDES], 1);
    EXPECT_FALSE(tool->params[MT_Segm2T::SIDES].flags & MTP_FLAG_DISABLED);
    EXPECT_TRUE(first->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_TRUE(second->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_EQ(server.changedLeaves, (std::vector<kglLeaf*>{first, second}));
    // Each circle's kept piece meets the segment at its touching point.
    std::vector<kglVector4> segment = Sample(At(tool, 0), 1);
    for (int i : {1, 2}) {
        std::vector<kglVector4> piece = Sample(At(tool, i), 8);
        const kglVector4& end = i == 1 ? segment.front() : segment.back();
        EXPECT_LT(std::min(kglLength3(piece.front() - end), kglLength3(piece.back() - end)), 1e-6);
        const kglVector4 centre{i == 1 ? 0.0 : 5.0, 0, 0, 1};
        for (const kglVector4& point : piece)
            EXPECT_NEAR(kglLength3(point - centre), 1, 1e-6);
    }

    // Turning trimming off brings back the single segment, clears both consumed flags and sets the
    // SIDES state back to 0.
    tool->trim = 0;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_Segm2T::TRIM), 1);
    EXPECT_EQ(Count(tool), 1u);
    EXPECT_FALSE(first->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_FALSE(second->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_EQ(server.states[MT_Segm2T::SIDES], 0);
}

TEST_F(Segm2TTest, MovingTheSecondLeafRecomputesThroughTheHistory)
{
    MT_Segm2T* tool = Tangent(first, {0, 1.2, 0, 1}, second, {5, 1.2, 0, 1});
    // Moving the second leaf 1 along x and passing the change on rebuilds the tool through the
    // history. The circles have equal radii, so the upper tangent stays level and now ends at
    // (6,1).
    second->matrix.Translate({1, 0, 0, 1});
    kglPropagateUpdate(second, MT_MSG_CHANGED);
    ExpectSegment(tool, {0, 1, 0, 1}, {6, 1, 0, 1});
}

TEST_F(Segm2TTest, WithoutTheSecondLeafTheResultIsEmptyAndTheAnswerOne)
{
    // With no second leaf, Tangent still expects the answer 1, the result holds no pieces, and p
    // is still put onto the first circle.
    MT_Segm2T* tool = Tangent(first, {0, 1.2, 0, 1}, nullptr, {5, 1.2, 0, 1});
    EXPECT_EQ(Count(tool), 0u);
    ExpectNear(tool->p, {0, 1, 0});
}

TEST_F(Segm2TTest, TheToolsOwnResultIsNeverItsInput)
{
    MT_Segm2T* tool = Tangent(first, {0, 1.2, 0, 1}, second, {5, 1.2, 0, 1});
    // Giving the tool its own result as the second input clears that slot, adds no consumer to the
    // result and leaves the result empty.
    tool->params[MT_Segm2T::SECOND].value = tool->resultLeaf;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Segm2T::SECOND), 1);
    EXPECT_EQ(tool->params[MT_Segm2T::SECOND].value, nullptr);
    EXPECT_EQ(tool->resultLeaf->consumers.GetCount(), 0u);
    EXPECT_EQ(Count(tool), 0u);
}

TEST_F(Segm2TTest, AKitFailureAnswersZeroWithNothingHalfWritten)
{
    MT_Segm2T* tool = Tangent(first, {0, 1.2, 0, 1}, second, {5, 1.2, 0, 1});
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(second->SendKernel(LK_MSG_GET_DESC, 0));
    // A NaN control point in the second circle makes the whole change answer 0, and the segment
    // built earlier stays in place.
    desc->mshPoints[2].x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 0);
    ExpectSegment(tool, {0, 1, 0, 1}, {5, 1, 0, 1});  // the result is left as it was
    // A pick that is not finite lands on the curve.
    tool->p.y = std::numeric_limits<double>::infinity();
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Segm2T::P_PICK), 0);
    EXPECT_TRUE(kglFinite3(tool->p));
}

TEST_F(Segm2TTest, ParallelOrCollinearLinesGiveNoSegmentAndAnswerOne)
{
    const struct {
        kglVector4 a0, a1, b0, b1;
    } cases[] = {
        {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 2, 0, 1}, {4, 2, 0, 1}},  // parallel
        {{0, 0, 0, 1}, {4, 0, 0, 1}, {6, 0, 0, 1}, {9, 0, 0, 1}},  // on one line
    };
    for (const auto& c : cases) {
        // The parallel lines at y = 0 and y = 2, and the two pieces of the x axis, give no
        // segment. Both picks must still come out finite.
        MT_Segm2T* tool = Tangent(Segment(c.a0, c.a1), {2, 0.5, 0, 1}, Segment(c.b0, c.b1), {7, 0.5, 0, 1});
        EXPECT_EQ(Count(tool), 0u);
        EXPECT_TRUE(kglFinite3(tool->p) && kglFinite3(tool->q));
    }
}

TEST_F(Segm2TTest, ParallelTangentsUseThePlaneOfTheChordOrOfTheBend)
{
    struct Case {
        kglTangentLinePick first, second;
        bool found;
        kglVector4 normal;
    };
    // none has the same value as o, so in a pick it stands for a zero vector.
    const kglVector4 o{0, 0, 0, 1}, x{1, 0, 0, 1}, none{0, 0, 0, 1};
    const Case cases[] = {
        {{o, x, none}, {{0, 2, 0, 1}, {0, 3, 0, 1}, none}, true, {0, 0, 1}},       // crossing tangents
        {{o, x, none}, {{0, 2, 0, 1}, {2, 0, 0, 1}, none}, true, {0, 0, 2}},       // the chord's plane
        {{o, x, {0, 1, 0, 1}}, {{4, 0, 0, 1}, x, none}, true, {0, 0, 1}},          // the first one bends
        {{o, x, none}, {{4, 0, 0, 1}, x, {0, 0, -1, 1}}, true, {0, 1, 0}},         // the second one bends
        {{o, x, none}, {{4, 0, 0, 1}, {2, 0, 0, 1}, none}, false, {}},             // two lines on one line
        {{o, none, none}, {{4, 0, 0, 1}, none, none}, false, {}},                  // no tangents
    };
    for (const Case& c : cases) {
        kglVector4 normal;
        ASSERT_EQ(kglTangentLinePlane(c.first, c.second, normal), c.found);
        if (c.found)
            ExpectNear(normal, c.normal);
    }
}

TEST_F(Segm2TTest, ADeletedInputIsLetGoAndTheResultEmptied)
{
    MT_Segm2T* tool = Tangent(first, {0, 1.2, 0, 1}, second, {5, 1.2, 0, 1});
    // Deleting the second input answers 0, empties slot 1 and leaves the result with no pieces.
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, second), 0);
    EXPECT_EQ(tool->slots[1], nullptr);
    EXPECT_EQ(Count(tool), 0u);
}

}  // namespace
