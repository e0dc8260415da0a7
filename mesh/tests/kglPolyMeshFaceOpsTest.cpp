// Face operations of the polygon mesh: splitting, deleting and moving faces, splitting
// vertices, the orientation flood fill and the inset offsets.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tests/ExpectWholeMesh.h"

namespace {

// Builds n points on the unit circle in the plane z = 0, starting at (1,0) and going
// counterclockwise. For example, n = 4 gives (1,0), (0,1), (-1,0), (0,-1).
std::vector<kglVector4> RegularPolygon(int n)
{
    std::vector<kglVector4> points;
    for (int i = 0; i < n; ++i)
        points.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
    return points;
}

// Returns 0, 1, …, n-1, so one face walks every point of RegularPolygon in order.
std::vector<int> Corners(int n)
{
    std::vector<int> ring;
    for (int i = 0; i < n; ++i)
        ring.push_back(i);
    return ring;
}

// Collects each face's side count (its link count) and sorts the list. This lets the cases compare
// it without depending on the order of the face ring.
std::vector<uint32_t> SideCounts(kglLKLD_PolyMesh& mesh)
{
    std::vector<uint32_t> sides;
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
        sides.push_back(f->nLinks);
    std::sort(sides.begin(), sides.end());
    return sides;
}

}  // namespace

// Each case gives a split type, the polygon's side count, and the vertex count, edge count and
// sorted face sides that the test expects. Type 3 on a square gives 4 corners, 4 edge points and 1
// centre, so 9 vertices. It has 8 border halves and 4 spokes, so 12 edges, and four quads. Type 2
// on a square keeps a centre quad and cuts off four corner triangles. Type 0 on a hexagon gives
// two quads, so one diagonal is added, for 7 edges.
TEST(kglPolyMeshFaceOps, SplitFacesOfEachTypeGivesTheFacesAndVerticesAsked)
{
    struct Case {
        int type, sides;
        uint32_t vertices, edges;
        std::vector<uint32_t> faceSides;
    } cases[] = {
        {0, 6, 6, 7, {4, 4}},
        {0, 3, 3, 3, {3}},
        {1, 3, 3, 3, {3}},
        {2, 4, 8, 12, {3, 3, 3, 3, 4}},
        {2, 3, 6, 9, {3, 3, 3, 3}},
        {3, 4, 9, 12, {4, 4, 4, 4}},
        {3, 5, 11, 15, {4, 4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        kglTestBuildPolyMesh(mesh, RegularPolygon(c.sides), {Corners(c.sides)});
        // With a null list, SplitFaces is expected to work on the selection, so the only face is
        // selected first.
        mesh.SelectFace(mesh.pFaces);
        ASSERT_EQ(mesh.SplitFaces(c.type, nullptr), 1) << c.type << " " << c.sides;
        EXPECT_EQ(mesh.nVertices, c.vertices) << c.type << " " << c.sides;
        EXPECT_EQ(mesh.nEdges, c.edges) << c.type << " " << c.sides;
        EXPECT_EQ(SideCounts(mesh), c.faceSides) << c.type << " " << c.sides;
        // Every face produced by the split is expected to stay selected.
        EXPECT_EQ(mesh.nSelFace, mesh.nFaces) << c.type << " " << c.sides;
        ExpectWhole(mesh);
    }
}

// After a type 3 split, corners have 2 links and edge points have 3. The centre is the only vertex
// with 4 spokes, which the count of one below depends on.
TEST(kglPolyMeshFaceOps, SplitFacesIntoQuadsPutsTheCentreVertexAtTheFaceCentre)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    kglFastMesh<kglLKLD_PM_WFace*> faces;
    faces.Append(mesh.pFaces);
    ASSERT_EQ(mesh.SplitFaces(3, &faces), 1);
    int centres = 0;
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        if (v->nLinks == 4) {
            ++centres;
            EXPECT_NEAR(v->vPos[0], 0.5, 1e-12);
            EXPECT_NEAR(v->vPos[1], 0.5, 1e-12);
        }
    EXPECT_EQ(centres, 1);
}

// A pentagon cut as a fan needs 2 diagonals, both from the fan's hub. So the hub ends with its 2
// border edges plus 2 diagonals, which is 4 links, and the face becomes three triangles.
TEST(kglPolyMeshFaceOps, TriangulatingFollowsTheFacesTriangleStream)
{
    kglLKLD_PolyMesh mesh;
    kglTestBuildPolyMesh(mesh, RegularPolygon(5), {Corners(5)});
    kglLKLD_PM_WFace* f = mesh.pFaces;
    kglFastMesh<kglLKLD_PM_WVert*> v;
    // Fills v with the face's corners in ring order. The first of them becomes the hub of the fan.
    ASSERT_EQ(f->GetVerts(&v, 0), 1);
    // A fan round the first corner, as the drawing would have kept it.
    f->mshVerts.Append(kglLX_TriangleFan);
    for (kglLKLD_PM_WVert* corner : v)
        f->mshVerts.Append(reinterpret_cast<uintptr_t>(corner));
    f->mshVerts.Append(0xFFFFFFFF);
    // Clears the face's vertex-stream dirty bit, which marks the stream appended above as current.
    f->nDirty &= ~PM_DIRTY_FACE_VERTS;
    kglFastMesh<kglLKLD_PM_WFace*> faces;
    faces.Append(f);
    ASSERT_EQ(mesh.SplitFaces(1, &faces), 1);
    EXPECT_EQ(SideCounts(mesh), (std::vector<uint32_t>{3, 3, 3}));
    EXPECT_EQ(v[0]->nLinks, 4u);
    ExpectWhole(mesh);
}

// A strip of 3 has 8 vertices and 10 edges. Deleting the middle quad removes its top and bottom
// edges, leaving 8. Its two shared edges stay as new borders, and both are collected. For a strip
// of 1, nothing is left to collect.
TEST(kglPolyMeshFaceOps, DeleteFacesLeavesBordersAndCollectsTheNewOnes)
{
    struct Case {
        int strip, deleted;
        uint32_t vertices, edges, collected;
    } cases[] = {{3, 1, 8, 8, 2}, {2, 0, 4, 4, 1}, {1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        kglTestQuadStrip(mesh, c.strip);
        kglFastMesh<kglLKLD_PM_WFace*> faces;
        faces.Append(kglTestFaces(mesh)[c.deleted]);
        kglFastMesh<kglLKLD_PM_WEdge*> collector;
        // The collector is seeded with a null entry. The count and the flag check below expect it
        // to hold only the new border edges afterwards.
        collector.Append(nullptr);
        ASSERT_EQ(mesh.DeleteFaces(&faces, &collector), 1);
        // Exactly the one listed face is removed in each case.
        EXPECT_EQ(mesh.nFaces, uint32_t(c.strip - 1));
        EXPECT_EQ(mesh.nVertices, c.vertices);
        EXPECT_EQ(mesh.nEdges, c.edges);
        ASSERT_EQ(collector.GetCount(), c.collected);
        for (kglLKLD_PM_WEdge* e : collector)
            EXPECT_TRUE(e->nFlags & PM_EDGE_BORDER);
        ExpectWhole(mesh);
    }
}

TEST(kglPolyMeshFaceOps, MoveFacesHandsTheSelectedFacesToTheTarget)
{
    kglLKLD_PolyMesh mesh, target;
    kglTestQuadStrip(mesh, 3);
    mesh.SelectFace(kglTestFaces(mesh)[0]);
    // Only the selected face moves. The target receives it with its own 4 corners, and the face
    // stays selected there.
    ASSERT_EQ(mesh.MoveFaces(&target, nullptr), 1);
    EXPECT_EQ(mesh.nFaces, 2u);
    EXPECT_EQ(target.nFaces, 1u);
    EXPECT_EQ(target.nVertices, 4u);
    EXPECT_EQ(target.nSelFace, 1u);
    EXPECT_EQ(target.pVerts->vPos[0], 0.0);
    ExpectWhole(mesh);
    ExpectWhole(target);

    // When every face is selected, the call still reports success, but the test expects nothing to
    // move.
    kglLKLD_PolyMesh all, none;
    kglTestQuadStrip(all, 2);
    for (kglLKLD_PM_WFace* f : kglTestFaces(all))
        all.SelectFace(f);
    EXPECT_EQ(all.MoveFaces(&none, nullptr), 1);
    EXPECT_EQ(all.nFaces, 2u);
    EXPECT_EQ(none.nFaces, 0u);
}

// The two quads touch only at point 2, which therefore starts with 4 links, two from each quad.
// The first mode leaves 7 vertices. The second gives the second fan its own copy, after which
// every vertex has exactly 2 links.
TEST(kglPolyMeshFaceOps, SplitVertsGivesASecondFanItsOwnVertex)
{
    kglLKLD_PolyMesh mesh;
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                         {{0, 1, 2, 3}, {2, 4, 5, 6}});
    EXPECT_EQ(mesh.SplitVerts(0, 0, nullptr), 1);
    EXPECT_EQ(mesh.nVertices, 7u);
    ASSERT_EQ(mesh.SplitVerts(1, 0, nullptr), 1);
    EXPECT_EQ(mesh.nVertices, 8u);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        EXPECT_EQ(v->nLinks, 2u);
    ExpectWhole(mesh);
}

// Both quads walk the shared edge from point 1 to point 2. The first quad turns counterclockwise
// (normal +z) and the second clockwise (normal -z). CheckFaces reports 0 on this, and after
// unifying, both normals are expected to be equal.
TEST(kglPolyMeshFaceOps, UnifyOrientationTurnsAFaceWalkedTheOtherWay)
{
    kglLKLD_PolyMesh mesh;
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                         {{0, 1, 2, 3}, {1, 2, 5, 4}});
    EXPECT_EQ(mesh.CheckFaces(), 0);
    ASSERT_EQ(mesh.UnifyOrientation(), 1);
    ExpectWhole(mesh);
    kglVector4 n0, n1;
    kglTestFaces(mesh)[0]->GetNormal(&n0);
    kglTestFaces(mesh)[1]->GetNormal(&n1);
    EXPECT_NEAR(kglVec3Dot(n0, n1), 1.0, 1e-12);
}

// The polygon builder keeps a face that walks a shared edge the same way as its neighbour apart
// on copies of its corners; the orientation turns it where its border lies on the neighbour's.
// Faces built apart round an edge that has two already turn nothing and break no walk.
TEST(kglPolyMeshFaceOps, UnifyOrientationTurnsAFaceBuiltApart)
{
    const struct {
        const char* name;
        std::vector<kglVector4> points;
        std::vector<unsigned int> indices, sizes;
        uint32_t verts;
        bool flat;  // every face in the plane z = 0, so all normals must agree
    } cases[] = {
        {"same walk over the shared edge", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
         {0, 1, 2, 3, 1, 2, 5, 4}, {4, 4}, 8, true},
        {"four faces on one edge",
         {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}, {0.5, 0, -1}},
         {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5}, {3, 3, 3, 3}, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglFastMesh<kglVector4> points;
        kglFastMesh<unsigned int> indices, sizes;
        points.SetFrom(c.points.data(), uint32_t(c.points.size()));
        indices.SetFrom(c.indices.data(), uint32_t(c.indices.size()));
        sizes.SetFrom(c.sizes.data(), uint32_t(c.sizes.size()));
        kglLKLD_PolyMesh mesh;
        // In the first case, 6 points become 8 vertices because the second face stands on copies
        // of points 1 and 2. In the second case, 6 points become 10, so two of the four triangles
        // stand on copies of both ends of the shared edge.
        ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
        ASSERT_EQ(mesh.GetVertexCount(), c.verts);
        ASSERT_EQ(mesh.UnifyOrientation(), 1);
        ExpectWhole(mesh);
        // Unifying is expected to turn faces without adding or welding any vertex.
        EXPECT_EQ(mesh.GetVertexCount(), c.verts);
        EXPECT_EQ(mesh.GetFaceCount(), c.sizes.size());
        // The four-faced case has triangles in different planes, so only the flat case compares
        // normals.
        if (!c.flat)
            continue;
        kglVector4 n;
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
            EXPECT_NEAR(f->GetNormal(&n)->z, 1.0, 1e-12);
    }
}

TEST(kglPolyMeshFaceOps, InsetOffsetsOfAUnitSquareRunAlongTheBisectors)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    mesh.SelectFace(mesh.pFaces);
    kglFastMesh<kglVector4> offsets;
    // Each offset is the corner's movement per unit of inset. Its length is √2, not 1, so corner
    // (0,0) moved by 0.25 × (1,1) lands 0.25 from both of its sides. This holds for every corner.
    ASSERT_EQ(mesh.GetInsetOffsets(0.25, &offsets), 1);
    ASSERT_EQ(offsets.GetCount(), 4u);
    const double expected[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(offsets[i].x, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(offsets[i].y, expected[i][1], 1e-12) << i;
        EXPECT_NEAR(offsets[i].z, 0, 1e-12) << i;
    }
    // Without an output the corners move in by the distance.
    ASSERT_EQ(mesh.GetInsetOffsets(0.25, nullptr), 1);
    // The first corner, (0,0), ends at (0.25, 0.25), which is 0.25 times its offset above.
    EXPECT_NEAR(mesh.pVerts->vPos[0], 0.25, 1e-12);
    EXPECT_NEAR(mesh.pVerts->vPos[1], 0.25, 1e-12);
}

TEST(kglPolyMeshFaceOps, InsetOffsetAtAStraightCornerIsPerpendicularToTheSides)
{
    kglLKLD_PolyMesh mesh;
    // Corner 1 at (1,0) lies between two collinear sides. Its bisector is the inward normal, and
    // it needs no stretching, so the offset is (0,1) with length 1.
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}});
    mesh.SelectFace(mesh.pFaces);
    kglFastMesh<kglVector4> offsets;
    ASSERT_EQ(mesh.GetInsetOffsets(1, &offsets), 1);
    EXPECT_NEAR(offsets[1].x, 0, 1e-12);
    EXPECT_NEAR(offsets[1].y, 1, 1e-12);
}

// With a strip of two extruded together, each of the 6 border edges gets a side quad. That gives 2
// tops + 6 sides = 8 faces, and 6 + 6 = 12 vertices. The edges are 6 bottom border edges, 6 risers
// and 7 top edges, which is 19. Extruded separately, the shared edge rises twice: 8 new vertices,
// 8 sides, and 7 + 8 + 8 = 23 edges. Moving only changes no count.
TEST(kglPolyMeshFaceOps, ExtrudeFacesLiftsTheSelectionOnSideQuads)
{
    struct Case {
        const char* name;
        int strip, together, moveOnly;
        bool normal;
        uint32_t vertices, edges, faces;
    } cases[] = {
        {"together", 2, 1, 0, false, 12, 19, 8},
        {"separately", 2, 0, 0, false, 14, 23, 10},
        {"along the normals", 2, 1, 0, true, 12, 19, 8},
        {"moved only", 2, 1, 1, false, 6, 7, 2},
    };
    const kglVector4 up{0, 0, 1, 0};
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        kglTestQuadStrip(mesh, c.strip);
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
            mesh.SelectFace(f);
        int together = c.together;
        // A null direction makes the extrusion follow the face normals. These point up here, so
        // the counts and heights match the case that uses up.
        ASSERT_EQ(mesh.ExtrudeFaces(0.5, c.normal ? nullptr : &up, &together, 0, 0.0, c.moveOnly), 1) << c.name;
        EXPECT_EQ(mesh.nVertices, c.vertices) << c.name;
        EXPECT_EQ(mesh.nEdges, c.edges) << c.name;
        EXPECT_EQ(mesh.nFaces, c.faces) << c.name;
        // The together flag is both input and output. In these cases it is expected to come back
        // as it went in.
        EXPECT_EQ(together, c.together) << c.name;
        ExpectWhole(mesh);
        // The selected faces end up on top, every one of their corners lifted exactly.
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
            if (!(f->nFlags & PM_SELECTED))
                continue;
            kglFastMesh<kglLKLD_PM_WVert*> corners;
            ASSERT_EQ(f->GetVerts(&corners, 0), 1);
            for (kglLKLD_PM_WVert* v : corners)
                EXPECT_NEAR(v->vPos[2], 0.5, 1e-12) << c.name;
        }
    }
}

TEST(kglPolyMeshFaceOps, ExtrudingTheTopOfACubeMakesATallerBox)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    mesh.SelectFace(kglTestFaces(mesh)[1]);
    int together = 1;
    const kglVector4 up{0, 0, 1, 0};
    // Lifting the top adds 4 corners (12 vertices), 4 risers and 4 top edges (20 edges), and 4
    // sides (10 faces). The box stays closed, so every edge keeps two faces.
    ASSERT_EQ(mesh.ExtrudeFaces(1.0, &up, &together, 0, 0.0, 0), 1);
    EXPECT_EQ(mesh.nVertices, 12u);
    EXPECT_EQ(mesh.nEdges, 20u);
    EXPECT_EQ(mesh.nFaces, 10u);
    ExpectWhole(mesh);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        EXPECT_TRUE(e->HasBothFaces());
}

TEST(kglPolyMeshFaceOps, ExtrudingFacesThatTouchAtACornerGoesFaceByFace)
{
    // A 2 by 2 grid with two diagonal faces selected: they meet only at the centre.
    kglLKLD_PolyMesh mesh;
    std::vector<kglVector4> points;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i)
            points.push_back({double(i), double(j), 0});
    kglTestBuildPolyMesh(mesh, points, {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}});
    mesh.SelectFace(kglTestFaces(mesh)[0]);
    mesh.SelectFace(kglTestFaces(mesh)[3]);
    int together = 1;
    const kglVector4 up{0, 0, 1, 0};
    // The two faces share only vertex 4, so they cannot rise as one piece. The call writes 0 back
    // into together and gives each face 4 new corners and 4 side quads.
    ASSERT_EQ(mesh.ExtrudeFaces(1.0, &up, &together, 0, 0.0, 0), 1);
    EXPECT_EQ(together, 0);
    EXPECT_EQ(mesh.nVertices, 9u + 8u);
    EXPECT_EQ(mesh.nFaces, 4u + 8u);
    ExpectWhole(mesh);
}
