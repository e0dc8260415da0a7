// The subdivision tools: the history tool with creases on a free input, and the subdivision of
// the selected faces in place.
#include <gtest/gtest.h>

#include "mesh/tools/MT_SubSurf.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/history/kglHistory.h"

namespace {

class SubSurfToolTest : public MeshToolDisplayTest {
protected:
    // The tool in the history, attached as the page attaches it, with the cube as its input.
    MT_SubSurf* StartOn(kglLeaf* input, int32_t level)
    {
        // Start attaches the tool through the test server and appends it to the world's history;
        // the level and input are stored before the change message, so the input change alone
        // builds the result.
        auto* tool = Start<MT_SubSurf>();
        tool->level = level;
        tool->params[MT_SubSurf::INPUT].value = input;
        // The input change connects the cube and builds the result, answering 1 when it succeeds.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_SubSurf::INPUT), 1);
        return tool;
    }
};

TEST_F(SubSurfToolTest, FollowsItsInputThroughTheHistory)
{
    kglLeaf* cube = AddCube();
    MT_SubSurf* tool = StartOn(cube, 2);
    // Each level splits every quad into four, so the cube's 6 faces at level 2 give 6 * 4 * 4 =
    // 96.
    EXPECT_EQ(Result(tool).nFaces, 96u);
    EXPECT_EQ(tool->edges.records.GetCount(), 12u);
    // Item names count from one, so the twelfth edge, at index 11, is named "Edge #12".
    EXPECT_EQ(std::u16string(tool->edges.names.GetAt(11)), u"Edge #12");
    EXPECT_EQ(cube->leafFlags & LEAF_FLAG_CONSUMED, LEAF_FLAG_CONSUMED);

    // Moving an input vertex recomputes the result once, through the history.
    const int refreshes = server.refreshes;
    kglTestVerts(*kglPolyMeshOf(cube))[0]->SetPos(-1, -1, -1);
    // The update goes from the cube through the history to the tool, and the test server counts
    // exactly one refresh for it.
    kglPropagateUpdate(cube, MT_MSG_CHANGED);
    EXPECT_EQ(server.refreshes, refreshes + 1);
    EXPECT_GT(Nearest(Result(tool), 0.245370370, 0.245370370, 0.245370370), 0.01);
}

TEST_F(SubSurfToolTest, CreasesTheSelectedEdgesOfAFreeInput)
{
    kglLeaf* cube = AddCube();
    MT_SubSurf* tool = StartOn(cube, 1);
    // The test server records the crease control's last enable state; the cube is a free leaf, so
    // the control is enabled with state 1.
    EXPECT_EQ(server.states[MT_SubSurf::CREASE], 1);
    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 12);
    // A crease value is stored on the input's edges divided by ten: 10 gives weight 1.0 and 5
    // gives 0.5.
    for (double crease : {10.0, 5.0}) {
        Change(tool, tool->crease, crease, MT_SubSurf::CREASE);
        for (kglLKLD_PM_WEdge* e : kglTestEdges(*kglPolyMeshOf(cube)))
            EXPECT_DOUBLE_EQ(e->dWeight, crease / 10);
    }
    Change(tool, tool->crease, 10.0, MT_SubSurf::CREASE);
    // Bits 0, 1 and 2 of the corner number give x, y and z; for example, corner 5 is (1, 0, 1).
    // Each corner must lie on a result vertex.
    for (int corner = 0; corner < 8; corner++)
        EXPECT_NEAR(Nearest(Result(tool), corner & 1, (corner >> 1) & 1, corner >> 2), 0.0, 1e-9) << corner;

    // Selecting one edge loads its weight; the batch refreshes the crease control once at its end.
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS);
    tool->params[MT_SubSurf::EDGES].currentIndex = 3;
    // The crease is zeroed first, so reading 10 afterwards shows that the value was loaded from
    // edge 3's weight, which the loop left at 1.0.
    tool->crease = 0;
    tool->Send(MT_MSG_SELECT_ITEM);
    EXPECT_DOUBLE_EQ(tool->crease, 10.0);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, MT_SubSurf::EDGES, 3), 1);
    // Two toggles in a row restore the single selection.
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 1);
    // The range runs from the current index 3 towards 40, and only items 3 to 11 exist, so nine
    // items are selected.
    tool->Send(MT_MSG_SELECT_ITEM_RANGE, MT_SubSurf::EDGES, 40);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 9);
    // An item past the list does nothing.
    tool->params[MT_SubSurf::EDGES].currentIndex = 12;
    tool->Send(MT_MSG_TOGGLE_ITEM);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 9);
}

TEST_F(SubSurfToolTest, RefusesItsOwnResultAndCreasesNoToolMadeInput)
{
    kglLeaf* cube = AddCube();
    MT_SubSurf* tool = StartOn(cube, 1);
    // Giving the tool its own result as input clears the input and its node, and takes the
    // consumed flag off the cube.
    Change(tool, tool->params[MT_SubSurf::INPUT].value, static_cast<void*>(tool->resultLeaf), MT_SubSurf::INPUT);
    EXPECT_EQ(tool->params[MT_SubSurf::INPUT].value, nullptr);
    EXPECT_EQ(tool->inputNodes[0], nullptr);
    EXPECT_EQ(cube->leafFlags & LEAF_FLAG_CONSUMED, 0u);

    // A second tool on the first one's result: no creases, the value goes back to 0.
    MT_SubSurf* second = StartOn(cube, 1);
    // The third tool's input is the second tool's result, so the crease control is disabled, no
    // edges are listed, and a typed crease falls back to 0.
    MT_SubSurf* third = StartOn(second->resultLeaf, 1);
    EXPECT_EQ(server.states[MT_SubSurf::CREASE], 0);
    EXPECT_EQ(third->edges.records.GetCount(), 0u);
    EXPECT_EQ(third->Send(MT_MSG_SELECTED_ITEM_COUNT), 0);
    Change(third, third->crease, 7.0, MT_SubSurf::CREASE);
    EXPECT_EQ(third->crease, 0.0);
    // The second tool's result has 6 * 4 = 24 faces, and one more level gives 96.
    EXPECT_EQ(Result(third).nFaces, 24u * 4);
}

TEST_F(SubSurfToolTest, ListsTheEdgesOfTheMeshAsItIsNow)
{
    // Another tool renews every record of the input: the list follows, no item points at the old.
    kglLeaf* cube = AddCube();
    MT_SubSurf* tool = StartOn(cube, 1);
    // The input is subdivided behind the tool's back; the select message then rebuilds the list
    // from the cube's 48 edges.
    ASSERT_EQ(kglPolyMeshOf(cube)->Subdivide(1, 1, 0, 0), 1);
    tool->params[MT_SubSurf::EDGES].currentIndex = 40;
    tool->Send(MT_MSG_SELECT_ITEM);
    EXPECT_EQ(tool->edges.records.GetCount(), 48u);
    EXPECT_EQ(kglPolyMeshOf(cube)->nSelEdge, 1u);
}

TEST_F(SubSurfToolTest, ALoadedToolRecomputesTheSamePoints)
{
    kglLeaf* cube = AddCube();
    MT_SubSurf* tool = StartOn(cube, 2);
    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    Change(tool, tool->crease, 5.0, MT_SubSurf::CREASE);
    std::vector<kglLKLD_PM_WVert*> saved = kglTestVerts(Result(tool));
    kglModelingTool* loaded = Reload();
    ASSERT_NE(loaded, nullptr);
    ExpectSamePoints(saved, Result(loaded));
}

TEST_F(SubSurfToolTest, ALevelFromAFileIsClampedBeforeTheMeshGrows)
{
    MT_SubSurf* tool = StartOn(AddCube(), 1);
    // The level is raised only after the result is built, so the save and read path is what clamps
    // it: 5 levels give 6 * 4^5 = 6 << 10 faces.
    tool->level = 1 << 30;
    auto* loaded = static_cast<MT_SubSurf*>(Reload());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->level, 5);
    EXPECT_EQ(Result(loaded).nFaces, 6u << 10);
}

// ---- in place -----------------------------------------------------------------------------

class SubSurf1ToolTest : public MeshToolTest {
protected:
    // The cube current with the two faces of its first edge selected.
    kglLeaf* CubeWithTwoFaces()
    {
        kglLeaf* cube = AddCube();
        kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
        // pEdges is the mesh's first edge; selecting both faces beside it gives the two selected
        // faces.
        mesh.SelectFace(mesh.pEdges->pLeftFace);
        mesh.SelectFace(mesh.pEdges->pRightFace);
        return cube;
    }
};

TEST_F(SubSurf1ToolTest, SubdividesTheSelectedFacesInPlace)
{
    kglLeaf* cube = CubeWithTwoFaces();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    auto* tool = New<MT_SubSurf1>();
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server), 1);
    EXPECT_EQ(tool->faces.records.GetCount(), 6u);
    EXPECT_EQ(mesh.nSelMode, 2);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 2);

    tool->mode[0] = 1;
    tool->mode[1] = 0;
    tool->Send(MT_MSG_CHANGED, MT_SubSurf1::MODE);
    ASSERT_EQ(tool->edges.records.GetCount(), 1u);
    EXPECT_EQ(mesh.nSelMode, 1);
    // The draw hook reports the shared edge as selected for pass 0 but not for pass 2.
    EXPECT_EQ(mesh.pfnDrawEdge(mesh.pHookData, 0, tool->edges.records[0]), 1);
    EXPECT_EQ(mesh.pfnDrawEdge(mesh.pHookData, 2, tool->edges.records[0]), 0);

    // Clearing the dirty bits lets the check below see only the bits that the apply sets.
    mesh.nDirty = 0;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_SubSurf1::APPLY), 1);
    // Worked counts: the 8 cube vertices, plus 2 face centres and 7 edge midpoints (4 + 4 - 1
    // shared), give 17. The 2 faces become 8, for 12 faces in all, and V - E + F = 2 gives 27
    // edges.
    ExpectCounts(mesh, 17, 27, 12);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        EXPECT_TRUE(e->HasBothFaces());
    EXPECT_EQ(mesh.nDirty & 0x90, 0x90u);
    EXPECT_EQ(tool->faces.records.GetCount(), 12u);

    tool->Send(MT_MSG_END);
    // The end message removes the draw hook and its data from the mesh.
    EXPECT_EQ(mesh.pHookData, nullptr);
    EXPECT_EQ(mesh.pfnDrawEdge, nullptr);
    tool->Release();
}

TEST_F(SubSurf1ToolTest, AToolMadeMeshIsCopiedOnlyWhenTheUserAgrees)
{
    kglLeaf* made = AddCube();
    auto* maker = New<MT_SubSurf>();
    // A producer on the leaf marks it as tool-made, which makes the attach ask about a copy.
    made->producer = maker;

    auto* tool = New<MT_SubSurf1>();
    ExpectCopyDeclined(tool, made);

    ASSERT_NO_FATAL_FAILURE(ExpectCopyAgreed(tool, made));
    EXPECT_NE(tool->target.leaf, made);
    EXPECT_EQ(tool->target.leaf->producer, nullptr);
    tool->Send(MT_MSG_END);
    tool->Release();
    // The producer is cleared before the maker is released, so the leaf holds no released tool.
    made->producer = nullptr;
    maker->Release();
}

}  // namespace
