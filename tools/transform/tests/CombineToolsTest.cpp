// The combine, multi-combine and uncombine tools: the combine's input record, curve and
// surface leaves combined into one result that follows its inputs and survives a save, one new
// object per kind from the selection, and the selection handed to the split commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "scene/history/kglHistory.h"
#include "scene/kglApplication.h"
#include "scene/kglLeafFilter.h"
#include "tools/transform/MT_Merge.h"
#include "tools/transform/MT_Merge1.h"
#include "tools/transform/MT_ScaleFit.h"
#include "tools/transform/MT_Uncombine.h"
#include "tools/transform/tests/kglCombineTestWorld.h"

namespace {

// The box kind that both selection tools must give their "Nothing selected" message. It is
// compared bit for bit with what the combine server records.
constexpr int kInformationBeep = int(0x80000000u) | 0x40000;

// Records the main frame's commands instead of running them.
class CommandApplication : public kglApplication {
public:
    // Installs itself as the application for as long as it lives, so commands the tools send to
    // the main frame land in this recorder. The destructor clears it, so no later test reaches
    // this object after it is gone.
    CommandApplication() { kglSetApplication(this); }
    ~CommandApplication() { kglSetApplication(nullptr); }
    // Only records each id, in order, so a test can compare the whole sequence.
    void OnCommand(uint32_t command) override { commands.push_back(command); }
    std::vector<uint32_t> commands;
};

// Joins the end of one curve to the start of the next, both ways.
void JoinEndToStart(kglLKLD_NurbsCurveDesc* first, kglLKLD_NurbsCurveDesc* second)
{
    // The second argument names the partner curve's end. The first curve's end (slot 1) names the
    // second curve's start (0), and the second's start (slot 0) names the first's end (1). The
    // combine test later reads that 1 back as nEnd.
    first->rgJoin[1].Set(second, 0, 1);
    second->rgJoin[0].Set(first, 1, 0);
}

}  // namespace

TEST_F(CombineToolTest, TheCombineRecordTakesTheObjectsToCombine)
{
    // Made straight from the registry without attaching, so only its parameter record is looked
    // at. It is released at the end because nothing else holds it.
    auto* merge = static_cast<MT_Merge*>(kglToolRegistryNewById(MT_Merge::kToolId));
    kglMTParamArray records;
    // Expects a single record: an input that writes straight into the tool's objects list, with
    // six filters on the pick before any object narrows them.
    EXPECT_EQ(merge->Send(MT_MSG_PARAMETERS, &records), 1);
    ASSERT_EQ(records.count, 1);
    EXPECT_EQ(records.items[0].flags & MTP_FLAG_INPUT, uint32_t(MTP_FLAG_INPUT));
    EXPECT_EQ(records.items[0].filterCount, 6);
    EXPECT_EQ(records.items[0].value, &merge->objects);
    merge->Release();
}

TEST_F(CombineToolTest, CombinedCurvesSitWhereTheirSourcesAreAndKeepTheirOwnJoins)
{
    kglLeaf* a = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {2, 0, 0, 1});
    // The new description joins a's own curve list, which is why the result later holds three
    // curves: two from a and one from b. It copies Desc(a), and then its points are moved to run
    // from a's end upward.
    auto* second = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(a->SendKernel(LK_MSG_NEW_DESC, nullptr));
    ASSERT_EQ(second->Copy(&Desc(a)), 1);
    second->mshPoints[0] = {1, 0, 0, 1};
    second->mshPoints[1] = {1, 1, 0, 1};
    JoinEndToStart(Curves(a).mshpCurves[0], second);
    kglLeaf* b = Curve({{0, 0, 0, 1}, {0, 0, 3, 1}}, {0, 5, 0, 1});
    // A join to another leaf's curve is not the combine's to keep.
    Desc(b).rgJoin[0].Set(second, 1, 0);
    // Turning off colour by layer makes a's own colour the one the result can inherit, and its z
    // of 0.75 is checked below.
    a->colorByLayer = 0;
    a->color = {0.25, 0.5, 0.75, 1};

    auto* merge = Attach<MT_Merge>();
    merge->objects.Append(a);
    merge->objects.Append(b);
    // Pieces appear in input order: a's two curves, then b's one.
    EXPECT_EQ(merge->Send(MT_MSG_CHANGED, 0), 1);

    kglLeaf* result = merge->resultLeaf;
    ASSERT_EQ(result->kindId, 0);
    kglLKLD_NurbsCurve& combined = Curves(result);
    ASSERT_EQ(combined.mshpCurves.GetCount(), 3u);
    // World positions add each source's offset. The second curve's (1,1,0) plus a's (2,0,0) gives
    // (3,1,0), and b's (0,0,3) plus (0,5,0) gives (0,5,3), so each piece stays where its source
    // was.
    ExpectNear(InWorld(result, combined.mshpCurves[1]->mshPoints[1]), {3, 1, 0, 1});
    ExpectNear(InWorld(result, combined.mshpCurves[2]->mshPoints[1]), {0, 5, 3, 1});
    // The join between a's two curves is remapped onto their copies in the result. b's join to a's
    // curve is dropped, leaving a null partner.
    EXPECT_EQ(combined.mshpCurves[0]->rgJoin[1].pCurve, combined.mshpCurves[1]);
    EXPECT_EQ(combined.mshpCurves[1]->rgJoin[0].pCurve, combined.mshpCurves[0]);
    EXPECT_EQ(combined.mshpCurves[1]->rgJoin[0].nEnd, 1);
    EXPECT_EQ(combined.mshpCurves[2]->rgJoin[0].pCurve, nullptr);
    // The result takes the first input's colour.
    EXPECT_EQ(result->color.z, 0.75);
    EXPECT_EQ(merge->inputCount, 2u);
    for (kglLeaf* source : {a, b}) {
        // Each source is marked consumed and lists the combine among its consumers. The server was
        // asked to hide both sources, in input order.
        EXPECT_NE(source->leafFlags & LEAF_FLAG_CONSUMED, 0u);
        EXPECT_GE(source->consumers.IndexOf(merge, 0), 0);
    }
    EXPECT_EQ(combineServer.hidden, (std::vector<kglLeaf*>{a, b}));

    // The result follows a change of an input.
    Desc(b).mshPoints[1] = {0, 0, 7, 1};
    // Putting the tool in the history makes the save below write it as the history's only entry.
    KeepInHistory(merge);
    kglPropagateUpdate(b, MT_MSG_CHANGED);
    // b's moved point (0,0,7) plus b's offset (0,5,0) gives (0,5,7), so the result was rebuilt
    // from the changed input and not left as a copy.
    ExpectNear(InWorld(result, Curves(result).mshpCurves[2]->mshPoints[1]), {0, 5, 7, 1});

    // After reading back, the combine keeps its result, its two inputs, the updated point and the
    // join between its first two curves.
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    kglModelingTool* read = back.history[0];
    EXPECT_EQ(read->Send(MT_MSG_TOOL_ID), intptr_t(MT_Merge::kToolId));
    ASSERT_NE(read->resultLeaf, nullptr);
    EXPECT_EQ(read->inputCount, 2u);
    ASSERT_EQ(Curves(read->resultLeaf).mshpCurves.GetCount(), 3u);
    ExpectNear(InWorld(read->resultLeaf, Curves(read->resultLeaf).mshpCurves[2]->mshPoints[1]), {0, 5, 7, 1});
    EXPECT_EQ(Curves(read->resultLeaf).mshpCurves[0]->rgJoin[1].pCurve, Curves(read->resultLeaf).mshpCurves[1]);
}

TEST_F(CombineToolTest, CombinedSurfacesTakeTheFirstKindAndNarrowThePickToIt)
{
    // The curve between the two patches is not the first input's kind, so it is left out of the
    // surface result.
    kglLeaf* a = Patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}, {1, 2, 3, 1});
    kglLeaf* curve = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* b = Patch({{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 2, 0, 1}, {2, 2, 1, 1}}, {-4, 0, 0, 1});

    auto* merge = Attach<MT_Merge>();
    KeepInHistory(merge);
    for (kglLeaf* leaf : {a, curve, b})
        merge->objects.Append(leaf);
    EXPECT_EQ(merge->Send(MT_MSG_CHANGED, 0), 1);
    kglLeaf* result = merge->resultLeaf;
    // The first input decides the result's kind, and only the two patches are combined into it.
    ASSERT_EQ(result->kindId, 1);
    kglLKLD_NurbsSurf& combined = Surfaces(result);
    ASSERT_EQ(combined.mshpSurfs.GetCount(), 2u);
    // Offsets again: (1,1,0)+(1,2,3) = (2,3,3), and b's (2,2,1)+(-4,0,0) = (-2,2,1).
    ExpectNear(InWorld(result, combined.mshpSurfs[0]->mshPoints[3]), {2, 3, 3, 1});
    ExpectNear(InWorld(result, combined.mshpSurfs[1]->mshPoints[3]), {-2, 2, 1, 1});
    // The second patch keeps its layout: two points in u and four v knots.
    EXPECT_EQ(combined.mshpSurfs[1]->nPointsU, 2u);
    EXPECT_EQ(combined.mshpSurfs[1]->mshKnotsV.GetCount(), 4u);
    // The result's own origin sits at the first input's origin, (1,2,3).
    ExpectNear(InWorld(result, {0, 0, 0, 1}), {1, 2, 3, 1});
    // Once a surface leads, the pick is narrowed to one filter of that kind.
    EXPECT_EQ(merge->params[0].filterCount, 1);
    EXPECT_EQ(merge->params[0].filters[0].kind, 1);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    ASSERT_NE(back.history[0]->resultLeaf, nullptr);
    kglLKLD_NurbsSurf& read = Surfaces(back.history[0]->resultLeaf);
    ASSERT_EQ(read.mshpSurfs.GetCount(), 2u);
    ExpectNear(InWorld(back.history[0]->resultLeaf, read.mshpSurfs[1]->mshPoints[3]), {-2, 2, 1, 1});

    // Emptying the list reopens the kinds only at the follow-up after the one that empties it.
    merge->objects.Clear();
    // The first change after emptying still keeps the single filter but empties the result. Only
    // the next change widens the pick back to six filters, and by then a is no longer marked
    // consumed.
    merge->Send(MT_MSG_CHANGED, 0);
    EXPECT_EQ(merge->params[0].filterCount, 1);
    EXPECT_EQ(Surfaces(result).mshpSurfs.GetCount(), 0u);
    merge->Send(MT_MSG_CHANGED, 0);
    EXPECT_EQ(merge->params[0].filterCount, 6);
    EXPECT_EQ(merge->params[0].filters[0].kind, 1);
    EXPECT_EQ(a->leafFlags & LEAF_FLAG_CONSUMED, 0u);

    // A curve first makes the result a curve leaf.
    merge->objects.Append(curve);
    // With a curve as the only input, the same result leaf becomes a curve leaf holding one curve,
    // and the pick narrows to that kind.
    EXPECT_EQ(merge->Send(MT_MSG_CHANGED, 0), 1);
    EXPECT_EQ(result->kindId, 0);
    EXPECT_EQ(Curves(result).mshpCurves.GetCount(), 1u);
    EXPECT_EQ(merge->params[0].filters[0].kind, 0);
}

TEST_F(CombineToolTest, CombinedTriangleMeshesWeldTheirCoincidentBorders)
{
    // Both triangles share the offset (2,0,0), so b's first corner (1,0,0) and third corner
    // (0,1,0) land on a's second and third corners in the world.
    kglLeaf* a = Triangle({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {2, 0, 0, 1});
    // Placed so that its first and third corners meet a's second and third.
    kglLeaf* b = Triangle({{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {2, 0, 0, 1});
    auto* merge = Attach<MT_Merge>();
    KeepInHistory(merge);
    merge->objects.Append(a);
    merge->objects.Append(b);
    EXPECT_EQ(merge->Send(MT_MSG_CHANGED, 0), 1);
    ASSERT_EQ(merge->resultLeaf->kindId, 7);
    auto& mesh = *reinterpret_cast<kglLKLD_TriMesh*>(merge->resultLeaf->SendKernel(LK_MSG_GET_DATA));
    ASSERT_EQ(mesh.mshTriangles.GetCount(), 2u);
    // Welding leaves four vertices instead of six. The second triangle's first and third corners
    // reuse a's vertices 1 and 2, and only its middle corner is new, at (1,1,0)+(2,0,0) = (3,1,0).
    EXPECT_EQ(mesh.mshVertices.GetCount(), 4u);
    EXPECT_EQ(mesh.mshTriangles[1].nVertIdx[0], 1);
    EXPECT_EQ(mesh.mshTriangles[1].nVertIdx[2], 2);
    ExpectNear(InWorld(merge->resultLeaf, mesh.mshVertices[mesh.mshTriangles[1].nVertIdx[1]]), {3, 1, 0, 1});
}

TEST_F(CombineToolTest, CombinedPolygonMeshesAndPointMeshesAreConcatenatedInPlace)
{
    kglLeaf* a = nullptr;
    kglLeaf* b = nullptr;
    // Two unit quads of the polygon-mesh kind, the second offset 5 along z. The point mesh gets
    // one point, (1,2,3), and the offset (1,1,1).
    kglTestUnitQuad(MeshLeaf<kglLKLD_PolyMesh>(8, {0, 0, 0, 1}, a));
    kglTestUnitQuad(MeshLeaf<kglLKLD_PolyMesh>(8, {0, 0, 5, 1}, b));
    kglLeaf* p = nullptr;
    MeshLeaf<kglLKLD_PointMesh>(9, {1, 1, 1, 1}, p).mshPointList.Append({1, 2, 3, 1});
    // The selection mixes kinds. The multi-combine works from it when attached and files each
    // kind's result in its own slot of results.
    Choose({a, p, b});

    auto* tool = Attach<MT_Merge1>();
    kglLeaf* polygons = tool->results[2];
    kglLeaf* points = tool->results[4];
    ASSERT_NE(polygons, nullptr);
    ASSERT_NE(points, nullptr);
    auto& mesh = *reinterpret_cast<kglLKLD_PolyMesh*>(polygons->SendKernel(LK_MSG_GET_DATA));
    // Eight vertices means both quads keep their four each, with none merged.
    const std::vector<kglLKLD_PM_WVert*> vertices = kglTestVerts(mesh);
    ASSERT_EQ(vertices.size(), 8u);
    // Positions are read from the mesh data without any transform, so a highest z of 5 shows b's
    // offset has been written into its vertices.
    double highest = 0;
    for (kglLKLD_PM_WVert* vertex : vertices)
        highest = std::max(highest, vertex->GetPosPtr()[2]);
    EXPECT_EQ(highest, 5);
    auto& cloud = *reinterpret_cast<kglLKLD_PointMesh*>(points->SendKernel(LK_MSG_GET_DATA));
    ASSERT_EQ(cloud.mshPointList.GetCount(), 1u);
    // Likewise, the point's raw value is (1,2,3)+(1,1,1) = (2,3,4).
    ExpectNear(cloud.mshPointList[0], {2, 3, 4, 1});
}

TEST_F(CombineToolTest, DeletedInputLeavesTheCombine)
{
    kglLeaf* a = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* b = Curve({{0, 0, 0, 1}, {0, 1, 0, 1}});
    auto* merge = Attach<MT_Merge>();
    merge->objects.Append(a);
    merge->objects.Append(b);
    // a is listed twice, and each listing adds its curve, giving three.
    merge->objects.Append(a);
    merge->Send(MT_MSG_CHANGED, 0);
    EXPECT_EQ(Curves(merge->resultLeaf).mshpCurves.GetCount(), 3u);
    KeepInHistory(merge);
    // Deleting a removes both of its listings, leaving only b in the list, in the result and in
    // the input count.
    a->Delete();
    EXPECT_EQ(merge->objects.GetCount(), 1u);
    EXPECT_EQ(Curves(merge->resultLeaf).mshpCurves.GetCount(), 1u);
    EXPECT_EQ(merge->inputCount, 1u);
}

TEST_F(CombineToolTest, MultiCombineMakesOneHiddenSourceFreeObjectPerKind)
{
    kglLeaf* c1 = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 2, 1});
    kglLeaf* s1 = Patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}, {3, 0, 0, 1});
    kglLeaf* c2 = Curve({{0, 0, 0, 1}, {0, 2, 0, 1}}, {5, 5, 0, 1});
    // An empty group in the selection, which adds no object of its own.
    kglGroup* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    for (kglLeaf* leaf : {c1, c2}) {
        leaf->colorByLayer = 0;
        // c1 is red and c2 is green. Layer colour is off so each leaf's own colour counts.
        leaf->color = leaf == c1 ? kglVector4{1, 0, 0, 1} : kglVector4{0, 1, 0, 1};
    }
    Choose({c1, group, s1, c2});
    // The child count is taken before attaching. A growth of exactly two then shows one new object
    // for the curves and one for the surface, and none for the group.
    const intptr_t children = world.GetRootGroup()->GetChildCount();

    auto* tool = Attach<MT_Merge1>();
    kglLeaf* curves = tool->results[1];
    kglLeaf* surfaces = tool->results[0];
    ASSERT_NE(curves, nullptr);
    ASSERT_NE(surfaces, nullptr);
    EXPECT_EQ(world.GetRootGroup()->GetChildCount(), children + 2);
    // The curve object has no producer, so it is not a history result the way the combine's is.
    // Its green (y = 1) is c2's colour, not c1's red.
    EXPECT_EQ(curves->producer, nullptr);
    EXPECT_EQ(curves->color.y, 1.0);
    ASSERT_EQ(Curves(curves).mshpCurves.GetCount(), 2u);
    // c2's (0,2,0) plus (5,5,0) gives (5,7,0), and s1's (1,1,0) plus (3,0,0) gives (4,1,0).
    ExpectNear(InWorld(curves, Curves(curves).mshpCurves[1]->mshPoints[1]), {5, 7, 0, 1});
    ASSERT_EQ(Surfaces(surfaces).mshpSurfs.GetCount(), 1u);
    ExpectNear(InWorld(surfaces, Surfaces(surfaces).mshpSurfs[0]->mshPoints[3]), {4, 1, 0, 1});
    // Every source leaf is both hidden and ghosted, and the server hid exactly three leaves, so
    // the group is not among them.
    for (kglLeaf* source : {c1, s1, c2})
        EXPECT_EQ(source->leafFlags & (LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED), uint32_t(LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED));
    EXPECT_EQ(combineServer.hidden.size(), 3u);
}

TEST_F(CombineToolTest, SelectionToolsTellWhenNothingIsSelected)
{
    // The recording application lives for the whole test, so any command a tool sent would show
    // up; none may.
    CommandApplication app;
    for (uint32_t toolId : {MT_Merge1::kToolId, MT_Uncombine::kToolId}) {
        SCOPED_TRACE(toolId);
        // Cleared for each tool so each pass sees only its own box.
        combineServer.boxes.clear();
        kglModelingTool* tool = kglToolRegistryNewById(int(toolId));
        started.push_back(tool);
        // Attaching with nothing selected returns 0 and shows exactly one box, tagged with the
        // tool's id, with the text "Nothing selected" and kInformationBeep as its kind.
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &combineServer, 0), 0);
        ASSERT_EQ(combineServer.boxes.size(), 1u);
        EXPECT_EQ(combineServer.boxes[0].toolId, int(toolId));
        EXPECT_EQ(combineServer.boxes[0].text, u"Nothing selected");
        EXPECT_EQ(combineServer.boxes[0].kind, kInformationBeep);
    }
    EXPECT_TRUE(app.commands.empty());
}

TEST_F(CombineToolTest, UncombineSplitsByBodyOrWithCtrlByEntity)
{
    CommandApplication app;
    // One curve is selected, so the tool has something to split.
    Choose({Curve({{0, 0, 0, 1}, {1, 0, 0, 1}})});
    for (int control : {0, 1}) {
        // The server's control flag plays the Ctrl key. With 0 the tool sends the split-bodies
        // command and with 1 the split-entities command; attach reports 0 both times and no box
        // appears.
        combineServer.control = control;
        intptr_t answer = -1;
        Attach<MT_Uncombine>(&answer);
        EXPECT_EQ(answer, 0);
    }
    EXPECT_EQ(app.commands, (std::vector<uint32_t>{MT_Uncombine::kSplitBodiesCommand, MT_Uncombine::kSplitEntitiesCommand}));
    EXPECT_TRUE(combineServer.boxes.empty());
}
