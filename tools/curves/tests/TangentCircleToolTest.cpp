// The tangent circle tools: the plane solvers, the circles through two points or one point
// touching curves' tangent lines, the circle about a centre, their inputs followed through the
// history, offsets of the input points, and the faults that leave an empty curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglHistory.h"
#include "tools/curves/MT_CircleTan.h"
#include "tools/curves/MT_PolyRacc.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

class TangentCircleTest : public CurveToolTest {
protected:
    // Every point of the curve lies at the radius from the centre.
    static void ExpectCircle(kglLKLD_NurbsCurveDesc& desc, const kglVector4& centre, double radius)
    {
        ASSERT_GT(desc.mshPoints.GetCount(), 0u);
        // Sampling with 90 gives 91 points over the whole domain, each of which must lie within
        // 1e-9 of the radius.
        for (const kglVector4& p : Sample(desc, 90))
            EXPECT_NEAR(kglLength3(p - centre), radius, 1e-9);
    }
};

}  // namespace

TEST(TangentCircleSolverTest, QuadraticRootsAndRefusals)
{
    double roots[2];
    // x² − 3x + 2 = (x − 1)(x − 2); the roots come back in no fixed order, so the smaller and
    // larger are compared.
    ASSERT_EQ(kglSolveQuadratic(1, -3, 2, roots), 2);
    EXPECT_NEAR(std::fmin(roots[0], roots[1]), 1, 1e-12);
    EXPECT_NEAR(std::fmax(roots[0], roots[1]), 2, 1e-12);
    // A double root, as in (x − 1)², is counted once.
    ASSERT_EQ(kglSolveQuadratic(1, -2, 1, roots), 1);
    EXPECT_NEAR(roots[0], 1, 1e-12);
    // With a zero leading term the equation is linear: 2x − 4 = 0 gives 2.
    ASSERT_EQ(kglSolveQuadratic(0, 2, -4, roots), 1);
    EXPECT_NEAR(roots[0], 2, 1e-12);
    // x² + 1 has no real root.
    EXPECT_EQ(kglSolveQuadratic(1, 0, 1, roots), 0);
    // The discriminant 1 − 4·2e18·1 is negative, so no root.
    EXPECT_EQ(kglSolveQuadratic(2e18, 1, 1, roots), 0);
    EXPECT_EQ(kglSolveQuadratic(std::numeric_limits<double>::quiet_NaN(), 1, 1, roots), 0);
    // With every coefficient zero there is no equation to solve, and the answer is no root rather
    // than many.
    EXPECT_EQ(kglSolveQuadratic(0, 0, 0, roots), 0);
}

TEST_F(TangentCircleTest, TwoPointsAndASegmentGiveTheSmallestTouchingCircle)
{
    // Traced: the circle touching y = 0 through (0, 1) and (0, 3) has its centre on y = 2, the
    // bisector of the two points, so its radius is 2. From (0, 1), x² + 1 = 4 gives x = ±√3. Both
    // circles have the same radius, so only |x| is checked.
    kglLeaf* segment = Segment({-5, 0, 0, 1}, {5, 0, 0, 1});
    auto* tool = Start<MT_Circle2pTan>();
    UseExactArcs(tool->representation);
    tool->points[0] = {0, 1, 0, 1};
    tool->points[1] = {0, 3, 0, 1};
    tool->params[MT_Circle2pTan::CURVE].value = segment;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Circle2pTan::CURVE), 1);
    EXPECT_NEAR(tool->radius, 2, 1e-9);
    EXPECT_NEAR(std::fabs(tool->centre.x), std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(tool->centre.y, 2, 1e-9);
    EXPECT_NEAR(tool->centre.z, 0, 1e-9);
    ExpectCircle(Desc(tool), tool->centre, 2);
    // B off the plane of A and the line: no circle.
    tool->points[1].z = 0.001;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Circle2pTan::B), 1);
    EXPECT_EQ(Desc(tool).mshPoints.GetCount(), 0u);
}

TEST_F(TangentCircleTest, OnePointAndTwoLinesGiveTheSmallestTouchingCircle)
{
    struct Case {
        kglVector4 a0, a1, b0, b1, p;
        double radius, centreX, centreY;
    };
    // First case: tangent to both axes, the centre is (r, r), and (1 − r)² + (2 − r)² = r² gives
    // r² − 6r + 5 = 0, so r = 1 or 5; the smaller gives centre (1, 1). Second case: between y = 0
    // and y = 2 through (0, 1), the radius is 1 and the centre is (±1, 1). Both sides fit equally,
    // so x is left unchecked as NaN.
    const Case cases[] = {
        {{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 0, 0, 1}, {0, 10, 0, 1}, {1, 2, 0, 1}, 1, 1, 1},
        {{-5, 0, 0, 1}, {5, 0, 0, 1}, {-5, 2, 0, 1}, {5, 2, 0, 1}, {0, 1, 0, 1}, 1, NAN, 1},
    };
    for (const Case& c : cases) {
        auto* tool = Start<MT_Circle1p2Tan>();
        UseExactArcs(tool->representation);
        tool->point = c.p;
        tool->params[MT_Circle1p2Tan::CURVE1].value = Segment(c.a0, c.a1);
        tool->params[MT_Circle1p2Tan::CURVE2].value = Segment(c.b0, c.b1);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        EXPECT_NEAR(tool->radius, c.radius, 1e-9);
        if (!std::isnan(c.centreX)) {
            EXPECT_NEAR(tool->centre.x, c.centreX, 1e-9);
        }
        EXPECT_NEAR(tool->centre.y, c.centreY, 1e-9);
        ExpectCircle(Desc(tool), tool->centre, c.radius);
        // Angle 0 lies at the point: the exact circle's first control point.
        ExpectNear(Desc(tool).mshPoints[0], c.p);
    }
}

// The centre (0, 2) lies 2 from the x axis, so the circle touches the segment straight below the
// centre, at (0, 0).
TEST_F(TangentCircleTest, ACentreAndASegmentTouchAtTwoHundredSeventyDegrees)
{
    kglLeaf* segment = Segment({-1, 0, 0, 1}, {1, 0, 0, 1});
    auto* tool = Start<MT_CirclePtTan>();
    UseExactArcs(tool->representation);
    tool->centre = {0, 2, 0, 1};
    tool->params[MT_CirclePtTan::CURVE].value = segment;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE), 1);
    EXPECT_NEAR(tool->radius, 2, 1e-9);
    ExpectCircle(Desc(tool), tool->centre, 2);
    // The exact circle's spans end on the quarter angles, 270 degrees at its seventh point.
    ASSERT_EQ(Desc(tool).mshPoints.GetCount(), 8u);
    ExpectNear(Desc(tool).mshPoints[6], {0, 0, 0});
    // Using the segment registers the tool as its one consumer and records the segment as the
    // tool's first input node.
    EXPECT_EQ(segment->consumers.GetCount(), 1u);
    EXPECT_EQ(tool->inputNodes[0], segment);
}

TEST_F(TangentCircleTest, AMovedOrOffsetCurveRecomputesTheCircleThroughTheHistory)
{
    kglLeaf* segment = Segment({-1, 0, 0, 1}, {1, 0, 0, 1});
    auto* tool = Start<MT_CirclePtTan>();
    tool->centre = {0, 2, 0, 1};
    tool->params[MT_CirclePtTan::CURVE].value = segment;
    tool->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE);
    auto* line = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(segment->SendKernel(LK_MSG_GET_DESC, 0));
    // Both ends of the line are moved to y = 0.5, so the distance from the centre (0, 2) falls to
    // 1.5.
    line->mshPoints[0].y = line->mshPoints[1].y = 0.5;
    // The update travels from the leaf to its consumers, so the tool recomputes without being sent
    // a message.
    kglPropagateUpdate(segment, MT_MSG_CHANGED);
    EXPECT_NEAR(tool->radius, 1.5, 1e-9);
    // The offsets the leaf keeps for the points move the tangent line too.
    for (int32_t i = 0; i < 2; i++) {
        kglPointOffset offset{0, i, {0, -1, 0, 1}};
        // Each point gets a y offset of −1, which puts the line at 0.5 − 1 = −0.5 and the radius
        // at 2 + 0.5 = 2.5. The offsets therefore add to the moved points rather than replacing
        // them.
        segment->SendKernel(LK_MSG_SET_OFFSET, &offset);
    }
    kglPropagateUpdate(segment, MT_MSG_CHANGED);
    EXPECT_NEAR(tool->radius, 2.5, 1e-9);
}

TEST_F(TangentCircleTest, TheToolsOwnCircleIsRefusedAsItsCurve)
{
    kglLeaf* segment = Segment({-1, 0, 0, 1}, {1, 0, 0, 1});
    auto* tool = Start<MT_CirclePtTan>();
    tool->centre = {0, 2, 0, 1};
    // The tool's own result leaf as its curve still answers 1, but the parameter and input are
    // cleared and the curve is left empty.
    tool->params[MT_CirclePtTan::CURVE].value = tool->resultLeaf;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE), 1);
    EXPECT_EQ(tool->params[MT_CirclePtTan::CURVE].value, nullptr);
    EXPECT_EQ(tool->inputNodes[0], nullptr);
    EXPECT_EQ(Desc(tool).mshPoints.GetCount(), 0u);
    // A circle made from this one's circle would close the loop as well.
    auto* second = Start<MT_Circle2pTan>();
    second->points[0] = {0, 3, 0, 1};
    second->points[1] = {0, 5, 0, 1};
    tool->params[MT_CirclePtTan::CURVE].value = segment;
    tool->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE);
    second->params[MT_Circle2pTan::CURVE].value = tool->resultLeaf;
    second->Send(MT_MSG_CHANGED, MT_Circle2pTan::CURVE);
    ASSERT_EQ(second->inputNodes[0], tool->resultLeaf);
    // The second circle already takes this tool's circle, so taking the second's circle here would
    // make a cycle. It is refused, and the input is left empty.
    tool->params[MT_CirclePtTan::CURVE].value = second->resultLeaf;
    tool->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE);
    EXPECT_EQ(tool->inputNodes[0], nullptr);
}

TEST_F(TangentCircleTest, NoRadiusOrANonFiniteInputLeavesAnEmptyCurve)
{
    kglLeaf* segment = Segment({-1, 0, 0, 1}, {1, 0, 0, 1});
    auto* tool = Start<MT_CirclePtTan>();
    tool->params[MT_CirclePtTan::CURVE].value = segment;
    // The centre (0.5, 0) lies on the segment, so the distance is zero and there is no radius. A
    // NaN centre is refused as well.
    for (const kglVector4& centre : {kglVector4{0.5, 0, 0, 1}, kglVector4{NAN, 2, 0, 1}}) {
        tool->centre = centre;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE), 1);
        EXPECT_EQ(Desc(tool).mshPoints.GetCount(), 0u);
    }
    auto* twoPoints = Start<MT_Circle2pTan>();
    twoPoints->points[0] = {0, 1, 0, 1};
    twoPoints->points[1] = {INFINITY, 3, 0, 1};
    twoPoints->params[MT_Circle2pTan::CURVE].value = segment;
    EXPECT_EQ(twoPoints->Send(MT_MSG_CHANGED, MT_Circle2pTan::CURVE), 1);
    EXPECT_EQ(Desc(twoPoints).mshPoints.GetCount(), 0u);
}

TEST_F(TangentCircleTest, ADeletedCurveIsClearedAndEveryCircleOnItEmptied)
{
    kglLeaf* segment = Segment({-1, 0, 0, 1}, {1, 0, 0, 1});
    MT_CirclePtTan* tools[2];
    for (MT_CirclePtTan*& tool : tools) {
        tool = Start<MT_CirclePtTan>();
        tool->centre = {0, 2, 0, 1};
        tool->params[MT_CirclePtTan::CURVE].value = segment;
        tool->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE);
        ASSERT_GT(Desc(tool).mshPoints.GetCount(), 0u);
    }
    ASSERT_EQ(segment->consumers.GetCount(), 2u);
    // Deleting the segment reaches both of its consumers. Each one drops the parameter and the
    // input and empties its circle.
    segment->Delete();
    for (MT_CirclePtTan* tool : tools) {
        EXPECT_EQ(tool->params[MT_CirclePtTan::CURVE].value, nullptr);
        EXPECT_EQ(tool->inputNodes[0], nullptr);
        EXPECT_EQ(Desc(tool).mshPoints.GetCount(), 0u);
    }
}

TEST_F(TangentCircleTest, ARoundedPolylinesFirstLineFeedsACircleThroughTheHistory)
{
    auto* polyline = Start<MT_PolyRacc>();
    for (const kglVector4& p : {kglVector4{-1, 0, 0, 0}, kglVector4{1, 0, 0, 0}})
        polyline->vertices.Append(p);
    // The polyline's two vertices lie on y = 0, so the circle about (0, 2) has radius 2. Moving
    // them to y = −1 and resending reaches the circle through the history and gives radius 3.
    polyline->Send(MT_MSG_CHANGED, MT_PolyRacc::POINTS);
    auto* circle = Start<MT_CirclePtTan>();
    circle->centre = {0, 2, 0, 1};
    circle->params[MT_CirclePtTan::CURVE].value = polyline->resultLeaf;
    circle->Send(MT_MSG_CHANGED, MT_CirclePtTan::CURVE);
    EXPECT_NEAR(circle->radius, 2, 1e-9);
    polyline->vertices[0].y = polyline->vertices[1].y = -1;
    polyline->Send(MT_MSG_CHANGED, MT_PolyRacc::POINTS);
    EXPECT_NEAR(circle->radius, 3, 1e-9);
}
