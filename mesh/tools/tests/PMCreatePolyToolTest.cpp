// The polygon creation tools: the one-face polygon through its point list with the selection
// bytes of the model file, and faces entered corner by corner into a mesh with closing, list
// input, cancelling and welding onto the faces there are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "mesh/tools/MT_PMCreatePoly.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/FF_Native.h"
#include "scene/kglWorldSave.h"

namespace {

class CreatePolyTest : public MeshToolTest {
protected:
    void SetUp() override
    {
        MeshToolTest::SetUp();
        // back gets its own server, so tools imported by Load attach to back and not to the main
        // world.
        back.modelingServer = &backServer;
    }
    MT_PMCreatePoly* StartPoly(std::initializer_list<kglVector4> points = {})
    {
        // Appending to the history puts the tool into a world save, which is why SaveAndLoad finds
        // exactly one tool in back.history.
        auto* tool = New<MT_PMCreatePoly>();
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        world.history.Append(tool);
        for (const kglVector4& p : points)
            AddPoint(tool, p);
        return tool;
    }
    // The page inserts a point after the last and the user places it.
    static void AddPoint(MT_PMCreatePoly* tool, const kglVector4& p)
    {
        // An index equal to the count inserts after the last point. Insertion copies the last
        // point, and the copy is then overwritten with p before MT_MSG_CHANGED rebuilds the face.
        tool->params[0].currentIndex = int32_t(tool->points.GetCount());
        ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM, 0), 1);
        tool->points[tool->points.GetCount() - 1] = p;
        tool->Send(MT_MSG_CHANGED, 0);
    }
    static std::vector<unsigned char> Selection(const MT_PMCreatePoly* tool)
    {
        return std::vector<unsigned char>(tool->selected.begin(), tool->selected.end());
    }
    std::string WriteData(MT_PMCreatePoly* tool)
    {
        const std::string path = folder / "ldat";
        kglStream* out = kglStreamOpen(kglWide(path).c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
        EXPECT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
        kglStreamClose(out);
        return path;
    }
    static intptr_t ReadData(MT_PMCreatePoly* tool, const std::string& path)
    {
        kglStream* in = kglStreamOpen(kglWide(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        const intptr_t read = tool->Send(MT_MSG_LOAD_DATA, in);
        kglStreamClose(in);
        return read;
    }
    // The world saved, then read into back as a user opens the file; the reader's answer.
    int SaveAndLoad(const std::string& path)
    {
        EXPECT_EQ(kglSaveWorldFile(&world, kglWide(path).c_str(), 0), 1);
        return Load(path);
    }
    int Load(const std::string& path)
    {
        kglStream* stream = kglStreamOpen(kglWide(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        // A stream that failed to open counts as a read of 0, with no import attempted.
        const int read = stream ? FF_Native::Import(back.GetRootGroup(), stream) : 0;
        kglStreamClose(stream);
        return read;
    }

    kglTestFolder folder;
    kglWorld back;
    kglMeshTestServer backServer{&back};
};

class FaceCreateTest : public MeshToolTest {
protected:
    void SetUp() override
    {
        MeshToolTest::SetUp();
        // Each test starts with a unit quad as the current mesh, so a new tool lists the quad's
        // four corners before anything is entered.
        quad = AddLeaf(MT_KIND_POLYMESH);
        kglTestUnitQuad(*kglPolyMeshOf(quad));
        server.SetCurrentNode(quad);
        tool = New<MT_PMFaceCreate>();
        ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
    }
    void TearDown() override
    {
        tool->Release();
        MeshToolTest::TearDown();
    }
    // A corner entered: the page inserts it at the current index, sets it and moves on.
    intptr_t Enter(const kglVector4& p)
    {
        const int32_t at = int32_t(tool->corners.GetCount());
        tool->params[0].currentIndex = at;
        EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM, 0), 1);
        tool->corners[uint32_t(at)] = p;
        const intptr_t answer = tool->Send(MT_MSG_CHANGED, 0);
        // After each corner the current index moves past it, as the page does when the user moves
        // on.
        tool->params[0].currentIndex++;
        return answer;
    }
    kglLKLD_PolyMesh& Mesh() { return *kglPolyMeshOf(quad); }

    kglLeaf* quad = nullptr;
    MT_PMFaceCreate* tool = nullptr;
};

}  // namespace

TEST_F(CreatePolyTest, TheFaceFollowsThePointsInOrder)
{
    auto* tool = StartPoly();
    kglLKLD_PolyMesh& mesh = *tool->mesh;
    const struct {
        kglVector4 point;
        uint32_t vertices, faces;
    } steps[] = {{{0, 0, 0, 1}, 0, 0}, {{1, 0, 0, 1}, 0, 0}, {{1, 1, 0, 1}, 3, 1}, {{0, 1, 0, 1}, 4, 1}};
    for (const auto& step : steps) {
        AddPoint(tool, step.point);
        ExpectCounts(mesh, step.vertices, step.vertices, step.faces);
    }
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    // The corners in the list's order.
    std::vector<kglLKLD_PM_WVert*> corners;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    ASSERT_EQ(kglTestFaces(mesh)[0]->GetVerts(&verts, 0), 1);
    const double expected[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The face may list its corners from any start and in either direction. The search finds (0,0)
    // first, then the direction is chosen: for example, with verts (1,1),(0,1),(0,0),(1,0), start
    // is 2 and the next vertex has x 1, so the step is 1.
    const uint32_t start = std::find_if(verts.begin(), verts.end(), [](kglLKLD_PM_WVert* v) {
                               return v->vPos[0] == 0 && v->vPos[1] == 0;
                           }) - verts.begin();
    // A step of 3 means going backwards round the four corners.
    const int step = verts[(start + 1) % 4]->vPos[0] == 1 ? 1 : 3;
    for (uint32_t i = 0; i < 4; i++) {
        const kglLKLD_PM_WVert* v = verts[(start + i * step) % 4];
        EXPECT_EQ(v->vPos[0], expected[i][0]);
        EXPECT_EQ(v->vPos[1], expected[i][1]);
    }
    // The new leaf is the tool's, in the document under the tool's name.
    EXPECT_EQ(tool->resultLeaf->producer, tool);
    EXPECT_EQ(Children(), 1u);
}

TEST_F(CreatePolyTest, InsertionCopiesTheLastPointWhereverItGoes)
{
    auto* tool = StartPoly();
    tool->params[0].currentIndex = 0;
    // Inserting into an empty list gives the point (0,0,0,1).
    ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM, 0), 1);
    EXPECT_EQ(tool->points[0], (kglVector4{0, 0, 0, 1}));
    tool->points[0] = {5, 6, 7, 1};
    tool->Send(MT_MSG_SELECT_ITEM, 0);
    tool->params[0].currentIndex = 0;
    // This inserts at index 0 again, but the new point is a copy of the last point, (5,6,7,1). Its
    // selection byte is 0 and the selected byte moves to index 1.
    ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM, 0), 1);
    ASSERT_EQ(tool->points.GetCount(), 2u);
    EXPECT_EQ(tool->points[0], (kglVector4{5, 6, 7, 1}));
    EXPECT_EQ(Selection(tool), (std::vector<unsigned char>{0, 1}));
    // Deleting answers 0 and keeps bytes and points in step.
    tool->params[0].currentIndex = 0;
    // Deleting answers 0 and removes one point together with its selection byte.
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM, 0), 0);
    EXPECT_EQ(tool->points.GetCount(), 1u);
    EXPECT_EQ(Selection(tool), (std::vector<unsigned char>{1}));
}

TEST_F(CreatePolyTest, RangesSelectEitherWayUpToTheLastPoint)
{
    auto* tool = StartPoly({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}, {5, 0, 0, 1}, {6, 0, 0, 1}});
    const struct {
        int32_t current;
        intptr_t end;
        std::vector<unsigned char> selection;
    } cases[] = {{5, 2, {0, 0, 1, 1, 1, 1, 0}}, {4, 99, {0, 0, 0, 0, 1, 1, 1}}, {0, 0, {1, 0, 0, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        tool->params[0].currentIndex = c.current;
        tool->Send(MT_MSG_SELECT_ITEM_RANGE, 0, c.end);
        EXPECT_EQ(Selection(tool), c.selection);
    }
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT, 0), 1);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_INDEX, 6), 1);
    // Seven points make 0 to 6 valid indices, so 7 is not one.
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_INDEX, 7), 0);
    kglFastMesh<kglVector4*> moved;
    tool->Send(MT_MSG_COLLECT_SELECTED_POINTS, &moved);
    ASSERT_EQ(moved.GetCount(), 1u);
    // The collected pointers point into the tool's own list, so moving them moves the points.
    EXPECT_EQ(moved[0], &tool->points[0]);
}

TEST_F(CreatePolyTest, AnswersOfTheTool)
{
    auto* tool = StartPoly({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}});
    const struct {
        uint32_t message;
        intptr_t answer;
    } answers[] = {{MT_MSG_KIND, 8},          {MT_MSG_START_MODE, 2},         {MT_MSG_CODE_21, 0},
                   {MT_MSG_POINTS_EDITED, 0}, {MT_MSG_SELECTION_LIST, -1},    {MT_MSG_TOOL_ID, 85},
                   {MT_MSG_NO_MENU, 1},       {MT_MSG_COPY_MATRIX, 1}};
    for (const auto& a : answers)
        EXPECT_EQ(tool->Send(a.message), a.answer) << a.message;
    // A handle names its point; other parameters and items none.
    kglLorix lorix;
    // Only the last word changes: index 2 exists among the three points, while 3 does not, so that
    // hit answers 0 and leaves at at zero.
    for (uint32_t item : {2u, 3u}) {
        const uint32_t words[] = {5, 0, 0, 1, 0, 0, 0, item};
        kglHitRecord hit(words, lorix);
        kglVector4 at{};
        EXPECT_EQ(tool->Send(MT_MSG_GET_POINT, &hit, &at), item == 2);
        EXPECT_EQ(at, (item == 2 ? kglVector4{1, 1, 0, 1} : kglVector4{}));
    }
}

TEST_F(CreatePolyTest, NoPointsLeaveTheMeshEmptyAndAnswerZero)
{
    auto* tool = StartPoly({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}});
    // With the list emptied, the rebuild answers 0 and the mesh loses everything built before.
    tool->points.Clear();
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 0), 0);
    ExpectCounts(*tool->mesh, 0, 0, 0);
}

TEST_F(CreatePolyTest, TheSelectionBytesGoIntoTheModelFile)
{
    auto* tool = StartPoly({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}});
    tool->params[0].currentIndex = 1;
    tool->Send(MT_MSG_SELECT_ITEM, 0);
    const std::string path = WriteData(tool);
    EXPECT_EQ(std::filesystem::file_size(path), 8u);
    auto* other = StartPoly();
    // The tool reading the file has no points yet, yet it still takes all four bytes, so the
    // selection is read apart from the point list.
    EXPECT_EQ(ReadData(other, path), 1);
    EXPECT_EQ(Selection(other), (std::vector<unsigned char>{0, 1, 0, 0}));
}

TEST_F(CreatePolyTest, ACountBeyondTheBytesLeftFailsTheReadAndKeepsTheSelection)
{
    auto* tool = StartPoly({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}});
    tool->Send(MT_MSG_SELECT_ALL_ITEMS, 0);
    // Each count lies past the four bytes that follow it: 5 is one too many, -1 is negative and
    // 0x7fffffff is huge. Each read must fail and leave the earlier all-selected bytes as they
    // were.
    for (int32_t count : {5, -1, 0x7fffffff}) {
        const std::string path = folder / "short";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&count), 4).write("\1\1\1\1", 4);
        EXPECT_EQ(ReadData(tool, path), 0) << count;
        EXPECT_EQ(Selection(tool), (std::vector<unsigned char>{1, 1, 1}));
    }
}

TEST_F(CreatePolyTest, AReloadRebuildsTheFaceAndABadCountLeavesTheDocumentUnchanged)
{
    auto* tool = StartPoly({{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {0, 1, 0, 1}});
    tool->params[0].currentIndex = 2;
    tool->Send(MT_MSG_SELECT_ITEM, 0);
    const std::string path = folder / "poly.ord";
    ASSERT_EQ(SaveAndLoad(path), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* loaded = dynamic_cast<MT_PMCreatePoly*>(back.history[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Selection(loaded), (std::vector<unsigned char>{0, 0, 1, 0}));
    ExpectCounts(*loaded->mesh, 4, 4, 1);
    // A distance of 0 shows a vertex rebuilt exactly at the (2,1) corner, so the coordinates
    // survived the round trip.
    EXPECT_EQ(Nearest(*loaded->mesh, 2, 1, 0), 0);

    // The count of four selection bytes raised past what the chunk holds.
    std::ifstream saved(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(saved)), {});
    // The search for the tool's data chunk starts after the first "act " tag, so an earlier "ldat"
    // does not match.
    const size_t ldat = bytes.find("ldat", bytes.find("act "));
    ASSERT_NE(ldat, std::string::npos);
    ASSERT_EQ(bytes[ldat + 8], 4);
    // Byte 8 past the tag is checked to hold 4. Writing 1 two bytes further up puts a bit high in
    // the count, so it claims far more bytes than the chunk holds.
    bytes[ldat + 10] = 1;
    const std::string bad = folder / "bad.ord";
    std::ofstream(bad, std::ios::binary) << bytes;
    kglWorld fresh;
    kglMeshTestServer freshServer{&fresh};
    fresh.modelingServer = &freshServer;
    kglStream* stream = kglStreamOpen(kglWide(bad).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    // The whole import is refused: the fresh world gets neither a leaf nor a history entry, rather
    // than a partly read document.
    EXPECT_EQ(FF_Native::Import(fresh.GetRootGroup(), stream), 0);
    kglStreamClose(stream);
    EXPECT_EQ(fresh.GetRootGroup()->GetChildCount(), 0);
    EXPECT_EQ(fresh.history.GetCount(), 0u);
}

TEST_F(FaceCreateTest, AFaceOnAnEdgeOfTheMeshWeldsToIt)
{
    // The quad's four corners come first in the list, and entered corners start at index 4.
    EXPECT_EQ(tool->firstEntered, 4u);
    for (const kglVector4& p : {kglVector4{1, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {1, 1, 0, 1}})
        Enter(p);
    tool->Send(MT_MSG_LIST_INPUT_END, 0, 0);
    // The new square shares the corners at x 1 with the quad: 4 + 2 vertices, 4 + 3 edges, and one
    // edge with a face on both sides.
    ExpectCounts(Mesh(), 6, 7, 2);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
    // One side shared by both.
    const std::vector<kglLKLD_PM_WEdge*> edges = kglTestEdges(Mesh());
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](kglLKLD_PM_WEdge* e) { return e->HasBothFaces(); }), 1);
    // The corners listed again: both faces, nothing entered.
    EXPECT_EQ(tool->firstEntered, 8u);
    EXPECT_EQ(tool->corners.GetCount(), 8u);
}

TEST_F(FaceCreateTest, AClickInsideTheWeldDistanceOfTheFirstCornerClosesTheFace)
{
    const double weld = tool->weldDistance;
    const struct {
        double gap;
        uint32_t faces;
    } cases[] = {{weld, 1}, {weld * 0.99, 2}};
    for (const auto& c : cases) {
        for (const kglVector4& p : {kglVector4{0, 2, 0, 1}, {1, 2, 0, 1}, {1, 3, 0, 1}, {c.gap, 2, 0, 1}})
            EXPECT_EQ(Enter(p), 1);
        EXPECT_EQ(Mesh().nFaces, c.faces) << c.gap;
        // Cancelling drops the unfinished corners of the first case; it leaves the face closed in
        // the second.
        tool->Send(MT_MSG_CANCEL_INPUT);
    }
    // The closing corner became the first: a triangle apart from the quad.
    ExpectCounts(Mesh(), 7, 7, 2);
    EXPECT_EQ(Mesh().CheckConsistency(0), 1);
}

TEST_F(FaceCreateTest, ListInputSnapsToPointsAndCancellingRestoresEverything)
{
    world.snap.flags = SNAP_GRID;
    tool->Send(MT_MSG_LIST_INPUT_BEGIN, 0, 0);
    EXPECT_EQ(world.snap.flags, SNAP_GRID | SNAP_OBJECT_POINTS);
    EXPECT_EQ(world.snap.points.GetCount(), 4u);
    Enter({3, 0, 0, 1});
    Enter({4, 0, 0, 1});
    Enter({4, 1, 0, 1});
    EXPECT_EQ(world.snap.points.GetCount(), 7u);
    // Cancelling gives back the old snap flags, the quad's four corners and the index just after
    // them, and adds nothing to the mesh.
    EXPECT_EQ(tool->Send(MT_MSG_CANCEL_INPUT), 2);
    EXPECT_EQ(world.snap.flags, SNAP_GRID);
    ExpectCounts(Mesh(), 4, 4, 1);
    EXPECT_EQ(tool->corners.GetCount(), 4u);
    EXPECT_EQ(tool->params[0].currentIndex, 4);
    // An end after the cancel finds no corners and leaves the flags alone.
    world.snap.flags = SNAP_SEGMENTS;
    tool->Send(MT_MSG_LIST_INPUT_END, 0, 0);
    EXPECT_EQ(world.snap.flags, SNAP_SEGMENTS);
    ExpectCounts(Mesh(), 4, 4, 1);
}

TEST_F(FaceCreateTest, AListEndWithTwoCornersKeepsThemForTheNextInput)
{
    Enter({3, 0, 0, 1});
    Enter({4, 0, 0, 1});
    tool->Send(MT_MSG_LIST_INPUT_END, 0, 0);
    // Two corners make no face, so they stay after the quad's four for the next input: 6 in all.
    EXPECT_EQ(Mesh().nFaces, 1u);
    EXPECT_EQ(tool->corners.GetCount(), 6u);
}

TEST_F(FaceCreateTest, ACloseWithWeldZeroKeepsTheMeshConnectedAndABadCornerAddsNothing)
{
    kglLeaf* cube = AddCube();
    MT_PMFaceCreate* onCube = New<MT_PMFaceCreate>();
    ASSERT_EQ(onCube->Send(MT_MSG_ATTACH, &server, 0), 1);
    // With a weld distance of 0 nothing snaps onto the cube. The triangle therefore adds 3
    // vertices, 3 edges and 1 face to 8, 12 and 6.
    onCube->weldDistance = 0;
    // The swap lets Enter drive the cube's tool. Swapping back below returns the quad's tool to
    // TearDown, which releases it.
    std::swap(tool, onCube);
    Enter({3, 0, 0, 1});
    Enter({4, 0, 0, 1});
    Enter({4, 1, 0, 1});
    tool->Send(MT_MSG_LIST_INPUT_END, 0, 0);
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(cube);
    ExpectCounts(mesh, 11, 15, 7);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    Enter({5, 0, 0, 1});
    Enter({6, 0, 0, 1});
    // A corner that is not a number makes the whole second face fail, so the counts stay at the
    // first face's.
    Enter({NAN, 1, 0, 1});
    tool->Send(MT_MSG_LIST_INPUT_END, 0, 0);
    ExpectCounts(mesh, 11, 15, 7);
    std::swap(tool, onCube);
    onCube->Release();
}

TEST_F(FaceCreateTest, TheExistingCornersStayOutOfReachOfTheList)
{
    tool->params[0].currentIndex = 1;
    // Index 1 is one of the quad's own corners, so deleting it is refused. The insert still adds
    // its copy of the last corner after them, at index 4.
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM, 0), 0);
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM, 0), 1);
    EXPECT_EQ(tool->corners.GetCount(), 5u);
    EXPECT_EQ(tool->corners[4], tool->corners[3]);
    tool->params[0].currentIndex = 4;
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM, 0), 1);
    tool->params[0].currentIndex = -1;
    // A negative index inserts nothing and answers 0.
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM, 0), 0);
    EXPECT_EQ(tool->corners.GetCount(), 4u);
}

TEST_F(FaceCreateTest, WithoutAMeshCurrentTheFacesGoIntoANewOne)
{
    server.SetCurrentNode(nullptr);
    MT_PMFaceCreate* fresh = New<MT_PMFaceCreate>();
    ASSERT_EQ(fresh->Send(MT_MSG_ATTACH, &server, 0), 1);
    // With no current node, attaching makes a new leaf with no producer and an empty corner list.
    EXPECT_NE(fresh->leaf, quad);
    EXPECT_EQ(fresh->leaf->producer, nullptr);
    EXPECT_EQ(fresh->corners.GetCount(), 0u);
    EXPECT_EQ(Children(), 2u);
    EXPECT_NEAR(fresh->weldDistance, 0.01, 1e-12);
    fresh->Release();
    // A model file naming the tool with a result hands it a leaf: it keeps no history, so refuses.
    MT_PMFaceCreate* read = New<MT_PMFaceCreate>();
    // Attaching with a leaf answers 0 and makes no new child.
    EXPECT_EQ(read->Send(MT_MSG_ATTACH, &server, quad), 0);
    EXPECT_EQ(Children(), 2u);
    read->Release();
}
