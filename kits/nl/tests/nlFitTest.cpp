// Fits and compatible sets of the numerics kit: parameters, basis values, interpolation with
// and without end derivatives, approximation within a tolerance, record parts, and curve sets
// brought onto one degree and knot vector.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"
#include "kits/nl/tests/nlTestPoints.h"

namespace {

using gwNLib::point;

using Context = kglNLibScope;

point At(const gwNLib::curve& c, double t, int order = 0) {
    gwNLib::vector d[3];
    // N_curder fills d[0..order], so order must be at most 2. Its status is not checked here.
    N_curder(&c, t, 2, order, d);
    return d[order];
}

std::vector<point> Helix(int count) {
    std::vector<point> q;
    for (int i = 0; i < count; i++) {
        // A unit-radius helix rising 0.1 per radian, sampled every 0.05.
        double t = 0.05 * i;
        q.push_back({std::cos(t), std::sin(t), 0.1 * t});
    }
    return q;
}

TEST(nlFit, ParametersByCode) {
    // The chords are 1, 4 and 0 (the last two points coincide).
    const point Q[4] = {{0, 0, 0}, {1, 0, 0}, {1, 4, 0}, {1, 4, 0}};
    double u[4];
    struct Case {
        int code;
        std::vector<double> want;
    };
    // Code 1 is uniform. Code 2 divides cumulative chords by 5: 0, 0.2, 1, 1. Code 3 uses
    // square-root chords 1, 2, 0 over a total of 3: 0, 1/3, 1, 1.
    for (const Case& c : {Case{1, {0, 1 / 3.0, 2 / 3.0, 1}}, Case{2, {0, 0.2, 1, 1}}, Case{3, {0, 1 / 3.0, 1, 1}}}) {
        ASSERT_EQ(N_fitcpa(Q, 3, 1, c.code, u), 0);
        for (int k = 0; k < 4; k++) EXPECT_NEAR(u[k], c.want[size_t(k)], 1e-15) << c.code << " " << k;
    }
    // With the normalising flag 0 the cumulative length is kept: 1 + 4 = 5.
    ASSERT_EQ(N_fitcpa(Q, 3, 0, 2, u), 0);  // raw chord lengths
    EXPECT_DOUBLE_EQ(u[2], 5);
    const point same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    ASSERT_EQ(N_fitcpa(same, 2, 1, 2, u), 0);  // no length: uniform
    EXPECT_DOUBLE_EQ(u[1], 0.5);
    // An unknown code fails and leaves NL_ERR_METHOD for E_geterr.
    EXPECT_NE(N_fitcpa(Q, 3, 1, 4, u), 0);
    const char* tag;
    EXPECT_EQ(E_geterr(&tag), gwNLib::NL_ERR_METHOD);
}

TEST(nlFit, BasisValuesFromEitherSideOfAKnot) {
    double U[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // Nine knots, so the last index is 8.
    gwNLib::knotvector knt{8, U};
    double N[4];
    int32_t first;
    // Side 1 takes the span ending at 0.5, whose functions start at index 0. Side 2 takes the span
    // starting there, whose functions start at index 1.
    ASSERT_EQ(N_kntalb(&knt, 3, 0.5, 1, &first, N), 0);
    EXPECT_EQ(first, 0);
    EXPECT_DOUBLE_EQ(N[0], 0);  // the function that ends at the knot
    EXPECT_DOUBLE_EQ(N[1] + N[2] + N[3], 1);
    ASSERT_EQ(N_kntalb(&knt, 3, 0.5, 2, &first, N), 0);
    EXPECT_EQ(first, 1);
    EXPECT_DOUBLE_EQ(N[3], 0);  // the function that starts there
}

TEST(nlFit, GlobalInterpolationPassesThroughThePoints) {
    Context c;
    std::vector<point> Q = Helix(40);
    for (int code : {1, 2, 3}) {
        gwNLib::curve fit;
        ASSERT_EQ(N_fitgci(Q.data(), 39, 3, code, &fit, &c.ctx), 0);
        ASSERT_EQ(N_igscsk(&fit), 0);
        std::vector<double> u(40);
        // Parameters are recomputed with the same code, normalised, to check that every point is
        // hit.
        N_fitcpa(Q.data(), 39, 1, code, u.data());
        for (int k = 0; k < 40; k++) EXPECT_LT(Gap(At(fit, u[size_t(k)]), Q[size_t(k)]), 1e-12);
    }
    gwNLib::curve line;  // the degree never exceeds what the points carry
    // Two points yield a degree 1 curve although degree 3 was asked for.
    ASSERT_EQ(N_fitgci(Q.data(), 1, 3, 2, &line, &c.ctx), 0);
    EXPECT_EQ(line.p, 1);
    // A single point is refused.
    EXPECT_NE(N_fitgci(Q.data(), 0, 3, 2, &line, &c.ctx), 0);
}

TEST(nlFit, EndDerivativesAreMet) {
    Context c;
    std::vector<point> Q = Helix(12);
    const gwNLib::vector D0{0, 2, 0}, Dn{-1, 0, 0.5};
    std::vector<double> u(12);
    ASSERT_EQ(N_fitcpa(Q.data(), 11, 1, 2, u.data()), 0);
    for (int p : {2, 3}) {
        std::vector<double> U(size_t(11 + p + 4));
        // Two end derivatives add two control points: n = 11 + 2 = 13. The last knot index is
        // therefore 13 + p + 1 = 11 + p + 3, and U holds one more entry.
        gwNLib::knotvector knt{11 + p + 3, U.data()};
        ASSERT_EQ(N_fitknd(u.data(), 11, p, &knt), 0);
        gwNLib::curve fit;
        ASSERT_EQ(N_fitcdu(Q.data(), 11, 1, u.data(), &knt, p, &D0, &Dn, &fit, &c.ctx), 0);
        EXPECT_EQ(fit.pol->n, 13);
        for (int k = 0; k < 12; k++) EXPECT_LT(Gap(At(fit, u[size_t(k)]), Q[size_t(k)]), 1e-12) << p;
        EXPECT_LT(Gap(At(fit, 0, 1), D0), 1e-12);
        EXPECT_LT(Gap(At(fit, 1, 1), Dn), 1e-12);
    }
    gwNLib::curve single;  // one span: the Bezier of the two points and derivatives
    ASSERT_EQ(N_fitcsp(Q.data(), 1, &D0, &Dn, 2, &single, &c.ctx), 0);
    EXPECT_EQ(single.pol->n, 3);
    // A cubic Bezier on [0, 1] starts with derivative 3(P1 - P0), so P1 = Q0 + D0 / 3, and y gains
    // 2/3.
    EXPECT_NEAR(single.pol->Pw[1].y, Q[0].y + 2 / 3.0, 1e-15);
    // Fewer than two points is refused.
    EXPECT_NE(N_fitcsp(Q.data(), 0, &D0, &Dn, 2, &single, &c.ctx), 0);
}

TEST(nlFit, ApproximationStaysWithinItsTolerance) {
    Context c;
    std::vector<point> Q = Helix(200);
    gwNLib::curve fit;
    ASSERT_EQ(N_fitcae(Q.data(), 199, 0, 3, 3, 1e-3, 1, &fit, &c.ctx), 0);
    EXPECT_EQ(fit.p, 3);
    // Fewer than 100 control points for 200 points: the fit reduces rather than interpolates.
    EXPECT_LT(fit.pol->n, 100);
    // Each point against a fine sampling of the curve.
    for (const point& q : Q) {
        double best = HUGE_VAL;
        // 20001 samples, so a point's distance to the curve is judged within the sampling step.
        for (int s = 0; s <= 20000; s++) best = std::min(best, Gap(At(fit, s / 20000.0), q));
        EXPECT_LT(best, 1e-3);
    }
    gwNLib::curve three;  // as many points as the segment holds: through them
    ASSERT_EQ(N_fitcae(Q.data(), 2, 0, 2, 2, 1e-3, 1, &three, &c.ctx), 0);
    EXPECT_EQ(three.p, 2);
    // Three points with degree 2 fill one quadratic segment, whose end meets Q[2].
    EXPECT_LT(Gap(At(three, 1), Q[2]), 1e-14);
}

TEST(nlFit, RecordPartsRefuseAnInconsistentRecord) {
    Context c;
    gwNLib::curve made;
    // Degree 3 with last point index 3 needs last knot index 3 + 3 + 1 = 7, so 6 is refused.
    EXPECT_NE(U_curchk(&made, 3, 3, 6, &c.ctx), 0);
    ASSERT_EQ(U_curchk(&made, 3, 3, 7, &c.ctx), 0);
    gwNLib::polygon* pol;
    gwNLib::knotvector* knt;
    ASSERT_EQ(U_curppk(&pol, &knt, &c.ctx), 0);
    gwNLib::hpoint P[3] = {{0, 0, 0, gwNLib::NL_W0}, {1, 1, 0, gwNLib::NL_W0}, {2, 0, 0, gwNLib::NL_W0}};
    double U[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(U_makpl1(P, 2, pol), 0);
    ASSERT_EQ(U_makknt(U, 4, knt), 0);
    gwNLib::curve out = made;
    // Three points of degree 2 need last knot index 5, so 4 is refused, and out keeps its old
    // polygon.
    EXPECT_NE(U_curcmp(pol, 2, knt, &out, &c.ctx), 0);
    EXPECT_EQ(out.pol, made.pol);  // unchanged
    ASSERT_EQ(U_makknt(U, 5, knt), 0);
    ASSERT_EQ(U_curcmp(pol, 2, knt, &out, &c.ctx), 0);
    EXPECT_NE(out.pol->Pw, P);  // a copy
    // The quadratic Bezier at 0.5 weighs the points 1/4, 1/2, 1/4: y = 0.5 · 1 = 0.5.
    EXPECT_DOUBLE_EQ(At(out, 0.5).y, 0.5);
}

TEST(nlFit, CompatibleSetsKeepEveryShape) {
    Context c;
    std::vector<point> Q = Helix(9), R = Helix(5);
    gwNLib::curve set[3];
    ASSERT_EQ(N_fitgci(Q.data(), 8, 3, 2, &set[0], &c.ctx), 0);
    ASSERT_EQ(N_fitgci(R.data(), 4, 2, 1, &set[1], &c.ctx), 0);
    ASSERT_EQ(N_fitgci(R.data(), 1, 1, 1, &set[2], &c.ctx), 0);
    const gwNLib::curve before[3] = {set[0], set[1], set[2]};
    // The second argument is the last index of the set. The degrees 3, 2 and 1 are all raised to 3
    // on one merged knot vector.
    ASSERT_EQ(N_toocco(set, 2, &c.ctx), 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(set[i].p, 3);
        EXPECT_EQ(set[i].pol->n, set[0].pol->n);
        for (int32_t k = 0; k <= set[0].knt->m; k++) EXPECT_EQ(set[i].knt->U[k], set[0].knt->U[k]);
        // Each curve is compared with its own copy from before the change, so the shape must be
        // kept to 1e-12.
        for (int s = 0; s <= 100; s++) EXPECT_LT(Gap(At(set[i], s / 100.0), At(before[i], s / 100.0)), 1e-12);
    }
    gwNLib::curve thin[3] = {before[0], before[1], before[2]};
    // The tolerance form may drop knots, giving fewer control points than the exact merge, with
    // every curve staying within 1e-2.
    ASSERT_EQ(N_tooacc(thin, 2, 1e-2, &c.ctx), 0);
    EXPECT_LT(thin[0].pol->n, set[0].pol->n);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(thin[i].pol->n, thin[0].pol->n);
        for (int s = 0; s <= 100; s++) EXPECT_LE(Gap(At(thin[i], s / 100.0), At(before[i], s / 100.0)), 1e-2);
    }
    double shifted[] = {2, 2, 3, 3};  // another range: refused without the tolerance form
    gwNLib::hpoint pts[2] = {{0, 0, 0, gwNLib::NL_W0}, {1, 0, 0, gwNLib::NL_W0}};
    gwNLib::polygon pol{1, pts};
    gwNLib::knotvector knt{3, shifted};
    // The second curve is degree 1 on [2, 3], so its range differs from [0, 1].
    gwNLib::curve pair[2] = {before[2], {&pol, 1, &knt}};
    EXPECT_NE(N_toocco(pair, 1, &c.ctx), 0);
}

}  // namespace
