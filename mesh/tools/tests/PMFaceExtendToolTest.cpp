// The face-to-face weld tool on the current polygon mesh: the weld of two stacked cubes, the
// faces offered, meshes it refuses, a weld that fails, the copy of a history result and undo.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "mesh/tools/MT_PMFaceExtend.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/kglUndoStore.h"

namespace {

// The unit cube's faces as the test meshes link them, every face facing out.
const std::vector<std::vector<int>> kCubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// The points and faces of unit cubes whose bottoms lie at the heights given.
void AddCubes(const std::vector<double>& bottoms, std::vector<kglVector4>& points, std::vector<std::vector<int>>& faces)
{
    // Eight points per cube, the bottom ring then the top ring, each ring in the order (0,0),
    // (1,0), (1,1), (0,1); base shifts the face indices so the second cube's faces use points 8 to
    // 15.
    for (double z : bottoms) {
        const int base = int(points.size());
        for (double dz : {0.0, 1.0})
            for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
                points.push_back({x, y, z + dz, 1});
        for (std::vector<int> face : kCubeFaces) {
            for (int& corner : face)
                corner += base;
            faces.push_back(face);
        }
    }
}

// Fixture for the weld tool; each test ends and releases its own tool.
class PMFaceExtendTest : public MeshToolPickTest {
protected:
    // Two unit cubes, the top of the first at z 1, the bottom of the second at z 2.
    kglLeaf* AddStackedCubes()
    {
        std::vector<kglVector4> points;
        std::vector<std::vector<int>> faces;
        // Bottoms at 0 and 2 leave a gap of 1 between the lower cube's top and the upper cube's
        // bottom.
        AddCubes({0, 2}, points, faces);
        return AddMesh(points, faces);
    }
    // The item of the face whose centroid lies on the point.
    static uint32_t FaceAt(MT_PMFaceExtend* tool, double x, double y, double z)
    {
        // Searches the tool's own map from item to face, so the item returned is the one a pick
        // must name; centroids match within 1e-9.
        for (const auto& [place, face] : tool->faces) {
            kglVector4 c;
            face->GetCenter(&c);
            if (std::hypot(c.x - x, c.y - y, c.z - z) < 1e-9)
                return place;
        }
        // ADD_FAILURE instead of an assertion lets the helper still return a value; 0 is returned
        // then.
        ADD_FAILURE() << "no face there";
        return 0;
    }
    void PickFace(MT_PMFaceExtend* tool, uint32_t place) { Pick(tool, Hit(tool, tool->target.leaf, place)); }
};

TEST_F(PMFaceExtendTest, Answers)
{
    auto* tool = New<MT_PMFaceExtend>();
    // Each message is sent with no argument; END comes last in the list, so the tool has ended
    // before its release.
    const std::pair<uint32_t, intptr_t> answers[] = {
        {MT_MSG_KIND, MT_KIND_POLYMESH}, {MT_MSG_START_MODE, 1}, {MT_MSG_CANCEL_INPUT, 1}, {MT_MSG_CODE_21, 0},
        {MT_MSG_COMMAND_SELECTION_LIST, 0}, {MT_MSG_TOOL_ID, 249}, {MT_MSG_END, 1}};
    for (const auto& [message, answer] : answers)
        EXPECT_EQ(tool->Send(message), answer) << message;
    kglMTParamArray params;
    tool->Send(MT_MSG_PARAMETERS, &params);
    ASSERT_EQ(params.count, 2);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(params.items[i].flags, 5u);
    tool->Release();
}

TEST_F(PMFaceExtendTest, TwoStackedCubesBecomeOneClosedBox)
{
    kglLeaf* cubes = AddStackedCubes();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cubes);
    MT_PMFaceExtend* tool = Attached<MT_PMFaceExtend>();
    // Attaching puts the mesh in selection mode 2 and offers the 12 faces of both cubes.
    EXPECT_EQ(mesh.nSelMode, 2);
    ASSERT_EQ(tool->faces.size(), 12u);

    // The first pick is the top of the lower cube, centroid (0.5, 0.5, 1); it is selected and held
    // as first.
    PickFace(tool, FaceAt(tool, 0.5, 0.5, 1));
    EXPECT_EQ(mesh.nSelFace, 1u);
    EXPECT_NE(tool->first, nullptr);
    PickFace(tool, FaceAt(tool, 0.5, 0.5, 2));

    // The second pick welds at once. Before it the two cubes hold 8 + 8 = 16 vertices, 12 + 12 =
    // 24 edges, 6 + 6 = 12 faces; after it, 12, 20 and 10.
    ExpectCounts(mesh, 12, 20, 10);
    EXPECT_EQ(MT_PMFaceExtend::drawOff, 1);
    // After the weld a further pick leaves no selection and no first face, and the map holds the
    // 10 faces left.
    PickFace(tool, 0);
    EXPECT_EQ(mesh.nSelFace, 0u);
    EXPECT_EQ(tool->first, nullptr);
    EXPECT_EQ(tool->faces.size(), 10u);
    kglFastMesh<kglLKLD_PM_WEdge*> borders;
    // No border edges: the result is closed.
    ASSERT_EQ(mesh.GetBorderEdges(&borders), 1);
    EXPECT_EQ(borders.GetCount(), 0u);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        EXPECT_FALSE(e->nFlags & PM_EDGE_SMOOTH);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        EXPECT_TRUE(v->nFlags & PM_VERT_SHARP);
    kglRecordingLorix display;
    kglSetLorix(&display);
    // A closed 1 x 1 x 3 box.
    EXPECT_NEAR(mesh.GetVolume(), 3.0, 1e-9);
    // No hot spot is drawn after the weld.
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW);
    EXPECT_TRUE(display.Primitives().empty());
    kglSetLorix(nullptr);
    tool->Send(MT_MSG_END);
    tool->Release();
}

TEST_F(PMFaceExtendTest, AfterTheFirstPickOnlyFacesWithAsManyCornersAreOffered)
{
    // A square pyramid beside a unit square.
    kglLeaf* leaf = AddMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0.5, 0.5, 1, 1},
                             {3, 0, 0, 1}, {4, 0, 0, 1}, {4, 1, 0, 1}, {3, 1, 0, 1}},
                            {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {5, 6, 7, 8}});
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(leaf);
    MT_PMFaceExtend* tool = Attached<MT_PMFaceExtend>();
    kglRecordingLorix display;
    kglSetLorix(&display);
    tool->Send(MT_MSG_DRAW);
    // Before any pick all six faces are drawn: the pyramid's base and four sides, and the separate
    // square.
    EXPECT_EQ(display.Primitives().size(), 6u);

    const uint32_t base = FaceAt(tool, 0.5, 0.5, 0);
    PickFace(tool, base);
    // The face itself is drawn selected; the triangles neither drawn nor taken.
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW);
    // After the pick only the picked base and the square, the one other face with four corners,
    // are drawn.
    EXPECT_EQ(display.Primitives().size(), 2u);
    for (const auto& [place, face] : tool->faces)
        EXPECT_EQ(tool->Offered(face), face->nLinks == 4 && place != base);
    PickFace(tool, base);
    // The triangle on (0,0,0), (1,0,0), (0.5,0.5,1) has centroid (0.5, 1/6, 1/3). Neither pick
    // yields a second face, so the mesh keeps 9, 12, 6: the pyramid's 5, 8, 5 plus the square's 4,
    // 4, 1.
    PickFace(tool, FaceAt(tool, 0.5, 1.0 / 6, 1.0 / 3));
    EXPECT_EQ(tool->second, nullptr);
    ExpectCounts(mesh, 9, 12, 6);
    kglSetLorix(nullptr);

    // The five names from index 3 of the hit record for item 4 give the label of that face.
    const char16_t* text = reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_HANDLE_TEXT, Hit(tool, leaf, 4).data() + 3, 5));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"Face4");
    tool->Send(MT_MSG_END);
    tool->Release();
}

TEST_F(PMFaceExtendTest, AMeshOfTwoFacesIsLeftAsItIs)
{
    kglLeaf* leaf = AddMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1},
                             {1, 1, 1, 1}, {0, 1, 1, 1}},
                            {{0, 1, 2, 3}, {4, 7, 6, 5}});
    // Bytes of the mesh before the tool, to check it comes back unchanged.
    const Bytes bytes = Pmsh(*kglPolyMeshOf(leaf));
    MT_PMFaceExtend* tool = Attached<MT_PMFaceExtend>();
    PickFace(tool, 0);
    PickFace(tool, 1);
    // One message box, and after END the mesh has the same bytes as before.
    EXPECT_EQ(server.boxes, std::vector<std::u16string>{u"Too few faces"});
    tool->Send(MT_MSG_END);
    EXPECT_EQ(Pmsh(*kglPolyMeshOf(leaf)), bytes);
    tool->Release();
}

TEST_F(PMFaceExtendTest, AWeldThatFailsPutsTheMeshBack)
{
    std::vector<kglVector4> points;
    std::vector<std::vector<int>> faces;
    AddCubes({0, 2}, points, faces);
    // A triangle with a corner the rebuild refuses.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Points 16 to 18 follow the two cubes' 16.
    points.insert(points.end(), {{5, 0, 0, 1}, {6, 0, 0, 1}, {5, nan, 0, 1}});
    faces.push_back({16, 17, 18});
    kglLeaf* leaf = AddMesh(points, faces);
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(leaf);
    const Bytes bytes = Pmsh(mesh);
    MT_PMFaceExtend* tool = Attached<MT_PMFaceExtend>();
    PickFace(tool, FaceAt(tool, 0.5, 0.5, 1));
    // The second face is set on the tool directly and announced with CHANGED instead of being
    // picked; the weld answers 0.
    tool->second = tool->faces.at(FaceAt(tool, 0.5, 0.5, 2));
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMFaceExtend::SECOND), 0);
    EXPECT_EQ(server.boxes, std::vector<std::u16string>{u"Weld failed"});
    EXPECT_EQ(Pmsh(mesh), bytes);
    EXPECT_EQ(tool->first, nullptr);
    // 13 faces, both cubes' 12 plus the triangle, and the first pick is dropped.
    EXPECT_EQ(tool->faces.size(), 13u);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    tool->Send(MT_MSG_END);
    tool->Release();
}

TEST_F(PMFaceExtendTest, AHistoryResultIsWeldedInACopyOnlyWhenTheUserAgrees)
{
    kglLeaf* cubes = AddStackedCubes();
    auto* maker = New<MT_PMFaceExtend>();
    // With a producer set on the leaf, the tool asks before it edits that leaf.
    cubes->producer = maker;
    const Bytes bytes = Pmsh(*kglPolyMeshOf(cubes));

    auto* tool = New<MT_PMFaceExtend>();
    ExpectCopyDeclined(tool, cubes);
    // Declined, the tool offers no faces.
    EXPECT_TRUE(tool->faces.empty());

    ASSERT_NO_FATAL_FAILURE(ExpectCopyAgreed(tool, cubes));
    // Agreed, the tool's target is a new leaf: the weld happens there and the original keeps its
    // bytes.
    ASSERT_NE(tool->target.leaf, cubes);
    PickFace(tool, FaceAt(tool, 0.5, 0.5, 1));
    PickFace(tool, FaceAt(tool, 0.5, 0.5, 2));
    ExpectCounts(*tool->target.mesh, 12, 20, 10);
    EXPECT_EQ(Pmsh(*kglPolyMeshOf(cubes)), bytes);
    tool->Send(MT_MSG_END);
    tool->Release();
    // The producer is cleared before its tool is released.
    cubes->producer = nullptr;
    maker->Release();
}

TEST_F(PMFaceExtendTest, TheWeldIsOneUndoStepThatUndoRestoresByteForByte)
{
    kglMeshTestUndo store(world);
    kglLeaf* cubes = AddStackedCubes();
    const Bytes before = Pmsh(*kglPolyMeshOf(cubes));
    // One snapshot before the tool starts and one after the weld; one Undo goes back to the first,
    // and a second has nothing left.
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    MT_PMFaceExtend* tool = Attached<MT_PMFaceExtend>();
    PickFace(tool, FaceAt(tool, 0.5, 0.5, 1));
    PickFace(tool, FaceAt(tool, 0.5, 0.5, 2));
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    tool->Send(MT_MSG_END);
    tool->Release();
    ASSERT_EQ(store->Undo(), 1);
    // After Undo the world still holds one child, compared with the state before by its bytes.
    ASSERT_EQ(world.GetRootGroup()->GetChildCount(), 1u);
    EXPECT_EQ(Pmsh(*kglPolyMeshOf(world.GetRootGroup()->children[0])), before);
    EXPECT_EQ(store->Undo(), 0);
}

}  // namespace
