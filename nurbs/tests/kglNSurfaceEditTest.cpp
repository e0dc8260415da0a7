// kglNSurface editing: the knot clean-up, knot removal by direction, degree elevation,
// reparametrisation, patches, iso-curves, transformation and weight clamping.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

void Point(kglNSurface& s, double u, double v, double* p) {
    ASSERT_EQ(s.Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// Compares two surfaces at a grid of parameters over [u0, u1] x [v0, v1] of each.
void ExpectSameShape(kglNSurface& a, kglNSurface& b, double tol = 1e-10) {
    double a0, a1, a2, a3, b0, b1, b2, b3;
    a.GetDomain(&a0, &a1, &a2, &a3);
    b.GetDomain(&b0, &b1, &b2, &b3);
    for (int i = 0; i <= 6; i++)
        for (int j = 0; j <= 6; j++) {
            double p[3], q[3];
            Point(a, a0 + (a1 - a0) * i / 6, a2 + (a3 - a2) * j / 6, p);
            Point(b, b0 + (b1 - b0) * i / 6, b2 + (b3 - b2) * j / 6, q);
            for (int c = 0; c < 3; c++) EXPECT_NEAR(p[c], q[c], tol) << i << "," << j;
        }
}

// A bicubic whose u knots hold 0.5 once and 0.25 twice, refined from the plain bicubic so that
// all three are removable.
void SetRefined(kglNSurface& s, double scale = 1, double offset = 0) {
    SetBicubic(s, false);
    const double x[3] = {0.25, 0.25, 0.5};
    ASSERT_EQ(N_toosrf(&s, x, 3, 1, &s, &s.ctx), 0);
    for (int32_t i = 0; i <= s.knu->m; i++) s.knu->U[i] = offset + scale * s.knu->U[i];
}

TEST(kglNSurfaceEdit, RemoveKnotsOffersOnlySingleKnots) {
    kglNSurface s, base;
    SetRefined(s);
    SetBicubic(base, false);
    ASSERT_EQ(s.knu->m, 10);
    EXPECT_EQ(s.RemoveKnots(1e-9, 1e-7), 1);
    // 0.5 went; the double 0.25 was not offered.
    ASSERT_EQ(s.knu->m, 9);
    EXPECT_EQ(s.knu->U[4], 0.25);
    EXPECT_EQ(s.knu->U[5], 0.25);
    EXPECT_EQ(s.knu->U[6], 1);
    ExpectSameShape(s, base);
    // The v knot 0.5 shapes the surface and stays.
    EXPECT_EQ(s.knv->m, 8);
    EXPECT_EQ(s.RemoveKnots(1e-9, 1e-7), 0);
}

TEST(kglNSurfaceEdit, RemoveKnotsKeepsTheKnotRangeAndSnapsToTheGrid) {
    kglNSurface s;
    SetBicubic(s, false);
    const double x[1] = {1.0 / 3};
    ASSERT_EQ(N_toosrf(&s, x, 1, 1, &s, &s.ctx), 0);
    s.net->Pw[2][2].z += 0.5;  // the inserted knot now shapes the surface
    for (int32_t i = 0; i <= s.knu->m; i++) s.knu->U[i] = 10 + 10 * s.knu->U[i];
    EXPECT_EQ(s.RemoveKnots(1e-9, 1e-7), 0);
    EXPECT_EQ(s.knu->U[0], 10);
    EXPECT_EQ(s.knu->U[s.knu->m], 20);
    const double snapped = 10 + 10 * (std::floor(1.0 / 3 / 1e-7 + 0.5) * 1e-7);
    EXPECT_NEAR(s.knu->U[4], snapped, 1e-12);
    EXPECT_LT(std::fabs(s.knu->U[4] - 40.0 / 3), 1e-6);

    kglNSurface t;
    SetBicubic(t, false);
    ASSERT_EQ(N_toosrf(&t, x, 1, 1, &t, &t.ctx), 0);
    t.net->Pw[2][2].z += 0.5;
    t.RemoveKnots(1e-9, 1e-13);  // a step below 1e-12 does not round
    EXPECT_EQ(t.knu->U[4], 1.0 / 3);
}

TEST(kglNSurfaceEdit, RemoveKnotsDirRemovesWhatCanGo) {
    for (auto [u, v] : {std::pair{1, 1}, {1, 0}, {0, 1}, {0, 0}}) {
        kglNSurface s, base;
        SetRefined(s);
        SetBicubic(base, false);
        EXPECT_EQ(s.RemoveKnotsDir(1e-9, u, v), 1);
        EXPECT_EQ(s.knu->m, 7) << u << v;  // the refinement is undone whichever way
        ExpectSameShape(s, base);
    }
    kglNSurface empty;
    EXPECT_EQ(empty.RemoveKnotsDir(1e-9, 1, 1), 0);
}

TEST(kglNSurfaceEdit, ElevateDegreeKeepsTheShape) {
    for (int direction : {0, 1}) {
        kglNSurface s, base;
        SetBicubic(s, true);
        SetBicubic(base, true);
        ASSERT_EQ(s.ElevateDegree(1, direction), 1);
        EXPECT_EQ(direction ? s.q : s.p, 4);
        ExpectSameShape(s, base);
    }
}

TEST(kglNSurfaceEdit, ReparametrizeMapsEachDirectionGiven) {
    kglNSurface s;
    SetBicubic(s, false);
    const double u[2] = {2, 4};
    s.ReparametrizeKnots(u, nullptr);
    EXPECT_EQ(s.knu->U[0], 2);
    EXPECT_EQ(s.knu->U[s.knu->m], 4);
    EXPECT_EQ(s.knv->U[4], 0.5);
    kglNSurface empty;
    empty.ReparametrizeKnots(u, u);
    EXPECT_EQ(empty.IsValid(), 0);
}

TEST(kglNSurfaceEdit, ExtractPatchSwapsAndClipsRanges) {
    kglNSurface s, base;
    SetBicubic(s, true);
    SetBicubic(base, true);
    ASSERT_EQ(s.ExtractPatch(0.8, 0.2, -1, 0.6), 1);
    double u0, u1, v0, v1;
    s.GetDomain(&u0, &u1, &v0, &v1);
    EXPECT_DOUBLE_EQ(u0, 0.2);
    EXPECT_DOUBLE_EQ(u1, 0.8);
    EXPECT_DOUBLE_EQ(v0, 0);
    EXPECT_DOUBLE_EQ(v1, 0.6);
    double p[3], q[3];
    Point(s, 0.5, 0.3, p);
    Point(base, 0.5, 0.3, q);
    // The clean-up snaps the inner v knot (5/6 of the new range) to the 1e-7 grid.
    for (int c = 0; c < 3; c++) EXPECT_NEAR(p[c], q[c], 1e-7);

    kglNSurface t;
    SetBicubic(t, false);
    const int32_t m = t.knu->m;
    EXPECT_EQ(t.ExtractPatch(2, 3, 0, 1), 1);  // wholly outside: unchanged
    EXPECT_EQ(t.knu->m, m);
    EXPECT_EQ(t.knu->U[m], 1);
}

TEST(kglNSurfaceEdit, IsoCurvesAreTheSurfaceLines) {
    kglNSurface s;
    SetBicubic(s, true);
    kglNCurve c;
    ASSERT_EQ(s.ExtractIsoCurve(0, 0, &c), 1);  // runs in u at v = V[q]
    for (double t : {0.0, 0.3, 1.0}) {
        double a[3], b[3];
        ASSERT_EQ(c.Evaluate(t, a, nullptr, nullptr), 1);
        Point(s, t, 0, b);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(a[k], b[k], 1e-12);
    }
    ASSERT_EQ(s.ExtractIsoCurve(0.3, 1, &c), 1);  // runs in v at u = 0.3
    for (double t : {0.0, 0.45, 0.7, 1.0}) {
        double a[3], b[3];
        ASSERT_EQ(c.Evaluate(t, a, nullptr, nullptr), 1);
        Point(s, 0.3, t, b);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(a[k], b[k], 1e-12);
    }
    EXPECT_EQ(s.ExtractIsoCurve(0.3, 1, nullptr), 0);
}

TEST(kglNSurfaceEdit, TransformMovesPlainPointsAsStoredAndWeightedOnesInCartesianForm) {
    kglMatrix44 m;
    m.Translate({1, 0, 0, 0});
    kglNSurface s;
    SetBicubic(s, false);
    s.Transform(m);
    EXPECT_EQ(s.net->Pw[2][3].x, 3);
    EXPECT_EQ(s.net->Pw[2][3].w, gwNLib::NL_W0);

    std::vector<kglVector4> p = BicubicPoints(false);
    p[1].w = 0.5;
    const double u[8] = {0, 0, 0, 0, 1, 1, 1, 1}, v[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 4, u, 4, 5, v, 4, 0, 0), 1);
    s.Transform(m);
    EXPECT_DOUBLE_EQ(s.net->Pw[1][0].x, 0.5 * 2);  // Cartesian x 1 moved to 2, weighted again
    EXPECT_DOUBLE_EQ(s.net->Pw[1][0].w, 0.5);
    EXPECT_DOUBLE_EQ(s.net->Pw[2][0].x, 3);  // weight 1
}

TEST(kglNSurfaceEdit, ClampWeightsReplacesOnlyTheWeight) {
    std::vector<kglVector4> p = BicubicPoints(false);
    p[1].w = 20;
    const double u[8] = {0, 0, 0, 0, 1, 1, 1, 1}, v[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    kglNSurface s;
    ASSERT_EQ(s.Set(p.data(), 4, u, 4, 5, v, 4, 0, 0), 1);
    EXPECT_EQ(s.ClampWeights(), 1);
    EXPECT_EQ(s.net->Pw[1][0].w, 10);
    EXPECT_EQ(s.net->Pw[1][0].x, 20);
    SetBicubic(s, false);
    EXPECT_EQ(s.ClampWeights(), 1);
    EXPECT_EQ(s.net->Pw[1][0].w, gwNLib::NL_W0);
    kglNSurface empty;
    EXPECT_EQ(empty.ClampWeights(), 0);
}

}  // namespace
