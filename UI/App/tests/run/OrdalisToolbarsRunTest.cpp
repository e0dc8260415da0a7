// The real program's tool bars as a user meets them: a button for every tool the menus show, a
// Tools menu in its place, a hidden tool still started by its command, and mode and snap buttons
// that show the program's state.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "UI/App/tests/run/OrdalisProcess.h"

namespace {

// The control program's questions.
constexpr UINT kRegistryCount = WM_APP + 1, kMenuState = WM_APP + 3, kToolState = WM_APP + 7,
               kMenuTitle = WM_APP + 16;
// These values go in wParam and pick which question kToolState answers: 0 asks for a tool's index,
// 1 for the active tool's id, 2 for the tool in the loop.
enum { TOOL_INDEX_OF, TOOL_ACTIVE_ID, TOOL_IN_LOOP };
// The wParam of kRegistryCount that asks for the number of registered tools.
constexpr int kRegistryTools = 1;
constexpr int kHiddenCurveTool = 18;  // an earlier interpolated curve, kept for old files only

std::string ClassName(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Passed as the LPARAM to both enumeration callbacks. process filters the top-level windows, and
// byId gathers the buttons by control id, so a later button with the same id replaces an earlier
// one.
struct ProgramButtons {
    DWORD process;
    std::map<int, HWND> byId;
};

BOOL CALLBACK CollectButton(HWND window, LPARAM data)
{
    auto& buttons = *reinterpret_cast<ProgramButtons*>(data);
    // Returning TRUE keeps the enumeration going. EnumChildWindows also visits grandchildren, so
    // buttons nested inside tool bars are found.
    if (ClassName(window) == "WL_Button")
        buttons.byId[GetDlgCtrlID(window)] = window;
    return TRUE;
}

BOOL CALLBACK CollectFromTopLevel(HWND window, LPARAM data)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Only the program's own top-level windows are searched, its floating panels among them, and
    // the windows of other processes are skipped.
    if (process == reinterpret_cast<ProgramButtons*>(data)->process)
        EnumChildWindows(window, CollectButton, data);
    return TRUE;
}

// Every button of the program's windows, floating panels included, by control id.
std::map<int, HWND> Buttons(const OrdalisProcess& run)
{
    ProgramButtons buttons{run.process.dwProcessId, {}};
    EnumWindows(CollectFromTopLevel, LPARAM(&buttons));
    return buttons.byId;
}

std::string MenuTitle(HWND frame, int position)
{
    // The title comes back as a global atom. Its name is read and the atom deleted so it does not
    // stay in the global table. A zero atom leaves the title empty.
    ATOM atom = ATOM(SendMessageW(frame, kMenuTitle, position, 0));
    char title[256] = {};
    if (atom)
        GlobalGetAtomNameA(atom, title, sizeof title);
    GlobalDeleteAtom(atom);
    return title;
}

int Width(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return r.right - r.left;
}

// A button counts as pressed when it answers WM_USER + 5 with a nonzero value.
bool Pressed(HWND button) { return SendMessageW(button, WM_USER + 5, 0, 0) != 0; }

}  // namespace

TEST(OrdalisToolbars, EveryToolOfTheMenusHasAButtonAndAHiddenToolStillStartsByItsCommand)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(MenuTitle(frame, 4), ResourceText(1389));

    const std::map<int, HWND> buttons = Buttons(run);
    // Tool i of the registry is command 11000 + i; the loop below checks every registered tool.
    const int tools = int(SendMessageW(frame, kRegistryCount, kRegistryTools, 0));
    ASSERT_GT(tools, 1);
    int shown = 0;
    for (int i = 0; i < tools; ++i) {
        // A menu state of -1 means no menu holds the command. A tool must have a button exactly
        // when it has a menu entry.
        const bool inMenu = SendMessageW(frame, kMenuState, 11000 + i, 0) != -1;
        const auto button = buttons.find(11000 + i);
        ASSERT_EQ(button != buttons.end(), inMenu) << "tool " << i;
        if (!inMenu)
            continue;
        ++shown;
        // A tool button sits in a WL_Toolbar, which in turn sits in a WL_XToolbar.
        EXPECT_EQ(ClassName(GetParent(button->second)), "WL_Toolbar");
        EXPECT_EQ(ClassName(GetParent(GetParent(button->second))), "WL_XToolbar");
        EXPECT_EQ(Width(button->second), 40) << "tool " << i;  // "Big buttons" is on at a first start
    }
    EXPECT_GT(shown, 1);

    // The hidden tool's registry index is looked up from its id, 18, and its command is 11000 +
    // index.
    const LRESULT hidden = SendMessageW(frame, kToolState, TOOL_INDEX_OF, kHiddenCurveTool);
    ASSERT_GE(hidden, 0);
    EXPECT_EQ(SendMessageW(frame, kMenuState, 11000 + hidden, 0), -1);
    EXPECT_EQ(buttons.count(11000 + int(hidden)), 0u);
    PostMessageW(frame, WM_COMMAND, 11000 + hidden, 0);
    // The tool starts from its command alone, although no menu entry and no button offers it.
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(frame, kToolState, TOOL_ACTIVE_ID, 0) == kHiddenCurveTool; }));

    Close(run, frame);
}

TEST(OrdalisToolbars, ModeAndSnapButtonsShowTheProgramsState)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    std::map<int, HWND> buttons = Buttons(run);
    // Each of these mode, snap and display commands must have exactly one button.
    for (int command : {50003, 50004, 50005, 40142, 40140, 40143, 40305, 40306, 40269, 40268, 50013, 50014})
        ASSERT_EQ(buttons.count(command), 1u) << command;
    EXPECT_TRUE(Pressed(buttons[50003]));
    EXPECT_FALSE(Pressed(buttons[50004]));
    EXPECT_TRUE(Pressed(buttons[50013]));
    // Mode buttons are 30 pixels wide, while tool buttons are 40.
    EXPECT_EQ(Width(buttons[50003]), 30);

    // A first start snaps to no grid but to the first step, with 3D snapping on: no grid button
    // is pressed. Holding Control snaps to two kinds of points more while it is down.
    const std::vector<int> snapCommands = {40131, 40132, 40133, 40134, 40136, 40137, 40138,
                                           40169, 40170, 40135, 40167, 40168, 40174, 40175};
    // The pressed commands are listed in the order of snapCommands rather than the order they were
    // pressed, so they can be compared with fixed lists.
    auto pressed = [&] {
        std::vector<int> commands;
        for (int command : snapCommands)
            if (buttons.count(command) && Pressed(buttons[command]))
                commands.push_back(command);
        return commands;
    };
    for (int command : snapCommands)
        ASSERT_EQ(buttons.count(command), 1u) << command;
    EXPECT_EQ(pressed(), (std::vector<int>{40137, 40174}));
    EXPECT_TRUE(SendMessageW(frame, kMenuState, 40174, 0) & MF_CHECKED);
    PostMessageW(frame, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_TRUE(WaitUntil([&] { return pressed() == std::vector<int>{40137, 40169, 40170, 40174}; }));
    // 0xC0000001 sets a repeat count of 1 and the previous-state and transition bits, as a real
    // key release does.
    PostMessageW(frame, WM_KEYUP, VK_CONTROL, 0xC0000001);
    EXPECT_TRUE(WaitUntil([&] { return pressed() == std::vector<int>{40137, 40174}; }));

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisToolbars, TheDisplayTogglesPressTheirButtonsAndANewDocumentReleasesThem)
{
    constexpr UINT kSurfacesOnly = 40305, kNew = 40020;
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    std::map<int, HWND> buttons = Buttons(run);
    ASSERT_EQ(buttons.count(kSurfacesOnly), 1u);
    EXPECT_FALSE(Pressed(buttons[kSurfacesOnly]));
    PostMessageW(frame, WM_COMMAND, kSurfacesOnly, 0);
    EXPECT_TRUE(WaitUntil([&] { return Pressed(buttons[kSurfacesOnly]); }));
    PostMessageW(frame, WM_COMMAND, kSurfacesOnly, 0);
    EXPECT_TRUE(WaitUntil([&] { return !Pressed(buttons[kSurfacesOnly]); }));
    PostMessageW(frame, WM_COMMAND, kSurfacesOnly, 0);
    ASSERT_TRUE(WaitUntil([&] { return Pressed(buttons[kSurfacesOnly]); }));
    // Starting a new document must release the display toggle that the third command left pressed.
    PostMessageW(frame, WM_COMMAND, kNew, 0);
    EXPECT_TRUE(WaitUntil([&] { return !Pressed(buttons[kSurfacesOnly]); }));

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}
