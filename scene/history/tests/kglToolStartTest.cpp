// The tool a tool command starts: new instances, the world's standing editing tools, and the
// refusal in animation mode.
#include "scene/history/kglToolStart.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Tool ids for the registry's prototypes. The fixture's registry lambda gives the key-frame id the
// animation start mode and the curve-edit id the edit mode, so the plane id keeps the prototype's
// own mode; the first test shows that mode yields a new instance on each start.
constexpr int kKeyFrameToolId = 213;  // starts in animation mode too
constexpr int kCurveEditToolId = 0;   // an editing tool of the world
constexpr int kPlaneToolId = 111;     // a new instance every start

// Text loader for the fixture. Ids in the map return their text and any other id returns an empty
// string, so a lookup never yields null.
const char16_t* StartTexts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {{1593, u"Leave the animation mode with %s."},
                                                              {1322, u"Ordalis"}};
    auto found = texts.find(id);
    return found == texts.end() ? u"" : found->second;
}

// Application double that records each message box and command instead of acting on them, so the
// tests can assert on what a tool start asked for. MessageBox answers 1 whatever the text.
class StartApplication final : public kglApplication {
public:
    int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) override
    {
        boxes.push_back({text, caption, type});
        return 1;
    }
    void OnCommand(uint32_t command) override { commands.push_back(command); }

    struct Box {
        std::u16string text, caption;
        uint32_t type;
    };
    std::vector<Box> boxes;
    std::vector<uint32_t> commands;
};

// A standing editing tool that may ask for the current object to be cleared.
class StandingTool final : public kglModelingTool {
public:
    explicit StandingTool(int clears) : clears(clears) {}
    // Answers as the curve-edit tool in edit mode. MT_MSG_CLEARS_SELECTION returns the
    // constructor's flag, which the second test expects to either clear or keep the application's
    // current node.
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
            case MT_MSG_TOOL_ID: return kCurveEditToolId;
            case MT_MSG_START_MODE: return MT_START_EDIT;
            case MT_MSG_CLEARS_SELECTION: return clears;
            default: return DefaultProc(message, a, b);
        }
    }
    // Does nothing because each instance lives on a test's stack and the world only holds a
    // pointer to it.
    void Release() override {}
    int clears;
};

class ToolStartTest : public ::testing::Test {
protected:
    // The loader, world and current node are set before any test runs, so kglToolForCommand finds
    // texts and a world. The destructor unsets the loader so the static function isn't left
    // installed after the fixture.
    ToolStartTest()
    {
        kglSetTextLoader(StartTexts);
        app.world = &world;
        app.currentNode = &current;
    }
    ~ToolStartTest() override { kglSetTextLoader(nullptr); }

    // The registry is built from prototypes whose start mode this lambda adjusts by tool id.
    kglTestToolRegistry registry{[](kglTestTool& prototype) {
        if (prototype.toolId == kKeyFrameToolId)
            prototype.startMode = MT_START_IN_ANIMATION;
        if (prototype.toolId == kCurveEditToolId)
            prototype.startMode = MT_START_EDIT;
    }};
    kglWorld world;
    StartApplication app;
    kglLeaf current;
};

}  // namespace

TEST_F(ToolStartTest, ANewInstanceEachStartAfterThePickModeIsReset)
{
    const int index = kglToolRegistryIndexOf(kPlaneToolId);
    // A nonzero pick mode before starting. Each start is expected to post the same command once,
    // hence two equal entries afterwards.
    app.pickMode = 2;
    kglToolStart first = kglToolForCommand(app, index);
    kglToolStart second = kglToolForCommand(app, index);
    ASSERT_NE(first.tool, nullptr);
    EXPECT_TRUE(first.created);
    EXPECT_NE(first.tool, second.tool);
    EXPECT_EQ(first.tool->Send(MT_MSG_TOOL_ID), kPlaneToolId);
    EXPECT_EQ(app.commands, (std::vector<uint32_t>{50003, 50003}));
    // A created tool must be a fresh object, never one of the registry's prototypes. The test owns
    // both results and releases them.
    for (const kglTestTool* prototype : registry.prototypes)
        EXPECT_NE(first.tool, prototype);
    first.tool->Release();
    second.tool->Release();
}

TEST_F(ToolStartTest, AnEditingToolIsTheWorldsOwnAndMayClearTheCurrentObject)
{
    const int index = kglToolRegistryIndexOf(kCurveEditToolId);
    // With no editing tool in the world, an edit-mode tool can't be started and the result holds
    // no tool.
    kglToolStart none = kglToolForCommand(app, index);
    EXPECT_EQ(none.tool, nullptr);

    // Covers both answers of MT_MSG_CLEARS_SELECTION: 0 keeps the current node and 1 sets it to
    // null. Each pass empties the world's list and restores the node, so no pass sees state left
    // by the one before.
    for (int clears : {0, 1}) {
        StandingTool standing(clears);
        world.editingTools.SetCount(0, 0);
        world.editingTools.Append(&standing);
        app.currentNode = &current;
        kglToolStart start = kglToolForCommand(app, index);
        EXPECT_EQ(start.tool, &standing);
        EXPECT_FALSE(start.created);
        EXPECT_EQ(app.currentNode, clears ? nullptr : &current) << clears;
    }
    // The list still points at the last pass's stack object, so it is emptied. Editing tools are
    // expected to post no command, unlike new instances.
    world.editingTools.SetCount(0, 0);
    EXPECT_TRUE(app.commands.empty());
}

TEST_F(ToolStartTest, AnimationModeRefusesEveryToolButTheKeyFrameTool)
{
    // Each of the two refused tools is expected to show one message box. Only the first box is
    // inspected: its text with the %s filled in, the loader's other text as caption, and type 0.
    world.animationMode = 1;
    for (int toolId : {kPlaneToolId, kCurveEditToolId}) {
        kglToolStart start = kglToolForCommand(app, kglToolRegistryIndexOf(toolId));
        EXPECT_EQ(start.tool, nullptr) << toolId;
    }
    ASSERT_EQ(app.boxes.size(), 2u);
    EXPECT_EQ(app.boxes[0].text, u"Leave the animation mode with Ctrl+Shift+A.");
    EXPECT_EQ(app.boxes[0].caption, u"Ordalis");
    EXPECT_EQ(app.boxes[0].type, 0u);

    // The key-frame tool stands in the world like an editing tool.
    kglTestTool keyFrame(kKeyFrameToolId);
    // Once the key-frame tool stands in the world's editing tools it is returned like a standing
    // tool, and no further box appears. The list is emptied afterwards because the tool is a stack
    // object.
    world.editingTools.Append(&keyFrame);
    kglToolStart start = kglToolForCommand(app, kglToolRegistryIndexOf(kKeyFrameToolId));
    EXPECT_EQ(start.tool, &keyFrame);
    EXPECT_EQ(app.boxes.size(), 2u);
    world.editingTools.SetCount(0, 0);
}

TEST_F(ToolStartTest, AnIndexOutsideTheRegistryStartsNothing)
{
    // The two indices just outside the valid range: -1 and the registry count itself.
    for (int index : {-1, kglToolRegistryCount()}) {
        kglToolStart start = kglToolForCommand(app, index);
        EXPECT_EQ(start.tool, nullptr) << index;
        EXPECT_FALSE(start.created);
    }
}
