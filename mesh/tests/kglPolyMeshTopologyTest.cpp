// The Euler-style steps of the polygon mesh: each keeps the links whole (CheckConsistency and the
// face walks) and gives the counts and shapes asked for, or refuses and changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tests/ExpectWholeMesh.h"

namespace {

// Copies only x, y and z of the vertex position, so the split test can compare the new half's far
// end with the old head coordinate by coordinate.
kglVector4 Pos(kglLKLD_PM_WVert* v) { return {v->vPos[0], v->vPos[1], v->vPos[2]}; }

// Two unit triangles (0 1 2) and (0 2 3) sharing the diagonal from 0 to 2.
void TwoTriangles(kglLKLD_PolyMesh& mesh)
{
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// Returns the first edge in kglTestEdges order that has a face on both sides, or nullptr when
// there is none; in the two-quad strip this is the one edge the quads share.
kglLKLD_PM_WEdge* SharedEdge(kglLKLD_PolyMesh& mesh)
{
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        if (e->HasBothFaces())
            return e;
    return nullptr;
}

// Returns the first edge in kglTestEdges order that lacks a face on one side, or nullptr when
// every edge is shared.
kglLKLD_PM_WEdge* BorderEdge(kglLKLD_PolyMesh& mesh)
{
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        if (!e->HasBothFaces())
            return e;
    return nullptr;
}

// A quiet NaN, used to build the points that the refusal test expects each step to turn down.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Builds the mesh one Euler step at a time: one vertex with its face, three hanging edges, then
// one edge that closes three of the vertices into a triangle.
TEST(kglPolyMeshTopology, DanglingEdgesClosedByASplitMakeATriangleAndTheFaceAroundIt)
{
    kglLKLD_PolyMesh mesh;
    kglLKLD_PM_WVert* v[4];
    kglLKLD_PM_WFace* outside;
    kglLKLD_PM_WEdge* e;
    // The face made here is the one that later surrounds everything; every hanging edge below is
    // added into it.
    ASSERT_EQ(mesh.MakeVertFace({0, 0, 0}, &v[0], &outside), 1);
    const kglVector4 points[3] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    // Each pass hangs vertex v[i + 1] off v[i] inside the outside face, so the loop leaves the
    // open chain v0-v1-v2-v3 with three edges.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(mesh.MakeEdgeVert(outside, v[i], points[i], &e, &v[i + 1]), 1);
    kglLKLD_PM_WFace* inside;
    // Joining v1 and v3 across the outside face splits off the triangle v1 v2 v3; the last
    // argument is 0 here, where the next test passes 1 for the precheck.
    ASSERT_EQ(mesh.MakeEdgeFace(v[1], v[3], outside, &e, &inside, 0), 1);
    // Worked count: 4 vertices, 3 chain edges plus the closing one make 4 edges, and the outside
    // face plus the new triangle make 2 faces.
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{4, 4, 2}));
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    // v0 stays outside on its dangling edge, so the new face has only the three corners of the
    // closed loop.
    ASSERT_EQ(inside->nLinks, 3u);
    kglFastMesh<kglLKLD_PM_WVert*> corners;
    ASSERT_EQ(inside->GetVerts(&corners, 0), 1);
    ASSERT_EQ(corners.GetCount(), 3u);
    for (kglLKLD_PM_WVert* c : corners)
        EXPECT_TRUE(c == v[1] || c == v[2] || c == v[3]);
    // The closing edge runs from v3 to v1 with the new triangle on its left and the old face on
    // its right.
    EXPECT_EQ(e->pHeadVert, v[1]);
    EXPECT_EQ(e->pLeftFace, inside);
    EXPECT_EQ(e->pRightFace, outside);
}

TEST(kglPolyMeshTopology, MakeEdgeFaceSplitsAQuadAndItsPrecheckRefuses)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    auto v = kglTestVerts(mesh);
    kglLKLD_PM_WFace* quad = mesh.pFaces;
    kglLKLD_PM_WEdge* e = nullptr;
    kglLKLD_PM_WFace* g = nullptr;
    // Corners next to each other are already joined: the precheck answers that edge.
    EXPECT_EQ(mesh.MakeEdgeFace(v[0], v[1], quad, &e, &g, 1), 0);
    EXPECT_EQ(e, v[0]->FindEdgeTo(v[1]));
    // With the precheck off, the same join is still refused, and the counts show that nothing was
    // added.
    EXPECT_EQ(mesh.MakeEdgeFace(v[0], v[1], quad, &e, &g, 0), 0);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{4, 4, 1}));

    // The diagonal from v0 to v2 splits the quad: edges go from 4 to 5, faces from 1 to 2, and
    // both halves have 3 sides.
    ASSERT_EQ(mesh.MakeEdgeFace(v[0], v[2], quad, &e, &g, 1), 1);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{4, 5, 2}));
    EXPECT_EQ(quad->nLinks, 3u);
    EXPECT_EQ(g->nLinks, 3u);
    // v1 lies on exactly one side of the diagonal, so exactly one of the two triangles holds it.
    EXPECT_TRUE(g->HasVert(v[1]) != quad->HasVert(v[1]));
    ExpectWhole(mesh);
    // A triangle is below the precheck's four sides.
    EXPECT_EQ(mesh.MakeEdgeFace(v[1], v[3], g, &e, &g, 1), 0);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{4, 5, 2}));
}

// A 204-sided polygon, so that one diagonal can be refused and a slightly shorter one accepted.
TEST(kglPolyMeshTopology, MakeEdgeFaceRefusesANewFaceOfMoreThanAHundredSidesAndChangesNothing)
{
    std::vector<kglVector4> points;
    std::vector<int> ring;
    const int n = 204;
    for (int i = 0; i < n; ++i) {
        // The corners are evenly spaced on the unit circle, so every diagonal stays inside the
        // polygon.
        points.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
        ring.push_back(i);
    }
    kglLKLD_PolyMesh mesh;
    kglTestBuildPolyMesh(mesh, points, {ring});
    auto v = kglTestVerts(mesh);
    kglLKLD_PM_WEdge* e;
    kglLKLD_PM_WFace* g;
    // From v0 to v102 the ring splits into 102 edges on each side, so each new face would have 103
    // sides; the step is refused and the mesh keeps one face of 204 sides.
    EXPECT_EQ(mesh.MakeEdgeFace(v[0], v[102], mesh.pFaces, &e, &g, 1), 0);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{204, 204, 1}));
    EXPECT_EQ(mesh.pFaces->nLinks, 204u);
    ExpectWhole(mesh);
    // From v0 to v100 the new face has 100 ring edges plus the diagonal, which gives the 101 links
    // checked below.
    ASSERT_EQ(mesh.MakeEdgeFace(v[0], v[100], mesh.pFaces, &e, &g, 1), 1);
    EXPECT_EQ(g->nLinks, 101u);
    ExpectWhole(mesh);
}

TEST(kglPolyMeshTopology, SplitEdgeCarriesTheBorderAndSharpMarks)
{
    // border picks a border edge or the shared one, smooth keeps PM_EDGE_SMOOTH on it, and
    // vertFlags is the exact flag set the new vertex must get.
    struct Case {
        const char* name;
        bool border, smooth;
        uint32_t vertFlags;
    } cases[] = {
        {"border", true, false, PM_VERT_BORDER | PM_VERT_SHARP},
        {"inner smooth", false, true, 0},
        {"inner sharp", false, false, PM_VERT_SHARP},
    };
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        kglTestQuadStrip(mesh, 2);
        kglLKLD_PM_WEdge* e = c.border ? BorderEdge(mesh) : SharedEdge(mesh);
        // Clearing the smooth flag makes the edge sharp, and the new vertex must then carry
        // PM_VERT_SHARP.
        if (!c.smooth)
            e->nFlags &= ~PM_EDGE_SMOOTH;
        // A non-zero weight on the old edge shows that the new half does not take it: f must come
        // out with a weight of 0.
        e->dWeight = 0.7;
        kglVector4 h = Pos(e->pHeadVert), t = Pos(e->pTailVert);
        const kglVector4 mid{(h.x + t.x) / 2, (h.y + t.y) / 2, (h.z + t.z) / 2};
        kglLKLD_PM_WEdge* f;
        kglLKLD_PM_WVert* n;
        ASSERT_EQ(mesh.SplitEdge(e, mid, &f, &n), 1) << c.name;
        // A split adds one vertex and one edge to the two-quad strip: 6 + 1 vertices, 7 + 1 edges,
        // and still 2 faces.
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{7, 8, 2})) << c.name;
        EXPECT_EQ(n->nFlags, c.vertFlags) << c.name;
        EXPECT_EQ(f->nFlags & PM_EDGE_BORDER, e->nFlags & PM_EDGE_BORDER) << c.name;
        EXPECT_EQ(f->dWeight, 0.0) << c.name;
        // e keeps its tail and now ends at the new vertex, while f runs from the new vertex to the
        // old head, so f's head keeps h.x.
        EXPECT_EQ(e->pHeadVert, n);
        EXPECT_EQ(f->pTailVert, n);
        EXPECT_EQ(Pos(f->pHeadVert).x, h.x);
        // Each face next to the split edge gains a corner and goes from 4 sides to 5; a border
        // edge has only one face, so a null side is skipped.
        for (kglLKLD_PM_WFace* face : {e->pLeftFace, e->pRightFace}) {
            if (face) {
                EXPECT_EQ(face->nLinks, 5u) << c.name;
            }
        }
        ExpectWhole(mesh);
        // Merging the halves again gives the strip back.
        ASSERT_EQ(mesh.MergeEdges(e, f, n), 1) << c.name;
        EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{6, 7, 2})) << c.name;
        ExpectWhole(mesh);
    }
}

TEST(kglPolyMeshTopology, DissolveVertRefusesTrianglesAndUndoesASplitOtherwise)
{
    kglLKLD_PolyMesh tris;
    TwoTriangles(tris);
    // In the two triangles, only the corners off the diagonal have two links; dissolving one of
    // them is expected to be refused.
    for (kglLKLD_PM_WVert* v : kglTestVerts(tris)) {
        if (v->nLinks == 2) {
            // One of the vertex's own edges is passed along with it, as DissolveVert needs.
            EXPECT_EQ(tris.DissolveVert(v->pLinks->pEdge, v), 0);
        }
    }
    EXPECT_EQ(MeshCountsOf(tris), (MeshCounts{4, 5, 2}));
    ExpectWhole(tris);

    kglLKLD_PolyMesh strip;
    kglTestQuadStrip(strip, 2);
    kglLKLD_PM_WEdge* f;
    kglLKLD_PM_WVert* n;
    // Splitting the shared edge leaves n with exactly two edges, e and f, so dissolving it through
    // f is expected to undo the split.
    ASSERT_EQ(strip.SplitEdge(SharedEdge(strip), {1, 0.5, 0}, &f, &n), 1);
    EXPECT_EQ(strip.DissolveVert(f, n), 1);
    EXPECT_EQ(MeshCountsOf(strip), (MeshCounts{6, 7, 2}));
    // After the dissolve, both faces must be back to four sides.
    for (kglLKLD_PM_WFace* face : kglTestFaces(strip))
        EXPECT_EQ(face->nLinks, 4u);
    ExpectWhole(strip);
}

TEST(kglPolyMeshTopology, DeleteEdgeMergeFacesJoinsTwoQuadsAndRefusesBorders)
{
    kglLKLD_PolyMesh mesh;
    kglTestQuadStrip(mesh, 2);
    // Numbers the edges and vertices so that their uTag values can index the marks arrays; the
    // loop below compares marks[i] with a tag.
    mesh.NumberEdges(0, 1);
    mesh.NumberVerts(0, 1);
    kglFastMesh<unsigned char> edgeMarks, vertMarks;
    edgeMarks.SetCount(mesh.nEdges, 1);
    vertMarks.SetCount(mesh.nVertices, 1);

    kglLKLD_PM_WEdge* border = BorderEdge(mesh);
    // A border edge has a face on one side only, and that face is passed; the merge is refused and
    // the counts stay at 6, 7 and 2.
    EXPECT_EQ(mesh.DeleteEdgeMergeFaces(border, border->pLeftFace ? border->pLeftFace : border->pRightFace, 1,
                                        &edgeMarks, &vertMarks), 0);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{6, 7, 2}));
    ExpectWhole(mesh);

    kglLKLD_PM_WEdge* shared = SharedEdge(mesh);
    // The tag is read before the call because the edge is deleted by it.
    const uintptr_t tag = shared->uTag;
    // Worked count: removing the shared edge leaves 6 vertices, 6 edges and one face whose six
    // sides are the strip's outline.
    ASSERT_EQ(mesh.DeleteEdgeMergeFaces(shared, shared->pRightFace, 0, &edgeMarks, &vertMarks), 1);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{6, 6, 1}));
    EXPECT_EQ(mesh.pFaces->nLinks, 6u);
    // Only the deleted edge's entry is marked; no vertex is removed, so every vertex mark must
    // read 0.
    for (uint32_t i = 0; i < edgeMarks.GetCount(); ++i)
        EXPECT_EQ(edgeMarks[i], i == tag ? 1 : 0) << i;
    for (unsigned char m : vertMarks)
        EXPECT_EQ(m, 0);
    ExpectWhole(mesh);

    // Marks arrays shorter than the tags are left alone, not written past.
    kglLKLD_PolyMesh strip;
    kglTestQuadStrip(strip, 2);
    strip.NumberEdges(100, 1);
    kglFastMesh<unsigned char> shortMarks;
    shortMarks.SetCount(2, 1);
    // SharedEdge is called twice before the deletion runs, so both calls give the same edge.
    ASSERT_EQ(strip.DeleteEdgeMergeFaces(SharedEdge(strip), SharedEdge(strip)->pLeftFace, 0, &shortMarks, &shortMarks), 1);
    EXPECT_EQ(shortMarks[0] + shortMarks[1], 0);
    kglFastMesh<kglLKLD_PM_WVert*> corners;
    // This reads the first mesh again, not the strip: its merged face must still walk through six
    // corners.
    EXPECT_EQ(mesh.pFaces->GetVerts(&corners, 0), 1);
    EXPECT_EQ(corners.GetCount(), 6u);
}

TEST(kglPolyMeshTopology, FillHoleClosesAnOpenBoxWithOneSelectedFace)
{
    kglLKLD_PolyMesh mesh;
    // The five faces are a bottom and four sides, so the four top edges are the only border, and
    // the box already has all 12 edges.
    kglTestBuildPolyMesh(mesh,
                         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                         {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    // An edge with faces on both sides borders no hole, so FillHole refuses it.
    EXPECT_EQ(mesh.FillHole(SharedEdge(mesh)), 0);
    // Filling from a border edge adds only a face: the counts go to 8, 12 and 6, and the new face
    // is selected.
    ASSERT_EQ(mesh.FillHole(BorderEdge(mesh)), 1);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{8, 12, 6}));
    EXPECT_EQ(mesh.nSelFace, 1u);
    // The filled face is read as pFaces->pPrev; its four sides are the top edges.
    EXPECT_EQ(mesh.pFaces->pPrev->nLinks, 4u);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        EXPECT_FALSE(e->nFlags & PM_EDGE_BORDER);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        EXPECT_FALSE(v->nFlags & PM_VERT_BORDER);
    ExpectWhole(mesh);
}

TEST(kglPolyMeshTopology, NotANumberPointsAreRefused)
{
    kglLKLD_PolyMesh mesh;
    kglTestQuadStrip(mesh, 1);
    kglLKLD_PM_WVert* v;
    kglLKLD_PM_WFace* f;
    kglLKLD_PM_WEdge* e;
    // Only y is NaN; each of the three creating steps below must refuse it, so the single quad
    // keeps counts of 4, 4 and 1.
    const kglVector4 bad{0, kNaN, 0};
    EXPECT_EQ(mesh.MakeVertFace(bad, &v, &f), 0);
    EXPECT_EQ(mesh.MakeEdgeVert(mesh.pFaces, mesh.pVerts, bad, &e, &v), 0);
    EXPECT_EQ(mesh.SplitEdge(mesh.pEdges, bad, &e, &v), 0);
    EXPECT_EQ(MeshCountsOf(mesh), (MeshCounts{4, 4, 1}));
    ExpectWhole(mesh);
}
