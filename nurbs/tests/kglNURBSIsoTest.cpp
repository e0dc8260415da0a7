// kglNURBS lines sampled span by span: iso-lines, curves mapped onto surfaces and curve
// tessellation, with and without the kit's chord tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/tests/kglNURBSRecordingCallback.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

void SetOneSpanBicubic(kglNURBS& n, const std::vector<double>& u = {0, 0, 0, 0, 1, 1, 1, 1}) {
    const uint32_t nu = uint32_t(u.size()) - 4;
    std::vector<kglVector4> p;
    for (int j = 0; j < 4; j++)
        for (uint32_t i = 0; i < nu; i++) p.push_back({double(i), double(j), double((i + j) % 2), 1});
    const double v[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(n.Set(p.data(), u.data(), 4, nu, 4, v, 4), 1);
}

// A parameter-space line from a to b as an order-2 curve.
void SetUvLine(kglNURBS& c, kglVector2 a, kglVector2 b) {
    SetCurve(c, {{a.x, a.y, 0, 1}, {b.x, b.y, 0, 1}}, {0, 0, 1, 1}, 2);
}

TEST(kglNURBSIso, IsoLineOnAOneSpanBicubicHas102Vertices) {
    kglNURBS n;
    kglNURBSRecordingCallback rec;
    n.SetDrawCallback(&rec);
    SetOneSpanBicubic(n);
    EXPECT_EQ(n.DrawIsoLine(0.5, 0), 0);  // not prepared
    n.Prepare();
    ASSERT_EQ(n.DrawIsoLine(0.5, 0), 1);
    ASSERT_EQ(n.DrawIsoLine(0.25, 1), 1);
    ASSERT_EQ(rec.primitives.size(), 2u);
    EXPECT_EQ(rec.primitives[0].vertices.size(), 102u);
    EXPECT_EQ(rec.primitives[1].vertices.size(), 102u);
    kglVector4 p;
    n.EvaluateSurfacePoint(0.25, 37 / 101.0, &p);  // 101 samples of the span, then its end
    ExpectNear3(rec.primitives[1].vertices[37], p.x, p.y, p.z);
}

TEST(kglNURBSIso, CurveRecordsHaveNoIsoLines) {
    kglNURBS c;
    kglNURBSRecordingCallback rec;
    c.SetDrawCallback(&rec);
    SetCurve(c, CubicPoints(), kCubicKnots, 4);
    c.Prepare();
    EXPECT_EQ(c.DrawIsoLine(0.5, 1), 0);
    EXPECT_EQ(c.DrawIsoLineRange(0.5, 0, 0, 1), 0);
    EXPECT_TRUE(rec.primitives.empty());
}

TEST(kglNURBSIso, RangeStartsAtFromAndEndsAtTo) {
    kglNURBS n;
    kglNURBSRecordingCallback rec;
    n.SetDrawCallback(&rec);
    SetOneSpanBicubic(n, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    n.Prepare();
    ASSERT_EQ(n.DrawIsoLineRange(0.3, 0, 0.2, 0.7), 1);
    const auto& v = rec.primitives.at(0).vertices;
    kglVector4 a, b, k;
    n.EvaluateSurfacePoint(0.2, 0.3, &a);
    n.EvaluateSurfacePoint(0.7, 0.3, &b);
    n.EvaluateSurfacePoint(0.5, 0.3, &k);
    ExpectNear3(v.front(), a.x, a.y, a.z);
    ExpectNear3(v.back(), b.x, b.y, b.z);
    // Each of the two spans gets 51 samples, clipped: the knot 0.5 is one of them.
    ASSERT_EQ(v.size(), 103u);
    ExpectNear3(v[51], k.x, k.y, k.z);
}

TEST(kglNURBSIso, DoubleInnerKnotLeavesItsEmptySpanWithoutSamples) {
    kglNURBS n;
    kglNURBSRecordingCallback rec;
    n.SetDrawCallback(&rec);
    SetOneSpanBicubic(n, {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1});
    n.Prepare();
    ASSERT_EQ(n.DrawIsoLine(0.5, 0), 1);
    // Three spans share the steps (34 each); the empty one adds none.
    EXPECT_EQ(rec.primitives.at(0).vertices.size(), 69u);
}

TEST(kglNURBSIso, CurveOnSurfaceIsDrawnAndMappedWithClampedParameters) {
    kglNURBS s, c;
    kglNURBSRecordingCallback rec;
    s.SetDrawCallback(&rec);
    SetBicubic(s, false);
    SetUvLine(c, {-0.5, 0.2}, {0.8, 0.9});
    EXPECT_EQ(s.DrawCurveOnSurface(c), 0);  // surface not prepared
    s.Prepare();
    ASSERT_EQ(s.DrawCurveOnSurface(c), 1);
    EXPECT_EQ(c.bPrepared, 0);
    ASSERT_EQ(rec.primitives.size(), 1u);
    const auto& v = rec.primitives[0].vertices;
    ASSERT_EQ(v.size(), 102u);  // the line's 101 steps (a multiple of its one segment) and its end
    kglVector4 start, end;
    s.EvaluateSurfacePoint(0, 0.2, &start);  // u = -0.5 is clamped onto the domain
    s.EvaluateSurfacePoint(0.8, 0.9, &end);
    ExpectNear3(v.front(), start.x, start.y, start.z);
    ExpectNear3(v.back(), end.x, end.y, end.z);

    kglFastMesh<kglVector4> mapped;
    mapped.Append({7, 7, 7, 1});
    ASSERT_EQ(s.MapCurveOnSurface(c, &mapped), 1);
    // Appended after what was there: the line's steps (raised again by this Prepare) and its end.
    ASSERT_EQ(mapped.GetCount(), 1 + c.GetCurveSteps() + 1);
    ExpectNear3(mapped[1], start.x, start.y, start.z);
    ExpectNear3(mapped[mapped.GetCount() - 1], end.x, end.y, end.z);
    EXPECT_EQ(mapped[1].w, 1.0);
}

TEST(kglNURBSIso, CurveOnSurfaceRefusesWrongKindsAndDegenerateCurves) {
    kglNURBS s, c, other;
    kglNURBSRecordingCallback rec;
    s.SetDrawCallback(&rec);
    SetBicubic(s, false);
    SetBicubic(other, false);
    s.Prepare();
    kglFastMesh<kglVector4> mapped;
    EXPECT_EQ(s.DrawCurveOnSurface(other), 0);  // a surface is no parameter curve
    EXPECT_EQ(s.MapCurveOnSurface(other, &mapped), 0);
    SetUvLine(c, {0.3, 0.3}, {0.3, 0.3});
    EXPECT_EQ(s.DrawCurveOnSurface(c), 0);
    EXPECT_TRUE(rec.primitives.empty());
    SetUvLine(c, {0.3, 0.3}, {0.6, 0.3});
    c.Prepare();
    EXPECT_EQ(c.MapCurveOnSurface(s, &mapped), 0);  // a curve has no surface to map onto
    EXPECT_EQ(mapped.GetCount(), 0u);
}

TEST(kglNURBSIso, PolylineTessellatesInto106Points) {
    kglNURBS c;
    SetCurve(c, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}}, {0, 0, 1, 2, 3, 3}, 2);
    kglFastMesh<kglVector4> points;
    EXPECT_EQ(c.TessellateCurve(&points), 0);  // not prepared
    c.Prepare();
    EXPECT_EQ(c.GetCurveSteps(), 102u);  // raised to a multiple of the segments
    ASSERT_EQ(c.TessellateCurve(&points), 1);
    // Three segments of 102 / 3 + 1 = 35 samples, and the last point.
    ASSERT_EQ(points.GetCount(), 106u);
    ExpectNear3(points[35], 1, 0, 0);
    ExpectNear3(points[105], 2, 1, 0);
}

TEST(kglNURBSIso, SurfaceRecordIsNotTessellatedAsACurve) {
    kglNURBS s;
    SetBicubic(s, false);
    s.Prepare();
    kglFastMesh<kglVector4> points;
    EXPECT_EQ(s.TessellateCurve(&points), 0);
    EXPECT_EQ(points.GetCount(), 0u);
}

TEST(kglNURBSIso, KitChordToleranceKeepsEveryChordOnTheCircle) {
    kglNURBS c;
    ASSERT_EQ(c.SetCircle({0, 0, 0, 1}, 1), 1);
    double tol = 1e-3;
    c.pKitChordTolerance = &tol;
    c.Prepare();
    kglFastMesh<kglVector4> points;
    points.Append({5, 5, 5, 1});  // replaced, not appended to
    ASSERT_EQ(c.TessellateCurve(&points), 1);
    ASSERT_GT(points.GetCount(), 10u);
    ExpectNear3(points[0], 1, 0, 0, 1e-12);
    ExpectNear3(points[points.GetCount() - 1], 1, 0, 0, 1e-12);
    for (uint32_t i = 0; i < points.GetCount(); i++) {
        EXPECT_NEAR(std::hypot(points[i].x, points[i].y), 1, 1e-12);
        if (i == 0) continue;
        const double mx = 0.5 * (points[i - 1].x + points[i].x), my = 0.5 * (points[i - 1].y + points[i].y);
        EXPECT_LE(1 - std::hypot(mx, my), 1e-3) << i;
    }
}

TEST(kglNURBSIso, StepPointsFallAtEqualParameterStepsFromStartToEnd) {
    // The quadratic (t, t^2) over [0, 2] in the plane z = 0, and its closed periodic form.
    kglNURBS c;
    SetCurve(c, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 4, 0, 1}}, {0, 0, 0, 2, 2, 2}, 3);
    kglFastMesh<kglVector4> points;
    EXPECT_EQ(c.GetStepPoints(&points), 0);  // not prepared
    c.SetCurveSteps(4);
    c.Prepare();
    points.Append({9, 9, 9, 9});  // replaced, not appended to
    ASSERT_EQ(c.GetStepPoints(&points), 1);
    ASSERT_EQ(points.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; i++) {
        const double t = 0.5 * i;
        ExpectNear3(points[i], t, t * t, 0, 1e-12);
        EXPECT_EQ(points[i].w, 1);
    }
    c.Unprepare();

    kglNURBS ring;
    ASSERT_EQ(ring.SetCircle({0, 0, 0, 1}, 2), 1);
    ring.SetCurveSteps(7);
    ring.Prepare();
    ASSERT_EQ(ring.GetStepPoints(&points), 1);
    ASSERT_EQ(points.GetCount(), 8u);
    for (const kglVector4& p : points) EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-12);
    ExpectNear3(points[7], points[0].x, points[0].y, 0, 1e-12);
}

TEST(kglNURBSIso, StepPointsOfAPolylineLandOnItsVerticesAndRefuseSurfaces) {
    kglNURBS c;
    SetCurve(c, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, {0, 0, 1, 2, 2}, 2);
    c.SetCurveSteps(3);
    c.Prepare();  // raised to 4, a multiple of the two segments
    kglFastMesh<kglVector4> points;
    ASSERT_EQ(c.GetStepPoints(&points), 1);
    ASSERT_EQ(points.GetCount(), 5u);
    ExpectNear3(points[2], 1, 0, 0, 1e-12);
    ExpectNear3(points[4], 1, 1, 0, 1e-12);

    kglNURBS s;
    SetBicubic(s, false);
    s.Prepare();
    EXPECT_EQ(s.GetStepPoints(&points), 0);
}

TEST(kglNURBSIso, StepPointsThroughTheKitKeepTheCircleWithinTheChordTolerance) {
    kglNURBS c;
    ASSERT_EQ(c.SetCircle({0, 0, 0, 1}, 1), 1);
    double tol = 1e-3;
    c.pKitChordTolerance = &tol;
    c.Prepare();
    kglFastMesh<kglVector4> points;
    ASSERT_EQ(c.GetStepPoints(&points), 1);
    ASSERT_GT(points.GetCount(), 10u);
    for (uint32_t i = 1; i < points.GetCount(); i++) {
        const double mx = 0.5 * (points[i - 1].x + points[i].x), my = 0.5 * (points[i - 1].y + points[i].y);
        EXPECT_LE(1 - std::hypot(mx, my), 1e-3) << i;
    }
}

}  // namespace
