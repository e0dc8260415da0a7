// Splitting trimmed surfaces into the faces their loops bound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

// Fills a new trim curve with the polyline through the (u, v) points.
void AddPolyline(kglNTrimRegion& region, std::vector<std::pair<double, double>> pts) {
    kglNCurve* c = region.BuildCurve();
    ASSERT_NE(c, nullptr);
    std::vector<kglVector4> p;
    std::vector<double> k{0};
    for (size_t i = 0; i < pts.size(); i++) {
        p.push_back({pts[i].first, pts[i].second, 0, 1});
        k.push_back(double(i));
    }
    k.push_back(double(pts.size() - 1));
    ASSERT_EQ(c->Set(p.data(), uint32_t(p.size()), k.data(), 2, 0), 1);
}

// The signed area enclosed by the outer loop, from samples along its curves.
double OuterArea(kglNSurface& s) {
    std::vector<std::pair<double, double>> pts;
    for (kglNCurve* c : s.trims.mshpOuter) {
        double t0, t1, p[3];
        c->GetDomain(&t0, &t1);
        for (int k = 0; k < 16; k++) {
            c->Evaluate(t0 + k * (t1 - t0) / 16, p, nullptr, nullptr);
            pts.push_back({p[0], p[1]});
        }
    }
    double area = 0;
    for (size_t i = 0; i < pts.size(); i++) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        area += a.first * b.second - b.first * a.second;
    }
    return area / 2;
}

TEST(kglNSurfaceSplit, TwoSquaresDrawnAsOuterAndInnerLoopGiveTwoFaces) {
    kglNSurface plane;
    SetUnitSquare(plane);
    kglNTrimRegion& r = plane.trims;
    // One square as a single closed polyline with corners at its inner knots, the other as two
    // polylines with one corner each: every corner becomes an edge end.
    ASSERT_EQ(r.AddLoop(), 1);
    AddPolyline(r, {{0.1, 0.1}, {0.3, 0.1}, {0.3, 0.3}, {0.1, 0.3}, {0.1, 0.1}});
    r.DropEmptyLoop(0);
    ASSERT_EQ(r.AddLoop(), 1);
    AddPolyline(r, {{0.6, 0.6}, {0.6, 0.8}, {0.8, 0.8}});
    AddPolyline(r, {{0.8, 0.8}, {0.8, 0.6}, {0.6, 0.6}});
    r.DropEmptyLoop(0);
    ASSERT_EQ(r.mshLoopSizes.GetCount(), 1u);

    kglPtrMesh<kglNSurface*> faces;
    ASSERT_EQ(plane.SplitIntoFaces(0, 0, &faces), 1);
    ASSERT_EQ(faces.GetCount(), 2u);
    for (kglNSurface* f : faces) {
        EXPECT_EQ(f->IsValid(), 1);
        EXPECT_EQ(f->trims.mshpOuter.GetCount(), 4u);
        EXPECT_EQ(f->trims.mshLoopSizes.GetCount(), 0u);
        EXPECT_NEAR(std::fabs(OuterArea(*f)), 0.04, 1e-9);
    }
    // The split surface is left as it was.
    EXPECT_EQ(plane.trims.mshpOuter.GetCount(), 1u);
    EXPECT_EQ(plane.trims.mshpHoles.GetCount(), 2u);
}

TEST(kglNSurfaceSplit, UntrimmedSurfaceIsOneFaceOfItsFourSides) {
    kglNSurface s;
    SetBicubic(s, true);
    kglPtrMesh<kglNSurface*> faces;
    ASSERT_EQ(s.SplitIntoFaces(7, 9, &faces), 1);
    ASSERT_EQ(faces.GetCount(), 1u);
    EXPECT_EQ(faces[0]->trims.mshpOuter.GetCount(), 4u);
    double u0, u1, v0, v1;
    faces[0]->GetDomain(&u0, &u1, &v0, &v1);
    EXPECT_NEAR(std::fabs(OuterArea(*faces[0])), (u1 - u0) * (v1 - v0), 1e-9);
    double a[3], b[3];
    s.Evaluate(0.3, 0.7, a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    faces[0]->Evaluate(0.3, 0.7, b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(a[2], b[2], 1e-12);
}

TEST(kglNSurfaceSplit, InvalidSurfaceGivesNothing) {
    kglNSurface plane, invalid;
    SetUnitSquare(plane);
    kglPtrMesh<kglNSurface*> faces;
    ASSERT_EQ(plane.SplitIntoFaces(0, 0, &faces), 1);
    ASSERT_EQ(faces.GetCount(), 1u);
    EXPECT_EQ(invalid.SplitIntoFaces(0, 0, &faces), 0);
    EXPECT_EQ(faces.GetCount(), 0u);  // cleared first
    EXPECT_EQ(plane.SplitIntoFaces(0, 0, nullptr), 0);
}

}  // namespace
