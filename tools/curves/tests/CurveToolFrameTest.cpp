// The frame every curve tool shares, seen from the program's start: registry places and ids,
// identity answers, clones, the default answers, attach failures and the private-data helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "scene/kglGroup.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "tools/curves/MT_Circle.h"
#include "tools/curves/MT_NurbsCurve.h"
#include "tools/curves/MT_PolyOpen.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

// Pairs a registry place (the index the registry answers) with the tool id expected there, so one
// entry checks the mapping in both directions.
struct Place {
    int place;
    int toolId;
};
// Twenty-three curve tools; the places run from 51 to 79, but 67 and 71 to 75 are not listed, so
// the tests say nothing about those places.
const Place curvePlaces[] = {{51, 23},  {52, 24},  {53, 25},  {54, 26},  {55, 169}, {56, 170}, {57, 168},
                             {58, 175}, {59, 182}, {60, 70},  {61, 71},  {62, 164}, {63, 8},   {64, 77},
                             {65, 196}, {66, 75},  {68, 3},   {69, 183}, {70, 4},   {76, 171}, {77, 22},
                             {78, 65},  {79, 67}};

// Factory for every non-curve id: it ignores its int argument and makes a kglTestTool carrying the
// id, which the registration test tells apart from a real curve tool with dynamic_cast.
kglModelingTool* StandIn(uint32_t toolId, int)
{
    return new kglTestTool(int32_t(toolId));
}

// Linear search of curvePlaces; the table's int ids are compared as uint32_t, the type the
// registry loop uses.
bool IsCurveTool(uint32_t toolId)
{
    for (const Place& p : curvePlaces)
        if (uint32_t(p.toolId) == toolId)
            return true;
    return false;
}

// Every other built-in tool by a stand-in, so that the table's places are all filled.
class FullRegistry : public CurveToolTest {
protected:
    void SetUp() override
    {
        for (uint32_t id = 0; id < 1024; id++)
            if (!IsCurveTool(id))
                kglToolRegistrySetFactory(id, StandIn);
        CurveToolTest::SetUp();
    }
    void TearDown() override
    {
        CurveToolTest::TearDown();
        for (uint32_t id = 0; id < 1024; id++)
            kglToolRegistrySetFactory(id, nullptr);
    }
};

}  // namespace

TEST_F(FullRegistry, TheProgramsRegistrationPutsTheToolsInTheirPlaces)
{
    for (const Place& p : curvePlaces) {
        SCOPED_TRACE(p.toolId);
        // Both lookups must agree with the table: id to place, and place back to id.
        EXPECT_EQ(kglToolRegistryIndexOf(p.toolId), p.place);
        EXPECT_EQ(kglToolRegistryToolId(p.place), p.toolId);
        kglModelingTool* tool = kglToolRegistryCreate(p.place);
        ASSERT_NE(tool, nullptr);
        // A null cast proves the object came from the curve tool's own factory and not from
        // StandIn.
        EXPECT_EQ(dynamic_cast<kglTestTool*>(tool), nullptr);
        tool->Release();
    }
}

TEST_F(CurveToolTest, EveryToolStartsEachTimeInTheCurvesGroupAndClonesFresh)
{
    for (const Place& p : curvePlaces) {
        SCOPED_TRACE(p.toolId);
        int index = kglToolRegistryIndexOf(p.toolId);
        ASSERT_GE(index, 0);
        // Every curve tool, asked through the registry before any instance exists, answers start
        // mode 2, the group text "Curves" and kind 0.
        EXPECT_EQ(kglToolRegistrySend(index, MT_MSG_START_MODE), 2);
        // The group answer is a pointer to a null-terminated UTF-16 text, read here as char16_t.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(kglToolRegistrySend(index, MT_MSG_GROUP))), u"Curves");
        EXPECT_EQ(kglToolRegistrySend(index, MT_MSG_KIND), 0);
        kglModelingTool* a = kglToolRegistryCreate(index);
        kglModelingTool* b = kglToolRegistryCreate(index);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Two creations give two distinct objects, and a new one has no result leaf and is not
        // running until it is attached.
        EXPECT_NE(a, b);
        EXPECT_EQ(a->Send(MT_MSG_TOOL_ID), p.toolId);
        EXPECT_EQ(a->resultLeaf, nullptr);
        EXPECT_EQ(a->running, 0);
        a->Release();
        b->Release();
    }
}

TEST_F(CurveToolTest, CodesAToolLeavesAloneGetTheDefaultAnswers)
{
    const struct {
        uint32_t code;
        intptr_t answer;
    } cases[] = {{21, 1}, {35, 1}, {36, 1}, {29, -1}, {32, -1}, {45, -1}, {999, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(kglModelingTool::DefaultProc(c.code, 0, 0), c.answer) << c.code;
    // A tool without private data saves and loads through the defaults; 32 it answers itself.
    kglModelingTool* tool = kglToolRegistryNewById(MT_Circle3p::kToolId);
    for (const auto& c : cases)
        EXPECT_EQ(tool->Send(c.code), c.code == 32 ? intptr_t(MT_Circle3p::kToolId) : c.answer) << c.code;
    tool->Release();
}

// Records point at the program-wide texts, so a tool made before the start loads them shows them.
TEST_F(CurveToolTest, SharedChoicesShowTheTextsTheStartLoads)
{
    kglModelingTool* tool = kglToolRegistryNewById(MT_Circle::kToolId);
    // The tool is created before the texts are loaded; the test passes only if its parameter
    // records point at the shared texts rather than holding copies taken at creation.
    kglLoadSharedChoiceTexts();
    const kglMTParameter& choice = static_cast<MT_Circle*>(tool)->params[MT_Circle::REPRESENTATION];
    ASSERT_EQ(choice.itemCount, 2);
    EXPECT_EQ(std::u16string(choice.itemTexts[0]), u"Exact");
    EXPECT_EQ(std::u16string(choice.itemTexts[1]), u"Approximated");
    // Both item states must be set; the && folds them into one value compared against 1.
    EXPECT_EQ(choice.itemStates[0] && choice.itemStates[1], 1);
    EXPECT_EQ(std::u16string(kglConstructionLineTexts[0]), u"As feedback");
    EXPECT_EQ(std::u16string(kglConstructionLineTexts[1]), u"In the curve");
    tool->Release();
}

// A kind that gives no curve description: the leaf the tool made goes again.
TEST_F(CurveToolTest, AttachWithoutADescriptionLeavesNoLeafBehind)
{
    // The test leaf kinds are installed first so that the circle's result leaf is made from a kind
    // that gives no curve description.
    kglInitTestLeafKinds();
    kglModelingTool* tool = kglToolRegistryNewById(MT_Circle::kToolId);
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 0);
    EXPECT_EQ(tool->resultLeaf, nullptr);
    EXPECT_EQ(tool->running, 0);
    // The root group holds nothing afterwards, so the leaf the failed attach created was taken out
    // again.
    EXPECT_EQ(world.GetRootGroup()->children.GetCount(), 0u);
    // Without a server a tool attaches nothing.
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, 0, 0), 0);
    // After a failed attach, a change is not computed and answers 0.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 0);
    tool->Release();
}

TEST_F(CurveToolTest, AResultOfAnotherKindHandedInIsRefused)
{
    kglLeaf* surface = kglNewLeafByKind(kglCurveToolSurfaceKind);
    world.GetRootGroup()->AddChild(surface);
    kglModelingTool* tool = kglToolRegistryNewById(MT_Circle::kToolId);
    // The surface leaf is not of the circle's result kind, so the attach is refused: no result
    // leaf, the surface gets no producer, and it stays the root's only child.
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, surface), 0);
    EXPECT_EQ(tool->resultLeaf, nullptr);
    EXPECT_EQ(surface->producer, nullptr);
    EXPECT_EQ(world.GetRootGroup()->children.GetCount(), 1u);
    tool->Release();
}

TEST_F(CurveToolTest, PrivateDataReadsBackOnlyWhenWholeAndFinite)
{
    kglTestFolder folder;
    // Writes the values to a fresh file in the test folder and returns its path; the write must
    // report 1 in every case, even those the read later refuses.
    auto write = [&](const char* name, std::vector<double> values) {
        std::u16string path = kglWide(folder / name);
        kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
        EXPECT_EQ(kglWriteToolDoubles(out, values.data(), uint32_t(values.size())), 1);
        kglStreamClose(out);
        return path;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> stored;
        int answer;
    } cases[] = {{"whole", {1, 2, 3, 4}, 1}, {"short", {1, 2, 3}, 0}, {"nan", {1, nan, 3, 4}, 0},
                 {"inf", {1, 2, 3, HUGE_VAL}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string path = write(c.name, c.stored);
        kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        // The 9s are sentinels: a refused read must leave every slot untouched, not only report 0,
        // so nothing is read in part.
        double values[4] = {9, 9, 9, 9};
        EXPECT_EQ(kglReadToolDoubles(in, values, 4), c.answer);
        kglStreamClose(in);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(values[i], c.answer ? c.stored[i] : 9.0);
    }
}

// A new leaf of the tools that follow the view placement stays in the world frame, where the
// views give its points, unless a construction plane is in use: then it takes the view's frame.
TEST_F(CurveToolTest, NewLeavesTakeTheViewFrameOnlyWhileAConstructionPlaneIsInUse)
{
    // The frame of a side view: x along world y, y along world z.
    server.viewFrame[0] = {0, 1, 0, 1};
    server.viewFrame[1] = {0, 0, 1, 1};
    kglMatrix44 side;
    // The side frame is built from the view frame's third entry as origin and its first two
    // entries as x and y axes, the same construction the placed leaves are compared against.
    side.MultiplyFrame(server.viewFrame[2], server.viewFrame[0], server.viewFrame[1]);
    kglLeaf* plane = Segment({0, 0, 0, 1}, {1, 0, 0, 1});
    const struct {
        kglLeaf* plane;
        int32_t workPlaneOn;
        bool placed;
    } states[] = {{nullptr, 1, false}, {plane, 1, true}, {plane, 0, false}};
    for (uint32_t toolId : {MT_Circle3p::kToolId, MT_PolyOpen::kToolId, MT_NurbsCurve::kToolId}) {
        for (const auto& state : states) {
            SCOPED_TRACE(testing::Message() << "tool " << toolId << " plane " << (state.plane != nullptr)
                                            << " work plane on " << state.workPlaneOn);
            world.currentCPlane = state.plane;
            world.workPlaneOn = state.workPlaneOn;
            server.SetCurrentNode(nullptr);  // no curve for the control-point tool to edit
            kglModelingTool* tool = kglToolRegistryNewById(toolId);
            ASSERT_NE(tool, nullptr);
            ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
            // The attached tool is not released here; it is appended to the world's history
            // instead.
            world.history.Append(tool);
            const kglFastMesh<kglNode*>& added = world.GetRootGroup()->children;
            // The new leaf is the last root child, and it must not be the plane leaf that Segment
            // added earlier.
            ASSERT_NE(added[added.GetCount() - 1], plane);
            EXPECT_EQ(added[added.GetCount() - 1]->matrix, state.placed ? side : kglMatrix44());
        }
    }
}

TEST(MultiplyFrame, PlacesLocalPointsOnTheFrameAndIgnoresDegenerateAxes)
{
    kglMatrix44 m;
    // Origin (1,2,3); x axis (0,2,0) scaled to (0,1,0); y axis (-3,1,0) keeps only its part across
    // x, (-3,0,0), scaled to (-1,0,0); z is x cross y = (0,0,1). The local point (1,2,3) maps to
    // (1,2,3)+(0,1,0)+(-2,0,0)+(0,0,3) = (-1,3,6).
    m.MultiplyFrame({1, 2, 3}, {0, 2, 0}, {-3, 1, 0});
    kglVector4 p{1, 2, 3};
    m.TransformPointsInPlace(&p, 1);
    // x along +y, y along -x, z along +z.
    EXPECT_NEAR(p.x, 1 - 2, 1e-12);
    EXPECT_NEAR(p.y, 2 + 1, 1e-12);
    EXPECT_NEAR(p.z, 3 + 3, 1e-12);
    // A y axis parallel to x or of zero length gives no frame, and the matrix is left equal to a
    // default-constructed one.
    for (const kglVector4& y : {kglVector4{0, 4, 0}, kglVector4{0, 0, 0}}) {
        kglMatrix44 same;
        same.MultiplyFrame({5, 5, 5}, {0, 1, 0}, y);
        EXPECT_EQ(same, kglMatrix44());
    }
}
