// The user interface's modelling server over a fake application: naming, message boxes, the
// work plane and view frame, placing new objects, the hot spot of a picked handle, the undo
// level and the world point under a pick.
#include "scene/history/ModelingServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Records what the server asks of the windows; message boxes press the scripted button.
class FakeApplication final : public kglApplication {
public:
    struct Box {
        std::u16string text, caption;
        uint32_t type;
        int32_t openFlag;  // the server's message-box-open field while the box was up
    };
    // Points the base class's world at the fake's own document, so the server always finds a
    // world.
    FakeApplication() { world = &document; }

    int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) override {
        // Null texts are kept as empty strings, the open flag is read from the server at call time
        // (-1 when the test linked no server), and the scripted button is answered.
        boxes.push_back({text ? text : u"", caption ? caption : u"", type, server ? server->IsMessageBoxOpen() : -1});
        return pressed;
    }
    void Beep(uint32_t type) override { beeps.push_back(type); }
    void UpdateTitle() override { titles++; }
    void OnCommand(uint32_t command) override { commands.push_back(command); }
    void SetPrompt(const char16_t* text) override { prompts.push_back(text ? text : u""); }
    kglLorix* GetLorix() override { return display; }
    int IsShiftKeyDown() override { return shiftDown; }
    int IsSnapSuppressed() override { return snapSuppressed; }
    int CanSnapLeavePlane() override { return leavePlane; }
    // Records each forwarded pick, with the coordinates and previous node as given, and answers
    // the scripted leaf.
    kglLeaf* PickObjectAt(int32_t x, int32_t y, kglNode* previous) override {
        picks.push_back({x, y, previous});
        return underSpot;
    }
    void RepaintMainWindow() override { repaints++; }
    void SetModified() override { modified++; }

    kglWorld document;
    kglModelingServer* server = nullptr;
    int pressed = 0;
    std::vector<Box> boxes;
    std::vector<uint32_t> beeps;
    std::vector<uint32_t> commands;
    std::vector<std::u16string> prompts;
    int titles = 0;
    int shiftDown = 0;
    int snapSuppressed = 0;
    int leavePlane = 0;
    kglLeaf* underSpot = nullptr;
    struct Pick {
        int32_t x, y;
        kglNode* previous;
        // Defaulted equality lets a whole vector of picks be compared at once.
        bool operator==(const Pick&) const = default;
    };
    std::vector<Pick> picks;
    int repaints = 0;
    int modified = 0;
    kglLorix* display = nullptr;
};

// The page as the server sees it: its input loop running and busy on request, recording the
// control messages.
class FakePage final : public kglParamPage {
public:
    int IsInputLoopRunning() override { return running; }
    int IsBusy() override { return busy; }
    void SendControlMessage(int index, uint32_t message, int) override { sent.emplace_back(index, message); }
    int GetWaitingIndex() override { return waiting; }
    // Finishes and counts only when a control waits, that is when waiting is 0 or more; -1 means
    // no control waits and the answer is 0.
    int FinishInput() override {
        finished += waiting >= 0;
        return waiting >= 0;
    }
    void EndTool() override { ended++; }

    int running = 0;
    int busy = 0;
    int waiting = -1;
    int finished = 0;
    int ended = 0;
    std::vector<std::pair<int, uint32_t>> sent;
};

// Compares only x, y and z to within 1e-9; the w component is not checked.
void ExpectVector(const kglVector4& got, const kglVector4& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

class ModelingServerTest : public ::testing::Test {
protected:
    // The leaf kinds are registered before any test adds a leaf, and the server is linked so
    // message boxes can record its open flag; the server member is already built when this body
    // runs.
    ModelingServerTest() {
        kglInitTestLeafKinds();
        app.server = &server;
    }

    kglLeaf* AddLeaf(kglNode* group, int kind = kglTestKind) {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        group->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }

    kglGroup* AddGroup(kglNode* parent) {
        auto* group = new kglGroup;
        parent->Send(NODE_MSG_ADD_CHILD, group);
        return group;
    }

    // A view whose camera is a leaf of the kind with the given placement.
    kglCameraData& UseCamera(int kind, kglVector4 eye, kglVector4 up = {0, 1, 0, 1}) {
        // Each call adds a further camera leaf to the root and points the view at it, so a loop of
        // calls leaves every earlier camera in the document.
        camera = AddLeaf(app.document.GetRootGroup(), kind);
        view.viewObject = camera;
        app.currentView = &view;
        // The kernel hands back its data block as an integer, read here as camera data; the target
        // is at the origin for every camera.
        auto* data = reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
        data->eye = eye;
        data->target = {0, 0, 0, 1};
        data->up = up;
        return *data;
    }

    FakeApplication app;
    ModelingServer server{app};
    kglAppView view;
    kglLeaf* camera = nullptr;
};

}  // namespace

TEST_F(ModelingServerTest, NamesCountPerToolRecordWhicheverOperationNames) {
    kglTestToolRegistry registry;
    kglLeaf* leaf = AddLeaf(app.document.GetRootGroup());
    // Two names from record 10 number on from 1; naming by a tool of id 10 then gives 3, so both
    // calls draw on one counter per tool record.
    server.NameNewObject(u"Curve", 10, leaf);
    EXPECT_TRUE(leaf->name.EqualsText(u"Curve #1"));
    server.NameNewObject(u"Curve", 10, leaf);
    EXPECT_TRUE(leaf->name.EqualsText(u"Curve #2"));
    kglTestTool tool(10);
    tool.name = u"Curve";
    server.NameNewObjectByTool(&tool, leaf);
    EXPECT_TRUE(leaf->name.EqualsText(u"Curve #3"));
}

TEST_F(ModelingServerTest, MessageBoxesMapButtonsIconsAndAnswers) {
    kglTestToolRegistry registry;
    const struct {
        int pressed;
        int answer;
    } cases[] = {{6, MS_ANSWER_YES}, {7, MS_ANSWER_NO}, {2, MS_ANSWER_CANCEL}};
    for (const auto& c : cases) {
        app.pressed = c.pressed;
        EXPECT_EQ(server.MessageBox(10, u"Really?", 0x30003), c.answer) << c.pressed;
    }
    ASSERT_EQ(app.boxes.size(), 3u);
    EXPECT_EQ(app.boxes[0].type, 0x13u);  // Yes, No and Cancel with the error icon
    EXPECT_EQ(app.boxes[0].caption, u"Test tool");
    EXPECT_EQ(app.boxes[0].text, u"Really?");
    // The open flag reads 1 from inside the box and 0 once the call returns, so it is set only for
    // the call's duration.
    EXPECT_EQ(app.boxes[0].openFlag, 1);
    EXPECT_EQ(server.IsMessageBoxOpen(), 0);
    EXPECT_TRUE(app.beeps.empty());

    // With the top bit of the type set the server also beeps, with 0x10 here; id 999 has no
    // registered tool, so the caption is empty.
    server.MessageBox(999, u"Beep", int(0x80030003u));
    EXPECT_EQ(app.beeps, std::vector<uint32_t>{0x10});
    EXPECT_EQ(app.boxes.back().caption, u"");  // no registered tool, no caption

    // Unattended, both calls answer without a box: the yes/no/cancel type gives yes, type 0x40000
    // gives OK, and the count stays at the four boxes shown so far.
    app.unattended = 1;
    EXPECT_EQ(server.MessageBox(10, u"Batch", 0x30003), MS_ANSWER_YES);
    EXPECT_EQ(server.MessageBox(10, u"Batch", 0x40000), MS_ANSWER_OK);
    EXPECT_EQ(app.boxes.size(), 4u);
}

// Tools recomputed while a model is read ask nobody: they get the answer a batch run gets.
TEST_F(ModelingServerTest, MessageBoxesWhileTheDocumentLoadsShowNothing) {
    // Button 7 would answer no, but while loading is set the server answers yes and OK without a
    // box; only after loading ends is the box shown and the no returned.
    app.pressed = 7;
    app.document.loading = 1;
    EXPECT_EQ(server.MessageBox(10, u"Edit a copy?", int(0x80020002u)), MS_ANSWER_YES);
    EXPECT_EQ(server.MessageBox(10, u"Noted", 0x40000), MS_ANSWER_OK);
    EXPECT_TRUE(app.boxes.empty());
    app.document.loading = 0;
    EXPECT_EQ(server.MessageBox(10, u"Edit a copy?", int(0x80020002u)), MS_ANSWER_NO);
    EXPECT_EQ(app.boxes.size(), 1u);
}

TEST_F(ModelingServerTest, WorkPlaneOfAPendingObjectIsTheConstructionPlane) {
    kglLeaf* cplane = AddLeaf(app.document.GetRootGroup(), 10);
    // The construction plane's m[13] is 4 and the current node's m[12] is 9, so each result shows
    // which matrix the plane came from.
    cplane->matrix.m[13] = 4;
    app.document.currentCPlane = cplane;
    kglTestTool tool(7);
    server.activeTool = &tool;
    app.currentNode = AddLeaf(app.document.GetRootGroup());
    app.currentNode->matrix.m[12] = 9;
    app.pendingObject = AddLeaf(app.document.GetRootGroup());

    kglMatrix44 plane;
    // With a pending object the plane is the construction plane, 4 and 0, and the active tool is
    // not asked for a work plane.
    server.GetWorkPlane(&plane, 0);
    EXPECT_EQ(plane.m[13], 4);
    EXPECT_EQ(plane.m[12], 0);
    EXPECT_EQ(tool.Count(MT_MSG_WORK_PLANE), 0);

    // Without a pending object the current node's frame is used and the tool may change it.
    app.pendingObject = nullptr;
    // Now the 9 shows the current node's frame, and the tool is asked once.
    server.GetWorkPlane(&plane, 0);
    EXPECT_EQ(plane.m[12], 9);
    EXPECT_EQ(tool.Count(MT_MSG_WORK_PLANE), 1);
}

TEST_F(ModelingServerTest, PointEditingWorksInTheWorldFrame) {
    app.currentNode = AddLeaf(app.document.GetRootGroup());
    app.currentNode->matrix.m[12] = 9;
    kglTestTool pointEdit(81);
    kglMatrix44 plane;
    // Pick mode 2 gives the world frame, m[12] 0, even with no tool; at pick mode 0 the tool of id
    // 81 also gets the world frame and is never asked; with neither, the current node's 9 comes
    // back.
    app.pickMode = 2;
    server.GetWorkPlane(&plane, 0);
    EXPECT_EQ(plane.m[12], 0);
    app.pickMode = 0;
    server.activeTool = &pointEdit;
    server.GetWorkPlane(&plane, 0);
    EXPECT_EQ(plane.m[12], 0);
    EXPECT_EQ(pointEdit.Count(MT_MSG_WORK_PLANE), 0);
    server.activeTool = nullptr;
    server.GetWorkPlane(&plane, 0);
    EXPECT_EQ(plane.m[12], 9);
}

TEST_F(ModelingServerTest, ViewFrameFollowsTheCamera) {
    kglVector4 frame[3];
    // With no current view the frame is the default x and y axes.
    server.GetViewFrame(frame, 0);  // no view: the default
    ExpectVector(frame[0], {1, 0, 0}, "default x");
    ExpectVector(frame[1], {0, 1, 0}, "default y");

    // A camera of kind 5, called parallel in the messages, keeps the default axes and a zero
    // origin although its eye lies on z.
    UseCamera(5, {0, 0, 1, 1});
    server.GetViewFrame(frame, 0);
    ExpectVector(frame[0], {1, 0, 0}, "parallel x");
    ExpectVector(frame[1], {0, 1, 0}, "parallel y");
    ExpectVector(frame[2], {0, 0, 0}, "parallel origin");

    const struct {
        kglVector4 eye;
        int32_t choice;
        kglVector4 x, y;
    } cases[] = {
        {{0, -10, 0, 1}, -1, {1, 0, 0}, {0, 0, 1}},
        {{10, 0, 0, 1}, -1, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 10, 1}, -1, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 10, 1}, 0, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 10, 1}, 1, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 10, 1}, 2, {1, 0, 0}, {0, 1, 0}},
    };
    // For kind 6 with up along z, choice -1 follows the eye: looking along y gives the xz plane,
    // along x the yz plane, along z the xy plane; choices 0, 1 and 2 give yz, xz and xy whatever
    // the eye.
    for (const auto& c : cases) {
        // UseCamera returns the data block, so the choice is set on the new camera before the
        // frame is read.
        UseCamera(6, c.eye, {0, 0, 1, 1}).workPlaneChoice = c.choice;
        server.GetViewFrame(frame, 0);
        std::string what = "eye " + std::to_string(c.eye.x) + "," + std::to_string(c.eye.y) + "," +
                           std::to_string(c.eye.z) + " choice " + std::to_string(c.choice);
        ExpectVector(frame[0], c.x, what.c_str());
        ExpectVector(frame[1], c.y, what.c_str());
        ExpectVector(frame[2], {0, 0, 0}, what.c_str());
    }
}

// Each new object leaves the document with unsaved changes.
TEST_F(ModelingServerTest, AddNodeGoesToTheRootOnRequestAndLeavesTheSelectionOnRequest) {
    kglGroup* group = AddGroup(app.document.GetRootGroup());
    // The group becomes current first, then the leaf inside it, whose parent is taken as the
    // current group for the nodes added below.
    app.SetCurrentNode(group, 0);
    kglLeaf* other = AddLeaf(group);
    app.SetCurrentNode(other, 0);  // a leaf's parent becomes the current group

    kglLeaf* intoGroup = kglNewLeafByKind(kglTestKind);
    // With flags 0 the node goes into the current group, becomes the current node and gets a name.
    server.AddNode(intoGroup, 0);
    EXPECT_EQ(intoGroup->GetParent(), group);
    EXPECT_EQ(app.currentNode, intoGroup);
    EXPECT_FALSE(intoGroup->name.IsEmpty());

    kglLeaf* intoRoot = kglNewLeafByKind(kglTestKind);
    // Added to the root while keeping the current selection, so the selection still holds only the
    // earlier node.
    server.AddNode(intoRoot, MS_ADD_TO_ROOT | MS_ADD_KEEP_CURRENT);
    EXPECT_EQ(intoRoot->GetParent(), app.document.GetRootGroup());
    ASSERT_EQ(app.selection.GetCount(), 1u);
    EXPECT_EQ(app.selection[0], intoGroup);

    kglLeaf* placed = kglNewLeafByKind(kglTestKind);
    // Interactive placement makes the node the pending object and sets one prompt; each of the
    // three additions marked the document modified once, hence 3.
    server.AddNode(placed, MS_ADD_PLACE_INTERACTIVELY);
    EXPECT_EQ(app.pendingObject, placed);
    EXPECT_EQ(app.prompts.size(), 1u);
    EXPECT_EQ(app.modified, 3);
}

TEST_F(ModelingServerTest, StepUndoLevelClosesTheGroupAtZero) {
    kglUndoStore store;
    app.undoStore = &store;
    // From mark 1, stepping with 1 returns 0 and updates the title; two steps with 0 then return 1
    // and 2, with one more title update over those two calls.
    app.undoGroupMark = 1;
    EXPECT_EQ(server.StepUndoLevel(1), 0);
    EXPECT_EQ(app.undoGroupMark, 0);
    EXPECT_EQ(app.titles, 1);
    EXPECT_EQ(server.StepUndoLevel(0), 1);
    EXPECT_EQ(app.undoGroupMark, 1);
    EXPECT_EQ(server.StepUndoLevel(0), 2);
    EXPECT_EQ(app.titles, 2);
}

TEST_F(ModelingServerTest, PickModeChangesGoThroughTheMainFrame) {
    // The fake does not change the pick mode on a command, so both calls return the old mode 3;
    // only the request for 1 sends a command, 50004, one past the pick-mode-0 command 50003 of the
    // tool start, and 7 sends none.
    app.pickMode = 3;
    EXPECT_EQ(server.SetPickMode(1), 3);
    EXPECT_EQ(server.SetPickMode(7), 3);
    EXPECT_EQ(app.commands, std::vector<uint32_t>{50004});
    // The in-progress flag is back to 0 once the calls return.
    EXPECT_EQ(server.modeChangeInProgress, 0);
}

TEST_F(ModelingServerTest, ShiftIsTheApplicationsAndUpWithoutWindows) {
    app.shiftDown = 1;
    EXPECT_EQ(server.IsShiftKeyDown(), 1);
    app.shiftDown = 0;
    EXPECT_EQ(server.IsShiftKeyDown(), 0);
    // The headless server and the fake server have no windows and report the key as up.
    kglHeadlessModelingServer headless(&app.document);
    EXPECT_EQ(headless.IsShiftKeyDown(), 0);
    EXPECT_EQ(MyFakeModelingServer().IsShiftKeyDown(), 0);
}

// The snap switches and the object under a snapping spot are the application's; without
// windows nothing suppresses snapping, an object snap may leave its plane and no object is
// found.
TEST_F(ModelingServerTest, SnapSwitchesAndTheObjectUnderTheSpotAreTheApplications) {
    kglLeaf* leaf = AddLeaf(app.document.GetRootGroup());
    app.snapSuppressed = 1;
    app.underSpot = leaf;
    EXPECT_EQ(server.IsSnapSuppressed(), 1);
    EXPECT_EQ(server.CanSnapLeavePlane(), 0);
    // The fixture's camera is still null here, so the previous node forwarded to the application
    // is null.
    EXPECT_EQ(server.PickObjectAt(12, 34, camera), leaf);
    EXPECT_EQ(app.picks, (std::vector<FakeApplication::Pick>{{12, 34, camera}}));
    app.snapSuppressed = 0;
    app.leavePlane = 1;
    EXPECT_EQ(server.IsSnapSuppressed(), 0);
    EXPECT_EQ(server.CanSnapLeavePlane(), 1);
    kglHeadlessModelingServer headless(&app.document);
    MyFakeModelingServer fake;
    // Both windowless servers answer alike: no suppression, leaving the plane allowed, and no
    // object found.
    for (kglModelingServer* windowless :
         {static_cast<kglModelingServer*>(&headless), static_cast<kglModelingServer*>(&fake)}) {
        EXPECT_EQ(windowless->IsSnapSuppressed(), 0);
        EXPECT_EQ(windowless->CanSnapLeavePlane(), 1);
        EXPECT_EQ(windowless->PickObjectAt(12, 34, leaf), nullptr);
    }
}

TEST_F(ModelingServerTest, LeavesHiddenByTheRunningToolAreShownAgainOnCancel) {
    kglTestTool running, other;
    FakePage page;
    server.page = &page;
    server.activeTool = &running;
    kglLeaf* hidden = AddLeaf(app.document.GetRootGroup());
    kglLeaf* early = AddLeaf(app.document.GetRootGroup());
    const uint32_t hiddenBits = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED;
    // Both leaves carry the three hiding bits plus LEAF_FLAG_BOX, which showing must keep.
    hidden->leafFlags = early->leafFlags = hiddenBits | LEAF_FLAG_BOX;

    // Registered while the page's input loop is not running, so it is not recorded.
    server.RegisterHiddenOriginal(&running, early);  // before the input loop runs
    page.running = 1;
    // Of this call and the next three, only the running tool's first registration records a leaf:
    // the other tool's, the repeat and the null add nothing, and the application repaints twice
    // over the five calls.
    server.RegisterHiddenOriginal(&other, hidden);  // not the page's tool
    server.RegisterHiddenOriginal(&running, hidden);
    server.RegisterHiddenOriginal(&running, hidden);
    server.RegisterHiddenOriginal(&running, nullptr);
    ASSERT_EQ(app.hiddenOriginals.GetCount(), 1u);
    EXPECT_EQ(app.hiddenOriginals[0], hidden);
    EXPECT_EQ(app.repaints, 2);

    // Showing clears the three hiding bits of each recorded leaf, keeps the box bit, leaves the
    // unrecorded leaf hidden and empties the list.
    server.ShowHiddenOriginals();
    EXPECT_EQ(hidden->leafFlags, uint32_t(LEAF_FLAG_BOX));
    EXPECT_EQ(early->leafFlags, hiddenBits | LEAF_FLAG_BOX);
    EXPECT_EQ(app.hiddenOriginals.GetCount(), 0u);
}

TEST_F(ModelingServerTest, PickModeCommandsNeedSomethingToWorkOnAndTellTheActiveTool) {
    kglTestTool tool;
    kglLeaf* leaf = AddLeaf(app.document.GetRootGroup());
    FakePage page;
    server.page = &page;
    const struct {
        int before, mode;
        bool selected, active, busy;
        int after;
    } cases[] = {
        {0, 1, false, false, false, 0}, {0, 1, false, true, false, 1}, {0, 2, false, true, false, 0},
        {0, 2, true, false, false, 2},  {2, 3, false, false, false, 3}, {3, 0, true, true, true, 3},
        {1, 0, false, true, false, 0},  {1, 9, true, true, false, 1},
    };
    // Traced from the table: mode 1 needs an active tool, mode 2 a selection even with a tool,
    // mode 3 neither; a busy page refuses any change, and an unknown mode 9 leaves the old mode.
    for (const auto& c : cases) {
        app.pickMode = c.before;
        app.selection.SetCount(0, 0);
        if (c.selected) app.selection.Append(leaf);
        server.activeTool = c.active ? &tool : nullptr;
        page.busy = c.busy;
        tool.log.clear();
        server.RunPickModeCommand(c.mode);
        EXPECT_EQ(app.pickMode, c.after) << c.before << " -> " << c.mode;
        // The active tool hears of the change only when the mode became the one asked for, with
        // that mode as its first argument.
        const bool told = c.active && c.after == c.mode;
        ASSERT_EQ(tool.Count(MT_MSG_PICK_MODE_CHANGED), told ? 1 : 0) << c.before << " -> " << c.mode;
        if (told) EXPECT_EQ(tool.log.back().a, c.mode);
    }
    // Cleared so the fixture's server no longer points at the local tool once the test ends.
    server.activeTool = nullptr;
}

TEST_F(ModelingServerTest, FinishEndsTheWaitingInputElseStepsThePickMode) {
    FakePage page;
    server.page = &page;
    app.selection.Append(AddLeaf(app.document.GetRootGroup()));
    const struct {
        int waiting, before, toolId;
        bool placing;
        int finished;  // by the page
        int after;
    } cases[] = {
        {0, 1, -1, false, 1, 1}, {1, 0, -1, false, 1, 0}, {0, 0, -1, true, 0, 0},
        {-1, 2, -1, false, 0, 0}, {-1, 0, -1, false, 0, 1}, {-1, 0, 81, false, 0, 2},
    };
    kglLeaf pending;
    // A waiting control, 0 or 1, takes the finish and the mode stays, unless an object is being
    // placed, when nothing happens; with no control waiting the mode steps 2 to 0 and 0 to 1, or 0
    // to 2 while the active tool id is 81.
    for (const auto& c : cases) {
        page.waiting = c.waiting;
        page.finished = 0;
        app.pickMode = c.before;
        app.pendingObject = c.placing ? &pending : nullptr;
        server.activeToolId = c.toolId;
        server.RunFinishCommand();
        EXPECT_EQ(app.pickMode, c.after) << c.waiting << " " << c.before;
        EXPECT_EQ(page.finished, c.finished) << c.waiting << " " << c.before;
    }
    // Reset so neither the local leaf nor the local page stays linked after the test.
    app.pendingObject = nullptr;
    server.page = nullptr;
}

// An active tool that takes the finish as the end of its input is done, and the pick mode
// stays; a waiting control's input comes first, and a tool that declines leaves the mode step.
TEST_F(ModelingServerTest, FinishEndsAToolThatTakesItAsTheEndOfItsInput) {
    FakePage page;
    server.page = &page;
    kglTestTool tool;
    server.activeTool = &tool;
    const struct {
        int waiting;
        intptr_t answer;  // the tool's answer to the finish
        int done, asked, ended, after;
    } cases[] = {{-1, 1, 1, 1, 1, 0}, {-1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 0, 0}};
    // With no control waiting the tool is asked: an answer of 1 ends the page's tool and keeps
    // mode 0, while 0 lets the mode step to 1; a waiting control takes the finish first, the tool
    // is not asked and the call returns 0.
    for (const auto& c : cases) {
        page.waiting = c.waiting;
        page.ended = 0;
        tool.log.clear();
        tool.answers[MT_MSG_RIGHT_CLICK_DONE] = c.answer;
        app.pickMode = 0;
        EXPECT_EQ(server.RunFinishCommand(), c.done) << c.waiting << " " << c.answer;
        EXPECT_EQ(tool.Count(MT_MSG_RIGHT_CLICK_DONE), c.asked) << c.waiting << " " << c.answer;
        EXPECT_EQ(page.ended, c.ended) << c.waiting << " " << c.answer;
        EXPECT_EQ(app.pickMode, c.after) << c.waiting << " " << c.answer;
    }
    server.activeTool = nullptr;
    server.page = nullptr;
}

// The tool's own ending of its input and its prompts reach the control that waits.
TEST_F(ModelingServerTest, InputEndAndPromptGoToTheWaitingControl) {
    FakePage page;
    server.page = &page;
    kglMTParameter records[2]{};
    server.params = records;
    server.paramCount = 2;
    // With no control waiting nothing is sent and there is no input record.
    server.EndParamInput(0);
    EXPECT_TRUE(page.sent.empty());
    EXPECT_EQ(server.GetInputParamRecord(), nullptr);
    page.waiting = 1;
    // Control 1 waits: it gets message 1031, and the input record is the matching entry of the
    // params array, records[1].
    server.EndParamInput(0);
    EXPECT_EQ(page.sent, (std::vector<std::pair<int, uint32_t>>{{1, 1031}}));
    EXPECT_EQ(server.GetInputParamRecord(), &records[1]);
    // The server is left with no pointer into the local array or page.
    server.params = nullptr;
    server.paramCount = 0;
    server.page = nullptr;
}

// Hit records need the display object whose selection pass gave the pointers their names.
class ModelingServerPickTest : public ModelingServerTest {
protected:
    void SetUp() override {
        // Opens the display with the OpenGL engine on a 16 by 16 memory target, which must be in
        // place before the selection pass.
        ASSERT_EQ(display.Open(kglLX_EngineOpenGL), 1);
        ASSERT_EQ(display.AttachView(&target), 1);
        ASSERT_EQ(display.SetCurrentView(&target), 1);
        std::vector<uint32_t> buffer(16);
        // One selection pass names the tool 1 and the node 2, so hit records built later can turn
        // those ids back into the pointers.
        display.EnterSelectionMode(buffer.data(), unsigned(buffer.size()));
        display.InitNames();
        display.PushNamePtr(&tool);  // id 1
        display.PushNamePtr(&node);  // id 2
        display.ExitSelectionMode();
        // The application's GetLorix now hands out this display.
        app.display = &display;
    }
    void TearDown() override { display.Close(); }

    kglLorix display;
    kglMemoryPresentTarget target{16, 16};
    kglTestTool tool;
    kglLeaf node;
};

TEST_F(ModelingServerPickTest, HotSpotKeepsAHandlesNamesFromItsNode) {
    // The first word counts the five names after the three leading words: the hotspot type, tool
    // id 1, node id 2 and two more; the spot drops the first two and keeps three, with id 2 turned
    // back into the node's pointer.
    std::vector<uint32_t> handle = {5, 0, 0, HIT_MT_HOTSPOT, 1, 2, 0x30005, 9};
    kglHitRecord hit(handle.data(), display);
    server.SetHotSpot(&hit);
    MTHotSpot* spot = server.GetHotSpot();
    ASSERT_EQ(spot->count, 3);
    EXPECT_EQ(spot->names[0], reinterpret_cast<uintptr_t>(&node));
    EXPECT_EQ(spot->names[1], 0x30005u);
    EXPECT_EQ(spot->names[2], 9u);

    std::vector<uint32_t> many = {70, 0, 0, HIT_MT_HOTSPOT, 1, 2};
    // Seventy names less the first two leave 68, which the spot cuts to 64; the last one kept is
    // the fill value 11.
    many.resize(3 + 70, 11);
    // The spot pointer taken once stays the one the server refills on every call.
    server.SetHotSpot(&hit);
    kglHitRecord long70(many.data(), display);
    server.SetHotSpot(&long70);
    EXPECT_EQ(spot->count, 64);
    EXPECT_EQ(spot->names[63], 11u);

    std::vector<uint32_t> object = {3, 0, 0, HIT_OBJECT, 2, 0};
    std::vector<uint32_t> shortHandle = {2, 0, 0, HIT_MT_HOTSPOT, 1};
    kglHitRecord objectHit(object.data(), display), shortHit(shortHandle.data(), display);
    // A hit of another type, a handle with too few names and null each clear a full spot: count 0
    // and the names zeroed.
    for (const kglHitRecord* clearing : {&objectHit, &shortHit, static_cast<kglHitRecord*>(nullptr)}) {
        server.SetHotSpot(&hit);
        server.SetHotSpot(clearing);
        EXPECT_EQ(spot->count, 0);
        EXPECT_EQ(spot->names[0], 0u);
        EXPECT_EQ(spot->names[2], 0u);
    }
}

TEST_F(ModelingServerPickTest, ScreenToWorldUnprojectsThePickCentre) {
    app.pickCentre[0] = 48;
    app.pickCentre[1] = 12;
    app.pickXform.width = 64;
    app.pickXform.height = 48;
    kglVector4 out;
    // The call returns the pointer it was given; the expected point matches 2·48/64 − 1 = 0.5 and
    // 2·12/48 − 1 = −0.5.
    EXPECT_EQ(server.ScreenToWorld(&out, double(0x80000000u)), &out);
    ExpectVector(out, {0.5, -0.5, 0}, "unprojected");
}
