// Conversions of kglNURBS records to and from the geometry kit.
#include <gtest/gtest.h>

#include <memory>

#include "kits/gs/IwFace.h"
#include "nurbs/kglNURBSKit.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// The result is wrapped so the surface is freed at the end of the test. EXPECT is used here
// because gtest's ASSERT cannot return from a function that returns a value, and on failure the
// pointer stays null, which callers check.
std::unique_ptr<IwBSplineSurface> KitSurface(kglNURBS& n) {
    IwBSplineSurface* raw = nullptr;
    EXPECT_EQ(kglNurbsToIwSurface(&n, &raw), 1);
    return std::unique_ptr<IwBSplineSurface>(raw);
}

// Collects everything GetCanonical reports, so a test can check degrees, knot values,
// multiplicities and weights for each direction.
struct Canonical {
    ULONG d1, d2;
    IwTA<IwPoint3d> poles;
    int form, type;
    IwTA<ULONG> m1, m2;
    IwTA<double> k1, k2, w;
    explicit Canonical(const IwBSplineSurface& s) {
        EXPECT_EQ(s.GetCanonical(d1, d2, poles, form, m1, m2, k1, k2, type, w), IW_SUCCESS);
    }
};

TEST(kglNURBSKit, KitSurfaceAtVUIsTheRecordAtUV) {
    kglNURBS n;
    SetBicubic(n, true);
    auto s = KitSurface(n);
    ASSERT_TRUE(s);
    n.Prepare();
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            double u = i / 7.0, v = j / 7.0;
            kglVector4 p;
            IwPoint3d q;
            ASSERT_EQ(n.EvaluateSurfacePoint(u, v, &p), 1);
            // The kit surface is evaluated at (v, u): the record's u is the kit's second
            // direction.
            ASSERT_EQ(s->EvaluatePoint(IwPoint2d(v, u), q), IW_SUCCESS);
            ExpectNear3(p, q.x, q.y, q.z);
        }
}

TEST(kglNURBSKit, KnotsCloserThanTheToleranceJoinTheirRun) {
    std::vector<kglVector4> p;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) p.push_back({double(i), double(j), 0, 1});
    // The u knot 5e-8 lies within the join tolerance of 0, so it merges into that run. The kit
    // sees only the values 0 and 1, each with multiplicity 4.
    std::vector<double> u{0, 0, 0, 5e-8, 1, 1, 1, 1}, v{0, 0, 0, 0, 1, 1, 1, 1};
    kglNURBS n;
    ASSERT_EQ(n.Set(p.data(), u.data(), 4, 4, 4, v.data(), 4), 1);
    Canonical c(*KitSurface(n));
    ASSERT_EQ(c.k2.GetSize(), 2u);  // the record's u is the kit's second direction
    EXPECT_EQ(c.k2[0], 0);
    EXPECT_EQ(c.k2[1], 1);
    EXPECT_EQ(c.m2[0], 4u);
    EXPECT_EQ(c.m2[1], 4u);
}

TEST(kglNURBSKit, UniformKnotsGroupIntoValuesAndMultiplicities) {
    std::vector<kglVector4> p;
    for (int j = 0; j < 5; j++)
        for (int i = 0; i < 2; i++) p.push_back({double(i), double(j), 0, 1});
    std::vector<double> u{0, 0, 1, 1}, v{0, 0, 0, 1, 2, 3, 3, 3};
    kglNURBS n;
    ASSERT_EQ(n.Set(p.data(), u.data(), 2, 2, 5, v.data(), 3), 1);
    Canonical c(*KitSurface(n));
    // The record's v knots 0, 0, 0, 1, 2, 3, 3, 3 become four values with multiplicities 3, 1, 1,
    // 3 in the kit's first direction.
    ASSERT_EQ(c.k1.GetSize(), 4u);
    const ULONG mults[] = {3, 1, 1, 3};
    for (ULONG i = 0; i < 4; i++) {
        EXPECT_EQ(c.k1[i], double(i));
        EXPECT_EQ(c.m1[i], mults[i]);
    }
}

TEST(kglNURBSKit, SurfaceComesBackInTheRecordsDirections) {
    std::vector<kglVector4> p;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) p.push_back({double(i), double(j), double(i * j), 1.0 + j});
    std::vector<double> u{0, 0, 0, 0.5, 1, 1, 1}, v{0, 0, 1, 2, 2};
    kglNURBS n;
    ASSERT_EQ(n.Set(p.data(), u.data(), 3, 4, 3, v.data(), 2), 1);
    auto s = KitSurface(n);
    Canonical c(*s);
    // Kit degrees are orders minus one with the directions swapped: v order 2 gives d1 = 1, and u
    // order 3 gives d2 = 2.
    EXPECT_EQ(c.d1, 1u);
    EXPECT_EQ(c.d2, 2u);
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> uk, vk;
    int uOrder = 0, vOrder = 0, vCount = 0;
    // Reading the surface back restores the record's layout exactly: orders, row count, points,
    // weights (the last row has 1 + 2 = 3) and both knot vectors.
    ASSERT_EQ(kglNurbsFromIwSurface(s.get(), &points, &uk, &uOrder, &vCount, &vk, &vOrder), 1);
    EXPECT_EQ(uOrder, 3);
    EXPECT_EQ(vOrder, 2);
    EXPECT_EQ(vCount, 3);
    ASSERT_EQ(points.GetCount(), 12u);
    for (int i = 0; i < 12; i++) ExpectNear3(points[i], p[i].x, p[i].y, p[i].z);
    EXPECT_EQ(points[11].w, 3.0);
    EXPECT_EQ(std::vector<double>(uk.begin(), uk.end()), u);
    EXPECT_EQ(std::vector<double>(vk.begin(), vk.end()), v);
}

TEST(kglNURBSKit, TwoDimensionalKitCurveComesBackWithXAndYExchanged) {
    IwBSplineCurve curve(iwContext(), 2);
    const double knots[] = {0, 0, 1, 1}, pts[] = {0.2, 0.7, 1, 0.4, 0.9, 1};
    ASSERT_EQ(curve.SetExpert(2, 1, 0, 0, 4, knots, 2, 3, pts), IW_SUCCESS);
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> k;
    int order = 0;
    ASSERT_EQ(kglNurbsFromIwCurve(&curve, &points, &k, &order), 1);
    EXPECT_EQ(order, 2);
    ASSERT_EQ(points.GetCount(), 2u);
    // The kit point 0.2, 0.7 comes back with x and y exchanged, as x 0.7, y 0.2, with z 0 and
    // weight 1.
    EXPECT_EQ(points[0], kglVector4(0.7, 0.2, 0, 1));
    EXPECT_EQ(points[1], kglVector4(0.9, 0.4, 0, 1));
}

TEST(kglNURBSKit, ZeroWeightsSurviveOnCurvesAndBecomeOneOnSurfaces) {
    IwBSplineCurve curve(iwContext(), 3);
    const double knots[] = {0, 0, 0, 1, 1, 1}, pts[] = {0, 0, 0, 1, 1, 1, 0, 0, 2, 0, 0, 1};
    ASSERT_EQ(curve.SetExpert(3, 2, 0, 0, 6, knots, 2, 4, pts), IW_SUCCESS);
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> k;
    int order = 0;
    ASSERT_EQ(kglNurbsFromIwCurve(&curve, &points, &k, &order), 1);
    // On a curve, the control point with weight 0 is read back with w still 0.
    EXPECT_EQ(points[1].w, 0.0);

    IwTA<IwPoint3d> poles;
    IwTA<double> weights;
    for (int i = 0; i < 4; i++) {
        poles.Add({double(i % 2), double(i / 2), 0});
        weights.Add(i == 2 ? 0.0 : 1.0);
    }
    IwTA<ULONG> mults;
    mults.Add(2);
    mults.Add(2);
    IwTA<double> values;
    values.Add(0);
    values.Add(1);
    IwBSplineSurface* raw = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 1, 1, poles, 9, mults, mults, values,
                                                values, 1, &weights, IwExtent2d(), raw),
              IW_SUCCESS);
    std::unique_ptr<IwBSplineSurface> s(raw);
    kglFastMesh<double> uk, vk;
    int uOrder, vOrder, vCount;
    ASSERT_EQ(kglNurbsFromIwSurface(s.get(), &points, &uk, &uOrder, &vCount, &vk, &vOrder), 1);
    // On a surface, the pole given weight 0 is read back with weight 1.
    EXPECT_EQ(points[2].w, 1.0);
}

TEST(kglNURBSKit, KitCurveWithoutWeightsComesBackWithWeightOne) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    IwBSplineCurve* raw = nullptr;
    ASSERT_EQ(kglNurbsToIwCurve(&n, &raw), 1);
    std::unique_ptr<IwBSplineCurve> curve(raw);
    // A record whose points all have weight 1 gives a kit curve that is not rational. Reading it
    // back fills every weight with 1 and returns the order and knots unchanged.
    EXPECT_FALSE(curve->IsRational());
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> k;
    int order = 0;
    ASSERT_EQ(kglNurbsFromIwCurve(curve.get(), &points, &k, &order), 1);
    EXPECT_EQ(order, 4);
    for (const kglVector4& p : points) EXPECT_EQ(p.w, 1.0);
    EXPECT_EQ(std::vector<double>(k.begin(), k.end()), kCubicKnots);
}

TEST(kglNURBSKit, EmptyOrInconsistentCurvesMakeNoKitObject) {
    kglNURBS n;
    // The marker is never dereferenced. It only shows whether the output pointer was written.
    auto* marker = reinterpret_cast<IwBSplineCurve*>(0x1);
    IwBSplineCurve* out = marker;
    // An empty record fails before touching the output. A record with data that then fails sets
    // the output to nullptr instead.
    EXPECT_EQ(kglNurbsToIwCurve(&n, &out), 0);
    EXPECT_EQ(out, marker);  // untouched
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    n.GetUKnots()->Append(5.0);  // one knot too many: the kit would read an eighth point
    EXPECT_EQ(kglNurbsToIwCurve(&n, &out), 0);
    EXPECT_EQ(out, nullptr);
    SetCurve(n, CubicPoints({1, 1, -1, 1, 1, 1, 1}), kCubicKnots, 4);  // refused by the kit
    EXPECT_EQ(kglNurbsToIwCurve(&n, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(kglNURBSKit, SurfaceWithAPointMissingIsRefused) {
    kglNURBS n;
    SetBicubic(n, false);
    // One point is dropped from the bicubic's net, so the point count no longer matches the knots.
    // Conversion fails with a null output.
    n.GetPoints()->SetCount(19, 0);
    IwBSplineSurface* out = nullptr;
    EXPECT_EQ(kglNurbsToIwSurface(&n, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(kglNURBSKit, FailedReadBackLeavesTheArrays) {
    IwBSplineCurve empty(iwContext(), 3);
    kglFastMesh<kglVector4> points;
    points.Append({1, 2, 3, 1});
    kglFastMesh<double> k;
    int order = 7;
    // A failed read-back leaves the caller's point array and order exactly as they were.
    EXPECT_EQ(kglNurbsFromIwCurve(&empty, &points, &k, &order), 0);
    EXPECT_EQ(points.GetCount(), 1u);
    EXPECT_EQ(order, 7);
}


TEST(kglNURBSKit, ReversedDomainIsReportedAndTheNaturalDomainUsed) {
    kglNURBS n;
    SetBicubic(n, false);
    n.dUDomain[0] = 0.8;  // only a caller writing the field directly can reverse it
    n.dUDomain[1] = 0.2;
    IwBSplineSurface* raw = nullptr;
    // A reversed u domain does not stop the conversion. It sets the kit's last error to
    // IW_ERR_BAD_EXTENT, and the kit surface spans [0, 1] in its y, which is the record's u.
    ASSERT_EQ(kglNurbsToIwSurface(&n, &raw), 1);
    std::unique_ptr<IwBSplineSurface> s(raw);
    EXPECT_EQ(iwos_LastError(), IW_ERR_BAD_EXTENT);
    IwExtent2d d = s->GetNaturalUVDomain();
    EXPECT_EQ(d.min.y, 0);
    EXPECT_EQ(d.max.y, 1);
}

TEST(kglNURBSKit, FaceThatCannotBeBuiltTakesItsSurfaceWithIt) {
    kglNURBS n;
    SetBicubic(n, false);
    IwBSplineSurface* surface = nullptr;
    ASSERT_EQ(kglNurbsToIwSurface(&n, &surface), 1);
    IwBSplineCurve* space = nullptr;
    // A surface record is refused as a curve.
    ASSERT_EQ(kglNurbsToIwCurve(&n, &space), 0);  // a surface record is no curve
    kglNURBS c;
    SetCurve(c, CubicPoints(), kCubicKnots, 4);
    ASSERT_EQ(kglNurbsToIwCurve(&c, &space), 1);
    // The test keeps ownership of the curve, because the loop array holds only a raw pointer to
    // it.
    std::unique_ptr<IwBSplineCurve> owned(space);
    IwTA<IwCurve*> loop;
    loop.Add(space);  // a space curve cannot bound a face
    IwTA<ULONG> sizes;
    sizes.Add(1);
    IwFace* face = reinterpret_cast<IwFace*>(0x1);
    // When CreateFromSurface fails with IW_ERR_NOT_SUPPORTED, the face output is set to null. The
    // test does not free the surface afterwards.
    EXPECT_EQ(IwFace::CreateFromSurface(iwContext(), surface, loop, sizes, face), IW_ERR_NOT_SUPPORTED);
    EXPECT_EQ(face, nullptr);  // under ASan: the surface went with the failed face
}

}  // namespace
