// Building polygon meshes from indexed polygons, triangles, triangle-mesh data, control nets
// and kit polygon B-reps, with the refusal of bad input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "kits/gs/IwPolyBrep.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// Builds a kglFastMesh from a brace list in order, so test data can be written inline.
template <class T>
kglFastMesh<T> Mesh(std::initializer_list<T> items)
{
    kglFastMesh<T> m;
    for (const T& t : items)
        m.Append(t);
    return m;
}

// The unit square in the z = 0 plane, counter-clockwise from +z, with w = 1: points 0..3 at (0,0),
// (1,0), (1,1) and (0,1).
kglFastMesh<kglVector4> Square() { return Mesh<kglVector4>({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}); }

// Counts the edges that have any bit of flag set, so an edge carrying other bits as well still
// counts.
int CountEdges(kglLKLD_PolyMesh& mesh, uint32_t flag)
{
    int n = 0;
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        n += (e->nFlags & flag) != 0;
    return n;
}

// Expected vertex, edge and face totals, then how many edges carry the border and smooth marks;
// case rows give them in this order.
struct Counts {
    uint32_t v, e, f;
    int border, smooth;
};

// Apart from the counts, every built mesh must also pass CheckConsistency(0).
void ExpectCounts(kglLKLD_PolyMesh& mesh, Counts c)
{
    EXPECT_EQ(mesh.GetVertexCount(), c.v);
    EXPECT_EQ(mesh.GetEdgeCount(), c.e);
    EXPECT_EQ(mesh.GetFaceCount(), c.f);
    EXPECT_EQ(CountEdges(mesh, PM_EDGE_BORDER), c.border);
    EXPECT_EQ(CountEdges(mesh, PM_EDGE_SMOOTH), c.smooth);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
}

// One row of the polygon table: the flat corner indices, the corner count of each polygon, and the
// expected Counts.
struct PolygonCase {
    const char* name;
    std::vector<unsigned int> indices, sizes;
    Counts counts;
};

}  // namespace

TEST(kglPolyMeshBuild, PolygonCasesGiveTheirCountsAndPassTheConsistencyCheck)
{
    // Tracing "third face on an edge": faces 0-1-2 and 0-2-3 share edge 0-2, and 2-0-1 would be a
    // third face on it. It gets three new corners, so 4 + 3 = 7 vertices, 5 + 3 = 8 edges, 3
    // faces, 7 border edges and 1 smooth edge.
    const PolygonCase cases[] = {
        {"two triangles", {0, 1, 2, 0, 2, 3}, {3, 3}, {4, 5, 2, 4, 1}},
        {"one quad", {0, 1, 2, 3}, {4}, {4, 4, 1, 4, 0}},
        // The second corner 0 becomes a copy of point 0: a quad on four vertices.
        {"repeated corner", {0, 1, 0, 2}, {4}, {4, 4, 1, 4, 0}},
        // A third face on the edge 0-2 stands apart on copies of its three corners.
        {"third face on an edge", {0, 1, 2, 0, 2, 3, 2, 0, 1}, {3, 3, 3}, {7, 8, 3, 7, 1}},
        // The same walk as the first face over an edge cannot share it.
        {"same direction", {0, 1, 2, 0, 1, 3}, {3, 3}, {6, 6, 2, 6, 0}},
        // Too small polygons are skipped but their indices consumed; unused points go.
        {"short polygons skipped", {3, 0, 1, 2}, {1, 3}, {3, 3, 1, 3, 0}},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_PolyMesh mesh;
        kglFastMesh<kglVector4> points = Square();
        kglFastMesh<unsigned int> indices, sizes;
        indices.SetFrom(c.indices.data(), uint32_t(c.indices.size()));
        sizes.SetFrom(c.sizes.data(), uint32_t(c.sizes.size()));
        // Indices go in by non-const pointer because the builder may rewrite them, as the
        // repeated-corner test shows. Null texture coordinates and matrix leave the positions as
        // given.
        EXPECT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
        ExpectCounts(mesh, c.counts);
    }
}

TEST(kglPolyMeshBuild, TwoTrianglesShareASmoothEdgeAndMarkEveryVertexAsBorder)
{
    kglLKLD_PolyMesh mesh;
    kglFastMesh<kglVector4> points = Square();
    kglFastMesh<unsigned int> indices = Mesh<unsigned int>({0, 1, 2, 0, 2, 3}), sizes = Mesh<unsigned int>({3, 3});
    ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh)) {
        const bool shared = e->HasBothFaces();
        // Each edge carries exactly one mark: the shared diagonal only PM_EDGE_SMOOTH, and each
        // outer side only PM_EDGE_BORDER.
        EXPECT_EQ(e->nFlags, shared ? PM_EDGE_SMOOTH : PM_EDGE_BORDER);
        if (shared) {
            EXPECT_EQ(e->pHeadVert->vPos[0] + e->pTailVert->vPos[0], 1.0);  // the diagonal 0-2
        } else {
            // Border wings run on to the neighbouring border edges round the outside.
            EXPECT_FALSE(e->pHeadRightWing->HasBothFaces());
            EXPECT_FALSE(e->pTailRightWing->HasBothFaces());
        }
    }
    // In two triangles every vertex touches the outside, so every vertex gets exactly
    // PM_VERT_SHARP and PM_VERT_BORDER.
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        EXPECT_EQ(v->nFlags, PM_VERT_SHARP | PM_VERT_BORDER);
    // Both faces walk counter-clockwise seen from +z.
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
        kglVector4 n;
        // GetNormal fills n and returns a pointer to it. A z of +1 means the input's
        // counter-clockwise order was kept.
        EXPECT_EQ(f->GetNormal(&n)->z, 1.0);
    }
}

TEST(kglPolyMeshBuild, RepeatedCornerGetsACopyAndItsIndexRewritten)
{
    kglLKLD_PolyMesh mesh;
    kglFastMesh<kglVector4> points = Square();
    kglFastMesh<unsigned int> indices = Mesh<unsigned int>({0, 1, 0, 2}), sizes = Mesh<unsigned int>({4});
    ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
    // The second 0 is rewritten in place to 4, the first index past the four square points, where
    // the copy of point 0 is placed.
    EXPECT_EQ(indices[2], 4u);
    std::vector<kglLKLD_PM_WVert*> verts = kglTestVerts(mesh);
    // Point 3 is never used and is left out, so the vertices are points 0, 1 and 2 and then the
    // copy, which sits at point 0's position.
    ASSERT_EQ(verts.size(), 4u);
    EXPECT_EQ(verts[0]->vPos[0], verts[3]->vPos[0]);
    EXPECT_EQ(verts[0]->vPos[1], verts[3]->vPos[1]);
}

TEST(kglPolyMeshBuild, TextureCoordinatesAndMatrixApplyPerPoint)
{
    kglLKLD_PolyMesh mesh;
    kglFastMesh<kglVector4> points = Square();
    kglFastMesh<unsigned int> indices = Mesh<unsigned int>({0, 1, 2, 3}), sizes = Mesh<unsigned int>({4});
    kglFastMesh<kglVector2> tex = Mesh<kglVector2>({{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}});
    kglMatrix44 m;
    m.Translate({0, 0, 2, 1});
    // Texture coordinates are taken per point index, and the matrix moves every position up 2 in
    // z. So vertex 2, from point (1, 1, 0) with (0.5, 0.5), ends at z = 2 carrying those
    // coordinates.
    ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, &tex, &m), 1);
    EXPECT_EQ(mesh.bTexCoords, 1);
    std::vector<kglLKLD_PM_WVert*> verts = kglTestVerts(mesh);
    EXPECT_EQ(verts[2]->rgAttr[0], 0.5);
    EXPECT_EQ(verts[2]->rgAttr[1], 0.5);
    EXPECT_EQ(verts[2]->vPos[2], 2.0);
    kglFastMesh<kglVector2> shortTex = Mesh<kglVector2>({{0, 0}});
    // One coordinate for four points still builds the mesh, but without texture coordinates.
    ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, &shortTex, nullptr), 1);
    EXPECT_EQ(mesh.bTexCoords, 0);
}

TEST(kglPolyMeshBuild, BadInputAnswersZeroWithAnEmptyMesh)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        kglFastMesh<kglVector4> points;
        std::vector<unsigned int> indices, sizes;
        int asTriangles;  // what the triangle builder, which reads no sizes, answers
    } cases[] = {
        {"index past the points", Square(), {0, 1, 4}, {3}, 0},
        {"sizes past the indices", Square(), {0, 1, 2}, {3, 3}, 1},
        {"point not a number", Mesh<kglVector4>({{0, 0, 0, 1}, {nan, 0, 0, 1}, {1, 1, 0, 1}}), {0, 1, 2}, {3}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_PolyMesh mesh;
        // The mesh holds a quad before each call, so the empty result shows that a refused build
        // clears what was there.
        kglTestUnitQuad(mesh);
        kglFastMesh<unsigned int> indices, sizes;
        indices.SetFrom(c.indices.data(), uint32_t(c.indices.size()));
        sizes.SetFrom(c.sizes.data(), uint32_t(c.sizes.size()));
        EXPECT_EQ(mesh.BuildFromPolygons(&c.points, &indices, &sizes, nullptr, nullptr), 0);
        ExpectCounts(mesh, {0, 0, 0, 0, 0});
        kglTestUnitQuad(mesh);
        // This builder reads the indices in threes and ignores sizes. So {0, 1, 2} is one good
        // triangle for the second row but not for the others, and the mesh must stay consistent
        // whatever it answers.
        EXPECT_EQ(mesh.BuildFromTriangles(&c.points, &indices, nullptr, nullptr), c.asTriangles);
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
    }
    kglLKLD_PolyMesh mesh;
    kglFastMesh<kglVector4> two = Mesh<kglVector4>({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglFastMesh<unsigned int> indices = Mesh<unsigned int>({0, 1, 0}), sizes = Mesh<unsigned int>({3});
    // Two points with corners 0, 1, 0 are not refused: the call answers 1 yet builds nothing.
    EXPECT_EQ(mesh.BuildFromPolygons(&two, &indices, &sizes, nullptr, nullptr), 1);
    ExpectCounts(mesh, {0, 0, 0, 0, 0});
}

TEST(kglPolyMeshBuild, TrianglesBeyondTheSecondOnAnEdgeGatherOnSharedCopies)
{
    // Four triangles round the edge 0-1: two join on the points, the next two on copies.
    kglFastMesh<kglVector4> points =
        Mesh<kglVector4>({{0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 1, 0, 1}, {0.5, -1, 0, 1}, {0.5, 0, 1, 1}, {0.5, 0, -1, 1}});
    // Each triangle has edge 0-1: the first two walk it in opposite directions and share it. The
    // third walks it the same way as the first and the fourth joins the third, so those two sit on
    // copies of points 0 and 1.
    kglFastMesh<unsigned int> indices = Mesh<unsigned int>({0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5});
    kglLKLD_PolyMesh mesh;
    ASSERT_EQ(mesh.BuildFromTriangles(&points, &indices, nullptr, nullptr), 1);
    // Six points plus two copies make 8 vertices. Each pair adds 5 edges, one of them smooth, so
    // there are 10 edges, 8 border and 2 smooth.
    ExpectCounts(mesh, {8, 10, 4, 8, 2});
    // A fifth triangle on the edge finds both sheets full and stands alone.
    indices.Append(0);
    indices.Append(1);
    indices.Append(2);
    ASSERT_EQ(mesh.BuildFromTriangles(&points, &indices, nullptr, nullptr), 1);
    // The counts come from all five triangles built afresh, not added to the earlier mesh. The
    // fifth adds 3 vertices, 3 edges and 1 face, all on the border.
    ExpectCounts(mesh, {11, 13, 5, 11, 2});
}

TEST(kglPolyMeshBuild, TriangleMeshDataBuildsOneFacePerTriangleWithNoSmoothEdge)
{
    kglLKLD_TriMesh tri;
    tri.mshVertices = Square();
    // One selection byte per vertex, so only vertex 1 is selected.
    for (unsigned char s : {0, 1, 0, 0})
        tri.mshVertSel.Append(s);
    kglLKLD_TriMesh_Triangle t{};
    for (auto corners : {std::array<int32_t, 3>{0, 1, 2}, std::array<int32_t, 3>{0, 2, 3}}) {
        for (int k = 0; k < 3; ++k)
            t.nVertIdx[k] = corners[k];
        tri.mshTriangles.Append(t);
    }
    // The triangle mesh's own edge list is built before the conversion reads it.
    ASSERT_EQ(tri.CreateEdgeList(0), 1);
    kglLKLD_PolyMesh mesh;
    ASSERT_EQ(mesh.BuildFromTriMesh(&tri, nullptr), 1);
    // Unlike BuildFromPolygons on the same two triangles, no edge is marked smooth, including the
    // shared diagonal.
    ExpectCounts(mesh, {4, 5, 2, 4, 0});
    EXPECT_EQ(mesh.GetSelVertCount(), 1u);
    EXPECT_EQ(kglTestVerts(mesh)[1]->nFlags & PM_SELECTED, PM_SELECTED);
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
        kglVector4 n;
        EXPECT_EQ(f->GetNormal(&n)->z, 1.0);  // the triangles' own winding
    }
    // Index 7 is past the four vertices, so the build fails and leaves the mesh empty; a null
    // source also fails.
    tri.mshTriangles[1].nVertIdx[2] = 7;
    EXPECT_EQ(mesh.BuildFromTriMesh(&tri, nullptr), 0);
    ExpectCounts(mesh, {0, 0, 0, 0, 0});
    EXPECT_EQ(mesh.BuildFromTriMesh(nullptr, nullptr), 0);
}

TEST(kglPolyMeshBuild, ControlNetsBecomeQuadMeshesClosedWhereTheSurfaceIs)
{
    struct Case {
        int32_t flags;
        Counts counts;
    } cases[] = {
        {0, {12, 17, 6, 10, 7}},
        {1, {12, 20, 8, 8, 12}},
        {3, {12, 24, 12, 0, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        kglLKLD_NurbsSurf surf;
        auto* desc = new kglLKLD_NurbsSurfDesc;
        desc->nPointsU = 4;
        desc->nPointsV = 3;
        desc->nFlags = c.flags;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                desc->mshPoints.Append({double(i), double(j), 0, 1});
        surf.mshpSurfs.Append(desc);
        // The small net is built alongside the main one, and each row's counts come from the 4 by
        // 3 net alone.
        auto* tiny = new kglLKLD_NurbsSurfDesc;  // three points or fewer: left out
        tiny->nPointsU = 3;
        tiny->nPointsV = 1;
        for (int i = 0; i < 3; ++i)
            tiny->mshPoints.Append({double(i), 5, 0, 1});
        surf.mshpSurfs.Append(tiny);
        kglLKLD_PolyMesh mesh;
        ASSERT_EQ(mesh.BuildFromControlNets(&surf, nullptr), 1);
        ExpectCounts(mesh, c.counts);
    }
}

TEST(kglPolyMeshBuild, PolyBrepRoundTripKeepsTheCubeClosed)
{
    kglLKLD_PolyMesh cube, back;
    kglTestUnitCube(cube);
    int sewn = 0;
    // The returned B-rep belongs to the caller, who deletes it. sewn reports whether the pieces
    // were sewn closed.
    IwPolyBrep* brep = cube.ToIwPolyBrep(&sewn, 1e-9, nullptr);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(sewn, 1);
    ASSERT_EQ(back.BuildFromPolyBrep(brep), 1);
    delete brep;
    // The closed cube comes back with 8 vertices, 12 edges and 6 faces, no border, and every edge
    // smooth.
    ExpectCounts(back, {8, 12, 6, 0, 12});
    EXPECT_EQ(back.BuildFromPolyBrep(nullptr), 0);
    // An open mesh leaves sides unmatched: not sewn closed.
    kglLKLD_PolyMesh quad;
    kglTestUnitQuad(quad);
    brep = quad.ToIwPolyBrep(&sewn, 1e-9, nullptr);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(sewn, 0);
    delete brep;
}

namespace {

// A flat bilinear patch over [x0, x0 + 1] x [0, 1].
kglLKLD_NurbsSurfDesc* Patch(double x0)
{
    auto* desc = new kglLKLD_NurbsSurfDesc;
    // Two by two points of order 2 make a bilinear patch. The clamped knots {0, 0, 1, 1} are
    // enough for 2 points of order 2.
    desc->nPointsU = desc->nPointsV = 2;
    desc->nOrderU = desc->nOrderV = 2;
    // The rows run in y and x runs within each row, so u follows x and v follows y.
    for (double y : {0.0, 1.0})
        for (double x : {x0, x0 + 1})
            desc->mshPoints.Append({x, y, 0, 1});
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        desc->mshKnotsU.Append(k);
        desc->mshKnotsV.Append(k);
    }
    return desc;
}

}  // namespace

TEST(kglPolyMeshBuild, MeshedSurfacesStaySeparatePiecesWithParameterTextureCoordinates)
{
    kglLKLD_NurbsSurf one, two;
    one.mshpSurfs.Append(Patch(0));
    two.mshpSurfs.Append(Patch(0));
    two.mshpSurfs.Append(Patch(1));
    kglLKLD_PolyMesh a, b;
    ASSERT_EQ(a.BuildFromNurbsMesher(&one, 0.01, nullptr), 1);
    ASSERT_EQ(b.BuildFromNurbsMesher(&two, 0.01, nullptr), 1);
    ASSERT_GT(a.GetFaceCount(), 0u);
    // The two patches meet along x = 1 but are not joined there, so the vertex count is exactly
    // twice that of one patch.
    EXPECT_EQ(b.GetVertexCount(), 2 * a.GetVertexCount());
    EXPECT_NEAR(a.GetArea(), 1.0, 1e-12);
    EXPECT_NEAR(b.GetArea(), 2.0, 1e-12);
    EXPECT_EQ(a.bTexCoords, 1);
    for (kglLKLD_PM_WVert* v : kglTestVerts(a)) {
        // Texture coordinates are the surface parameters. On the patch at x0 = 0 those equal x and
        // y.
        EXPECT_NEAR(v->rgAttr[0], v->vPos[0], 1e-12);
        EXPECT_NEAR(v->rgAttr[1], v->vPos[1], 1e-12);
    }
    EXPECT_EQ(a.CheckConsistency(0), 1);
    EXPECT_EQ(b.CheckConsistency(0), 1);
    kglLKLD_NurbsSurf none;
    EXPECT_EQ(a.BuildFromNurbsMesher(&none, 0.01, nullptr), 0);
}

namespace {

// The unit circle's rational quadratic arcs (the first `arcs` of four) swept from z = 0 to z = 1:
// u runs along the height, v round the circle. Four arcs close the surface on itself.
kglLKLD_NurbsSurfDesc* CylinderDesc(uint32_t arcs)
{
    // The corner points of each quarter arc carry weight √½, the standard rational quadratic
    // circle. The third column of rim is that weight, placed in w.
    const double s = std::sqrt(0.5);
    const double rim[9][3] = {{1, 0, 1},   {1, 1, s},   {0, 1, 1}, {-1, 1, s}, {-1, 0, 1},
                              {-1, -1, s}, {0, -1, 1}, {1, -1, s}, {1, 0, 1}};
    auto* desc = new kglLKLD_NurbsSurfDesc;
    desc->nPointsU = desc->nOrderU = 2;
    // Two arcs take points 0 to 4 of rim, and four take all nine, whose last point repeats the
    // first.
    desc->nPointsV = 2 * arcs + 1;
    desc->nOrderV = 3;
    for (uint32_t j = 0; j < desc->nPointsV; ++j)
        for (double z : {0.0, 1.0})
            desc->mshPoints.Append({rim[j][0], rim[j][1], z, rim[j][2]});
    for (double k : {0.0, 0.0, 1.0, 1.0})
        desc->mshKnotsU.Append(k);
    // Each arc's end knot twice, the ends of the whole once more.
    desc->mshKnotsV.Append(0);
    // For two arcs the v knots are 0, 0, 0, 0.5, 0.5, 1, 1, 1: eight knots for 5 points of order
    // 3.
    for (uint32_t a = 0; a <= arcs; ++a)
        for (int twice = 0; twice < 2; ++twice)
            desc->mshKnotsV.Append(double(a) / arcs);
    desc->mshKnotsV.Append(1);
    return desc;
}

}  // namespace

TEST(kglPolyMeshBuild, MeshedCylinderKeepsEveryFaceWhetherOpenOrClosed)
{
    const double tol = 0.01;
    for (uint32_t arcs : {2u, 4u}) {
        SCOPED_TRACE(arcs);
        kglLKLD_NurbsSurf surf;
        surf.mshpSurfs.Append(CylinderDesc(arcs));
        kglLKLD_PolyMesh mesh;
        ASSERT_EQ(mesh.BuildFromNurbsMesher(&surf, tol, nullptr), 1);
        ASSERT_GT(mesh.GetFaceCount(), 0u);
        for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
            EXPECT_NEAR(std::hypot(v->vPos[0], v->vPos[1]), 1.0, 1e-9);
        // Inscribed within the tolerance: a little less than the exact area, never a face short.
        const double exact = 2 * std::acos(-1.0) * arcs / 4;
        EXPECT_LE(mesh.GetArea(), exact);
        EXPECT_GE(mesh.GetArea(), exact * (1 - 2 * tol));
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
    }
}

namespace {

// A closed loop of straight marked (or unmarked) trim curves through the parameter points, joined
// end to end.
void TrimLoop(kglLKLD_NurbsSurfDesc& desc, const std::vector<kglVector2>& corners, int32_t flags)
{
    for (size_t k = 0; k < corners.size(); ++k) {
        auto* trim = new kglLKLD_NurbsCurveDesc;
        // The modulo makes the last curve run from the last corner back to the first, closing the
        // loop.
        const kglVector2 a = corners[k], b = corners[(k + 1) % corners.size()];
        trim->mshPoints.Append({a.x, a.y, 0, 1});
        trim->mshPoints.Append({b.x, b.y, 0, 1});
        for (double t : {0.0, 0.0, 1.0, 1.0})
            trim->mshKnots.Append(t);
        trim->nOrder = 2;
        trim->nFlags = flags;
        // ASSERT in a void helper returns from the helper on failure, and the test then fails.
        ASSERT_TRUE(desc.lkldTrims.Append(trim));
    }
    // Joins are found between curve ends within 1e-6 in the parameter plane.
    ASSERT_TRUE(desc.lkldTrims.FindJoins2D(1e-6, 1e-6));
}

}  // namespace

// Each row: the surfaces (patches at x = 0, 1, ...), the steps, the trim loop and its flags; then
// the counts and area of the tessellation.
TEST(kglPolyMeshBuild, TessellatedSurfacesFollowTheirStepsAndMarkedTrims)
{
    const std::vector<kglVector2> middle{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
    struct Case {
        const char* name;
        int surfaces;
        uint32_t steps;
        int32_t trimFlags;  // -1: no trim loop
        uint32_t vertices, faces;
        double area;
    } cases[] = {
        {"one patch, 4 steps", 1, 4, -1, 25, 32, 1.0},
        {"one patch, 1 step", 1, 1, -1, 4, 2, 1.0},
        {"two patches stay apart", 2, 2, -1, 18, 16, 2.0},
        {"marked loop keeps the middle", 1, 4, NURBS_DESC_CLOSING, 41, 40, 0.25},
        {"unmarked loop is passed over", 1, 4, 0, 25, 32, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_NurbsSurf surf;
        for (int k = 0; k < c.surfaces; ++k)
            surf.mshpSurfs.Append(Patch(k));
        if (c.trimFlags >= 0)
            TrimLoop(*surf.mshpSurfs[0], middle, c.trimFlags);
        kglLKLD_PolyMesh mesh;
        ASSERT_EQ(mesh.BuildFromNurbsTess(&surf, c.steps, 8, nullptr), 1);
        EXPECT_EQ(mesh.GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh.GetFaceCount(), c.faces);
        EXPECT_NEAR(mesh.GetArea(), c.area, 1e-12);
        EXPECT_EQ(mesh.bTexCoords, 1);
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
        // Each edge is marked either border or smooth; none is left without one of the two.
        for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
            EXPECT_NE(e->nFlags & (PM_EDGE_BORDER | PM_EDGE_SMOOTH), 0u);
    }
    kglLKLD_PolyMesh mesh;
    // A null surface is refused with 0.
    EXPECT_EQ(mesh.BuildFromNurbsTess(nullptr, 4, 8, nullptr), 0);
}

// Each row: the steps and the trim loop's flags (-1: none); then the counts, the corners of every
// face and the area.
TEST(kglPolyMeshBuild, CountsGiveUntrimmedSurfacesQuadsAndTrimmedOnesTheirTessellation)
{
    const std::vector<kglVector2> middle{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
    struct Case {
        const char* name;
        uint32_t steps;
        int32_t trimFlags;
        uint32_t vertices, faces, corners;
        double area;
    } cases[] = {
        {"untrimmed, 4 steps", 4, -1, 25, 16, 4, 1.0},
        {"untrimmed, 1 step", 1, -1, 4, 1, 4, 1.0},
        {"unmarked loop is passed over", 2, 0, 9, 4, 4, 1.0},
        {"marked loop keeps the middle", 4, NURBS_DESC_CLOSING, 41, 40, 3, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_NurbsSurf surf;
        surf.mshpSurfs.Append(Patch(0));
        if (c.trimFlags >= 0)
            TrimLoop(*surf.mshpSurfs[0], middle, c.trimFlags);
        kglLKLD_PolyMesh mesh;
        ASSERT_EQ(mesh.BuildFromSurfaceCounts(&surf, c.steps, 8, nullptr), 1);
        EXPECT_EQ(mesh.GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh.GetFaceCount(), c.faces);
        // The faces are flat and convex: fans measure them without the display's tessellator.
        double area = 0;
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
            EXPECT_EQ(f->nLinks, c.corners);
            kglFastMesh<kglLKLD_PM_WVert*> verts;
            ASSERT_TRUE(f->GetVerts(&verts, 0));
            // A fan from the first corner splits a face with n corners into n - 2 triangles. A
            // quad uses k = 1 and 2, and a triangle only k = 1.
            for (uint32_t k = 1; k + 1 < verts.GetCount(); k++) {
                const double* a = verts[0]->vPos;
                const double* b = verts[k]->vPos;
                const double* d = verts[k + 1]->vPos;
                // Half the absolute z of the cross product of two sides is each triangle's area in
                // the z = 0 plane.
                area += 0.5 * std::abs((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]));
            }
        }
        EXPECT_NEAR(area, c.area, 1e-12);
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
    }
    kglLKLD_PolyMesh mesh;
    EXPECT_EQ(mesh.BuildFromSurfaceCounts(nullptr, 4, 8, nullptr), 0);
}

TEST(kglPolyMeshBuild, TessellatedSurfacesAddToWhatTheMeshHolds)
{
    kglLKLD_NurbsSurf surf;
    surf.mshpSurfs.Append(Patch(0));
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    kglMatrix44 up;
    up.Translate({0, 0, 2, 1});
    // One step makes the patch 4 vertices and 2 triangles, moved to z = 2 by the matrix.
    ASSERT_EQ(mesh.BuildFromNurbsTess(&surf, 1, 8, &up), 1);
    EXPECT_EQ(mesh.GetFaceCount(), 3u);
    // The quad's 4 vertices and 1 face are kept, so the totals are 8 vertices and 3 faces, and the
    // patch's vertices come last.
    EXPECT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(kglTestVerts(mesh).back()->vPos[2], 2.0);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
}
