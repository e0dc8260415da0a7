// The console line of the real program: it lies over the right half of the menu bar, points typed
// into it make the circle through three points, and command 40304 opens and closes the keyboard
// shortcut list.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include "UI/App/tests/run/OrdalisProcess.h"

namespace {

// Private messages to the frame. For kToolState the wParam picks one of the facts in the enum
// below; kResultValue answers in units of 1e-12, which ResultValue scales back.
constexpr UINT kToolState = WM_APP + 7, kResultValue = WM_APP + 26;
// The values go in kToolState's wParam. TOOL_INDEX_OF also takes a tool kind in lParam and answers
// that tool's index, or a negative value when there is none.
enum { TOOL_INDEX_OF, TOOL_ACTIVE_ID, TOOL_IN_LOOP, TOOL_ASKED };
constexpr int kCircle3pTool = 4;
enum { CIRCLE_CENTRE = 5, CIRCLE_RADIUS = 6 };
constexpr UINT kHotKeysCommand = 40304;

struct ClassSearch {
    DWORD process;
    const WCHAR* name;
    HWND found;
};

// Enumeration stops at the first window whose process and class both match, so only one window is
// ever reported.
BOOL CALLBACK FindClass(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<ClassSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    if (process != search->process || lstrcmpW(name, search->name))
        return TRUE;
    search->found = window;
    return FALSE;
}

// The program's top-level window of the class, null when it has none.
HWND ProgramWindow(const OrdalisProcess& run, const WCHAR* name)
{
    ClassSearch search{run.process.dwProcessId, name, nullptr};
    EnumWindows(FindClass, LPARAM(&search));
    return search.found;
}

// Each test starts its own program. The run member is built before SetUp, which then finds the
// frame, the console's top-level window and the edit field inside it.
class OrdalisConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        console = ProgramWindow(run, L"Qm_Console");
        ASSERT_NE(console, nullptr);
        edit = FindWindowExW(console, nullptr, L"Edit", nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp can leave frame null, and then there is no frame to close.
        if (frame)
            Close(run, frame);
    }
    LRESULT Tool(int fact) { return SendMessageW(frame, kToolState, fact, 0); }
    // The keys of the text and Enter, as the desktop posts them to the edit field.
    void Type(const WCHAR* text)
    {
        // The keys are posted, not sent, so they reach the edit field in order through its queue;
        // lParam 1 is a repeat count of one.
        for (; *text; text++)
            PostMessageW(edit, WM_CHAR, *text, 1);
        PostMessageW(edit, WM_CHAR, '\r', 1);
    }
    double ResultValue(int param, int component)
    {
        // The frame answers a whole number, so a radius of 1 comes back as 10^12 and turns into
        // 1.0 here.
        return double(SendMessageW(frame, kResultValue, param, component)) * 1e-12;
    }

    OrdalisProcess run{u""};
    HWND frame = nullptr;
    HWND console = nullptr;
    HWND edit = nullptr;
};

TEST_F(OrdalisConsole, LiesOverTheRightHalfOfTheMenuBar)
{
    RECT f, c;
    GetWindowRect(frame, &f);
    GetWindowRect(console, &c);
    // The left edge is the frame's horizontal middle: a frame 900 wide at x = 40 puts it at 490.
    EXPECT_EQ(c.left, f.left + (f.right - f.left) / 2);
    // The top edge is the frame's top plus the caption and the sizing border, which is the row of
    // the menu bar.
    EXPECT_EQ(c.top, f.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(c.bottom - c.top, GetSystemMetrics(SM_CYMENU) - 1);
    EXPECT_EQ(GetWindow(console, GW_OWNER), frame);
    EXPECT_FALSE(IsWindowVisible(edit));  // no prompt yet
}

TEST_F(OrdalisConsole, FollowsTheFrameWhenItIsMovedAndSized)
{
    // With the frame moved to 40,30 and made 900 wide, the console should start at 490 and be 450
    // minus the right sizing border wide. It follows only after the frame handles the move, hence
    // the wait.
    SetWindowPos(frame, nullptr, 40, 30, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    const auto placed = [&] {
        RECT c;
        GetWindowRect(console, &c);
        return c.left == 40 + 450 && c.top == 30 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) &&
               c.right - c.left == 450 - GetSystemMetrics(SM_CXFRAME);
    };
    EXPECT_TRUE(WaitUntil(placed));
}

TEST_F(OrdalisConsole, TypedPointsMakeTheCircleThroughThem)
{
    const LRESULT circle = SendMessageW(frame, kToolState, TOOL_INDEX_OF, kCircle3pTool);
    ASSERT_GE(circle, 0);
    // Tool commands are 11000 plus the tool's index. The command is posted because the tool runs
    // its own loop, and a send would block this test until that loop ends.
    PostMessageW(frame, WM_COMMAND, 11000 + circle, 0);
    ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_IN_LOOP) == 1 && Tool(TOOL_ASKED) == 0; }));
    EXPECT_TRUE(IsWindowVisible(edit));
    // These three points lie on the unit circle in the z = 0 plane, so the circle through them has
    // its centre at the origin and a radius of 1.
    const WCHAR* points[3] = {L"1,0,0", L"0,1,0", L"-1,0,0"};
    for (int i = 0; i < 3; i++) {
        Type(points[i]);
        // TOOL_ASKED counts the points taken so far. The third point ends the tool's loop instead,
        // so its wait is the one on TOOL_IN_LOOP below.
        if (i < 2) {
            ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_ASKED) == i + 1; })) << "point " << i;
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_IN_LOOP) == 0; }));
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 0), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 1), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_RADIUS, 0), 1, 1e-9);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(edit); }));
}

TEST_F(OrdalisConsole, ShortcutListOpensAndCloses)
{
    // The same command toggles the list: this first send opens it, and the second send further
    // down closes it.
    SendMessageW(frame, WM_COMMAND, kHotKeysCommand, 0);
    HWND list = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (list = ProgramWindow(run, L"WndHotKeys")) != nullptr; }));
    RECT r;
    GetWindowRect(list, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 390);
    // As tall as the desktop lets a window be, up to 980.
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMAXTRACK) < 980 ? GetSystemMetrics(SM_CYMAXTRACK) : 980);
    WCHAR caption[64] = {};
    GetWindowTextW(list, caption, 64);
    EXPECT_EQ(Narrow(U(caption)), ResourceText(4000));
    SendMessageW(frame, WM_COMMAND, kHotKeysCommand, 0);
    EXPECT_TRUE(WaitUntil([&] { return ProgramWindow(run, L"WndHotKeys") == nullptr; }));
}

}  // namespace
