// kglNCurve editing: knot clean-up, trims, pieces and splits, degree elevation, approximation,
// reversal, reparametrisation, transformation, weights and rebuilding to a tolerance.
#include <gtest/gtest.h>

#include "core/kglMatrix44.h"
#include "nurbs/tests/kglNCurveTestData.h"

namespace {

// The largest distance between two curves at n + 1 samples of a's domain, b at the same
// parameters mapped onto its own domain.
double Deviation(kglNCurve& a, kglNCurve& b, int n = 100) {
    double a0, a1, b0, b1, worst = 0;
    a.GetDomain(&a0, &a1);
    b.GetDomain(&b0, &b1);
    // Samples at fractions i / n, so n = 100 gives 101 samples, including both ends.
    for (int i = 0; i <= n; i++) {
        double f = double(i) / n;
        worst = std::max(worst, Distance(PointAt(a, a0 + f * (a1 - a0)), PointAt(b, b0 + f * (b1 - b0))));
    }
    return worst;
}

TEST(kglNCurveEdit, RemoveKnotsTakesOutInsertedKnotsOnly) {
    kglNCurve c, original;
    SetCubic(c);
    original.Copy(c);
    // The test cubic has no removable knot, so the call reports 0 and leaves the knots as they
    // were.
    EXPECT_EQ(c.RemoveKnots(1e-9, 1e-7), 0);  // nothing removable
    EXPECT_EQ(Knots(c), Knots(original));
    // Knots inserted by a split and a rejoin go again.
    const double extra[3] = {0.5, 2.25, 3.5};
    gwNLib::curve refined;
    // N_toocrf returns 0 on success. Its refined arrays are then moved into c by pointer.
    ASSERT_EQ(N_toocrf(&c, extra, 3, &refined, &c.ctx), 0);
    c.pol = refined.pol, c.knt = refined.knt;
    // 13 is the last knot index once the three extra knots are in.
    ASSERT_EQ(c.knt->m, 13);
    EXPECT_EQ(c.RemoveKnots(1e-9, 0), 1);
    EXPECT_EQ(Knots(c), Knots(original));
    EXPECT_LT(Deviation(c, original), 1e-12);
}

TEST(kglNCurveEdit, TrimSegmentAndSplit) {
    kglNCurve c, target;
    SetCubic(c);
    // The segment keeps the source parameters, so both curves must agree at the same t.
    ASSERT_EQ(c.ExtractSegment(0.5, 2.5, &target), 1);
    double a, b;
    target.GetDomain(&a, &b);
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(b, 2.5);
    for (double t : {0.5, 1.0, 1.7, 2.5}) EXPECT_LT(Distance(PointAt(c, t), PointAt(target, t)), 1e-12);
    kglNCurve first, second;
    ASSERT_EQ(c.Split(2, &first, &second), 1);  // knots that the clean-up snaps exactly
    EXPECT_LT(Distance(PointAt(first, 2), PointAt(second, 2)), 1e-12);
    EXPECT_LT(Distance(PointAt(first, 0.3), PointAt(c, 0.3)), 1e-12);
    EXPECT_LT(Distance(PointAt(second, 3.9), PointAt(c, 3.9)), 1e-12);
    // Splitting at the domain start leaves the first half empty and the second equal to the whole
    // curve; a split at 4 mirrors this.
    ASSERT_EQ(c.Split(0, &first, &second), 1);  // at the start: all in the second
    EXPECT_EQ(first.pol, nullptr);
    EXPECT_EQ(Knots(second), Knots(c));
    ASSERT_EQ(c.Split(4, &first, &second), 1);
    EXPECT_EQ(second.pol, nullptr);
    EXPECT_EQ(Knots(first), Knots(c));
    kglNCurve trimmed;
    trimmed.Copy(c);
    // Arguments outside the domain are clamped, here -4 to the start at 0.
    ASSERT_EQ(trimmed.Trim(2.5, -4), 1);  // clamped to [0, 2.5]
    trimmed.GetDomain(&a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2.5);
}

TEST(kglNCurveEdit, SplitAtKnotsGivesOnePiecePerSpan) {
    kglNCurve c;
    SetCubic(c);
    kglPtrMesh<kglNCurve*> pieces;
    ASSERT_EQ(c.SplitAtKnots(0, &pieces), 1);
    ASSERT_EQ(pieces.GetCount(), 3u);
    const double ends[3][2] = {{0, 1}, {1, 2}, {2, 4}};
    for (int i = 0; i < 3; i++) {
        double a, b;
        pieces[i]->GetDomain(&a, &b);
        EXPECT_EQ(a, ends[i][0]);
        EXPECT_EQ(b, ends[i][1]);
        EXPECT_LT(Distance(PointAt(*pieces[i], a + 0.3), PointAt(c, a + 0.3)), 1e-12);
    }
    kglNCurve single;
    SetQuarterCircle(single);
    ASSERT_EQ(single.SplitAtKnots(0, &pieces), 1);
    // pieces still holds the cubic's three pieces, so the one-span quarter circle appends its
    // single piece at index 3.
    ASSERT_EQ(pieces.GetCount(), 4u);  // appended to what the list held
    EXPECT_LT(Deviation(*pieces[3], single), 1e-12);
}

TEST(kglNCurveEdit, ElevateDegreeKeepsTheShape) {
    kglNCurve c, original;
    SetCubic(c);
    original.Copy(c);
    ASSERT_EQ(c.ElevateDegree(1), 1);
    EXPECT_EQ(c.p, 4);
    // Each distinct knot of the cubic gains one multiplicity. 0 and 4 go from four to five, 1 from
    // two to three, and 2 from one to two.
    EXPECT_EQ(Knots(c), (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 4, 4, 4, 4, 4}));
    EXPECT_LT(Deviation(c, original), 1e-12);
    SetQuarterCircle(c);
    original.Copy(c);
    ASSERT_EQ(c.ElevateDegree(2), 1);
    // A degree-2 quarter circle with 3 points, raised by 2 to degree 4, has 5 points, so its last
    // index is 4.
    EXPECT_EQ(c.pol->n, 4);
    EXPECT_LT(Deviation(c, original), 1e-12);
}

TEST(kglNCurveEdit, ApproximateTheRefinedQuarterCircle) {
    kglNCurve c, original;
    SetQuarterCircle(c);
    std::vector<double> inner;
    // Forty interior knots i / 41 take the three-point quarter circle to 3 + 40 = 43 control
    // points.
    for (int i = 1; i <= 40; i++) inner.push_back(i / 41.0);
    gwNLib::curve refined;
    ASSERT_EQ(N_toocrf(&c, inner.data(), 40, &refined, &c.ctx), 0);
    c.pol = refined.pol, c.knt = refined.knt;
    ASSERT_EQ(c.pol->n + 1, 43);
    original.Copy(c);
    // Approximating to 1e-3 drops the weights and uses fewer points, and must stay within that
    // tolerance at 401 samples.
    ASSERT_EQ(c.Approximate(1e-3), 1);
    EXPECT_LT(c.pol->n + 1, 43);
    EXPECT_EQ(c.IsRational(), 0);
    EXPECT_LT(Deviation(c, original, 400), 1e-3);
}

TEST(kglNCurveEdit, ReverseReparametrizeTransformAndWeights) {
    kglNCurve c, original;
    SetCubic(c);
    original.Copy(c);
    ASSERT_EQ(c.Reverse(), 1);
    // Reversal maps t to 4 - t over the domain [0, 4], so t = 0.4 matches 3.6 on the original.
    EXPECT_LT(Distance(PointAt(c, 0.4), PointAt(original, 3.6)), 1e-12);

    const kglVector4 pts[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}};
    const double knots[7] = {2, 2, 2, 3, 4, 4, 4};
    c.Set(pts, 4, knots, 3, 0);
    // Knots from 2 to 4 map linearly onto [0, 1], so the interior knot 3 becomes 0.5.
    c.ReparametrizeKnots(0, 1);
    EXPECT_EQ(Knots(c), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));

    const kglVector4 weighted[3] = {{0, 0, 0, 1}, {1, 1, 0, 2}, {2, 0, 0, 0.001}};
    const double bezier[6] = {0, 0, 0, 1, 1, 1};
    c.Set(weighted, 3, bezier, 3, 0);
    kglMatrix44 shift;
    shift.Translate({5, 0, 0, 1});
    c.Transform(shift);
    // Points are stored weighted. Point 1 is at x = 1 with weight 2, so after the shift its stored
    // x is 2 · (1 + 5) = 12, and the weight is unchanged.
    EXPECT_DOUBLE_EQ(c.pol->Pw[1].x, 2 + 10);
    EXPECT_DOUBLE_EQ(c.pol->Pw[1].w, 2);
    ASSERT_EQ(c.ClampWeights(), 1);
    // ClampWeights raises 0.001 to 0.01 and keeps the weight of 2.
    EXPECT_EQ(c.pol->Pw[2].w, 0.01);
    EXPECT_EQ(c.pol->Pw[1].w, 2);
    SetCubic(c);
    ASSERT_EQ(c.ClampWeights(), 1);
    // On the non-rational cubic, the first weight is expected to come out as the library's NL_W0.
    EXPECT_EQ(c.pol->Pw[0].w, gwNLib::NL_W0);
}

TEST(kglNCurveEdit, RebuildToToleranceKeepsTheDomainAndTheShape) {
    kglNCurve arc, original;
    ASSERT_TRUE(arc.SetArc(0, 270, 2, 0, 0));
    ASSERT_TRUE(arc.IsRational());
    original.Copy(arc);
    ASSERT_EQ(arc.RebuildToTolerance(0.01), 1);
    // The rebuild drops the weights but must keep the parameter domain.
    EXPECT_FALSE(arc.IsRational());
    double a0, a1, b0, b1;
    original.GetDomain(&a0, &a1);
    arc.GetDomain(&b0, &b1);
    EXPECT_DOUBLE_EQ(b0, a0);
    EXPECT_DOUBLE_EQ(b1, a1);
    // Within the share of the control box's diagonal (4 by 4 for this arc).
    EXPECT_LT(Deviation(original, arc), 0.01 * 4 * std::sqrt(2.0));
    kglNCurve empty;
    // Both an empty curve and a NaN tolerance fail.
    EXPECT_EQ(empty.RebuildToTolerance(0.01), 0);
    EXPECT_EQ(arc.RebuildToTolerance(std::nan("")), 0);
}

}  // namespace
