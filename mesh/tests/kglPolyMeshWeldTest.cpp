// Welding border vertices, collapsing faces and zipping borders: each rebuilds the mesh, which
// must come out whole with the faces and shared edges asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tests/ExpectWholeMesh.h"

namespace {

// Counts the edges that have a face on both sides; each edge adds 1 or 0.
uint32_t InnerEdgeCount(kglLKLD_PolyMesh& mesh)
{
    uint32_t n = 0;
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        n += e->HasBothFaces();
    return n;
}

// Two unit quads side by side along x, the second moved by gap along x.
void TwoQuads(kglLKLD_PolyMesh& mesh, double gap)
{
    // The first quad's right side is at x = 1 and the second quad's left side is at x = 1 + gap,
    // so gap is the distance between the two vertex pairs that may weld.
    kglTestBuildPolyMesh(mesh,
                         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                          {1 + gap, 0, 0}, {2 + gap, 0, 0}, {2 + gap, 1, 0}, {1 + gap, 1, 0}},
                         {{0, 1, 2, 3}, {4, 5, 6, 7}});
}

}  // namespace

TEST(kglPolyMeshWeld, WeldVertsJoinsBorderVerticesWithinTheTolerance)
{
    // Worked case: a gap of 1e-4 is within the 1e-3 tolerance, so both vertex pairs weld, giving 8
    // - 2 = 6 vertices, 8 - 1 = 7 edges and 1 inner edge; a gap of 1e-2 welds nothing.
    struct Case {
        double gap, tolerance;
        uint32_t vertices, edges, inner;
    } cases[] = {
        {1e-4, 1e-3, 6, 7, 1},
        {1e-2, 1e-3, 8, 8, 0},
        {0.0, 1e-3, 6, 7, 1},
    };
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        TwoQuads(mesh, c.gap);
        ASSERT_EQ(mesh.WeldVerts(c.tolerance, 1, nullptr), 1) << c.gap;
        EXPECT_EQ(mesh.nFaces, 2u) << c.gap;
        EXPECT_EQ(mesh.nVertices, c.vertices) << c.gap;
        EXPECT_EQ(mesh.nEdges, c.edges) << c.gap;
        EXPECT_EQ(InnerEdgeCount(mesh), c.inner) << c.gap;
        ExpectWhole(mesh);
    }
}

TEST(kglPolyMeshWeld, WeldingTwoCornersOfAFaceDropsOneOrTheFace)
{
    // In each case, corners 1 and 2 are 1e-5 apart: the quad loses one corner and becomes a
    // triangle, while the triangle would fall to two corners and its face goes.
    struct Case {
        std::vector<kglVector4> points;
        uint32_t faces, sides;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1e-5, 0}, {0, 1, 0}}, 1, 3},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1e-5, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> ring;
        for (size_t i = 0; i < c.points.size(); ++i)
            ring.push_back(int(i));
        kglLKLD_PolyMesh mesh;
        kglTestBuildPolyMesh(mesh, c.points, {ring});
        ASSERT_EQ(mesh.WeldVerts(1e-3, 1, nullptr), 1);
        EXPECT_EQ(mesh.nFaces, c.faces);
        // The whole-mesh check runs only when a face remains.
        if (c.faces) {
            EXPECT_EQ(mesh.pFaces->nLinks, c.sides);
            ExpectWhole(mesh);
        }
    }
}

TEST(kglPolyMeshWeld, CollapseFacesShrinksEachListedFaceToAPoint)
{
    kglLKLD_PolyMesh mesh;
    // A five-quad strip has 12 vertices; collapsing two quads joins four corners into one each
    // time, which leaves 12 - 3 - 3 = 6.
    kglTestQuadStrip(mesh, 5);
    auto faces = kglTestFaces(mesh);
    kglFastMesh<kglLKLD_PM_WFace*> list;
    list.Append(faces[1]);
    list.Append(faces[3]);
    ASSERT_EQ(mesh.CollapseFaces(&list), 1);
    // Each collapsed quad takes its two neighbours down to triangles; the one between the two
    // loses another corner and vanishes.
    EXPECT_EQ(mesh.nFaces, 2u);
    EXPECT_EQ(mesh.nVertices, 6u);
    ExpectWhole(mesh);
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
        EXPECT_EQ(f->nLinks, 3u);
}

TEST(kglPolyMeshWeld, ZipBordersSplitsAtTheTJunctionAndWelds)
{
    // A long quad below two short ones: the middle vertex above lies on the long top edge.
    kglLKLD_PolyMesh mesh;
    // The upper vertices sit 1e-4 above the long edge at y = 1, within the 0.001 tolerance, and
    // the vertex at x = 1 lies over the middle of that edge.
    kglTestBuildPolyMesh(mesh,
                         {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0},
                          {0, 1.0001, 0}, {1, 1.0001, 0}, {2, 1.0001, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}},
                         {{0, 1, 2, 3}, {4, 5, 8, 9}, {5, 6, 7, 8}});
    // Worked count: the long edge is split at x = 1, adding a vertex, and the three upper vertices
    // weld onto the lower ones, so 10 + 1 - 3 = 8; the two halves and the upper quads' shared edge
    // make 3 inner edges.
    ASSERT_EQ(mesh.ZipBorders(0.001, 5.0, 1, nullptr), 1);
    EXPECT_EQ(mesh.nFaces, 3u);
    EXPECT_EQ(mesh.nVertices, 8u);
    EXPECT_EQ(InnerEdgeCount(mesh), 3u);
    ExpectWhole(mesh);
}

TEST(kglPolyMeshWeld, NotANumberParametersAreRefusedAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    kglLKLD_PolyMesh mesh;
    TwoQuads(mesh, 1e-4);
    // Every face is selected so that the extrude, inset and relax calls would have faces to work
    // on if they did not refuse.
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
        mesh.SelectFace(f);
    const kglVector4 bad{0, nan, 1, 0};
    int together = 1;
    // A real tolerance would weld the two quads (their gap is 1e-4), so the 8 vertices checked
    // below also show that no weld ran.
    EXPECT_EQ(mesh.WeldVerts(nan, 1, nullptr), 0);
    EXPECT_EQ(mesh.ZipBorders(nan, 5, 1, nullptr), 0);
    EXPECT_EQ(mesh.ExtrudeFaces(nan, nullptr, &together, 0, 0, 0), 0);
    EXPECT_EQ(mesh.ExtrudeFaces(1, &bad, &together, 0, 0, 0), 0);
    EXPECT_EQ(mesh.GetInsetOffsets(nan, nullptr), 0);
    EXPECT_EQ(mesh.RelaxVerts(nan, 0, nullptr), 0);
    EXPECT_EQ(mesh.nVertices, 8u);
    EXPECT_EQ(mesh.nFaces, 2u);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        EXPECT_TRUE(std::isfinite(v->vPos[0]) && std::isfinite(v->vPos[1]) && std::isfinite(v->vPos[2]));
    ExpectWhole(mesh);
}
