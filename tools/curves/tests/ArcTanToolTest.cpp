// The tangent arc and the fillet circle: arcs leaving a picked curve, a typed radius or sweep
// moving the end, the flipped side saved with the model, segments on the tangent, the touched
// curve carried into the result; fillets between two lines with their contacts, cut lines,
// parallel lines, and both tools following their inputs through the history.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglHistory.h"
#include "tools/curves/MT_Arc.h"
#include "tools/curves/MT_ArcMixed.h"
#include "tools/curves/MT_ArcTan.h"
#include "tools/curves/kglArcCurves.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

// Fixture for the tangent-arc and fillet tools, built on CurveToolTest, whose Start, Segment,
// Sample, ExpectNear and UseExactArcs the helpers and tests call. Each helper feeds a tool its
// inputs one message at a time, in the order the tool reacts to them.
class ArcTanTest : public CurveToolTest {
protected:
    // The tangent arc on the leaf: S picked, then E given, exact arcs.
    MT_ArcT2P* Tangent(kglLeaf* leaf, const kglVector4& s, const kglVector4& e, int direction = MT_ArcT2P::TANGENT)
    {
        auto* tool = Start<MT_ArcT2P>();
        // Exact arcs are selected so the result lies on the circle to within 1e-9, the default
        // tolerance of ExpectArcThrough.
        UseExactArcs(tool->representation);
        // All three direction flags are cleared before one is set, so only the requested mode is
        // on when the curve arrives: TANGENT by default, or NORMAL.
        tool->direction[0] = tool->direction[1] = tool->direction[2] = 0;
        tool->direction[direction] = 1;
        // The curve goes in before S because S is placed on it: a pick at (5, 0.1) beside the
        // x-axis segment comes back as (5, 0).
        tool->params[MT_ArcT2P::CURVE].value = leaf;
        tool->Send(MT_MSG_CHANGED, MT_ArcT2P::CURVE);
        tool->s = s;
        tool->Send(MT_MSG_CHANGED, MT_ArcT2P::S);
        // E comes last, and MoveE also checks that the tool accepts it.
        MoveE(tool, e);
        return tool;
    }

    static void MoveE(MT_ArcT2P* tool, const kglVector4& e)
    {
        tool->e = e;
        // A return of 1 means the change was handled; a failure here shows up in every test that
        // builds a tangent arc.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_ArcT2P::E), 1);
    }

    // The fillet between the two leaves, the second contact given last.
    MT_CircleRacc2Tan* Fillet(kglLeaf* first, const kglVector4& p1, kglLeaf* second, const kglVector4& p3)
    {
        auto* tool = Start<MT_CircleRacc2Tan>();
        UseExactArcs(tool->representation);
        // Both lines and both contacts are set before any message. A single change with parameter
        // -1 then asks for the whole fillet at once, and the test expects 1 back.
        tool->params[MT_CircleRacc2Tan::LINE1].value = first;
        tool->params[MT_CircleRacc2Tan::LINE2].value = second;
        tool->p1 = p1;
        tool->p3 = p3;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        return tool;
    }

    static std::vector<kglLKLD_NurbsCurveDesc*> Curves(kglModelingTool* tool)
    {
        // Reads the result leaf's kernel data and copies its descriptor pointers in list order.
        // The arc is index 0, and any extra curves (pieces of the input, cut lines) follow it.
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
        return std::vector<kglLKLD_NurbsCurveDesc*>(data->GetItems(), data->GetItems() + data->GetList()->GetCount());
    }

    // Every sample of the curve lies on the circle, and one passes the point.
    static void ExpectArcThrough(kglLKLD_NurbsCurveDesc& curve, const kglVector4& centre, double radius,
                                 const kglVector4& through, double tolerance = 1e-9)
    {
        // Starts at HUGE_VAL so the first sample always lowers it; with 720 intervals, a point
        // truly on the arc is well within the 0.01 bound of some sample for the radii used here.
        double nearest = HUGE_VAL;
        for (const kglVector4& p : Sample(curve, 720)) {
            // Every sample must be at the radius, not just the ends, so a curve that only ends on
            // the circle still fails.
            EXPECT_NEAR(kglLength3(p - centre), radius, tolerance);
            nearest = std::min(nearest, kglLength3(p - through));
        }
        EXPECT_LT(nearest, 0.01);
    }

    static void ExpectLine(kglLKLD_NurbsCurveDesc& curve, const kglVector4& a, const kglVector4& b)
    {
        // Order 2 with exactly two control points is a straight segment; the points are compared
        // in order, so a reversed segment fails.
        EXPECT_EQ(curve.nOrder, 2);
        ASSERT_EQ(curve.mshPoints.GetCount(), 2u);
        ExpectNear(curve.mshPoints[0], a);
        ExpectNear(curve.mshPoints[1], b);
    }

    // Homogeneous origin with w = 1, the start of most test segments.
    const kglVector4 origin{0, 0, 0, 1};
};

}  // namespace

TEST_F(ArcTanTest, AnArcLeavingASegmentAlongItsTangent)
{
    // On the +x segment, the centre lies on the normal at S = (5,0) and is equidistant from S and
    // E. For centre (5,c) and E = (6,1), 1 + (1−c)² = c² gives c = 1, so the radius is 1. E =
    // (4,1) lies behind S, so the arc leaving along +x must go round through (6,1), giving 270.
    const struct {
        kglVector4 e;
        double sweep;
        kglVector4 through;
    } cases[] = {
        {{6, 1, 0, 1}, 90, {5.7071068, 0.2928932, 0, 1}},
        {{4, 1, 0, 1}, 270, {6, 1, 0, 1}},  // E behind S: the major arc
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        MT_ArcT2P* tool = Tangent(Segment(origin, {10, 0, 0, 1}), {5, 0.1, 0, 1}, c.e);
        ExpectNear(tool->s, {5, 0, 0});
        ExpectNear(tool->centre, {5, 1, 0});
        EXPECT_NEAR(tool->radius, 1, 1e-9);
        EXPECT_NEAR(tool->sweep, c.sweep, 1e-9);
        ExpectArcThrough(*Curves(tool)[0], {5, 1, 0, 1}, 1, c.through);
        std::vector<kglVector4> ends = Sample(*Curves(tool)[0], 1);
        // Either end of the result may be S, since only the closer of the two end samples is
        // checked.
        EXPECT_NEAR(std::min(kglLength3(ends[0] - tool->s), kglLength3(ends[1] - tool->s)), 0, 1e-9);
    }
    MT_ArcT2P* quarter = Tangent(Segment(origin, {10, 0, 0, 1}), {5, 0.1, 0, 1}, {6, 1, 0, 1});
    // Halfway along the domain of the exact quarter is halfway in angle: the 45° point (5 + √0.5,
    // 1 − √0.5), below and to the right of the centre.
    ExpectNear(Sample(*Curves(quarter)[0], 2)[1], {5.7071068, 0.2928932, 0}, 1e-7);
}

// Each case starts from the quarter S = (5,0), E = (6,1), centre (5,1). A typed radius of 2 moves
// the centre to (5,2) and E to (7,2), keeping 90°. Sweeps of 180 and 270 keep radius 1 and carry E
// to (5,2) and (4,1).
TEST_F(ArcTanTest, ATypedRadiusOrSweepMovesTheEnd)
{
    const struct {
        int param;
        double value;
        kglVector4 e, centre;
    } cases[] = {
        {MT_ArcT2P::RADIUS, 2, {7, 2, 0, 1}, {5, 2, 0, 1}},
        {MT_ArcT2P::SWEEP, 180, {5, 2, 0, 1}, {5, 1, 0, 1}},
        {MT_ArcT2P::SWEEP, 270, {4, 1, 0, 1}, {5, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        MT_ArcT2P* tool = Tangent(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, {6, 1, 0, 1});
        *static_cast<double*>(tool->params[c.param].value) = c.value;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, c.param), 1);
        ExpectNear(tool->e, c.e);
        ExpectNear(tool->centre, c.centre);
        // The typed number must come back as given, not rewritten by the recompute.
        EXPECT_NEAR(*static_cast<double*>(tool->params[c.param].value), c.value, 1e-12);
        // The expected radius is the distance from the expected centre to S, so it is 2 or 1 as
        // the case sets.
        ExpectArcThrough(*Curves(tool)[0], c.centre, kglLength3(c.centre - tool->s), c.e);
    }
}

TEST_F(ArcTanTest, TheButtonFlipsTheArcAndTheSignTravelsInFourBytes)
{
    MT_ArcT2P* tool = Tangent(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, {6, 1, 0, 1});
    // FLIP sets sign to −1, so the arc leaves S = (5,0) along −x. Around the centre (5,1), it
    // passes (4,1) and the top before reaching E = (6,1), which makes 270.
    tool->Send(MT_MSG_CHANGED, MT_ArcT2P::FLIP);
    EXPECT_EQ(tool->sign, -1);
    // Leaving along -x, the arc to E is the rest of the circle.
    EXPECT_NEAR(tool->sweep, 270, 1e-9);
    ExpectArcThrough(*Curves(tool)[0], {5, 1, 0, 1}, 1, {4, 1, 0, 1});
    // Saving writes exactly four bytes, the sign as a 32-bit value; a fresh tool loaded from them
    // gets −1 back.
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    EXPECT_EQ(std::filesystem::file_size(folder / "ldat"), 4u);
    MT_ArcT2P back;
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(back.Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    EXPECT_EQ(back.sign, -1);
    // One byte short, the load returns 0 and the new tool keeps its starting sign of 1.
    std::filesystem::resize_file(folder / "ldat", 3);
    MT_ArcT2P cut;
    in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(cut.Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(cut.sign, 1);
}

TEST_F(ArcTanTest, AnEndOnTheTangentGivesTheSegment)
{
    // E = (8,0) lies on the tangent at S, so the result is a single straight piece from S to E
    // instead of an arc.
    MT_ArcT2P* tool = Tangent(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, {8, 0, 0, 1});
    ASSERT_EQ(Curves(tool).size(), 1u);
    ExpectLine(*Curves(tool)[0], {5, 0, 0, 1}, {8, 0, 0, 1});
    // A straight curve has no normal: the same segment.
    MT_ArcT2P* normal = Tangent(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, {6, 1, 0, 1}, MT_ArcT2P::NORMAL);
    ExpectLine(*Curves(normal)[0], {5, 0, 0, 1}, {6, 1, 0, 1});
}

TEST_F(ArcTanTest, TheTouchedCurvesPartBeforeSJoinsTheResultAndHidesTheInput)
{
    kglLeaf* segment = Segment(origin, {10, 0, 0, 1});
    MT_ArcT2P* tool = Tangent(segment, {5, 0, 0, 1}, {6, 1, 0, 1});
    // Clearing index 0 and setting BEFORE adds the input's piece from its start to S as a second
    // curve after the arc.
    tool->touched[0] = 0;
    tool->touched[MT_ArcT2P::BEFORE] = 1;
    tool->Send(MT_MSG_CHANGED, MT_ArcT2P::TOUCHED);
    ASSERT_EQ(Curves(tool).size(), 2u);
    ExpectLine(*Curves(tool)[1], {0, 0, 0, 1}, {5, 0, 0, 1});
    // The input leaf is flagged consumed and is the last leaf reported to the server as changed.
    EXPECT_TRUE(segment->leafFlags & LEAF_FLAG_CONSUMED);
    EXPECT_EQ(server.changedLeaves.back(), segment);
    // Going back to index 0 drops the piece and clears the consumed flag again.
    tool->touched[MT_ArcT2P::BEFORE] = 0;
    tool->touched[0] = 1;
    tool->Send(MT_MSG_CHANGED, MT_ArcT2P::TOUCHED);
    EXPECT_EQ(Curves(tool).size(), 1u);
    EXPECT_FALSE(segment->leafFlags & LEAF_FLAG_CONSUMED);
}

TEST_F(ArcTanTest, TheCurvesChainedToTheTouchedOneComeAlong)
{
    kglLeaf* chain = Segment(origin, {10, 0, 0, 1});
    // A second descriptor in the same leaf continues the segment from (10,0) up to (10,10), making
    // a two-curve chain.
    auto* next = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(chain->SendKernel(LK_MSG_NEW_DESC, nullptr));
    kglLineIntoDesc(*next, {10, 0, 0, 1}, {10, 10, 0, 1});
    MT_ArcT2P* tool = Tangent(chain, {5, 0, 0, 1}, {6, 1, 0, 1});
    tool->touched[0] = 0;
    // With AFTER, the piece from S to the end of the touched curve comes right after the arc, and
    // the chained line follows it, three curves in all.
    tool->touched[MT_ArcT2P::AFTER] = 1;
    tool->Send(MT_MSG_CHANGED, MT_ArcT2P::TOUCHED);
    ASSERT_EQ(Curves(tool).size(), 3u);
    ExpectLine(*Curves(tool)[1], {5, 0, 0, 1}, {10, 0, 0, 1});
    ExpectLine(*Curves(tool)[2], {10, 0, 0, 1}, {10, 10, 0, 1});
}

TEST_F(ArcTanTest, TheNormalOfACircleLeavesAwayFromItsCentre)
{
    // A leaf of kind 0 holding a full circle of radius 2 about the origin, drawn by kglArcIntoDesc
    // from 0 to 360.
    kglLeaf* circle = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(circle);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(circle->SendKernel(LK_MSG_NEW_DESC, nullptr));
    kglArcIntoDesc(*desc, 0, 360, 2, 0, true, kglMatrix44());
    // At S = (0,2) the normal points away from the origin along +y, so the arc's centre lies on
    // the horizontal through S. Equal distance to S and E = (1,3) gives c² = (1−c)² + 1, so c = 1
    // and the centre is (1,2).
    MT_ArcT2P* tool = Tangent(circle, {0, 2, 0, 1}, {1, 3, 0, 1}, MT_ArcT2P::NORMAL);
    // The looser 1e-3 bound is what the test accepts for S and the centre on this curved input.
    ExpectNear(tool->s, {0, 2, 0}, 1e-3);
    ExpectNear(tool->centre, {1, 2, 0}, 1e-3);
}

TEST_F(ArcTanTest, WithoutAnInputTheResultStaysEmpty)
{
    auto* tool = Start<MT_ArcT2P>();
    tool->e = {1, 1, 0, 1};
    // With no curve chosen, a full recompute still returns 1 but leaves the result leaf with no
    // curves.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_TRUE(Curves(tool).empty());
    // Its own result is refused as input.
    tool->params[MT_ArcT2P::CURVE].value = tool->resultLeaf;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_ArcT2P::CURVE), 1);
    EXPECT_EQ(tool->params[MT_ArcT2P::CURVE].value, nullptr);
    EXPECT_EQ(tool->slot, nullptr);
}

TEST_F(ArcTanTest, NonFiniteInputGivesAnEmptyResult)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MT_ArcT2P* tool = Tangent(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, {6, 1, 0, 1});
    // A NaN coordinate in E leaves the tangent arc's result with no curves at all.
    tool->e = {nan, 1, 0, 1};
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_ArcT2P::E), 1);
    EXPECT_TRUE(Curves(tool).empty());
    MT_CircleRacc2Tan* fillet =
        Fillet(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, Segment(origin, {0, 10, 0, 1}), {0, 3, 0, 1});
    // For the fillet, a NaN radius keeps its curves, but each one has zero control points.
    fillet->radius = nan;
    EXPECT_EQ(fillet->Send(MT_MSG_CHANGED, MT_CircleRacc2Tan::RADIUS), 1);
    for (kglLKLD_NurbsCurveDesc* curve : Curves(fillet))
        EXPECT_EQ(curve->mshPoints.GetCount(), 0u);
}

TEST_F(ArcTanTest, TheFilletTouchesBothLinesAtEqualDistancesFromTheCorner)
{
    // The first line runs either way along x, and the result must not depend on its direction.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        kglLeaf* first = reversed ? Segment({10, 0, 0, 1}, origin) : Segment(origin, {10, 0, 0, 1});
        // The contact given last, (0,3) on the y-axis line, sets the distance 3 from the corner;
        // the first contact moves from (5,0) to (3,0) to match.
        MT_CircleRacc2Tan* tool = Fillet(first, {5, 0, 0, 1}, Segment(origin, {0, 10, 0, 1}), {0, 3, 0, 1});
        ExpectNear(tool->p1, {3, 0, 0});
        // With the lines at 90°, radius = distance × tan 45° = 3, and the centre is (3,3).
        EXPECT_NEAR(tool->radius, 3, 1e-9);
        EXPECT_NEAR(tool->sweep, 90, 1e-9);
        // The arc's midpoint faces the corner at 3 − 3·√0.5 ≈ 0.879 on both axes.
        const double inner = 3 - 3 * std::sqrt(0.5);
        ExpectArcThrough(*Curves(tool)[0], {3, 3, 0, 1}, 3, {inner, inner, 0, 1});
    }
}

TEST_F(ArcTanTest, ATypedRadiusMovesTheContacts)
{
    MT_CircleRacc2Tan* tool =
        Fillet(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, Segment(origin, {0, 10, 0, 1}), {0, 3, 0, 1});
    // A typed radius of 1 in the same right-angled corner puts both contacts 1 from the corner and
    // the centre at (1,1).
    tool->radius = 1;
    tool->Send(MT_MSG_CHANGED, MT_CircleRacc2Tan::RADIUS);
    ExpectNear(tool->p1, {1, 0, 0});
    ExpectNear(tool->p3, {0, 1, 0});
    ExpectArcThrough(*Curves(tool)[0], {1, 1, 0, 1}, 1, {1, 0, 0, 1});
}

TEST_F(ArcTanTest, TheOptionsGiveTheComplementAndTheCutLines)
{
    // options[0] gives the complement: the rest of the circle, through (6,3) opposite the corner.
    // options[1] adds cut lines from each contact to the far end of its line. With options[2] also
    // set, the first cut line runs from (3,0) to the corner instead. firstCutEnd is unused when
    // there is no cut.
    const struct {
        int32_t options[4];
        size_t curves;
        kglVector4 firstCutEnd;
    } cases[] = {
        {{1, 0, 0, 0}, 1, {}},
        {{0, 1, 0, 0}, 3, {10, 0, 0, 1}},
        {{0, 1, 1, 0}, 3, {0, 0, 0, 1}},
    };
    for (bool reversed : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.curves);
            kglLeaf* first = reversed ? Segment({10, 0, 0, 1}, origin) : Segment(origin, {10, 0, 0, 1});
            kglLeaf* second = Segment(origin, {0, 10, 0, 1});
            MT_CircleRacc2Tan* tool = Fillet(first, {5, 0, 0, 1}, second, {0, 3, 0, 1});
            // All four options are copied in, then a single OPTIONS change recomputes.
            std::copy(c.options, c.options + 4, tool->options);
            tool->Send(MT_MSG_CHANGED, MT_CircleRacc2Tan::OPTIONS);
            std::vector<kglLKLD_NurbsCurveDesc*> curves = Curves(tool);
            ASSERT_EQ(curves.size(), c.curves);
            // Both inputs are consumed exactly when the cut lines are in the result, whichever way
            // the first line runs.
            EXPECT_EQ(bool(first->leafFlags & LEAF_FLAG_CONSUMED), c.curves == 3);
            EXPECT_EQ(bool(second->leafFlags & LEAF_FLAG_CONSUMED), c.curves == 3);
            if (c.options[0])
                ExpectArcThrough(*curves[0], {3, 3, 0, 1}, 3, {6, 3, 0, 1});
            if (c.curves == 3) {
                ExpectLine(*curves[1], {3, 0, 0, 1}, c.firstCutEnd);
                // In these cases the second cut line always runs from its contact (0,3) to (0,10).
                ExpectLine(*curves[2], {0, 3, 0, 1}, {0, 10, 0, 1});
            }
            // Off again, the inputs show.
            std::fill(tool->options, tool->options + 4, 0);
            tool->Send(MT_MSG_CHANGED, MT_CircleRacc2Tan::OPTIONS);
            EXPECT_FALSE(first->leafFlags & LEAF_FLAG_CONSUMED);
        }
}

// Lines y = 0 and y = 4 never meet. The fillet is a half circle of radius 2, half the gap, centred
// at (5,2) between the contacts (5,0) and (5,4), and it bulges out to (7,2).
TEST_F(ArcTanTest, ParallelLinesGetAHalfCircleAndNoRadiusControl)
{
    MT_CircleRacc2Tan* tool =
        Fillet(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, Segment({0, 4, 0, 1}, {10, 4, 0, 1}), {5, 4, 0, 1});
    EXPECT_NEAR(tool->sweep, 180, 1e-9);
    EXPECT_NEAR(tool->radius, 2, 1e-9);
    // For parallel lines the tool leaves the server's state for the radius parameter at 0.
    EXPECT_EQ(server.states[MT_CircleRacc2Tan::RADIUS], 0);
    ExpectArcThrough(*Curves(tool)[0], {5, 2, 0, 1}, 2, {7, 2, 0, 1});
}

TEST_F(ArcTanTest, TheFilletFollowsAMovedLineAndEmptiesWhenItIsDeleted)
{
    kglLeaf* second = Segment(origin, {0, 10, 0, 1});
    MT_CircleRacc2Tan* tool = Fillet(Segment(origin, {10, 0, 0, 1}), {5, 0, 0, 1}, second, {0, 3, 0, 1});
    // The y-axis line shifts one unit along +x through its leaf matrix, and the change is
    // propagated. The corner moves to (1,0) and the radius stays 3, so the centre becomes (4,3)
    // and the first contact (4,0).
    second->matrix.Translate({1, 0, 0, 1});
    kglPropagateUpdate(second, MT_MSG_CHANGED);
    EXPECT_NEAR(tool->radius, 3, 1e-9);
    ExpectArcThrough(*Curves(tool)[0], {4, 3, 0, 1}, 3, {4, 0, 0, 1});
    // Deleting the second input returns 0 and clears LINE2. The first result curve is kept but has
    // no control points.
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, second), 0);
    EXPECT_EQ(tool->params[MT_CircleRacc2Tan::LINE2].value, nullptr);
    EXPECT_EQ(Curves(tool)[0]->mshPoints.GetCount(), 0u);
}

TEST_F(ArcTanTest, TheTangentArcFollowsAMovedCurve)
{
    kglLeaf* segment = Segment(origin, {10, 0, 0, 1});
    MT_ArcT2P* tool = Tangent(segment, {5, 0, 0, 1}, {6, 1, 0, 1});
    auto* line = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(segment->SendKernel(LK_MSG_GET_DESC, 0));
    // The segment's far end moves to (10,10) directly in its descriptor, before the update is
    // propagated.
    line->mshPoints[1] = {10, 10, 0, 1};
    // Projecting the old S = (5,0) onto the diagonal from the origin to (10,10) gives t = 50 / 200
    // = 0.25, which is (2.5, 2.5).
    kglPropagateUpdate(segment, MT_MSG_CHANGED);
    ExpectNear(tool->s, {2.5, 2.5, 0}, 1e-6);  // S slides to the nearest point of the moved curve
    // Unlike the fillet, the tangent arc's result loses its curves entirely when its input is
    // deleted.
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, segment), 0);
    EXPECT_TRUE(Curves(tool).empty());
}

TEST_F(ArcTanTest, ArcsChainsAndFilletsShareTheArcsNamingCounter)
{
    // Tools started in a row take consecutive numbers from one counter, whatever their class: an
    // arc, a three-point arc, an arc chain and a fillet become Arc #1 to #4.
    std::vector<kglModelingTool*> tools = {Start<MT_Arc>(), Start<MT_Arc3p>(), Start<MT_ArcMixed>(),
                                           Start<MT_CircleRacc2Tan>()};
    const char16_t* names[] = {u"Arc #1", u"Arc #2", u"Arc #3", u"Arc #4"};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::u16string(tools[i]->resultLeaf->name.GetBuffer()), names[i]);
}
