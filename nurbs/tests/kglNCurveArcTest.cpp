// kglNCurve circles and arcs built by the in-house record.
#include <gtest/gtest.h>

#include "nurbs/kglNURBS.h"
#include "nurbs/tests/kglNCurveTestData.h"

namespace {

// The in-house record and kglNCurve both build a circle with centre (2, 3, 5) and radius 4; the
// curve must store the record's nine weighted points, its order and its knots.
TEST(kglNCurveArc, CircleStoresTheRecordsPointsAsAnOpenRationalCurve) {
    kglNURBS n;
    ASSERT_EQ(n.SetCircle({2, 3, 5, 1}, 4), 1);
    kglNCurve c;
    ASSERT_EQ(c.SetCircle({2, 3, 5, 1}, 4), 1);
    ASSERT_EQ(c.IsRational(), 1);
    kglFastMesh<kglVector4> pts;
    kglFastMesh<double> knots;
    int order = 0;
    ASSERT_EQ(c.GetArrays(&pts, &knots, &order), 1);
    ASSERT_EQ(pts.GetCount(), 9u);
    EXPECT_EQ(uint32_t(order), n.GetUOrder());
    for (uint32_t i = 0; i < 9; i++) {
        const kglVector4& want = (*n.GetPoints())[i];
        EXPECT_NEAR(pts[i].x, want.x, 1e-12);
        EXPECT_NEAR(pts[i].y, want.y, 1e-12);
        EXPECT_NEAR(pts[i].z, want.z, 1e-12);
        EXPECT_NEAR(pts[i].w, want.w, 1e-12);
    }
    for (uint32_t i = 0; i < knots.GetCount(); i++) EXPECT_EQ(knots[i], (*n.GetUKnots())[i]);
}

TEST(kglNCurveArc, ARefusedPointCountKeepsTheCurve) {
    kglNCurve c;
    ASSERT_EQ(c.SetArc(0, 90, 1, 0, 0), 1);
    // Both builders refuse a point count of ten million, and the quarter arc built before must
    // survive unchanged.
    EXPECT_EQ(c.SetArc(0, 360, 1, 10'000'000, 0), 0);
    EXPECT_EQ(c.SetArcEx(0, 360, 1, 2, 10'000'000), 0);
    ASSERT_EQ(c.IsValid(), 1);
    // pol->n is the index of the last control point, so 2 means the quarter arc's three points.
    EXPECT_EQ(c.pol->n, 2);
}

TEST(kglNCurveArc, ExactArcsOfEveryEighth) {
    // Point counts for sweeps of 45 to 360 degrees in eighths. Each quarter turn adds two points,
    // so 45 and 90 degrees take 3 points and a full circle takes 9.
    const uint32_t counts[8] = {3, 3, 5, 5, 7, 7, 9, 9};
    for (int k = 1; k <= 8; k++) {
        kglNCurve c;
        ASSERT_EQ(c.SetArc(0, 45.0 * k, 2, 0, 0), 1) << k;
        EXPECT_EQ(uint32_t(c.pol->n + 1), counts[k - 1]) << k;
        double a, b;
        c.GetDomain(&a, &b);
        for (int i = 0; i < 50; i++) {
            kglVector4 p = PointAt(c, a + (b - a) * i / 49.0);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-12) << k;
        }
        kglVector4 end = PointAt(c, b);
        EXPECT_NEAR(end.x, 2 * std::cos(k * M_PI / 4), 1e-12) << k;
        EXPECT_NEAR(end.y, 2 * std::sin(k * M_PI / 4), 1e-12) << k;
    }
}

TEST(kglNCurveArc, EllipticalArcAndFailedBuildsLeaveTheCurve) {
    kglNCurve c;
    // With semi-axes 3 and 1, the quarter ends at (0, 1), and the midpoint must satisfy x²/9 + y²
    // = 1.
    ASSERT_EQ(c.SetArcEx(0, 90, 3, 1, 0), 1);
    double a, b;
    c.GetDomain(&a, &b);
    kglVector4 end = PointAt(c, b);
    EXPECT_NEAR(end.x, 0, 1e-12);
    EXPECT_NEAR(end.y, 1, 1e-12);
    kglVector4 mid = PointAt(c, 0.5 * (a + b));
    EXPECT_NEAR(mid.x * mid.x / 9 + mid.y * mid.y, 1, 1e-12);
    kglNCurve kept;
    SetCubic(kept);
    std::vector<double> before = Knots(kept);
    // A NaN start angle or sweep must fail without touching the cubic already stored.
    EXPECT_EQ(kept.SetArc(std::nan(""), 90, 1, 0, 0), 0);
    EXPECT_EQ(kept.SetArcEx(0, std::nan(""), 1, 1, 0), 0);
    EXPECT_EQ(Knots(kept), before);
}

TEST(kglNCurveArc, UnitCircleLengthAndPosition) {
    kglNCurve c;
    ASSERT_EQ(c.SetCircle({0, 0, 0, 1}, 1), 1);
    EXPECT_NEAR(c.GetLength(1e-9), 2 * M_PI, 1e-8);
    double p[3];
    // A quarter of the length along the unit circle from (1, 0) lands at (0, 1).
    ASSERT_EQ(c.PointAtLength(M_PI / 2, p, 1e-9), 1);
    EXPECT_NEAR(p[0], 0, 1e-7);
    EXPECT_NEAR(p[1], 1, 1e-7);
    kglFastMesh<kglVector4> points;
    ASSERT_EQ(c.Tessellate(1e-3, 0, 2, nullptr, &points), 1);
    // Each chord's midpoint may fall inside the circle by less than the 1e-3 tolerance.
    for (uint32_t i = 0; i + 1 < points.GetCount(); i++) {
        double mx = 0.5 * (points[i].x + points[i + 1].x), my = 0.5 * (points[i].y + points[i + 1].y);
        EXPECT_LT(1 - std::hypot(mx, my), 1e-3);
    }
}

TEST(kglNCurveArc, AppendJoinsOrKeepsTheCurve) {
    kglNCurve a, b;
    ASSERT_EQ(a.SetArc(0, 90, 1, 0, 0), 1);
    ASSERT_EQ(b.SetArc(90, 180, 1, 0, 0), 1);
    kglNCurve copy;
    ASSERT_EQ(copy.Append(&b), 1);  // an empty curve becomes a copy
    EXPECT_EQ(Knots(copy), Knots(b));
    // The arc from 0 to 90 degrees joined with the arc from 90 to 180 degrees gives a half circle
    // ending at (-1, 0).
    ASSERT_EQ(a.Append(&b), 1);
    double t0, t1;
    a.GetDomain(&t0, &t1);
    kglVector4 end = PointAt(a, t1);
    EXPECT_NEAR(end.x, -1, 1e-12);
    EXPECT_NEAR(end.y, 0, 1e-12);
    for (int i = 0; i <= 40; i++) {
        kglVector4 p = PointAt(a, t0 + (t1 - t0) * i / 40);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-12);
    }
    // A joined curve that cannot be stored (a point beyond the doubles once the weight is
    // divided out) leaves the curve as it was.
    std::vector<double> before = Knots(a);
    gwNLib::hpoint first = a.pol->Pw[0];
    kglNCurve bad;
    ASSERT_EQ(bad.SetArc(180, 270, 1, 0, 0), 1);
    // Dividing out the weight gives 1e308 / 1e-3 = 1e311, beyond the double range, yet the record
    // itself still passes IsValid.
    bad.pol->Pw[2] = {1e308, 0, 0, 1e-3};
    ASSERT_EQ(bad.IsValid(), 1);
    EXPECT_EQ(a.Append(&bad), 0);
    EXPECT_EQ(Knots(a), before);
    EXPECT_EQ(a.pol->Pw[0].x, first.x);
    EXPECT_EQ(a.IsValid(), 1);
}

}  // namespace
