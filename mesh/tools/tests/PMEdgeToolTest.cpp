// The edge edit tool on the current polygon mesh: picks by the hot spot, the buttons' operations,
// the smoothness choice, and the edge drawing it takes over from the mesh while it runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/tools/MT_PMEdge.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"

namespace {

// Fixture that holds the one edge tool a test started, so TearDown can end and release it even
// when an assertion leaves the test early.
class PMEdgeToolTest : public MeshToolTest {
protected:
    void TearDown() override
    {
        // Only a tool still held is ended and released; a test that releases its tool itself sets
        // tool to null so it is not released a second time.
        if (tool) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
        MeshToolTest::TearDown();
    }
    MT_PMEdge* StartTool() { return tool = Attached<MT_PMEdge>(); }
    // Dereferences the tool's mesh, so it is only valid after StartTool.
    kglLKLD_PolyMesh& Mesh() { return *tool->edit.Mesh(); }
    // The view's hot spot on the edge at the place, as the page sees it: the leaf, the
    // parameter, the place.
    void Aim(uint32_t place, int32_t count = 3, kglLeaf* leaf = nullptr)
    {
        // A null leaf falls back to the tool's own leaf. For example Aim(4, 2) leaves a spot of
        // only two names, which the picks below treat as naming no edge.
        server.hotSpot = MTHotSpot{count, {reinterpret_cast<uintptr_t>(leaf ? leaf : tool->edit.Leaf()), 0, place}};
    }
    void Pick(uint32_t place)
    {
        Aim(place);
        tool->Send(MT_MSG_SELECT_ITEM);
    }
    // The place of the edge between the two points, -1 for none.
    int32_t EdgeBetween(const kglVector4& a, const kglVector4& b)
    {
        // Edges are numbered by their index in this list, the same numbering a pick's place uses:
        // Pick(4) selects kglTestEdges(Mesh())[4].
        std::vector<kglLKLD_PM_WEdge*> edges = kglTestEdges(Mesh());
        // Exact comparison, so the points passed must be the very coordinates the mesh was built
        // from.
        auto at = [](kglLKLD_PM_WVert* v, const kglVector4& p) {
            return v->vPos[0] == p.x && v->vPos[1] == p.y && v->vPos[2] == p.z;
        };
        // Either direction matches, because the same edge may be stored as head to tail or tail to
        // head; the first match wins.
        for (size_t i = 0; i < edges.size(); i++)
            if ((at(edges[i]->pHeadVert, a) && at(edges[i]->pTailVert, b)) ||
                (at(edges[i]->pHeadVert, b) && at(edges[i]->pTailVert, a)))
                return int32_t(i);
        return -1;
    }
    uint32_t CountEdges(uint32_t flag)
    {
        std::vector<kglLKLD_PM_WEdge*> edges = kglTestEdges(Mesh());
        // Counts edges with any bit of the flag set.
        return uint32_t(std::count_if(edges.begin(), edges.end(), [&](kglLKLD_PM_WEdge* e) { return e->nFlags & flag; }));
    }

    MT_PMEdge* tool = nullptr;
};

// Corners of the unit square in the z = 0 plane, in counter-clockwise order, each with w 1.
const std::vector<kglVector4> kSquare = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};

TEST_F(PMEdgeToolTest, StartsInEdgeModeAndTakesOverTheEdgeDrawing)
{
    kglLeaf* cube = AddCube();
    // Setting the reclassify flag before the start is what makes the tool's mesh option read 1
    // below.
    kglPolyMeshOf(cube)->SetFlags(PM_MESH_RECLASSIFY, 0);
    StartTool();
    EXPECT_EQ(Mesh().nSelMode, PM_ELEMENTS_EDGES);
    EXPECT_EQ(cube->editTool, 98);
    EXPECT_EQ(tool->meshOption, 1);
    // One record per edge of the cube: 12.
    EXPECT_EQ(tool->edges.records.GetCount(), 12u);
    // Each row sends a message with one argument and expects an answer; the drag-handle query
    // answers 1 only for handle 0.
    const struct {
        uint32_t message;
        intptr_t a;
        intptr_t answer;
    } answers[] = {{MT_MSG_KIND, 0, 8},           {MT_MSG_START_MODE, 0, 1}, {MT_MSG_CODE_21, 0, 0},
                   {MT_MSG_TOOL_ID, 0, 98},       {MT_MSG_CAN_DRAG_HANDLE, 0, 1},
                   {MT_MSG_CAN_DRAG_HANDLE, 1, 0}};
    for (const auto& a : answers)
        EXPECT_EQ(tool->Send(a.message, a.a), a.answer) << a.message;

    // In wireframe the mesh leaves its edges to the tool while the page shows the tool.
    kglLKLD_PolyMesh& mesh = Mesh();
    ASSERT_NE(mesh.pfnDrawEdge, nullptr);
    EXPECT_EQ(mesh.pHookData, tool);
    EXPECT_EQ(mesh.pfnDrawEdge(mesh.pHookData, 0, mesh.pEdges), 1);
    EXPECT_EQ(mesh.pfnDrawEdge(mesh.pHookData, 2, mesh.pEdges), 0);
    // Once the server is not interactive, the hook answers 0 even for the call that answered 1
    // above.
    server.interactive = 0;
    EXPECT_EQ(mesh.pfnDrawEdge(mesh.pHookData, 0, mesh.pEdges), 0);

    // After the end the mesh draws its own edges again.
    tool->Send(MT_MSG_END);
    // END alone clears both draw hooks and the hook data, without a Release.
    EXPECT_EQ(mesh.pfnDrawEdge, nullptr);
    EXPECT_EQ(mesh.pfnDrawFaces, nullptr);
    EXPECT_EQ(mesh.pHookData, nullptr);
    EXPECT_EQ(tool->running, 0);
}

TEST_F(PMEdgeToolTest, AReleasedToolLeavesNoHookBehind)
{
    kglLeaf* cube = AddCube();
    StartTool();
    // Released without an END; tool is cleared so TearDown does not release it again.
    tool->Release();
    tool = nullptr;
    // Release by itself must take the hook off the mesh.
    EXPECT_EQ(kglPolyMeshOf(cube)->pHookData, nullptr);
    EXPECT_EQ(kglPolyMeshOf(cube)->pfnDrawEdge, nullptr);
}

TEST_F(PMEdgeToolTest, PicksNameTheEdgeUnderTheHotSpot)
{
    kglLeaf* cube = AddCube();
    // A second cube gives a leaf the tool does not edit; the first is made current so the tool
    // attaches to it.
    kglLeaf* other = AddCube();
    server.SetCurrentNode(cube);
    StartTool();
    Pick(4);
    EXPECT_EQ(Mesh().nSelEdge, 1u);
    EXPECT_TRUE(kglTestEdges(Mesh())[4]->nFlags & PM_SELECTED);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED), 1);
    // TOGGLE_ITEM acts on the edge under the hot spot Pick left, still edge 4, so it deselects it.
    tool->Send(MT_MSG_TOGGLE_ITEM);
    EXPECT_EQ(Mesh().nSelEdge, 0u);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED), 0);

    // A spot of fewer than three names, past the last edge, on another object or none at all
    // names no edge.
    const struct {
        uint32_t place;
        int32_t count;
        kglLeaf* leaf;
    } misses[] = {{4, 2, nullptr}, {12, 3, nullptr}, {4, 3, other}, {4, 0, nullptr}};
    for (const auto& m : misses) {
        Aim(m.place, m.count, m.leaf);
        tool->Send(MT_MSG_SELECT_ITEM);
        EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED), 0);
        EXPECT_EQ(Mesh().nSelEdge, 0u);
    }

    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    EXPECT_EQ(Mesh().nSelEdge, 12u);
    // With every edge already selected, the pick keeps edge 3 selected; DESELECT_ITEM on the same
    // spot then drops it: 12 - 1 = 11.
    Pick(3);
    Aim(3);
    tool->Send(MT_MSG_DESELECT_ITEM);
    EXPECT_EQ(Mesh().nSelEdge, 11u);
    // Toggling all flips each edge: the 11 selected become unselected and edge 3 becomes the one
    // selected.
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    EXPECT_EQ(Mesh().nSelEdge, 1u);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS);
    EXPECT_EQ(Mesh().nSelEdge, 0u);

    // The label of a pick of edge 31: its place in hexadecimal.
    const uint32_t names[] = {1, 0, 0, 0, 31};
    auto* text = reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_HANDLE_TEXT, names, 5));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"0x1f");
    // With only four names the text is not made and the answer is 0.
    EXPECT_EQ(tool->Send(MT_MSG_HANDLE_TEXT, names, 4), 0);
}

TEST_F(PMEdgeToolTest, SplittingOneSelectedEdgeOfTheCubeAddsAVertex)
{
    AddCube();
    StartTool();
    Pick(0);
    tool->jitter = 0;
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SPLIT);
    // Splitting one cube edge adds one vertex and one edge: 8 + 1 = 9 vertices, 12 + 1 = 13 edges,
    // faces still 6.
    ExpectCounts(Mesh(), 9, 13, 6);
    // Both halves of the split edge stay selected.
    EXPECT_EQ(Mesh().nSelEdge, 2u);
    // The tool's edge records follow the mesh: 13 after the split.
    EXPECT_EQ(tool->edges.records.GetCount(), 13u);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
}

TEST_F(PMEdgeToolTest, SmoothAndSharpMarkTheSelectedEdges)
{
    AddCube();
    StartTool();
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SELECT_ALL);
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SHARP);
    EXPECT_EQ(CountEdges(PM_EDGE_SMOOTH), 0u);
    // Sharpening every edge also marks each vertex of the cube sharp.
    for (kglLKLD_PM_WVert* v : kglTestVerts(Mesh()))
        EXPECT_TRUE(v->nFlags & PM_VERT_SHARP);
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SMOOTH);
    EXPECT_EQ(CountEdges(PM_EDGE_SMOOTH), 12u);

    // By an angle below the cube's right angles every edge turns sharp again.
    tool->smoothness[0] = 0;
    tool->smoothness[1] = 1;
    tool->smoothAngle = 45;
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SMOOTHNESS);
    // The mesh keeps the angle in radians: 45 times pi / 180, about 0.7854.
    EXPECT_NEAR(Mesh().dSmoothAngle, 45 * 0.01745329251994, 1e-15);
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SMOOTH);
    EXPECT_EQ(CountEdges(PM_EDGE_SMOOTH), 0u);
}

TEST_F(PMEdgeToolTest, TheSmoothnessChoiceEnablesTheAngle)
{
    AddCube();
    StartTool();
    // Before any choice is made the angle field is disabled.
    EXPECT_TRUE(tool->params[MT_PMEdge::SMOOTH_ANGLE].flags & MTP_FLAG_DISABLED);
    // Checked first with the angle chosen (1), then with the other choice (0); both the angle and
    // the mesh option follow, in the server's state list and in their disabled flag.
    for (int byAngle : {1, 0}) {
        SCOPED_TRACE(byAngle);
        tool->smoothness[0] = !byAngle;
        tool->smoothness[1] = byAngle;
        tool->Send(MT_MSG_CHANGED, MT_PMEdge::SMOOTHNESS);
        for (int index : {MT_PMEdge::SMOOTH_ANGLE, MT_PMEdge::MESH_OPTION}) {
            EXPECT_EQ(server.states[index], byAngle);
            EXPECT_EQ(bool(tool->params[index].flags & MTP_FLAG_DISABLED), !byAngle);
        }
    }
    // The mesh option maps onto the mesh's reclassify flag: 1 sets it, 0 clears it.
    tool->meshOption = 1;
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::MESH_OPTION);
    EXPECT_TRUE(Mesh().TestFlags(PM_MESH_RECLASSIFY, 0));
    tool->meshOption = 0;
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::MESH_OPTION);
    EXPECT_FALSE(Mesh().TestFlags(PM_MESH_RECLASSIFY, 0));
}

// Two triangles on the unit square sharing the diagonal from corner 0 to corner 2.
TEST_F(PMEdgeToolTest, TurningTwiceGivesTheFirstConnectivityBack)
{
    AddMesh(kSquare, {{0, 1, 2}, {0, 2, 3}});
    StartTool();
    // Found by its end points instead of being assumed to sit at a given place in the edge list.
    const int32_t diagonal = EdgeBetween(kSquare[0], kSquare[2]);
    ASSERT_GE(diagonal, 0);
    Pick(uint32_t(diagonal));
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::TURN);
    // After one turn the 0 to 2 edge is gone, the 1 to 3 edge takes its place and stays the one
    // selected.
    EXPECT_EQ(EdgeBetween(kSquare[0], kSquare[2]), -1);
    const int32_t turned = EdgeBetween(kSquare[1], kSquare[3]);
    ASSERT_GE(turned, 0);
    EXPECT_EQ(Mesh().nSelEdge, 1u);
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::TURN);
    EXPECT_EQ(EdgeBetween(kSquare[1], kSquare[3]), -1);
    EXPECT_GE(EdgeBetween(kSquare[0], kSquare[2]), 0);
    // Both turns keep 4 vertices, 5 edges and 2 faces.
    ExpectCounts(Mesh(), 4, 5, 2);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
}

TEST_F(PMEdgeToolTest, MergingFlatEdgesNeverTakesABorderEdge)
{
    // Two unit quads sharing the edge from (1, 0) to (1, 1): 6 border edges and 1 inner edge.
    AddMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}},
            {{0, 1, 4, 3}, {1, 2, 5, 4}});
    StartTool();
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SELECT_BORDER);
    EXPECT_EQ(Mesh().nSelEdge, 6u);
    // Merge angle 10; with only the border selected nothing merges, so the counts stay 6, 7, 2.
    tool->mergeAngle = 10;
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::MERGE);
    ExpectCounts(Mesh(), 6, 7, 2);
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SELECT_ALL);
    // With every edge selected, the shared edge between the two flat quads goes and one face is
    // left, every remaining edge on its border.
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::MERGE);
    EXPECT_EQ(Mesh().nFaces, 1u);
    EXPECT_EQ(CountEdges(PM_EDGE_BORDER), Mesh().nEdges);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
}

TEST_F(PMEdgeToolTest, DeletingTheFacesOfTheSelectedEdges)
{
    AddCube();
    StartTool();
    // Edge 0 lies on two faces of the cube; deleting them leaves 6 - 2 = 4 faces and a hole ringed
    // by 6 border edges.
    Pick(0);
    tool->Send(MT_MSG_DELETE_SELECTED_ITEMS);
    EXPECT_EQ(Mesh().nFaces, 4u);
    EXPECT_EQ(CountEdges(PM_EDGE_BORDER), 6u);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
}

// Two unit quads side by side with a crack of 0.005 between them.
TEST_F(PMEdgeToolTest, ZippingJoinsTheSelectedBorderEdgesAcrossACrack)
{
    // No zip distance is set here, so the tool's own value must reach across 0.005.
    const double gap = 0.005;
    AddMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {1 + gap, 0, 0, 1}, {2 + gap, 0, 0, 1},
             {2 + gap, 1, 0, 1}, {1 + gap, 1, 0, 1}},
            {{0, 1, 2, 3}, {4, 5, 6, 7}});
    StartTool();
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SELECT_BORDER);
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::ZIP);
    // The two facing border edges are welded end to end: 8 vertices become 6, 8 edges become 7,
    // faces stay 2.
    ExpectCounts(Mesh(), 6, 7, 2);
    EXPECT_EQ(tool->edges.records.GetCount(), 7u);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
}

TEST_F(PMEdgeToolTest, NonFiniteValuesChangeNothing)
{
    AddCube();
    StartTool();
    tool->Send(MT_MSG_CHANGED, MT_PMEdge::SELECT_ALL);
    // Each row names a number field of the tool by member pointer and the button that reads it.
    const struct {
        double MT_PMEdge::*value;
        int button;
    } cases[] = {{&MT_PMEdge::jitter, MT_PMEdge::SPLIT},
                 {&MT_PMEdge::zipDistance, MT_PMEdge::ZIP},
                 {&MT_PMEdge::zipAngle, MT_PMEdge::ZIP},
                 {&MT_PMEdge::mergeAngle, MT_PMEdge::MERGE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The field is set to NaN for one press and then put back, so each row starts from the
        // tool's own value; the press still answers 1 while the cube keeps 8, 12, 6.
        const double kept = tool->*c.value;
        tool->*c.value = NAN;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, c.button), 1);
        tool->*c.value = kept;
        ExpectCounts(Mesh(), 8, 12, 6);
        EXPECT_EQ(Mesh().CheckConsistency(0), 1);
    }
}

TEST_F(PMEdgeToolTest, FeedbackNamesEachEdgeByItsPlace)
{
    AddCube();
    StartTool();
    Pick(2);
    ASSERT_NO_FATAL_FAILURE(ExpectPickedByPlace(tool, 12));
    kglRecordingLorix shown;
    kglSetLorix(&shown);
    // One primitive of 24 vertices, two per edge of 12. Vertex 4 is the first end of edge 2 (2 x
    // 2), the picked edge, and takes GetColor10; vertex 0, on the unpicked edge 0, takes
    // GetColor11.
    tool->Send(MT_MSG_DRAW, 0);
    ASSERT_EQ(shown.Primitives().size(), 1u);
    EXPECT_EQ(shown.Primitives()[0].vertices.size(), 24u);
    EXPECT_EQ(shown.Primitives()[0].colours[4], *world.GetColor10());
    EXPECT_EQ(shown.Primitives()[0].colours[0], *world.GetColor11());

    kglRecordingLorix highlight;
    kglSetLorix(&highlight);
    MTHotSpot spot{3, {0, 0, 5}};
    // The highlight draws just the one edge at place 5: two vertices.
    EXPECT_EQ(tool->Send(MT_MSG_HIGHLIGHT_HANDLE, &spot), 1);
    // The recorder is unset before it goes out of scope.
    kglSetLorix(nullptr);
    ASSERT_EQ(highlight.Primitives().size(), 1u);
    EXPECT_EQ(highlight.Primitives()[0].vertices.size(), 2u);
}

}  // namespace
