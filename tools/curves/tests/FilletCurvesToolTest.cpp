// The curve fillet through the world: exact and approximated arcs between segments, the
// complement, the radius from a moved pick, trimming with the inputs hidden, no fillet between
// parallel lines, recomputing when an input moves, and the faults it refuses soundly.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "kits/gs/IwCurve.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglHistory.h"
#include "scene/kglGroup.h"
#include "tools/curves/MT_FilletCurves.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

class FilletTest : public CurveToolTest {
protected:
    // A curve leaf in the document with one straight segment per pair of points.
    kglLeaf* Lines(std::initializer_list<std::pair<kglVector4, kglVector4>> segments)
    {
        // A kind-0 leaf is added to the root; each pair becomes its own order-2 description with
        // knots 0,0,1,1, so one leaf can hold several straight pieces.
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        for (const auto& [a, b] : segments) {
            auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
            desc->mshPoints.Append(a);
            desc->mshPoints.Append(b);
            for (double k : {0.0, 0.0, 1.0, 1.0})
                desc->mshKnots.Append(k);
            desc->nOrder = 2;
        }
        return leaf;
    }

    // The fillet on the two leaves at the picks, exact arcs.
    MT_FilletCurves* Fillet(kglLeaf* first, kglVector4 p, kglLeaf* second, kglVector4 q, double radius = 1)
    {
        auto* tool = Start<MT_FilletCurves>();
        // arcForm {1,0} selects the exact arc; the inputs are set as parameter values, and the
        // picks and radius as fields, before one full change that must answer 1.
        tool->arcForm[0] = 1;
        tool->arcForm[1] = 0;
        tool->params[MT_FilletCurves::FIRST].value = first;
        tool->params[MT_FilletCurves::SECOND].value = second;
        tool->p = p;
        tool->q = q;
        tool->radius = radius;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        return tool;
    }

    static uint32_t Count(MT_FilletCurves* tool) { return uint32_t(tool->resultLeaf->SendKernel(13)); }

    static kglLKLD_NurbsCurveDesc& At(MT_FilletCurves* tool, int i)
    {
        // Returns the i-th description of the result leaf by reference.
        return *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, i));
    }

    static void ExpectArc(kglLKLD_NurbsCurveDesc& arc, const kglVector4& centre, double radius, const kglVector4& from,
                          const kglVector4& to, double tol = 1e-9)
    {
        // Sixty samples from one end to the other: the ends must match from and to, and every
        // sample must lie at radius from the centre.
        std::vector<kglVector4> points = Sample(arc, 60);
        ExpectNear(points.front(), from, tol);
        ExpectNear(points.back(), to, tol);
        for (const kglVector4& point : points)
            EXPECT_NEAR(kglLength3(point - centre), radius, tol);
    }

    static void ExpectSegment(kglLKLD_NurbsCurveDesc& piece, const kglVector4& a, const kglVector4& b)
    {
        // One sample is enough here, since only the two ends are compared.
        std::vector<kglVector4> points = Sample(piece, 1);
        ExpectNear(points.front(), a);
        ExpectNear(points.back(), b);
    }
};

const kglVector4 kOrigin{0, 0, 0, 1};

TEST_F(FilletTest, ARightAngleGetsTheQuarterArcTouchingBothSegments)
{
    kglLeaf* a = Lines({{{-10, 0, 0, 1}, kOrigin}});
    kglLeaf* b = Lines({{kOrigin, {0, 10, 0, 1}}});
    // The lines run along the x axis into the origin and up the y axis; radius 1 puts the centre
    // at (-1,1), touching at (-1,0) and (0,1), with a 90° sweep. The picks (-5,0.2) and (0.3,5)
    // lie off the curves.
    MT_FilletCurves* tool = Fillet(a, {-5, 0.2, 0, 1}, b, {0.3, 5, 0, 1});
    ASSERT_EQ(Count(tool), 1u);
    ExpectArc(At(tool, 0), {-1, 1, 0, 1}, 1, {-1, 0, 0, 1}, {0, 1, 0, 1});
    EXPECT_NEAR(tool->sweep, 90, 1e-9);
    ExpectNear(tool->p, {-5, 0, 0});  // the picks move onto the curves
    ExpectNear(tool->q, {0, 5, 0});
    // The result leaf feeds nothing, and the first input has the fillet as its one consumer.
    EXPECT_EQ(tool->resultLeaf->consumers.GetCount(), 0u);
    EXPECT_EQ(a->consumers.GetCount(), 1u);
}

TEST_F(FilletTest, SixtyDegreesGiveASweepOfOneHundredTwentyAndTheComplementTheRest)
{
    kglLeaf* a = Lines({{{-10, 0, 0, 1}, kOrigin}});
    kglLeaf* b = Lines({{kOrigin, {-5, 8.660254037844386, 0, 1}}});
    // The rays from the corner point along 180° and 120°, a 60° corner. With radius 1 the centre
    // lies on the 150° bisector at 1/sin 30° = 2, at (-sqrt3,1), and the touching points lie 1/tan
    // 30° = sqrt3 from the corner, at (-sqrt3,0) and (-0.866,1.5). The sweep is 180 - 60 = 120.
    MT_FilletCurves* tool = Fillet(a, {-5, 0, 0, 1}, b, {-2.5, 4.330127, 0, 1});
    ASSERT_EQ(Count(tool), 1u);
    const kglVector4 centre{-1.7320508075688772, 1, 0, 1};
    ExpectArc(At(tool, 0), centre, 1, {-1.7320508075688772, 0, 0, 1}, {-0.8660254037844386, 1.5, 0, 1});
    EXPECT_NEAR(tool->sweep, 120, 1e-6);

    // The complement goes the other way round the same circle between the same ends: 360 - 120 =
    // 240.
    tool->options[MT_FilletCurves::COMPLEMENT] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::OPTIONS), 1);
    EXPECT_NEAR(tool->sweep, 240, 1e-6);
    ExpectArc(At(tool, 0), centre, 1, {-1.7320508075688772, 0, 0, 1}, {-0.8660254037844386, 1.5, 0, 1});
}

TEST_F(FilletTest, MovingAPickSetsTheRadiusThatTouchesThere)
{
    MT_FilletCurves* tool =
        Fillet(Lines({{{-10, 0, 0, 1}, kOrigin}}), {-5, 0, 0, 1}, Lines({{kOrigin, {0, 10, 0, 1}}}), {0, 5, 0, 1});
    // At a right angle the touching point lies r/tan 45° = r from the corner, so a pick at x = -3
    // needs r = 3 and a centre at (-3,3).
    tool->p = {-3, 0, 0, 1};
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::P_PICK), 1);
    EXPECT_NEAR(tool->radius, 3, 1e-9);
    ExpectArc(At(tool, 0), {-3, 3, 0, 1}, 3, {-3, 0, 0, 1}, {0, 3, 0, 1});
    // The exact item keeps the typed radius.
    tool->options[MT_FilletCurves::EXACT] = 1;
    tool->p = {-6, 0, 0, 1};
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::P_PICK), 1);
    EXPECT_NEAR(tool->radius, 3, 1e-9);
}

TEST_F(FilletTest, TrimmingAddsTheCutCurvesAndHidesTheInputsUntilItIsTurnedOff)
{
    kglLeaf* a = Lines({{{-10, 0, 0, 1}, kOrigin}});
    kglLeaf* b = Lines({{kOrigin, {0, 10, 0, 1}}});
    MT_FilletCurves* tool = Fillet(a, {-5, 0, 0, 1}, b, {0, 5, 0, 1});
    // With trimming on, the result holds three pieces in order: the arc, then what is left of each
    // input beyond its touching point away from the corner.
    tool->options[MT_FilletCurves::TRIM] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::OPTIONS), 1);
    ASSERT_EQ(Count(tool), 3u);
    ExpectArc(At(tool, 0), {-1, 1, 0, 1}, 1, {-1, 0, 0, 1}, {0, 1, 0, 1});
    ExpectSegment(At(tool, 1), {-10, 0, 0, 1}, {-1, 0, 0, 1});
    ExpectSegment(At(tool, 2), {0, 1, 0, 1}, {0, 10, 0, 1});
    // Both inputs are flagged consumed and reported as changed leaves, and the sides control is
    // switched on through server.states.
    EXPECT_TRUE(a->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_TRUE(b->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_EQ(server.changedLeaves, (std::vector<kglLeaf*>{a, b}));
    EXPECT_EQ(server.states[MT_FilletCurves::SIDES], 1);

    // The first curve's side switch keeps its part beyond the touching point instead.
    tool->sides[0] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::SIDES), 1);
    ASSERT_EQ(Count(tool), 3u);
    // With the first side switched, the first piece kept is the part between the touching point
    // and the corner, (-1,0) to the origin; the second input is unchanged.
    ExpectSegment(At(tool, 1), {-1, 0, 0, 1}, kOrigin);
    ExpectSegment(At(tool, 2), {0, 1, 0, 1}, {0, 10, 0, 1});

    tool->options[MT_FilletCurves::TRIM] = 0;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::OPTIONS), 1);
    // Turning trimming off leaves just the arc, clears both consumed flags and switches the sides
    // control off again.
    EXPECT_EQ(Count(tool), 1u);
    EXPECT_FALSE(a->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_FALSE(b->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_EQ(server.states[MT_FilletCurves::SIDES], 0);
}

TEST_F(FilletTest, ParallelLinesAndTooLargeARadiusGiveNoFillet)
{
    MT_FilletCurves* parallel =
        Fillet(Lines({{{-10, 0, 0, 1}, kOrigin}}), {-5, 0, 0, 1}, Lines({{{-10, 2, 0, 1}, {0, 2, 0, 1}}}), {-5, 2, 0, 1});
    EXPECT_EQ(Count(parallel), 0u);
    MT_FilletCurves* large = Fillet(Lines({{{-1, 0, 0, 1}, kOrigin}}), {-0.5, 0, 0, 1},
                                    Lines({{kOrigin, {0, 1, 0, 1}}}), {0, 0.5, 0, 1}, 5);
    EXPECT_EQ(Count(large), 0u);
}

TEST_F(FilletTest, MovingTheSecondSegmentsEndRecomputesThroughTheHistory)
{
    kglLeaf* b = Lines({{kOrigin, {0, 10, 0, 1}}});
    MT_FilletCurves* tool = Fillet(Lines({{{-10, 0, 0, 1}, kOrigin}}), {-5, 0, 0, 1}, b, {0, 5, 0, 1});
    auto* segment = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(b->SendKernel(LK_MSG_GET_DESC, 0));
    // The second segment's end is moved to the 60° position of the earlier test, and the update is
    // sent through kglPropagateUpdate rather than to the tool, so the tool must be reached as a
    // consumer of b; the expected numbers match that test.
    segment->mshPoints[1] = {-5, 8.660254037844386, 0, 1};
    kglPropagateUpdate(b, MT_MSG_CHANGED);
    EXPECT_NEAR(tool->sweep, 120, 1e-6);
    ExpectArc(At(tool, 0), {-1.7320508075688772, 1, 0, 1}, 1, {-1.7320508075688772, 0, 0, 1},
              {-0.8660254037844386, 1.5, 0, 1});
}

TEST_F(FilletTest, TwoPiecesOfOneLeafAreFilletedWhereTheyMeet)
{
    kglLeaf* corner = Lines({{{-10, 0, 0, 1}, kOrigin}, {kOrigin, {0, 10, 0, 1}}});
    // The same leaf fills both slots and counts the tool twice among its consumers, once per slot.
    MT_FilletCurves* tool = Fillet(corner, {-5, 0, 0, 1}, corner, {0, 5, 0, 1});
    ASSERT_EQ(Count(tool), 1u);
    ExpectArc(At(tool, 0), {-1, 1, 0, 1}, 1, {-1, 0, 0, 1}, {0, 1, 0, 1});
    EXPECT_EQ(corner->consumers.GetCount(), 2u);
}

TEST_F(FilletTest, TheApproximatedArcLiesNearTheCircleWithTheGivenCount)
{
    MT_FilletCurves* tool =
        Fillet(Lines({{{-10, 0, 0, 1}, kOrigin}}), {-5, 0, 0, 1}, Lines({{kOrigin, {0, 10, 0, 1}}}), {0, 5, 0, 1});
    // arcForm {0,1} selects the approximated arc: eight unweighted points within 0.01 of the true
    // circle.
    tool->arcForm[0] = 0;
    tool->arcForm[1] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::ARC_FORM), 1);
    kglLKLD_NurbsCurveDesc& arc = At(tool, 0);
    EXPECT_EQ(arc.mshPoints.GetCount(), 8u);
    for (const kglVector4& point : arc.mshPoints)
        EXPECT_EQ(point.w, 1.0);
    ExpectArc(arc, {-1, 1, 0, 1}, 1, {-1, 0, 0, 1}, {0, 1, 0, 1}, 0.01);
}

TEST_F(FilletTest, AnArcMeetsACurvedInputOnItAndAlongItsTangent)
{
    // A cubic bending up into the corner at the origin, and a line out along +y.
    kglLeaf* a = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(a);
    auto* cubic = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(a->SendKernel(LK_MSG_NEW_DESC, nullptr));
    // Five points, order 4 and nine knots with one interior knot at 0.3; the last point is the
    // origin, where the line starts.
    for (kglVector4 point : {kglVector4(-10, 3, 0, 1), {-6, -1, 0, 1}, {-3, 1, 0, 1}, {-2, 0.5, 0, 1}, kOrigin})
        cubic->mshPoints.Append(point);
    for (double k : {0.0, 0.0, 0.0, 0.0, 0.3, 1.0, 1.0, 1.0, 1.0})
        cubic->mshKnots.Append(k);
    cubic->nOrder = 4;
    MT_FilletCurves* tool = Fillet(a, {-5, 0, 0, 1}, Lines({{kOrigin, {0, 10, 0, 1}}}), {0, 5, 0, 1}, 0.5);
    ASSERT_EQ(Count(tool), 1u);
    kglNCurve arcRecord, inputRecord;
    ASSERT_TRUE(arcRecord.SetFromCurveDesc(&At(tool, 0)));
    ASSERT_TRUE(inputRecord.SetFromCurveDesc(cubic));
    IwBSplineCurve arc(iwContext(), &arcRecord, 3), input(iwContext(), &inputRecord, 3);
    IwTA<IwVector3d> atStart, atEnd, onInput;
    // Position and first derivative at both ends of the arc.
    ASSERT_EQ(arc.Evaluate(arc.GetNaturalInterval().min, 1, atStart), IW_SUCCESS);
    ASSERT_EQ(arc.Evaluate(arc.GetNaturalInterval().max, 1, atEnd), IW_SUCCESS);
    IwSolutionArray nearest;
    // The nearest point of the input to the arc's start, used for both the distance and the input
    // tangent.
    ASSERT_EQ(input.GlobalPointSolve(input.GetNaturalInterval(), atStart[0], 1e-9, IW_SO_MINIMIZE, nearest), IW_SUCCESS);
    ASSERT_EQ(input.Evaluate(nearest[0].param, 1, onInput), IW_SUCCESS);
    // The engine offsets a curved input by approximation, well inside the model tolerance.
    EXPECT_NEAR(nearest[0].distance, 0, 1e-5);
    auto unit = [](const IwVector3d& v) { return kglUnitVector({v.x, v.y, v.z, 1}); };
    // A cross product of unit tangents near zero means the arc leaves the input along its tangent,
    // in either direction.
    EXPECT_NEAR(kglLength3(kglVec3Cross(unit(atStart[1]), unit(onInput[1]))), 0, 1e-4);
    const kglVector4 end{atEnd[0].x, atEnd[0].y, atEnd[0].z, 1};
    EXPECT_NEAR(end.x, 0, 1e-5);  // on the line, where the circle of radius 0.5 touches it
    EXPECT_NEAR(tool->radius, 0.5, 1e-5);
    EXPECT_GT(tool->sweep, 0);
}

TEST_F(FilletTest, FaultsLeaveAnEmptyResultAndAnswerOne)
{
    kglLeaf* a = Lines({{{-10, 0, 0, 1}, kOrigin}});
    kglLeaf* b = Lines({{kOrigin, {0, 10, 0, 1}}});
    MT_FilletCurves* tool = Fillet(a, {-5, 0, 0, 1}, b, {0, 5, 0, 1});
    ASSERT_EQ(Count(tool), 1u);
    // A zero or NaN radius empties the result, but the change still answers 1.
    for (double r : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        tool->radius = r;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::RADIUS), 1);
        EXPECT_EQ(Count(tool), 0u);
    }
    // The radius is restored so the infinite coordinate of the second input is the only fault
    // left.
    tool->radius = 1;
    auto* segment = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(b->SendKernel(LK_MSG_GET_DESC, 0));
    segment->mshPoints[1].y = std::numeric_limits<double>::infinity();
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_EQ(Count(tool), 0u);
}

TEST_F(FilletTest, TheToolsOwnResultIsNeverItsInput)
{
    kglLeaf* a = Lines({{{-10, 0, 0, 1}, kOrigin}});
    kglLeaf* b = Lines({{kOrigin, {0, 10, 0, 1}}});
    MT_FilletCurves* tool = Fillet(a, {-5, 0, 0, 1}, b, {0, 5, 0, 1});
    // Handing the tool its own result as the second input clears the parameter and slot 1, lets go
    // of b, and leaves the result without consumers and empty.
    tool->params[MT_FilletCurves::SECOND].value = tool->resultLeaf;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::SECOND), 1);
    EXPECT_EQ(tool->params[MT_FilletCurves::SECOND].value, nullptr);
    EXPECT_EQ(tool->slots[1], nullptr);
    EXPECT_EQ(tool->resultLeaf->consumers.GetCount(), 0u);
    EXPECT_EQ(Count(tool), 0u);
    EXPECT_EQ(b->consumers.GetCount(), 0u);
}

TEST_F(FilletTest, ADeletedInputIsLetGoAndTheResultEmptied)
{
    kglLeaf* a = Lines({{{-10, 0, 0, 1}, kOrigin}});
    kglLeaf* b = Lines({{kOrigin, {0, 10, 0, 1}}});
    MT_FilletCurves* tool = Fillet(a, {-5, 0, 0, 1}, b, {0, 5, 0, 1});
    tool->options[MT_FilletCurves::TRIM] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_FilletCurves::OPTIONS), 1);
    ASSERT_TRUE(a->leafFlags & LEAF_FLAG_CONSUMED);
    // With trimming on, deleting the second input answers 0 and empties both slot 1 and the
    // result.
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, b), 0);
    EXPECT_EQ(tool->slots[1], nullptr);
    EXPECT_EQ(Count(tool), 0u);
    EXPECT_FALSE(a->leafFlags & LEAF_FLAG_CONSUMED);  // no input stays hidden behind nothing
    // The length-parameter answer is read as an array of int32; its first four values must be 1,
    // 3, 4 and -1.
    const int32_t* lengths = reinterpret_cast<const int32_t*>(tool->Send(MT_MSG_LENGTH_PARAMS));
    EXPECT_EQ(std::vector<int32_t>(lengths, lengths + 4), (std::vector<int32_t>{1, 3, 4, -1}));
}

}  // namespace
