// Closest points, frames, normals, lengths and curve-on-surface directions of kglNURBS.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/tests/kglNURBSTestData.h"

namespace {

void SetUnitCircle(kglNURBS& n, uint32_t steps) {
    ASSERT_EQ(n.SetCircle({0, 0, 0, 1}, 1), 1);
    n.SetCurveSteps(steps);
    n.Prepare();
    ASSERT_EQ(n.bPrepared, 1);
}

void SetLine(kglNURBS& n, kglVector4 a, kglVector4 b) {
    SetCurve(n, {a, b}, {0, 0, 1, 1}, 2);
    n.Prepare();
}

// The plane S(u, v) = (u, v, 0) over [0, 1] x [0, 1].
void SetPlane(kglNURBS& s) {
    std::vector<kglVector4> p{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    std::vector<double> k{0, 0, 1, 1};
    ASSERT_EQ(s.Set(p.data(), k.data(), 2, 2, 2, k.data(), 2), 1);
}

TEST(kglNURBSFrame, LengthOfTheUnitCircleAsAPolyline) {
    kglNURBS n;
    SetUnitCircle(n, 100);
    EXPECT_NEAR(n.GetPolylineLength(), 6.2821450584662735, 1e-9);
    n.Unprepare();
    SetUnitCircle(n, 1000);
    EXPECT_NEAR(n.GetPolylineLength(), 6.283174903702914, 1e-9);
}

TEST(kglNURBSFrame, LengthOfAStraightSegmentAndRefusals) {
    for (uint32_t steps : {1u, 7u, 100u}) {
        kglNURBS n;
        n.SetCurveSteps(steps);
        SetCurve(n, {{0, 0, 0, 1}, {1.5, 2, 0, 1}, {3, 4, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
        n.Prepare();
        EXPECT_NEAR(n.GetPolylineLength(), 5, 1e-12);
    }
    // An unprepared record has no domain or step to walk: nothing is read.
    kglNURBS n, empty;
    SetCurve(n, {{0, 0, 0, 1}, {3, 4, 0, 1}}, {0, 0, 1, 1}, 2);
    EXPECT_EQ(n.GetPolylineLength(), 0);
    EXPECT_EQ(empty.GetPolylineLength(), 0);
    kglVector4 p{7, 7, 7, 7};
    EXPECT_EQ(n.EvaluateFrame(0.5, &p, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(empty.EvaluateFrame(0.5, &p, nullptr, nullptr, nullptr), 0);
    // A prepared surface is no curve to walk.
    kglNURBS surface;
    SetBicubic(surface, false);
    surface.Prepare();
    ASSERT_EQ(surface.bPrepared, 1);
    EXPECT_EQ(surface.GetPolylineLength(), 0);
    EXPECT_EQ(surface.EvaluateFrame(0.5, &p, nullptr, nullptr, nullptr), 0);
    // A parameter that is no number, or no finite one, has no frame on a prepared curve.
    kglNURBS line;
    SetLine(line, {0, 0, 0, 1}, {2, 0, 0, 1});
    for (double t : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(line.EvaluateFrame(t, &p, &p, &p, &p), 0) << t;
        EXPECT_EQ(p.x, 7) << t;
    }
}

TEST(kglNURBSFrame, FrameOfTheCircleTurnsTowardsTheCentre) {
    kglNURBS n;
    SetUnitCircle(n, 100);
    for (int i = 0; i < 400; i++) {
        double t = i / 399.0;
        kglVector4 P, T, N, B;
        ASSERT_EQ(n.EvaluateFrame(t, &P, &T, &N, &B), 1);
        ExpectNear3(B, 0, 0, 1, 1e-12);
        kglVector4 toCentre = -P;
        toCentre.Normalize();
        EXPECT_GT(kglVec3Dot(N, toCentre), std::cos(0.25 * M_PI / 180)) << t;
        EXPECT_NEAR(kglLength3(T), 1, 1e-12);
        EXPECT_GT(T.x * -P.y + T.y * P.x, 0.99);  // counter-clockwise travel
        EXPECT_NEAR(kglLength3(P), 1, 1e-12);
    }
}

TEST(kglNURBSFrame, FrameOfStraightLines) {
    kglNURBS x, z;
    SetLine(x, {0, 0, 0, 1}, {2, 0, 0, 1});
    kglVector4 T, N, B;
    ASSERT_EQ(x.EvaluateFrame(0.5, nullptr, &T, &N, &B), 1);
    ExpectNear3(T, 1, 0, 0);
    ExpectNear3(N, 0, 0, 1);
    ExpectNear3(B, 0, -1, 0);
    SetLine(z, {0, 0, 0, 1}, {0, 0, 2, 1});
    ASSERT_EQ(z.EvaluateFrame(1.0, nullptr, &T, &N, &B), 1);  // the backward difference at the end
    ExpectNear3(T, 0, 0, 1);
    ExpectNear3(N, 1, 0, 0);
    ExpectNear3(B, 0, 1, 0);
}

TEST(kglNURBSFrame, FrameNearTheStartUsesTheFirstLeg) {
    // A quarter circle from (1, 0) to (0, 1): at its very start the curve behind is the first leg.
    kglNURBS n;
    ASSERT_EQ(n.SetArc(0, 90, 1, 0, 0), 1);
    n.Prepare();
    kglVector4 P, T, N, B;
    ASSERT_EQ(n.EvaluateFrame(0, &P, &T, &N, &B), 1);
    ExpectNear3(P, 1, 0, 0);
    ExpectNear3(B, 0, 0, 1);
    EXPECT_GT(-N.x, 0.99);
}

TEST(kglNURBSFrame, NormalOfThePlane) {
    kglNURBS s;
    SetPlane(s);
    kglVector4 n{5, 5, 5, 5};
    EXPECT_EQ(s.EvaluateNormal(0.5, 0.5, &n), 0);  // not prepared
    EXPECT_EQ(n, (kglVector4{0, 0, 0, 1}));
    s.Prepare();
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 1.0}) {
            ASSERT_EQ(s.EvaluateNormal(u, v, &n), 1);
            ExpectNear3(n, 0, 0, -1);
        }
}

TEST(kglNURBSFrame, NormalOfACurvedSurfaceAcrossKnots) {
    kglNURBS s;
    SetBicubic(s, true);
    s.Prepare();
    kglVector4 n, a, b, c;
    // Near the top of the v range the offset turns back across the inner knot at 0.5.
    ASSERT_EQ(s.EvaluateNormal(0.3, 0.9995, &n), 1);
    s.EvaluateSurfacePoint(0.3, 0.9995, &a);
    s.EvaluateSurfacePoint(0.3 + 1e-6, 0.9995, &b);
    s.EvaluateSurfacePoint(0.3, 0.9995 - 1e-6, &c);
    kglVector4 du = b - a, dv = a - c;
    EXPECT_NEAR(kglVec3Dot(n, du) / kglLength3(du), 0, 2e-3);
    EXPECT_NEAR(kglVec3Dot(n, dv) / kglLength3(dv), 0, 2e-3);
}

TEST(kglNURBSFrame, CurveOnSurfaceTangent) {
    kglNURBS s, c;
    SetPlane(s);
    SetCurve(c, {{0.1, 0.1, 0, 1}, {0.9, 0.5, 0, 1}}, {0, 0, 1, 1}, 2);
    kglVector4 d;
    ASSERT_EQ(s.CurveOnSurfaceTangent(c, 0.5, &d), 1);
    ExpectNear3(d, 0.8 / std::hypot(0.8, 0.4), 0.4 / std::hypot(0.8, 0.4), 0);
    EXPECT_EQ(s.bPrepared, 0);
    EXPECT_EQ(c.bPrepared, 0);
    c.Prepare();
    s.Prepare();
    ASSERT_EQ(s.CurveOnSurfaceTangent(c, 1.0, &d), 1);
    EXPECT_EQ(s.bPrepared, 1);
    EXPECT_EQ(c.bPrepared, 1);
    s.Unprepare();
    c.Unprepare();

    // A curve or surface that cannot be prepared gives no direction.
    kglNURBS broken, empty;
    SetCurve(broken, {{0, 0, 0, 1}, {1, 1, 0, 1}}, {0, 0, 1, 1}, 2);
    broken.GetUKnots()->SetCount(3, 0);
    EXPECT_EQ(s.CurveOnSurfaceTangent(broken, 0.5, &d), 0);
    EXPECT_EQ(s.CurveOnSurfaceTangent(empty, 0.5, &d), 0);
    kglNURBS badSurface;
    SetPlane(badSurface);
    badSurface.pVKnots->SetCount(3, 0);
    EXPECT_EQ(badSurface.CurveOnSurfaceTangent(c, 0.5, &d), 0);
    EXPECT_EQ(c.CurveOnSurfaceTangent(c, 0.5, &d), 0);
    EXPECT_EQ(s.CurveOnSurfaceTangent(badSurface, 0.5, &d), 0);
}

TEST(kglNURBSFrame, ClosestPointOnTheCircle) {
    kglNURBS n;
    ASSERT_EQ(n.SetCircle({0, 0, 0, 1}, 1), 1);
    double t = -1, d = -1;
    kglVector4 q;
    ASSERT_EQ(n.FindClosestPoint({0, 2, 0, 1}, 1e-6, &t, &d, &q), 1);
    EXPECT_NEAR(t, 0.25, 1e-9);
    EXPECT_NEAR(d, 1, 1e-12);
    ExpectNear3(q, 0, 1, 0, 1e-12);
    EXPECT_EQ(q.w, 1);
    // A point off the plane and between the quarter points.
    ASSERT_EQ(n.FindClosestPoint({-3, -3, 4, 1}, 1e-6, &t, &d, nullptr), 1);
    EXPECT_NEAR(d, std::hypot(3 * std::sqrt(2.0) - 1, 4), 1e-9);
    EXPECT_NEAR(t, 0.625, 1e-9);

    // A curve whose closest point is an end.
    kglNURBS line;
    SetCurve(line, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    ASSERT_EQ(line.FindClosestPoint({3, 1, 0, 1}, 1e-6, &t, &d, &q), 1);
    EXPECT_NEAR(t, 1, 1e-12);
    ExpectNear3(q, 2, 0, 0);

    kglNURBS empty;
    EXPECT_EQ(empty.FindClosestPoint({0, 0, 0, 1}, 1e-6, &t, &d, &q), 0);
    EXPECT_EQ(n.FindClosestPoint({NAN, 0, 0, 1}, 1e-6, &t, &d, &q), 0);
}

}  // namespace
