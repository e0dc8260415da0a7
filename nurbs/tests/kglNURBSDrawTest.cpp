// kglNURBS drawing through the draw callback: curves, boundaries, wireframe, the clipped hatch,
// the shaded grid with its normals and texture coordinates, and the planarity test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "nurbs/kglNURBSTrimData.h"
#include "nurbs/tests/kglNURBSRecordingCallback.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

using Recorder = kglNURBSRecordingCallback;

// A bicubic patch of one span in each direction over [0, 1]^2, not planar.
void SetOneSpanBicubic(kglNURBS& n) {
    std::vector<kglVector4> p;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) p.push_back({i / 3.0, j / 3.0, 0.1 * ((i * j) % 3), 1});
    const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(n.Set(p.data(), k, 4, 4, 4, k, 4), 1);
}

// A planar net of nu x nv points of order 2 in u and v over the unit square, tilted out of z = 0.
void SetPlanarNet(kglNURBS& n, int nu, int nv) {
    std::vector<kglVector4> p;
    std::vector<double> u{0}, v{0};
    for (int j = 0; j < nv; j++)
        for (int i = 0; i < nu; i++) {
            double x = double(i) / (nu - 1), y = double(j) / (nv - 1);
            p.push_back({x, y, 0.5 * x + 0.25 * y, 1});
        }
    for (int i = 0; i < nu; i++) u.push_back(double(i) / (nu - 1));
    for (int j = 0; j < nv; j++) v.push_back(double(j) / (nv - 1));
    u.push_back(1);
    v.push_back(1);
    ASSERT_EQ(n.Set(p.data(), u.data(), 2, nu, nv, v.data(), 2), 1);
}

struct Drawn {
    kglNURBS n;
    Recorder rec;

    Drawn() { n.SetDrawCallback(&rec); }
    int Draw(uint32_t flags) {
        n.SetDrawFlags(flags);
        n.Prepare();
        int r = n.Draw();
        n.Unprepare();
        return r;
    }
};

kglVector4 At(kglNURBS& n, double u, double v) {
    kglVector4 p;
    n.Prepare();
    n.EvaluateSurfacePoint(u, v, &p);
    n.Unprepare();
    return p;
}

// The domain's border and a square hole from 0.33 to 0.67, as trim polygons.
void SquareWithSquareHole(kglFastMesh<uint32_t>& sizes, kglFastMesh<kglVector2>& points) {
    for (kglVector2 q : {kglVector2{0, 0}, {1, 0}, {1, 1}, {0, 1}}) points.Append(q);
    for (kglVector2 q : {kglVector2{0.33, 0.33}, {0.33, 0.67}, {0.67, 0.67}, {0.67, 0.33}}) points.Append(q);
    sizes.Append(4);
    sizes.Append(4);
}

TEST(kglNURBSDraw, OneSpanCubicCurveIsOneStripOf102Vertices) {
    Drawn d;
    const std::vector<kglVector4> p{{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
    SetCurve(d.n, p, {0, 0, 0, 0, 1, 1, 1, 1}, 4);
    ASSERT_EQ(d.Draw(25), 1);
    ASSERT_EQ(d.rec.primitives.size(), 1u);
    EXPECT_EQ(d.rec.primitives[0].kind, KGL_NURBS_LINE_STRIP);
    ASSERT_EQ(d.rec.primitives[0].vertices.size(), 102u);
    ExpectNear3(d.rec.primitives[0].vertices.front(), 0, 0, 0);
    ExpectNear3(d.rec.primitives[0].vertices.back(), 4, 0, 0);
    EXPECT_EQ(d.rec.ended, 1);
}

TEST(kglNURBSDraw, DoubleKnotSpanGetsNoSamplesButStillCountsInTheSteps) {
    Drawn d;
    SetCurve(d.n, CubicPoints(), kCubicKnots, 4);
    ASSERT_EQ(d.Draw(1), 1);
    ASSERT_EQ(d.rec.primitives.size(), 1u);
    // Four spans share the 100 steps (26 each); the empty one [2, 2] adds none: 3 x 26 + the end.
    EXPECT_EQ(d.rec.primitives[0].vertices.size(), 79u);
}

TEST(kglNURBSDraw, PolylineAndPointsDrawTheirControlPoints) {
    Drawn d;
    SetCurve(d.n, FivePoints(), {0, 0, 1, 2, 3, 4, 4}, 2);
    ASSERT_EQ(d.Draw(1), 1);
    ASSERT_EQ(d.rec.primitives.size(), 1u);
    EXPECT_EQ(d.rec.primitives[0].kind, KGL_NURBS_LINE_STRIP);
    ASSERT_EQ(d.rec.primitives[0].vertices.size(), 5u);
    ExpectNear3(d.rec.primitives[0].vertices[2], 3, 2, 0);

    Drawn dots;
    SetCurve(dots.n, FivePoints(), {0, 1, 2, 3, 4, 5}, 1);
    ASSERT_EQ(dots.Draw(1), 1);
    ASSERT_EQ(dots.rec.primitives.size(), 1u);
    EXPECT_EQ(dots.rec.primitives[0].kind, KGL_NURBS_POINTS);
    EXPECT_EQ(dots.rec.primitives[0].vertices.size(), 5u);
}

TEST(kglNURBSDraw, CurveFlagOffOrUnpreparedDrawsNothing) {
    Drawn d;
    SetCurve(d.n, CubicPoints(), kCubicKnots, 4);
    ASSERT_EQ(d.Draw(0x08), 1);
    EXPECT_TRUE(d.rec.primitives.empty());
    EXPECT_EQ(d.n.Draw(), 0);  // not prepared
    EXPECT_TRUE(d.rec.primitives.empty());
}

TEST(kglNURBSDraw, ShadedGridIs20StripsOf42VerticesEachAfterANormal) {
    Drawn d;
    SetBicubic(d.n, true);
    ASSERT_EQ(d.Draw(0x08 | 0x10), 1);
    ASSERT_EQ(d.rec.primitives.size(), 20u);
    for (const auto& strip : d.rec.primitives) {
        EXPECT_EQ(strip.kind, KGL_NURBS_TRIANGLE_STRIP);
        ASSERT_EQ(strip.vertices.size(), 42u);
        std::string pairs;
        for (int k = 0; k < 42; k++) pairs += "NV";
        EXPECT_EQ(strip.calls, pairs);
    }
    // Strip j runs between rows j and j + 1, previous row first; the grid points are on S.
    const auto& s = d.rec.primitives[6];
    ExpectNear3(s.vertices[0], 0, 0, 0, 1e300);
    const kglVector4 a = At(d.n, 0.25, 0.30), b = At(d.n, 0.25, 0.35);
    ExpectNear3(s.vertices[10], a.x, a.y, a.z);
    ExpectNear3(s.vertices[11], b.x, b.y, b.z);
    // The normal (Dv x Du) agrees with the surface normal dS/dv x dS/du up to length.
    kglVector4 unit;
    d.n.Prepare();
    ASSERT_EQ(d.n.EvaluateNormal(0.25, 0.30, &unit), 1);
    d.n.Unprepare();
    kglVector4 got = s.normals[10];
    got.Normalize();
    EXPECT_GT(kglVec3Dot(got, unit), 0.99);
}

TEST(kglNURBSDraw, DefaultFlagsOnASurfaceDrawTheShadedGridWithNormalsOnly) {
    Drawn d;
    SetBicubic(d.n, false);
    ASSERT_EQ(d.Draw(25), 1);
    ASSERT_EQ(d.rec.primitives.size(), 20u);
    EXPECT_EQ(d.rec.primitives[0].calls.find('T'), std::string::npos);
}

TEST(kglNURBSDraw, BoundariesAreFourStripsOf101Vertices) {
    Drawn d;
    SetBicubic(d.n, false);
    ASSERT_EQ(d.Draw(0x02), 1);
    ASSERT_EQ(d.rec.primitives.size(), 4u);
    for (const auto& strip : d.rec.primitives) {
        EXPECT_EQ(strip.kind, KGL_NURBS_LINE_STRIP);
        EXPECT_EQ(strip.vertices.size(), 101u);
    }
    // v = V0, v = V1, u = U0, u = U1, each from its start.
    const double ends[4][4] = {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}};
    for (int k = 0; k < 4; k++) {
        const kglVector4 a = At(d.n, ends[k][0], ends[k][1]), b = At(d.n, ends[k][2], ends[k][3]);
        ExpectNear3(d.rec.primitives[k].vertices.front(), a.x, a.y, a.z);
        ExpectNear3(d.rec.primitives[k].vertices.back(), b.x, b.y, b.z);
    }
}

TEST(kglNURBSDraw, WireframeOfANonPlanarPatchIs21Plus21IsoLines) {
    Drawn d;
    SetBicubic(d.n, false);
    ASSERT_EQ(d.n.IsPlanar(), 0);
    ASSERT_EQ(d.Draw(0x04), 1);
    ASSERT_EQ(d.rec.primitives.size(), 42u);
    for (int k = 0; k < 42; k++) {
        // Lines of constant v run over the one u span (101 + 1), of constant u over two v spans.
        EXPECT_EQ(d.rec.primitives[k].vertices.size(), k < 21 ? 102u : 103u) << k;
    }
    const kglVector4 p = At(d.n, 0, 0.05 * 7);
    ExpectNear3(d.rec.primitives[7].vertices[0], p.x, p.y, p.z);
}

TEST(kglNURBSDraw, PlanarFourPointPatchIsALineLoopOfItsCorners) {
    Drawn d;
    SetPlanarNet(d.n, 2, 2);
    ASSERT_EQ(d.n.IsPlanar(), 1);
    ASSERT_EQ(d.Draw(0x04), 1);
    ASSERT_EQ(d.rec.primitives.size(), 1u);
    EXPECT_EQ(d.rec.primitives[0].kind, KGL_NURBS_LINE_LOOP);
    ASSERT_EQ(d.rec.primitives[0].vertices.size(), 4u);
    ExpectNear3(d.rec.primitives[0].vertices[0], 0, 0, 0);
    ExpectNear3(d.rec.primitives[0].vertices[1], 1, 0, 0.5);
    ExpectNear3(d.rec.primitives[0].vertices[2], 1, 1, 0.75);
    ExpectNear3(d.rec.primitives[0].vertices[3], 0, 1, 0.25);
}

TEST(kglNURBSDraw, LargerPlanarPatchDrawsItsOutline) {
    Drawn d;
    SetPlanarNet(d.n, 3, 4);
    ASSERT_EQ(d.Draw(0x04), 1);
    ASSERT_EQ(d.rec.primitives.size(), 4u);
    for (const auto& strip : d.rec.primitives) EXPECT_EQ(strip.kind, KGL_NURBS_LINE_STRIP);
}

TEST(kglNURBSDraw, PlanarityFollowsTheControlNet) {
    kglNURBS n;
    EXPECT_EQ(n.IsPlanar(), 0);
    SetCurve(n, FivePoints(), {0, 0, 1, 2, 3, 4, 4}, 2);
    EXPECT_EQ(n.IsPlanar(), 0);  // a curve, though flat
    SetPlanarNet(n, 4, 3);
    EXPECT_EQ(n.IsPlanar(), 1);
    n.LockPoints()[7].z += 1e-3;
    EXPECT_EQ(n.IsPlanar(), 0);
    // A first row and column that are parallel give no plane to test against.
    const kglVector4 line[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    ASSERT_EQ(n.Set(line, k, 2, 2, 2, k, 2), 1);
    EXPECT_EQ(n.IsPlanar(), 0);
}

TEST(kglNURBSDraw, CollapsedFirstRowSharesOnePoleNormal) {
    // A cone: the first row of the net is its tip.
    Drawn d;
    std::vector<kglVector4> p;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) {
            double a = i * M_PI / 4, r = j * 0.5;
            p.push_back({r * std::cos(a), r * std::sin(a), 1 - r, 1});
        }
    const double k[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(d.n.Set(p.data(), k, 3, 3, 3, k, 3), 1);
    d.n.SetUSegments(4);
    d.n.SetVSegments(3);
    ASSERT_EQ(d.Draw(0x08 | 0x10), 1);
    ASSERT_EQ(d.rec.primitives.size(), 3u);
    const auto& first = d.rec.primitives[0];
    // Row V0 sits at the even places of the first strip.
    const kglVector4 pole = first.normals[0];
    EXPECT_GT(kglVec3LengthSq(pole), 1e-6);
    for (size_t k = 0; k < first.normals.size(); k += 2) EXPECT_EQ(first.normals[k], pole) << k;
    // It points the way of the neighbouring grid normals.
    EXPECT_GT(kglVec3Dot(pole, first.normals[3]), 0);
}

TEST(kglNURBSDraw, TextureCoordinatesFollowScaleOffsetAndRotation) {
    Drawn d;
    SetBicubic(d.n, false);
    d.n.SetUSegments(2);
    d.n.SetVSegments(1);
    d.n.SetTextureScale(2, 1);
    ASSERT_EQ(d.Draw(0x08 | 0x20), 1);
    ASSERT_EQ(d.rec.primitives.size(), 1u);
    const auto& strip = d.rec.primitives[0];
    ASSERT_EQ(strip.texCoords.size(), 6u);
    EXPECT_EQ(strip.calls, "TVTVTVTVTVTV");
    EXPECT_FLOAT_EQ(strip.texCoords[0].x, 0);
    EXPECT_FLOAT_EQ(strip.texCoords[4].x, 0.5);  // u = U1 at scale 2
    EXPECT_FLOAT_EQ(strip.texCoords[5].y, 1);    // v = V1

    Drawn r;
    SetBicubic(r.n, false);
    r.n.SetUSegments(1);
    r.n.SetVSegments(1);
    r.n.SetTextureRotation(90);
    ASSERT_EQ(r.Draw(0x08 | 0x20), 1);
    // (s0, t0) = (1, 0) at u = U1 on the row V0 becomes (0, -1).
    const kglVector2 st = r.rec.primitives[0].texCoords[2];
    EXPECT_NEAR(st.x, 0, 1e-6);
    EXPECT_NEAR(st.y, -1, 1e-6);
}

TEST(kglNURBSDraw, TrimmedOrTextureMappedSurfacesAreNotShadedAsAGrid) {
    Drawn d;
    SetBicubic(d.n, false);
    uint32_t curves = 1;
    kglNURBSTrimData trims;
    trims.nLoops = 1;
    trims.pCurvesPerLoop = &curves;
    d.n.SetTrimData(&trims);
    ASSERT_EQ(d.Draw(0x08), 1);
    EXPECT_TRUE(d.rec.primitives.empty());
}

TEST(kglNURBSDraw, HatchAroundASquareHoleGivesTwoSegmentsPerCrossingLine) {
    Drawn d;
    SetOneSpanBicubic(d.n);
    kglFastMesh<uint32_t> sizes;
    kglFastMesh<kglVector2> points;
    SquareWithSquareHole(sizes, points);
    d.n.Prepare();
    ASSERT_EQ(d.n.DrawClippedHatch(sizes, points), 1);
    // 19 interior lines in each direction; the 7 at 0.35 .. 0.65 cross the hole.
    ASSERT_EQ(d.rec.primitives.size(), 2u * (19 + 7));
    size_t k = 0;
    for (int axis = 0; axis < 2; axis++)
        for (int j = 1; j < 20; j++) {
            const double t = 0.05 * j;
            const bool crosses = t > 0.33 && t < 0.67;
            std::vector<std::pair<double, double>> parts;
            if (crosses)
                parts = {{0, 0.33}, {0.67, 1}};
            else
                parts = {{0, 1}};
            for (auto [from, to] : parts) {
                const auto& strip = d.rec.primitives[k++];
                kglVector4 a, b;
                d.n.EvaluateSurfacePoint(axis ? t : from, axis ? from : t, &a);
                d.n.EvaluateSurfacePoint(axis ? t : to, axis ? to : t, &b);
                ExpectNear3(strip.vertices.front(), a.x, a.y, a.z);
                ExpectNear3(strip.vertices.back(), b.x, b.y, b.z);
            }
        }
    d.n.Unprepare();
    EXPECT_EQ(d.n.DrawClippedHatch(sizes, points), 0);  // not prepared
}

TEST(kglNURBSDraw, HatchToleratesLoopSizesBeyondThePoints) {
    Drawn d;
    SetOneSpanBicubic(d.n);
    kglFastMesh<uint32_t> sizes;
    kglFastMesh<kglVector2> points;
    for (kglVector2 q : {kglVector2{0, 0}, {1, 0}, {1, 1}, {0, 1}}) points.Append(q);
    sizes.Append(4);
    sizes.Append(100);  // more than the points that remain: ignored
    d.n.Prepare();
    ASSERT_EQ(d.n.DrawClippedHatch(sizes, points), 1);
    d.n.Unprepare();
    EXPECT_EQ(d.rec.primitives.size(), 38u);
}

}  // namespace

namespace {

// With a drawing tolerance the wireframe goes through the record's callback too: a collecting
// callback sees every line, and the default callback hands the same lines to the display.
TEST(kglNURBSDrawTolerance, WireframeLinesReachTheRecordsCallback) {
    Drawn d;
    SetBicubic(d.n, false);
    double tol = 1e-4;
    d.n.pDrawingTolerance = &tol;
    ASSERT_EQ(d.Draw(0x04), 1);
    ASSERT_EQ(d.rec.primitives.size(), 42u);
    for (size_t k = 0; k < 42; k++) {
        const auto& strip = d.rec.primitives[k];
        EXPECT_EQ(strip.kind, KGL_NURBS_LINE_STRIP);
        ASSERT_GT(strip.vertices.size(), 2u);
        // v lines first (from u = U0 to U1), then u lines.
        const double t = k < 21 ? 0.05 * k : 0.05 * (k - 21);
        const kglVector4 a = k < 21 ? At(d.n, 0, t) : At(d.n, t, 0);
        const kglVector4 b = k < 21 ? At(d.n, 1, t) : At(d.n, t, 1);
        ExpectNear3(strip.vertices.front(), a.x, a.y, a.z, 1e-12);
        ExpectNear3(strip.vertices.back(), b.x, b.y, b.z, 1e-12);
    }

    kglRecordingLorix lorix;
    kglNURBS_DrawCallback& callback = kglNURBSDefaultDrawCallback();
    kglLorix* saved = callback.GetDisplay();
    callback.SetDisplay(&lorix);
    d.n.SetDrawCallback(nullptr);
    d.n.Prepare();
    ASSERT_EQ(d.n.Draw(), 1);
    d.n.Unprepare();
    callback.SetDisplay(saved);
    const auto prims = lorix.Primitives();
    ASSERT_EQ(prims.size(), 42u);
    for (size_t k = 0; k < 42; k++) EXPECT_EQ(prims[k].vertices.size(), d.rec.primitives[k].vertices.size());
}

TEST(kglNURBSDrawTolerance, PlanarOutlineAndClippedHatchReachTheRecordsCallback) {
    Drawn d;
    SetPlanarNet(d.n, 3, 3);
    double tol = 1e-3;
    d.n.pDrawingTolerance = &tol;
    ASSERT_EQ(d.Draw(0x04), 1);
    ASSERT_EQ(d.rec.primitives.size(), 4u);
    ExpectNear3(d.rec.primitives[1].vertices.front(), 0, 1, 0.25);  // (U0, V1)
    ExpectNear3(d.rec.primitives[1].vertices.back(), 1, 1, 0.75);    // (U1, V1)

    Drawn h;
    SetOneSpanBicubic(h.n);
    h.n.pDrawingTolerance = &tol;
    kglFastMesh<uint32_t> sizes;
    kglFastMesh<kglVector2> points;
    SquareWithSquareHole(sizes, points);
    h.n.Prepare();
    ASSERT_EQ(h.n.DrawClippedHatch(sizes, points), 1);
    h.n.Unprepare();
    ASSERT_EQ(h.rec.primitives.size(), 2u * (19 + 7));
    // Six whole v lines, the two parts of v = 0.35, then v = 0.4, whose first part ends at the hole.
    const kglVector4 cut = At(h.n, 0.33, 0.4);
    ExpectNear3(h.rec.primitives[8].vertices.back(), cut.x, cut.y, cut.z, 1e-12);
}

}  // namespace
