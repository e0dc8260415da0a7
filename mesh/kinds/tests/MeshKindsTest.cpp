// The mesh kinds as the program starts them, without fixtures: their places in the leaf-kind
// table, default names, and the messages the point-editing code and the file send them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/kglBBox.h"
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "mesh/kinds/LK_PointMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "mesh/kinds/LK_TriMesh2.h"
#include "mesh/kglPointMeshChunk.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "scene/FF_Native.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafPointList.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldSave.h"
#include "scene/tests/StreamFile.h"

namespace {

class MeshKinds : public ::testing::Test {
protected:
    void SetUp() override { kglInitLeafKernels(kglBuiltInLeafKernels()); }

    // Adds the new leaf under the fixture world's root group, so its kernel finds that world and
    // its default names count in it.
    kglLeaf* Add(int kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }
    template <class Data>
    Data& DataOf(kglLeaf* leaf)
    {
        return *reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    std::string Name(kglLeaf* leaf)
    {
        // The text lies in a buffer shared by every leaf of the kind and overwritten by that
        // kind's next name, so it is copied into the string at once.
        auto* text = reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME));
        return text ? kglString(text).ToUtf8() : std::string();
    }
    // The leaf's kernel data saved and loaded into a fresh leaf of the kind.
    kglLeaf* Reloaded(kglLeaf* leaf, int kind)
    {
        // The copy is a second leaf in the world, loaded from the bytes this same file object
        // holds.
        StreamFile file;
        EXPECT_EQ(leaf->SendKernel(LK_MSG_SAVE, file.OpenWrite()), 1);
        kglLeaf* copy = Add(kind);
        EXPECT_EQ(copy->SendKernel(LK_MSG_LOAD, file.OpenRead(file.Contents())), 1);
        return copy;
    }

    kglWorld world;
};

}  // namespace

TEST_F(MeshKinds, TakeTheirPlacesInTheTable)
{
    // place is the index in the built-in kernel table, kind the kind id the leaf carries; the two
    // differ in every row.
    const struct {
        int place, kind;
        const char* name;
        int empty;  // what "is empty" answers; the triangle kinds do not know the message
    } places[] = {{4, 7, "TriMesh #1", 0}, {6, 8, "PolyMesh #1", 1}, {7, 9, "PointMesh #1", 1}, {13, 15, "TriMesh2 #1", 0}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.place);
        ASSERT_NE(kglBuiltInLeafKernels()[p.place], nullptr);
        EXPECT_EQ(kglBuiltInLeafKernels()[p.place]->Send(LK_MSG_GET_KIND), p.kind);
        // A leaf made by index belongs to no group here and is deleted directly.
        kglLeaf* leaf = kglNewLeafByIndex(p.place);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->kindId, p.kind);
        EXPECT_EQ(leaf->leafClass, LEAF_CLASS_GEOMETRY);
        delete leaf;
        // Added to the fixture world, each kind's first name carries #1, so every kind keeps its
        // own counter.
        kglLeaf* named = Add(p.kind);
        EXPECT_EQ(named->SendKernel(72), p.empty);
        EXPECT_EQ(Name(named), p.name);
    }
}

TEST_F(MeshKinds, PolyMeshNamesCountUp)
{
    kglLeaf* leaf = Add(kglPolyMeshKind);
    // Each name request advances the counter, even for the same leaf: asking twice gives #1 then
    // #2.
    EXPECT_EQ(Name(leaf), "PolyMesh #1");
    EXPECT_EQ(Name(leaf), "PolyMesh #2");
}

TEST_F(MeshKinds, PolyMeshPointMessages)
{
    kglLeaf* leaf = Add(kglPolyMeshKind);
    auto& mesh = DataOf<kglLKLD_PolyMesh>(leaf);
    // A mesh without vertices answers 1 to message 72.
    EXPECT_EQ(leaf->SendKernel(72), 1);
    kglFastMesh<unsigned char> bytes;
    EXPECT_EQ(leaf->SendKernel(52, &bytes), 1);
    EXPECT_EQ(bytes.GetCount(), 0u);
    kglTestUnitQuad(mesh);
    EXPECT_EQ(leaf->SendKernel(72), 0);
    // Message 50 answers 0 for 4 and -1, both outside the quad's four vertices.
    EXPECT_EQ(leaf->SendKernel(50, 4), 0);
    EXPECT_EQ(leaf->SendKernel(50, -1), 0);
    // Sending the same message 49 twice for vertex 1 leaves nSelVert at 1; the second send does
    // not count it again.
    leaf->SendKernel(49, 1, 1);
    leaf->SendKernel(49, 1, 1);
    EXPECT_EQ(mesh.nSelVert, 1u);
    EXPECT_EQ(leaf->SendKernel(8), 1);
    EXPECT_EQ(leaf->SendKernel(50, 1), 1);
    EXPECT_EQ(leaf->SendKernel(52, &bytes), 1);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), (std::vector<unsigned char>{0, 1, 0, 0}));
    leaf->SendKernel(51, 1);
    EXPECT_EQ(mesh.nSelVert, 4u);
    leaf->SendKernel(51, 0);
    EXPECT_EQ(mesh.nSelVert, 0u);
    kglFastMesh<kglVector4> points;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_ENUM_POINTS, &points), 4);
    EXPECT_EQ(points[2], (kglVector4{1, 1, 0, 1}));
    // Moving a point through its address moves the vertex.
    kglFastMesh<kglVector4*> addresses;
    // The addresses point into the vertices themselves: writing y through entry 3 moves vertex 3,
    // as read back through kglTestVerts.
    EXPECT_EQ(leaf->SendKernel(46, &addresses), 1);
    ASSERT_EQ(addresses.GetCount(), 4u);
    addresses[3]->y = 2;
    EXPECT_EQ(kglTestVerts(mesh)[3]->vPos[1], 2.0);
}

TEST_F(MeshKinds, PolyMeshInvalidation)
{
    kglLeaf* leaf = Add(kglPolyMeshKind);
    auto& mesh = DataOf<kglLKLD_PolyMesh>(leaf);
    leaf->leafFlags = 0;
    // Only the last argument differs between these two sends: 1 sets exactly 0x20 and marks the
    // leaf changed, 0 sets PM_DIRTY_ALL.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 1);
    EXPECT_EQ(mesh.nDirty, 0x20u);
    EXPECT_TRUE(leaf->leafFlags & LEAF_FLAG_CHANGED);
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    EXPECT_EQ(mesh.nDirty, PM_DIRTY_ALL);
    // Moving the selected vertex: its faces' normals and the display blocks go out of date.
    kglTestUnitQuad(mesh);
    kglVector4 n;
    mesh.pFaces->GetNormal(&n);
    // nDirty is cleared so that the check below sees only what handing out the selected addresses
    // sets: the face and edge display blocks.
    mesh.nDirty = 0;
    mesh.SelectVert(mesh.pVerts);
    kglFastMesh<kglVector4*> selected;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_SELECTED, &selected), 1);
    ASSERT_EQ(selected.GetCount(), 1u);
    EXPECT_EQ(mesh.nDirty, uint32_t(PM_MESH_DIRTY_FACE_BLOCK | PM_MESH_DIRTY_EDGE_BLOCK));
    // A write through the address lifts the selected vertex off the plane; after message 17 the
    // first face's normal is dirty and, recomputed, tilts away from z.
    selected[0]->z = 1;
    leaf->SendKernel(17);
    EXPECT_TRUE(mesh.pFaces->nDirty & PM_DIRTY_NORMAL);
    mesh.pFaces->GetNormal(&n);
    EXPECT_LT(n.z, 0.99);
}

TEST_F(MeshKinds, PolyMeshBoxCloneAndReload)
{
    kglLeaf* leaf = Add(kglPolyMeshKind);
    kglTestUnitCube(DataOf<kglLKLD_PolyMesh>(leaf));
    kglBBox box;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, 0), 1);
    EXPECT_EQ(box.vMax.z, 1.0);
    // Without a box to fill, the bounding-box message answers 0, while the tight-box message still
    // answers 1.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_BOUNDING_BOX, 0, 0), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_TIGHT_BOX, 0, 0), 1);
    // The clone is attached to no leaf, so the test releases it; its copied data holds the cube's
    // 6 faces.
    auto* clone = reinterpret_cast<kglLeafKernel*>(leaf->SendKernel(LK_MSG_CLONE));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(reinterpret_cast<kglLKLD_PolyMesh*>(clone->Send(LK_MSG_GET_DATA))->nFaces, 6u);
    clone->Send(LK_MSG_RELEASE);
    kglLeaf* copy = Reloaded(leaf, kglPolyMeshKind);
    // Reloading rebuilds the cube's 12 edges and faces that pass CheckFaces.
    EXPECT_EQ(DataOf<kglLKLD_PolyMesh>(copy).nEdges, 12u);
    EXPECT_EQ(DataOf<kglLKLD_PolyMesh>(copy).CheckFaces(), 1);
}

TEST_F(MeshKinds, TriangleKindsReloadAndReportTheirBoxes)
{
    kglLeaf* tri = Add(kglTriMeshKind);
    auto& t = DataOf<kglLKLD_TriMesh>(tri);
    for (kglVector4 p : {kglVector4{0, 0, 0}, kglVector4{3, 0, 0}, kglVector4{0, 1, 0}}) {
        t.mshVertices.Append(p);
        t.mshVertSel.Append(1);
    }
    // Zero-initialised, so corner 0 names vertex 0 and the triangle covers all three vertices.
    kglLKLD_TriMesh_Triangle one{};
    one.nVertIdx[1] = 1;
    one.nVertIdx[2] = 2;
    t.mshTriangles.Append(one);
    t.CreateEdgeList(0);
    // With all three vertices selected, message 8 answers 3.
    EXPECT_EQ(tri->SendKernel(8), 3);
    kglBBox box;
    // The bounding-box answer differs by kind: 3 here, 0 for the TriMesh2 below, though both fill
    // the box.
    EXPECT_EQ(tri->SendKernel(LK_MSG_BOUNDING_BOX, &box, 0), 3);
    EXPECT_EQ(box.vMax.x, 3.0);
    EXPECT_EQ(DataOf<kglLKLD_TriMesh>(Reloaded(tri, kglTriMeshKind)).mshEdges.GetCount(), 3u);

    kglLeaf* tri2 = Add(kglTriMesh2Kind);
    auto& t2 = DataOf<kglLKLD_TriMesh2>(tri2);
    for (float c : {0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        t2.mshCoords.Append(c);
    EXPECT_EQ(tri2->SendKernel(LK_MSG_BOUNDING_BOX, &box, 0), 0);
    EXPECT_EQ(box.vMax.x, 2.0);
    EXPECT_EQ(DataOf<kglLKLD_TriMesh2>(Reloaded(tri2, kglTriMesh2Kind)).mshCoords.GetCount(), 9u);
}

TEST_F(MeshKinds, PointMeshSelectionLivesInThePoints)
{
    kglLeaf* leaf = Add(kglPointMeshKind);
    auto& points = DataOf<kglLKLD_PointMesh>(leaf).mshPointList;
    // The list the point-cloud import and the kernel bridge fill and read.
    EXPECT_EQ(kglLeafPointList(leaf), &points);
    for (double x : {0.0, 1.0, 2.0}) {
        kglVector4 p{x, 0, 0};
        // Each point carries flag 0x10 beforehand, so the checks below show selection added beside
        // it and cleared without touching it.
        kglSetPointFlags(p, 0x10);
        points.Append(p);
    }
    leaf->SendKernel(49, 1, 1);
    EXPECT_EQ(leaf->SendKernel(50, 1), 1);
    EXPECT_EQ(leaf->SendKernel(50, 0), 0);
    EXPECT_EQ(leaf->SendKernel(50, 7), 0);
    EXPECT_EQ(leaf->SendKernel(8), 1);
    EXPECT_EQ(kglPointFlags(points[1]), POINT_SELECTED | 0x10);
    kglFastMesh<unsigned char> bytes;
    // A byte already in the list stays in front: message 52 appends the point mesh's bytes after
    // it.
    bytes.Append(9);
    EXPECT_EQ(leaf->SendKernel(52, &bytes), 1);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), (std::vector<unsigned char>{9, 0, 1, 0}));
    kglBBox box;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, 0), 3);
    EXPECT_EQ(box.vMax.x, 2.0);
    kglLeaf* copy = Reloaded(leaf, kglPointMeshKind);
    // The selection is stored in the points' own flags, so it survives the reload.
    EXPECT_EQ(copy->SendKernel(50, 1), 1);
    leaf->SendKernel(51, 0);
    EXPECT_EQ(leaf->SendKernel(8), 0);
    EXPECT_EQ(kglPointFlags(points[1]), 0x10u);
}

TEST_F(MeshKinds, ModelReadTurnsTriangleMeshLeavesIntoPolygonMeshLeaves)
{
    kglLeaf* tri = Add(kglTriMeshKind);
    tri->name = kglString(u"Scan");
    auto& t = DataOf<kglLKLD_TriMesh>(tri);
    for (kglVector4 p : {kglVector4{0, 0, 0, 1}, kglVector4{1, 0, 0, 1}, kglVector4{1, 1, 0, 1}, kglVector4{0, 1, 0, 1}}) {
        t.mshVertices.Append(p);
        t.mshVertSel.Append(0);
    }
    kglLKLD_TriMesh_Triangle one{};
    for (auto corners : {std::array<int32_t, 3>{0, 1, 2}, std::array<int32_t, 3>{0, 2, 3}}) {
        std::copy(corners.begin(), corners.end(), one.nVertIdx);
        t.mshTriangles.Append(one);
    }
    ASSERT_EQ(t.CreateEdgeList(0), 1);
    kglTestFolder folder;
    const std::u16string path = kglWide(folder / "trimesh.ord");
    // The world is written to a file and read into a second world through the native import, after
    // which the triangle-mesh leaf must come back as a polygon-mesh leaf.
    ASSERT_EQ(kglSaveWorldFile(&world, path.c_str(), 0), 1);

    kglWorld back;
    kglStream* stream = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FF_Native::Import(back.GetRootGroup(), stream), 1);
    kglStreamClose(stream);
    ASSERT_EQ(back.GetRootGroup()->children.GetCount(), 1u);
    auto* leaf = static_cast<kglLeaf*>(back.GetRootGroup()->children[0]);
    EXPECT_EQ(leaf->kindId, kglPolyMeshKind);
    EXPECT_EQ(leaf->name.ToUtf8(), "Scan");
    auto& mesh = DataOf<kglLKLD_PolyMesh>(leaf);
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetFaceCount(), 2u);
    // None of the converted mesh's edges is marked smooth.
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        EXPECT_EQ(e->nFlags & PM_EDGE_SMOOTH, 0u);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
}
