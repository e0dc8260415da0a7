// The layout lines: panel placements, the browser's commands, the docks and folded groups.
#include "UI/App/shell/kglLayoutSettings.h"

#include <gtest/gtest.h>

#include "UI/App/shell/testing/AppFolders.h"

namespace {

// Each test writes its own settings text, and the AppFolders member gives the test its own
// folders.
class LayoutSettingsTest : public ::testing::Test {
protected:
    // Each call overwrites the previous text, so every case reads only the line it has just
    // written.
    const char16_t* File(const std::string& text) {
        AppFolders::Put(AppFolders::Folder(KGL_FOLDER_SETTINGS), text);
        return kglGetFolder(KGL_FOLDER_SETTINGS);
    }
    AppFolders folders;
};

}  // namespace

// Only the eight-field line gives a rectangle; a line of four fields, or an empty one, gives none.
// Which commands come out depends on the flag fields. The empty line still yields 40153, as the
// line of four fields beginning with 1 does.
TEST_F(LayoutSettingsTest, TheBrowserLineGivesItsViewCommands) {
    struct Case {
        const char* line;
        bool hasRect;
        std::vector<int> commands;
    } cases[] = {
        {"1 10 20 300", false, {40153}},
        {"1 10 20 300 400 1 1 1", true, {40153, 40155, 40154}},
        {"0 10 20 300 400 0 1 0", true, {40155}},
        {"", false, {40153}},
    };
    for (const Case& c : cases) {
        // The key named by the first argument picks the Browser line in the [Windows] section.
        kglPanelPlacement browser = kglReadPanelPlacement(u"Browser", File(std::string("[Windows]\nBrowser=") + c.line + "\n"));
        EXPECT_EQ(browser.HasRect(), c.hasRect) << c.line;
        EXPECT_EQ(kglBrowserCommands(browser), c.commands) << c.line;
    }
}

// Of the four Dock_0_0 entries only two are kept, and the second kept one has no share, so it
// reads as 0. Side 1 has no lines and stays empty.
TEST_F(LayoutSettingsTest, DockLinesNamingNoPanelAreSkipped) {
    const char16_t* file = File("[Docks]\nDocksInSide_0=1\nViewsInDock_0_0=4\nDock_0_0_0=3 0.25 82 170\n"
                                "Dock_0_0_1=9 0.25 1 1\nDock_0_0_2=x\nDock_0_0_3=5\n"
                                "DocksInSide_2=1000000\nViewsInDock_2_0=-3\n");
    kglDockLayout layout = kglReadDockLayout(file);
    ASSERT_EQ(layout.docks[0].size(), 1u);
    const auto& dock = layout.docks[0][0];
    ASSERT_EQ(dock.size(), 2u);
    EXPECT_EQ(dock[0].panel, PANEL_TOOLS_TOOLBAR);
    EXPECT_EQ(dock[0].share, 0.25);
    EXPECT_EQ(dock[0].width, 82);
    EXPECT_EQ(dock[1].panel, PANEL_SNAPS_TOOLBAR);
    EXPECT_EQ(dock[1].share, 0);
    EXPECT_TRUE(layout.docks[1].empty());
    // A dock count of a million is cut to PANEL_COUNT docks. A negative view count leaves that
    // dock with no entries.
    EXPECT_EQ(layout.docks[2].size(), size_t(PANEL_COUNT));
    EXPECT_TRUE(layout.docks[2][0].empty());
}

TEST_F(LayoutSettingsTest, FoldedGroupsAreSplitAtBackslashes) {
    std::vector<kglString> names = kglReadFoldedToolGroups(File("[Windows]\nToolsClose=Curves\\\\Solids\\\n"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0].EqualsText(u"Curves"));
    EXPECT_TRUE(names[1].EqualsText(u"Solids"));
}
