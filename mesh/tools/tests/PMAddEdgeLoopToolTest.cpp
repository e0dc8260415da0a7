// The add-edge-loop tool: the edges it offers, the loop across closed and open strips at the
// ray's spot, the rebuild from the working copy, failures put right, and the object leaving the
// document under the running tool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "mesh/tools/MT_PMAddEdgeLoop.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/kglApplication.h"
#include "scene/kglUndoStore.h"

namespace {

using Ray = kglPickRay;

// The server whose edit mode the tool switches and gives back.
class LoopServer final : public kglMeshTestServer {
public:
    using kglMeshTestServer::kglMeshTestServer;
    int GetPickMode() override { return mode; }
    int SetPickMode(int m) override
    {
        modes.push_back(m);
        return std::exchange(mode, m);
    }
    int mode = 2;
    std::vector<int> modes;  // every mode set, in order
};

// The application's message boxes, by text id.
class BoxApplication final : public kglApplication {
public:
    int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) override
    {
        boxes.push_back({text ? text : u"", caption ? caption : u""});
        return 1;
    }
    std::vector<std::pair<std::u16string, std::u16string>> boxes;
};

const char16_t* LoopTexts(uint32_t id)
{
    switch (id) {
        case 19755: return u"No loop";
        case 1322: return u"Error";
        default: return kglMeshToolTestTexts(id);
    }
}

const std::vector<kglVector4> kTubePoints = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1},
                                             {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}};
const std::vector<std::vector<int>> kTubeSides = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

class PMAddEdgeLoopTest : public MeshToolTest {
protected:
    void SetUp() override
    {
        MeshToolTest::SetUp();
        kglSetTextLoader(LoopTexts);
        kglSetApplication(&app);
        world.modelingServer = &loopServer;
    }
    void TearDown() override
    {
        if (tool)
            tool->Release();
        kglSetApplication(nullptr);
        MeshToolTest::TearDown();
    }
    MT_PMAddEdgeLoop* Attach() { return tool = Attached<MT_PMAddEdgeLoop>(); }
    // Picks the first offered edge that the test accepts, as the page does: its place becomes
    // the current index, then the select message.
    template <class Accept>
    kglLKLD_PM_WEdge* PickEdge(Accept accept)
    {
        for (uint32_t i = 0; i < tool->candidates.GetCount(); i++) {
            if (accept(tool->candidates[i])) {
                tool->param.currentIndex = int32_t(i);
                EXPECT_EQ(tool->Send(MT_MSG_SELECT_ITEM), 0);
                return tool->startEdge;
            }
        }
        ADD_FAILURE() << "no such edge offered";
        return nullptr;
    }
    static bool Vertical(kglLKLD_PM_WEdge* e) { return e->pHeadVert->vPos[2] != e->pTailVert->vPos[2]; }
    static bool AlongX(kglLKLD_PM_WEdge* e) { return e->pHeadVert->vPos[0] != e->pTailVert->vPos[0]; }
    static bool Latitude(kglLKLD_PM_WEdge* e) { return e->pHeadVert->vPos[2] == e->pTailVert->vPos[2]; }
    // An edge across the strip at the x.
    static bool Rung(kglLKLD_PM_WEdge* e, double x) { return !AlongX(e) && e->pHeadVert->vPos[0] == x; }
    // A ray across the start edge's line at the height, from the front.
    static Ray Across(kglLKLD_PM_WEdge* e, double z)
    {
        return {0, 0, {e->pHeadVert->vPos[0], e->pHeadVert->vPos[1] - 5, z, 1}, {0, 1, 0, 0}};
    }
    intptr_t Move(uint32_t message, const Ray& ray) { return tool->Send(message, 0, &ray); }
    // The heights of the vertices that are neither at the bottom nor at the top.
    static std::vector<double> MiddleHeights(kglLKLD_PolyMesh& mesh)
    {
        std::vector<double> heights;
        for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
            if (v->vPos[2] != 0 && v->vPos[2] != 1)
                heights.push_back(v->vPos[2]);
        return heights;
    }

    LoopServer loopServer{&world};
    BoxApplication app;
    MT_PMAddEdgeLoop* tool = nullptr;
};

TEST_F(PMAddEdgeLoopTest, TheLoopRunsRoundTheFourSidesOfACubeOnceHoweverOftenTheMouseMoves)
{
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(AddCube());
    Attach();
    EXPECT_EQ(loopServer.mode, 1);
    EXPECT_EQ(tool->candidates.GetCount(), 12u);
    EXPECT_EQ(tool->workingCopy->nSelMode, 1);
    kglLKLD_PM_WEdge* start = PickEdge(Vertical);
    ASSERT_NE(start, nullptr);
    // Before any move the object is still the cube.
    ExpectCounts(mesh, 8, 12, 6);

    EXPECT_EQ(Move(MT_MSG_CHANGING, Across(start, 0.7)), 1);
    EXPECT_EQ(Move(MT_MSG_CHANGED, Across(start, 0.3)), 1);
    ExpectCounts(mesh, 12, 20, 10);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    const std::vector<double> heights = MiddleHeights(mesh);
    ASSERT_EQ(heights.size(), 4u);
    for (double z : heights)
        EXPECT_NEAR(z, 0.3, 1e-12);
    EXPECT_NEAR(tool->loopPoint.z, 0.3, 1e-12);
    // The copy the loop is rebuilt from stays the cube, only its start edge marked.
    ExpectCounts(*tool->workingCopy, 8, 12, 6);
    EXPECT_EQ(tool->workingCopy->nSelEdge, 1u);

    EXPECT_EQ(tool->Send(MT_MSG_END), 1);
    EXPECT_EQ(loopServer.modes, (std::vector<int>{1, 2}));
    ExpectCounts(mesh, 12, 20, 10);
}

// Each row: the ray's height across an upright start edge, and where the loop crosses it
// (measured from the edge's head).
TEST_F(PMAddEdgeLoopTest, TheLoopCrossesTheStartEdgeNearestTheRayKeepingClearOfItsEnds)
{
    const struct {
        const char* name;
        double height;  // NaN: a ray parallel to the edge
        double position;
    } cases[] = {
        {"middle", 0.3, 0.3}, {"below the head", -1, 0.05},  {"past the tail", 5, 0.95},
        {"at 0.95", 0.95, 0.95}, {"at the head", 0, 0.05}, {"parallel", NAN, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(AddCube());
        Attach();
        kglLKLD_PM_WEdge* start = PickEdge(Vertical);
        ASSERT_NE(start, nullptr);
        Ray ray = Across(start, 0.5);
        // Measured from the head, whichever way the edge runs.
        const double towardsTail = start->pTailVert->vPos[2] - start->pHeadVert->vPos[2];
        if (std::isnan(c.height))
            ray.direction = {0, 0, 1, 0};
        else
            ray.origin.z = start->pHeadVert->vPos[2] + towardsTail * c.height;
        EXPECT_EQ(Move(MT_MSG_CHANGED, ray), 1);
        const double* head = start->pHeadVert->vPos;
        EXPECT_NEAR(std::abs(tool->loopPoint.z - head[2]), c.position, 1e-12);
        EXPECT_NEAR(Nearest(mesh, tool->loopPoint.x, tool->loopPoint.y, tool->loopPoint.z), 0.0, 1e-12);
        ExpectCounts(mesh, 12, 20, 10);
        tool->Send(MT_MSG_END);
        tool->Release();
        tool = nullptr;
    }
}

// Each row: a mesh, the start edge, and the counts with the loop in.
TEST_F(PMAddEdgeLoopTest, TheLoopClosesRoundARingAndRunsFromBorderToBorderAcrossAStrip)
{
    const struct {
        const char* name;
        bool tube;
        bool (*start)(kglLKLD_PM_WEdge*);
        uint32_t v, e, f;
    } cases[] = {
        {"tube", true, Vertical, 12, 20, 8},
        {"strip, inner rung", false, [](kglLKLD_PM_WEdge* e) { return Rung(e, 1); }, 12, 17, 6},
        {"strip, end rung", false, [](kglLKLD_PM_WEdge* e) { return Rung(e, 3); }, 12, 17, 6},
        {"strip, rail", false, AlongX, 10, 13, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* built = c.tube ? AddMesh(kTubePoints, kTubeSides)
                                : AddCurrent([](kglLKLD_PolyMesh& m) { kglTestQuadStrip(m, 3); });
        kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(built);
        Attach();
        kglLKLD_PM_WEdge* start = PickEdge(c.start);
        ASSERT_NE(start, nullptr);
        const double* a = start->pHeadVert->vPos;
        EXPECT_EQ(Move(MT_MSG_CHANGED, Ray{0, 0, {a[0], a[1], a[2] - 5, 1}, {0, 0, 1, 0}}), 1);
        ExpectCounts(mesh, c.v, c.e, c.f);
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
        tool->Release();
        tool = nullptr;
    }
}

// Each row: the start edge on a sphere of 8 meridians and 6 bands (quadrilaterals between the
// triangle fans at the poles), and the counts with the loop in.
TEST_F(PMAddEdgeLoopTest, OnASphereTheLoopRunsRoundABandOrFromFanToFan)
{
    const struct {
        const char* name;
        bool (*start)(kglLKLD_PM_WEdge*);
        uint32_t v, e, f;
    } cases[] = {
        {"along a meridian", [](kglLKLD_PM_WEdge* e) { return !Latitude(e); }, 50, 104, 56},
        {"along a ring", Latitude, 47, 97, 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglFastMesh<kglVector4> points;
        kglFastMesh<unsigned int> indices, sizes;
        kglTestUVSphere(8, 6, points, indices, sizes);
        kglLeaf* leaf = AddLeaf(MT_KIND_POLYMESH);
        kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(leaf);
        ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
        ExpectCounts(mesh, 42, 88, 48);
        loopServer.SetCurrentNode(leaf);
        Attach();
        // The edges touching the fans are not offered: 8 x 4 meridian pieces and 3 rings.
        EXPECT_EQ(tool->candidates.GetCount(), 56u);
        kglLKLD_PM_WEdge* start = PickEdge(c.start);
        ASSERT_NE(start, nullptr);
        const double* a = start->pHeadVert->vPos;
        EXPECT_EQ(Move(MT_MSG_CHANGED, Ray{0, 0, {2 * a[0], 2 * a[1], 2 * a[2], 1}, {-a[0], -a[1], -a[2], 0}}), 1);
        ExpectCounts(mesh, c.v, c.e, c.f);
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
        tool->Release();
        tool = nullptr;
    }
}

// Each row: what stands beside a unit quad, and the quad's edges still offered (along x: the
// bottom and top; across: the left side).
TEST_F(PMAddEdgeLoopTest, OnlyEdgesBetweenSoundQuadrilateralsAreOffered)
{
    const struct {
        const char* name;
        std::vector<std::vector<int>> faces;
        bool dangling;  // a loose edge inside the right-hand face makes it four-sided
        uint32_t alongX, across;
    } cases[] = {
        {"triangle and pentagon", {{0, 1, 2, 3}, {1, 4, 2}, {5, 0, 3, 7, 6}}, false, 2, 0},
        {"triangle", {{0, 1, 2, 3}, {1, 4, 2}}, false, 2, 1},
        {"triangle with a loose edge", {{0, 1, 2, 3}, {1, 4, 2}}, true, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* leaf = AddLeaf(MT_KIND_POLYMESH);
        kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(leaf);
        kglTestBuildPolyMesh(mesh,
                             {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {2, 0.5, 0, 1},
                              {-1, 0, 0, 1}, {-1.5, 0.5, 0, 1}, {-1, 1, 0, 1}},
                             c.faces);
        if (c.dangling) {
            kglLKLD_PM_WFace* triangle = kglTestFaces(mesh)[1];
            kglLKLD_PM_WVert* tip = nullptr;
            for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
                tip = v->vPos[0] == 2 ? v : tip;
            kglLKLD_PM_WEdge* loose = nullptr;
            kglLKLD_PM_WVert* end = nullptr;
            ASSERT_EQ(mesh.MakeEdgeVert(triangle, tip, {1.5, 0.5, 0, 1}, &loose, &end), 1);
            ASSERT_EQ(triangle->nLinks, 4u);
        }
        loopServer.SetCurrentNode(leaf);
        Attach();
        uint32_t alongX = 0, across = 0;
        for (kglLKLD_PM_WEdge* e : tool->candidates) {
            EXPECT_GE(std::min(e->pHeadVert->vPos[0], e->pTailVert->vPos[0]), 0);
            EXPECT_LE(std::max(e->pHeadVert->vPos[0], e->pTailVert->vPos[0]), 1);
            (AlongX(e) ? alongX : across)++;
        }
        EXPECT_EQ(alongX, c.alongX);
        EXPECT_EQ(across, c.across);
        tool->Release();
        tool = nullptr;
    }
}

TEST_F(PMAddEdgeLoopTest, DeselectingTheStartEdgeLetsTheUserPickAnother)
{
    AddCube();
    Attach();
    kglLKLD_PM_WEdge* first = PickEdge(Vertical);
    // A second pick while one is chosen changes nothing.
    PickEdge(AlongX);
    EXPECT_EQ(tool->startEdge, first);
    EXPECT_EQ(tool->Send(MT_MSG_DESELECT_ITEM), 0);
    EXPECT_EQ(tool->startEdge, nullptr);
    EXPECT_EQ(tool->workingCopy->nSelEdge, 0u);
    EXPECT_FALSE(first->nFlags & PM_SELECTED);
    kglLKLD_PM_WEdge* second = PickEdge(AlongX);
    EXPECT_NE(second, first);
    EXPECT_EQ(tool->workingCopy->nSelEdge, 1u);
}

TEST_F(PMAddEdgeLoopTest, ARayThatIsNotANumberChangesNothing)
{
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(AddCube());
    Attach();
    kglLKLD_PM_WEdge* start = PickEdge(Vertical);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Ray ray : {Ray{0, 0, {nan, 0, 0, 1}, {0, 1, 0, 0}}, Ray{0, 0, {0, -5, 0.5, 1}, {0, nan, 0, 0}}}) {
        EXPECT_EQ(Move(MT_MSG_CHANGED, ray), 1);
        ExpectCounts(mesh, 8, 12, 6);
    }
    EXPECT_EQ(Move(MT_MSG_CHANGED, Across(start, 0.5)), 1);
    EXPECT_EQ(Move(MT_MSG_CHANGED, Ray{0, 0, {nan, 0, 0, 1}, {0, 1, 0, 0}}), 1);
    ExpectCounts(mesh, 12, 20, 10);
}

TEST_F(PMAddEdgeLoopTest, AFailedRebuildShowsTheErrorAndPutsTheMeshBackAsBeforeTheTool)
{
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(AddMesh(kTubePoints, kTubeSides));
    // A corner opposite the start edge that is no number: no split point can be made there.
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        if (v->vPos[0] == 1 && v->vPos[1] == 1 && v->vPos[2] == 1)
            v->vPos[2] = std::numeric_limits<double>::quiet_NaN();
    kglLKLD_PM_WEdge* first = kglTestEdges(mesh)[0];
    mesh.SelectEdge(first);
    const Bytes before = Pmsh(mesh);
    Attach();
    kglLKLD_PM_WEdge* start = PickEdge([](kglLKLD_PM_WEdge* e) {
        return Vertical(e) && e->pHeadVert->vPos[0] == 0 && e->pHeadVert->vPos[1] == 0;
    });
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Move(MT_MSG_CHANGED, Across(start, 0.5)), 0);
    EXPECT_EQ(app.boxes, (std::vector<std::pair<std::u16string, std::u16string>>{{u"No loop", u"Error"}}));
    EXPECT_EQ(Pmsh(mesh), before);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
}

TEST_F(PMAddEdgeLoopTest, DecliningTheCopyOfAHistoryResultLeavesTheWorldAlone)
{
    kglLeaf* cube = AddCube();
    auto* maker = New<MT_PMAddEdgeLoop>();
    cube->producer = maker;
    const Bytes before = Pmsh(*kglPolyMeshOf(cube));
    tool = New<MT_PMAddEdgeLoop>();
    ExpectCopyDeclined(tool, cube, &loopServer);
    EXPECT_EQ(Pmsh(*kglPolyMeshOf(cube)), before);
    EXPECT_TRUE(loopServer.modes.empty());
    // Ending the tool that never started gives back no mode.
    tool->Send(MT_MSG_END);
    EXPECT_TRUE(loopServer.modes.empty());
    cube->producer = nullptr;
    maker->Release();
}

TEST_F(PMAddEdgeLoopTest, TheLoopGoesIntoACopyOfAHistoryResultAndTheRayIsTakenInItsFrame)
{
    kglLeaf* cube = AddCube();
    cube->matrix.Translate({0, 0, 10, 1});
    auto* maker = New<MT_PMAddEdgeLoop>();
    cube->producer = maker;
    const uint32_t children = Children();
    Attach();
    EXPECT_EQ(Children(), children + 1);
    ASSERT_NE(tool->leaf, cube);
    EXPECT_EQ(cube->leafFlags & (LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED), LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED);
    kglLKLD_PM_WEdge* start = PickEdge(Vertical);
    // The ray at world height 10.3 crosses the object at its own height 0.3.
    EXPECT_EQ(Move(MT_MSG_CHANGED, Across(start, 10.3)), 1);
    ExpectCounts(*tool->mesh, 12, 20, 10);
    for (double z : MiddleHeights(*tool->mesh))
        EXPECT_NEAR(z, 0.3, 1e-12);
    ExpectCounts(*kglPolyMeshOf(cube), 8, 12, 6);
    cube->producer = nullptr;
    maker->Release();
}

TEST_F(PMAddEdgeLoopTest, TheFeedbackNamesEachOfferedEdgeByItsPlace)
{
    AddCube();
    Attach();
    PickEdge(Vertical);
    kglRecordingLorix recording;
    kglSetLorix(&recording);
    tool->Send(MT_MSG_DRAW);
    kglSetLorix(nullptr);
    const std::vector<kglRecordingLorix::Primitive> drawn = recording.Primitives();
    ASSERT_EQ(drawn.size(), 13u);
    uint32_t selected = 0;
    for (uint32_t i = 0; i < 12; i++) {
        EXPECT_EQ(drawn[i].names.back(), i);
        const kglVector4& colour = drawn[i].colours.back();
        const kglVector4& selectedColour = *world.GetColor10();
        selected += colour.x == selectedColour.x && colour.y == selectedColour.y && colour.z == selectedColour.z;
    }
    EXPECT_EQ(selected, 1u);
    EXPECT_EQ(drawn[12].kind, kglLX_Points);
}

class PMAddEdgeLoopUndoTest : public PMAddEdgeLoopTest {
protected:
    kglLKLD_PolyMesh& OnlyMesh()
    {
        EXPECT_EQ(Children(), 1u);
        return *kglPolyMeshOf(world.GetRootGroup()->GetChild(0));
    }

    kglMeshTestUndo store{world};
};

TEST_F(PMAddEdgeLoopUndoTest, TheLoopIsOneUndoStepThatRestoresTheMeshExactly)
{
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(AddCube());
    const Bytes before = Pmsh(mesh);
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    Attach();
    kglLKLD_PM_WEdge* start = PickEdge(Vertical);
    Move(MT_MSG_CHANGING, Across(start, 0.2));
    Move(MT_MSG_CHANGED, Across(start, 0.6));
    tool->Send(MT_MSG_END);
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    const Bytes after = Pmsh(mesh);

    ASSERT_EQ(store->Undo(), 1);
    EXPECT_EQ(Pmsh(OnlyMesh()), before);
    EXPECT_FALSE(store->CanUndo());
    ASSERT_EQ(store->Redo(), 1);
    EXPECT_EQ(Pmsh(OnlyMesh()), after);
}

TEST_F(PMAddEdgeLoopUndoTest, AnUndoUnderTheRunningToolLetsGoOfItsObject)
{
    AddCube();
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    Attach();
    kglLKLD_PM_WEdge* start = PickEdge(Vertical);
    Move(MT_MSG_CHANGED, Across(start, 0.5));
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    ASSERT_EQ(store->Undo(), 1);
    EXPECT_EQ(tool->leaf, nullptr);
    EXPECT_EQ(tool->mesh, nullptr);
    // Moves and draws after it touch nothing; the document read back stays the cube.
    EXPECT_EQ(Move(MT_MSG_CHANGED, Across(start, 0.4)), 0);
    tool->Send(MT_MSG_DRAW);
    ExpectCounts(OnlyMesh(), 8, 12, 6);
    EXPECT_EQ(tool->Send(MT_MSG_END), 1);
}

}  // namespace
