// Periodic closing, reopening, domain extraction and the description fills of kglNURBS.
#include <gtest/gtest.h>

#include <memory>

#include "kits/gs/IwCurve.h"
#include "nurbs/kglNURBSKit.h"
#include "nurbs/tests/kglNURBSTestData.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// Builds the knot vector 0, 1, …, n-1. Each closing below yields uniform integer knots, so this is
// the full expected vector.
std::vector<double> Range(int n) {
    std::vector<double> v;
    for (int i = 0; i < n; i++) v.push_back(i);
    return v;
}

// Copies the u knots into a vector so they can be compared whole. The record must already have a
// knot array, since the pointer is dereferenced unchecked.
std::vector<double> Knots(kglNURBS& n) {
    return {n.GetUKnots()->begin(), n.GetUKnots()->end()};
}

// Point and derivatives of the record's curve at t, through the kit.
std::vector<IwVector3d> Derivatives(kglNURBS& n, double t) {
    // The kit must report 1 for the conversion. The unique_ptr then owns the returned curve, and
    // Evaluate with 2 fills d with the point, first and second derivatives.
    IwBSplineCurve* raw = nullptr;
    EXPECT_EQ(kglNurbsToIwCurve(&n, &raw), 1);
    std::unique_ptr<IwBSplineCurve> curve(raw);
    IwTA<IwVector3d> d;
    EXPECT_EQ(curve->Evaluate(t, 2, d), IW_SUCCESS);
    return {d[0], d[1], d[2]};
}

// A tolerance of 1e-12 suits these checks because the expected values are short fractions.
void ExpectVec(const IwVector3d& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_NEAR(v.z, z, 1e-12);
}

// Five points at order 3 grow to 13 = 5 + 2·(5 − 1) + 0 points with 16 = 13 + 3 knots. The
// explicit domain 5..10 is exactly one period, one knot per original point. Point and first
// derivative agree at both ends, so the closing is smooth.
TEST(kglNURBSPeriodic, QuadraticClosesSmoothlyOverOnePeriod) {
    auto P = FivePoints();
    kglNURBS n;
    SetCurve(n, P, {0, 0, 0, 1, 2, 3, 3, 3}, 3);
    ASSERT_EQ(n.MakePeriodic(0), 1);
    // Source index of each grown point: the net is the input cycled from P[1].
    const int order[] = {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3};
    ASSERT_EQ(n.GetPointsSize(), 13u);
    for (int i = 0; i < 13; i++) EXPECT_EQ((*n.GetPoints())[i], P[order[i]]) << i;
    EXPECT_EQ(Knots(n), Range(16));
    double a, b;
    EXPECT_EQ(n.GetUDomain(&a, &b), 1);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 10);
    for (double t : {5.0, 10.0}) {
        auto d = Derivatives(n, t);
        ExpectVec(d[0], -0.5, 0.5, 0);
        ExpectVec(d[1], 1, -1, 0);
    }
}

TEST(kglNURBSPeriodic, CubicClosesWithMatchingSecondDerivatives) {
    auto P = FivePoints();
    kglNURBS n;
    SetCurve(n, P, {0, 0, 0, 0, 1, 2, 2, 2, 2}, 4);
    ASSERT_EQ(n.MakePeriodic(0), 1);
    ASSERT_EQ(n.GetPointsSize(), 15u);
    for (int i = 0; i < 15; i++) EXPECT_EQ((*n.GetPoints())[i], P[i % 5]) << i;
    EXPECT_EQ(Knots(n), Range(19));
    double a, b;
    n.GetUDomain(&a, &b);
    EXPECT_EQ(a, 6.5);
    EXPECT_EQ(b, 11.5);
    for (double t : {6.5, 11.5}) {
        auto d = Derivatives(n, t);
        ExpectVec(d[0], -5.0 / 12, 13.0 / 24, 0);
        ExpectVec(d[1], 0.75, -1, 0);
        ExpectVec(d[2], 2, 1, 0);
    }
    // The record's own evaluation agrees over the explicit domain.
    n.Prepare();
    // The record is prepared first, as its own evaluation requires, and must give the same point
    // at 6.5 as the converted curve.
    kglVector4 c;
    n.EvaluateCurvePoint(6.5, &c);
    ExpectNear3(c, -5.0 / 12, 13.0 / 24, 0);
}

// At order 2 closing only appends P[0] and one clamped end knot, 3 becoming 4, 4. GetUDomain
// returns 0, so no explicit domain is set.
TEST(kglNURBSPeriodic, PolylineGetsItsFirstPointAgain) {
    auto P = FivePoints();
    P.pop_back();
    kglNURBS n;
    SetCurve(n, P, {0, 0, 1, 2, 3, 3}, 2);
    ASSERT_EQ(n.MakePeriodic(0), 1);
    ASSERT_EQ(n.GetPointsSize(), 5u);
    EXPECT_EQ((*n.GetPoints())[4], P[0]);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 1, 2, 3, 4, 4}));
    double a, b;
    EXPECT_EQ(n.GetUDomain(&a, &b), 0);
}

// The net has 3 points per row in u (order 2) and 4 rows in v (order 3). Closing in v grows it to
// 12 rows, 36 points, with 15 = 12 + 3 knots and a one-period domain 5.5..9.5.
TEST(kglNURBSPeriodic, SurfaceClosesInV) {
    std::vector<kglVector4> p;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 3; i++) p.push_back({double(i), double(j), double(i * j), 1});
    std::vector<double> u{0, 0, 1, 1, 1}, v{0, 0, 0, 1, 2, 2, 2};
    kglNURBS n;
    // The arguments are points, u knots, u order, u count, v count, v knots and v order. Points
    // run u fastest, so p[i + 3·j] is column i of row j.
    ASSERT_EQ(n.Set(p.data(), u.data(), 2, 3, 4, v.data(), 3), 1);
    ASSERT_EQ(n.MakePeriodic(1), 1);
    EXPECT_EQ(n.GetNumV(), 12u);
    EXPECT_EQ(n.GetPointsSize(), 36u);
    EXPECT_EQ(std::vector<double>(n.pVKnots->begin(), n.pVKnots->end()), Range(15));
    double a, b;
    EXPECT_EQ(n.GetVDomain(&a, &b), 1);
    EXPECT_EQ(a, 5.5);
    EXPECT_EQ(b, 9.5);
    // Row 4 of the grown net is the first row of the input.
    for (int i = 0; i < 3; i++) EXPECT_EQ((*n.GetPoints())[4 * 3 + i], p[i]);
}

// Two points cannot close at order 3. The call returns 0 and empties the record, but the order
// setting survives.
TEST(kglNURBSPeriodic, TooFewPointsResetTheRecord) {
    kglNURBS n;
    SetCurve(n, {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 0, 1, 1}, 3);
    EXPECT_EQ(n.MakePeriodic(0), 0);
    EXPECT_TRUE(n.IsEmpty());
    EXPECT_EQ(n.GetUOrder(), 3u);
}

// A 4 × 3 net, order 2 in u, gains one point per row when closed. Unwrapping over the original
// knot range 0..3 gives back the exact knots and points.
TEST(kglNURBSPeriodic, UnwrapUndoesAnOrderTwoClosing) {
    std::vector<kglVector4> p;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) p.push_back({double(i), double(j), double(i + j), 1});
    std::vector<double> u{0, 0, 1, 2, 3, 3}, v{0, 0, 0, 1, 1, 1};
    kglNURBS n;
    ASSERT_EQ(n.Set(p.data(), u.data(), 2, 4, 3, v.data(), 3), 1);
    ASSERT_EQ(n.MakePeriodic(0), 1);
    EXPECT_EQ(n.GetNumU(), 5u);
    ASSERT_EQ(n.Unwrap(0, 0, 3), 1);
    EXPECT_EQ(n.GetNumU(), 4u);
    EXPECT_EQ(Knots(n), u);
    ASSERT_EQ(n.GetPointsSize(), 12u);
    for (int i = 0; i < 12; i++) EXPECT_EQ((*n.GetPoints())[i], p[i]) << i;
}

// The bicubic net is 4 × 5. Closing in u gives 14 columns, and unwrapping around one period must
// leave a consistent clamped record: knots = count + 4, both ends four-fold, and a full grid of nu
// × 5 points. A range wholly outside the knots returns 0.
TEST(kglNURBSPeriodic, UnwrapKeepsTheSpansOfTheRange) {
    kglNURBS n;
    SetBicubic(n, false);
    // Close in u, then keep the spans around one period.
    ASSERT_EQ(n.MakePeriodic(0), 1);
    ASSERT_EQ(n.GetNumU(), 14u);
    ASSERT_EQ(n.Unwrap(0, 6.5, 9.5), 1);
    uint32_t nu = n.GetNumU();
    EXPECT_EQ(n.GetNumUKnots(), nu + 4);
    EXPECT_EQ(n.GetPointsSize(), nu * 5);
    auto k = Knots(n);
    EXPECT_EQ(k[0], k[3]);
    EXPECT_EQ(k[k.size() - 1], k[k.size() - 4]);
    EXPECT_EQ(n.Unwrap(0, 100, 200), 0);
}

// For a curve, or in v, Unwrap returns 1 and leaves the point counts (7 and 20) untouched.
TEST(kglNURBSPeriodic, UnwrapOfCurvesAndInVChangesNothing) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    EXPECT_EQ(n.Unwrap(0, 1, 2), 1);
    EXPECT_EQ(n.GetPointsSize(), 7u);
    SetBicubic(n, false);
    EXPECT_EQ(n.Unwrap(1, 0, 1), 1);
    EXPECT_EQ(n.GetPointsSize(), 20u);
}

// Cutting the cubic to [1, 2], one span, leaves its four Bézier control points and knots
// 1,1,1,1,2,2,2,2. No explicit domain remains afterwards.
TEST(kglNURBSPeriodic, ExtractDomainCutsACurveToClampedKnots) {
    std::vector<kglVector4> p{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, -1, 0, 1}, {3, 1, 1, 1}, {4, 0, 0, 1}, {5, 2, 0, 1}};
    kglNURBS n;
    SetCurve(n, p, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 4);
    ASSERT_EQ(n.ExtractDomain(1, 2, 0, 0), 1);
    auto k = Knots(n);
    ASSERT_EQ(k.size(), 8u);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(k[i], i < 4 ? 1 : 2, 1e-12);
    ASSERT_EQ(n.GetPointsSize(), 4u);
    const double want[4][3] = {{23.0 / 12, -1.0 / 6, 1.0 / 6}, {7.0 / 3, -1.0 / 3, 1.0 / 3},
                               {8.0 / 3, 1.0 / 3, 2.0 / 3}, {37.0 / 12, 5.0 / 12, 7.0 / 12}};
    for (int i = 0; i < 4; i++) ExpectNear3((*n.GetPoints())[i], want[i][0], want[i][1], want[i][2]);
    double a, b;
    EXPECT_EQ(n.GetUDomain(&a, &b), 0);
}

// Equal ends, 2 and 2, mean the explicit domain 0.5..2.5 is cut instead. The new knots end there
// and the explicit domain is cleared.
TEST(kglNURBSPeriodic, ExtractDomainWithEqualEndsTakesTheExplicitDomain) {
    kglNURBS n;
    SetCurve(n, FivePoints(), {0, 0, 0, 1, 2, 3, 3, 3}, 3);
    n.SetUDomain(0.5, 2.5);
    ASSERT_EQ(n.ExtractDomain(2, 2, 0, 0), 1);
    auto k = Knots(n);
    EXPECT_NEAR(k.front(), 0.5, 1e-12);
    EXPECT_NEAR(k.back(), 2.5, 1e-12);
    double a, b;
    EXPECT_EQ(n.GetUDomain(&a, &b), 0);
}

// The v ends are passed reversed (0.8, 0.3). GetUDomain returns 0 yet reports 0.2..0.6, so the cut
// knots themselves end at the given bounds. The grid stays full, and nine samples match the uncut
// surface to 1e-12.
TEST(kglNURBSPeriodic, ExtractDomainOfASurfaceKeepsItsPoints) {
    kglNURBS whole, part;
    SetBicubic(whole, true);
    SetBicubic(part, true);
    ASSERT_EQ(part.ExtractDomain(0.2, 0.6, 0.8, 0.3), 1);
    double a, b;
    EXPECT_EQ(part.GetUDomain(&a, &b), 0);
    EXPECT_NEAR(a, 0.2, 1e-12);
    EXPECT_NEAR(b, 0.6, 1e-12);
    EXPECT_EQ(part.GetNumU() * part.GetNumV(), part.GetPointsSize());
    whole.Prepare();
    part.Prepare();
    ASSERT_TRUE(part.bPrepared);
    for (double u : {0.2, 0.45, 0.6})
        for (double v : {0.3, 0.5, 0.8}) {
            kglVector4 p, q;
            whole.EvaluateSurfacePoint(u, v, &p);
            part.EvaluateSurfacePoint(u, v, &q);
            ExpectNear3(q, p.x, p.y, p.z, 1e-12);
        }
}

TEST(kglNURBSPeriodic, ExtractDomainOfAnEmptyRecordFails) {
    kglNURBS n;
    EXPECT_EQ(n.ExtractDomain(0, 1, 0, 1), 0);
}

// Without the periodic flag the record points straight at the description's array. It leaves that
// array at 5 points when destroyed.
TEST(kglNURBSPeriodic, CurveDescriptionIsBorrowedUnlessPeriodic) {
    kglLKLD_NurbsCurveDesc desc;
    for (const kglVector4& p : FivePoints()) desc.mshPoints.Append(p);
    desc.mshKnots.SetFrom(std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}.data(), 8);
    desc.nOrder = 3;
    {
        kglNURBS n;
        ASSERT_EQ(n.SetFromCurveDesc(&desc, 1), 1);
        EXPECT_EQ(n.GetPoints(), &desc.mshPoints);
    }
    EXPECT_EQ(desc.mshPoints.GetCount(), 5u);

    // With the periodic flag the record builds its own arrays and leaves the description's 5
    // points unchanged. It clamps the result, three equal end knots at order 3, so the first and
    // last points coincide.
    desc.nFlags = NURBS_DESC_PERIODIC;
    kglNURBS n;
    ASSERT_EQ(n.SetFromCurveDesc(&desc, 1), 1);
    EXPECT_NE(n.GetPoints(), &desc.mshPoints);
    EXPECT_EQ(desc.mshPoints.GetCount(), 5u);
    // Clamped, once around: it starts and ends at the same point, at -0.5, 0.5 of the closing.
    auto k = Knots(n);
    EXPECT_NEAR(k[0], k[2], 1e-12);
    EXPECT_NEAR(k[k.size() - 1], k[k.size() - 3], 1e-12);
    const kglVector4& first = (*n.GetPoints())[0];
    const kglVector4& last = (*n.GetPoints())[n.GetPointsSize() - 1];
    ExpectNear3(first, -0.5, 0.5, 0);
    ExpectNear3(last, -0.5, 0.5, 0);
    double a, b;
    EXPECT_EQ(n.GetUDomain(&a, &b), 0);
}

// An unflagged fill borrows the points. With both periodic flags the 4 × 5 net grows to 14 × 15 in
// the record's own arrays, leaving the description's 20 points intact.
TEST(kglNURBSPeriodic, SurfaceDescriptionFills) {
    kglLKLD_NurbsSurfDesc desc;
    kglNURBS source;
    SetBicubic(source, false);
    desc.mshPoints.Assign(*source.GetPoints());
    desc.mshKnotsU.Assign(*source.GetUKnots());
    desc.mshKnotsV.Assign(*source.pVKnots);
    desc.nOrderU = desc.nOrderV = 4;
    desc.nPointsU = 4;
    desc.nPointsV = 5;
    kglNURBS attached;
    ASSERT_EQ(attached.SetFromSurfDesc(&desc, 1), 1);
    EXPECT_EQ(attached.GetPoints(), &desc.mshPoints);
    EXPECT_EQ(attached.GetNumU(), 4u);

    desc.nFlags = NURBS_DESC_PERIODIC_U | NURBS_DESC_PERIODIC_V;
    kglNURBS closed;
    ASSERT_EQ(closed.SetFromSurfDesc(&desc, 1), 1);
    EXPECT_EQ(closed.GetNumU(), 14u);
    EXPECT_EQ(closed.GetNumV(), 15u);
    EXPECT_EQ(desc.mshPoints.GetCount(), 20u);

    desc.mshPoints.SetCount(10, 0);  // shorter than its counts: refused, nothing read
    kglNURBS refused;
    // With only 10 points for a 4 × 5 net the fill returns 0, even with the last argument 0.
    EXPECT_EQ(refused.SetFromSurfDesc(&desc, 0), 0);
}


// A prepared record refuses both MakePeriodic and ExtractDomain and keeps its 5 points.
TEST(kglNURBSPeriodic, PreparedRecordsAreNotReshaped) {
    kglNURBS n;
    SetCurve(n, FivePoints(), {0, 0, 0, 1, 2, 3, 3, 3}, 3);
    n.Prepare();
    EXPECT_EQ(n.MakePeriodic(0), 0);
    EXPECT_EQ(n.ExtractDomain(1, 2, 0, 0), 0);
    EXPECT_EQ(n.GetPointsSize(), 5u);
}

// Six knots cannot serve 5 points at order 3, which need 8. MakePeriodic refuses and changes
// neither array.
TEST(kglNURBSPeriodic, InconsistentKnotsAreNotClosed) {
    kglNURBS n;
    SetCurve(n, FivePoints(), {0, 0, 0, 1, 2, 3, 3, 3}, 3);
    n.GetUKnots()->SetCount(6, 0);
    EXPECT_EQ(n.MakePeriodic(0), 0);
    EXPECT_EQ(n.GetPointsSize(), 5u);
    EXPECT_EQ(n.GetUKnotsSize(), 6u);
}

// A range inside a single span would leave too few columns for order 4. The call returns 0 and the
// 14 closed columns remain.
TEST(kglNURBSPeriodic, UnwrapThatWouldLeaveTooFewPointsIsRefused) {
    kglNURBS n;
    SetBicubic(n, false);
    ASSERT_EQ(n.MakePeriodic(0), 1);
    EXPECT_EQ(n.Unwrap(0, 8, 8.1), 0);
    EXPECT_EQ(n.GetNumU(), 14u);
}

}  // namespace
