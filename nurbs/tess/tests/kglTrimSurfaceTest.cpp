// The triangulator's triangles on a curved surface: as close to it as the grid's own cells, and
// of an area that converges to the trimmed surface's as the grid is refined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "nurbs/kglNURBSTrimData.h"
#include "nurbs/tess/tests/kglTriTestData.h"

namespace {

// A cubic Bezier patch over the unit square with x = u and y = v, so that a mesh point's
// parameters are its own x and y, and a height z = f(u, v) that bends both ways.
struct Patch {
    static constexpr double Z[4][4] = {
        {0, 0.6, -0.3, 0}, {0.9, -0.6, 1.2, 0.3}, {-0.3, 1.5, -0.9, 0.6}, {0, 0.3, 0.6, -0.6}};
    kglNURBS surface;

    Patch() {
        kglVector4 p[16];
        for (int j = 0; j < 4; j++)
            for (int i = 0; i < 4; i++) p[4 * j + i] = {i / 3.0, j / 3.0, Z[i][j], 1};
        const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        EXPECT_EQ(surface.Set(p, k, 4, 4, 4, k, 4), 1);
        surface.Prepare();
    }
    static void Bernstein(double t, double b[4], double d[4]) {
        const double s = 1 - t;
        b[0] = s * s * s, b[1] = 3 * t * s * s, b[2] = 3 * t * t * s, b[3] = t * t * t;
        d[0] = -3 * s * s, d[1] = 3 * s * s - 6 * t * s, d[2] = 6 * t * s - 3 * t * t,
        d[3] = 3 * t * t;
    }
    // The height and its slopes at (u, v).
    static void Height(double u, double v, double& f, double& fu, double& fv) {
        double bu[4], du[4], bv[4], dv[4];
        Bernstein(u, bu, du);
        Bernstein(v, bv, dv);
        f = fu = fv = 0;
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) {
                f += Z[i][j] * bu[i] * bv[j];
                fu += Z[i][j] * du[i] * bv[j];
                fv += Z[i][j] * bu[i] * dv[j];
            }
    }
    static double Gap(const kglVector4& p) {  // height of a point above the surface
        double f, fu, fv;
        Height(p.x, p.y, f, fu, fv);
        return std::fabs(p.z - f);
    }
};

struct Mesh {
    kglFastMesh<uint32_t> indices;
    kglFastMesh<kglVector4> normals, points;

    kglVector4 Corner(uint32_t t, int k) const { return points[indices[3 * t + k]]; }
    uint32_t Triangles() const { return indices.GetCount() / 3; }
    // The farthest a triangle's centroid or the midpoint of a side lies from the surface.
    double Deviation(uint32_t t) const {
        const kglVector4 a = Corner(t, 0), b = Corner(t, 1), c = Corner(t, 2);
        return std::max({Patch::Gap((a + b + c) / 3), Patch::Gap((a + b) / 2),
                         Patch::Gap((b + c) / 2), Patch::Gap((c + a) / 2)});
    }
    double Area(uint32_t t) const {
        const kglVector4 a = Corner(t, 0), b = Corner(t, 1), c = Corner(t, 2);
        return kglLength3(kglVec3Cross(b - a, c - a)) / 2;
    }
    // The surface's own area over the triangle's parameters, by the seven-point rule of degree 5.
    double SurfaceArea(uint32_t t) const {
        const kglVector4 a = Corner(t, 0), b = Corner(t, 1), c = Corner(t, 2);
        const double uvArea = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        const double a1 = 0.0597158717, b1 = 0.4701420641, a2 = 0.7974269853, b2 = 0.1012865073;
        const double w0 = 0.225, w1 = 0.1323941527, w2 = 0.1259391805;
        const double rule[7][4] = {{1 / 3.0, 1 / 3.0, 1 / 3.0, w0},
                                   {a1, b1, b1, w1},
                                   {b1, a1, b1, w1},
                                   {b1, b1, a1, w1},
                                   {a2, b2, b2, w2},
                                   {b2, a2, b2, w2},
                                   {b2, b2, a2, w2}};
        double sum = 0;
        for (const auto& q : rule) {
            double f, fu, fv;
            Patch::Height(q[0] * a.x + q[1] * b.x + q[2] * c.x,
                          q[0] * a.y + q[1] * b.y + q[2] * c.y, f, fu, fv);
            sum += q[3] * std::sqrt(1 + fu * fu + fv * fv);
        }
        return sum * uvArea;
    }
};

// The loops over the patch, triangulated on an n x n grid.
Mesh Triangulate(Patch& patch, const std::vector<std::vector<kglVector2>>& loops, uint32_t n) {
    TriJob job(n);
    for (const std::vector<kglVector2>& loop : loops) job.AddLoop(loop);
    Mesh m;
    kglTriRegion r = job.Region(&patch.surface);
    r.pIndices = &m.indices;
    r.pNormals = &m.normals;
    r.pPoints3D = &m.points;
    EXPECT_EQ(kglTrimTriangulate(&r, nullptr), 1);
    return m;
}

// A star with an 8-gon hole, a square with a round hole sampled densely, whose trim points run
// close along grid lines, and loops that touch grid lines and run along them.
const std::vector<std::vector<kglVector2>> kLayouts[] = {
    {StarLoop(10, 0.45, 0.2, 0.05), PolygonLoop(8, 0.1, true)},
    {SquareLoop(0, 1, 0.01), PolygonLoop(400, 0.3, true)},
    {TouchingLoop(), TouchingHole()},
    {AlongLoop(), AlongHole()},
};

// The chord deviation of the grid's own cells: the farthest their triangles, split along either
// diagonal, lie from the surface at their centroids and the midpoints of their sides.
double CellDeviation(Patch& patch, uint32_t n, uint32_t i, uint32_t j) {
    kglVector4 p[4];
    const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; k++)
        patch.surface.EvaluateSurfacePoint((i + u[k]) / (n - 1), (j + v[k]) / (n - 1), &p[k]);
    double worst = 0;
    for (int k = 0; k < 4; k++) {
        const kglVector4 a = p[k], b = p[(k + 1) % 4], c = p[(k + 2) % 4];
        worst = std::max(
            {worst, Patch::Gap((a + b) / 2), Patch::Gap((a + c) / 2), Patch::Gap((a + b + c) / 3)});
    }
    return worst;
}

TEST(TrimTriangulateSurface, TrianglesAlongTheTrimsKeepWithinTheirCellsChordDeviation) {
    Patch patch;
    for (const auto& loops : kLayouts)
        for (uint32_t n : {11u, 21u, 41u, 81u}) {
            const Mesh m = Triangulate(patch, loops, n);
            double worst = 0;
            for (uint32_t t = 0; t < m.Triangles(); t++) {
                const kglVector4 c = (m.Corner(t, 0) + m.Corner(t, 1) + m.Corner(t, 2)) / 3;
                const uint32_t i = std::min(uint32_t(c.x * (n - 1)), n - 2),
                               j = std::min(uint32_t(c.y * (n - 1)), n - 2);
                worst = std::max(worst, m.Deviation(t) / CellDeviation(patch, n, i, j));
            }
            // A cut triangle's sides may run in directions the cell's sides and diagonals do not
            // measure, where the surface bends a little more.
            EXPECT_LE(worst, 1.25) << "grid " << n;
        }
}

TEST(TrimTriangulateSurface, AreaConvergesToTheTrimmedSurfacesAsTheGridIsRefined) {
    Patch patch;
    for (const auto& loops : kLayouts) {
        double previous = 1;
        for (uint32_t n : {11u, 21u, 41u, 81u}) {
            const Mesh m = Triangulate(patch, loops, n);
            double mesh = 0, surface = 0;
            for (uint32_t t = 0; t < m.Triangles(); t++) {
                mesh += m.Area(t);
                surface += m.SurfaceArea(t);
            }
            const double error = std::fabs(mesh - surface) / surface;
            EXPECT_LT(error, previous / 3) << "grid " << n;
            previous = error;
        }
    }
}

// The whole way through the surface's own tessellation: its border and a round hole sampled
// from their curves, the grid refined from 10 to 80 segments.
TEST(TrimTriangulateSurface, TessellatedSheetWithARoundHoleConvergesToItsArea) {
    Patch patch;
    patch.surface.Unprepare();
    kglNURBS loops[2];
    const kglVector4 border[5] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    const double borderKnots[7] = {0, 0, 1, 2, 3, 4, 4};
    ASSERT_EQ(loops[0].Set(border, borderKnots, 2, 5, 1, nullptr, 0), 1);
    ASSERT_EQ(loops[1].SetCircle({0.5, 0.5, 0, 1}, 0.25), 1);
    loops[1].SetCurveSteps(256);
    uint32_t perLoop[2] = {1, 1};
    kglNURBSTrimData trims;
    trims.nLoops = 2;
    trims.pCurvesPerLoop = perLoop;
    trims.nCurves = 2;
    trims.pCurves = loops;
    patch.surface.SetTrimData(&trims);
    double previous = 1, firstUV = 0;
    for (uint32_t n : {10u, 20u, 40u, 80u}) {
        loops[0].SetCurveSteps(4 * n - 1);  // a point at every grid line
        patch.surface.SetUSegments(n);
        patch.surface.SetVSegments(n);
        patch.surface.Prepare();
        Mesh m;
        kglFastMesh<kglVector2> tex;
        ASSERT_EQ(patch.surface.TessellateTrimmed(&m.points, &m.indices, &m.normals, &tex), 1) << n;
        patch.surface.Unprepare();
        double mesh = 0, surface = 0, uv = 0;
        for (uint32_t t = 0; t < m.Triangles(); t++) {
            mesh += m.Area(t);
            surface += m.SurfaceArea(t);
            const kglVector4 a = m.Corner(t, 0), b = m.Corner(t, 1), c = m.Corner(t, 2);
            uv += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        }
        // The trims are sampled alike on every grid, and the triangles cover what they bound.
        if (n == 10) firstUV = uv;
        EXPECT_NEAR(uv, firstUV, 1e-12) << n;
        const double error = std::fabs(mesh - surface) / surface;
        EXPECT_LT(error, previous / 3) << "segments " << n;
        previous = error;
    }
    patch.surface.SetTrimData(nullptr);
}

}  // namespace
