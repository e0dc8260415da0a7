// The arc tools: arcs from a start point and a sweep, through three points, between two ends
// with a radius; the direction switch while creating, lines for collinear points, construction
// lines, the count cap, names, the saved placement, non-finite input, and the handles of every
// arc-making tool.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "leaves/kglNurbsKernel.h"
#include "tools/curves/MT_Arc.h"
#include "tools/curves/MT_ArcMixed.h"
#include "tools/curves/MT_ArcTan.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"
#include "tools/curves/tests/kglToolDrawFixture.h"

namespace {

// Fixture for the arc tools. It adds to CurveToolTest a midpoint by parameter and a check that
// every sample lies on a given circle.
class ArcTest : public CurveToolTest {
protected:
    // The point of the curve halfway along its domain.
    static kglVector4 Middle(kglLKLD_NurbsCurveDesc& desc) { return Sample(desc, 2)[1]; }

    static void ExpectOnCircle(kglLKLD_NurbsCurveDesc& desc, const kglVector4& centre, double radius,
                               double tolerance = 1e-9)
    {
        // 64 intervals give 65 samples, each held to the radius within the tolerance.
        for (const kglVector4& p : Sample(desc, 64))
            EXPECT_NEAR(kglLength3(p - centre), radius, tolerance);
    }
};

// Weight of the middle control point of an exact rational quarter circle, cos 45°.
const double kHalfRoot2 = std::sqrt(0.5);

// The start point typed, then the sweep, as the page sends them.
MT_Arc* TypedArc(MT_Arc* arc, const kglVector4& start, double sweep)
{
    // Start is sent before sweep, each with its own parameter index.
    arc->start = start;
    arc->Send(MT_MSG_CHANGED, MT_Arc::START);
    arc->sweep = sweep;
    arc->Send(MT_MSG_CHANGED, MT_Arc::SWEEP);
    return arc;
}

// Every curve of the tool's result leaf, in order.
std::vector<kglLKLD_NurbsCurveDesc*> Curves(kglModelingTool* tool)
{
    // Reads the result leaf's kernel data and copies its descriptor pointers in list order: the
    // arc first, construction lines after it.
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
    return std::vector<kglLKLD_NurbsCurveDesc*>(data->GetItems(), data->GetItems() + data->GetList()->GetCount());
}

}  // namespace

TEST_F(ArcTest, ATypedStartAndSweepGiveTheExactQuarter)
{
    auto* arc = Start<MT_Arc>();
    // Exact arcs give one rational span, with control points at the start (2,0), at the corner
    // where the two end tangents meet (2,2), and at the end (0,2).
    UseExactArcs(arc->representation);
    TypedArc(arc, {2, 0, 0, 1}, 90);
    // The centre is at the origin here, so a start of (2,0) and a sweep of 90° give end (0,2) and
    // radius 2.
    ExpectNear(arc->end, {0, 2, 0});
    EXPECT_DOUBLE_EQ(arc->radius, 2);
    const std::vector<kglVector4> points = Points(arc);
    ASSERT_EQ(points.size(), 3u);
    const kglVector4 expected[] = {{2, 0, 0, 1}, {2, 2, 0, kHalfRoot2}, {0, 2, 0, 1}};
    for (int i = 0; i < 3; i++) {
        ExpectNear(points[i], expected[i]);
        // The weight is checked on its own: the test expects the unweighted corner (2,2) in xyz
        // and √0.5 in w.
        EXPECT_NEAR(points[i].w, expected[i].w, 1e-7);
    }
    // Order 3 with knots 0,0,0,1,1,1 is one clamped span, and the open arc is not flagged
    // periodic.
    EXPECT_EQ(Knots(Desc(arc)), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(Desc(arc).nOrder, 3);
    EXPECT_EQ(Desc(arc).nFlags & NURBS_DESC_PERIODIC, 0);
}

TEST_F(ArcTest, TheApproximationPutsItsInnerPointsOutsideTheCircle)
{
    // Without UseExactArcs the quarter has eight control points and passes through only the first
    // and last.
    auto* arc = TypedArc(Start<MT_Arc>(), {2, 0, 0, 1}, 90);
    const std::vector<kglVector4> points = Points(arc);
    ASSERT_EQ(points.size(), 8u);
    ExpectNear(points.front(), {2, 0, 0});
    ExpectNear(points.back(), {0, 2, 0});
    // All six inner control points sit at the same distance, 2.0172579, outside the radius-2
    // circle.
    for (size_t i = 1; i + 1 < points.size(); i++)
        EXPECT_NEAR(kglLength3(points[i]), 2.0172579, 1e-7) << i;
    // Eleven knots for eight points of order 3: clamped at 0 and 6, with unit steps between, six
    // spans in all.
    EXPECT_EQ(Knots(Desc(arc)), (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6}));
}

TEST_F(ArcTest, AWholeTurnOrNoSweepIsPeriodic)
{
    // Both representations are tried with 360 and with 0; the looser 0.05 bound covers the
    // approximation.
    for (bool exact : {true, false})
        for (double sweep : {360.0, 0.0}) {
            SCOPED_TRACE(sweep);
            auto* arc = Start<MT_Arc>();
            if (exact)
                UseExactArcs(arc->representation);
            TypedArc(arc, {2, 0, 0, 1}, sweep);
            EXPECT_EQ(Desc(arc).nFlags & NURBS_DESC_PERIODIC, NURBS_DESC_PERIODIC);
            // The closed curve is the whole circle, never one collapsed onto the start.
            ExpectOnCircle(Desc(arc), {0, 0, 0}, 2, exact ? 1e-9 : 0.05);
            // The leftmost sample must reach past x = −1.99, near (−2,0). A curve collapsed onto
            // the start (2,0), or one covering only part of the turn, would not get there.
            double leftmost = 0;
            for (const kglVector4& p : Sample(Desc(arc), 360))
                leftmost = std::min(leftmost, p.x);
            EXPECT_LT(leftmost, -1.99);
        }
}

TEST_F(ArcTest, DraggingTheEndPastHalfATurnTakesTheShorterSideOnce)
{
    // A 10° arc from (2,0) is made first, and exact arcs are set before the end is dragged.
    auto* arc = TypedArc(Start<MT_Arc>(), {2, 0, 0, 1}, 10);
    UseExactArcs(arc->representation);
    const double a = 200 * kglPi / 180;
    // The end is dragged to 200° at radius 3. Counterclockwise that would be a 200° arc, so the
    // tool switches to direction[1] and takes the 160° side.
    arc->end = {3 * std::cos(a), 3 * std::sin(a), 0, 1};
    arc->Send(MT_MSG_CHANGED, MT_Arc::END);
    EXPECT_EQ(arc->direction[1], 1);
    // The end is pulled onto the radius-2 circle at the same angle.
    ExpectNear(arc->end, {2 * std::cos(a), 2 * std::sin(a), 0});
    // Two intervals give three samples: the curve runs from the end at 200°, through 280° (the
    // middle of the 160° span), to the start (2,0).
    std::vector<kglVector4> ends = Sample(Desc(arc), 2);
    ExpectNear(ends[0], arc->end);
    ExpectNear(ends[1], {2 * std::cos(a + 80 * kglPi / 180), 2 * std::sin(a + 80 * kglPi / 180), 0});
    ExpectNear(ends[2], {2, 0, 0});
    // Once switched, the tool keeps whatever direction the user gives it.
    arc->direction[0] = 1;
    arc->direction[1] = 0;
    arc->Send(MT_MSG_CHANGED, MT_Arc::END);
    EXPECT_EQ(arc->direction[0], 1);
    ExpectNear(Sample(Desc(arc), 2)[0], {2, 0, 0});
}

TEST_F(ArcTest, ThreePointsGiveTheArcFromAThroughMToB)
{
    // Last case: A = (0,0), B = (4,0) and M = (1,3) give centre (2,1) and radius √5. Seen from the
    // centre, A is at 206.565°, M at 116.565° and B at −26.565°, so the arc through M spans
    // 206.565 + 26.565 = 233.13°. In the third case, (1,0) to (0,1) through (−1,0) makes 270.
    const struct {
        kglVector4 a, b, m;
        kglVector4 centre;
        double radius, sweep, tolerance;
    } cases[] = {
        {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, 1, 180, 1e-9},
        {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, 0, 1}, 1, 180, 1e-9},
        {{1, 0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}, {0, 0, 0, 1}, 1, 270, 1e-9},
        {{0, 0, 0, 1}, {4, 0, 0, 1}, {1, 3, 0, 1}, {2, 1, 0, 1}, 2.2360680, 233.1301024, 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        auto* first = Start<MT_Arc3p>();
        auto* second = Start<MT_Arc3p_2>();
        // MT_Arc3p takes A, B, M in that order and MT_Arc3p_2 takes A, M, B, so each gets the same
        // three points in its own order.
        first->points[0] = second->points[0] = c.a;
        first->points[1] = second->points[2] = c.b;
        first->points[2] = second->points[1] = c.m;
        for (kglArc3pTool* tool : {static_cast<kglArc3pTool*>(first), static_cast<kglArc3pTool*>(second)}) {
            UseExactArcs(tool->representation);
            EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
            ExpectNear(tool->centre, c.centre, 1e-7);
            EXPECT_NEAR(tool->radius, c.radius, 1e-7);
            EXPECT_NEAR(tool->sweep, c.sweep, c.tolerance);
            // With 1000 intervals, the ends must be A and B, and some sample must lie within 0.01
            // of M.
            std::vector<kglVector4> arc = Sample(Desc(tool), 1000);
            ExpectNear(arc.front(), c.a);
            ExpectNear(arc.back(), c.b);
            double nearest = HUGE_VAL;
            for (const kglVector4& p : arc)
                nearest = std::min(nearest, kglLength3(p - c.m));
            EXPECT_LT(nearest, 0.01);
            ExpectOnCircle(Desc(tool), c.centre, c.radius, 1e-7);
        }
    }
}

TEST_F(ArcTest, CollinearPointsGiveAStraightLine)
{
    const struct {
        // A is not set, and every expected line starts at the origin; B is (1,0) and M moves along
        // the x-axis.
        kglVector4 m, lineEnd;
    } cases[] = {
        {{0.5, 0, 0, 1}, {1, 0, 0, 1}},  // M between A and B: the line A-B
        {{3, 0, 0, 1}, {3, 0, 0, 1}},    // M beyond B: the line A-M
        {{0, 0, 0, 1}, {1, 0, 0, 1}},    // M on A
        {{1, 0, 0, 1}, {1, 0, 0, 1}},    // M on B
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m.x);
        auto* first = Start<MT_Arc3p>();
        auto* second = Start<MT_Arc3p_2>();
        first->points[1] = second->points[2] = {1, 0, 0, 1};
        first->points[2] = second->points[1] = c.m;
        for (kglArc3pTool* tool : {static_cast<kglArc3pTool*>(first), static_cast<kglArc3pTool*>(second)}) {
            tool->Send(MT_MSG_CHANGED, -1);
            kglLKLD_NurbsCurveDesc& desc = Desc(tool);
            EXPECT_EQ(desc.nOrder, 2);
            ASSERT_EQ(desc.mshPoints.GetCount(), 2u);
            ExpectNear(desc.mshPoints[0], {0, 0, 0});
            ExpectNear(desc.mshPoints[1], c.lineEnd);
            // A straight result reports a sweep and radius of exactly 0.
            EXPECT_EQ(tool->sweep, 0);
            EXPECT_EQ(tool->radius, 0);
        }
    }
}

TEST_F(ArcTest, UntilTheEndPointIsGivenThePointsFollowAsALine)
{
    auto* first = Start<MT_Arc3p>();
    auto* second = Start<MT_Arc3p_2>();
    for (kglArc3pTool* tool : {static_cast<kglArc3pTool*>(first), static_cast<kglArc3pTool*>(second)}) {
        tool->points[0] = {1, 2, 0, 1};
        // Before the end point is given, each move of the first point is copied into the other
        // two, so the preview is a zero-length line.
        tool->Send(MT_MSG_CHANGED, 0);
        EXPECT_EQ(tool->points[1], tool->points[0]);
        EXPECT_EQ(tool->points[2], tool->points[0]);
    }
    // MT_Arc3p: the end point comes second and ends the phase.
    first->points[1] = {3, 2, 0, 1};
    // For MT_Arc3p, giving index 1 ends that phase: moving the first point afterwards leaves
    // points[2] at the (1,2) copied earlier.
    first->Send(MT_MSG_CHANGED, 1);
    first->points[0] = {0, 0, 0, 1};
    first->Send(MT_MSG_CHANGED, 0);
    EXPECT_EQ(first->points[2], (kglVector4{1, 2, 0, 1}));
    // MT_Arc3p_2: the point on the arc drags the end point with it until the end is given.
    second->points[1] = {2, 3, 0, 1};
    second->Send(MT_MSG_CHANGED, 1);
    EXPECT_EQ(second->points[2], second->points[1]);
    // MT_MSG_END fixes the end point, so a later move of points[1] to (2,4) leaves points[2] at
    // (2,3).
    second->Send(MT_MSG_END);
    second->points[1] = {2, 4, 0, 1};
    second->Send(MT_MSG_CHANGED, 1);
    EXPECT_EQ(second->points[2], (kglVector4{2, 3, 0, 1}));
}

TEST_F(ArcTest, TwoEndsAndARadiusChooseSideAndArc)
{
    const double root3 = std::sqrt(3.0);
    // A is at the origin and B = (2,0), so the chord is 2 with midpoint (1,0), and the centre lies
    // at height ±√(r² − 1). Radius 0.5 is under half the chord, so it is raised to 1: a half
    // circle about (1,0) with sweep −180. Radius 2 gives height √3 and a 60° arc, with its middle
    // at √3 − 2. OTHER_SIDE mirrors the centre and the sweep sign, and MAJOR_ARC takes 300°, with
    // its middle at √3 + 2.
    const struct {
        double radius;
        int32_t otherSide, major;
        double radiusAfter, sweep;
        kglVector4 centre, middle;
    } cases[] = {
        {0.5, 0, 0, 1, -180, {1, 0, 0, 1}, {1, -1, 0, 1}},
        {2, 0, 0, 2, 60, {1, root3, 0, 1}, {1, -0.2679492, 0, 1}},
        {2, 1, 0, 2, -60, {1, -root3, 0, 1}, {1, 0.2679492, 0, 1}},
        {2, 0, 1, 2, 300, {1, root3, 0, 1}, {1, 3.7320508, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        auto* arc = Start<MT_Arc2pr>();
        UseExactArcs(arc->representation);
        arc->ends[1] = {2, 0, 0, 1};
        arc->radius = c.radius;
        arc->sides[MT_Arc2pr::OTHER_SIDE] = c.otherSide;
        arc->sides[MT_Arc2pr::MAJOR_ARC] = c.major;
        EXPECT_EQ(arc->Send(MT_MSG_CHANGED, MT_Arc2pr::RADIUS), 1);
        // The radius field itself is rewritten to the value actually used.
        EXPECT_DOUBLE_EQ(arc->radius, c.radiusAfter);
        EXPECT_NEAR(arc->sweep, c.sweep, 1e-9);
        ExpectNear(arc->centre, c.centre);
        ExpectNear(Middle(Desc(arc)), c.middle, 1e-7);
        ExpectOnCircle(Desc(arc), c.centre, c.radiusAfter);
    }
}

TEST_F(ArcTest, CoincidentEndsLeaveTheLeafEmptyWithoutPassingTheChangeOn)
{
    auto* arc = Start<MT_Arc2pr>();
    // The first recompute, with B = (2,0), leaves a descriptor in the result leaf.
    arc->ends[1] = {2, 0, 0, 1};
    arc->Send(MT_MSG_CHANGED, MT_Arc2pr::RADIUS);
    ASSERT_NE(arc->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0), 0);
    // B 0.00001 from A at the origin counts as coincident: the change still returns 1, but the
    // leaf is left with no descriptor.
    arc->ends[1] = {0.00001, 0, 0, 1};
    EXPECT_EQ(arc->Send(MT_MSG_CHANGED, MT_Arc2pr::B), 1);
    EXPECT_EQ(arc->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0), 0);
}

TEST_F(ArcTest, ConstructionLinesJoinTheArcAtStartCentreAndEnd)
{
    auto* arc = Start<MT_Arc3p>();
    // With constructionLines[0] cleared and [1] set, the result holds the arc plus two lines.
    arc->constructionLines[0] = 0;
    arc->constructionLines[1] = 1;
    arc->points[0] = {1, 0, 0, 1};
    arc->points[1] = {-1, 0, 0, 1};
    arc->points[2] = {0, 1, 0, 1};
    arc->Send(MT_MSG_CHANGED, -1);
    // The half circle from (1,0) through (0,1) to (−1,0) is centred at the origin; the lines run
    // from the start to the centre and from the centre to the end.
    std::vector<kglLKLD_NurbsCurveDesc*> curves = Curves(arc);
    ASSERT_EQ(curves.size(), 3u);
    kglLKLD_NurbsCurveDesc *curve = curves[0], *toCentre = curves[1], *fromCentre = curves[2];
    ExpectNear(toCentre->mshPoints[0], {1, 0, 0});
    ExpectNear(toCentre->mshPoints[1], {0, 0, 0});
    ExpectNear(fromCentre->mshPoints[1], {-1, 0, 0});
    // The joins close a loop: the arc joins the first line, the first line joins the second, and
    // the second joins the arc again.
    EXPECT_EQ(curve->GetJoin(0)->pCurve, toCentre);
    EXPECT_EQ(toCentre->GetJoin(1)->pCurve, fromCentre);
    EXPECT_EQ(fromCentre->GetJoin(1)->pCurve, curve);
}

TEST_F(ArcTest, TooManyPointsAreCappedForEveryArcTool)
{
    std::vector<kglArcTool*> tools = {Start<MT_Arc>(), Start<MT_Arc3p>(), Start<MT_Arc2pr>()};
    // Each tool has its own index for the count parameter; 1200 sent to each comes back as 1000.
    const int countParams[] = {MT_Arc::COUNT, kglArc3pTool::COUNT, MT_Arc2pr::COUNT};
    for (int i = 0; i < 3; i++) {
        tools[i]->count = 1200;
        tools[i]->Send(MT_MSG_CHANGED, countParams[i]);
        EXPECT_EQ(tools[i]->count, 1000);
    }
}

TEST_F(ArcTest, TheArcToolsShareOneNamingCounter)
{
    // Names come from one counter in start order, across all four arc tool classes.
    std::vector<kglModelingTool*> tools = {Start<MT_Arc>(), Start<MT_Arc3p>(), Start<MT_Arc3p_2>(), Start<MT_Arc2pr>()};
    const char16_t* names[] = {u"Arc #1", u"Arc #2", u"Arc #3", u"Arc #4"};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::u16string(tools[i]->resultLeaf->name.GetBuffer()), names[i]);
}

TEST_F(ArcTest, ThePlacementTravelsInOneHundredAndTwentyEightBytes)
{
    auto* arc = Start<MT_Arc>();
    // A 30° turn about z makes the placement differ from the identity, so a lost load can be told
    // apart from a saved one.
    arc->place.RotateAxisDeg({0, 0, 1, 1}, 30);
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_EQ(arc->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    // 128 bytes is the 4×4 matrix as 16 doubles, 16 × 8.
    EXPECT_EQ(std::filesystem::file_size(folder / "ldat"), 128u);
    MT_Arc back;
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_EQ(back.Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    EXPECT_EQ(back.place, arc->place);
    // One byte short, the load returns 0 and the new tool keeps the identity placement.
    std::filesystem::resize_file(folder / "ldat", 127);
    MT_Arc cut;
    in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(cut.Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(cut.place, kglMatrix44());
}

TEST_F(ArcTest, NonFiniteInputGivesAnEmptyCurve)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto* arc = Start<MT_Arc>();
    // Construction lines are switched on so that their curves are checked too.
    arc->constructionLines[0] = 0;
    arc->constructionLines[1] = 1;
    TypedArc(arc, {nan, 0, 0, 1}, 90);
    auto* three = Start<MT_Arc3p>();
    // HUGE_VAL is infinite for double, so this B is non-finite.
    three->points[1] = {HUGE_VAL, 0, 0, 1};
    three->points[2] = {0, 1, 0, 1};
    auto* two = Start<MT_Arc2pr>();
    two->ends[1] = {2, 0, 0, 1};
    two->radius = nan;
    for (kglArcTool* tool : {static_cast<kglArcTool*>(arc), static_cast<kglArcTool*>(three),
                             static_cast<kglArcTool*>(two)}) {
        // Each tool still returns 1 for the change, and every curve in its result has zero control
        // points.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        for (kglLKLD_NurbsCurveDesc* curve : Curves(tool))
            EXPECT_EQ(curve->mshPoints.GetCount(), 0u);
    }
}

namespace {

using ArcDrawTest = kglToolDrawFixture<CurveToolTest>;

}  // namespace

// The construction lines drawn as feedback carry no names; every handle carries its parameter.
TEST_F(ArcDrawTest, EachArcToolsHandlesCarryTheirParameters)
{
    // A chain with two vertices, whose handles must carry the chain, its result leaf, the POINTS
    // parameter and the vertex index.
    auto* chain = Start<MT_ArcMixed>();
    chain->vertices.Append({0, 0, 0, 1});
    chain->vertices.Append({1, 0, 0, 1});
    const std::vector<uintptr_t> none;
    auto item = [&](uintptr_t i) {
        // Name list expected for vertex i of the chain.
        return std::vector<uintptr_t>{1, uintptr_t(chain), uintptr_t(chain->resultLeaf), MT_ArcMixed::POINTS, i};
    };
    kglModelingTool* arc = Start<MT_Arc>();
    kglModelingTool* three = Start<MT_Arc3p_2>();
    kglModelingTool* ends = Start<MT_Arc2pr>();
    kglModelingTool* tangent = Start<MT_ArcT2P>();
    kglModelingTool* fillet = Start<MT_CircleRacc2Tan>();
    // Each entry lists the names of the drawn items in drawing order, where none marks feedback
    // drawn without names. MT_Arc carries END on two handles, and the fillet draws no unnamed item
    // before its two contact handles.
    const struct {
        kglModelingTool* tool;
        std::vector<std::vector<uintptr_t>> names;
    } cases[] = {
        {arc, {none, Handle(arc, MT_Arc::START), Handle(arc, MT_Arc::END), Handle(arc, MT_Arc::END)}},
        {three, {none, Handle(three, 0), Handle(three, 1), Handle(three, 2)}},
        {ends, {none, Handle(ends, MT_Arc2pr::A), Handle(ends, MT_Arc2pr::B)}},
        {tangent, {none, Handle(tangent, MT_ArcT2P::S), Handle(tangent, MT_ArcT2P::E)}},
        {fillet, {Handle(fillet, MT_CircleRacc2Tan::P1), Handle(fillet, MT_CircleRacc2Tan::P3)}},
        {chain, {none, item(0), item(1)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawnNames(c.tool), c.names) << c.tool->Send(MT_MSG_TOOL_ID);
}
