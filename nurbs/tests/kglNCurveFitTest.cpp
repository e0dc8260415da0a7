// kglNCurve fitting: the local cubic, the cubic spline fits with given, estimated and scaled end
// derivatives, interpolation and approximation, and the end-derivative estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"
#include "nurbs/kglNCurveFit.h"
#include "nurbs/tests/kglNCurveTestData.h"

namespace {

// Euclidean distance over x, y and z only; w is ignored.
double Gap(const kglVector4& a, const kglVector4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// First derivative at t, returned with w = 1 so that Gap can compare it with a given vector.
kglVector4 Derivative(kglNCurve& c, double t) {
    double p[3], d[3];
    c.Evaluate(t, p, d, nullptr);
    return {d[0], d[1], d[2], 1};
}

// Distance from q to the nearest point on the curve; the parameter found is discarded.
double Closest(kglNCurve& c, const kglVector4& q) {
    double t, d;
    c.FindClosestPoint(q, nullptr, 0, 1e-12, &t, &d);
    return d;
}

// count points on a unit-radius helix, step radians apart, rising 0.1 per radian.
std::vector<kglVector4> Helix(int count, double step) {
    std::vector<kglVector4> q;
    for (int i = 0; i < count; i++) q.push_back({std::cos(step * i), std::sin(step * i), 0.1 * step * i, 1});
    return q;
}

TEST(kglNCurveFit, LocalCubicThroughThreePoints) {
    const double pts[3][3] = {{0, 0, 0}, {1, 2, 0}, {4, 2, 0}};
    // For each method, the expected joint knot of the two-span fit, which must appear twice, as
    // U[4] = U[5].
    for (auto [method, a] : {std::pair{1, 0.4341759242}, std::pair{0, 0.4218955100}}) {
        kglNCurve c;
        ASSERT_EQ(c.FitLocalCubic(pts[0], sizeof pts[0], 3, method, 0), 1);
        // Three points give two cubic spans that share the middle point: 4 + 4 - 2 = 6 control
        // points and 10 knots.
        ASSERT_EQ(c.pol->n + 1, 6);
        const std::vector<double> U = Knots(c);
        ASSERT_EQ(U.size(), 10u);
        EXPECT_NEAR(U[4], a, 1e-9) << method;
        EXPECT_EQ(U[4], U[5]);
        EXPECT_EQ(std::vector<double>(U.begin(), U.begin() + 4), std::vector<double>(4, 0.0));
        EXPECT_EQ(std::vector<double>(U.begin() + 6, U.end()), std::vector<double>(4, 1.0));
        // The joint knot maps exactly onto the middle point (1, 2, 0).
        EXPECT_LT(Gap(PointAt(c, U[4]), {1, 2, 0, 1}), 1e-12);
        // C1 at the joint: the derivative from both sides.
        kglVector4 below = Derivative(c, U[4] - 1e-9), above = Derivative(c, U[4] + 1e-9);
        EXPECT_LT(Gap(below, above), 1e-6);
    }
}

TEST(kglNCurveFit, LocalCubicClosesTheUnitSquare) {
    const double square[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int method : {0, 1}) {
        kglNCurve c;
        // The last argument closes the curve. Four points then make four spans, and 2 · 4 + 2 = 10
        // control points, the same rule that gives 6 for two spans.
        ASSERT_EQ(c.FitLocalCubic(square[0], sizeof square[0], 4, method, 1), 1);
        EXPECT_EQ(c.pol->n + 1, 10);
        EXPECT_LT(Gap(PointAt(c, 0), PointAt(c, 1)), 1e-15);
        kglVector4 t0 = Derivative(c, 0), t1 = Derivative(c, 1);
        double l0 = std::sqrt(t0.x * t0.x + t0.y * t0.y), l1 = std::sqrt(t1.x * t1.x + t1.y * t1.y);
        // Unit tangents at both ends agree, so the closed curve turns smoothly at its seam.
        EXPECT_LT(Gap({t0.x / l0, t0.y / l0, 0, 1}, {t1.x / l1, t1.y / l1, 0, 1}), 1e-12) << method;
    }
}

TEST(kglNCurveFit, LocalCubicErrorCodes) {
    gwNLib::context ctx;
    kglNLibInit(&ctx);
    const gwNLib::point Q[3] = {{0, 0, 0}, {1, 2, 0}, {4, 2, 0}};
    gwNLib::curve out;
    const char* tag = nullptr;
    // Each bad input returns 1 and leaves its own error code, with the function name as tag, for
    // E_geterr.
    EXPECT_EQ(kgl_N_fitclc(Q, 1, 1, 0, &out, &ctx), 1);
    EXPECT_EQ(E_geterr(&tag), 14);
    EXPECT_STREQ(tag, "kgl_N_fitclc");
    EXPECT_EQ(kgl_N_fitclc(Q, 2, 3, 0, &out, &ctx), 1);
    EXPECT_EQ(E_geterr(&tag), 13);
    const gwNLib::point twice[3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};  // a zero step in the parameters
    EXPECT_EQ(kgl_N_fitclc(twice, 2, 1, 0, &out, &ctx), 1);
    EXPECT_EQ(E_geterr(&tag), 11);
    kglNLibExit(&ctx);
}

TEST(kglNCurveFit, SplineOfOneSpanIsTheBezierOfItsDerivatives) {
    gwNLib::context ctx;
    kglNLibInit(&ctx);
    const gwNLib::point Q[2] = {{0, 0, 0}, {3, 0, 0}};
    const double u[2] = {0, 1};
    gwNLib::curve out;
    // The inner points of one span are the ends plus and minus a third of the end derivatives:
    // (0,0,0) + (0,1,0) and (3,0,0) - (0,-1,0), which give (0,1,0) and (3,1,0).
    ASSERT_EQ(kgl_N_fitcsp(Q, 1, u, {0, 3, 0}, {0, -3, 0}, &out, &ctx), 0);
    ASSERT_EQ(out.pol->n, 3);
    const double want[4][3] = {{0, 0, 0}, {0, 1, 0}, {3, 1, 0}, {3, 0, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_DOUBLE_EQ(out.pol->Pw[i].x, want[i][0]);
        EXPECT_DOUBLE_EQ(out.pol->Pw[i].y, want[i][1]);
    }
    EXPECT_EQ(std::vector<double>(out.knt->U, out.knt->U + 8), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    const char* tag;
    // Zero spans fail.
    EXPECT_EQ(kgl_N_fitcsp(Q, 0, u, {}, {}, &out, &ctx), 1);
    EXPECT_EQ(E_geterr(&tag), 14);
    kglNLibExit(&ctx);
}

TEST(kglNCurveFit, SplineAtGivenParameters) {
    std::vector<kglVector4> Q = Helix(5, 0.4);
    kglFastMesh<double> params;
    for (double u : {0.0, 0.2, 0.45, 0.7, 1.0}) params.Append(u);
    kglVector4 D0{0, 1, 0.1, 1}, Dn{-1, 0, 0.1, 1};
    kglNCurve c;
    // With both flags 0, D0 and Dn are used as given; the curve must pass through each point at
    // its parameter and match both end derivatives.
    ASSERT_EQ(c.FitSplineParams(Q.data(), 5, &params, &D0, &Dn, 0, 0), 1);
    for (uint32_t i = 0; i < 5; i++) EXPECT_LT(Gap(PointAt(c, params[i]), Q[i]), 1e-12);
    EXPECT_LT(Gap(Derivative(c, 0), D0), 1e-12);
    EXPECT_LT(Gap(Derivative(c, 1), Dn), 1e-12);
    // Estimates are written back; another parameter count leaves the curve as it was.
    kglVector4 E0{}, En{};
    // With both flags 1, the end derivatives are estimated and written back into E0 and En, with w
    // set to 1.
    ASSERT_EQ(c.FitSplineParams(Q.data(), 5, &params, &E0, &En, 1, 1), 1);
    EXPECT_LT(Gap(Derivative(c, 0), E0), 1e-12);
    EXPECT_EQ(E0.w, 1);
    const std::vector<double> before = Knots(c);
    params.SetCount(4, 0);
    // Four parameters for five points fail and leave the knots unchanged.
    EXPECT_EQ(c.FitSplineParams(Q.data(), 5, &params, &D0, &Dn, 0, 0), 0);
    EXPECT_EQ(Knots(c), before);
    params.SetCount(1, 0);  // one point: no estimate
    EXPECT_EQ(c.FitSplineParams(Q.data(), 1, &params, &D0, &Dn, 1, 0), 0);
}

TEST(kglNCurveFit, SplineOverAScaledRange) {
    std::vector<kglVector4> Q = Helix(6, 0.3);
    kglVector4 D0{1, 0, 0, 1}, Dn{0, 1, 0, 1};
    kglNCurve c;
    // Range 2.0 gives the domain [0, 2], and the given derivatives hold with respect to that
    // range, while D0 itself is left as passed.
    ASSERT_EQ(c.FitSpline(Q.data(), 6, &D0, &Dn, 0, 0, 1, 2.0), 1);
    double t0, t1;
    c.GetDomain(&t0, &t1);
    EXPECT_EQ(t0, 0);
    EXPECT_EQ(t1, 2);
    EXPECT_LT(Gap(Derivative(c, 0), {1, 0, 0, 1}), 1e-12);
    EXPECT_LT(Gap(Derivative(c, 2), {0, 1, 0, 1}), 1e-12);
    EXPECT_LT(Gap(D0, {1, 0, 0, 1}), 1e-15);
    EXPECT_LT(Gap(PointAt(c, 2), Q[5]), 1e-12);
    // Estimated derivatives come back with respect to the scaled range too.
    ASSERT_EQ(c.FitSpline(Q.data(), 6, &D0, &Dn, 1, 1, 1, 2.0), 1);
    EXPECT_LT(Gap(Derivative(c, 0), D0), 1e-12);
    // A single point allows no estimate, so the fit fails.
    EXPECT_EQ(c.FitSpline(Q.data(), 1, &D0, &Dn, 1, 1, 1, 1.0), 0);
}

TEST(kglNCurveFit, InterpolationAndApproximation) {
    std::vector<kglVector4> ten = Helix(10, 0.5);
    // Two points give a degree-1 line and ten give a cubic; every input point must lie on the
    // curve.
    for (auto [count, degree] : {std::pair{2, 1}, std::pair{10, 3}}) {
        kglNCurve c;
        ASSERT_EQ(c.FitInterpolate(ten.data(), count, 1), 1);
        EXPECT_EQ(c.p, degree);
        for (int i = 0; i < count; i++) EXPECT_LT(Closest(c, ten[size_t(i)]), 1e-9);
    }
    kglNCurve three;
    // Asking for degree 4 from three points comes back at degree 2.
    ASSERT_EQ(three.FitApproximate(ten.data(), 3, 4, 1e-3), 1);
    EXPECT_EQ(three.p, 2);
    std::vector<kglVector4> helix = Helix(200, 0.05);
    kglNCurve fit;
    ASSERT_EQ(fit.FitApproximate(helix.data(), 200, 4, 1e-3), 1);
    for (const kglVector4& q : helix) EXPECT_LT(Closest(fit, q), 1e-3);
    // Zero points fail.
    EXPECT_EQ(fit.FitInterpolate(helix.data(), 0, 0), 0);
}

TEST(kglNCurveFit, PointsWithEstimatedEndDerivatives) {
    std::vector<kglVector4> Q = Helix(8, 0.4);
    for (int endFlag : {0, 1}) {
        kglNCurve c;
        ASSERT_EQ(c.FitPoints(&Q[0].x, sizeof(kglVector4), 8, 1, endFlag), 1);
        // Eight points plus two end derivatives make 8 + 2 = 10 control points, whichever end flag
        // is used.
        EXPECT_EQ(c.pol->n + 1, 10);
        for (const kglVector4& q : Q) EXPECT_LT(Closest(c, q), 1e-9);
    }
    kglNCurve single;
    // A single point cannot be fitted.
    EXPECT_EQ(single.FitPoints(&Q[0].x, sizeof(kglVector4), 1, 1, 0), 0);
}

TEST(kglNCurveFit, EndDerivativeEstimates) {
    const gwNLib::point line[2] = {{0, 0, 0}, {3, 0, 0}};
    const double same[2] = {0, 0};
    gwNLib::vector D0, Dn;
    // With both parameters equal, the expected 3e7 is the chord of 3 divided by a step of 1e-7.
    ASSERT_EQ(kglEndDerivativesByParams(2, same, &D0, &Dn, line), 1);
    EXPECT_DOUBLE_EQ(D0.x, 3e7);
    // By chords, the parameter step equals the chord length, so the 3-unit line has derivative 3 /
    // 3 = 1.
    ASSERT_EQ(kglEndDerivativesByChords(2, line, &D0, &Dn), 1);
    EXPECT_DOUBLE_EQ(Dn.x, 1);
    // Three points on a parabola at parameters -1, 0, 1: the estimates are its derivatives.
    const gwNLib::point parabola[3] = {{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}};
    const double u[3] = {-1, 0, 1};
    // On y = x² the slopes are -2 at x = -1 and 2 at x = 1.
    ASSERT_EQ(kglEndDerivativesByParams(3, u, &D0, &Dn, parabola), 1);
    EXPECT_DOUBLE_EQ(D0.y, -2);
    EXPECT_DOUBLE_EQ(Dn.y, 2);
    // A single point gives no estimate by parameters, by chords or through kglEndDerivatives.
    EXPECT_EQ(kglEndDerivativesByParams(1, u, &D0, &Dn, parabola), 0);
    EXPECT_EQ(kglEndDerivativesByChords(1, parabola, &D0, &Dn), 0);
    const kglVector4 one{1, 2, 3, 1};
    EXPECT_EQ(kglEndDerivatives(1, &one, 2, &D0, &Dn), 0);
}

}  // namespace
