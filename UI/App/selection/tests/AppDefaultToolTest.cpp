// The tool a drag of the selection starts: its entry's tool from the world's list, attached for
// a drag, both its points at the drag's start on the work plane and its input asked again.
#include "UI/App/selection/AppSelection.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglApplication.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestTool.h"

namespace {

// The work plane lies five units up.
class RaisedPlaneServer final : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    void GetWorkPlane(kglMatrix44* out, int) override
    {
        *out = kglMatrix44();
        out->m[14] = 5;
    }
};

class ServerApp final : public kglApplication {
public:
    explicit ServerApp(kglModelingServer& server) : server(server) {}
    kglModelingServer* GetModelingServer() override { return &server; }
    kglModelingServer& server;
};

// The page as the default tool sees it: busy or not, a start it may refuse, and the picks and
// refreshes it is given.
class DragPage final : public kglParamPage {
public:
    struct Picked {
        int index, value, op, flags;
    };
    int IsBusy() override { return busy; }
    int StartTool(kglModelingTool* tool, int attach) override
    {
        started.push_back({tool, attach});
        return startAnswer;
    }
    void RefreshControls(int index, intptr_t) override { refreshed.push_back(index); }
    int SetPickedValue(int index, int value, int op, int flags, intptr_t) override
    {
        picked.push_back({index, value, op, flags});
        return 0;
    }

    int busy = 0;
    int startAnswer = 1;
    std::vector<std::pair<kglModelingTool*, int>> started;
    std::vector<int> refreshed;
    std::vector<Picked> picked;
};

class NoDragWindows final : public AppSelectionWindows {};

class AppDefaultToolTest : public ::testing::Test {
protected:
    AppDefaultToolTest()
    {
        app.world = &world;
        kglSetPointParam(move.params[1], 0, 0, &translation);
        kglSetPointParam(move.params[0], 0, 0, &grab);
        world.editingTools.Append(&move);
    }
    ~AppDefaultToolTest() override { world.editingTools.Clear(); }

    kglWorld world;
    RaisedPlaneServer server{&world};
    ServerApp app{server};
    DragPage page;
    NoDragWindows windows;
    AppSelection selection{app, page, windows};
    kglTestTool move{10};
    kglVector4 translation{9, 9, 9, 1}, grab{9, 9, 9, 1};
};

TEST_F(AppDefaultToolTest, TheMoveToolStartsAtTheDragStartAndTakesTheDrag)
{
    selection.StartNextDefaultTool({1, 2, 3, 1});
    ASSERT_EQ(page.started.size(), 1u);
    EXPECT_EQ(page.started[0].first, &move);
    EXPECT_EQ(page.started[0].second, 1);
    for (const kglVector4& p : {translation, grab}) {
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.y, 2);
        EXPECT_EQ(p.z, -2);
        EXPECT_EQ(p.w, 1);
    }
    EXPECT_EQ(page.refreshed, std::vector<int>{-1});
    ASSERT_EQ(page.picked.size(), 1u);
    EXPECT_EQ(page.picked[0].index, 1);
    EXPECT_EQ(page.picked[0].value, -1);
    EXPECT_EQ(page.picked[0].op, 0);
    EXPECT_EQ(page.picked[0].flags, 1);
}

// A busy page, an index past the list, a tool the world lacks, a refused start: no point is
// given; an entry whose parameter holds no single point starts its tool and gives none either.
TEST_F(AppDefaultToolTest, NothingFollowsTheDragWhenTheToolCannotTakeIt)
{
    const struct {
        const char* what;
        int busy, index, startAnswer;
        DefaultMTItem entry;
        size_t starts;
    } cases[] = {
        {"busy page", 1, 0, 1, AppSelection::kMoveToolEntry, 0},
        {"index past the list", 0, 1, 1, AppSelection::kMoveToolEntry, 0},
        {"no such tool", 0, 0, 1, {11, 1, 0}, 0},
        {"start refused", 0, 0, 0, AppSelection::kMoveToolEntry, 1},
        {"not a point", 0, 0, 1, {10, 2, 0}, 1},
        {"no such parameter", 0, 0, 1, {10, 99, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page = DragPage();
        page.busy = c.busy;
        page.startAnswer = c.startAnswer;
        selection.defaultTools[0] = c.entry;
        selection.defaultToolIndex = c.index;
        selection.StartNextDefaultTool({1, 2, 3, 1});
        EXPECT_EQ(page.started.size(), c.starts);
        EXPECT_TRUE(page.picked.empty());
        EXPECT_EQ(translation.x, 9);
        EXPECT_EQ(grab.x, 9);
    }
}

TEST_F(AppDefaultToolTest, TheListStartsWithTheMoveTool)
{
    ASSERT_EQ(selection.defaultTools.GetCount(), 1u);
    EXPECT_EQ(selection.defaultTools[0].toolId, 10);
    EXPECT_EQ(selection.defaultTools[0].inputParam, 1);
    EXPECT_EQ(selection.defaultTools[0].sameParam, 0);
    EXPECT_EQ(selection.defaultToolIndex, 0);
}

}  // namespace
