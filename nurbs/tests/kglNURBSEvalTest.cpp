// Basis functions, span search, preparation and evaluation of kglNURBS.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nurbs/tests/kglNURBSTestData.h"

namespace {

TEST(kglNURBSEval, CubicCurvePointsPlainAndRational) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    n.Prepare();
    ASSERT_TRUE(n.bPrepared);
    kglVector4 c;
    ASSERT_EQ(n.EvaluateCurvePoint(0.5, &c), 1);
    ExpectNear3(c, 1.5, 1.96875, 0.3125);
    ASSERT_EQ(n.EvaluateCurvePoint(2, &c), 1);
    ExpectNear3(c, 16.0 / 3, 2.0 / 3, 4.0 / 3);
    n.Unprepare();

    SetCurve(n, CubicPoints({1, 2, 0.5, 1, 3, 1, 1}), kCubicKnots, 4);
    n.Prepare();
    ASSERT_EQ(n.EvaluateCurvePoint(0.5, &c), 1);
    ExpectNear3(c, 55.0 / 47, 89.0 / 47, 6.0 / 47);
    ASSERT_EQ(n.EvaluateCurvePoint(3, &c), 1);
    ExpectNear3(c, 70.0 / 11, 23.0 / 44, 13.0 / 44);
    // The rational result comes back divided through, with w = 1.
    EXPECT_EQ(c.w, 1.0);
}

TEST(kglNURBSEval, BicubicSurfacePointsPlainAndRational) {
    struct Case {
        bool weighted;
        double x, y, z;
    };
    for (Case k : {Case{false, 0.9, 2.632, 0.385848},
                   Case{true, 0.890994141597213, 2.63499215050607, 0.357405646530269}}) {
        kglNURBS n;
        SetBicubic(n, k.weighted);
        n.Prepare();
        ASSERT_TRUE(n.bPrepared);
        kglVector4 s;
        ASSERT_EQ(n.EvaluateSurfacePoint(0.3, 0.7, &s), 1);
        ExpectNear3(s, k.x, k.y, k.z);
    }
}

TEST(kglNURBSEval, QuarterCircleStaysOnTheUnitCircle) {
    double r = std::sqrt(0.5);
    std::vector<kglVector4> p{{1, 0, 0, 1}, {1, 1, 0, r}, {0, 1, 0, 1}};
    kglNURBS n;
    SetCurve(n, p, {0, 0, 0, 1, 1, 1}, 3);
    n.Prepare();
    // The only span of order 3 over {0, 0, 0, 1, 1, 1} is index 2. The hint is passed by pointer
    // so EvaluateCurve can move it forward as the parameter rises.
    uint32_t hint = 2;
    for (int i = 0; i <= 100; i++) {
        kglVector4 c;
        ASSERT_EQ(n.EvaluateCurve(&hint, i / 100.0, &c), 1);
        // A weight of √½ on the corner point is the usual rational quadratic for a quarter circle,
        // so every sample lies at radius 1.
        EXPECT_NEAR(std::hypot(c.x, c.y), 1.0, 1e-14) << i;
    }
}

TEST(kglNURBSEval, UnitWeightsGiveTheSamePointsWithAndWithoutTheRationalFlag) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    n.Prepare();
    for (double t : {0.1, 1.7, 2.5, 3.9}) {
        kglVector4 a, b;
        n.SetRational(1);
        n.EvaluateCurvePoint(t, &a);
        n.SetRational(0);
        n.EvaluateCurvePoint(t, &b);
        ExpectNear3(a, b.x, b.y, b.z, 1e-14);
    }
}

TEST(kglNURBSEval, PrepareFixesDomainAndSteps) {
    kglNURBS n;
    std::vector<kglVector4> p{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}};
    SetCurve(n, p, {0, 0, 0, 0, 1, 1, 1, 1}, 4);
    n.Prepare();
    EXPECT_EQ(n.dU0, 0);
    EXPECT_EQ(n.dU1, 1);
    // Clamped knots give the domain [0, 1], and the step is its length over 100 steps, 0.01.
    EXPECT_DOUBLE_EQ(n.dUStep, 0.01);
}

TEST(kglNURBSEval, PolylineStepsFallOnVerticesAndEndKeepsItsWeight) {
    kglNURBS n;
    std::vector<kglVector4> p{{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 7}};
    SetCurve(n, p, {0, 0, 1, 2, 3, 3}, 2);
    n.Prepare();
    // The count is not fixed by the knots alone: after Unprepare, a second Prepare is expected to
    // give 105.
    EXPECT_EQ(n.GetCurveSteps(), 102u);
    kglVector4 c;
    n.EvaluateCurvePoint(3, &c);
    // The last point comes back unchanged, with its weight 7 kept rather than divided out.
    EXPECT_EQ(c, kglVector4(2, 1, 0, 7));
    n.EvaluateCurvePoint(1.5, &c);
    // 1.5 is halfway through span [1, 2], between (1, 0, 0) and (1, 1, 0).
    EXPECT_EQ(c, kglVector4(1, 0.5, 0, 1));
    n.Unprepare();
    n.Prepare();
    EXPECT_EQ(n.GetCurveSteps(), 105u);
}

TEST(kglNURBSEval, ExplicitDomainClampsTheParameter) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    n.SetUDomain(0.2, 0.8);
    n.Prepare();
    kglVector4 a, b;
    n.EvaluateCurvePoint(0.9, &a);
    n.EvaluateCurvePoint(0.8, &b);
    // 0.9 lies past the set domain end of 0.8 and is clamped to it, so both points match.
    EXPECT_EQ(a, b);
}

TEST(kglNURBSEval, FindSpanMovesForwardAndTakesTheLastSpanAtTheEnd) {
    kglNURBS n;
    const double k[] = {0, 0, 0, 1, 2, 3, 3, 3};
    // The first argument is where the forward search starts; 1 falls in [k[3], k[4]) = [1, 2), so
    // the span is 3.
    EXPECT_EQ(n.FindSpan(2, 1, k, 5), 3u);
    EXPECT_EQ(n.FindSpan(2, 2.9999999, k, 5), 4u);
    // At the end value 3 the search keeps the last span, 4, instead of the empty one at the
    // repeated knots.
    EXPECT_EQ(n.FindSpan(2, 3, k, 5), 4u);
    // Starting at 4, the search does not step back to span 2, where 0.5 lies.
    EXPECT_EQ(n.FindSpan(4, 0.5, k, 5), 4u);  // never searches backwards
}

TEST(kglNURBSEval, BasisValuesAgreeWithTheRecursionAndSumToOne) {
    kglNURBS n;
    const double k[] = {0, 0, 0, 0, 1, 2, 2, 4, 4, 4, 4};
    for (double t : {0.3, 1.0, 2.5, 3.99}) {
        uint32_t span = n.FindSpan(3, t, k, 7);
        double N[4];
        // ComputeBasis fills the four nonzero cubic values N[j] for functions span − 3 + j. Each
        // is checked against the recursive BasisFunction of order 4 over all 11 knots. t = 1.0
        // falls on a knot, and 2.5 lies in the span after the double knot at 2.
        n.ComputeBasis(span, t, 3, k, N);
        double sum = 0;
        for (uint32_t j = 0; j < 4; j++) {
            EXPECT_NEAR(N[j], n.BasisFunction(span - 3 + j, 4, t, k, 11), 1e-14);
            sum += N[j];
        }
        EXPECT_NEAR(sum, 1, 1e-14);
    }
}

TEST(kglNURBSEval, BinomialFromTheTableAndComputed) {
    kglNURBS n;
    // The arguments are (k, n): C(4, 2) = 6, C(9, 3) = 84, C(20, 5) = 15504.
    EXPECT_EQ(n.Binomial(2, 4), 6);
    EXPECT_EQ(n.Binomial(3, 9), 84);
    EXPECT_EQ(n.Binomial(0, 1), 1);
    EXPECT_EQ(n.Binomial(5, 20), 15504);
}

TEST(kglNURBSEval, RecordsThatDoNotAddUpAreNotPrepared) {
    {
        kglNURBS n;  // surface points shorter than u count x v count
        SetBicubic(n, false);
        // Shrinking the point list to 19 breaks the count check, so Prepare leaves bPrepared false
        // and evaluation answers 0.
        n.GetPoints()->SetCount(19, 0);
        n.Prepare();
        EXPECT_FALSE(n.bPrepared);
        kglVector4 s;
        EXPECT_EQ(n.EvaluateSurfacePoint(0.5, 0.5, &s), 0);
    }
    {
        kglNURBS n;  // knots not count + order
        SetCurve(n, CubicPoints(), kCubicKnots, 4);
        // The seven points of order 4 need 11 knots, so 10 fails the check.
        n.GetUKnots()->SetCount(10, 0);
        n.Prepare();
        EXPECT_FALSE(n.bPrepared);
    }
}

TEST(kglNURBSEval, OrdersAboveTwentyAreRefused) {
    std::vector<kglVector4> p(21, kglVector4(0, 0, 0, 1));
    std::vector<double> k(42, 0.0);
    for (int i = 21; i < 42; i++) k[i] = 1;
    kglNURBS n;
    SetCurve(n, p, k, 21);
    n.Prepare();
    EXPECT_FALSE(n.bPrepared);
    // Dropping one knot at each end and the last point leaves 20 points of order 20 with 40 knots,
    // which is accepted.
    k.erase(k.begin());
    k.pop_back();
    p.pop_back();
    SetCurve(n, p, k, 20);
    n.Prepare();
    EXPECT_TRUE(n.bPrepared);
}

TEST(kglNURBSEval, NaNParameterAnswersZeroAndLeavesTheOutput) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    kglNURBS polyline;
    SetCurve(polyline, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}}, {0, 0, 1, 2, 2}, 2);
    polyline.Prepare();
    kglVector4 out{9, 9, 9, 9};
    // A NaN parameter makes the call return 0 without writing the output, which keeps its 9s.
    EXPECT_EQ(polyline.EvaluateCurvePoint(nan, &out), 0);
    EXPECT_EQ(out, kglVector4(9, 9, 9, 9));
    kglNURBS surface;
    SetBicubic(surface, true);
    surface.Prepare();
    EXPECT_EQ(surface.EvaluateSurfacePoint(0.5, nan, &out), 0);
    EXPECT_EQ(out, kglVector4(9, 9, 9, 9));
}

TEST(kglNURBSEval, EvaluationNeedsThePreparedState) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    kglVector4 c;
    uint32_t hint = 3;
    // Without Prepare, both evaluation calls answer 0.
    EXPECT_EQ(n.EvaluateCurvePoint(1, &c), 0);
    EXPECT_EQ(n.EvaluateCurve(&hint, 1, &c), 0);
}


TEST(kglNURBSEval, DomainOutsideTheKnotsStaysInsideTheArrays) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    n.SetUDomain(-5, 9);
    n.Prepare();
    kglVector4 c;
    uint32_t hint = 0;
    EXPECT_EQ(n.EvaluateCurve(&hint, -5, &c), 1);
    // Though −5 lies before all knots, the span stays at index 3 or beyond, the first span that
    // order 4 allows, so the basis reads inside the arrays.
    EXPECT_GE(hint, 3u);
    EXPECT_TRUE(std::isfinite(c.x));
    kglNURBS line;  // a polyline over an empty domain answers its last point
    SetCurve(line, {{0, 0, 0, 1}, {1, 0, 0, 1}}, {1, 1, 1, 1}, 2);
    line.Prepare();
    EXPECT_EQ(line.EvaluateCurvePoint(1, &c), 1);
    EXPECT_EQ(c, kglVector4(1, 0, 0, 1));
}

}  // namespace
