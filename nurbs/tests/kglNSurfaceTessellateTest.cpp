// Tessellation of kglNSurface inside its trim loops: the triangulation covers exactly the
// trimmed domain, every triangle sits in its vertices' rings, positions are the surface's, and
// loops the mesher cannot take fail with an empty triangulation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <set>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

// The unit-square boundary as one curve of order 2, counter-clockwise.
void SquareLoop(kglNCurve* c, double lo = 0, double hi = 1) {
    // The five points close on the first corner and run lo,lo then hi,lo, hi,hi and lo,hi, so for
    // lo < hi the loop turns counter-clockwise in (u, v).
    const kglVector4 p[5] = {{lo, lo, 0, 1}, {hi, lo, 0, 1}, {hi, hi, 0, 1}, {lo, hi, 0, 1}, {lo, lo, 0, 1}};
    // Five points of order 2 need 5 + 2 = 7 knots: the doubled ends clamp the polyline to its
    // first and last points, and the single inner knots 1, 2, 3 put each corner at an integer
    // parameter.
    const double k[7] = {0, 0, 1, 2, 3, 4, 4};
    ASSERT_EQ(c->Set(p, 5, k, 2, 0), 1);
}

void CircleLoop(kglNCurve* c, double x, double y, double r) {
    ASSERT_EQ(c->SetCircle({x, y, 0, 1}, r), 1);
}

// The triangles of the tessellation, each once, from the vertex of smallest index.
std::vector<std::array<int, 3>> Triangles(kglNTess* t) {
    std::vector<std::array<int, 3>> out;
    for (int j = 0; j < int(t->GetCount()); j++) {
        int n = 0;
        const int32_t* ring = t->GetNeighbours(j, &n);
        // Two adjacent ring entries form a triangle with j; it is kept only when both exceed j, so
        // every triangle is taken once, from its smallest index. A null ring or a ring of fewer
        // than two entries gives none.
        for (int k = 0; ring && k + 1 < n; k++)
            if (ring[k] > j && ring[k + 1] > j) out.push_back({j, ring[k], ring[k + 1]});
    }
    return out;
}

double UvArea(kglNTess* t, const std::array<int, 3>& tri) {
    const double ax = t->GetU(uint32_t(tri[0])), ay = t->GetV(uint32_t(tri[0]));
    const double bx = t->GetU(uint32_t(tri[1])) - ax, by = t->GetV(uint32_t(tri[1])) - ay;
    const double cx = t->GetU(uint32_t(tri[2])) - ax, cy = t->GetV(uint32_t(tri[2])) - ay;
    // Half the cross product of the edges from the first vertex, positive for a counter-clockwise
    // turn: (0, 0), (1, 0), (0, 1) gives 0.5 (1·1 − 0·0) = 0.5.
    return 0.5 * (bx * cy - by * cx);
}

// Whether b comes directly after a in the ring of vertex j.
bool InRing(kglNTess* t, int j, int a, int b) {
    int n = 0;
    const int32_t* ring = t->GetNeighbours(j, &n);
    for (int k = 0; ring && k + 1 < n; k++)
        if (ring[k] == a && ring[k + 1] == b) return true;
    return false;
}

// Checks the rings and answers the summed uv area.
double CheckedArea(kglNSurface& s) {
    kglNTess* t = s.GetTess();
    double area = 0;
    for (const auto& tri : Triangles(t)) {
        double a = UvArea(t, tri);
        EXPECT_GT(a, 0);  // counter-clockwise in (u, v)
        area += a;
        // A triangle read as (j, a, b) from j's ring must appear rotated, in the same orientation,
        // in the rings of a and b, so all three rings agree.
        EXPECT_TRUE(InRing(t, tri[1], tri[2], tri[0]) && InRing(t, tri[2], tri[0], tri[1]));
    }
    return area;
}

TEST(kglNSurfaceTessellate, UnitSquareCoversTheDomainWithPositionsAndNormals) {
    kglNSurface s;
    SetUnitSquare(s);
    // In these tests the last two arguments ask for positions and normals; with both 0 the two
    // arrays stay null.
    ASSERT_EQ(s.Tessellate(0.001, 1, 1), 1);
    kglNTess* t = s.GetTess();
    ASSERT_GT(t->GetCount(), 3u);
    // The untrimmed surface is covered whole: the uv areas sum to the unit square's 1.
    EXPECT_NEAR(CheckedArea(s), 1.0, 1e-12);
    for (uint32_t j = 0; j < t->GetCount(); j++) {
        double p[3], n[3];
        ASSERT_EQ(s.Evaluate(t->GetU(j), t->GetV(j), p, n, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        for (int c = 0; c < 3; c++) {
            // Exact equality: each stored position and normal must be what Evaluate gives at that
            // vertex's own (u, v).
            EXPECT_EQ(t->pPositions[3 * j + c], p[c]);
            EXPECT_EQ(t->pNormals[3 * j + c], n[c]);
        }
    }
}

TEST(kglNSurfaceTessellate, HoleIsCutOutAsAnInscribedPolygon) {
    kglNSurface s;
    SetUnitSquare(s);
    kglNTrimRegion* r = s.GetTrimRegion();
    // AddLoop on an empty region stores nothing, so the square becomes the outer loop and the
    // circle after the next AddLoop a hole; DropEmptyLoop(0) removes a loop only if no curve was
    // built in it.
    r->AddLoop();
    SquareLoop(r->BuildCurve());
    r->DropEmptyLoop(0);
    r->AddLoop();
    CircleLoop(r->BuildCurve(), 0.5, 0.5, 0.25);
    r->DropEmptyLoop(0);
    ASSERT_EQ(s.Tessellate(0.001, 0, 0), 1);
    kglNTess* t = s.GetTess();
    EXPECT_EQ(t->pPositions, nullptr);
    EXPECT_EQ(t->pNormals, nullptr);
    // The hole takes π·0.25² = π/16 ≈ 0.196, leaving about 0.804; an inscribed polygon cuts away
    // less than the circle, so the area may only exceed that, by at most 0.0011 at tolerance
    // 0.001.
    const double area = CheckedArea(s), want = 1 - std::numbers::pi / 16;
    EXPECT_GE(area, want - 1e-12);
    EXPECT_LE(area, want + 0.0011);
    // No vertex may lie inside the circle.
    for (uint32_t j = 0; j < t->GetCount(); j++)
        EXPECT_GE(std::hypot(t->GetU(j) - 0.5, t->GetV(j) - 0.5), 0.25 - 1e-9) << j;
}

TEST(kglNSurfaceTessellate, CurvedSurfaceInsideAnInnerSquareWithHoleWindingEitherWay) {
    kglNSurface s;
    SetBicubic(s, true);
    for (bool reversed : {false, true}) {
        kglNTrimRegion* r = s.GetTrimRegion();
        // Both passes use the same surface; clearing keeps the second pass's loops from being
        // added to the first's.
        r->Clear();
        r->AddLoop();
        SquareLoop(r->BuildCurve(), 0.1, 0.9);
        r->DropEmptyLoop(0);
        r->AddLoop();
        kglNCurve* hole = r->BuildCurve();
        CircleLoop(hole, 0.5, 0.5, 0.2);
        if (reversed) {
            // Reversing flips the hole's direction; the expected area is the same either way.
            ASSERT_EQ(hole->Reverse(), 1);
        }
        r->DropEmptyLoop(0);
        ASSERT_EQ(s.Tessellate(0.01, 1, 0), 1);
        // The square 0.1..0.9 has area 0.64 and the hole π·0.2² ≈ 0.126, so about 0.514 is wanted;
        // the area is measured in (u, v), whatever the surface's shape.
        const double area = CheckedArea(s), want = 0.64 - std::numbers::pi * 0.04;
        EXPECT_NEAR(area, want, 0.01);
        EXPECT_GE(area, want - 1e-12);
    }
}

TEST(kglNSurfaceTessellate, InvalidSurfaceGivesAnEmptyTessellation) {
    kglNSurface s;
    // An invalid surface is not an error here: Tessellate answers 1 with no vertices, unlike the
    // unmeshable loops below, which answer 0.
    EXPECT_EQ(s.Tessellate(0.01, 1, 1), 1);
    EXPECT_EQ(s.GetTess()->GetCount(), 0u);
}

TEST(kglNSurfaceTessellate, WeightsAreClampedFirst) {
    kglNSurface s;
    std::vector<kglVector4> p = BicubicPoints(true);
    // BicubicPoints runs i fastest over 4 columns, so p[5] is the point i = 1, j = 1, read back
    // below as net->Pw[1][1].
    p[5].w = 50;
    const double u[8] = {0, 0, 0, 0, 1, 1, 1, 1}, v[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 4, u, 4, 5, v, 4, 0, 0), 1);
    ASSERT_EQ(s.Tessellate(0.05, 0, 0), 1);
    // After Tessellate the weight 50 reads as 10 in the stored net itself.
    EXPECT_EQ(s.net->Pw[1][1].w, 10);
}

// Trim loops the mesher cannot take: each fails with an empty triangulation, nothing crashes.
TEST(kglNSurfaceTessellate, LoopsThatCannotBeMeshedFail) {
    struct Case {
        const char* name;
        void (*fill)(kglNTrimRegion*);
    };
    const Case cases[] = {
        {"open outer loop",
         [](kglNTrimRegion* r) {
             // Three points with distinct ends: the loop never closes.
             const kglVector4 p[3] = {{0.1, 0.1, 0, 1}, {0.9, 0.1, 0, 1}, {0.9, 0.9, 0, 1}};
             const double k[5] = {0, 0, 1, 2, 2};
             r->BuildCurve()->Set(p, 3, k, 2, 0);
         }},
        {"figure of eight",
         [](kglNTrimRegion* r) {
             // The path runs along both diagonals, which cross at (0.5, 0.5).
             const kglVector4 p[5] = {{0.1, 0.1, 0, 1}, {0.9, 0.9, 0, 1}, {0.9, 0.1, 0, 1}, {0.1, 0.9, 0, 1}, {0.1, 0.1, 0, 1}};
             const double k[7] = {0, 0, 1, 2, 3, 4, 4};
             r->BuildCurve()->Set(p, 5, k, 2, 0);
         }},
        {"hole crossing the outer loop",
         [](kglNTrimRegion* r) {
             SquareLoop(r->BuildCurve(), 0.1, 0.9);
             r->AddLoop();
             // The circle spans u from 0.7 to 1.1, across the square's side at 0.9.
             CircleLoop(r->BuildCurve(), 0.9, 0.5, 0.2);
         }},
        {"hole outside the outer loop",
         [](kglNTrimRegion* r) {
             SquareLoop(r->BuildCurve(), 0.1, 0.5);
             r->AddLoop();
             // The circle spans 0.65 to 0.85 in u and v, wholly outside the square 0.1..0.5.
             CircleLoop(r->BuildCurve(), 0.75, 0.75, 0.1);
         }},
        {"empty curve", [](kglNTrimRegion* r) { r->BuildCurve(); }},
        {"no area",
         [](kglNTrimRegion* r) {
             // Out to (0.9, 0.9) and back along the same segment: closed, but enclosing no area.
             const kglVector4 p[3] = {{0.1, 0.1, 0, 1}, {0.9, 0.9, 0, 1}, {0.1, 0.1, 0, 1}};
             const double k[5] = {0, 0, 1, 2, 2};
             r->BuildCurve()->Set(p, 3, k, 2, 0);
         }},
    };
    for (const Case& c : cases) {
        kglNSurface s;
        SetBicubic(s, false);
        // A good tessellation is made first, so the failing one must also throw away its triangles
        // and positions.
        ASSERT_EQ(s.Tessellate(0.05, 1, 1), 1);
        c.fill(s.GetTrimRegion());
        EXPECT_EQ(s.Tessellate(0.01, 1, 1), 0) << c.name;
        EXPECT_EQ(s.GetTess()->GetCount(), 0u) << c.name;
        EXPECT_EQ(s.GetTess()->pPositions, nullptr) << c.name;
    }
}

// The profile in the xy plane through the points (x, y, weight) with the knots.
void SetProfile(kglLKLD_NurbsCurveDesc& d, const std::vector<std::array<double, 3>>& points,
                const std::vector<double>& knots) {
    for (const auto& p : points) d.mshPoints.Append({p[0], p[1], 0, p[2]});
    for (double k : knots) d.mshKnots.Append(k);
    // Order is knots minus points: 4 − 2 = 2 for the cylinder's line, 8 − 5 = 3 for the sphere, 12
    // − 9 = 3 for the torus.
    d.nOrder = uint32_t(knots.size() - points.size());
}

// Closed surfaces of rotation about the y axis: one seam of the full turn, a second seam where
// the profile itself closes, collapsed borders where the profile meets the axis. Each must be
// triangulated over its whole domain, every triangle close to the surface.
TEST(kglNSurfaceTessellate, ClosedSurfacesOfRotationAreMeshedWhole) {
    // s weights the middle point of each quarter-circle arc in the profiles.
    const double s = std::sqrt(0.5), pi = std::numbers::pi;
    const std::vector<double> fourArcs = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
        std::vector<double> knots;
        double area;
        double (*off)(double x, double y, double z);  // distance from the exact surface
    };
    // Exact areas: cylinder of radius 1 and height 1 is 2π; torus of centre radius 2 and tube
    // radius 0.5 is 4π²·2·0.5 = 4π²; unit sphere 4π.
    const Case cases[] = {
        {"cylinder", {{1, 0, 1}, {1, 1, 1}}, {0, 0, 1, 1}, 2 * pi,
         [](double x, double, double z) { return std::hypot(x, z) - 1; }},
        {"torus",
         {{2.5, 0, 1}, {2.5, 0.5, s}, {2, 0.5, 1}, {1.5, 0.5, s}, {1.5, 0, 1}, {1.5, -0.5, s}, {2, -0.5, 1},
          {2.5, -0.5, s}, {2.5, 0, 1}},
         fourArcs,
         4 * pi * pi, [](double x, double y, double z) { return std::hypot(std::hypot(x, z) - 2, y) - 0.5; }},
        {"sphere", {{0, -1, 1}, {1, -1, s}, {1, 0, 1}, {1, 1, s}, {0, 1, 1}}, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         4 * pi, [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z) - 1; }},
    };
    const double tol = 0.01;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_NurbsCurveDesc profile;
        SetProfile(profile, c.points, c.knots);
        // a and b span the y axis; 0 to 360 degrees is a full turn, so the seam of the turn closes
        // on itself.
        kglVector4 a{0, 0, 0, 1}, b{0, 1, 0, 1};
        kglNSurface surface;
        ASSERT_EQ(surface.SetSpin(&a, &b, &profile, 0, 360, 0, 0), 1);
        ASSERT_EQ(surface.Tessellate(tol, 1, 0), 1);
        kglNTess* t = surface.GetTess();
        ASSERT_GT(t->GetCount(), 3u);
        double u0, u1, v0, v1;
        surface.GetDomain(&u0, &u1, &v0, &v1);
        // The uv triangles sum to the whole domain rectangle, so no seam or collapsed border
        // leaves a strip unmeshed.
        EXPECT_NEAR(CheckedArea(surface), (u1 - u0) * (v1 - v0), 1e-9);
        const double* at = t->pPositions;
        double area = 0;
        for (const auto& tri : Triangles(t)) {
            double mid[3] = {}, e[2][3];
            for (int k = 0; k < 3; k++) {
                const double* p = at + 3 * tri[size_t(k)];
                EXPECT_NEAR(c.off(p[0], p[1], p[2]), 0, 1e-9);
                for (int d = 0; d < 3; d++) mid[d] += p[d] / 3;
            }
            // Each flat triangle's centroid must stay within the tolerance asked of Tessellate.
            EXPECT_LE(std::fabs(c.off(mid[0], mid[1], mid[2])), tol);
            for (int k = 0; k < 2; k++)
                for (int d = 0; d < 3; d++) e[k][d] = at[3 * tri[size_t(k) + 1] + d] - at[3 * tri[0] + d];
            // Half the length of the cross product of the two edges from the first vertex is the
            // triangle's area in space.
            area += 0.5 * std::sqrt(std::pow(e[0][1] * e[1][2] - e[0][2] * e[1][1], 2) +
                                    std::pow(e[0][2] * e[1][0] - e[0][0] * e[1][2], 2) +
                                    std::pow(e[0][0] * e[1][1] - e[0][1] * e[1][0], 2));
        }
        // The summed facet area must come within 2% of the exact one.
        EXPECT_NEAR(area, c.area, 0.02 * c.area);
    }
}

}  // namespace
