// Edge and smoothing operations of the polygon mesh.
#include <gtest/gtest.h>

#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tests/ExpectWholeMesh.h"

namespace {

// A flat grid of n by n unit quads; vertex i + (n + 1) j sits at (i, j).
void Grid(kglLKLD_PolyMesh& mesh, int n)
{
    // Vertex i + (n + 1) j sits at (i, j). Each quad lists its corners a, a + 1, a + n + 2, a + n
    // + 1, counter-clockwise from +z; for n = 2 the first quad is 0, 1, 4, 3.
    std::vector<kglVector4> points;
    std::vector<std::vector<int>> faces;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({double(i), double(j), 0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = i + (n + 1) * j;
            faces.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    kglTestBuildPolyMesh(mesh, points, faces);
}

// Collects only edges with a face on both sides, leaving out the border.
kglFastMesh<kglLKLD_PM_WEdge*> InnerEdges(kglLKLD_PolyMesh& mesh)
{
    kglFastMesh<kglLKLD_PM_WEdge*> inner;
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        if (e->HasBothFaces())
            inner.Append(e);
    return inner;
}

}  // namespace

TEST(kglPolyMeshEdgeOps, TurnEdgesMovesTheDiagonalOfASplitQuad)
{
    kglLKLD_PolyMesh mesh;
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    auto v = kglTestVerts(mesh);
    // Weighting and selecting the diagonal shows that both carry over to the turned edge.
    kglLKLD_PM_WEdge* diagonal = v[0]->FindEdgeTo(v[2]);
    diagonal->dWeight = 0.5;
    mesh.SelectEdge(diagonal);
    // The diagonal 0-2 is replaced by 1-3, and the edge count stays 5 with both faces still
    // triangles.
    ASSERT_EQ(mesh.TurnEdges(nullptr), 1);
    EXPECT_EQ(v[0]->FindEdgeTo(v[2]), nullptr);
    kglLKLD_PM_WEdge* turned = v[1]->FindEdgeTo(v[3]);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->dWeight, 0.5);
    EXPECT_EQ(mesh.nSelEdge, 1u);
    EXPECT_EQ(mesh.nEdges, 5u);
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
        EXPECT_EQ(f->nLinks, 3u);
    ExpectWhole(mesh);
}

TEST(kglPolyMeshEdgeOps, RelaxVertsMovesTowardTheNeighboursAverage)
{
    struct Case {
        double raise, factor;
        int keepBorder, vertex;
        double x, z;
    } cases[] = {
        {0.0, 1.0, 0, 4, 1, 0},    // an inner vertex of a flat grid stays
        {1.0, 0.5, 0, 4, 1, 0.5},  // a raised one goes half way down
        {1.0, 1.0, 1, 1, 1, 0},    // a border vertex is kept
        {1.0, 1.0, 0, 1, 1, 1.0 / 3},  // a border vertex without the mark follows its three neighbours
    };
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        Grid(mesh, 2);
        auto v = kglTestVerts(mesh);
        // The centre is raised in every row, so each row decides whether the listed vertex follows
        // it.
        v[4]->vPos[2] = c.raise;
        kglFastMesh<kglLKLD_PM_WVert*> list;
        list.Append(v[c.vertex]);
        ASSERT_EQ(mesh.RelaxVerts(c.factor, c.keepBorder, &list), 1);
        EXPECT_NEAR(v[c.vertex]->vPos[0], c.x, 1e-12) << c.vertex;
        EXPECT_NEAR(v[c.vertex]->vPos[2], c.z, 1e-12) << c.vertex;
    }
}

TEST(kglPolyMeshEdgeOps, MergeFlatFacesRemovesFlatInnerEdges)
{
    struct Case {
        double angle;
        uint32_t faces, edges;
    } cases[] = {{0.01745329251994, 1, 8}, {0.0, 4, 12}};
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        Grid(mesh, 2);
        // The grid's centre vertex would be left inside one face: keep one inner edge out.
        kglFastMesh<kglLKLD_PM_WEdge*> edges = InnerEdges(mesh);
        // Drops the first inner edge from the list, so only three of the four are offered for
        // merging.
        edges.Remove(0, 1);
        ASSERT_EQ(mesh.MergeFlatFaces(c.angle, &edges), 1);
        EXPECT_EQ(mesh.nFaces, c.faces) << c.angle;
        EXPECT_EQ(mesh.nEdges, c.edges) << c.angle;
        ExpectWhole(mesh);
    }
}

TEST(kglPolyMeshEdgeOps, SplitEdgesAtMidpointSplitsExactlyAndSelectsTheHalves)
{
    kglLKLD_PolyMesh mesh;
    kglTestQuadStrip(mesh, 2);
    kglFastMesh<kglLKLD_PM_WEdge*> edges = InnerEdges(mesh);
    // The strip's one inner edge gets a new vertex at its exact midpoint, giving 7 vertices. The
    // test reads it as the head's pPrev, the last vertex added.
    ASSERT_EQ(mesh.SplitEdgesAtMidpoint(0, &edges), 1);
    EXPECT_EQ(mesh.nVertices, 7u);
    EXPECT_EQ(mesh.nSelEdge, 1u);
    kglLKLD_PM_WVert* mid = mesh.pVerts->pPrev;
    EXPECT_EQ(mid->vPos[0], 1.0);
    EXPECT_EQ(mid->vPos[1], 0.5);
    ExpectWhole(mesh);
}

TEST(kglPolyMeshEdgeOps, ClassifyEdgesByAngleSetsSmoothAndSharpMarks)
{
    kglLKLD_PolyMesh cube;
    kglTestUnitCube(cube);
    kglFastMesh<kglLKLD_PM_WEdge*> all;
    cube.GetAllEdges(&all);
    // A cube's faces meet at right angles, well above 0.1, so no edge is smooth and every vertex
    // is sharp.
    ASSERT_EQ(cube.ClassifyEdgesByAngle(0.1, &all), 1);
    for (kglLKLD_PM_WEdge* e : all)
        EXPECT_FALSE(e->nFlags & PM_EDGE_SMOOTH);
    for (kglLKLD_PM_WVert* v : kglTestVerts(cube))
        EXPECT_TRUE(v->nFlags & PM_VERT_SHARP);
    // A negative angle marks every edge smooth and clears the sharp mark from every vertex.
    ASSERT_EQ(cube.ClassifyEdgesByAngle(-1, &all), 1);
    for (kglLKLD_PM_WEdge* e : all)
        EXPECT_TRUE(e->nFlags & PM_EDGE_SMOOTH);
    for (kglLKLD_PM_WVert* v : kglTestVerts(cube))
        EXPECT_FALSE(v->nFlags & PM_VERT_SHARP);

    kglLKLD_PolyMesh strip;
    kglTestQuadStrip(strip, 2);
    strip.GetAllEdges(&all);
    ASSERT_EQ(strip.ClassifyEdgesByAngle(-1, &all), 1);
    for (kglLKLD_PM_WEdge* e : all)
        EXPECT_EQ(bool(e->nFlags & PM_EDGE_SMOOTH), e->HasBothFaces());
}
