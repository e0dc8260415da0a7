// Plane fits, closest points of lines and segment-end matching.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/kglGeomUtil.h"

namespace {

// The coefficients of a x + b y + c z + d = 0.
struct Plane {
    double a, b, c, d;
};

void ExpectPlane(const Plane& got, Plane want) {
    EXPECT_NEAR(got.a, want.a, 1e-12);
    EXPECT_NEAR(got.b, want.b, 1e-12);
    EXPECT_NEAR(got.c, want.c, 1e-12);
    EXPECT_NEAR(got.d, want.d, 1e-12);
}

// A 4 x 4 grid of [0, 1]^2 lifted by f.
template <class F>
kglFastMesh<kglVector4> Grid(F f) {
    kglFastMesh<kglVector4> pts;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double x = i / 3.0, y = j / 3.0;
            pts.Append(f(x, y));
        }
    return pts;
}

TEST(kglGeomUtil, BothPlaneFitsFindATiltedPlane) {
    // z = 1 + 2x + 3y rearranges to -2x - 3y + z - 1 = 0. Scaled by 1 / sqrt(14), that is the
    // unit-normal plane both fits must give.
    auto pts = Grid([](double x, double y) { return kglVector4(x, y, 1 + 2 * x + 3 * y); });
    double s = std::sqrt(14.0);
    Plane want{-2 / s, -3 / s, 1 / s, -1 / s}, p{}, q{};
    // Only the low 16 bits of the answer are compared, and 0 there means the fit succeeded.
    ASSERT_EQ(kgl_G_lsqpln(pts.GetItems(), 15, &p.a, &p.b, &p.c, &p.d) & 0xffff, 0);
    ExpectPlane(p, want);
    ASSERT_EQ(kglFitPlaneToPoints(&pts, &q.a, &q.b, &q.c, &q.d), 1);
    ExpectPlane(q, want);
}

TEST(kglGeomUtil, PlaneFitsOfAxisPlanes) {
    auto flat = Grid([](double x, double y) { return kglVector4(x, y, 2); });
    Plane p{}, q{};
    ASSERT_EQ(kgl_G_lsqpln(flat.GetItems(), 15, &p.a, &p.b, &p.c, &p.d) & 0xffff, 0);
    ExpectPlane(p, {0, 0, -1, 2});
    ASSERT_EQ(kglFitPlaneToPoints(&flat, &q.a, &q.b, &q.c, &q.d), 1);
    ExpectPlane(q, {0, 0, -1, 2});
    // The points (1, y, z) lie on the plane -x + 1 = 0.
    auto wall = Grid([](double y, double z) { return kglVector4(1, y, z); });
    ASSERT_EQ(kgl_G_lsqpln(wall.GetItems(), 15, &p.a, &p.b, &p.c, &p.d) & 0xffff, 0);
    ExpectPlane(p, {-1, 0, 0, 1});
}

// Two points, or any number of points on one line, do not fix a plane, so the covariance fit
// answers 0.
TEST(kglGeomUtil, CovarianceFitNeedsAPlane) {
    Plane q{};
    kglFastMesh<kglVector4> two;
    two.Append({0, 0, 0});
    two.Append({1, 0, 0});
    EXPECT_EQ(kglFitPlaneToPoints(&two, &q.a, &q.b, &q.c, &q.d), 0);
    kglFastMesh<kglVector4> line;
    for (int i = 0; i < 5; i++) line.Append({double(i), 2.0 * i, 3.0 * i});
    EXPECT_EQ(kglFitPlaneToPoints(&line, &q.a, &q.b, &q.c, &q.d), 0);
}

// Clearing the error before each call shows that each straight polyline raises error 14, tagged
// G_POLPLN, by itself.
TEST(kglGeomUtil, PolygonPlaneFailsOnStraightPolylines) {
    E_clrerr();
    std::vector<gwNLib::point> pts{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    gwNLib::point centre;
    gwNLib::vector normal;
    EXPECT_EQ(kglPolygonPlane(pts.data(), 2, &centre, &normal), 1);
    const char* tag = nullptr;
    EXPECT_EQ(E_geterr(&tag), 14);
    EXPECT_STREQ(tag, "G_POLPLN");
    E_clrerr();
    EXPECT_EQ(kglPolygonPlane(pts.data(), 1, &centre, &normal), 1);
    EXPECT_EQ(E_geterr(&tag), 14);
}

TEST(kglGeomUtil, PolygonPlaneOfASquareAndAnLShape) {
    struct Case {
        std::vector<gwNLib::point> pts;
        gwNLib::point centre;
    };
    // Each polygon repeats its first point, and the count passed leaves that point out. The
    // expected centre is the mean of every listed point, the repeat included. For the square that
    // is (0+1+1+0+0)/5 = 0.4; for the L-shape, 6/7 in x and in y.
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {0.4, 0.4, 0}},
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {6.0 / 7, 6.0 / 7, 0}},
    };
    for (const Case& c : cases) {
        gwNLib::point centre;
        gwNLib::vector normal;
        ASSERT_EQ(kglPolygonPlane(c.pts.data(), int(c.pts.size()) - 1, &centre, &normal), 0);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-12);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-12);
        EXPECT_NEAR(centre.z, 0, 1e-12);
        EXPECT_NEAR(normal.x, 0, 1e-12);
        EXPECT_NEAR(normal.y, 0, 1e-12);
        EXPECT_NEAR(normal.z, 1, 1e-12);
    }
}

// The x-axis and the vertical line through (2, -1) meet at (2, 0, 0). Every result comes back with
// w = 1.
TEST(kglGeomUtil, ClosestPointsOfLines) {
    kglVector4 p1{0, 0, 0}, d1{1, 0, 0}, p2{2, -1, 0}, d2{0, 2, 0}, a, b;
    kglClosestPointsOfLines(&p1, &d1, &p2, &d2, &a, &b);
    EXPECT_EQ(a, kglVector4(2, 0, 0, 1));
    EXPECT_EQ(b, kglVector4(2, 0, 0, 1));
    // Parallel: the first point stays, the second is its foot on the other line.
    kglVector4 q2{3, 1, 0}, e2{2, 0, 0};
    kglClosestPointsOfLines(&p1, &d1, &q2, &e2, &a, &b);
    EXPECT_EQ(a, p1);
    EXPECT_EQ(b, kglVector4(0, 1, 0, 1));
    // Skew lines one above the other.
    kglVector4 r2{1, 5, 3}, f2{0, 1, 0};
    kglClosestPointsOfLines(&p1, &d1, &r2, &f2, &a, &b);
    EXPECT_EQ(a, kglVector4(1, 0, 0, 1));
    EXPECT_EQ(b, kglVector4(1, 0, 3, 1));
}

// A zero direction keeps its own line's point, (2, 3, 0). When that line is first, the other
// result is its foot on the x-axis, (2, 0, 0).
TEST(kglGeomUtil, NullDirectionGivesItsOwnPoint) {
    kglVector4 p1{0, 0, 0}, d1{1, 0, 0}, p2{2, 3, 0}, zero{0, 0, 0}, a, b;
    kglClosestPointsOfLines(&p1, &d1, &p2, &zero, &a, &b);
    EXPECT_EQ(b, kglVector4(2, 3, 0, 1));
    EXPECT_TRUE(std::isfinite(a.x));
    kglClosestPointsOfLines(&p2, &zero, &p1, &d1, &a, &b);
    EXPECT_EQ(a, kglVector4(2, 3, 0, 1));
    EXPECT_EQ(b, kglVector4(2, 0, 0, 1));
}

// same is 0 when the ends match crosswise (a0 with b1) and 1 when they match in order. The answer
// is 0 if any end has no partner.
TEST(kglGeomUtil, SegmentEndsMatch) {
    kglVector3 a0{0, 0, 0}, a1{1, 0, 0}, c{5, 5, 5};
    int same = -1;
    EXPECT_EQ(kglMatchSegmentEnds(a0, a1, a1, a0, 1e-6, &same), 1);
    EXPECT_EQ(same, 0);
    EXPECT_EQ(kglMatchSegmentEnds(a0, a1, a0, a1, 1e-6, &same), 1);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(kglMatchSegmentEnds(a0, a1, a0, c, 1e-6, &same), 0);
    EXPECT_EQ(kglMatchSegmentEnds(a0, a1, c, c, 1e-6, &same), 0);
}

}  // namespace
