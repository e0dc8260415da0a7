// The split polygon tool on the current polygon mesh: clicks on offered edges, the end zones,
// the edges offered next, the copy of a history result, the chain in the model file and undo.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/kglFolders.h"
#include "mesh/tools/MT_PMSplitPoly.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/kglUndoStore.h"

namespace {

// Each coordinate must match within 1e-12; the fourth component is not compared.
bool At(const kglLKLD_PM_WVert* v, double x, double y, double z)
{
    return std::fabs(v->vPos[0] - x) <= 1e-12 && std::fabs(v->vPos[1] - y) <= 1e-12 && std::fabs(v->vPos[2] - z) <= 1e-12;
}

// The edge matches the two points in either direction, tail to head or head to tail.
bool Joins(const kglLKLD_PM_WEdge* e, const kglVector4& a, const kglVector4& b)
{
    return (At(e->pTailVert, a.x, a.y, a.z) && At(e->pHeadVert, b.x, b.y, b.z)) ||
           (At(e->pTailVert, b.x, b.y, b.z) && At(e->pHeadVert, a.x, a.y, a.z));
}

bool HasEdge(kglLKLD_PolyMesh& mesh, const kglVector4& a, const kglVector4& b)
{
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        if (Joins(e, a, b))
            return true;
    return false;
}

class PMSplitPolyTest : public MeshToolPickTest {
protected:
    kglLeaf* AddQuad() { return AddCurrent(kglTestUnitQuad); }
    // The place among the offered edges of the first edge that joins the two points.
    static uint32_t Offered(MT_PMSplitPoly* tool, const kglVector4& a, const kglVector4& b)
    {
        for (uint32_t i = 0; i < tool->candidates.GetCount(); i++)
            if (Joins(tool->candidates[i], a, b))
                return i;
        ADD_FAILURE() << "edge not offered";
        return 0;
    }
    // A click on the offered edge at the parameter t, from its tail (0) to its head (1).
    void Click(MT_PMSplitPoly* tool, uint32_t place, double t, kglMeshTestServer* through = nullptr)
    {
        ASSERT_LT(place, tool->candidates.GetCount());
        const kglLKLD_PM_WEdge* e = tool->candidates[place];
        const double* p = e->pTailVert->vPos;
        const double* q = e->pHeadVert->vPos;
        const kglVector4 point{p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]), p[2] + t * (q[2] - p[2]), 1};
        Pick(tool, Hit(tool, tool->target.leaf, place), &point, through);
    }
    // The offered edge whose tail lies on the point.
    static uint32_t OfferedFrom(MT_PMSplitPoly* tool, double x, double y, double z)
    {
        for (uint32_t i = 0; i < tool->candidates.GetCount(); i++)
            if (At(tool->candidates[i]->pTailVert, x, y, z))
                return i;
        ADD_FAILURE() << "no offered edge from the point";
        return 0;
    }

    // The folder the model file and the extracted chunk are written to.
    kglTestFolder folder;
};

// The four corners of the unit quad in the xy-plane.
const kglVector4 kOrigin{0, 0, 0, 1}, kRight{1, 0, 0, 1}, kFar{1, 1, 0, 1}, kUp{0, 1, 0, 1};

// The tool answers each message with a fixed value: polygon-mesh kind, start mode 2, tool id 107,
// and 1 on END.
TEST_F(PMSplitPolyTest, AnswersAndTheClickPointsHandle)
{
    auto* tool = New<MT_PMSplitPoly>();
    const std::pair<uint32_t, intptr_t> answers[] = {
        {MT_MSG_KIND, MT_KIND_POLYMESH}, {MT_MSG_START_MODE, 2}, {MT_MSG_CODE_21, 0},
        {MT_MSG_COMMAND_SELECTION_LIST, 0}, {MT_MSG_TOOL_ID, 107}, {MT_MSG_END, 1}};
    for (const auto& [message, answer] : answers)
        EXPECT_EQ(tool->Send(message), answer) << message;
    kglMTParamArray params;
    tool->Send(MT_MSG_PARAMETERS, &params);
    // Three parameters: the EDGES entry carries flags 193 and NEW_CHAIN is a button.
    ASSERT_EQ(params.count, 3);
    EXPECT_EQ(params.items[MT_PMSplitPoly::EDGES].flags, 193u);
    EXPECT_EQ(params.items[MT_PMSplitPoly::NEW_CHAIN].type, MTP_BUTTON);
    // A model file naming the tool with a result does not start it.
    kglLeaf* quad = AddQuad();
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, quad), 0);

    tool->click = kglVector4{1, 2, 3, 1};
    // The two hit records differ only in one name; with 1 the tool answers true and writes its
    // stored click, with 0 it answers false and leaves the point zeroed.
    for (uint32_t param : {1u, 0u}) {
        const uint32_t words[] = {5, 0, 0, 1, 0, 0, param, 0};
        kglHitRecord hit(words, lorix);
        kglVector4 at{};
        EXPECT_EQ(tool->Send(MT_MSG_GET_POINT, &hit, &at), param == 1);
        EXPECT_EQ(at, (param == 1 ? kglVector4{1, 2, 3, 1} : kglVector4{}));
    }
    tool->Release();
}

// A click at the middle of the bottom edge splits it, giving 5 vertices, 5 edges and 1 face, and
// starts the chain with firstVert equal to previousVert; a click at the middle of the top edge
// adds a vertex and the cutting edge, giving 6, 7 and 2.
TEST_F(PMSplitPolyTest, TwoClicksOnOppositeEdgesCutTheQuadInTwo)
{
    kglLeaf* quad = AddQuad();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(quad);
    MT_PMSplitPoly* tool = Attached<MT_PMSplitPoly>();
    EXPECT_EQ(tool->candidates.GetCount(), 4u);

    Click(tool, Offered(tool, kOrigin, kRight), 0.5);
    ExpectCounts(mesh, 5, 5, 1);
    EXPECT_TRUE(At(tool->previousVert, 0.5, 0, 0));
    EXPECT_EQ(tool->firstVert, tool->previousVert);
    EXPECT_NE(tool->firstPiece, nullptr);

    Click(tool, Offered(tool, kFar, kUp), 0.5);
    ExpectCounts(mesh, 6, 7, 2);
    EXPECT_TRUE(HasEdge(mesh, {0.5, 0, 0, 1}, {0.5, 1, 0, 1}));
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    // END clears the offered edges and the chain's last vertex.
    tool->Send(MT_MSG_END);
    EXPECT_EQ(tool->candidates.GetCount(), 0u);
    EXPECT_EQ(tool->previousVert, nullptr);
    tool->Release();
}

TEST_F(PMSplitPolyTest, AClickWithinOnePercentOfAnEndTakesTheEndVertex)
{
    struct Case {
        double t;
        uint32_t vertices;
    } cases[] = {{0.01, 4}, {0.011, 5}, {0.99, 4}, {0.989, 5}, {0.0, 4}, {1.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        kglLeaf* quad = AddQuad();
        MT_PMSplitPoly* tool = Attached<MT_PMSplitPoly>();
        Click(tool, OfferedFrom(tool, 0, 0, 0), c.t);
        ExpectCounts(*kglPolyMeshOf(quad), c.vertices, c.vertices, 1);
        ASSERT_NE(tool->previousVert, nullptr);
        tool->Send(MT_MSG_END);
        tool->Release();
    }
}

// Two squares side by side: 6 vertices, 7 edges, 2 faces, all 7 edges offered.
TEST_F(PMSplitPolyTest, AfterAVertexNoOfferedEdgeTouchesItAndTheButtonOffersAllAgain)
{
    kglLeaf* strip = AddLeaf(MT_KIND_POLYMESH);
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(strip);
    kglTestQuadStrip(mesh, 2);
    server.SetCurrentNode(strip);
    MT_PMSplitPoly* tool = Attached<MT_PMSplitPoly>();
    EXPECT_EQ(tool->candidates.GetCount(), 7u);

    // A click at t = 0 lands on (1,0,0) itself, so no vertex is added and the counts stay 6, 7, 2.
    Click(tool, OfferedFrom(tool, 1, 0, 0), 0.0);
    ExpectCounts(mesh, 6, 7, 2);
    kglLKLD_PM_WVert* vert = tool->previousVert;
    ASSERT_TRUE(At(vert, 1, 0, 0));
    EXPECT_EQ(tool->candidates.GetCount(), 4u);
    for (kglLKLD_PM_WEdge* e : tool->candidates)
        EXPECT_TRUE(e->pHeadVert != vert && e->pTailVert != vert);

    // Across the left square to its far corner: one cut, as a click on the vertex began it.
    const uint32_t side = Offered(tool, kOrigin, kUp);
    // t is chosen by the edge's direction so the click falls on (0,1,0), giving one cut edge from
    // (1,0,0) to (0,1,0): 8 edges, 3 faces.
    Click(tool, side, At(tool->candidates[side]->pTailVert, 0, 1, 0) ? 0.0 : 1.0);
    ExpectCounts(mesh, 6, 8, 3);
    EXPECT_TRUE(HasEdge(mesh, kRight, kUp));

    // NEW_CHAIN leaves the mesh alone, offers all 8 edges again and clears the chain.
    tool->Send(MT_MSG_CHANGED, MT_PMSplitPoly::NEW_CHAIN);
    ExpectCounts(mesh, 6, 8, 3);
    EXPECT_EQ(tool->candidates.GetCount(), 8u);
    EXPECT_EQ(tool->previousVert, nullptr);
    EXPECT_EQ(tool->firstEdge, nullptr);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    tool->Send(MT_MSG_END);
    tool->Release();
}

// A NaN point, a missing point, place 4 past the quad's last place (0 to 3) and a hit with two
// names are all ignored, leaving the quad whole and no current edge.
TEST_F(PMSplitPolyTest, PicksThatNameNoOfferedEdgeOrNoPointAreIgnored)
{
    kglLeaf* quad = AddQuad();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(quad);
    MT_PMSplitPoly* tool = Attached<MT_PMSplitPoly>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const kglVector4 bad{nan, 0, 0, 1}, good{0.5, 0, 0, 1};
    Pick(tool, Hit(tool, quad, 0), &bad);
    Pick(tool, Hit(tool, quad, 0), nullptr);
    Pick(tool, Hit(tool, quad, 4), &good);
    Pick(tool, Hit(tool, quad, 0, 4), &good);
    ExpectCounts(mesh, 4, 4, 1);
    EXPECT_EQ(tool->current, nullptr);
    // The page's change with a pick record after a click does not split the edge again.
    Pick(tool, Hit(tool, quad, Offered(tool, kOrigin, kRight)), &good);
    ExpectCounts(mesh, 5, 5, 1);
    // The page's change message for EDGES with a point returns 1 but does not split the edge a
    // second time.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PMSplitPoly::EDGES, &good), 1);
    ExpectCounts(mesh, 5, 5, 1);
    tool->Send(MT_MSG_END);
    tool->Release();
}

// The quad is marked as made by another tool and its bytes are kept to show the original is never
// edited.
TEST_F(PMSplitPolyTest, AHistoryResultIsEditedThroughACopyOnlyWhenTheUserAgrees)
{
    kglLeaf* quad = AddQuad();
    auto* maker = New<MT_PMSplitPoly>();
    quad->producer = maker;
    const Bytes bytes = Pmsh(*kglPolyMeshOf(quad));

    auto* tool = New<MT_PMSplitPoly>();
    ExpectCopyDeclined(tool, quad);
    EXPECT_EQ(tool->target.leaf, nullptr);

    // Once the user agrees, the original is hidden and the tool edits a copy that has no producer.
    ASSERT_NO_FATAL_FAILURE(ExpectCopyAgreed(tool, quad));
    EXPECT_EQ(server.hiddenOriginals, std::vector<kglLeaf*>{quad});
    ASSERT_NE(tool->target.leaf, quad);
    EXPECT_EQ(tool->target.leaf->producer, nullptr);
    Click(tool, Offered(tool, kOrigin, kRight), 0.5);
    ExpectCounts(*tool->target.mesh, 5, 5, 1);
    EXPECT_EQ(Pmsh(*kglPolyMeshOf(quad)), bytes);
    tool->Send(MT_MSG_END);
    tool->Release();
    quad->producer = nullptr;
    maker->Release();
}

// After two clicks, the five chain pointers are saved as ring indices, each of which must be found
// (0 or above).
TEST_F(PMSplitPolyTest, TheChainComesBackFromTheModelFileAndGoesOn)
{
    kglLeaf* quad = AddQuad();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(quad);
    MT_PMSplitPoly* tool = Attached<MT_PMSplitPoly>();
    world.history.Append(tool);
    Click(tool, Offered(tool, kOrigin, kRight), 0.5);
    Click(tool, Offered(tool, kFar, kUp), 0.5);
    const int32_t saved[5] = {
        kglRingIndexOf(mesh.pEdges, tool->previous), kglRingIndexOf(mesh.pVerts, tool->previousVert),
        kglRingIndexOf(mesh.pEdges, tool->firstEdge), kglRingIndexOf(mesh.pEdges, tool->firstPiece),
        kglRingIndexOf(mesh.pVerts, tool->firstVert)};
    for (int32_t index : saved)
        EXPECT_GE(index, 0);

    const std::string path = folder / "chain.ord";
    ASSERT_EQ(kglSaveWorldFile(&world, kglWide(path).c_str(), 0), 1);
    const std::string bytes = kglTestFolder::Read(path);
    // The chain's five indices lie in order eight bytes past the first "ldat" tag after "act ".
    const size_t ldat = bytes.find("ldat", bytes.find("act "));
    ASSERT_NE(ldat, std::string::npos);
    ASSERT_EQ(bytes.compare(ldat + 8, sizeof saved, reinterpret_cast<const char*>(saved), sizeof saved), 0);

    kglWorld back;
    kglMeshTestServer backServer{&back};
    back.modelingServer = &backServer;
    kglStream* stream = kglStreamOpen(kglWide(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FF_Native::Import(back.GetRootGroup(), stream), 1);
    kglStreamClose(stream);
    // The tool edits in place: the file holds no started tool of it.
    EXPECT_EQ(back.history.GetCount(), 0u);
    ASSERT_EQ(back.GetRootGroup()->GetChildCount(), 1u);
    kglNode* again = back.GetRootGroup()->children[0];
    kglLKLD_PolyMesh& reloaded = *kglPolyMeshOf(again);
    ExpectCounts(reloaded, 6, 7, 2);

    backServer.SetCurrentNode(again);
    // A new tool is attached to the reloaded mesh and fed just the 20 saved bytes through
    // LOAD_DATA, which must give back the same five indices with the last vertex at (0.5,1,0).
    MT_PMSplitPoly* next = Attached<MT_PMSplitPoly>(&backServer);
    const std::string data = folder / "ldat";
    kglTestFolder::Write(data, bytes.substr(ldat + 8, sizeof saved));
    kglStream* in = kglStreamOpen(kglWide(data).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(next->Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    const int32_t loaded[5] = {
        kglRingIndexOf(reloaded.pEdges, next->previous), kglRingIndexOf(reloaded.pVerts, next->previousVert),
        kglRingIndexOf(reloaded.pEdges, next->firstEdge), kglRingIndexOf(reloaded.pEdges, next->firstPiece),
        kglRingIndexOf(reloaded.pVerts, next->firstVert)};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(loaded[i], saved[i]) << i;
    ASSERT_TRUE(At(next->previousVert, 0.5, 1, 0));

    // The right half's right side: cut from the top middle to its midpoint.
    Click(next, Offered(next, kRight, kFar), 0.5, &backServer);
    ExpectCounts(reloaded, 7, 9, 3);
    EXPECT_TRUE(HasEdge(reloaded, {1, 0.5, 0, 1}, {0.5, 1, 0, 1}));
    EXPECT_EQ(reloaded.CheckConsistency(0), 1);
    next->Send(MT_MSG_END);
    next->Release();
    // The first tool is taken out of the history before it is ended and released.
    world.history.FindAndRemove(tool, 0);
    tool->Send(MT_MSG_END);
    tool->Release();
}

// A snapshot is saved before the tool and after each click; undoing twice brings back the mesh
// after the first click and then the untouched quad, byte for byte, and a third undo returns 0.
TEST_F(PMSplitPolyTest, EachClickIsOneUndoStepThatUndoRestoresByteForByte)
{
    kglMeshTestUndo store(world);
    kglLeaf* quad = AddQuad();
    std::vector<Bytes> steps = {Pmsh(*kglPolyMeshOf(quad))};
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    MT_PMSplitPoly* tool = Attached<MT_PMSplitPoly>();
    // The page records a step when each click's action ends.
    Click(tool, Offered(tool, kOrigin, kRight), 0.5);
    steps.push_back(Pmsh(*kglPolyMeshOf(quad)));
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    Click(tool, Offered(tool, kFar, kUp), 0.5);
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    // The frame ends the tool before it undoes.
    tool->Send(MT_MSG_END);
    tool->Release();
    for (int i = 1; i >= 0; i--) {
        SCOPED_TRACE(i);
        ASSERT_EQ(store->Undo(), 1);
        ASSERT_EQ(world.GetRootGroup()->GetChildCount(), 1u);
        EXPECT_EQ(Pmsh(*kglPolyMeshOf(world.GetRootGroup()->children[0])), steps[size_t(i)]);
    }
    EXPECT_EQ(store->Undo(), 0);
}

}  // namespace
