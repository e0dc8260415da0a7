// The remembered layout applied to a frame with its six panels: the first start's docks, panel
// lines, folded tool groups and the commands handed back.
#include "UI/testing/wine_gtest.h"

#include "UI/App/AppLayout.h"

#include "UI/App/shell/kglAppSettings.h"
#include "UI/App/shell/testing/AppFolders.h"
#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"

namespace {

// Builds a visible 1000 x 800 frame with one active inner frame, the panels created in it and a
// tool bar window with two group children, all gathered in windows for AppRestoreLayout.
class AppLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, L"frame", 0, 0, 1000, 800, nullptr, GetModuleHandleW(nullptr)));
        inner = new wlWndInnerFrame;
        // The inner frame joins the frame's list before it is created in the frame and made active
        // as index 0.
        frame.innerFrames.Append(inner);
        ASSERT_TRUE(inner->CreateIn(&frame));
        frame.SetActiveInnerFrame(0);
        windows.frame = frame.window;
        windows.innerFrame = inner;
        for (int i = 0; i < PANEL_COUNT; i++) {
            ASSERT_TRUE(panels[i].CreateIn(inner));
            // Every panel starts with the same float rectangle, 300,300 to 500,450.
            panels[i].SetFloatRect(wlRect(300, 300, 500, 450));
            windows.panels[i] = &panels[i];
        }
        toolbar = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 400, nullptr, nullptr, nullptr, nullptr);
        // Each group child carries style bit 0x2; the second test checks that the group named by
        // ToolsClose loses it.
        for (const WCHAR* group : {L"Curves", L"Solids"})
            CreateWindowExW(0, L"STATIC", group, WS_CHILD | 0x2, 0, 0, 200, 20, toolbar, nullptr, nullptr, nullptr);
        windows.toolsToolbar = toolbar;
    }
    void TearDown() override {
        // Panels are undocked first, so the docks hold no pointer to a panel while the members are
        // destroyed.
        for (wlWndDockingView& v : panels) v.Undock();
        DestroyWindow(toolbar);
    }
    // Writes the text as the settings file and returns the path that the restore reads.
    const char16_t* File(const std::string& text) {
        AppFolders::Put(AppFolders::Folder(KGL_FOLDER_SETTINGS), text);
        return kglGetFolder(KGL_FOLDER_SETTINGS);
    }
    // The number of docks on side `side` of the inner frame, 0 to 3.
    int Docks(int side) const { return int(inner->docks[side].GetCount()); }

    // As the first member it is built before, and destroyed after, every other member.
    AppFolders folders;
    class Frame : public wlWndFrame {
    public:
        // The frame's window style is fixed to a visible popup.
        DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE; }
    } frame;
    wlWndInnerFrame* inner = nullptr;
    wlWndDockingView panels[PANEL_COUNT];
    HWND toolbar = nullptr;
    AppLayoutWindows windows;
};

}  // namespace

TEST_F(AppLayoutTest, TheFirstStartDocksThePanelsOnThreeSides) {
    // The default docks are written into an empty settings file, and the restore reads them from
    // the same path.
    kglWriteDefaultDocks(File(""));
    AppLayoutResult result = AppRestoreLayout(windows, kglGetFolder(KGL_FOLDER_SETTINGS));
    EXPECT_EQ(Docks(0), 1);
    EXPECT_EQ(Docks(1), 1);
    EXPECT_EQ(Docks(2), 1);
    EXPECT_EQ(Docks(3), 0);
    // Side 0 holds only the tools bar and side 1 only the modes bar.
    EXPECT_EQ(panels[PANEL_TOOLS_TOOLBAR].bar, inner->docks[0][0]);
    EXPECT_EQ(panels[PANEL_MODES_TOOLBAR].bar, inner->docks[1][0]);
    wlWndDock* right = inner->docks[2][0];
    // The right dock holds the tool page and then the browser, the first taking half the share.
    ASSERT_EQ(right->views.GetCount(), 2u);
    EXPECT_EQ(right->views[0].view, &panels[PANEL_TOOL_PAGE]);
    EXPECT_EQ(right->views[1].view, &panels[PANEL_BROWSER]);
    EXPECT_DOUBLE_EQ(right->views[0].share, 0.5);
    EXPECT_EQ(panels[PANEL_TOOL_PAGE].dockedSize.cx, 227);
    EXPECT_EQ(panels[PANEL_BROWSER].bar, right);
    EXPECT_EQ(result.commands, std::vector<int>{40153});
}

TEST_F(AppLayoutTest, PanelLinesPlaceAndShowAndTheBrowserLineGivesCommands) {
    // Panel lines with a flag and a rectangle, two dialog lines, a ToolsClose line naming the
    // Solids group and a Misc flag.
    const char16_t* file = File("[Windows]\nSnapsTB=1 50 60 250 100\nBrowser=0 10 20 300 400 1 0 1\n"
                                "GridSetup=1 70 80 270 180\nCurvature=0 5 6 50 60\nToolsClose=Solids\n"
                                "[Misc]\nOrthoAdjust=1\n");
    AppLayoutResult result = AppRestoreLayout(windows, file);
    RECT r;
    GetWindowRect(panels[PANEL_SNAPS_TOOLBAR].window, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 250);
    // The commands come back in this order from the panel and browser lines.
    EXPECT_EQ(result.commands, (std::vector<int>{40153, 40154, 40030}));
    EXPECT_TRUE(result.dialogPlaced[0]);
    // The first dialog takes its x of 70 from the GridSetup line; the third dialog has no line and
    // stays unplaced.
    EXPECT_EQ(result.dialogPositions[0].x, 70);
    EXPECT_TRUE(result.dialogPlaced[1]);
    EXPECT_FALSE(result.dialogPlaced[2]);
    EXPECT_TRUE(result.orthoAdjust);
    // Curves is the first child and Solids the next, in creation order.
    HWND curves = GetWindow(toolbar, GW_CHILD);
    HWND solids = GetWindow(curves, GW_HWNDNEXT);
    // Only the group that ToolsClose names loses bit 0x2.
    EXPECT_TRUE(GetWindowLongW(curves, GWL_STYLE) & 0x2);
    EXPECT_FALSE(GetWindowLongW(solids, GWL_STYLE) & 0x2);
}

TEST_F(AppLayoutTest, APanelNamedTwiceIsDockedOnce) {
    // Both docks of side 0 name view 3; the second finds that panel already docked, so side 0 ends
    // with a single dock.
    const char16_t* file = File("[Docks]\nDocksInSide_0=2\nViewsInDock_0_0=1\nDock_0_0_0=3 1 0 0\n"
                                "ViewsInDock_0_1=1\nDock_0_1_0=3 1 0 0\n");
    AppRestoreLayout(windows, file);
    EXPECT_EQ(Docks(0), 1);
}
