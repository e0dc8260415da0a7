// The polygon-mesh kind's drawing against a recording display: how faces become primitives,
// when blocks are built again, what the batches receive, and page output of silhouettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/kinds/LK_PointMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh2.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglRecordingCanvas.h"

namespace {

// Records blocks without a context and counts the polygons handed to the tessellator.
class BlockLorix : public kglRecordingLorix {
public:
    kglLX_DisplayBlock* CreateDisplayBlock() override { return new kglLX_DisplayBlock; }
    int EndDisplayBlock() override { return 1; }
    int DeleteDisplayBlock(kglLX_DisplayBlock* block) override
    {
        delete block;
        return 1;
    }
    int TessBeginPolygon(kglLX_Tesselator* tess) override
    {
        ++tessellated;
        return kglRecordingLorix::TessBeginPolygon(tess);
    }
    int tessellated = 0;
};

class PolyMeshDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglSetLorix(&display);
        leaf = kglNewLeafByKind(kglPolyMeshKind);
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
        mesh = reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    void TearDown() override
    {
        world.ReleaseBatches();
        mesh->Clear();  // its blocks go while the display is there
        kglSetLorix(nullptr);
    }
    std::vector<kglRecordingLorix::Primitive> Draw(int32_t mode)
    {
        world.drawState.renderMode = mode;
        display.ClearRecords();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW), 1);
        return display.Primitives();
    }

    BlockLorix display;
    kglWorld world;
    kglLeaf* leaf = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;
};

}  // namespace

TEST_F(PolyMeshDraw, TrianglesShareAPrimitiveUntilAQuadComesBetween)
{
    // Two triangles, a quad, a triangle, along a strip.
    kglTestBuildPolyMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}},
                         {{0, 1, 2}, {1, 3, 2}, {1, 4, 5, 3}, {4, 6, 5}});
    const auto primitives = Draw(RENDER_SHADED);
    ASSERT_GE(primitives.size(), 3u);
    EXPECT_EQ(primitives.front().kind, kglLX_Triangles);
    EXPECT_EQ(primitives.front().vertices.size(), 6u);
    EXPECT_EQ(primitives.back().kind, kglLX_Triangles);
    EXPECT_EQ(primitives.back().vertices.size(), 3u);
    EXPECT_EQ(display.tessellated, 1);
    EXPECT_NE(mesh->pFaceBlock, nullptr);
    EXPECT_EQ(world.batches.List(BATCH_SHADED).GetCount(), 1u);
}

TEST_F(PolyMeshDraw, AQuadIsTessellatedOnceAndReplayedAfterwards)
{
    kglTestUnitQuad(*mesh);
    const auto first = Draw(RENDER_SHADED);
    ASSERT_EQ(display.tessellated, 1);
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
    EXPECT_GE(corners, 4u);
    // A face invalidated by an edit is tessellated again.
    mesh->InvalidateAll();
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
    EXPECT_EQ(primitives[0].vertices.size(), 24u);
    EXPECT_EQ(world.batches.List(BATCH_SHADED).GetCount(), 0u);
    ASSERT_EQ(world.batches.List(BATCH_LINES).GetCount(), 1u);
    EXPECT_EQ(world.batches.List(BATCH_LINES)[0].block, mesh->pEdgeBlock);
    // Invalidation that keeps the blocks draws from them without building.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 1);
    EXPECT_TRUE(Draw(RENDER_WIRE).empty());
}

TEST_F(PolyMeshDraw, PickingExecutesTheBlocksItHasAndBuildsNone)
{
    kglTestUnitQuad(*mesh);
    world.displayFlags |= DRAW_PICKING;
    EXPECT_TRUE(Draw(RENDER_SHADED).empty());
    EXPECT_EQ(mesh->pFaceBlock, nullptr);
    world.displayFlags &= ~DRAW_PICKING;
    Draw(RENDER_SHADED);
    world.displayFlags |= DRAW_PICKING;
    Draw(RENDER_SHADED);
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::ExecuteBlock).size(), 1u);
}

TEST_F(PolyMeshDraw, PageOutputOfASmoothClosedMeshDrawsItsSilhouette)
{
    kglTestUnitCube(*mesh);
    const double s = 1 / std::sqrt(14.0);
    world.pageOutlineDirections[1] = {s, 2 * s, 3 * s, 0};
    kglRecordingCanvas canvas;
    kglDrawGDIInfo info;
    info.canvas = &canvas;
    auto lines = [&] {
        canvas.commands.clear();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, &info), 1);
        return std::count_if(canvas.commands.begin(), canvas.commands.end(), [](const auto& c) { return c.line; });
    };
    // Three faces turn towards the view and three away: six edges lie between them.
    EXPECT_EQ(lines(), 6);
    kglRingForEach(mesh->pEdges, [](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(0.01); });
    EXPECT_EQ(lines(), 12);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, 0), 0);
}

TEST_F(PolyMeshDraw, PointAndSecondTriangleMeshesQueueRecordsAndDrawThemOnRequest)
{
    kglLeaf* points = kglNewLeafByKind(9);
    world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, points);
    kglFastMesh<kglVector4>* list = &reinterpret_cast<kglLKLD_PointMesh*>(points->SendKernel(LK_MSG_GET_DATA))->mshPointList;
    list->Append({1, 2, 3, 0});
    list->Append({4, 5, 6, 0});
    kglLeaf* tris = kglNewLeafByKind(15);
    world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, tris);
    auto* t2 = reinterpret_cast<kglLKLD_TriMesh2*>(tris->SendKernel(LK_MSG_GET_DATA));
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        t2->mshCoords.Append(c);
    world.drawState.renderMode = RENDER_SHADED;
    display.ClearRecords();
    EXPECT_EQ(points->SendKernel(LK_MSG_DRAW), 1);
    EXPECT_EQ(tris->SendKernel(LK_MSG_DRAW), 1);
    EXPECT_TRUE(display.Primitives().empty());
    ASSERT_EQ(world.batches.List(BATCH_LINES).GetCount(), 1u);
    ASSERT_EQ(world.batches.List(BATCH_SHADED).GetCount(), 1u);
    points->SendKernel(LK_MSG_DRAW_RECORD, &world.batches.List(BATCH_LINES)[0]);
    const auto drawn = display.Primitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, kglLX_Points);
    EXPECT_EQ(drawn[0].vertices.size(), 2u);
    tris->SendKernel(LK_MSG_DRAW_RECORD, &world.batches.List(BATCH_SHADED)[0]);
    EXPECT_EQ(t2->mshNormals.GetCount(), 9u);  // made for the first drawing
}
