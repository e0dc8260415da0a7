// Evaluation of kglNSurface: values against the engine's, the normal and its fallback at
// collapsed rows, sides at knots, and the control box.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kglBBox.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

// Compares the first three components of got with want, each within tol; want must hold at least
// three values, because it is read by index without a size check.
void ExpectNear3(const double* got, std::initializer_list<double> want, double tol = 1e-12) {
    auto w = want.begin();
    for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], w[i], tol) << "component " << i;
}

// Euclidean length of a 3-vector, used to confirm that normals and the fallback tangent come back
// with unit length.
double Length(const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// One call asks for every output at (0.3, 0.7) and checks each against fixed values; the weighted
// surface is then asked for only some outputs, so the null ones must be skipped without harm.
TEST(kglNSurfaceEval, BicubicValuesMatchTheEngine) {
    kglNSurface s;
    SetBicubic(s, false);
    double P[3], N[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
    ASSERT_EQ(s.Evaluate(0.3, 0.7, P, N, Su, Sv, Suu, Svv, Suv), 1);
    ExpectNear3(P, {0.9, 2.632, 0.385848});
    ExpectNear3(Su, {3, 0, 2.81928});
    ExpectNear3(Sv, {0, 3.48, -1.90668});
    ExpectNear3(Suu, {0, 0, -1.7328});
    ExpectNear3(Suv, {0, 0, -1.4148});
    ExpectNear3(Svv, {0, 4.8, 8.1792});
    // This equals Sv × Su normalised: (3.48·2.81928, −1.90668·3, −3.48·3) = (9.811, −5.720,
    // −10.44), length about 15.43, giving (0.636, −0.371, −0.677).
    ExpectNear3(N, {0.635998836118094, -0.37079846898109, -0.676767298159205});

    kglNSurface w;
    SetBicubic(w, true);
    ASSERT_EQ(w.Evaluate(0.3, 0.7, P, nullptr, Su, nullptr, nullptr, nullptr, Suv), 1);
    ExpectNear3(P, {0.890994141597213, 2.63499215050607, 0.357405646530269});
    ExpectNear3(Su, {3.07251835142461, -0.0447539390968565, 2.87574995178422});
    ExpectNear3(Suv, {0.308253895117566, 0.334460426946014, -0.162712495098476});
}

// The point must not depend on which other outputs are requested: here none, the normal, or the
// second derivative in the Suu slot.
TEST(kglNSurfaceEval, EachRouteGivesTheSamePoint) {
    kglNSurface s;
    SetBicubic(s, true);
    double a[3], b[3], c[3], n[3];
    ASSERT_EQ(s.Evaluate(0.61, 0.23, a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(s.Evaluate(0.61, 0.23, b, n, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(s.Evaluate(0.61, 0.23, c, nullptr, nullptr, nullptr, n, nullptr, nullptr), 1);
    ExpectNear3(b, {a[0], a[1], a[2]}, 1e-14);
    ExpectNear3(c, {a[0], a[1], a[2]}, 1e-14);
    // With every output null the call still reports success.
    EXPECT_EQ(s.Evaluate(0.5, 0.5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// The expected (0, 0, −1) is checked at corners, edges and inside, so the orientation holds across
// the whole domain and not only in its interior.
TEST(kglNSurfaceEval, PlaneNormalIsSvCrossSu) {
    kglNSurface s;
    SetUnitSquare(s);
    double n[3];
    for (double u : {0.0, 0.4, 1.0})
        for (double v : {0.0, 0.7, 1.0}) {
            ASSERT_EQ(s.Evaluate(u, v, nullptr, n, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
            ExpectNear3(n, {0, 0, -1});
        }
}

// Evaluating at (−3, 7) must give exactly the same bits as (0, 1), with tolerance 0.
TEST(kglNSurfaceEval, ParametersOutsideTheKnotsAreClamped) {
    kglNSurface s;
    SetBicubic(s, false);
    double a[3], b[3];
    ASSERT_EQ(s.Evaluate(-3, 7, a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(s.Evaluate(0, 1, b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    ExpectNear3(a, {b[0], b[1], b[2]}, 0);
    ExpectNear3(b, {0, 4, 0});
}

TEST(kglNSurfaceEval, SidesAtAnInnerKnotFollowTheMiddleOfTheRange) {
    // A v knot of full multiplicity at 0.5 breaks the tangent: at or below the middle of the
    // knot range the span above the knot serves, above it the one below.
    kglNSurface s;
    // Rows j = 0, 1, 2 have y = 0, 1, 3 in both u columns; with order 2 in v, Sv is the slope of y
    // over the chosen span.
    std::vector<kglVector4> p;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 2; i++) p.push_back({double(i), j == 2 ? 3.0 : double(j), 0, 1});
    const double u[4] = {0, 0, 1, 1}, v[5] = {0, 0, 0.5, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 2, u, 2, 3, v, 2, 0, 0), 1);
    double sv[3];
    ASSERT_EQ(s.Evaluate(0, 0.5, nullptr, nullptr, nullptr, sv, nullptr, nullptr, nullptr), 1);
    EXPECT_NEAR(sv[1], 4.0, 1e-12);  // from above: the span (0.5, 1) rising by 2 over 0.5
    // Moving the top of the range to 0.6 puts its middle at 0.3, so v = 0.5 now lies above the
    // middle.
    const double v2[5] = {0, 0, 0.5, 0.6, 0.6};
    ASSERT_EQ(s.Set(p.data(), 2, u, 2, 3, v2, 2, 0, 0), 1);
    ASSERT_EQ(s.Evaluate(0, 0.5, nullptr, nullptr, nullptr, sv, nullptr, nullptr, nullptr), 1);
    EXPECT_NEAR(sv[1], 2.0, 1e-12);  // above the middle 0.3: from below, rising by 1 over 0.5
}

// A bicubic patch whose first u row is collapsed to one point: a pole at u = 0.
void SetPole(kglNSurface& s) {
    // Every point with i = 0 is (0, 0, 1), so S(0, v) is that point for every v and Sv is zero
    // there, which makes Sv × Su vanish.
    std::vector<kglVector4> p;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
            p.push_back(i == 0 ? kglVector4{0, 0, 1, 1} : kglVector4{double(i), double(j) - 1.5, 1 - 0.1 * i * i, 1});
    const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 4, k, 4, 4, k, 4, 0, 0), 1);
}

// At u = 0 the cross product is zero, yet a unit normal must come back, within about 25 degrees
// (dot above 0.9) of the normal at u = 0.01.
TEST(kglNSurfaceEval, CollapsedRowGivesAUnitNormalFromTheFallback) {
    kglNSurface s;
    SetPole(s);
    double n[3], su[3], sv[3];
    for (double v : {0.0, 0.3, 1.0}) {
        ASSERT_EQ(s.Evaluate(0, v, nullptr, n, su, sv, nullptr, nullptr, nullptr), 1) << v;
        EXPECT_NEAR(Length(n), 1.0, 1e-12);
        EXPECT_NEAR(Length(su), 1.0, 1e-12);  // returned normalised by the fallback
        // The normal keeps to the side of the neighbouring normals.
        double m[3];
        ASSERT_EQ(s.Evaluate(0.01, v, nullptr, m, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        EXPECT_GT(n[0] * m[0] + n[1] * m[1] + n[2] * m[2], 0.9) << v;
    }
}

// A default surface fails to evaluate. The box still reports success but ends with min above max
// even after (5, 5, 5) was added, so it is reset rather than grown.
TEST(kglNSurfaceEval, InvalidSurfaceFailsAndBoxIsEmpty) {
    kglNSurface s;
    double p[3];
    EXPECT_EQ(s.Evaluate(0, 0, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    kglBBox box;
    box.AddPoint({5, 5, 5, 1});
    EXPECT_EQ(s.GetBoundingBox(&box), 1);
    EXPECT_GT(box.vMin.x, box.vMax.x);
}

// The expected bounds come from the control points in Cartesian form, not from points sampled on
// the surface.
TEST(kglNSurfaceEval, BoxHoldsTheCartesianControlPoints) {
    kglNSurface s;
    SetBicubic(s, true);
    kglBBox box;
    ASSERT_EQ(s.GetBoundingBox(&box), 1);
    EXPECT_DOUBLE_EQ(box.vMin.x, 0);
    EXPECT_DOUBLE_EQ(box.vMax.x, 3);
    EXPECT_DOUBLE_EQ(box.vMax.y, 4);
    EXPECT_DOUBLE_EQ(box.vMin.z, -1);
    EXPECT_DOUBLE_EQ(box.vMax.z, 3);
}

}  // namespace
