// Parameter curves on numerics surfaces: the approximated 3D image, its degenerate fallback,
// adaptive sampling on the surface and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurveOnSurface.h"
#include "nurbs/kglNURBSDrawCallback.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

// A parameter curve through the (u, v) points with the given order and clamped uniform knots.
void SetUv(kglNCurve& c, const std::vector<kglVector2>& uv, uint32_t order) {
    // Each (u, v) becomes a point with z 0 and weight 1, so the parameter curve is non-rational
    // and its x and y are read back later as surface parameters.
    std::vector<kglVector4> p;
    for (kglVector2 q : uv) p.push_back({q.x, q.y, 0, 1});
    const uint32_t n = uint32_t(p.size());
    std::vector<double> k(order, 0.0);
    // Builds a clamped uniform vector of n + order knots: order zeros, n - order interior knots i
    // / (n - order + 1), then order ones. For example, three points at order 2 give {0, 0, 0.5, 1,
    // 1}, and two points at order 2 give {0, 0, 1, 1} with no interior knot.
    for (uint32_t i = 1; i + order <= n; i++) k.push_back(double(i) / (n - order + 1));
    k.insert(k.end(), order, 1.0);
    // A failed ASSERT here returns only from this helper, so the calling test keeps running and
    // will report its own failures.
    ASSERT_EQ(c.Set(p.data(), n, k.data(), order, 0), 1);
}

kglVector4 SurfaceAt(kglNSurface& s, double u, double v) {
    double p[3];
    // EXPECT is used instead of ASSERT because gtest allows ASSERT only in functions that return
    // void.
    EXPECT_EQ(s.Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    return {p[0], p[1], p[2], 1};
}

kglVector4 CurveAt(kglNCurve& c, double t) {
    double p[3];
    EXPECT_EQ(c.Evaluate(t, p, nullptr, nullptr), 1);
    return {p[0], p[1], p[2], 1};
}

// The largest distance between the result at t and S(uv(t)) over 101 samples of uv's domain.
double LargestGap(kglNCurve& result, kglNCurve& uv, kglNSurface& s) {
    double t0, t1, worst = 0;
    uv.GetDomain(&t0, &t1);
    for (int k = 0; k <= 100; k++) {
        // There are 101 evenly spaced parameters of uv's domain. The result is sampled at the same
        // t as uv, so the check assumes the approximation keeps uv's parameterization.
        const double t = t0 + k * (t1 - t0) / 100;
        const kglVector4 q = CurveAt(uv, t);
        // q.x and q.y are the surface parameters, because SetUv puts u and v in x and y.
        worst = std::max(worst, CurveAt(result, t).Distance(SurfaceAt(s, q.x, q.y)));
    }
    return worst;
}

TEST(kglNCurveOnSurface, DiagonalLineIsApproximatedWithinTheTolerance) {
    kglNSurface s;
    SetBicubic(s, false);
    kglNCurve uv, c;
    SetUv(uv, {{0.1, 0.1}, {0.9, 0.9}}, 2);
    // The arguments are the order 4 and the tolerance 1e-4. For that order the result is expected
    // to have p equal to 3.
    ASSERT_EQ(c.MakeCurveOnSurface(&uv, &s, 4, 1e-4), 1);
    ASSERT_EQ(c.IsValid(), 1);
    EXPECT_EQ(c.p, 3);
    EXPECT_LE(LargestGap(c, uv, s), 1e-4);
    // The ends sit on the surface points of the line's ends.
    EXPECT_LT(CurveAt(c, 0).Distance(SurfaceAt(s, 0.1, 0.1)), 1e-12);
    EXPECT_LT(CurveAt(c, 1).Distance(SurfaceAt(s, 0.9, 0.9)), 1e-12);

    kglNSurface weighted;
    SetBicubic(weighted, true);
    // The same output curve c is rebuilt, on a rational surface and with a tolerance a hundred
    // times tighter.
    ASSERT_EQ(c.MakeCurveOnSurface(&uv, &weighted, 4, 1e-6), 1);
    EXPECT_LE(LargestGap(c, uv, weighted), 1e-6);
}

TEST(kglNCurveOnSurface, LiftedLineLiesWithinTheTolerance) {
    for (bool weighted : {false, true}) {
        kglNSurface s;
        SetBicubic(s, weighted);
        kglNCurve uv, c;
        SetUv(uv, {{0.1, 0.1}, {0.9, 0.9}}, 2);
        // Unlike MakeCurveOnSurface, this call takes no order. Its end-point check below is also
        // looser, at 1e-7 instead of 1e-12.
        ASSERT_EQ(c.LiftCurveOnSurface(&uv, &s, 1e-4), 1);
        ASSERT_EQ(c.IsValid(), 1);
        EXPECT_LE(LargestGap(c, uv, s), 1e-4);
        EXPECT_LT(CurveAt(c, 0).Distance(SurfaceAt(s, 0.1, 0.1)), 1e-7);
        // The free function takes the output last and reports success as 0, the reverse of the
        // member methods, which return 1.
        ASSERT_EQ(kglLiftCurveOnSurface(&uv, &s, 1e-6, &c), 0);
        EXPECT_LE(LargestGap(c, uv, s), 1e-6);
    }
}

TEST(kglNCurveOnSurface, LiftOfInvalidInputFailsOrFallsBack) {
    kglNSurface s, empty;
    SetBicubic(s, false);
    kglNCurve uv, none, c;
    SetUv(uv, {{0.1, 0.1}, {0.9, 0.9}}, 2);
    // The member method returns 0 on an empty surface, while the free function below returns 1 for
    // the same input.
    EXPECT_EQ(c.LiftCurveOnSurface(&uv, &empty, 1e-4), 0);
    EXPECT_EQ(c.LiftCurveOnSurface(&none, &s, 1e-4), 0);
    EXPECT_EQ(kglLiftCurveOnSurface(&uv, &empty, 1e-4, &c), 1);
    // No lifting at a tolerance of 0: the degenerate line at the first point.
    ASSERT_EQ(c.LiftCurveOnSurface(&uv, &s, 0), 1);
    EXPECT_EQ(c.p, 1);
    EXPECT_EQ(c.pol->n, 1);
}

TEST(kglNCurveOnSurface, OrderTwoGivesTheDegenerateLineAtTheFirstPoint) {
    kglNSurface s;
    SetBicubic(s, false);
    kglNCurve uv, c;
    SetUv(uv, {{0.1, 0.1}, {0.9, 0.9}}, 2);
    // The error state is cleared first, so the checked code 14 and its tag must come from this
    // call and not from an earlier test.
    E_clrerr();
    // Order 2 succeeds with a return of 1 even though it records an error. The result is the
    // fallback line and not an approximation.
    ASSERT_EQ(c.MakeCurveOnSurface(&uv, &s, 2, 1e-4), 1);
    const char* tag = nullptr;
    EXPECT_EQ(E_geterr(&tag), 14);
    EXPECT_STREQ(tag, "kgl_N_appcos");
    ASSERT_EQ(c.IsValid(), 1);
    EXPECT_EQ(c.p, 1);
    ASSERT_EQ(c.pol->n, 1);
    const kglVector4 S = SurfaceAt(s, 0.1, 0.1);
    // Both control points coincide with S(0.1, 0.1), and each carries the weight NL_W0.
    for (int i = 0; i < 2; i++) {
        EXPECT_NEAR(c.pol->Pw[i].x, S.x, 1e-12);
        EXPECT_NEAR(c.pol->Pw[i].y, S.y, 1e-12);
        EXPECT_NEAR(c.pol->Pw[i].z, S.z, 1e-12);
        EXPECT_EQ(c.pol->Pw[i].w, gwNLib::NL_W0);
    }
    // Two points at order 2 need four knots, so U[3] is the last knot, and the domain is [0, 1].
    EXPECT_EQ(c.knt->U[0], 0);
    EXPECT_EQ(c.knt->U[3], 1);
}

TEST(kglNCurveOnSurface, DegenerateLineOfARationalCurveIsAtItsCartesianFirstPoint) {
    kglNSurface s;
    SetBicubic(s, false);
    kglNCurve uv, c;
    // The first point has weight 2. Its Cartesian point is (0.2, 0.3), while its homogeneous
    // coordinates would be (0.4, 0.6), so the check shows the weight is divided out before the
    // surface is evaluated.
    const kglVector4 p[3] = {{0.2, 0.3, 0, 2}, {0.5, 0.5, 0, 1}, {0.8, 0.4, 0, 1}};
    const double k[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(uv.Set(p, 3, k, 3, 0), 1);
    // Order 1 is requested, which also leads to the degenerate line.
    ASSERT_EQ(c.MakeCurveOnSurface(&uv, &s, 1, 1e-4), 1);
    const kglVector4 S = SurfaceAt(s, 0.2, 0.3);
    EXPECT_NEAR(c.pol->Pw[0].x, S.x, 1e-12);
    EXPECT_NEAR(c.pol->Pw[0].y, S.y, 1e-12);
}

TEST(kglNCurveOnSurface, InvalidInputFailsAndLeavesTheCurveEmpty) {
    kglNSurface s, empty;
    SetBicubic(s, false);
    kglNCurve uv, none, c;
    SetUv(uv, {{0.1, 0.1}, {0.9, 0.9}}, 2);
    // c is filled beforehand, so the IsValid check shows that a failed call empties it.
    SetUv(c, {{0.1, 0.1}, {0.9, 0.9}}, 2);
    EXPECT_EQ(c.MakeCurveOnSurface(&none, &s, 4, 1e-4), 0);
    EXPECT_EQ(c.IsValid(), 0);
    EXPECT_EQ(c.MakeCurveOnSurface(&uv, &empty, 4, 1e-4), 0);
    EXPECT_EQ(c.MakeCurveOnSurface(nullptr, &s, 4, 1e-4), 0);
    EXPECT_EQ(c.MakeCurveOnSurface(&uv, nullptr, 4, 1e-4), 0);
}

TEST(kglNCurveOnSurface, StationaryStartGetsTheTangentOfANearbyPoint) {
    kglNSurface s;
    SetBicubic(s, false);
    // The start is stationary (two equal control points); over the short domain [0, 0.001] the
    // step of 0.0001 still moves far enough to give a direction.
    kglNCurve uv, c;
    const kglVector4 p[4] = {{0.2, 0.2, 0, 1}, {0.2, 0.2, 0, 1}, {0.5, 0.7, 0, 1}, {0.8, 0.3, 0, 1}};
    // The domain is [0, 0.001], so the step of 0.0001 below is a tenth of it.
    const double k[8] = {0, 0, 0, 0, 0.001, 0.001, 0.001, 0.001};
    ASSERT_EQ(uv.Set(p, 4, k, 4, 0), 1);
    ASSERT_EQ(c.MakeCurveOnSurface(&uv, &s, 4, 1e-5), 1);
    EXPECT_LE(LargestGap(c, uv, s), 1e-5);
    double d[3];
    ASSERT_EQ(c.Evaluate(0, nullptr, d, nullptr), 1);
    const kglVector4 q = CurveAt(uv, 0.0001);
    // want is the chord on the surface from the start to the image of uv(0.0001). Its direction is
    // compared with the first derivative at 0.
    kglVector4 want = SurfaceAt(s, q.x, q.y) - SurfaceAt(s, 0.2, 0.2), got{d[0], d[1], d[2], 1};
    // The chord must not be near zero length before it is normalized; otherwise its direction
    // would be meaningless.
    ASSERT_GT(kglVec3LengthSq(want), 1e-7);
    want.Normalize();
    got.Normalize();
    // The cosine of the angle between the two directions must lie within 1e-9 of 1.
    EXPECT_GT(kglVec3Dot(got, want), 1 - 1e-9);

    // On a plane the same curve over [0, 1] stays within 1e-7 of its start over the step: that
    // end is left free, and the fit still holds.
    const double wide[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    // The same control points are reused with the domain widened to [0, 1], which makes the step
    // 0.0001 only a ten-thousandth of the domain.
    ASSERT_EQ(uv.Set(p, 4, wide, 4, 0), 1);
    ASSERT_EQ(c.MakeCurveOnSurface(&uv, &s, 4, 1e-5), 1);
    EXPECT_LE(LargestGap(c, uv, s), 1e-5);
}

TEST(kglNCurveOnSurface, TessellationSamplesLieOnTheSurfaceWithinTheChord) {
    kglNSurface s;
    SetBicubic(s, true);
    kglNCurve uv;
    SetUv(uv, {{0.05, 0.1}, {0.3, 0.9}, {0.7, 0.0}, {0.95, 0.8}}, 4);
    kglFastMesh<double> params;
    kglFastMesh<kglVector2> points2;
    kglFastMesh<kglVector4> points;
    const double tol = 1e-3;
    // The arguments after the tolerance are all 0, and all three outputs are requested. They are
    // expected to have equal counts.
    ASSERT_EQ(uv.TessellateOnSurface(&s, tol, 0, 0, 0, &params, &points2, &points), 1);
    const uint32_t n = params.GetCount();
    ASSERT_GT(n, 10u);
    ASSERT_EQ(points2.GetCount(), n);
    ASSERT_EQ(points.GetCount(), n);
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[n - 1], 1);
    for (uint32_t i = 0; i < n; i++) {
        const kglVector4 q = CurveAt(uv, params[i]);
        EXPECT_NEAR(points2[i].x, q.x, 1e-12);
        EXPECT_NEAR(points2[i].y, q.y, 1e-12);
        const kglVector4 S = SurfaceAt(s, points2[i].x, points2[i].y);
        // Each stored point must be the surface point at the stored (u, v), with weight 1.
        EXPECT_LT(points[i].Distance(S), 1e-12) << i;
        EXPECT_EQ(points[i].w, 1.0);
        if (i == 0) continue;
        ASSERT_GT(params[i], params[i - 1]);
        // The surface curve at the middle of the step lies near the chord.
        const kglVector4 m = CurveAt(uv, 0.5 * (params[i - 1] + params[i]));
        const kglVector4 mid = (points[i - 1] + points[i]) * 0.5;
        // The midpoint is checked against twice the tolerance, not the tolerance itself.
        EXPECT_LT(SurfaceAt(s, m.x, m.y).Distance(mid), 2 * tol) << i;
    }
    // A tighter tolerance takes more samples.
    kglFastMesh<kglVector4> finer;
    // Null outputs are skipped, so only the points are asked for here.
    ASSERT_EQ(uv.TessellateOnSurface(&s, tol / 10, 0, 0, 0, nullptr, nullptr, &finer), 1);
    EXPECT_GT(finer.GetCount(), n);
}

TEST(kglNCurveOnSurface, PolylinesAreSampledSegmentBySegmentAndPiecesByCount) {
    kglNSurface s;
    SetBicubic(s, false);
    kglNCurve poly;
    // Order 2 through three points gives the knots {0, 0, 0.5, 1, 1}, so the corner at (0.6, 0.2)
    // is reached at t = 0.5.
    SetUv(poly, {{0.1, 0.1}, {0.6, 0.2}, {0.4, 0.8}}, 2);
    kglFastMesh<double> params;
    kglFastMesh<kglVector4> points;
    ASSERT_EQ(poly.TessellateOnSurface(&s, 1e-3, 0, 0, 0, &params, nullptr, &points), 1);
    // The middle control point (t = 0.5) is a sample; the last one ends the list.
    bool corner = false;
    for (double t : params) corner = corner || t == 0.5;
    EXPECT_TRUE(corner);
    EXPECT_LT(points[points.GetCount() - 1].Distance(SurfaceAt(s, 0.4, 0.8)), 1e-12);

    // A straight cubic on the plane needs no refinement: count 3 gives two pieces, so the
    // middle parameter is a sample.
    kglNSurface plane;
    SetUnitSquare(plane);
    kglNCurve cubic;
    SetUv(cubic, {{0.1, 0.1}, {0.3, 0.3}, {0.6, 0.6}, {0.9, 0.9}}, 4);
    // With the count argument 3, exactly three parameters come back, and the middle one is exactly
    // 0.5.
    ASSERT_EQ(cubic.TessellateOnSurface(&plane, 1e-3, 0, 0, 3, &params, nullptr, nullptr), 1);
    ASSERT_EQ(params.GetCount(), 3u);
    EXPECT_EQ(params[1], 0.5);
    // With a count of 0 on the plane, only the two ends remain.
    ASSERT_EQ(cubic.TessellateOnSurface(&plane, 1e-3, 0, 0, 0, &params, nullptr, nullptr), 1);
    EXPECT_EQ(params.GetCount(), 2u);
    // A chord length bound and an angle tolerance refine further.
    ASSERT_EQ(cubic.TessellateOnSurface(&plane, 1e-3, 0, 0.1, 0, &params, nullptr, nullptr), 1);
    EXPECT_EQ(params.GetCount(), 17u);
    ASSERT_EQ(poly.TessellateOnSurface(&s, 1, 2, 0, 0, &params, nullptr, nullptr), 1);
    EXPECT_GT(params.GetCount(), 10u);
}

TEST(kglNCurveOnSurface, TessellationOfInvalidInputFailsWithEmptyOutputs) {
    kglNSurface s, empty;
    SetBicubic(s, false);
    kglNCurve uv, none;
    SetUv(uv, {{0.1, 0.1}, {0.9, 0.9}}, 2);
    kglFastMesh<double> params;
    // A stale entry is placed in params, so the check below shows that a failed call clears it.
    params.Append(3);
    EXPECT_EQ(uv.TessellateOnSurface(&empty, 1e-3, 0, 0, 0, &params, nullptr, nullptr), 0);
    EXPECT_EQ(params.GetCount(), 0u);
    EXPECT_EQ(none.TessellateOnSurface(&s, 1e-3, 0, 0, 0, &params, nullptr, nullptr), 0);
    EXPECT_EQ(uv.TessellateOnSurface(nullptr, 1e-3, 0, 0, 0, &params, nullptr, nullptr), 0);
}

TEST(kglNCurveOnSurface, DrawOnSurfaceIsOneStripOnTheDisplay) {
    kglRecordingLorix lorix;
    kglNURBS_DrawCallback& callback = kglNURBSDefaultDrawCallback();
    kglLorix* saved = callback.GetDisplay();
    // The shared default callback is pointed at a recording display and restored at the end, so
    // other tests keep their own display.
    callback.SetDisplay(&lorix);
    kglNSurface s;
    SetBicubic(s, false);
    kglNCurve uv;
    SetUv(uv, {{0.1, 0.1}, {0.9, 0.9}}, 2);
    ASSERT_EQ(uv.DrawOnSurface(&s, 1e-3, 0, 0, 0), 1);
    auto prims = lorix.Primitives();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].kind, kglLX_LineStrip);
    // The strip's last vertex must be the surface point at uv's end, (0.9, 0.9).
    EXPECT_GT(prims[0].vertices.size(), 3u);
    const kglVector4 end = SurfaceAt(s, 0.9, 0.9);
    EXPECT_LT(prims[0].vertices.back().Distance(end), 1e-12);

    // A surface whose points all coincide has no size: nothing is drawn.
    lorix.ClearRecords();
    const kglVector4 same[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const double k[4] = {0, 0, 1, 1};
    kglNSurface point;
    // This is a 2 x 2 net at order 2 in both directions, with all four points equal.
    ASSERT_EQ(point.Set(same, 2, k, 2, 2, k, 2, 0, 0), 1);
    // The call still returns 1 even though no record is produced.
    EXPECT_EQ(uv.DrawOnSurface(&point, 1e-3, 0, 0, 0), 1);
    EXPECT_TRUE(lorix.Records().empty());
    kglNCurve none;
    EXPECT_EQ(none.DrawOnSurface(&s, 1e-3, 0, 0, 0), 1);  // nothing to draw
    callback.SetDisplay(saved);
}

}  // namespace
