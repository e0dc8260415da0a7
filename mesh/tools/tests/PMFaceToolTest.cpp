// The face edit tool on the unit cube and small grids: picking faces by their place in the ring,
// the live offset and inset, the buttons, the undo steps of the page, and the references the
// tool lets go of when its mesh is renewed under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/kglFolders.h"
#include "mesh/tools/MT_PMFace.h"
#include "mesh/tools/MT_PMFillHole.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/kglUndoStore.h"

namespace {

// Tolerance for positions and volumes worked out from exact unit coordinates.
constexpr double kTol = 1e-12;

// Fixture for the face tool; each test starts its tool on a leaf and ends it through End.
class PMFaceToolTest : public MeshToolDisplayTest {
protected:
    MT_PMFace* StartOn(kglLeaf* leaf)
    {
        // The leaf is made current first, since Attached is given no leaf.
        server.SetCurrentNode(leaf);
        return Attached<MT_PMFace>();
    }
    static void End(MT_PMFace* tool)
    {
        // END must answer 1; the tool is released right after.
        EXPECT_EQ(tool->Send(MT_MSG_END), 1);
        tool->Release();
    }
    // The hot spot the views leave after a pick of the face at the place: the leaf, parameter 0
    // and the place, count names in all.
    void Hot(kglLeaf* leaf, uintptr_t place, int32_t count = 3)
    {
        // Cleared first so names left by an earlier spot, the second in particular, read 0.
        server.hotSpot = {};
        server.hotSpot.count = count;
        server.hotSpot.names[0] = reinterpret_cast<uintptr_t>(leaf);
        server.hotSpot.names[2] = place;
    }
    void Pick(MT_PMFace* tool, kglLeaf* leaf, uint32_t place)
    {
        Hot(leaf, place);
        tool->Send(MT_MSG_SELECT_ITEM);
    }
    // The ring place of the face whose centroid is the point.
    static uint32_t PlaceAt(kglLKLD_PolyMesh& mesh, double x, double y, double z)
    {
        std::vector<kglLKLD_PM_WFace*> faces = kglTestFaces(mesh);
        for (uint32_t i = 0; i < faces.size(); i++) {
            kglVector4 c;
            faces[i]->GetCenter(&c);
            if (std::hypot(c.x - x, c.y - y, c.z - z) < 1e-9)
                return i;
        }
        ADD_FAILURE() << "no face there";
        return 0;
    }
    static uint32_t Top(kglLKLD_PolyMesh& mesh) { return PlaceAt(mesh, 0.5, 0.5, 1); }
    static uint32_t BorderEdges(kglLKLD_PolyMesh& mesh)
    {
        uint32_t n = 0;
        for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
            n += (e->nFlags & PM_EDGE_BORDER) ? 1 : 0;
        return n;
    }
    static std::vector<kglVector4> Positions(kglLKLD_PolyMesh& mesh)
    {
        std::vector<kglVector4> out;
        for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
            out.push_back({v->vPos[0], v->vPos[1], v->vPos[2], 1});
        return out;
    }
    static void ExpectNear(const kglVector4& a, const kglVector4& b)
    {
        EXPECT_NEAR(a.x, b.x, kTol);
        EXPECT_NEAR(a.y, b.y, kTol);
        EXPECT_NEAR(a.z, b.z, kTol);
    }
    // The signs of every face normal against the way out of the closed mesh's centre.
    static std::vector<int> Facing(kglLKLD_PolyMesh& mesh, const kglVector4& centre)
    {
        std::vector<int> signs;
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
            kglVector4 c, n;
            f->GetCenter(&c);
            f->GetNormal(&n);
            signs.push_back(kglVec3Dot(n, c - centre) > 0 ? 1 : -1);
        }
        return signs;
    }
    kglLeaf* FirstLeaf() { return static_cast<kglLeaf*>(world.GetRootGroup()->children[0]); }
    // A 2 x 2 grid of unit quads, current.
    kglLeaf* AddGrid()
    {
        // Points row by row, index 3y + x; each face runs counter-clockwise seen from +z,
        // centroids (0.5,0.5), (1.5,0.5), (0.5,1.5), (1.5,1.5).
        kglLeaf* leaf = AddLeaf(MT_KIND_POLYMESH);
        std::vector<kglVector4> points;
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 3; x++)
                points.push_back({double(x), double(y), 0, 1});
        kglTestBuildPolyMesh(*kglPolyMeshOf(leaf), points, {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}});
        return leaf;
    }
};

TEST_F(PMFaceToolTest, AttachEditsTheFacesOfTheCurrentMesh)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    // Attaching sets selection mode 2, hooks the mesh and starts with together at 1.
    EXPECT_EQ(mesh.nSelMode, 2);
    EXPECT_EQ(mesh.pHookData, tool);
    EXPECT_EQ(cube->editTool, 100);
    EXPECT_EQ(tool->running, 1);
    EXPECT_EQ(tool->together, 1);
    EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), 100);
    EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 1);
    EXPECT_EQ(tool->Send(MT_MSG_CAN_DRAG_HANDLE, 0), 1);
    EXPECT_EQ(tool->Send(MT_MSG_CAN_DRAG_HANDLE, 1), 0);
    kglMTParamArray params;
    tool->Send(MT_MSG_PARAMETERS, &params);
    EXPECT_EQ(params.count, 15);
    // The OFFSET parameter points at the tool's own offset field, so writing that field is what
    // the page's edit does.
    EXPECT_EQ(params.items[MT_PMFace::OFFSET].value, &tool->offset);
    End(tool);
    EXPECT_EQ(mesh.pHookData, nullptr);
}

TEST_F(PMFaceToolTest, DecliningTheCopyLeavesEverythingAsItWas)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    // A fill-hole tool stands as the cube's producer, so the face tool has to ask for a copy.
    auto* maker = New<MT_PMFillHole>();
    cube->producer = maker;
    const Bytes bytes = Pmsh(mesh);
    auto* tool = New<MT_PMFace>();
    ExpectCopyDeclined(tool, cube);
    // Declined: no edit tool on the leaf (-1), selection mode 0, no hook and the same bytes.
    EXPECT_EQ(cube->editTool, -1);
    EXPECT_EQ(mesh.nSelMode, 0);
    EXPECT_EQ(mesh.pHookData, nullptr);
    EXPECT_EQ(Pmsh(mesh), bytes);
    // Nothing to act on: the messages that follow change nothing.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::SELECT_ALL), 0);
    EXPECT_EQ(mesh.nSelFace, 0u);
    tool->Release();
    cube->producer = nullptr;
    maker->Release();
}

TEST_F(PMFaceToolTest, FacesArePickedByTheirPlaceInTheRing)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    const uint32_t top = Top(mesh);
    // The face pointer is taken now, while its place is known.
    kglLKLD_PM_WFace* topFace = kglTestFaces(mesh)[top];

    Pick(tool, cube, top);
    EXPECT_EQ(mesh.nSelFace, 1u);
    EXPECT_TRUE(topFace->nFlags & PM_SELECTED);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED), 1);
    // Toggle deselects the top; toggling again reselects it, and DESELECT_ITEM then drops it.
    tool->Send(MT_MSG_TOGGLE_ITEM);
    EXPECT_EQ(mesh.nSelFace, 0u);
    tool->Send(MT_MSG_TOGGLE_ITEM);
    tool->Send(MT_MSG_DESELECT_ITEM);
    EXPECT_EQ(mesh.nSelFace, 0u);

    // Hot spots that name no face of this mesh do nothing.
    for (auto [leaf, place, count] : {std::tuple<kglLeaf*, uintptr_t, int32_t>{cube, top, 2},
                                      {cube, 6, 3},
                                      {nullptr, top, 3}}) {
        Hot(leaf, place, count);
        tool->Send(MT_MSG_SELECT_ITEM);
        EXPECT_EQ(mesh.nSelFace, 0u);
        EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED), 0);
    }

    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    EXPECT_EQ(mesh.nSelFace, 6u);
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    EXPECT_EQ(mesh.nSelFace, 0u);
    Pick(tool, cube, top);
    // With the top alone picked, toggling all leaves the other 6 - 1 = 5 selected.
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    EXPECT_EQ(mesh.nSelFace, 5u);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS);
    EXPECT_EQ(mesh.nSelFace, 0u);
    // The SELECT_ALL button selects all 6 just as the message did.
    tool->Send(MT_MSG_CHANGED, MT_PMFace::SELECT_ALL);
    EXPECT_EQ(mesh.nSelFace, 6u);

    // The pick pass names each centroid by the face's place; the picture is one point primitive.
    display.ClearRecords();
    // Draw with 1 is the pick pass: one primitive per face, its last name the face's place and its
    // one vertex the centroid.
    tool->Send(MT_MSG_DRAW, 1);
    std::vector<kglRecordingLorix::Primitive> points = display.Primitives();
    ASSERT_EQ(points.size(), 6u);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(points[i].names.back(), i);
        kglVector4 c;
        kglTestFaces(mesh)[i]->GetCenter(&c);
        ExpectNear(points[i].vertices.at(0), c);
    }
    display.ClearRecords();
    // The plain pass draws the six centroids as one point primitive; with normals shown one more
    // primitive per face is added, 1 + 6 = 7.
    tool->Send(MT_MSG_DRAW, 0);
    points = display.Primitives();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].vertices.size(), 6u);
    tool->showNormals = 1;
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW, 0);
    EXPECT_EQ(display.Primitives().size(), 7u);
    // When the server is not interactive nothing is drawn.
    server.interactive = 0;
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW, 0);
    EXPECT_EQ(display.Primitives().size(), 0u);
    End(tool);
}

TEST_F(PMFaceToolTest, OffsetMovesTheSelectedFacesLiveAlongTheirNormals)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    const uint32_t top = Top(mesh);
    Pick(tool, cube, top);
    const std::vector<kglVector4> start = Positions(mesh);
    // Live steps of a drag. The offset is absolute, not added: after 0.1, 0.3, 0.5 and a final
    // change to 0.5 the top sits at 1 + 0.5.
    for (double value : {0.1, 0.3, 0.5}) {
        tool->offset = value;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGING, MT_PMFace::OFFSET), 1);
    }
    // The four corners of the top face are the vertices moved.
    EXPECT_EQ(tool->moveVerts.GetCount(), 4u);
    EXPECT_EQ(Change(tool, tool->offset, 0.5, MT_PMFace::OFFSET), 1);
    const std::vector<kglVector4> raised = Positions(mesh);
    for (size_t i = 0; i < start.size(); i++)
        ExpectNear(raised[i], {start[i].x, start[i].y, start[i].z == 1 ? 1.5 : start[i].z, 1});
    // Volume 1 x 1 x 1.5.
    EXPECT_NEAR(mesh.GetVolume(), 1.5, kTol);
    // The centroids follow: those of the raised face and of the sides around it.
    kglVector4 c;
    EXPECT_NEAR(kglTestFaces(mesh)[top]->GetCenter(&c)->z, 1.5, kTol);
    // The side face between z 0 and 1.5 now has its centroid at z 0.75; its x stays 0.5.
    EXPECT_NEAR(kglTestFaces(mesh)[PlaceAt(mesh, 0.5, 0, 0.75)]->GetCenter(&c)->x, 0.5, kTol);

    // A value that is no number leaves the faces where they are.
    EXPECT_EQ(Change(tool, tool->offset, double(NAN), MT_PMFace::OFFSET), 1);
    // The NaN is refused and each field keeps its last good value: 0.5 for offset, 0 for inset.
    EXPECT_EQ(tool->offset, 0.5);
    EXPECT_EQ(Change(tool, tool->inset, double(NAN), MT_PMFace::INSET), 1);
    EXPECT_EQ(tool->inset, 0.0);
    const std::vector<kglVector4> still = Positions(mesh);
    for (size_t i = 0; i < start.size(); i++)
        ExpectNear(still[i], raised[i]);

    // Back to 0: every vertex where it began.
    EXPECT_EQ(Change(tool, tool->offset, 0.0, MT_PMFace::OFFSET), 1);
    const std::vector<kglVector4> back = Positions(mesh);
    for (size_t i = 0; i < start.size(); i++)
        ExpectNear(back[i], start[i]);
    End(tool);
}

TEST_F(PMFaceToolTest, AFaceTouchingAMovedCornerOnlyFollowsToo)
{
    kglLeaf* grid = AddGrid();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(grid);
    MT_PMFace* tool = StartOn(grid);
    // Taken before the move: this face shares only corner (1, 1) with the picked one.
    const uint32_t across = PlaceAt(mesh, 1.5, 1.5, 0);
    Pick(tool, grid, PlaceAt(mesh, 0.5, 0.5, 0));
    EXPECT_EQ(Change(tool, tool->offset, 1.0, MT_PMFace::OFFSET), 1);
    kglVector4 c;
    // Only its corner (1, 1) is raised to z 1, so its centroid z is 1 / 4 = 0.25.
    EXPECT_NEAR(kglTestFaces(mesh)[across]->GetCenter(&c)->z, 0.25, kTol);
    // The face beside it shares two raised corners: (0 + 0 + 1 + 1) / 4 = 0.5.
    EXPECT_NEAR(kglTestFaces(mesh)[PlaceAt(mesh, 1.5, 0.5, 0.5)]->GetCenter(&c)->z, 0.5, kTol);
    End(tool);
}

TEST_F(PMFaceToolTest, InsetThenExtrudeBuildsSideFaces)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    Pick(tool, cube, Top(mesh));
    // Inset 0.25 pulls each top corner 0.25 from the centre in x and y, leaving a 0.5 x 0.5
    // square.
    EXPECT_EQ(Change(tool, tool->inset, 0.25, MT_PMFace::INSET), 1);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        if (v->vPos[2] == 1) {
            EXPECT_NEAR(std::abs(v->vPos[0] - 0.5), 0.25, kTol);
            EXPECT_NEAR(std::abs(v->vPos[1] - 0.5), 0.25, kTol);
        }
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::EXTRUDE), 1);
    // Extrude adds a ring of 4 vertices: 8 + 4 = 12, edges 12 + 4 + 4 = 20, faces 6 + 4 = 10;
    // offset, inset and the moved list start again at 0.
    ExpectCounts(mesh, 12, 20, 10);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    EXPECT_EQ(tool->offset, 0.0);
    EXPECT_EQ(tool->inset, 0.0);
    EXPECT_EQ(tool->moveVerts.GetCount(), 0u);
    EXPECT_TRUE(server.boxes.empty());

    // Offset 1 lifts the extruded face, the sides following: a frustum under a 0.5 x 0.5 prism.
    EXPECT_EQ(Change(tool, tool->offset, 1.0, MT_PMFace::OFFSET), 1);
    EXPECT_NEAR(Nearest(mesh, 0.25, 0.25, 2), 0.0, kTol);
    EXPECT_NEAR(Nearest(mesh, 0.75, 0.75, 2), 0.0, kTol);
    EXPECT_NEAR(Nearest(mesh, 0.75, 0.75, 1), 0.0, kTol);
    // The frustum from the unit square at z 0 to the 0.5 square at z 1 holds (1 + 0.25 + 0.5) / 3
    // = 7/12, the prism above it 0.25 x 1.
    EXPECT_NEAR(mesh.GetVolume(), 7.0 / 12 + 0.25, kTol);
    End(tool);
}

TEST_F(PMFaceToolTest, ExtrudingFacesThatTouchAtACornerTellsTheyCannotStayTogether)
{
    kglLeaf* grid = AddGrid();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(grid);
    MT_PMFace* tool = StartOn(grid);
    // The two picked faces touch only at the corner (1, 1).
    Pick(tool, grid, PlaceAt(mesh, 0.5, 0.5, 0));
    Pick(tool, grid, PlaceAt(mesh, 1.5, 1.5, 0));
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::EXTRUDE), 1);
    EXPECT_EQ(server.boxes, std::vector<std::u16string>{u"Extruded apart"});
    EXPECT_EQ(tool->together, 0);
    // Each face gets its own four sides: 4 + 2 x 4 = 12 faces.
    EXPECT_EQ(mesh.nFaces, 12u);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    End(tool);
}

TEST_F(PMFaceToolTest, FlipThenUnifyMakesTheOrientationConsistent)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    const kglVector4 centre{0.5, 0.5, 0.5, 1};
    Pick(tool, cube, Top(mesh));
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::FLIP), 1);
    std::vector<int> facing = Facing(mesh, centre);
    // One face flipped: exactly one sign differs from the rest.
    EXPECT_EQ(std::count(facing.begin(), facing.end(), -1), 1);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::UNIFY), 1);
    facing = Facing(mesh, centre);
    // UNIFY makes all six signs equal, and the volume is 1 again.
    EXPECT_TRUE(std::count(facing.begin(), facing.end(), facing[0]) == 6);
    EXPECT_NEAR(mesh.GetVolume(), 1.0, kTol);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    End(tool);
}

TEST_F(PMFaceToolTest, DeleteOpensTheMesh)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    Pick(tool, cube, Top(mesh));
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::REMOVE), 1);
    // Removing the top leaves vertices and edges at 8 and 12, with the top's 4 edges now on the
    // border.
    ExpectCounts(mesh, 8, 12, 5);
    EXPECT_EQ(BorderEdges(mesh), 4u);
    EXPECT_EQ(mesh.nSelFace, 0u);
    End(tool);
}

// Each row: a split type of the top face and the counts after it.
TEST_F(PMFaceToolTest, SplitCutsTheSelectedFacesByTheChosenType)
{
    struct Case {
        int type;
        uint32_t vertices, edges, faces, selected;
    } cases[] = {{0, 8, 13, 7, 2}, {1, 8, 13, 7, 2}, {2, 12, 20, 10, 5}, {3, 13, 20, 9, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh cube per row, each attached to its own tool.
        kglLeaf* cube = AddCube();
        kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
        MT_PMFace* tool = StartOn(cube);
        Pick(tool, cube, Top(mesh));
        // Exactly the row's type is set among the four choices.
        for (int i = 0; i < 4; i++)
            tool->splitType[i] = i == c.type;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::SPLIT), 1);
        ExpectCounts(mesh, c.vertices, c.edges, c.faces);
        EXPECT_EQ(mesh.nSelFace, c.selected);
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
        End(tool);
    }
}

TEST_F(PMFaceToolTest, DetachMovesTheSelectedFacesIntoANewObject)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    const uint32_t children = Children();
    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::DETACH), 1);
    // With every face selected, DETACH makes no new object and the mesh keeps its 6 faces.
    EXPECT_EQ(Children(), children);
    EXPECT_EQ(mesh.nFaces, 6u);

    tool->Send(MT_MSG_DESELECT_ALL_ITEMS);
    Pick(tool, cube, Top(mesh));
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::DETACH), 1);
    // Detaching the top alone adds one leaf of 4, 4, 1 and leaves 8, 12, 5 behind, the cube still
    // current.
    ASSERT_EQ(Children(), children + 1);
    EXPECT_EQ(server.GetCurrentNode(), cube);
    kglLKLD_PolyMesh* part = kglPolyMeshOf(world.GetRootGroup()->children[children]);
    ASSERT_NE(part, nullptr);
    ExpectCounts(*part, 4, 4, 1);
    ExpectCounts(mesh, 8, 12, 5);
    End(tool);
}

TEST_F(PMFaceToolTest, CollapseShrinksEachSelectedFaceToAPoint)
{
    kglLeaf* quad = AddLeaf(MT_KIND_POLYMESH);
    kglTestUnitQuad(*kglPolyMeshOf(quad));
    MT_PMFace* tool = StartOn(quad);
    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    // A lone quad is not collapsed: the message answers 0 and the counts stay 4, 4, 1.
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_SELECTED_ITEMS), 0);
    ExpectCounts(*kglPolyMeshOf(quad), 4, 4, 1);
    End(tool);

    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    tool = StartOn(cube);
    Pick(tool, cube, Top(mesh));
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_SELECTED_ITEMS), 0);
    // The top shrinks to (0.5, 0.5, 1): 8 - 4 + 1 = 5 vertices, 12 - 4 = 8 edges, 6 - 1 = 5 faces.
    ExpectCounts(mesh, 5, 8, 5);
    EXPECT_NEAR(Nearest(mesh, 0.5, 0.5, 1), 0.0, kTol);
    End(tool);
}

TEST_F(PMFaceToolTest, DegenerateFacesAreNotOfferedAndMoveNowhere)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    const uint32_t top = Top(mesh);
    // The top face shrunk to its centre: no plane to inset in.
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        if (v->vPos[2] == 1)
            v->SetPos(0.5, 0.5, 1);
    // Called after moving vertices directly and before the tool starts.
    mesh.InvalidateAll();
    MT_PMFace* tool = StartOn(cube);
    Pick(tool, cube, top);
    EXPECT_EQ(Change(tool, tool->inset, 0.25, MT_PMFace::INSET), 1);
    // Inset on the face shrunk to a point must leave every position finite.
    for (const kglVector4& p : Positions(mesh))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));

    // A corner without a place: its three faces are neither drawn for picking nor selected.
    kglLKLD_PM_WVert* corner = kglTestVerts(mesh)[0];
    // Vertex 0 of the cube lies on three faces; a NaN x takes all three out of selection and the
    // pick pass.
    corner->SetPos(NAN, 0, 0);
    mesh.InvalidateAll();
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS);
    tool->Send(MT_MSG_SELECT_ALL_ITEMS);
    // Only the other 6 - 3 = 3 are selected.
    EXPECT_EQ(mesh.nSelFace, 3u);
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW, 1);
    EXPECT_EQ(display.Primitives().size(), 3u);
    // Toggling every place deselects the three and cannot select the three without a place.
    for (uint32_t place = 0; place < 6; place++) {
        Hot(cube, place);
        tool->Send(MT_MSG_TOGGLE_ITEM);
    }
    EXPECT_EQ(mesh.nSelFace, 0u);
    End(tool);
}

class PMFaceToolUndoTest : public PMFaceToolTest {
protected:
    // An undo store over the fixture's world.
    kglMeshTestUndo undo{world};
};

TEST_F(PMFaceToolUndoTest, EachPressIsOneStepAndUndoGivesTheMeshBackByteForByte)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    Pick(tool, cube, Top(mesh));
    ASSERT_EQ(undo->SaveSnapshot(nullptr), 1);
    // The page records one step when each action ends.
    std::vector<Bytes> before;
    // Set before the loop so the OFFSET press has a change to make.
    tool->offset = 0.5;
    for (int press : {MT_PMFace::OFFSET, MT_PMFace::EXTRUDE, MT_PMFace::FLIP, MT_PMFace::SPLIT, MT_PMFace::REMOVE}) {
        before.push_back(Pmsh(mesh));
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, press), 1);
        EXPECT_NE(Pmsh(mesh), before.back());
        ASSERT_EQ(undo->SaveSnapshot(nullptr), 1);
    }
    // The frame ends the tool before it undoes.
    End(tool);
    // Undo walks the steps backward and the leaf is rebuilt each time, so the mesh is fetched
    // again for each compare.
    for (size_t i = before.size(); i-- > 0;) {
        ASSERT_EQ(undo->Undo(), 1);
        kglLKLD_PolyMesh* again = kglPolyMeshOf(FirstLeaf());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Pmsh(*again), before[i]);
    }
}

TEST_F(PMFaceToolUndoTest, AMeshRenewedUnderTheToolIsLeftAlone)
{
    kglLeaf* cube = AddCube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    MT_PMFace* tool = StartOn(cube);
    Pick(tool, cube, Top(mesh));
    ASSERT_EQ(undo->SaveSnapshot(nullptr), 1);
    ASSERT_EQ(Change(tool, tool->offset, 0.5, MT_PMFace::OFFSET), 1);
    ASSERT_EQ(undo->SaveSnapshot(nullptr), 1);
    ASSERT_EQ(tool->moveVerts.GetCount(), 4u);

    // The world read again while the tool still holds the old mesh's vertices; the new leaf
    // may well sit where the old one did.
    ASSERT_EQ(undo->Undo(), 1);
    server.SetCurrentNode(FirstLeaf());
    kglLKLD_PolyMesh& renewed = *kglPolyMeshOf(FirstLeaf());
    const Bytes bytes = Pmsh(renewed);
    tool->offset = 1;
    // The tool's moved vertices belong to the old mesh: OFFSET answers 0 and empties the list
    // without touching the new mesh.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFace::OFFSET), 0);
    EXPECT_EQ(tool->moveVerts.GetCount(), 0u);
    Hot(FirstLeaf(), Top(renewed));
    tool->Send(MT_MSG_SELECT_ITEM);
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW, 0);
    // A pick and a draw on the renewed mesh show nothing and leave its bytes as they were.
    EXPECT_EQ(display.Primitives().size(), 0u);
    EXPECT_EQ(Pmsh(renewed), bytes);
    End(tool);
    // The renewed mesh carries no hook after END.
    EXPECT_EQ(renewed.pHookData, nullptr);
}

}  // namespace
