// Catmull-Clark subdivision with creases, borders and the selected faces alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tests/ExpectWholeMesh.h"

namespace {

// The vertex nearest the point, and its distance.
double Nearest(kglLKLD_PolyMesh& mesh, kglVector4 p, kglLKLD_PM_WVert** out = nullptr)
{
    double best = INFINITY;
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh)) {
        const double d = std::hypot(v->vPos[0] - p.x, v->vPos[1] - p.y, v->vPos[2] - p.z);
        if (d < best) {
            best = d;
            if (out)
                *out = v;
        }
    }
    return best;
}

void SetWeight(kglLKLD_PolyMesh& mesh, int a, int b, double w)
{
    std::vector<kglLKLD_PM_WVert*> v = kglTestVerts(mesh);
    kglLKLD_PM_WEdge* e = v[a]->FindEdgeTo(v[b]);
    ASSERT_NE(e, nullptr);
    e->dWeight = w;
}

// Cube corners: 0 (0,0,0), 1 (1,0,0), 3 (0,1,0), 4 (0,0,1).
struct CubeCase {
    const char* name;
    int levels;
    std::vector<std::pair<int, int>> halfCreases;  // edges of weight 0.5
    kglVector4 corner;                             // where (0,0,0) goes
};

TEST(kglPolyMeshSubdivide, CubeCornersFollowTheSmoothAndCreaseRules)
{
    const double a2 = 0.245370370, a3 = 0.249228395;
    const CubeCase cases[] = {
        {"one pass", 1, {}, {2.0 / 9, 2.0 / 9, 2.0 / 9, 1}},
        {"two passes", 2, {}, {a2, a2, a2, 1}},
        {"three passes", 3, {}, {a3, a3, a3, 1}},
        {"crease along x and y", 1, {{0, 1}, {0, 3}}, {0.1736111, 0.1736111, 0.1111111, 1}},
        {"three creases meet", 1, {{0, 1}, {0, 3}, {0, 4}}, {1.0 / 9, 1.0 / 9, 1.0 / 9, 1}},
        {"one crease only", 1, {{0, 1}}, {2.0 / 9, 2.0 / 9, 2.0 / 9, 1}},
    };
    const MeshCounts after[] = {{26, 48, 24}, {98, 192, 96}, {386, 768, 384}};
    for (const CubeCase& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_PolyMesh mesh;
        kglTestUnitCube(mesh);
        for (auto [a, b] : c.halfCreases)
            SetWeight(mesh, a, b, 0.5);
        ASSERT_EQ(mesh.Subdivide(c.levels, 1, 0, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), after[c.levels - 1]);
        EXPECT_LT(Nearest(mesh, c.corner), 1e-7);
        // The quads face outward as the cube's sides did.
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
            kglVector4 n, centre;
            f->GetNormal(&n);
            f->GetCenter(&centre);
            EXPECT_GT(n.x * (centre.x - 0.5) + n.y * (centre.y - 0.5) + n.z * (centre.z - 0.5), 0);
        }
        ExpectWhole(mesh);
    }
}

TEST(kglPolyMeshSubdivide, EdgePointsBlendTowardTheMidpointByTheWeight)
{
    kglLKLD_PolyMesh smooth, creased;
    kglTestUnitCube(smooth);
    kglTestUnitCube(creased);
    SetWeight(creased, 0, 1, 0.5);
    SetWeight(creased, 0, 3, 0.5);
    ASSERT_EQ(smooth.Subdivide(1, 1, 0, 0), 1);
    ASSERT_EQ(creased.Subdivide(1, 1, 0, 0), 1);
    EXPECT_LT(Nearest(smooth, {0.5, 0.125, 0.125, 1}), 1e-12);
    kglLKLD_PM_WVert* mid = nullptr;
    EXPECT_LT(Nearest(creased, {0.5, 0.0625, 0.0625, 1}, &mid), 1e-12);
    // Both halves of the creased edge keep its weight; the spokes are smooth.
    int halves = 0;
    kglLKLD_PM_WLink* l = mid->pLinks;
    for (uint32_t i = 0; i < mid->nLinks; ++i, l = l->pNext)
        halves += l->pEdge->dWeight == 0.5 ? 1 : 0;
    EXPECT_EQ(halves, 2);
}

TEST(kglPolyMeshSubdivide, FullySharpCubeKeepsCornersAndDrawsEveryEdgeSharp)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        e->dWeight = 1;
    ASSERT_EQ(mesh.Subdivide(1, 1, 0, 0), 1);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{26, 48, 24}));
    for (kglVector4 corner : {kglVector4{0, 0, 0, 1}, kglVector4{1, 1, 1, 1}, kglVector4{1, 0, 1, 1}})
        EXPECT_LT(Nearest(mesh, corner), 1e-12);
    EXPECT_LT(Nearest(mesh, {0.5, 0, 0, 1}), 1e-12);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh)) {
        const bool halfOfOld = e->dWeight == 1;
        EXPECT_EQ(e->TestFlags(PM_EDGE_SMOOTH), halfOfOld ? 0 : 1);
    }
    ExpectWhole(mesh);
}

// A 3 x 3 grid of unit quads in z = 0 with its four inner vertices raised to z = 1.
void RaisedGrid(kglLKLD_PolyMesh& mesh)
{
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    kglTestQuadGrid(3, points, indices, sizes);
    for (unsigned i : {5u, 6u, 9u, 10u})
        points[i].z = 1;
    ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
}

TEST(kglPolyMeshSubdivide, OpenGridBorders)
{
    {
        SCOPED_TRACE("borders kept in place");
        kglLKLD_PolyMesh mesh;
        RaisedGrid(mesh);
        ASSERT_EQ(mesh.Subdivide(1, 1, 1, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{49, 84, 36}));
        for (int j = 0; j <= 3; ++j)
            for (int i = 0; i <= 3; ++i) {
                if (i == 0 || j == 0 || i == 3 || j == 3) {
                    EXPECT_LT(Nearest(mesh, {double(i), double(j), 0, 1}), 1e-12) << i << "," << j;
                }
            }
        ExpectWhole(mesh);
    }
    {
        SCOPED_TRACE("border curve rule");
        kglLKLD_PolyMesh mesh;
        RaisedGrid(mesh);
        ASSERT_EQ(mesh.Subdivide(1, 1, 0, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{49, 84, 36}));
        // The y = 0 border: three edge midpoints and the two inner border vertices stay on it;
        // the grid corner, between exactly two border edges, moves in.
        int onBorder = 0;
        for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
            if (std::abs(v->vPos[1]) < 1e-12) {
                ++onBorder;
                EXPECT_EQ(v->vPos[2], 0);
            }
        EXPECT_EQ(onBorder, 5);
        EXPECT_LT(Nearest(mesh, {0.125, 0.125, 0, 1}), 1e-12);
        ExpectWhole(mesh);
    }
    {
        SCOPED_TRACE("border ring dropped");
        kglLKLD_PolyMesh mesh;
        RaisedGrid(mesh);
        ASSERT_EQ(mesh.Subdivide(1, 0, 0, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{25, 40, 16}));
        ExpectWhole(mesh);
    }
}

TEST(kglPolyMeshSubdivide, SelectedFaces)
{
    {
        SCOPED_TRACE("nothing selected");
        kglLKLD_PolyMesh mesh;
        kglTestUnitCube(mesh);
        EXPECT_EQ(mesh.SubdivideSelected(1, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{8, 12, 6}));
    }
    {
        SCOPED_TRACE("every face");
        kglLKLD_PolyMesh mesh;
        kglTestUnitCube(mesh);
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
            mesh.SelectFace(f);
        EXPECT_EQ(mesh.SubdivideSelected(1, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{26, 48, 24}));
        EXPECT_EQ(mesh.GetSelFaceCount(), 24u);
    }
    {
        SCOPED_TRACE("one face");
        kglLKLD_PolyMesh mesh;
        kglTestUnitCube(mesh);
        mesh.SelectFace(kglTestFaces(mesh)[1]);
        EXPECT_EQ(mesh.SubdivideSelected(1, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{13, 20, 9}));
        for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
            EXPECT_TRUE(e->HasBothFaces());
        ExpectWhole(mesh);
    }
    {
        // The seam's split border edges run along two axes: each pair of coincident vertices
        // on it must still be welded.
        SCOPED_TRACE("two faces sharing an edge");
        kglLKLD_PolyMesh mesh;
        kglTestUnitCube(mesh);
        mesh.SelectFace(mesh.pEdges->pLeftFace);
        mesh.SelectFace(mesh.pEdges->pRightFace);
        EXPECT_EQ(mesh.SubdivideSelected(1, 0), 1);
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{17, 27, 12}));
        for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
            EXPECT_TRUE(e->HasBothFaces());
        ExpectWhole(mesh);
    }
}

TEST(kglPolyMeshSubdivide, BrokenWalkRoundAnInteriorVertexFails)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    // An interior vertex whose ring names a face the walk cannot leave.
    kglLKLD_PM_WEdge* e = kglTestEdges(mesh)[0];
    e->pHeadLeftWing = e->pHeadRightWing = e->pTailLeftWing = e->pTailRightWing = nullptr;
    EXPECT_EQ(mesh.Subdivide(1, 1, 0, 0), 0);
}

// The records of a mesh by ring place: positions, each edge's ends, faces and weight, and
// each face's edges in link order.
struct Layout {
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 4>> edges;
    std::vector<double> weights;
    std::vector<std::vector<int32_t>> faces;
    bool operator==(const Layout&) const = default;
};

Layout LayoutOf(kglLKLD_PolyMesh& mesh)
{
    Layout out;
    kglLKLD_PM_WVert* v0 = mesh.GetFirstVert();
    kglLKLD_PM_WFace* f0 = mesh.GetFirstFace();
    kglLKLD_PM_WEdge* e0 = mesh.GetFirstEdge();
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        out.verts.push_back({v->vPos[0], v->vPos[1], v->vPos[2]});
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh)) {
        out.edges.push_back({kglRingIndexOf(v0, e->pHeadVert), kglRingIndexOf(v0, e->pTailVert),
                             kglRingIndexOf(f0, e->pLeftFace), kglRingIndexOf(f0, e->pRightFace)});
        out.weights.push_back(e->dWeight);
    }
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
        out.faces.emplace_back();
        kglRingForEach(f->pLinks, [&](kglLKLD_PM_WLink* l) { out.faces.back().push_back(kglRingIndexOf(e0, l->pEdge)); });
    }
    return out;
}

// Several levels at once give, record for record and ring for ring, what one level at a time
// gives: the levels between are held apart from the records yet read as the records would be.
TEST(kglPolyMeshSubdivide, SeveralLevelsAtOnceMatchOneLevelAtATime)
{
    struct Case {
        const char* name;
        void (*build)(kglLKLD_PolyMesh&);
        int borders, fixBorder;
    };
    auto sphere = [](kglLKLD_PolyMesh& mesh) {
        kglFastMesh<kglVector4> points;
        kglFastMesh<unsigned int> indices, sizes;
        kglTestUVSphere(6, 4, points, indices, sizes);
        ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
        int i = 0;
        for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
            e->dWeight = ++i % 4 == 0 ? 1.0 : i % 5 == 0 ? 0.5 : 0.0;
    };
    const Case cases[] = {
        {"creased sphere of quads and triangles", sphere, 1, 0},
        {"open grid, border curve", RaisedGrid, 1, 0},
        {"open grid, border fixed", RaisedGrid, 1, 1},
        {"open grid, border ring dropped", RaisedGrid, 0, 0},
        {"strip, border curve", [](kglLKLD_PolyMesh& mesh) { kglTestQuadStrip(mesh, 3); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_PolyMesh atOnce, stepwise;
        c.build(atOnce);
        c.build(stepwise);
        ASSERT_EQ(atOnce.Subdivide(3, c.borders, c.fixBorder, 0), 1);
        for (int level = 0; level < 3; ++level)
            ASSERT_EQ(stepwise.Subdivide(1, c.borders, c.fixBorder, 0), 1);
        EXPECT_GT(atOnce.GetFaceCount(), 0u);
        EXPECT_TRUE(LayoutOf(atOnce) == LayoutOf(stepwise));
        ExpectWhole(atOnce);
    }
}

// A concave face of ten corners (a star) becomes a fan of ten quads round its centre point; its
// corners stay with fixed borders and every quad faces the way the star did.
TEST(kglPolyMeshSubdivide, AConcaveStarBecomesAFanOfQuads)
{
    std::vector<kglVector4> points;
    std::vector<int> corners;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 0.4 : 1.0, a = M_PI * i / 5;
        points.push_back({r * std::cos(a), r * std::sin(a), 0, 1});
        corners.push_back(i);
    }
    kglLKLD_PolyMesh mesh;
    kglTestBuildPolyMesh(mesh, points, {corners});
    ASSERT_EQ(mesh.Subdivide(1, 1, 1, 0), 1);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{21, 30, 10}));
    for (const kglVector4& p : points)
        EXPECT_LT(Nearest(mesh, p), 1e-12);
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
        kglVector4 n;
        f->GetNormal(&n);
        EXPECT_GT(n.z, 0);
    }
    ExpectWhole(mesh);
}

}  // namespace
