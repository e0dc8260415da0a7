// Arcs, angles, joining and planar offsets of the kit's curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwAxis2Placement.h"
#include "kits/gs/IwCurve.h"

namespace {
namespace arcs {

using Curve = std::unique_ptr<IwBSplineCurve>;

// A failed creation is recorded by the expectation without stopping the test; the Curve takes
// ownership of c either way.
Curve Line(IwPoint3d a, IwPoint3d b) {
    IwBSplineCurve* c = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, a, b, nullptr, c), IW_SUCCESS);
    return Curve(c);
}

double Distance(const IwPoint3d& a, const IwPoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

void ExpectNear(const IwPoint3d& a, const IwPoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Every point of 50 equal parameter steps at the radius from the centre.
void ExpectOnCircle(const IwBSplineCurve& c, const IwPoint3d& centre, double radius, double tol) {
    IwExtent1d t = c.GetNaturalInterval();
    // i runs from 0 to 50 inclusive, so both ends of the natural interval are among the 51 points
    // checked.
    for (int i = 0; i <= 50; i++) {
        IwPoint3d p;
        ASSERT_EQ(c.EvaluatePoint(t.Evaluate(i / 50.0), p), IW_SUCCESS);
        EXPECT_NEAR(Distance(p, centre), radius, tol);
    }
}

IwPoint3d Start(const IwBSplineCurve& c) {
    IwPoint3d p;
    c.EvaluatePoint(c.GetNaturalInterval().min, p);
    return p;
}

IwPoint3d End(const IwBSplineCurve& c) {
    IwPoint3d p;
    c.EvaluatePoint(c.GetNaturalInterval().max, p);
    return p;
}

// With the default placement the test requires angle 0 at (2, 0, 0) and 90 degrees at (0, 2, 0),
// every sampled point within 1e-9 of radius 2.
TEST(IwArcs, TheExactQuarterArcRunsFromXToYOnTheCircle) {
    IwAxis2Placement at;
    IwBSplineCurve* made = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateCircleSegment(iwContext(), 3, at, 2, 0, 90, 0, made), IW_SUCCESS);
    Curve arc(made);
    ExpectNear(Start(*arc), {2, 0, 0});
    ExpectNear(End(*arc), {0, 2, 0});
    ExpectOnCircle(*arc, {0, 0, 0}, 2, 1e-9);
}

TEST(IwArcs, AnEndBelowTheStartGoesOnPastAFullTurn) {
    IwAxis2Placement at;
    // Origin (1, 1, 0), x along (0, 1, 0), y along (-1, 0, 0): the point at angle t is the origin
    // plus cos t times x plus sin t times y, so 270 gives (2, 1, 0).
    ASSERT_EQ(at.SetCanonical({1, 1, 0}, {0, 1, 0}, {-1, 0, 0}), IW_SUCCESS);
    IwBSplineCurve* made = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateCircleSegment(iwContext(), 3, at, 1, 270, 90, 0, made), IW_SUCCESS);
    Curve arc(made);
    ExpectNear(Start(*arc), {2, 1, 0});  // 270 degrees from the placement's x axis (0, 1, 0)
    ExpectNear(End(*arc), {0, 1, 0});
    // From 270 to 90 the arc runs on through 360 to 450, so the middle is at 360: (1, 1, 0) + (0,
    // 1, 0) = (1, 2, 0), hence y = 2.
    IwPoint3d mid;
    arc->EvaluatePoint(arc->GetNaturalInterval().Evaluate(0.5), mid);
    EXPECT_NEAR(mid.y, 2, 1e-9);  // through 360: the placement's x axis
}

TEST(IwArcs, TheApproximatedArcIsNonRationalAndTangentAtItsEnds) {
    IwAxis2Placement at;
    IwBSplineCurve* made = nullptr;
    // Eight poles within 0.001; the circle check below uses that same tolerance because the
    // non-rational curve only approximates the arc.
    ASSERT_EQ(IwBSplineCurve::ApproximateArc(iwContext(), 3, 8, at, 1, 0, 90, 0.001, made), IW_SUCCESS);
    Curve arc(made);
    EXPECT_FALSE(arc->IsRational());
    IwTA<IwPoint3d> poles;
    ASSERT_EQ(arc->GetPolygon(poles), IW_SUCCESS);
    EXPECT_EQ(poles.GetSize(), 8u);
    ExpectNear(Start(*arc), {1, 0, 0});
    ExpectNear(End(*arc), {0, 1, 0});
    EXPECT_NEAR(poles[1].x, 1, 1e-12);  // along the tangent at the start
    ExpectOnCircle(*arc, {0, 0, 0}, 1, 1e-3);
}

// Every refused call must leave made null, so there is nothing to free; the final check covers all
// five calls.
TEST(IwArcs, ArcsWithoutSizeOrWithNonFiniteAnglesAreRefused) {
    IwAxis2Placement at;
    IwBSplineCurve* made = nullptr;
    for (double r : {0.0, -1.0, double(NAN)})
        EXPECT_NE(IwBSplineCurve::CreateCircleSegment(iwContext(), 3, at, r, 0, 90, 0, made), IW_SUCCESS);
    EXPECT_NE(IwBSplineCurve::CreateCircleSegment(iwContext(), 3, at, 1, 0, INFINITY, 0, made), IW_SUCCESS);
    EXPECT_NE(IwBSplineCurve::ApproximateArc(iwContext(), 3, 2, at, 1, 0, 90, 0.001, made), IW_SUCCESS);
    EXPECT_EQ(made, nullptr);
}

TEST(IwVector3d, TheCounterClockwiseAngleDependsOnTheAxis) {
    double angle = 0;
    // About +z the turn from x to y is π/2; about -z the same pair is seen the other way round, so
    // the counter-clockwise angle is 3π/2.
    ASSERT_EQ(IwVector3d(0, 0, 1).CCWAngleBetween({1, 0, 0}, {0, 1, 0}, angle), IW_SUCCESS);
    EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    ASSERT_EQ(IwVector3d(0, 0, -1).CCWAngleBetween({1, 0, 0}, {0, 1, 0}, angle), IW_SUCCESS);
    EXPECT_NEAR(angle, 3 * M_PI / 2, 1e-12);
    // A first vector along the axis itself has no angle about it and is refused.
    EXPECT_NE(IwVector3d(0, 0, 1).CCWAngleBetween({0, 0, 1}, {0, 1, 0}, angle), IW_SUCCESS);
}

TEST(IwCurveIntersect, TwoCrossingSegmentsMeetOnceAtTheirCrossing) {
    // a runs along y = x and b along x + y = 2, so they cross at (1, 1, 0), inside both segments.
    Curve a = Line({-1, -1, 0}, {3, 3, 0}), b = Line({0, 2, 0}, {2, 0, 0});
    IwSolutionArray found;
    ASSERT_EQ(a->GlobalCurveIntersect(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 1e-6, found), IW_SUCCESS);
    ASSERT_EQ(found.GetSize(), 1u);
    IwPoint3d p, q;
    // The parameters are checked by evaluating both curves, so the test does not depend on how
    // either segment is parameterised.
    a->EvaluatePoint(found[0].thisStart, p);
    b->EvaluatePoint(found[0].otherStart, q);
    ExpectNear(p, {1, 1, 0});
    ExpectNear(q, {1, 1, 0});
}

TEST(IwBSplineCurve, ReversingKeepsTheIntervalAndSwapsTheEnds) {
    Curve c = Line({0, 0, 0}, {4, 0, 0});
    // Reversal keeps the natural interval [0, 1] and maps it end for end, so the start now
    // evaluates to the old end (4, 0, 0).
    ASSERT_EQ(c->ReverseParameterization(), IW_SUCCESS);
    EXPECT_EQ(c->GetNaturalInterval().min, 0);
    EXPECT_EQ(c->GetNaturalInterval().max, 1);
    ExpectNear(Start(*c), {4, 0, 0});
}

TEST(IwBSplineCurve, AtACornerEachSideGivesItsOwnTangent) {
    Curve a = Line({0, 0, 0}, {1, 0, 0}), b = Line({1, 0, 0}, {1, 1, 0});
    IwTA<IwBSplineCurve*> both;
    both.Add(a.get());
    both.Add(b.get());
    IwBSplineCurve* made = nullptr;
    // Joining two segments that meet at (1, 0, 0) at a right angle gives one curve with a single
    // break parameter at the joint.
    ASSERT_EQ(IwBSplineCurve::CreateByJoining(iwContext(), both, 1e-6, made), IW_SUCCESS);
    Curve joined(made);
    ExpectNear(End(*joined), {1, 1, 0});
    IwTA<double> corner;
    joined->GetBreakParameters(joined->GetNaturalInterval(), corner);
    ASSERT_EQ(corner.GetSize(), 1u);
    IwTA<IwVector3d> left, right;
    // The bool picks the side of the break; entry 1 is checked as the tangent: along +x from the
    // first segment, along +y from the second.
    ASSERT_EQ(joined->EvaluateGeometric(corner[0], 2, true, left), IW_SUCCESS);
    ASSERT_EQ(joined->EvaluateGeometric(corner[0], 2, false, right), IW_SUCCESS);
    EXPECT_GT(left[1].x, 0);
    EXPECT_NEAR(left[1].y, 0, 1e-12);
    EXPECT_GT(right[1].y, 0);
    EXPECT_NEAR(right[1].x, 0, 1e-12);
}

TEST(IwCompositeCurve, ACornerIsOffsetOnBothSidesWithTheInnerLoopCut) {
    Curve a = Line({-10, 0, 0}, {0, 0, 0}), b = Line({0, 0, 0}, {0, 10, 0});
    IwTA<IwBSplineCurve*> pieces;
    pieces.Add(a.get());
    pieces.Add(b.get());
    IwCompositeCurve* made = nullptr;
    // The chain runs from (-10, 0, 0) to the corner at the origin and on to (0, 10, 0).
    ASSERT_EQ(IwCompositeCurve::CreateFromCurves(iwContext(), pieces, false, made), IW_SUCCESS);
    std::unique_ptr<IwCompositeCurve> chain(made);
    IwTA<IwBSplineCurve*> offsets;
    // Offsetting by 1 about +z gives one trimmed result per side: on the left the offsets y = 1
    // and x = -1 meet at (-1, 1); on the right they are joined by an arc of radius 1 about the
    // corner.
    ASSERT_EQ(chain->CreateTrimmedOffsets(iwContext(), 1e-6, {0, 0, 1}, 1, offsets), IW_SUCCESS);
    ASSERT_EQ(offsets.GetSize(), 2u);
    bool inner = false, outer = false;
    // The order of the two results is not relied on: each is checked against both points and the
    // flags collect the matches.
    for (ULONG i = 0; i < offsets.GetSize(); i++) {
        // Wrapping each offset frees it at the end of its iteration, so the caller owns the curves
        // that CreateTrimmedOffsets returns.
        Curve c(offsets[i]);
        // Inside the corner the two offsets meet at (-1, 1); outside an arc about the corner
        // passes (0.7071, -0.7071).
        IwSolutionArray near;
        ASSERT_EQ(c->GlobalPointSolve(c->GetNaturalInterval(), {-1, 1, 0}, 1e-9, IW_SO_MINIMIZE, near), IW_SUCCESS);
        inner |= near[0].distance < 1e-7;
        ASSERT_EQ(c->GlobalPointSolve(c->GetNaturalInterval(), {std::sqrt(0.5), -std::sqrt(0.5), 0}, 1e-9,
                                      IW_SO_MINIMIZE, near),
                  IW_SUCCESS);
        outer |= near[0].distance < 1e-6;
    }
    EXPECT_TRUE(inner);
    EXPECT_TRUE(outer);
}

TEST(IwCompositeCurve, OffsetsRefuseAZeroDistanceOrNormal) {
    Curve a = Line({0, 0, 0}, {1, 0, 0});
    IwTA<IwBSplineCurve*> pieces;
    pieces.Add(a.get());
    IwCompositeCurve* made = nullptr;
    ASSERT_EQ(IwCompositeCurve::CreateFromCurves(iwContext(), pieces, false, made), IW_SUCCESS);
    std::unique_ptr<IwCompositeCurve> chain(made);
    IwTA<IwBSplineCurve*> offsets;
    // Distance 0, a zero normal and a NaN distance are each refused, and none of the three adds a
    // curve to offsets.
    EXPECT_NE(chain->CreateTrimmedOffsets(iwContext(), 1e-6, {0, 0, 1}, 0, offsets), IW_SUCCESS);
    EXPECT_NE(chain->CreateTrimmedOffsets(iwContext(), 1e-6, {0, 0, 0}, 1, offsets), IW_SUCCESS);
    EXPECT_NE(chain->CreateTrimmedOffsets(iwContext(), 1e-6, {0, 0, 1}, NAN, offsets), IW_SUCCESS);
    EXPECT_EQ(offsets.GetSize(), 0u);
}

}  // namespace arcs
}  // namespace

namespace {
namespace tangents {

TEST(IwCurveSolve, TwoCirclesShareFourTangentLines) {
    IwAxis2Placement left, right;
    // The second circle is centred at (5, 0, 0) with the standard axes; radii 1 + 2 = 3 are less
    // than the distance 5, so the circles lie apart and have four common tangents.
    ASSERT_EQ(right.SetCanonical({5, 0, 0}, {1, 0, 0}, {0, 1, 0}), IW_SUCCESS);
    IwBSplineCurve *a = nullptr, *b = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateCircleSegment(iwContext(), 3, left, 1, 0, 360, 0, a), IW_SUCCESS);
    ASSERT_EQ(IwBSplineCurve::CreateCircleSegment(iwContext(), 3, right, 2, 0, 360, 0, b), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> first(a), second(b);
    IwSolutionArray lines;
    ASSERT_EQ(first->GlobalCurveSolve(first->GetNaturalInterval(), *second, second->GetNaturalInterval(),
                                      IW_SO_TANGENT_LINES, 0.001, nullptr, {0, 0, 1}, 1, lines),
              IW_SUCCESS);
    // Two outer and two crossing tangents; a circle's seam may give one twice at 0 and 2π.
    ASSERT_GE(lines.GetSize(), 4u);
    ASSERT_LE(lines.GetSize(), 6u);
    for (ULONG i = 0; i < lines.GetSize(); i++) {
        IwPoint3d p, q;
        first->EvaluatePoint(lines[i].thisStart, p);
        second->EvaluatePoint(lines[i].otherStart, q);
        // The line through p and q keeps each centre at its circle's radius.
        const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
        // The distance from a centre (cx, cy) to the line through p and q is |dx (cy - p.y) - dy
        // (cx - p.x)| / length: 1 for the origin and 2 for (5, 0).
        EXPECT_NEAR(std::fabs(dx * (0 - p.y) - dy * (0 - p.x)) / length, 1, 1e-9);
        EXPECT_NEAR(std::fabs(dx * (0 - p.y) - dy * (5 - p.x)) / length, 2, 1e-9);
    }
}

TEST(IwCurveSolve, OnlyTangentLinesAndNearestApproachesAreSolved) {
    IwBSplineCurve* a = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, {0, 0, 0}, {1, 0, 0}, nullptr, a), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> line(a);
    IwSolutionArray found;
    // A solve kind other than tangent lines or nearest approaches is refused as not supported, and
    // a zero normal as bad data.
    EXPECT_EQ(line->GlobalCurveSolve(line->GetNaturalInterval(), *line, line->GetNaturalInterval(), 7, 0.001,
                                     nullptr, {0, 0, 1}, 1, found),
              IW_ERR_NOT_SUPPORTED);
    EXPECT_EQ(line->GlobalCurveSolve(line->GetNaturalInterval(), *line, line->GetNaturalInterval(),
                                     IW_SO_TANGENT_LINES, 0.001, nullptr, {0, 0, 0}, 1, found),
              IW_ERR_BAD_DATA);
}

}  // namespace tangents
}  // namespace

namespace {
namespace overlaps {

TEST(IwCurveIntersect, SegmentsAlongOneLineInSpaceShareAStretch) {
    IwBSplineCurve *a = nullptr, *b = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, {0, 0, 1}, {4, 4, 1}, nullptr, a), IW_SUCCESS);
    ASSERT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, {6, 6, 1}, {2, 2, 1}, nullptr, b), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> first(a), second(b);
    IwSolutionArray found;
    ASSERT_EQ(first->GlobalCurveIntersect(first->GetNaturalInterval(), *second, second->GetNaturalInterval(), 1e-6,
                                          found),
              IW_SUCCESS);
    // Both lie on x = y at z = 1, running opposite ways, and share (2, 2, 1) to (4, 4, 1): that
    // stretch is parameters 0.5 to 1 on the first and, starting from (6, 6, 1), also 0.5 to 1 on
    // the second.
    ASSERT_EQ(found.GetSize(), 1u);
    // The shared stretch is reported as one overlap solution, not as separate points.
    EXPECT_EQ(found[0].type, IW_SOLUTION_OVERLAP);
    EXPECT_NEAR(found[0].thisStart, 0.5, 1e-9);
    EXPECT_NEAR(found[0].thisEnd, 1, 1e-9);
    EXPECT_NEAR(found[0].otherStart, 0.5, 1e-9);
    EXPECT_NEAR(found[0].otherEnd, 1, 1e-9);
}

}  // namespace overlaps
}  // namespace
