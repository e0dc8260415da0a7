// Filling kglNSurface from points, arrays, descriptions, other surfaces and kit surfaces, and
// reading it back out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "nurbs/kglNURBS.h"
#include "nurbs/tests/kglNSurfaceTestData.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// The members are initialised in declaration order, so the counts are set to 99 before ok's
// initializer runs GetArrays. Any count still at 99 afterwards was never written. Declaring ok
// first would let the 99s overwrite the results.
struct Arrays {
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> u, v;
    uint32_t uCount = 99, uOrder = 99, vCount = 99, vOrder = 99;
    explicit Arrays(kglNSurface& s) : ok(s.GetArrays(&points, &uCount, &u, &uOrder, &vCount, &v, &vOrder)) {}
    int ok;
};

// nu × nv points with i varying fastest, x = i, y = j, z = i·j mod 3 and every weight w.
std::vector<kglVector4> Grid(uint32_t nu, uint32_t nv, double w = 1) {
    std::vector<kglVector4> p;
    for (uint32_t j = 0; j < nv; j++)
        for (uint32_t i = 0; i < nu; i++) p.push_back({double(i), double(j), double(i * j % 3), w});
    return p;
}

// Weight 1 is stored as the NL_W0 marker but read back as 1.
TEST(kglNSurfaceSet, ClampedPlainSurfaceRoundTrips) {
    kglNSurface s;
    auto p = Grid(3, 3);
    const double k[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 3, k, 3, 3, k, 3, 0, 0), 1);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(s.net->Pw[i][j].w, gwNLib::NL_W0);
    Arrays a(s);
    ASSERT_EQ(a.ok, 1);
    EXPECT_EQ(a.uCount, 3u);
    EXPECT_EQ(a.vCount, 3u);
    EXPECT_EQ(a.uOrder, 3u);
    EXPECT_EQ(a.vOrder, 3u);
    ASSERT_EQ(a.points.GetCount(), 9u);
    for (uint32_t i = 0; i < 9; i++) {
        EXPECT_EQ(a.points[i].x, p[i].x);
        EXPECT_EQ(a.points[i].y, p[i].y);
        EXPECT_EQ(a.points[i].z, p[i].z);
        EXPECT_EQ(a.points[i].w, 1);
    }
    EXPECT_EQ(std::vector<double>(a.u.begin(), a.u.end()), std::vector<double>(k, k + 6));
    EXPECT_EQ(std::vector<double>(a.v.begin(), a.v.end()), std::vector<double>(k, k + 6));
}

// Four points of order 3 on knots 0…6 have the domain [U[2], U[4]] = [2, 4]. Set cuts the knots so
// that the first three equal 2 and the last is 4, and u = 2.7 must still match kglNURBS on the
// uncut knots.
TEST(kglNSurfaceSet, UnclampedKnotsAreCutToTheDomain) {
    kglNSurface s;
    auto p = Grid(4, 3);
    const double u[7] = {0, 1, 2, 3, 4, 5, 6}, v[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 4, u, 3, 3, v, 3, 0, 0), 1);
    ASSERT_EQ(s.IsValid(), 1);
    EXPECT_EQ(s.knu->U[0], s.knu->U[2]);
    EXPECT_EQ(s.knu->U[0], 2);
    EXPECT_EQ(s.knu->U[s.knu->m], 4);
    // The shape over the domain is the unclamped surface's: check one point by the in-house record.
    kglNURBS ref;
    ASSERT_EQ(ref.Set(p.data(), u, 3, 4, 3, v, 3), 1);
    ref.Prepare();
    kglVector4 want;
    ASSERT_EQ(ref.EvaluateSurfacePoint(2.7, 0.4, &want), 1);
    double got[3];
    ASSERT_EQ(s.Evaluate(2.7, 0.4, got, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_NEAR(got[0], want.x, 1e-12);
    EXPECT_NEAR(got[1], want.y, 1e-12);
    EXPECT_NEAR(got[2], want.z, 1e-12);
}

// A single v row and null points both return 1 but leave the surface invalid. The read-back then
// reports zero counts, order 2 and no points.
TEST(kglNSurfaceSet, NullArraysAndSingleRowsLeaveItEmpty) {
    kglNSurface s;
    SetBicubic(s, false);
    auto p = Grid(3, 3);
    const double k[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(s.Set(p.data(), 9, k, 3, 1, k, 3, 0, 0), 1);
    EXPECT_EQ(s.IsValid(), 0);
    EXPECT_EQ(s.Set(nullptr, 3, k, 3, 3, k, 3, 0, 0), 1);
    EXPECT_EQ(s.IsValid(), 0);
    Arrays a(s);
    EXPECT_EQ(a.ok, 1);
    EXPECT_EQ(a.uCount, 0u);
    EXPECT_EQ(a.vCount, 0u);
    EXPECT_EQ(a.uOrder, 2u);
    EXPECT_EQ(a.vOrder, 2u);
    EXPECT_EQ(a.points.GetCount(), 0u);
}

// A weight of 2 on every point is dropped instead of dividing, so point 4 (i = j = 1) comes back
// with x = 1 and w = 1.
TEST(kglNSurfaceSet, EqualWeightsAreStoredWithoutWeight) {
    kglNSurface s;
    auto p = Grid(3, 3, 2.0);
    const double k[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 3, k, 3, 3, k, 3, 0, 0), 1);
    EXPECT_EQ(s.net->Pw[1][1].w, gwNLib::NL_W0);
    Arrays a(s);
    EXPECT_EQ(a.points[4].w, 1);
    EXPECT_EQ(a.points[4].x, 1);
}

// With weight 1e−8 on point 4, the read-back gives w = 1 and x multiplied by that weight.
TEST(kglNSurfaceSet, TinyWeightComesBackUndivided) {
    kglNSurface s;
    auto p = Grid(3, 3);
    p[4].w = 1e-8;
    const double k[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 3, k, 3, 3, k, 3, 0, 0), 1);
    Arrays a(s);
    EXPECT_EQ(a.points[4].w, 1);
    EXPECT_EQ(a.points[4].x, 1e-8 * p[4].x);
}

// Offset k moves point k in Cartesian form. Point 1 (1, 0, 0, weight 2) becomes y = 0.25, z = 1
// and keeps weight 2. Point 2, which has no offset, keeps x = 2.
TEST(kglNSurfaceSet, OffsetsMoveTheFirstPointsInCartesianSpace) {
    auto p = Grid(3, 3);
    p[1].w = 2;
    const double k[6] = {0, 0, 0, 1, 1, 1};
    kglFastMesh<kglVector4> offsets;
    offsets.Append({0.5, 0, 0, 0});
    offsets.Append({0, 0.25, 1, 0});
    kglNSurface s;
    ASSERT_EQ(s.SetEx(p.data(), 3, k, 3, 3, k, 3, 0, 0, &offsets), 1);
    Arrays a(s);
    EXPECT_DOUBLE_EQ(a.points[0].x, 0.5);
    EXPECT_DOUBLE_EQ(a.points[1].y, 0.25);
    EXPECT_DOUBLE_EQ(a.points[1].z, 1);
    EXPECT_DOUBLE_EQ(a.points[1].w, 2);
    EXPECT_DOUBLE_EQ(a.points[2].x, 2);
    kglFastMesh<kglVector4> none;
    kglNSurface t, plain;
    // An empty offset list must give the same stored bytes as Set, compared as 32 bytes per point.
    ASSERT_EQ(t.SetEx(p.data(), 3, k, 3, 3, k, 3, 0, 0, &none), 1);
    ASSERT_EQ(plain.Set(p.data(), 3, k, 3, 3, k, 3, 0, 0), 1);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(std::memcmp(&t.net->Pw[i][j], &plain.net->Pw[i][j], 32), 0);
}

// 5 points of order 3 with 8 v knots, marked periodic in v. The result is clamped in v and equal
// at both v ends.
TEST(kglNSurfaceSet, PeriodicDescriptionIsClosedAndClamped) {
    kglLKLD_NurbsSurfDesc d;
    for (const kglVector4& q : Grid(3, 5)) d.mshPoints.Append(q);
    for (double k : {0, 0, 0, 1, 1, 1}) d.mshKnotsU.Append(k);
    for (double k : {0, 1, 2, 3, 4, 5, 6, 7}) d.mshKnotsV.Append(k);
    d.nOrderU = 3;
    d.nOrderV = 3;
    d.nPointsU = 3;
    d.nPointsV = 5;
    d.nFlags = NURBS_DESC_PERIODIC_V | 8;
    kglNSurface s;
    ASSERT_EQ(s.SetFromSurfDesc(&d), 1);
    ASSERT_EQ(s.IsValid(), 1);
    double v0, v1, a[3], b[3];
    s.GetDomain(nullptr, nullptr, &v0, &v1);
    EXPECT_EQ(s.knv->U[0], s.knv->U[2]);
    for (double u : {0.0, 0.4, 1.0}) {
        ASSERT_EQ(s.Evaluate(u, v0, a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(s.Evaluate(u, v1, b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        for (int c = 0; c < 3; c++) EXPECT_NEAR(a[c], b[c], 1e-9);  // closed in v
    }
    ASSERT_EQ(s.GetSurfDesc(&d), 1);
    // The read-back description keeps the extra flag bit 8 but no longer carries the periodic bit.
    EXPECT_EQ(d.nFlags, 8);
    EXPECT_EQ(d.nOrderV, 3);
}

// Three points of order 3 need six knots; four are refused, and the failure leaves the surface
// invalid. A description with counts but no points is refused too.
TEST(kglNSurfaceSet, ArraysShorterThanTheirCountsAreRefused) {
    kglFastMesh<kglVector4> points;
    for (const kglVector4& q : Grid(3, 3)) points.Append(q);
    kglFastMesh<double> k, shortK;
    for (double x : {0, 0, 0, 1, 1, 1}) k.Append(x);
    for (double x : {0, 0, 1, 1}) shortK.Append(x);
    kglNSurface s;
    EXPECT_EQ(s.SetFromArrays(&points, &k, 3, 3, &k, 3, 0, 0), 1);
    EXPECT_EQ(s.IsValid(), 1);
    EXPECT_EQ(s.SetFromArrays(&points, &shortK, 3, 3, &k, 3, 0, 0), 0);
    EXPECT_EQ(s.IsValid(), 0);
    kglLKLD_NurbsSurfDesc d;
    d.nPointsU = 3;
    d.nPointsV = 3;
    d.nOrderU = d.nOrderV = 3;
    d.mshKnotsU.Assign(k);
    d.mshKnotsV.Assign(k);
    EXPECT_EQ(s.SetFromSurfDesc(&d), 0);  // no points behind the counts
}

TEST(kglNSurfaceSet, CopyAndConversionsKeepTheSurface) {
    kglNSurface a, b, empty;
    SetBicubic(a, true);
    ASSERT_EQ(b.Copy(a), 1);
    double p[3], q[3];
    ASSERT_EQ(b.Evaluate(0.3, 0.7, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(a.Evaluate(0.3, 0.7, q, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    for (int c = 0; c < 3; c++) EXPECT_EQ(p[c], q[c]);
    // Copying an empty surface succeeds and empties the target.
    EXPECT_EQ(b.Copy(empty), 1);
    EXPECT_EQ(b.IsValid(), 0);

    kglNURBS n;
    ASSERT_EQ(a.ToNURBS(&n), 1);
    EXPECT_EQ(n.GetNumU(), 4u);
    EXPECT_EQ(n.GetNumV(), 5u);
    n.Prepare();
    kglVector4 r;
    ASSERT_EQ(n.EvaluateSurfacePoint(0.3, 0.7, &r), 1);
    EXPECT_NEAR(r.x, q[0], 1e-12);
    EXPECT_NEAR(r.z, q[2], 1e-12);
    n.Unprepare();
    // Converting an empty surface succeeds with zero points in u.
    ASSERT_EQ(empty.ToNURBS(&n), 1);
    EXPECT_EQ(n.GetNumU(), 0u);
}

}  // namespace

#include "kits/gs/IwSurface.h"

namespace {

// The kit surface is built from a inside a block with its own context. b is used after the block
// ends and has a net distinct from a's, so b holds its own copy.
TEST(kglNSurfaceSet, KitSurfaceRecordIsCopied) {
    kglNSurface a, b;
    SetBicubic(a, true);
    {
        IwContext local(1000, 200, 200, 200);
        auto* kit = new IwBSplineSurface(local, &a);
        ASSERT_EQ(b.SetFromIw(kit), 1);
    }
    ASSERT_EQ(b.IsValid(), 1);
    EXPECT_NE(b.net, a.net);
    double p[3], q[3];
    ASSERT_EQ(a.Evaluate(0.3, 0.7, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(b.Evaluate(0.3, 0.7, q, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    for (int c = 0; c < 3; c++) EXPECT_EQ(p[c], q[c]);
    // A null kit surface is refused and leaves b empty.
    EXPECT_EQ(b.SetFromIw(nullptr), 0);
    EXPECT_EQ(b.IsValid(), 0);
}

}  // namespace
