// The winged-edge records: face and vertex normals, walks round faces and vertices, the ways
// of turning an edge round, border edges and flag words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mesh/testing/kglTestPolyMeshes.h"

namespace {

// The normals and positions these records return carry w = 1, which is checked exactly.
void ExpectVector(const kglVector4& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_NEAR(v.z, z, 1e-12);
    EXPECT_EQ(v.w, 1.0);
}

kglVector4 Normal(kglLKLD_PM_WFace* f)
{
    kglVector4 n;
    // GetNormal fills n and returns a pointer to it, so the value is read through that pointer.
    return *f->GetNormal(&n);
}

}  // namespace

// The quad's walk gives +z, and computing it clears the normal's dirty bit. With the reversed flag
// set and the bit raised again, the next read gives -z.
TEST(kglPMRecords, UnitSquareNormalFollowsWalkAndReversedFlag)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    kglLKLD_PM_WFace* face = mesh.pFaces;
    ExpectVector(Normal(face), 0, 0, 1);
    EXPECT_EQ(face->nDirty & PM_DIRTY_NORMAL, 0u);
    face->nFlags |= PM_FACE_REVERSED;
    face->nDirty |= PM_DIRTY_NORMAL;
    ExpectVector(Normal(face), 0, 0, -1);
}

// Collinear, coincident and very small triangles all get the finite normal (0,0,1), or (0,0,-1)
// when reversed, and their vertex normals stay finite.
TEST(kglPMRecords, DegenerateFacesGetAFiniteUpNormal)
{
    struct Case {
        std::vector<kglVector4> points;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},    // collinear
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},    // one point three times
        {{{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}}},  // too small to have a direction
    };
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        kglTestBuildPolyMesh(mesh, c.points, {{0, 1, 2}});
        ExpectVector(Normal(mesh.pFaces), 0, 0, 1);
        mesh.pFaces->nFlags |= PM_FACE_REVERSED;
        mesh.pFaces->nDirty |= PM_DIRTY_NORMAL;
        ExpectVector(Normal(mesh.pFaces), 0, 0, -1);
        kglVector4 n;
        for (kglLKLD_PM_WVert* v : kglTestVerts(mesh)) {
            v->GetNormal(&n);
            EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        }
    }
}

// Reverse equals SwapSides followed by SwapEnds, so the head-left wing becomes the old tail-right
// one. Reversing twice restores every field.
TEST(kglPMRecords, SwapSidesThenSwapEndsEqualsReverse)
{
    // Every pointer field distinct, so that any mix-up shows.
    kglLKLD_PM_WEdge wings[4];
    kglLKLD_PM_WFace left, right;
    kglLKLD_PM_WVert head, tail;
    auto fill = [&](kglLKLD_PM_WEdge& e) {
        e.pHeadLeftWing = &wings[0];
        e.pHeadRightWing = &wings[1];
        e.pTailLeftWing = &wings[2];
        e.pTailRightWing = &wings[3];
        e.pLeftFace = &left;
        e.pRightFace = &right;
        e.pHeadVert = &head;
        e.pTailVert = &tail;
    };
    auto fields = [](const kglLKLD_PM_WEdge& e) {
        return std::vector<const void*>{e.pHeadLeftWing, e.pHeadRightWing, e.pTailLeftWing, e.pTailRightWing,
                                        e.pLeftFace,     e.pRightFace,     e.pHeadVert,     e.pTailVert};
    };
    kglLKLD_PM_WEdge a, b, twice;
    fill(a);
    fill(b);
    fill(twice);
    a.SwapSides();
    a.SwapEnds();
    b.Reverse();
    EXPECT_EQ(fields(a), fields(b));
    EXPECT_EQ(b.pHeadLeftWing, &wings[3]);
    EXPECT_EQ(b.pHeadRightWing, &wings[2]);
    twice.Reverse();
    twice.Reverse();
    kglLKLD_PM_WEdge original;
    fill(original);
    EXPECT_EQ(fields(twice), fields(original));
}

// GetBorderEdge(n) counts n links round the vertex's ring from its first link, so with two links,
// 3 wraps back to the first. An n of 0, or a vertex with no links, gives null.
TEST(kglPMRecords, BorderEdgeCountsRoundTheRing)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    kglLKLD_PM_WVert* corner = mesh.pVerts;
    ASSERT_EQ(corner->nLinks, 2u);
    kglLKLD_PM_WEdge* first = corner->pLinks->pEdge;
    kglLKLD_PM_WEdge* second = corner->pLinks->pNext->pEdge;
    EXPECT_EQ(corner->GetBorderEdge(1), first);
    EXPECT_EQ(corner->GetBorderEdge(2), second);
    EXPECT_EQ(corner->GetBorderEdge(3), first);
    EXPECT_EQ(corner->GetBorderEdge(0), nullptr);
    kglLKLD_PM_WVert lonely;
    EXPECT_EQ(lonely.GetBorderEdge(1), nullptr);
}

// Vertex and face TestFlags return the masked bits, so 9 tested against 12 gives 8, while the edge
// version returns only 0 or 1.
TEST(kglPMRecords, FlagTestsOfVertexAndFaceAreMaskedOfEdgeZeroOrOne)
{
    kglLKLD_PM_WVert v;
    kglLKLD_PM_WFace f;
    kglLKLD_PM_WEdge e;
    v.SetFlags(8 | 1, 0);
    f.SetFlags(8, 0);
    e.SetFlags(8);
    EXPECT_EQ(v.TestFlags(8 | 4, 0), 8u);
    EXPECT_EQ(f.TestFlags(0xFF, 0), 8u);
    EXPECT_EQ(e.TestFlags(8 | 4), 1);
    EXPECT_EQ(e.TestFlags(4), 0);
    v.ResetFlags(0);
    EXPECT_EQ(v.nFlags, 0u);
    v.nDirty = 0;
    // With argument 1, ResetFlags also marks every cached value out of date.
    v.ResetFlags(1);
    EXPECT_EQ(v.nDirty, PM_DIRTY_ALL);
}

// A vertex with no edges gets the zero normal and keeps its dirty bit, so each call recomputes.
// GetPos returns the point with w 1, not the stored 7.
TEST(kglPMRecords, LonelyVertexHasNoNormalAndStaysDirty)
{
    kglLKLD_PM_WVert v(kglVector4{1, 2, 3, 7});
    kglVector4 n, p;
    ExpectVector(*v.GetNormal(&n), 0, 0, 0);
    EXPECT_TRUE(v.nDirty & PM_DIRTY_NORMAL);
    ExpectVector(*v.GetPos(&p), 1, 2, 3);
}

TEST(kglPMRecords, OtherFaceOfNullOnABorderIsTheFace)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    kglLKLD_PM_WEdge* e = mesh.pEdges;
    ASSERT_EQ(e->pRightFace, nullptr);
    e->SwapSides();
    // After the swap the left face is null, and asking for the face across from null gives the
    // quad.
    EXPECT_EQ(e->OtherFace(nullptr), mesh.pFaces);
}

// GetVerts with 1 walks the face the other way, so the reversed list must match the forward one at
// some starting corner.
TEST(kglPMRecords, WalksInBothDirectionsListTheSameCornersReversed)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
        kglFastMesh<kglLKLD_PM_WVert*> forward, backward;
        ASSERT_EQ(f->GetVerts(&forward, 0), 1);
        ASSERT_EQ(f->GetVerts(&backward, 1), 1);
        ASSERT_EQ(forward.GetCount(), 4u);
        std::vector<kglLKLD_PM_WVert*> a(forward.begin(), forward.end()), b(backward.begin(), backward.end());
        std::reverse(b.begin(), b.end());
        // Same cycle in the opposite order: some rotation of one reversed equals the other.
        bool found = false;
        for (int r = 0; r < 4 && !found; ++r) {
            // Rotating before each comparison tries all four starting corners, the last of them
            // the unrotated order.
            std::rotate(b.begin(), b.begin() + 1, b.end());
            found = a == b;
        }
        EXPECT_TRUE(found);
    }
}

// Each cube vertex averages three axis-aligned face normals, so every component is ±1/√3, negative
// where the coordinate is 0.
TEST(kglPMRecords, CubeVertexNormalsPointOutAlongTheDiagonal)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    const double d = 1 / std::sqrt(3.0);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh)) {
        kglVector4 n;
        v->GetNormal(&n);
        ExpectVector(n, v->vPos[0] ? d : -d, v->vPos[1] ? d : -d, v->vPos[2] ? d : -d);
        EXPECT_EQ(v->nDirty & PM_DIRTY_NORMAL, 0u);
    }
}

// GetSelectedNormal uses only the selected top faces, which gives +z, and leaves the vertex's own
// normal at the diagonal.
TEST(kglPMRecords, TheNormalOfTheSelectedFacesLeavesTheVertexNormalAlone)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
        kglVector4 c;
        if (f->GetCenter(&c)->z == 1)
            mesh.SelectFace(f);
    }
    const double d = 1 / std::sqrt(3.0);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh)) {
        if (v->vPos[2] != 1)
            continue;
        kglVector4 n;
        v->GetNormal(&n);
        ExpectVector(*v->GetSelectedNormal(&n), 0, 0, 1);
        ExpectVector(*v->GetNormal(&n), v->vPos[0] ? d : -d, v->vPos[1] ? d : -d, d);
        // A move puts the vertex normal out of date.
        v->SetPos(v->vPos[0], v->vPos[1], 1);
        EXPECT_EQ(v->nDirty & PM_DIRTY_NORMAL, PM_DIRTY_NORMAL);
    }
}

TEST(kglPMRecords, CornerNormalsOfASharpCubeAreTheFaceNormals)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    // Every cube edge meets at a right angle, so with 0.1 every vertex ends up flagged sharp.
    kglRingForEach(mesh.pEdges, [](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(0.1); });
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh)) {
        ASSERT_TRUE(v->nFlags & PM_VERT_SHARP);
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
            if (!f->HasVert(v))
                continue;
            kglVector4 corner, face;
            v->GetCornerNormal(&corner, f);
            f->GetNormal(&face);
            ExpectVector(corner, face.x, face.y, face.z);
        }
    }
}

TEST(kglPMRecords, NextFaceGoesRoundACubeCorner)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    kglLKLD_PM_WVert* v = mesh.pVerts;
    kglLKLD_PM_WEdge* e = v->pLinks->pEdge;
    kglLKLD_PM_WFace* start = e->pLeftFace;
    std::vector<kglLKLD_PM_WFace*> seen{start};
    // NextFace also moves e to the edge it crosses, which is why e is passed back in on each step.
    // The walk ends on returning to the start or on null.
    for (kglLKLD_PM_WFace* f = v->NextFace(start, 1, &e); f && f != start; f = v->NextFace(f, 1, &e))
        seen.push_back(f);
    EXPECT_EQ(seen.size(), 3u);
    for (kglLKLD_PM_WFace* f : seen)
        EXPECT_EQ(f->HasVert(v), 1);
}

// IsCorner counts border edges when its first argument is 1 and selection-border edges when its
// second is 1, and three or more make a corner. The bow-tie centre has four border edges.
TEST(kglPMRecords, CornerTestNeedsThreeBorderOrSelectionEdges)
{
    // Two triangles touching at vertex 0 only: four border edges meet there.
    kglLKLD_PolyMesh bowTie;
    kglTestBuildPolyMesh(bowTie, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}, {{0, 1, 2}, {0, 3, 4}});
    kglLKLD_PM_WVert* centre = bowTie.pVerts;
    EXPECT_EQ(centre->IsCorner(1, 0), 1);
    EXPECT_EQ(centre->IsCorner(0, 1), 0);
    // A border edge counts for the selection when its one face is selected: two, then four.
    bowTie.pFaces->nFlags |= PM_SELECTED;
    EXPECT_EQ(centre->IsCorner(0, 1), 0);
    bowTie.pFaces->pNext->nFlags |= PM_SELECTED;
    EXPECT_EQ(centre->IsCorner(0, 1), 1);
    // The middle vertex of a strip of two quads: two border edges and one interior edge.
    kglLKLD_PolyMesh strip;
    kglTestQuadStrip(strip, 2);
    kglLKLD_PM_WVert* middle = kglTestVerts(strip)[2];
    ASSERT_EQ(middle->nLinks, 3u);
    // The middle vertex of the strip has only two border edges, so it is not a corner.
    EXPECT_EQ(middle->IsCorner(1, 0), 0);
    kglTestFaces(strip)[0]->nFlags |= PM_SELECTED;
    // The selected quad's border edge and the shared edge: two.
    EXPECT_EQ(middle->IsCorner(1, 1), 0);
}
