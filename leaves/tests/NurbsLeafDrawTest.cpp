// Drawing of the NURBS leaves: the skipping flag, the naming pass without faces, the direction
// arrow fading in with the leaf's screen size, page polylines cached per page view, the
// outline of a kit B-rep, and surfaces faceted from their solid-kernel bodies when drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "kits/gs/IwBrep.h"
#include "nurbs/kglSurfacesToIwBrep.h"
#include "leaves/tests/kglBridgeKernelSession.h"
#include "nurbs/tests/kglCurveTestData.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/draw/kglDrawBatches.h"
#include "scene/kglDrawGDIInfo.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglNurbsPageDraw.h"
#include "leaves/kglSilhouettes.h"
#include "leaves/tests/kglLeafKindFixture.h"
#include "scene/testing/kglRecordingCanvas.h"

namespace {


// Stand-ins for display lists: only their addresses travel.
int listTags[4];
kglLX_DisplayList* FakeList(int i) { return reinterpret_cast<kglLX_DisplayList*>(&listTags[i]); }

class NurbsDrawTest : public kglLeafKindTest {
protected:
    kglLeaf* CurveLeaf(std::initializer_list<kglVector4> points)
    {
        kglLeaf* leaf = AddLeaf(kCurveKind);
        DataOf<kglLKLD_NurbsCurve>(leaf).mshpCurves.Append(kglTestCurve(points));
        return leaf;
    }
    // Lists are recorded only by a display with an engine: software OpenGL on a memory view.
    void OpenOnMemoryView(kglMemoryPresentTarget& view)
    {
        ASSERT_EQ(display.Open(kglLX_EngineOpenGL), 1);
        ASSERT_EQ(display.AttachView(&view), 1);
        ASSERT_EQ(display.SetCurrentView(&view), 1);
    }
    // A surface leaf of the unit plane, marked stale so that the next draw tessellates it.
    kglLeaf* StaleUnitPlaneLeaf()
    {
        kglLeaf* leaf = AddLeaf(kSurfKind);
        auto& data = DataOf<kglLKLD_NurbsSurf>(leaf);
        data.mshpSurfs.Append(UnitPlaneDesc().release());
        data.mshpSurfs[0]->nDrawState = -1;
        return leaf;
    }
    std::vector<const void*> ExecutedLists() const
    {
        std::vector<const void*> out;
        for (const kglLX_Record& r : display.RecordsOf(kglLX_RecordOp::ExecuteList))
            out.push_back(r.object);
        return out;
    }
    void TearDown() override
    {
        // The stand-in lists are no lists to delete.
        for (kglNode* leaf : leaves) {
            auto& data = DataOf<kglLKLD_NurbsSurf>(static_cast<kglLeaf*>(leaf));
            for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); i++)
                data.mshpSurfs[i]->pShadedList = data.mshpSurfs[i]->pWireList = nullptr;
            data.mshEdgeLists.Clear();
        }
        kglLeafKindTest::TearDown();
    }
    std::vector<kglNode*> leaves;  // surface leaves holding stand-in lists
};

TEST_F(NurbsDrawTest, DrawFlagFourAnswersOneAndDrawsNothing)
{
    for (int kind : {kCurveKind, kSurfKind}) {
        kglLeaf* leaf = AddLeaf(kind);
        display.ClearRecords();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, 4), 1) << kind;
        EXPECT_TRUE(display.Records().empty()) << kind;
        for (uint32_t list = 0; list < kglBatchListCount; list++)
            EXPECT_EQ(world.batches.List(kglBatchList(list)).GetCount(), 0u) << kind;
    }
}

TEST_F(NurbsDrawTest, NamingPassWithoutFacesDrawsOnlyEdges)
{
    kglLeaf* leaf = AddLeaf(kSurfKind);
    leaves.push_back(leaf);
    auto& data = DataOf<kglLKLD_NurbsSurf>(leaf);
    data.mshpSurfs.Append(UnitPlaneDesc().release());
    data.mshpSurfs[0]->pShadedList = FakeList(0);
    data.mshpSurfs[0]->pWireList = FakeList(1);
    data.mshpSurfs[0]->nDrawState = 0;  // the lists are current
    data.mshPKEdges.Append(7);
    data.mshEdgeLists.Append(FakeList(2));
    world.drawState.renderMode = RENDER_SHADED;

    display.ClearRecords();
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, DRAW_PICKING), 1);
    EXPECT_EQ(ExecutedLists(), (std::vector<const void*>{FakeList(0), FakeList(2)}));

    display.ClearRecords();
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, DRAW_PICKING | DRAW_ENTITY_PICK), 1);
    EXPECT_EQ(ExecutedLists(), (std::vector<const void*>{FakeList(2)}));
    const auto names = display.RecordsOf(kglLX_RecordOp::LoadName);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].name, 7u);
}

// A stale surface whose leaf holds kernel bodies is faceted from them by the draw that finds it
// stale; the naming pass then draws the face's list.
TEST_F(NurbsDrawTest, AStaleSurfaceIsFacetedFromItsKernelBodiesWhenDrawn)
{
    kglBridgeKernelSession session;
    kglMemoryPresentTarget view{64, 48};
    ASSERT_NO_FATAL_FAILURE(OpenOnMemoryView(view));
    kglLeaf* leaf = StaleUnitPlaneLeaf();
    auto& data = DataOf<kglLKLD_NurbsSurf>(leaf);
    // The kernel's flat bicubic sheet over the unit square, its face made from surface 0.
    const int sheet = kglTestKernelSession::BicubicSheet();
    ASSERT_NE(sheet, 0);
    for (int face : kglpsAskList(PK_BODY_ask_faces, sheet))
        ASSERT_EQ(kglpsUtils::SetDescIdxAttribute(face, 0, 0), 1);
    data.pPKBodies = kglCopyPKEntities(1, &sheet);
    world.drawState.renderMode = RENDER_SHADED;

    display.ClearRecords();
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, DRAW_PICKING), 1);
    EXPECT_EQ(data.mshpSurfs[0]->nDrawState & 3, 0);
    ASSERT_EQ(data.mshPKFaces.GetCount(), 1u);
    ASSERT_EQ(data.mshFaceShadedLists.GetCount(), 1u);
    EXPECT_EQ(data.mshFaceDescs[0], data.mshpSurfs[0]);
    EXPECT_EQ(data.mshEdgeLists.GetCount(), 4u);
    const auto executed = ExecutedLists();
    EXPECT_NE(std::find(executed.begin(), executed.end(), data.mshFaceShadedLists[0]), executed.end());

    // Current lists are kept by a retessellation and the next draw.
    kglLX_DisplayList* faceList = data.mshFaceShadedLists[0];
    EXPECT_EQ(leaf->SendKernel(LK_MSG_RETESSELLATE), 1);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, DRAW_PICKING), 1);
    EXPECT_EQ(data.mshFaceShadedLists[0], faceList);

    // Marked stale, the leaf is faceted afresh by a retessellation alone.
    data.mshpSurfs[0]->nDrawState = -1;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_RETESSELLATE), 1);
    EXPECT_EQ(data.mshpSurfs[0]->nDrawState & 3, 0);
    EXPECT_EQ(data.mshFaceShadedLists.GetCount(), 1u);
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);  // the bodies go while the session lasts
    leaf->Delete();  // and the lists while the display is open
    display.Close();
}

// A curvature map of a surface leaf without kernel bodies: its own tessellation hands the
// surface parameters on as texture coordinates, so the map's texture spreads its ramp over the
// surface instead of one texel's colour.
TEST_F(NurbsDrawTest, ACurvatureMapWithoutKernelBodiesSpreadsOverTheSurface)
{
    kglMemoryPresentTarget view{64, 48};
    ASSERT_NO_FATAL_FAILURE(OpenOnMemoryView(view));
    kglLeaf* leaf = StaleUnitPlaneLeaf();
    auto& data = DataOf<kglLKLD_NurbsSurf>(leaf);
    world.drawState.renderMode = RENDER_SHADED;
    world.curvatureType = 1;
    world.curvatureLeaves.Append(leaf);

    // The first draw makes the map's texture and marks the lists to be made again with it.
    for (int draw = 0; draw < 2; draw++) {
        display.ClearRecords();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, 0), 1) << draw;
    }
    EXPECT_EQ(data.pPKBodies, nullptr);
    ASSERT_NE(data.mshpSurfs[0]->pAnalysisTexture, nullptr);
    const auto coordinates = display.RecordsOf(kglLX_RecordOp::TexCoord);
    ASSERT_FALSE(coordinates.empty());
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const kglLX_Record& r : coordinates)
        for (int a = 0; a < 2; a++) {
            const double t = a ? r.value.y : r.value.x;
            lo[a] = std::min(lo[a], t);
            hi[a] = std::max(hi[a], t);
        }
    for (int a = 0; a < 2; a++) {
        EXPECT_NEAR(lo[a], 0, 1e-6) << a;
        EXPECT_NEAR(hi[a], 1, 1e-6) << a;
    }
    const auto executed = ExecutedLists();
    EXPECT_NE(std::find(executed.begin(), executed.end(), data.mshpSurfs[0]->pShadedList), executed.end());
    world.curvatureLeaves.Clear();
    world.curvatureType = 0;
    leaf->Delete();  // the lists and the texture go while the display is open
    display.Close();
}

TEST_F(NurbsDrawTest, TheDirectionArrowFadesInAsTheLeafGrowsOnScreen)
{
    const struct {
        double pixels;
        bool drawn;
        double alpha;
    } cases[] = {{30, false, 0}, {60, true, 0.4}, {100, true, 0.8}};
    for (const auto& c : cases) {
        kglLeaf* leaf = CurveLeaf({{100, 100, 0, 1}, {100 + c.pixels, 100 + c.pixels, 0, 1}});
        kglAsyncDraw record;
        record.leaf = leaf;
        record.color = kglVector4(1, 0, 0, 0.8);
        record.kindData = 1;  // the first curve
        display.ClearRecords();
        leaf->SendKernel(LK_MSG_DRAW_BATCHED, &record);
        const auto triangles = PrimitivesOf(kglLX_Triangles);
        ASSERT_EQ(triangles.size(), c.drawn ? 1u : 0u) << c.pixels;
        if (!c.drawn)
            continue;
        ASSERT_FALSE(triangles[0].colours.empty());
        EXPECT_NEAR(triangles[0].colours[0].w, c.alpha, 1e-12) << c.pixels;
        // The tip lies 12 pixels along the curve from its start.
        EXPECT_NEAR(triangles[0].vertices[0].x, 100 + 12 / std::sqrt(2.0), 1e-4);
    }
}

TEST_F(NurbsDrawTest, BatchedCurvesBringTheirArrowRecords)
{
    kglLeaf* leaf = CurveLeaf({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLKLD_NurbsCurveDesc& curve = *DataOf<kglLKLD_NurbsCurve>(leaf).mshpCurves[0];
    curve.pDisplayList = FakeList(3);
    curve.nDrawState = 0;  // the list is current
    world.arrowsOnCurves = 1;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, 0), 1);
    const auto& lines = world.batches.List(BATCH_LINES);
    ASSERT_EQ(lines.GetCount(), 2u);
    EXPECT_EQ(lines[0].list, FakeList(3));
    EXPECT_EQ(lines[1].list, nullptr);
    EXPECT_EQ(lines[1].kindData, 1);
    curve.pDisplayList = nullptr;
    world.batches.Clear();
}

// A stale curve is brought up to date by the draw that finds it so: without kernel bodies it
// gets a list of its own, which the batched pass hands on; the next draw keeps that list.
TEST_F(NurbsDrawTest, AStaleCurveGetsItsListWhenDrawn)
{
    kglMemoryPresentTarget view{64, 48};
    ASSERT_NO_FATAL_FAILURE(OpenOnMemoryView(view));
    kglLeaf* leaf = CurveLeaf({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLKLD_NurbsCurveDesc& curve = *DataOf<kglLKLD_NurbsCurve>(leaf).mshpCurves[0];
    ASSERT_NE(curve.nDrawState & 1, 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, 0), 1);
    EXPECT_EQ(curve.nDrawState & 1, 0);
    ASSERT_NE(curve.pDisplayList, nullptr);
    kglLX_DisplayList* list = curve.pDisplayList;
    for (int draw = 0; draw < 2; ++draw) {
        const auto& lines = world.batches.List(BATCH_LINES);
        ASSERT_GE(lines.GetCount(), 1u) << draw;
        EXPECT_EQ(lines[0].list, list) << draw;  // an arrow record may follow, without a list
        world.batches.Clear();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, 0), 1);
    }
    EXPECT_EQ(curve.pDisplayList, list);
    world.batches.Clear();
    leaf->Delete();  // the list goes while the display is open
    display.Close();
}

// A page view mapping model units to device units ten to one.
struct Page {
    Page()
    {
        info.canvas = &canvas;
        info.viewportExtX = info.viewportExtY = 10;
        info.cacheKey = 5;
        info.viewState[0] = 1;
    }
    kglRecordingCanvas canvas;
    kglDrawGDIInfo info;
};

TEST_F(NurbsDrawTest, PagePolylinesAreWorkedOutOncePerViewState)
{
    kglLeaf* leaf = CurveLeaf({{0, 0, 0, 1}, {10, 0, 0, 1}});
    kglVector4& end = DataOf<kglLKLD_NurbsCurve>(leaf).mshpCurves[0]->mshPoints[1];
    Page page;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, &page.info), 1);
    ASSERT_FALSE(page.canvas.commands.empty());
    EXPECT_EQ(page.canvas.commands.back().x, 100);
    ASSERT_NE(leaf->Send(NODE_MSG_FIND_CACHED, 5), 0);

    // Moved without telling the leaf: the same view draws what it cached.
    end.x = 20;
    page.canvas.commands.clear();
    leaf->SendKernel(LK_MSG_DRAW_GDI, &page.info);
    ASSERT_FALSE(page.canvas.commands.empty());
    EXPECT_EQ(page.canvas.commands.back().x, 100);

    // Another view mapping works the polylines out afresh.
    page.info.viewState[0] = 2;
    page.canvas.commands.clear();
    leaf->SendKernel(LK_MSG_DRAW_GDI, &page.info);
    ASSERT_FALSE(page.canvas.commands.empty());
    EXPECT_EQ(page.canvas.commands.back().x, 200);
}

TEST_F(NurbsDrawTest, WithoutCachingThePageIsDrawnAfreshAndNothingIsKept)
{
    kglLeaf* leaf = CurveLeaf({{0, 0, 0, 1}, {10, 0, 0, 1}});
    Page page;
    page.info.noCache = 1;
    leaf->SendKernel(LK_MSG_DRAW_GDI, &page.info);
    EXPECT_FALSE(page.canvas.commands.empty());
    EXPECT_EQ(leaf->Send(NODE_MSG_FIND_CACHED, 5), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_GDI, 0), 0);
}

// Two unit squares side by side in z = 0, and a third folded up along the far side of the
// second: the shared flat edge is smooth, the fold is sharp, every other edge is a border.
std::unique_ptr<IwBrep> FoldedSheet()
{
    std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>> descs;
    descs.push_back(BilinearDesc({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}));
    descs.push_back(BilinearDesc({1, 0, 0, 1}, {2, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}));
    descs.push_back(BilinearDesc({2, 0, 0, 1}, {2, 0, 1, 1}, {2, 1, 0, 1}, {2, 1, 1, 1}));
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
    for (auto& d : descs)
        list.Append(d.release());
    auto brep = std::make_unique<IwBrep>();
    EXPECT_EQ(kglSurfacesToIwBrep(&list, 0.001, brep.get(), 0), 1);
    return brep;
}

TEST(NurbsOutline, BordersAndFoldsAreListedSmoothEdgesAreNot)
{
    std::unique_ptr<IwBrep> brep = FoldedSheet();
    const struct {
        int allEdges;
        ULONG expected;
    } cases[] = {
        // Faces 1 and 3: three borders each; face 2: two borders and the fold; the fold again
        // for face 3.
        {0, 3 + 3 + 3 + 1},
        {1, 4 + 4 + 4},
    };
    for (const auto& c : cases) {
        IwTA<IwCurve*> silhouettes, edges;
        EXPECT_EQ(kglCollectSilhouettes(brep.get(), 0.01, IwVector3d(0, 0, 1), 0, silhouettes, edges, c.allEdges),
                  IW_SUCCESS);
        EXPECT_EQ(edges.GetSize(), c.expected) << c.allEdges;
        kglDeleteIwTAItems(silhouettes);
        kglDeleteIwTAItems(edges);
    }
}

TEST(NurbsOutline, AFaceOffBSplineSurfacesEndsTheOutline)
{
    IwBrep brep;
    KitCurves square;
    square.Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3);
    IwFace* planar = nullptr;
    ASSERT_EQ(brep.CreatePlanarFaceWith3DCurves(nullptr, square.list, 1e-7, planar), IW_SUCCESS);
    IwTA<IwCurve*> silhouettes, edges;
    EXPECT_EQ(kglCollectSilhouettes(&brep, 0.01, IwVector3d(0, 0, 1), 0, silhouettes, edges, 0), 1006);
}

}  // namespace
