// The NURBS data services, reached as a plug-in reaches them: through the host-service resolver.
#include <gtest/gtest.h>

#include "nurbs/kglNurbsData.h"
#include "nurbs/tests/kglNURBSTestData.h"
#include "scene/kglHostService.h"

namespace {

using RangeFn = decltype(&kglNurbsDataRange);
using URangeFn = decltype(&kglNurbsDataURange);
using CanonicalFn = decltype(&kglNurbsDataCanonical);
using ReparamFn = decltype(&kglNurbsDataReparam);

// Casts the resolver's generic pointer back to the service's own type; calling through a type that
// does not match the registered function is undefined behaviour.
template <class F>
F Service(int id) {
    return reinterpret_cast<F>(kglHostService(id));
}

struct CurveData {
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    CurveData() {
        for (const kglVector4& p : FivePoints()) points.Append(p);
        // Eight knots for five points, as order 3 needs.
        knots.SetFrom(std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}.data(), 8);
    }
};

struct SurfaceData {
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> u, v;
    int vCount = 5;
    SurfaceData() {
        kglNURBS n;
        SetBicubic(n, true);
        points.Assign(*n.GetPoints());
        u.Assign(*n.GetUKnots());
        // The bicubic holds 4 × 5 points with 8 u knots and 9 v knots; vCount records the 5 points
        // in v.
        v.Assign(*n.pVKnots);
    }
};

TEST(kglNurbsData, ServicesAreInTheHostTableFromTheStart) {
    EXPECT_EQ(kglHostService(9), reinterpret_cast<kglHostFunction>(&kglNurbsDataRange));
    EXPECT_EQ(kglHostService(10), reinterpret_cast<kglHostFunction>(&kglNurbsDataURange));
    EXPECT_EQ(kglHostService(12), reinterpret_cast<kglHostFunction>(&kglNurbsDataCanonical));
    EXPECT_EQ(kglHostService(13), reinterpret_cast<kglHostFunction>(&kglNurbsDataReparam));
    // Ids outside the table, above or below it, resolve to null.
    EXPECT_EQ(kglHostService(24), nullptr);
    EXPECT_EQ(kglHostService(-1), nullptr);
}

TEST(kglNurbsData, URangeClosesTheCallersCurve) {
    CurveData c;
    double a = 0, b = 0;
    // The service grows the caller's arrays in place: 13 points with 13 + 3 = 16 knots, and a
    // range of [5, 10].
    ASSERT_EQ(Service<URangeFn>(10)(&c.points, &c.knots, 3, &a, &b), 1);
    EXPECT_EQ(c.points.GetCount(), 13u);
    EXPECT_EQ(c.knots.GetCount(), 16u);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 10);
}

TEST(kglNurbsData, RangeClosesTheCallersSurfaceInV) {
    SurfaceData s;
    double u0 = -1, u1 = -1, v0 = 0, v1 = 0;
    // Flag 0 closes in v: vCount goes from 5 to 15, so 4 × 15 = 60 points.
    ASSERT_EQ(Service<RangeFn>(9)(&s.points, &s.u, 4, &s.vCount, &s.v, 4, 0, &u0, &u1, &v0, &v1), 1);
    EXPECT_EQ(s.vCount, 15);
    EXPECT_EQ(s.points.GetCount(), 60u);
    EXPECT_EQ(u0, -1);  // the other pair is not written
    EXPECT_DOUBLE_EQ(v0, 5 + 4 / 2.0);
    EXPECT_DOUBLE_EQ(v1, 10 + 4 / 2.0);
}

TEST(kglNurbsData, CanonicalCutsOrKeepsTheWholeCurve) {
    {
        CurveData c;
        ASSERT_EQ(Service<CanonicalFn>(12)(&c.points, &c.knots, 3, 1, 1), 1);
        EXPECT_EQ(c.knots[0], 0);
        EXPECT_EQ(c.knots[c.knots.GetCount() - 1], 3);
        EXPECT_EQ(c.points.GetCount(), 5u);
    }
    {
        CurveData c;
        // The bounds are given high first, yet the knots end up spanning 0.5 .. 2.5.
        ASSERT_EQ(Service<CanonicalFn>(12)(&c.points, &c.knots, 3, 2.5, 0.5), 1);
        EXPECT_NEAR(c.knots[0], 0.5, 1e-12);
        EXPECT_NEAR(c.knots[c.knots.GetCount() - 1], 2.5, 1e-12);
    }
}

TEST(kglNurbsData, ReparamRebuildsTheSurfaceOverTheDomain) {
    SurfaceData s;
    ASSERT_EQ(Service<ReparamFn>(13)(&s.points, &s.u, 4, &s.vCount, &s.v, 4, 0.25, 0.75, 0.2, 0.6), 1);
    EXPECT_NEAR(s.u[0], 0.25, 1e-12);
    EXPECT_NEAR(s.u[s.u.GetCount() - 1], 0.75, 1e-12);
    EXPECT_NEAR(s.v[0], 0.2, 1e-12);
    // Each direction stays consistent after the rebuild: knots = points + order (4).
    EXPECT_EQ(uint32_t(s.vCount) + 4, s.v.GetCount());
    EXPECT_EQ(s.points.GetCount() / uint32_t(s.vCount) + 4, s.u.GetCount());
}

TEST(kglNurbsData, KnotArraysThatDoNotAddUpAreRefusedAndLeftAlone) {
    CurveData c;
    // Seven knots for five points of order 3 no longer add up.
    c.knots.RemoveLast();
    double a = 7, b = 7;
    EXPECT_EQ(kglNurbsDataURange(&c.points, &c.knots, 3, &a, &b), 0);
    EXPECT_EQ(kglNurbsDataCanonical(&c.points, &c.knots, 3, 0, 1), 0);
    EXPECT_EQ(c.points.GetCount(), 5u);
    EXPECT_EQ(c.knots.GetCount(), 7u);
    EXPECT_EQ(a, 7);

    SurfaceData s;
    // Ten v knots against 5 points of order 4, which need 9.
    s.v.Append(9.0);
    double u0 = 7, u1 = 7, v0 = 7, v1 = 7;
    EXPECT_EQ(kglNurbsDataRange(&s.points, &s.u, 4, &s.vCount, &s.v, 4, 1, &u0, &u1, &v0, &v1), 0);
    EXPECT_EQ(kglNurbsDataReparam(&s.points, &s.u, 4, &s.vCount, &s.v, 4, 0, 1, 0, 1), 0);
    EXPECT_EQ(s.vCount, 5);
    EXPECT_EQ(s.points.GetCount(), 20u);
    EXPECT_EQ(s.v.GetCount(), 10u);
    int zero = 0;
    // A v count of zero is refused as well.
    EXPECT_EQ(kglNurbsDataRange(&s.points, &s.u, 4, &zero, &s.v, 4, 1, &u0, &u1, &v0, &v1), 0);
}

}  // namespace
