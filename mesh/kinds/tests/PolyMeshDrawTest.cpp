// The mesh kinds' drawing against a recording display: how polygon-mesh faces become
// primitives, when blocks and lists are built again, what the batches receive, the renderer's
// textures, page output of silhouettes, and the triangle mesh drawn at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglRecordingLorix.h"
#include "core/kglBBox.h"
#include "kits/img/kglImage.h"
#include "mesh/kinds/LK_PointMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "mesh/kinds/LK_TriMesh2.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "render/testing/kglTestTextureRenderer.h"
#include "scene/draw/kglDrawBatches.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglRecordingCanvas.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Records blocks without a context and counts the polygons handed to the tessellator.
class BlockLorix : public kglRecordingLorix {
public:
    // Blocks and lists are plain heap objects, so they can be built with no graphics context; each
    // one belongs to whoever holds it until the matching Delete call frees it, and the End calls
    // always report success.
    kglLX_DisplayBlock* CreateDisplayBlock() override { return new kglLX_DisplayBlock; }
    int EndDisplayBlock() override { return 1; }
    int DeleteDisplayBlock(kglLX_DisplayBlock* block) override
    {
        delete block;
        return 1;
    }
    kglLX_DisplayList* CreateDisplayList(unsigned) override { return new kglLX_DisplayList; }
    int EndDisplayList() override { return 1; }
    int DeleteDisplayList(kglLX_DisplayList* list) override
    {
        delete list;
        return 1;
    }
    // Each polygon is counted before the recording base sees it, so a test can tell a fresh
    // tessellation from a block that is only replayed.
    int TessBeginPolygon(kglLX_Tesselator* tess) override
    {
        ++tessellated;
        return kglRecordingLorix::TessBeginPolygon(tess);
    }
    int tessellated = 0;
};

class PolyMeshDraw : public ::testing::Test {
protected:
    // Leaf kernels are set up before any leaf is made, and the recording display is installed
    // before drawing so every call lands in its records; the leaf hangs under the world's root
    // group so drawing uses that world's state and batches.
    void SetUp() override
    {
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglSetLorix(&display);
        leaf = AddLeaf(kglPolyMeshKind);
        mesh = DataOf<kglLKLD_PolyMesh>(leaf);
    }
    void TearDown() override
    {
        // A test may point the application at a renderer on its own stack, which is gone by now,
        // so the pointer is dropped first.
        kglGetApplication()->currentRenderer = nullptr;
        // Queued records can name a leaf's blocks (the wireframe test checks one), so the batches
        // are emptied before the resets below delete those blocks.
        world.ReleaseBatches();
        // Display data go while the display is there.
        for (kglLeaf* l : added)
            l->SendKernel(LK_MSG_RESET);
        kglSetLorix(nullptr);
    }
    // Every leaf made here is remembered so that TearDown resets it while the display still
    // exists.
    kglLeaf* AddLeaf(int32_t kind)
    {
        kglLeaf* l = kglNewLeafByKind(kind);
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, l);
        added.push_back(l);
        return l;
    }
    template <class Data>
    Data* DataOf(kglLeaf* l)
    {
        // The pointer from LK_MSG_GET_DATA is only reinterpreted, so the caller must name the data
        // type that matches the leaf's kind.
        return reinterpret_cast<Data*>(l->SendKernel(LK_MSG_GET_DATA));
    }
    // Records are cleared first, so the returned primitives are only this draw's; the fixture's
    // polygon-mesh leaf is drawn unless another is given.
    std::vector<kglRecordingLorix::Primitive> Draw(int32_t mode, kglLeaf* which = nullptr)
    {
        world.drawState.renderMode = mode;
        display.ClearRecords();
        EXPECT_EQ((which ? which : leaf)->SendKernel(LK_MSG_DRAW), 1);
        return display.Primitives();
    }
    size_t Count(kglLX_RecordOp op) const { return display.RecordsOf(op).size(); }

    // Declared before world, so the world is destroyed before the recording display.
    BlockLorix display;
    kglWorld world;
    std::vector<kglLeaf*> added;
    kglLeaf* leaf = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;
};

}  // namespace

TEST_F(PolyMeshDraw, TrianglesShareAPrimitiveUntilAQuadComesBetween)
{
    // Two triangles, a quad, a triangle, along a strip.
    kglTestBuildPolyMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}},
                         {{0, 1, 2}, {1, 3, 2}, {1, 4, 5, 3}, {4, 6, 5}});
    // The first two triangles share one Triangles primitive (6 corners). The quad ends that run
    // and its tessellated output comes next, so the last triangle starts a primitive of its own (3
    // corners); hence at least three primitives.
    const auto primitives = Draw(RENDER_SHADED);
    ASSERT_GE(primitives.size(), 3u);
    EXPECT_EQ(primitives.front().kind, kglLX_Triangles);
    EXPECT_EQ(primitives.front().vertices.size(), 6u);
    EXPECT_EQ(primitives.back().kind, kglLX_Triangles);
    EXPECT_EQ(primitives.back().vertices.size(), 3u);
    // Only the quad reaches the tessellator; triangles are written as they are.
    EXPECT_EQ(display.tessellated, 1);
    EXPECT_NE(mesh->pFaceBlock, nullptr);
    // A shaded draw leaves one record in the shaded batch list for the face block it built.
    EXPECT_EQ(world.batches.List(BATCH_SHADED).GetCount(), 1u);
}

TEST_F(PolyMeshDraw, AQuadIsTessellatedOnceAndReplayedAfterwards)
{
    kglTestUnitQuad(*mesh);
    const auto first = Draw(RENDER_SHADED);
    ASSERT_EQ(display.tessellated, 1);
    // Marking only the face block dirty rebuilds it from the kept tessellation: the count stays at
    // 1 and the primitives match one for one.
    mesh->nDirty |= PM_MESH_DIRTY_FACE_BLOCK;
    const auto second = Draw(RENDER_SHADED);
    EXPECT_EQ(display.tessellated, 1);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].kind, second[i].kind);
        EXPECT_EQ(first[i].vertices, second[i].vertices);
    }
    size_t corners = 0;
    for (const auto& p : second)
        corners += p.vertices.size();
    // The tessellator may split the quad into triangles, so only a lower bound on the corners is
    // checked.
    EXPECT_GE(corners, 4u);
    // A face invalidated by an edit is tessellated again.
    mesh->InvalidateAll();
    // InvalidateAll counts as such an edit.
    Draw(RENDER_SHADED);
    EXPECT_EQ(display.tessellated, 2);
}

TEST_F(PolyMeshDraw, WireframeBuildsNoFaceBlockAndQueuesTheEdges)
{
    kglTestUnitCube(*mesh);
    const auto primitives = Draw(RENDER_WIRE);
    EXPECT_EQ(mesh->pFaceBlock, nullptr);
    ASSERT_NE(mesh->pEdgeBlock, nullptr);
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].kind, kglLX_Lines);
    // 24 vertices are the cube's 12 edges, two ends each, in one Lines primitive.
    EXPECT_EQ(primitives[0].vertices.size(), 24u);
    EXPECT_EQ(world.batches.List(BATCH_SHADED).GetCount(), 0u);
    ASSERT_EQ(world.batches.List(BATCH_LINES).GetCount(), 1u);
    EXPECT_EQ(world.batches.List(BATCH_LINES)[0].block, mesh->pEdgeBlock);
    // Invalidation that keeps the blocks draws from them without building.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 1);
    // No primitive is recorded because nothing is built.
    EXPECT_TRUE(Draw(RENDER_WIRE).empty());
}

TEST_F(PolyMeshDraw, PickingExecutesTheBlocksItHasAndBuildsNone)
{
    kglTestUnitQuad(*mesh);
    world.displayFlags |= DRAW_PICKING;
    // With picking on and no block yet, nothing is drawn and no block is made.
    EXPECT_TRUE(Draw(RENDER_SHADED).empty());
    EXPECT_EQ(mesh->pFaceBlock, nullptr);
    world.displayFlags &= ~DRAW_PICKING;
    // A normal draw builds the block that the next picking draw uses.
    Draw(RENDER_SHADED);
    world.displayFlags |= DRAW_PICKING;
    Draw(RENDER_SHADED);
    // Draw clears the records first, so this counts the picking draw alone: the block is executed
    // exactly once.
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::ExecuteBlock).size(), 1u);
}

TEST_F(PolyMeshDraw, PageOutputOfASmoothClosedMeshDrawsItsSilhouette)
{
    kglTestUnitCube(*mesh);
    // s scales (1, 2, 3) to unit length, since 1 + 4 + 9 = 14.
    const double s = 1 / std::sqrt(14.0);
    world.pageOutlineDirections[1] = {s, 2 * s, 3 * s, 0};
    kglRecordingCanvas canvas;
    kglDrawGDIInfo info;
    info.canvas = &canvas;
    // noCache makes every call work out the outline afresh; the next test keeps it instead.
    info.noCache = 1;
    auto lines = [&] {
        canvas.commands.clear();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, &info), 1);
        return std::count_if(canvas.commands.begin(), canvas.commands.end(), [](const auto& c) { return c.line; });
    };
    // Three faces turn towards the view and three away: six edges lie between them.
    EXPECT_EQ(lines(), 6);
    // A threshold of 0.01 makes the cube's edges sharp. All 12 are then drawn, each once, so the
    // count is 12 and not 6 + 12; the builder's -1.0 leaves them smooth.
    kglRingForEach(mesh->pEdges, [](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(0.01); });
    EXPECT_EQ(lines(), 12);
    // A null info pointer is refused with 0.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, 0), 0);
}

TEST_F(PolyMeshDraw, PointAndSecondTriangleMeshesQueueRecordsAndDrawThemOnRequest)
{
    kglLeaf* points = AddLeaf(9);
    kglFastMesh<kglVector4>* list = &DataOf<kglLKLD_PointMesh>(points)->mshPointList;
    list->Append({1, 2, 3, 0});
    list->Append({4, 5, 6, 0});
    kglLeaf* tris = AddLeaf(15);
    auto* t2 = DataOf<kglLKLD_TriMesh2>(tris);
    // Nine floats: the xyz corners of one triangle.
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        t2->mshCoords.Append(c);
    world.drawState.renderMode = RENDER_SHADED;
    display.ClearRecords();
    EXPECT_EQ(points->SendKernel(LK_MSG_DRAW), 1);
    EXPECT_EQ(tris->SendKernel(LK_MSG_DRAW), 1);
    // Both meshes only queue records on LK_MSG_DRAW: the points go to the lines batch and the
    // triangles to the shaded batch.
    EXPECT_TRUE(display.Primitives().empty());
    ASSERT_EQ(world.batches.List(BATCH_LINES).GetCount(), 1u);
    ASSERT_EQ(world.batches.List(BATCH_SHADED).GetCount(), 1u);
    // LK_MSG_DRAW_RECORD replays a queued record, here as one Points primitive holding the 2
    // points.
    points->SendKernel(LK_MSG_DRAW_RECORD, &world.batches.List(BATCH_LINES)[0]);
    const auto drawn = display.Primitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, kglLX_Points);
    EXPECT_EQ(drawn[0].vertices.size(), 2u);
    tris->SendKernel(LK_MSG_DRAW_RECORD, &world.batches.List(BATCH_SHADED)[0]);
    // Nine normal values, one for each coordinate value.
    EXPECT_EQ(t2->mshNormals.GetCount(), 9u);  // made for the first drawing
}

TEST_F(PolyMeshDraw, PageOutputIsKeptPerPageViewUntilTheViewChanges)
{
    kglTestUnitCube(*mesh);
    const double s = 1 / std::sqrt(14.0);
    world.pageOutlineDirections[1] = {s, 2 * s, 3 * s, 0};
    kglRecordingCanvas canvas;
    kglDrawGDIInfo info;
    info.canvas = &canvas;
    info.cacheKey = 7;
    auto lines = [&] {
        canvas.commands.clear();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, &info), 1);
        return std::count_if(canvas.commands.begin(), canvas.commands.end(), [](const auto& c) { return c.line; });
    };
    EXPECT_EQ(lines(), 6);
    // A non-null answer for key 7 shows the outline was stored under the info's cache key.
    ASSERT_NE(leaf->Send(NODE_MSG_FIND_CACHED, 7), 0);
    // Every edge sharp now, but the view is the same: its kept segments are drawn.
    kglRingForEach(mesh->pEdges, [](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(0.01); });
    EXPECT_EQ(lines(), 6);
    // Another mapping of the view drops the record and draws afresh.
    info.viewState[0] = 1;
    // The new view misses the record and draws the 12 sharp edges.
    EXPECT_EQ(lines(), 12);
    kglRingForEach(mesh->pEdges, [](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(-1.0); });
    // The record for the new view holds 12 segments, so making the edges smooth again changes
    // nothing until the cache is bypassed.
    EXPECT_EQ(lines(), 12);
    info.noCache = 1;
    // With noCache set, the smooth cube again yields only its 6 silhouette edges.
    EXPECT_EQ(lines(), 6);
}

TEST_F(PolyMeshDraw, TheRendererTexturesPolygonAndSecondTriangleMeshesInTheMaterialsView)
{
    kglTestTextureRenderer renderer;
    kglGetApplication()->currentRenderer = &renderer;
    kglImage image;
    image.Set(2, 2, kglImage_RGB);
    kglLeaf* tris = AddLeaf(kglTriMesh2Kind);
    auto* t2 = DataOf<kglLKLD_TriMesh2>(tris);
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        t2->mshCoords.Append(c);
    kglTestUnitQuad(*mesh);
    const kglVector4 object{0.5, 0.25, 0.75, 1};
    leaf->color = object;
    leaf->colorByLayer = 0;
    const kglVector4 white{1, 1, 1, 1}, plain{0.2, 0.4, 0.6, 1};
    // answer is what the renderer returns when asked; source and image fill its texture; textured
    // and colour are what the face records must carry.
    const struct {
        const char* name;
        int32_t mode;
        intptr_t answer;
        int32_t source;
        bool image;
        bool textured;
        kglVector4 colour;  // of the polygon mesh's face record
    } cases[] = {
        {"image the renderer supplies", RENDER_MATERIALS, 1, -1, true, true, white},
        {"plain-colour map", RENDER_MATERIALS, 1, 3, false, false, plain},
        {"no map for the material", RENDER_MATERIALS, 0, -1, true, false, object},
        {"one-material view", RENDER_SHADED, 1, -1, true, false, object},
    };
    for (const auto& c : cases) {
        for (kglLeaf* l : {leaf, tris}) {
            // Each case starts from scratch: the renderer data is cleared, one material is added,
            // and an invalidation that drops the blocks makes the texture step run again.
            l->rendererData.Clear();
            kglTestTextureRenderer::AddMaterial(*l);
            l->SendKernel(LK_MSG_INVALIDATE, 0, 0);
        }
        renderer.asked = 0;
        renderer.answer = c.answer;
        renderer.texture.mappingKind = TEXMAP_SPHERICAL;
        renderer.texture.imageSource = c.source;
        renderer.texture.image = c.image ? &image : nullptr;
        // The map's factors are the plain colour, which the face record takes in the plain-colour
        // case.
        std::copy(&plain.x, &plain.x + 4, renderer.texture.factors);
        // Drawn twice: the second draw neither asks again nor loses the map's colour.
        for (int pass = 0; pass < 2; ++pass) {
            // Emptying the batches each pass leaves exactly two records: index 0 from the polygon
            // mesh, drawn first, and index 1 from the triangle mesh.
            world.ReleaseBatches();
            Draw(c.mode);
            Draw(c.mode, tris);
            // asked is reset only per case, so 2 after the second pass means each leaf asked once
            // in the materials view; the shaded view never asks.
            EXPECT_EQ(renderer.asked, c.mode == RENDER_MATERIALS ? 2 : 0) << c.name;
            ASSERT_EQ(world.batches.List(BATCH_SHADED).GetCount(), 2u) << c.name;
            const kglAsyncDraw& faces = world.batches.List(BATCH_SHADED)[0];
            EXPECT_EQ(faces.texture != nullptr, c.textured) << c.name;
            // The record's texture is the mesh's own, even when both are null.
            EXPECT_EQ(faces.texture, mesh->pTexture) << c.name;
            EXPECT_EQ(faces.color.x, c.colour.x) << c.name;
            EXPECT_EQ(faces.color.z, c.colour.z) << c.name;
            EXPECT_EQ(world.batches.List(BATCH_SHADED)[1].texture != nullptr, c.textured) << c.name;
        }
        if (c.answer && c.mode == RENDER_MATERIALS) {
            // Once the renderer answers in the materials view, both meshes take its spherical
            // mapping kind.
            EXPECT_EQ(mesh->texMap.kind, TEXMAP_SPHERICAL) << c.name;
            EXPECT_EQ(t2->texMap.kind, TEXMAP_SPHERICAL) << c.name;
        }
    }
}

TEST_F(PolyMeshDraw, TheTextureStepLeavesTheBoxToBeComputed)
{
    kglTestTextureRenderer renderer;
    kglGetApplication()->currentRenderer = &renderer;
    kglTestTextureRenderer::AddMaterial(*leaf);
    kglTestUnitCube(*mesh);
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    Draw(RENDER_MATERIALS);
    EXPECT_EQ(renderer.asked, 1);
    // The draw clears the mesh's texture-dirty bit after asking once.
    EXPECT_EQ(mesh->nDirty & PM_MESH_DIRTY_TEXTURE, 0u);
    kglBBox box;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, 0), 1);
    // The unit cube is 1 wide along x.
    EXPECT_EQ(box.vMax.x - box.vMin.x, 1.0);
    // A box query does not take the texture's turn either.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, 0);
    Draw(RENDER_MATERIALS);
    // The second ask shows the box query left the texture-dirty bit for the next draw.
    EXPECT_EQ(renderer.asked, 2);
}

namespace {

// Two triangles on the edge from (1, 0) to (0, 1) of the unit square.
kglLKLD_TriMesh& TwoTriangles(kglLKLD_TriMesh& t)
{
    // Corners 0 to 3 of the unit square; the triangles (0, 1, 2) and (1, 3, 2) share the edge 1–2,
    // and each corner normal points along +z.
    for (kglVector4 p : {kglVector4{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}})
        t.mshVertices.Append(p);
    // One selection entry per vertex, all 0.
    t.mshVertSel.SetCount(4, 0);
    for (auto corners : {std::array<int32_t, 3>{0, 1, 2}, {1, 3, 2}}) {
        kglLKLD_TriMesh_Triangle tri{};
        std::copy(corners.begin(), corners.end(), tri.nVertIdx);
        for (kglVector4& n : tri.vNormals)
            n = {0, 0, 1, 0};
        t.mshTriangles.Append(tri);
    }
    return t;
}

}  // namespace

TEST_F(PolyMeshDraw, TriangleMeshDrawsAtOnceWiresFromItsEdgesAndFacesFromOneList)
{
    kglLeaf* tris = AddLeaf(kglTriMeshKind);
    kglLKLD_TriMesh& t = TwoTriangles(*DataOf<kglLKLD_TriMesh>(tris));
    // Without an edge list each triangle is its own closed outline.
    auto wires = Draw(RENDER_WIRE, tris);
    ASSERT_EQ(wires.size(), 2u);
    EXPECT_EQ(wires[0].kind, kglLX_LineLoop);
    // Two LineLoop primitives, three corners each.
    EXPECT_EQ(wires[1].vertices.size(), 3u);
    // With one, every edge not left out of wireframes once.
    ASSERT_EQ(t.CreateEdgeList(0), 1);
    // Five edges: the square's four sides plus the shared diagonal.
    ASSERT_EQ(t.mshEdges.GetCount(), 5u);
    t.mshEdges[0].nFlags |= TRIMESH_EDGE_HIDDEN;
    wires = Draw(RENDER_WIRE, tris);
    ASSERT_EQ(wires.size(), 1u);
    EXPECT_EQ(wires[0].kind, kglLX_Lines);
    // Hiding one edge leaves 4 edges, each with 2 ends, in one Lines primitive: 8 vertices.
    EXPECT_EQ(wires[0].vertices.size(), 8u);

    // Shaded: one triangle primitive in a list, run at once; built once.
    auto faces = Draw(RENDER_SHADED, tris);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].kind, kglLX_Triangles);
    EXPECT_EQ(faces[0].vertices.size(), 6u);
    // One texture coordinate for each of the 6 corners.
    EXPECT_EQ(Count(kglLX_RecordOp::TexCoord), 6u);
    EXPECT_EQ(Count(kglLX_RecordOp::ExecuteList), 1u);
    // A second draw replays the built list: it is executed again but records no primitive.
    EXPECT_TRUE(Draw(RENDER_SHADED, tris).empty());
    EXPECT_EQ(Count(kglLX_RecordOp::ExecuteList), 1u);
    tris->SendKernel(LK_MSG_INVALIDATE, 0, 1);
    // An invalidation that keeps the lists still only replays.
    EXPECT_TRUE(Draw(RENDER_SHADED, tris).empty());
    tris->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    // An invalidation that drops them builds the list again.
    EXPECT_EQ(Draw(RENDER_SHADED, tris).size(), 1u);
    // Nothing goes through the world's batches.
    for (uint32_t list = 0; list < kglBatchListCount; ++list)
        EXPECT_EQ(world.batches.List(kglBatchList(list)).GetCount(), 0u);

    // A triangle naming a vertex that is gone is left out.
    t.mshTriangles[0].nVertIdx[2] = 9;
    tris->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    // Index 9 lies beyond the 4 vertices, so only the second triangle's 3 corners remain.
    EXPECT_EQ(Draw(RENDER_SHADED, tris)[0].vertices.size(), 3u);
}

TEST_F(PolyMeshDraw, TriangleMeshColoursStipplesAndRestoresTheServices)
{
    kglLeaf* tris = AddLeaf(kglTriMeshKind);
    TwoTriangles(*DataOf<kglLKLD_TriMesh>(tris));
    kglLayer layer;
    layer.color = {0.1, 0.2, 0.3, 1};
    tris->layer = &layer;
    // Colour by layer makes the shaded case without flags take the layer's colour.
    tris->colorByLayer = 1;
    const kglWorldColors& colours = world.colors;
    const struct {
        const char* name;
        int32_t mode;
        uint32_t nodeFlags;
        uint32_t leafFlags;
        kglVector4 colour;
        double specular;  // shaded only
    } cases[] = {
        {"wire", RENDER_WIRE, 0, 0, colours.color5, 0},
        {"wire, selected", RENDER_WIRE, NODE_FLAG_SELECTED, 0, colours.color10, 0},
        {"wire, highlighted, ghosted", RENDER_WIRE, NODE_FLAG_HIGHLIGHTED, LEAF_FLAG_GHOSTED, colours.color9, 0},
        {"shaded, by layer", RENDER_SHADED, 0, 0, layer.color, 50},
        {"shaded, selected, ghosted", RENDER_SHADED, NODE_FLAG_SELECTED, LEAF_FLAG_GHOSTED, colours.color10, 10},
    };
    for (const auto& c : cases) {
        tris->flags = c.nodeFlags;
        tris->leafFlags = c.leafFlags;
        Draw(c.mode, tris);
        if (c.mode == RENDER_WIRE) {
            const auto colour = display.RecordsOf(kglLX_RecordOp::Color);
            ASSERT_EQ(colour.size(), 1u) << c.name;
            EXPECT_EQ(colour[0].value.x, c.colour.x) << c.name;
            EXPECT_EQ(colour[0].value.z, c.colour.z) << c.name;
        } else {
            const auto material = display.RecordsOf(kglLX_RecordOp::Material);
            ASSERT_EQ(material.size(), 1u) << c.name;
            EXPECT_EQ(material[0].value.y, c.colour.y) << c.name;
            // Every shaded case expects 0.5 as the material's fourth value, whatever the flags.
            EXPECT_EQ(material[0].value.w, 0.5) << c.name;
            EXPECT_EQ(material[0].value2.x, c.specular) << c.name;
        }
        const bool ghosted = c.leafFlags & LEAF_FLAG_GHOSTED;
        const kglLX_RecordState stipple = c.mode == RENDER_WIRE ? kglLX_StateLineStipple : kglLX_StatePolygonStipple;
        // The stipple state is set once, and only for a ghosted leaf: line stipple in wire,
        // polygon stipple when shaded.
        EXPECT_EQ(display.StateValues(stipple).size(), ghosted ? 1u : 0u) << c.name;
        // After any draw, lighting, both stipples and 2D texturing are off again.
        for (uint32_t service : {kglLX_Lighting, kglLX_LineStipple, kglLX_PolygonStipple, kglLX_Texture2D})
            EXPECT_EQ(display.IsServiceEnabled(service), 0) << c.name << " " << service;
    }
    // The layer lives on this stack frame, so the leaf drops it before the frame ends.
    tris->layer = nullptr;
}

TEST_F(PolyMeshDraw, InputsOfASelectedObjectDrawInTheInputColour)
{
    kglTestUnitQuad(*mesh);
    kglLeaf* points = AddLeaf(kglPointMeshKind);
    DataOf<kglLKLD_PointMesh>(points)->mshPointList.Append({1, 2, 3, 0});
    kglLeaf* result = AddLeaf(kglPolyMeshKind);
    kglTestTool tool;
    // leaf and points become the tool's inputs, and result is its output.
    tool.SetInputs({leaf, points});
    tool.resultLeaf = result;
    for (bool selected : {true, false}) {
        result->flags = selected ? NODE_FLAG_SELECTED : 0;
        world.ReleaseBatches();
        Draw(RENDER_WIRE);
        Draw(RENDER_WIRE, points);
        const kglFastMesh<kglAsyncDraw>& lines = world.batches.List(BATCH_LINES);
        ASSERT_EQ(lines.GetCount(), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            kglVector4 object, second, third, wire, selectedWire, input;
            lines[i].leaf->GetDrawColors(object, second, third);
            // The expected colours come from the leaf's own colour queries, so the test follows
            // whatever they return.
            lines[i].leaf->GetShadedColors(RENDER_WIRE, object, wire, selectedWire, input);
            // Input records take the input colour only while the tool's result is selected;
            // otherwise they take the wire colour.
            const kglVector4& expected = selected ? input : wire;
            EXPECT_EQ(lines[i].color.x, expected.x) << i << selected;
            EXPECT_EQ(lines[i].color.y, expected.y) << i << selected;
        }
    }
    // The inputs are cleared while the tool and the leaves still exist.
    tool.SetInputs({});
}
