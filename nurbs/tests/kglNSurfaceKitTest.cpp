// kglNSurface queries through the geometry kit on the unit plane and the dome, and the
// parameter-domain border tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/kglDomainEdge.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

// The dome: biquadratic Bezier, x = 2u - 1, y = 2v - 1, the middle control point at height 2.
void SetDome(kglNSurface& s) {
    // Control points lie at x = i − 1, y = j − 1, with z = 2 only at the centre. The centre basis
    // value at 0.5 is 0.5 in each direction, so the top of the surface is 2 · 0.25 = 0.5.
    std::vector<kglVector4> p;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) p.push_back({i - 1.0, j - 1.0, i == 1 && j == 1 ? 2.0 : 0.0, 1});
    const double k[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 3, k, 3, 3, k, 3, 0, 0), 1);
}

// A polyline through the points, parameters 0, 1, 2, ...
void SetPolyline(kglNCurve& c, std::vector<kglVector4> pts) {
    // Knots {0, 0, 1, …, n−1, n−1} make an order-2 curve with point i at parameter i; two points
    // give {0, 0, 1, 1}.
    std::vector<double> k{0};
    for (size_t i = 0; i < pts.size(); i++) k.push_back(double(i));
    k.push_back(double(pts.size() - 1));
    ASSERT_EQ(c.Set(pts.data(), uint32_t(pts.size()), k.data(), 2, 0), 1);
}

// Evaluates at the lower end of the domain; the success flag is ignored, so an invalid curve
// leaves p unset.
kglVector4 Start(kglNCurve& c) {
    double t0, t1, p[3];
    c.GetDomain(&t0, &t1);
    c.Evaluate(t0, p, nullptr, nullptr);
    return {p[0], p[1], p[2], 1};
}

kglVector4 End(kglNCurve& c) {
    double t0, t1, p[3];
    c.GetDomain(&t0, &t1);
    c.Evaluate(t1, p, nullptr, nullptr);
    return {p[0], p[1], p[2], 1};
}

// line holds a point and a direction: five steps of (0, 0, −1) from z = 5 reach the plane z = 0 at
// uv (0.3, 0.4), so t = 5.
TEST(kglNSurfaceKit, UnitPlaneLineCrossingAndOffsets) {
    kglNSurface plane;
    SetUnitSquare(plane);
    const kglVector4 line[2] = {{0.3, 0.4, 5, 1}, {0, 0, -1, 1}};
    double t = -1, uv[2] = {-1, -1};
    ASSERT_EQ(plane.IntersectLine(line, 1e-9, &t, uv), 1);
    EXPECT_NEAR(t, 5, 1e-9);
    EXPECT_NEAR(uv[0], 0.3, 1e-9);
    EXPECT_NEAR(uv[1], 0.4, 1e-9);
    // x = 1.3 lies outside the square; on a miss the −7 sentinels must survive, so nothing is
    // written.
    const kglVector4 miss[2] = {{1.3, 0.4, 5, 1}, {0, 0, -1, 1}};
    double t2 = -7, uv2[2] = {-7, -7};
    EXPECT_EQ(plane.IntersectLine(miss, 1e-9, &t2, uv2), 0);
    EXPECT_EQ(t2, -7);
    EXPECT_EQ(uv2[0], -7);
    EXPECT_EQ(uv2[1], -7);

    // The in-plane part (0.1, 0.2) of the offset becomes the parameter step; the normal part 0.3
    // has no effect.
    double step[2];
    ASSERT_EQ(plane.OffsetToParams(0.5, 0.5, {0.1, 0.2, 0.3, 1}, step), 1);
    EXPECT_NEAR(step[0], 0.1, 1e-12);
    EXPECT_NEAR(step[1], 0.2, 1e-12);
    ASSERT_EQ(plane.OffsetToParams(0.5, 0.5, {0, 0, 0, 1}, step), 1);
    EXPECT_NEAR(step[0], 0, 1e-12);
    EXPECT_NEAR(step[1], 0, 1e-12);

    kglNSurface empty;
    EXPECT_EQ(empty.IntersectLine(line, 1e-9, &t, uv), 0);
    EXPECT_EQ(empty.OffsetToParams(0.5, 0.5, {0.1, 0.2, 0.3, 1}, step), 0);

    // Corner weights 1, -1, -1, 1 leave no point at the middle: no step either.
    kglNSurface pinched;
    const kglVector4 p[4] = {{0, 0, 0, 1}, {-1, 0, 0, -1}, {0, -1, 0, -1}, {1, 1, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    ASSERT_EQ(pinched.Set(p, 2, k, 2, 2, k, 2, 0, 0), 1);
    // The bilinear weight at the middle is (1 − 1 − 1 + 1) / 4 = 0. The sentinels show that
    // nothing is written when the call fails.
    step[0] = step[1] = -7;
    EXPECT_EQ(pinched.OffsetToParams(0.5, 0.5, {0.1, 0.2, 0.3, 1}, step), 0);
    EXPECT_EQ(step[0], -7);
    EXPECT_EQ(step[1], -7);
}

TEST(kglNSurfaceKit, UnitPlaneProjectAndDropCurves) {
    kglNSurface plane;
    SetUnitSquare(plane);
    kglNCurve across;
    SetPolyline(across, {{-1, 0.5, 1, 1}, {2, 0.5, 1, 1}});
    kglPtrMesh<kglNCurve*> uv, space;
    // Zero and negative tolerances are both accepted. uv and space are reused, and the count of 1
    // on the second pass shows the call refills them instead of appending.
    for (double tol : {0.0, -0.01}) {
        // The line from x = −1 to 2 at height 1, projected along −z, is cut to the part over the
        // square: uv runs from (0, 0.5) to (1, 0.5).
        ASSERT_EQ(plane.ProjectCurve(&across, {0, 0, -1, 1}, tol, &uv, &space), 1);
        ASSERT_EQ(uv.GetCount(), 1u);
        ASSERT_EQ(space.GetCount(), 1u);
        kglVector4 a = Start(*uv[0]), b = End(*uv[0]);
        EXPECT_NEAR(a.x, 0, 1e-7);
        EXPECT_NEAR(a.y, 0.5, 1e-7);
        EXPECT_NEAR(b.x, 1, 1e-7);
        EXPECT_NEAR(b.y, 0.5, 1e-7);
        EXPECT_NEAR(End(*space[0]).z, 0, 1e-7);
    }

    kglNCurve above;
    SetPolyline(above, {{0.2, 0.5, 1, 1}, {0.8, 0.5, 1, 1}});
    kglPtrMesh<kglNCurve*> dropped;
    double moved = 0;
    // The curve lies at height 1 above the plane, so moved reports 1.
    ASSERT_EQ(plane.DropCurve(&above, 1e-6, &dropped, &moved), 1);
    ASSERT_EQ(dropped.GetCount(), 1u);
    EXPECT_NEAR(moved, 1, 1e-9);
    EXPECT_NEAR(Start(*dropped[0]).z, 0, 1e-9);
    EXPECT_NEAR(End(*dropped[0]).z, 0, 1e-9);
    EXPECT_NEAR(End(*dropped[0]).x, 0.8, 1e-7);

    // A default-constructed curve is refused by both calls.
    kglNCurve invalid;
    EXPECT_EQ(plane.ProjectCurve(&invalid, {0, 0, -1, 1}, 0, &uv, &space), 0);
    EXPECT_EQ(plane.DropCurve(&invalid, 1e-6, &dropped, &moved), 0);
}

TEST(kglNSurfaceKit, DomeClosestPoints) {
    kglNSurface dome;
    SetDome(dome);
    struct Case {
        kglVector4 point;
        double u, v, dist;
    } cases[] = {{{0, 0, 3, 1}, 0.5, 0.5, 2.5}, {{2, 0, 0, 1}, 1, 0.5, 1}};
    for (const Case& c : cases) {
        double uv[2], dist;
        ASSERT_EQ(dome.FindClosestPoint(c.point, nullptr, 0, 1e-9, uv, &dist), 1);
        EXPECT_NEAR(uv[0], c.u, 1e-7);
        EXPECT_NEAR(uv[1], c.v, 1e-7);
        EXPECT_NEAR(dist, c.dist, 1e-7);
    }
    // From a start beside the border, the descent alone stays on the border's side; with a
    // limit below its distance the global answer is taken instead.
    double start[2] = {0.97, 0.5}, uv[2], dist;
    const kglVector4 beyond(2, 0, 0.3, 1);
    ASSERT_EQ(dome.FindClosestPoint(beyond, start, 0, 1e-9, uv, &dist), 1);
    const double local = dist;
    double global[2], globalDist;
    ASSERT_EQ(dome.FindClosestPoint(beyond, nullptr, 0, 1e-9, global, &globalDist), 1);
    ASSERT_EQ(dome.FindClosestPoint(beyond, start, local * 0.5, 1e-9, uv, &dist), 1);
    EXPECT_NEAR(uv[0], global[0], 1e-9);
    EXPECT_NEAR(uv[1], global[1], 1e-9);
    EXPECT_NEAR(dist, globalDist, 1e-9);
    // The global answer is never farther than the local one.
    EXPECT_LE(globalDist, local + 1e-12);

    // An empty surface gives no closest point.
    kglNSurface empty;
    EXPECT_EQ(empty.FindClosestPoint(beyond, nullptr, 0, 1e-9, uv, &dist), 0);
}

// ---------------------------------------------------------------------------------------------
// Border tests

TEST(kglDomainEdge, PointOnBoxEdge) {
    // Points below the bottom side still count, as the existing note says. Points past a side's
    // end by more than 0.00001 do not, nor do points 0.01 inside. kglDE_None and the out-of-range
    // code 7 never match.
    const kglDomainEdgeBox unit(0, 0, 1, 1, 0.00001);
    struct Case {
        double u, v;
        int edge, on;
    } cases[] = {
        {0.5, 0, kglDE_Bottom, 1},     {0.5, -0.2, kglDE_Bottom, 1},  // beyond the side still counts
        {1.2, 0, kglDE_Bottom, 0},     {0.5, 0.01, kglDE_Bottom, 0},   {1, 0.3, kglDE_Right, 1},
        {0.3, 1, kglDE_Top, 1},        {0, 0.7, kglDE_Left, 1},        {0, 1.00002, kglDE_Left, 0},
        {0.5, 0, kglDE_None, 0},       {0.5, 0, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kglPointOnBoxEdge(c.u, c.v, unit, c.edge), c.on) << c.u << ", " << c.v << " edge " << c.edge;
    // A collapsed domain has no sides.
    EXPECT_EQ(kglPointOnBoxEdge(0, 0.5, kglDomainEdgeBox(0, 0, 0, 1, 0.00001), kglDE_Left), 0);
    EXPECT_EQ(kglPointOnBoxEdge(0.5, 0, kglDomainEdgeBox(0, 0, 1, 0, 0.00001), kglDE_Bottom), 0);
}

// Two corners that share a side give that side in either order. The diagonal, a repeated corner
// and a corner paired with a mid-side point give kglDE_None.
TEST(kglDomainEdge, BoxEdgeOfCorners) {
    const kglDomainEdgeBox unit(0, 0, 1, 1, 0.00001);
    struct Case {
        double u0, v0, u1, v1;
        int edge;
    } cases[] = {
        {0, 0, 1, 0, kglDE_Bottom}, {0, 0, 0, 1, kglDE_Left},  {1, 0, 1, 1, kglDE_Right},
        {1, 0, 0, 0, kglDE_Bottom}, {1, 1, 0, 1, kglDE_Top},   {1, 1, 1, 0, kglDE_Right},
        {0, 1, 0, 0, kglDE_Left},   {0, 1, 1, 1, kglDE_Top},   {1, 0, 1, 0.5, kglDE_None},
        {0, 0, 1, 1, kglDE_None},   {0, 0, 0, 0, kglDE_None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kglBoxEdgeOfCorners(c.u0, c.v0, c.u1, c.v1, unit), c.edge)
            << c.u0 << "," << c.v0 << " - " << c.u1 << "," << c.v1;
}

// A parameter-space curve through the points (weights in w).
kglNCurve* UVCurve(std::vector<kglVector4> pts) {
    // Builds an order-2 curve through the points, with the same knots as SetPolyline, but on the
    // heap; the caller takes ownership.
    auto* c = new kglNCurve();
    std::vector<double> k(pts.size() + 2, 0);
    k[0] = 0;
    for (size_t i = 0; i < pts.size(); i++) k[i + 1] = double(i);
    k.back() = double(pts.size() - 1);
    EXPECT_EQ(c->Set(pts.data(), uint32_t(pts.size()), k.data(), 2, 0), 1);
    return c;
}

TEST(kglDomainEdge, CurvesOnBoxEdges) {
    struct Case {
        const char* what;
        std::vector<std::vector<kglVector4>> curves;
        int answer;
    } cases[] = {
        {"straight bottom side", {{{0, 0, 0, 1}, {0.5, 0, 0, 1}, {1, 0, 0, 1}}}, 1},
        {"inner point off the side", {{{0, 0, 0, 1}, {0.5, 0.01, 0, 1}, {1, 0, 0, 1}}}, 0},
        {"corner to middle of a side", {{{1, 0, 0, 1}, {1, 0.5, 0, 1}}}, 0},
        {"rectangle counter-clockwise",
         {{{0, 0, 0, 1}, {1, 0, 0, 1}}, {{1, 0, 0, 1}, {1, 1, 0, 1}}, {{1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 0, 1}, {0, 0, 0, 1}}},
         1},
        {"rectangle clockwise",
         {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 0, 1}, {1, 1, 0, 1}}, {{1, 1, 0, 1}, {1, 0, 0, 1}}, {{1, 0, 0, 1}, {0, 0, 0, 1}}},
         1},
        {"single point passed over", {{{0.5, 0.5, 0, 1}}}, 1},
        {"empty list", {}, 1},
    };
    // An answer of 1 means every usable curve lies on a side of the box (0, 0)–(1, 1). Both
    // rectangle orientations pass, a point 0.01 off a side fails, and an empty list passes.
    for (const Case& c : cases) {
        kglPtrMesh<kglNCurve*> list;
        for (const auto& pts : c.curves) {
            // A one-point entry stands for a default curve, which must be passed over rather than
            // failing the list.
            if (pts.size() == 1) {
                list.Add(new kglNCurve());  // a curve without a polygon of two points
                continue;
            }
            list.Add(UVCurve(pts));
        }
        EXPECT_EQ(kglNCurvesOnBoxEdges(&list, 0, 0, 1, 1), c.answer) << c.what;
    }
}

// The domain is 10 by 10 through knots {0, 0, 10, 10}. A u of 0.0005 counts as on the left side
// and 0.002 does not, so the band width lies between them.
TEST(kglDomainEdge, CurveOnDomainEdgeWithModelTolerance) {
    kglNSurface s;
    const kglVector4 p[4] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}, {10, 10, 0, 1}};
    const double k[4] = {0, 0, 10, 10};
    ASSERT_EQ(s.Set(p, 2, k, 2, 2, k, 2, 0, 0), 1);
    struct Case {
        const char* what;
        std::vector<kglVector4> pts;
        int edge;
    } cases[] = {
        {"left side within the band", {{0.0005, 2, 0, 1}, {0.0005, 5, 0, 1}, {0.0005, 8, 0, 1}}, kglDE_Left},
        {"one point out of the band", {{0.0005, 2, 0, 1}, {0.002, 5, 0, 1}, {0.0005, 8, 0, 1}}, kglDE_None},
        {"top side", {{1, 10, 0, 1}, {9, 10, 0, 1}}, kglDE_Top},
        {"corner zone: the lower code", {{10, 0, 0, 1}, {10, 0.0001, 0, 1}}, kglDE_Bottom},
        // Weighted coordinates (w u, w v) = (1, 2) off the border, Cartesian (0.0005, ...) on it.
        {"rational on the border", {{0.0005, 1, 0, 1}, {0.0005, 5, 0, 2000}, {0.0005, 9, 0, 1}}, kglDE_Left},
        {"inside", {{3, 3, 0, 1}, {4, 4, 0, 1}}, kglDE_None},
    };
    for (const Case& c : cases) {
        // The unique_ptr takes ownership of UVCurve's heap curve.
        std::unique_ptr<kglNCurve> curve(UVCurve(c.pts));
        EXPECT_EQ(kglNCurveOnDomainEdge(curve.get(), &s), c.edge) << c.what;
    }
    kglNCurve empty;
    // A curve with no points lies on no edge.
    EXPECT_EQ(kglNCurveOnDomainEdge(&empty, &s), kglDE_None);
}

}  // namespace
