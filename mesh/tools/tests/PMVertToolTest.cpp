// The vertex edit tool on the current polygon mesh: its start, the selection messages over the
// vertices, the buttons' operations, the copy of a tool-made mesh, the feedback, and undo steps
// that reload the document under the running tool.
#include <gtest/gtest.h>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/tools/MT_PMVert.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/kglUndoStore.h"
#include "scene/tests/StreamFile.h"

namespace {

class PMVertToolTest : public MeshToolTest {
protected:
    void TearDown() override
    {
        if (tool) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
        MeshToolTest::TearDown();
    }
    // A polygon-mesh leaf with the n x n grid of unit quads at z = 0, made current.
    kglLeaf* AddGrid(unsigned n)
    {
        kglFastMesh<kglVector4> points;
        kglFastMesh<unsigned int> indices, sizes;
        kglTestQuadGrid(n, points, indices, sizes);
        return AddMesh(points, indices, sizes);
    }
    kglLeaf* AddMesh(kglFastMesh<kglVector4>& points, kglFastMesh<unsigned int>& indices,
                     kglFastMesh<unsigned int>& sizes)
    {
        return AddCurrent([&](kglLKLD_PolyMesh& mesh) {
            EXPECT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
        });
    }
    MT_PMVert* StartTool() { return tool = Attached<MT_PMVert>(); }
    kglLKLD_PolyMesh& Mesh() { return *tool->edit.Mesh(); }
    // The place in the ring of the vertex at the point, -1 for none.
    int32_t PlaceOf(double x, double y, double z)
    {
        std::vector<kglLKLD_PM_WVert*> verts = kglTestVerts(Mesh());
        for (size_t i = 0; i < verts.size(); i++)
            if (verts[i]->vPos[0] == x && verts[i]->vPos[1] == y && verts[i]->vPos[2] == z)
                return int32_t(i);
        return -1;
    }
    // Selects the vertex at the place as a pick in the list does.
    void SelectPlace(int32_t place)
    {
        tool->params[MT_PMVert::POINTS].currentIndex = place;
        tool->Send(MT_MSG_SELECT_ITEM);
    }
    std::vector<uint32_t> SelectedPlaces()
    {
        std::vector<uint32_t> places;
        std::vector<kglLKLD_PM_WVert*> verts = kglTestVerts(Mesh());
        for (uint32_t i = 0; i < verts.size(); i++)
            if (verts[i]->nFlags & PM_SELECTED)
                places.push_back(i);
        return places;
    }
    static std::vector<uint32_t> Run(uint32_t from, uint32_t to)
    {
        std::vector<uint32_t> run;
        for (uint32_t i = from; i <= to; i++)
            run.push_back(i);
        return run;
    }

    MT_PMVert* tool = nullptr;
};

TEST_F(PMVertToolTest, StartsOnTheCurrentMeshInVertexMode)
{
    kglLeaf* cube = AddCube();
    kglPolyMeshOf(cube)->nSelMode = PM_ELEMENTS_FACES;
    StartTool();
    EXPECT_EQ(tool->running, 1);
    EXPECT_EQ(Mesh().nSelMode, PM_ELEMENTS_VERTS);
    EXPECT_EQ(cube->editTool, 83);
    // The point list addresses each vertex's position, in ring order.
    ASSERT_EQ(tool->params[MT_PMVert::POINTS].value, &tool->positions);
    ASSERT_EQ(tool->positions.GetCount(), 8u);
    std::vector<kglLKLD_PM_WVert*> verts = kglTestVerts(Mesh());
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(static_cast<void*>(tool->positions[i]), static_cast<void*>(verts[i]->vPos));
    const struct {
        uint32_t message;
        intptr_t answer;
    } answers[] = {{MT_MSG_KIND, 8},        {MT_MSG_START_MODE, 1},          {MT_MSG_CODE_21, 0},
                   {MT_MSG_TOOL_ID, 83},    {MT_MSG_SELECTED_ITEM_COUNT, 2}, {MT_MSG_COMMAND_SELECTION_LIST, 0}};
    for (const auto& a : answers)
        EXPECT_EQ(tool->Send(a.message), a.answer) << a.message;
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_INDEX, 7), 1);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_INDEX, 8), 0);

    // A node handed over as a saved result, as a file that names the tool in its history does,
    // is refused: the tool never stands in the history. The current node itself is no stranger.
    tool->Send(MT_MSG_END);
    kglLeaf* other = AddLeaf(MT_KIND_POLYMESH);
    kglTestUnitQuad(*kglPolyMeshOf(other));
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, other), 0);
    EXPECT_EQ(tool->running, 0);
    EXPECT_EQ(other->editTool, -1);
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, cube), 1);

    // Without a polygon mesh there is nothing to start on.
    tool->Send(MT_MSG_END);
    server.SetCurrentNode(AddLeaf(MT_KIND_POINTMESH));
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 0);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_INDEX, 0), 0);
}

TEST_F(PMVertToolTest, SelectAllThenInvertSelectsNothing)
{
    AddCube();
    StartTool();
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    EXPECT_EQ(Mesh().nSelVert, 8u);
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    EXPECT_EQ(Mesh().nSelVert, 0u);
    EXPECT_TRUE(SelectedPlaces().empty());
    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    EXPECT_EQ(Mesh().nSelVert, 8u);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS);
    EXPECT_EQ(Mesh().nSelVert, 0u);
}

TEST_F(PMVertToolTest, SingleItemsOutOfRangeDoNothing)
{
    AddCube();
    StartTool();
    for (int32_t place : {-1, 8, 1000}) {
        SCOPED_TRACE(place);
        SelectPlace(place);
        tool->Send(MT_MSG_TOGGLE_ITEM);
        EXPECT_EQ(Mesh().nSelVert, 0u);
        EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, 0, place), 0);
    }
    SelectPlace(5);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, 0, 5), 1);
    tool->Send(MT_MSG_TOGGLE_ITEM);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, 0, 5), 0);
    EXPECT_EQ(Mesh().nSelVert, 0u);
}

// A 3 x 3 grid has 16 vertices, the last at place 15.
TEST_F(PMVertToolTest, ARangeRunsUpwardAndStopsAtTheLastVertex)
{
    const struct {
        int32_t current;
        intptr_t other;
        std::vector<uint32_t> selected;
    } cases[] = {
        {7, 3, Run(3, 7)},  {3, 7, Run(3, 7)},   {12, 40, Run(12, 15)}, {40, 12, Run(12, 15)},
        {5, 5, Run(5, 5)},  {-1, 5, {}},         {20, 30, {}},
    };
    AddGrid(3);
    StartTool();
    ASSERT_EQ(Mesh().nVertices, 16u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        SelectPlace(0);  // the range replaces what was selected
        tool->params[MT_PMVert::POINTS].currentIndex = c.current;
        tool->Send(MT_MSG_SELECT_ITEM_RANGE, 0, c.other);
        EXPECT_EQ(SelectedPlaces(), c.selected);
        EXPECT_EQ(Mesh().nSelVert, c.selected.size());
    }
}

TEST_F(PMVertToolTest, SmoothingAFlatGridKeepsTheBorder)
{
    AddGrid(2);
    StartTool();
    const int32_t centre = PlaceOf(1, 1, 0);
    ASSERT_GE(centre, 0);
    tool->positions[uint32_t(centre)]->z = 1;
    std::vector<kglVector4> before;
    for (kglVector4* p : tool->positions)
        before.push_back(*p);
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SMOOTH);
    for (uint32_t i = 0; i < before.size(); i++) {
        const kglVector4& p = *tool->positions[i];
        if (int32_t(i) != centre) {
            EXPECT_EQ(p.x, before[i].x);
            EXPECT_EQ(p.y, before[i].y);
            EXPECT_EQ(p.z, before[i].z);
        }
    }
    // Halfway down to its neighbours' mean (0), then back by 0.51 of the new offset.
    const kglVector4& moved = *tool->positions[uint32_t(centre)];
    EXPECT_NEAR(moved.x, 1.0, 1e-12);
    EXPECT_NEAR(moved.y, 1.0, 1e-12);
    EXPECT_NEAR(moved.z, 0.5 + 0.51 * 0.5, 1e-12);

    // The counter factor follows the factor.
    tool->factor = 0.3;
    tool->Send(MT_MSG_CHANGED, MT_PMVert::FACTOR);
    EXPECT_DOUBLE_EQ(tool->counterFactor, 0.31);
}

TEST_F(PMVertToolTest, SmoothingPassesAreBounded)
{
    AddGrid(2);
    StartTool();
    tool->iterations = 2000000000;
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMVert::SMOOTH), 1);
    EXPECT_EQ(Mesh().nVertices, 9u);
}

TEST_F(PMVertToolTest, NonFiniteValuesMoveNothing)
{
    AddGrid(2);
    StartTool();
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    std::vector<kglVector4> before;
    for (kglVector4* p : tool->positions)
        before.push_back({p->x, p->y, p->z, 1});
    tool->weldDistance = NAN;
    tool->Send(MT_MSG_CHANGED, MT_PMVert::WELD);
    tool->factor = NAN;
    tool->Send(MT_MSG_CHANGED, MT_PMVert::FACTOR);
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SMOOTH);
    ASSERT_EQ(tool->positions.GetCount(), before.size());
    for (uint32_t i = 0; i < before.size(); i++) {
        EXPECT_EQ(tool->positions[i]->x, before[i].x);
        EXPECT_EQ(tool->positions[i]->y, before[i].y);
        EXPECT_EQ(tool->positions[i]->z, before[i].z);
    }
}

// Two unit quads side by side, the second the gap further along x.
TEST_F(PMVertToolTest, WeldJoinsSelectedBorderVerticesWithinTheDistance)
{
    for (double gap : {0.005, 0.02}) {
        SCOPED_TRACE(gap);
        kglFastMesh<kglVector4> points;
        for (double x0 : {0.0, 1.0 + gap})
            for (kglVector4 p : {kglVector4{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}})
                points.Append({p.x + x0, p.y, 0, 1});
        kglFastMesh<unsigned int> indices, sizes;
        for (unsigned i = 0; i < 8; i++)
            indices.Append(i);
        sizes.Append(4);
        sizes.Append(4);
        AddMesh(points, indices, sizes);
        StartTool();
        tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_BORDER);
        EXPECT_EQ(Mesh().nSelVert, 8u);
        EXPECT_DOUBLE_EQ(tool->weldDistance, 0.01);
        tool->Send(MT_MSG_CHANGED, MT_PMVert::WELD);
        const uint32_t expected = gap < 0.01 ? 6u : 8u;
        EXPECT_EQ(Mesh().nVertices, expected);
        EXPECT_EQ(tool->positions.GetCount(), expected);
        EXPECT_EQ(tool->verts.records.GetCount(), expected);
        EXPECT_EQ(Mesh().CheckConsistency(0), 1);
        tool->Send(MT_MSG_END);
        tool->Release();
        tool = nullptr;
    }
}

TEST_F(PMVertToolTest, DeletingTheFacesRoundAVertexOpensAHole)
{
    AddGrid(4);
    StartTool();
    SelectPlace(PlaceOf(2, 2, 0));
    tool->Send(MT_MSG_CHANGED, MT_PMVert::DELETE_FACES);
    EXPECT_EQ(Mesh().nFaces, 12u);
    EXPECT_EQ(Mesh().nVertices, 24u);
    EXPECT_EQ(tool->positions.GetCount(), 24u);
    EXPECT_EQ(PlaceOf(2, 2, 0), -1);
    // The rim of the hole is border now.
    for (double x : {1.0, 2.0, 3.0})
        for (double y : {1.0, 2.0, 3.0}) {
            if (x == 2 && y == 2)
                continue;
            const int32_t place = PlaceOf(x, y, 0);
            ASSERT_GE(place, 0);
            EXPECT_TRUE(kglTestVerts(Mesh())[uint32_t(place)]->nFlags & PM_VERT_BORDER) << x << " " << y;
        }
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);

    // Nothing selected: nothing deleted.
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS);
    tool->Send(MT_MSG_CHANGED, MT_PMVert::DELETE_FACES);
    EXPECT_EQ(Mesh().nFaces, 12u);
}

// Each corner of a quad has two edges; dissolving stops once the face is a triangle, which the
// mesh refuses to lose another corner of.
TEST_F(PMVertToolTest, DissolveLeavesNoFaceBelowThreeCorners)
{
    kglLeaf* leaf = AddLeaf(MT_KIND_POLYMESH);
    kglTestUnitQuad(*kglPolyMeshOf(leaf));
    server.SetCurrentNode(leaf);
    StartTool();
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    tool->Send(MT_MSG_DELETE_SELECTED_ITEMS);
    ExpectCounts(Mesh(), 3, 3, 1);
    EXPECT_EQ(tool->positions.GetCount(), 3u);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
}

TEST_F(PMVertToolTest, TheSelectionStaysInTheMeshAcrossRestarts)
{
    AddCube();
    StartTool();
    SelectPlace(2);
    SelectPlace(6);
    tool->Send(MT_MSG_END);
    EXPECT_EQ(tool->positions.GetCount(), 0u);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL), 0);
    tool->Release();
    StartTool();
    EXPECT_EQ(SelectedPlaces(), (std::vector<uint32_t>{2, 6}));
    EXPECT_EQ(Mesh().nSelVert, 2u);
}

TEST_F(PMVertToolTest, AToolMadeMeshIsEditedAsACopyOnlyWhenTheUserAgrees)
{
    kglLeaf* cube = AddCube();
    auto* maker = New<MT_PMVert>();
    cube->producer = maker;
    tool = New<MT_PMVert>();

    ExpectCopyDeclined(tool, cube);
    EXPECT_EQ(cube->editTool, -1);

    ASSERT_NO_FATAL_FAILURE(ExpectCopyAgreed(tool, cube));
    kglLeaf* copy = tool->edit.Leaf();
    ASSERT_NE(copy, cube);
    EXPECT_EQ(copy->producer, nullptr);
    EXPECT_EQ(copy->editTool, 83);
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    EXPECT_EQ(kglPolyMeshOf(copy)->nSelVert, 8u);
    EXPECT_EQ(kglPolyMeshOf(cube)->nSelVert, 0u);
    cube->producer = nullptr;
    maker->Release();
}

TEST_F(PMVertToolTest, PointsHandlesAndFeedback)
{
    AddCube();
    StartTool();
    kglLorix lorix;
    for (uint32_t param : {0u, 1u}) {
        const uint32_t words[] = {5, 0, 0, 1, 0, 0, param, 6};
        kglHitRecord hit(words, lorix);
        kglVector4 at{};
        EXPECT_EQ(tool->Send(MT_MSG_GET_POINT, &hit, &at), param == 0);
        if (param == 0)
            EXPECT_EQ(at, (kglVector4{kglTestVerts(Mesh())[6]->vPos[0], kglTestVerts(Mesh())[6]->vPos[1],
                                      kglTestVerts(Mesh())[6]->vPos[2], 1}));
    }
    const uint32_t outside[] = {5, 0, 0, 1, 0, 0, 0, 8};
    kglHitRecord far(outside, lorix);
    kglVector4 at{};
    EXPECT_EQ(tool->Send(MT_MSG_GET_POINT, &far, &at), 0);

    SelectPlace(3);
    ASSERT_NO_FATAL_FAILURE(ExpectPickedByPlace(tool, 8));
    kglRecordingLorix shown;
    kglSetLorix(&shown);
    tool->Send(MT_MSG_DRAW, 0);
    std::vector<kglRecordingLorix::Primitive> points = shown.Primitives();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].vertices.size(), 8u);

    // The normals: one line per vertex of the smooth cube.
    kglRecordingLorix normals;
    kglSetLorix(&normals);
    tool->normals = 1;
    tool->Send(MT_MSG_DRAW, 0);
    std::vector<kglRecordingLorix::Primitive> drawn = normals.Primitives();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].vertices.size(), 16u);
    // A corner marked sharp shows its normal in each of its three faces.
    kglRecordingLorix sharp;
    kglSetLorix(&sharp);
    kglTestVerts(Mesh())[0]->nFlags |= PM_VERT_SHARP;
    tool->Send(MT_MSG_DRAW, 0);
    ASSERT_EQ(sharp.Primitives().size(), 2u);
    EXPECT_EQ(sharp.Primitives()[0].vertices.size(), 20u);

    // A hot spot on a vertex draws that vertex; one on no vertex nothing.
    kglRecordingLorix highlight;
    kglSetLorix(&highlight);
    MTHotSpot spot{3, {0, 0, 4}};
    EXPECT_EQ(tool->Send(MT_MSG_HIGHLIGHT_HANDLE, &spot), 1);
    spot.names[2] = 9;
    EXPECT_EQ(tool->Send(MT_MSG_HIGHLIGHT_HANDLE, &spot), 1);
    kglSetLorix(nullptr);
    ASSERT_EQ(highlight.Primitives().size(), 1u);
    EXPECT_EQ(highlight.Primitives()[0].vertices.size(), 1u);

    // Off the page the tool draws nothing.
    server.interactive = 0;
    kglRecordingLorix hidden;
    kglSetLorix(&hidden);
    tool->Send(MT_MSG_DRAW, 0);
    kglSetLorix(nullptr);
    EXPECT_TRUE(hidden.Primitives().empty());
}

// Snapshots as the page takes them after each button; undo reloads the document under the tool.
class PMVertUndoTest : public PMVertToolTest {
protected:
    // The "pmsh" chunk of the document's one polygon mesh.
    Bytes MeshBytes()
    {
        kglLKLD_PolyMesh* mesh = kglPolyMeshOf(world.FindFirstLeaf(world.GetRootGroup()));
        EXPECT_NE(mesh, nullptr);
        return mesh ? Pmsh(*mesh) : Bytes();
    }

    kglMeshTestUndo store{world};
};

TEST_F(PMVertUndoTest, EachButtonIsOneStepAndUndoRestoresTheMesh)
{
    AddGrid(3);
    StartTool();
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    const Bytes start = MeshBytes();
    SelectPlace(PlaceOf(1, 1, 0));
    tool->Send(MT_MSG_CHANGED, MT_PMVert::DELETE_FACES);
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    const Bytes deleted = MeshBytes();
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SMOOTH);
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    EXPECT_NE(MeshBytes(), deleted);

    ASSERT_EQ(store->Undo(), 1);
    EXPECT_EQ(MeshBytes(), deleted);
    ASSERT_EQ(store->Undo(), 1);
    EXPECT_EQ(MeshBytes(), start);

    // The reload freed the tool's leaf: the tool lets it go, or finds a leaf of the document.
    tool->Send(MT_MSG_CHANGED, MT_PMVert::SELECT_ALL);
    tool->Send(MT_MSG_DRAW, 0);
    if (kglLeaf* leaf = tool->edit.target.leaf)
        EXPECT_EQ(leaf, world.FindFirstLeaf(world.GetRootGroup()));
    else
        EXPECT_EQ(tool->positions.GetCount(), 0u);
}

}  // namespace
