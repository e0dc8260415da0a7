// The message pump: counting, dropping, filtering, WM_QUIT and failures; hot keys, accelerator
// tables and message filters; resource loaders.
#include "UI/WindowLib/tests/wlTestSupport.h"

#include <vector>

#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlWindow.h"
#include "UI/WindowLib/testres/wl_testres.h"

namespace {

// kCounted passes PreTranslateMessage and reaches the window. TestApp refuses kDropped there, and
// kFiltered is used with a message filter that drops it.
const UINT kCounted = WM_USER + 1, kDropped = WM_USER + 2, kFiltered = WM_USER + 3;

// A window that records what reaches its handler.
class Recorder : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"wlTestRecorder"; }
    // Records user messages, key messages and the wheel in seen, and the low word of each
    // WM_COMMAND in commands, before default handling. Other messages are left out so the vectors
    // stay predictable.
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg >= WM_USER || msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN ||
            msg == WM_SYSKEYUP || msg == WM_MOUSEWHEEL)
            seen.push_back(msg);
        if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    std::vector<UINT> seen;
    std::vector<int> commands;
};

class TestApp : public wlApp {
public:
    // Answering 0 for kDropped makes Run discard it undispatched, and such a message does not use
    // up Run's count.
    int PreTranslateMessage(MSG* msg) override { return msg->message != kDropped; }
    // The third idle call posts kCounted to target, so a waiting Run with count 1 gets its message
    // only after three idles.
    void OnIdle() override {
        if (++idles == 3) PostMessageW(target, kCounted, 0, 0);
    }
    int idles = 0;
    HWND target = nullptr;
};

class wlAppLoop : public testing::Test {
protected:
    // Each test starts from an empty queue with three top-level recorders. The app's instance is
    // set directly, not through SetInstance. TearDown drains again so no message leaks into the
    // next test.
    void SetUp() override {
        wlTestDrain();
        ASSERT_TRUE(a.CreateTopLevel(wlTestModule(), L"a"));
        ASSERT_TRUE(b.CreateTopLevel(wlTestModule(), L"b"));
        ASSERT_TRUE(c.CreateTopLevel(wlTestModule(), L"c"));
        app.instance = wlTestModule();
    }
    void TearDown() override { wlTestDrain(); }
    static bool QueueEmpty() {
        MSG msg;
        // Peeks with PM_NOREMOVE, so checking the queue leaves it as it was.
        return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    // Replaces the whole thread keyboard state: only the listed keys read as down. The hot key
    // tests end with an empty list so later tests see no held keys.
    static void SetKeys(std::initializer_list<int> down) {
        BYTE keys[256] = {};
        for (int k : down) keys[k] = 0x80;
        SetKeyboardState(keys);
    }
    // Builds a message addressed to hwnd with the key in wParam. It is handed straight to
    // DispatchHotKeys or TranslateAccelerators without being posted.
    static MSG Key(HWND hwnd, UINT msg, int key) { return MSG{hwnd, msg, WPARAM(key), 0, 0, {}}; }

    Recorder a, b, c;
    TestApp app;
};

// The fifth argument of Run is a message count. With three messages posted, count 1 dispatches one
// and count 2 the other two. Each call answers 0 while no WM_QUIT arrives.
TEST_F(wlAppLoop, OneMessageCountedPerCall) {
    for (int i = 0; i < 3; i++) PostMessageW(a.window, kCounted, i, 0);
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 2, 0), 0);
    EXPECT_EQ(a.seen.size(), 3u);
    EXPECT_TRUE(QueueEmpty());
}

TEST_F(wlAppLoop, DroppedMessagesDoNotCountFilteredOnesDo) {
    PostMessageW(a.window, kDropped, 0, 0);
    PostMessageW(a.window, kCounted, 0, 0);
    // The dropped message is removed but not counted, so count 1 still reaches the kCounted behind
    // it.
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(a.seen, std::vector<UINT>{kCounted});
    EXPECT_TRUE(QueueEmpty());

    wlMsgRange drop = {0, kFiltered, kFiltered};
    ASSERT_TRUE(app.AddMessageFilter(&drop, 1));
    PostMessageW(a.window, kFiltered, 0, 0);
    PostMessageW(a.window, kCounted, 0, 0);
    // A filtered message is counted, so count 1 is spent on kFiltered, which reaches no window,
    // and kCounted stays queued.
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(a.seen.size(), 1u);  // the filtered message counted and reached nobody
    EXPECT_FALSE(QueueEmpty());
}

// WM_QUIT makes Run answer 1 and keeps its exit code for GetQuitCode, whatever the first argument
// or count. The quit message is taken out of the queue.
TEST_F(wlAppLoop, QuitIsTakenItsCodeKept) {
    PostQuitMessage(7);
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 1, 0), 1);
    EXPECT_EQ(app.GetQuitCode(), 7);
    EXPECT_TRUE(QueueEmpty());

    PostQuitMessage(9);
    EXPECT_EQ(app.Run(1, nullptr, 0, 0, -1, 0), 1);
    EXPECT_EQ(app.GetQuitCode(), 9);
    PostQuitMessage(3);
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 5, 1), 1);
    EXPECT_EQ(app.GetQuitCode(), 3);
}

TEST_F(wlAppLoop, FailedWaitAnswersMinusOneAndDispatchesNothing) {
    Recorder gone;
    ASSERT_TRUE(gone.CreateTopLevel(wlTestModule(), L"gone"));
    HWND stale = gone.window;
    DestroyWindow(stale);
    PostMessageW(a.window, kCounted, 0, 0);
    // A destroyed window handle as second argument makes Run answer -1, and the kCounted posted to
    // a is not dispatched.
    EXPECT_EQ(app.Run(0, stale, 0, 0, 1, 0), -1);
    EXPECT_TRUE(a.seen.empty());
}

TEST_F(wlAppLoop, CountZeroPeekIdleAndRange) {
    PostMessageW(a.window, kCounted, 0, 0);
    // Count 0 handles nothing and answers 0 at once, leaving the message for the drain below.
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 0, 0), 0);
    EXPECT_TRUE(a.seen.empty());
    wlTestDrain();
    a.seen.clear();

    app.target = a.window;
    // With first argument 1 and an empty queue, Run calls OnIdle. The third call posts kCounted,
    // which then fills the count of 1.
    EXPECT_EQ(app.Run(1, nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(app.idles, 3);
    EXPECT_EQ(a.seen, std::vector<UINT>{kCounted});

    // Only the range is taken; Run keeps the range it was given.
    PostMessageW(a.window, kDropped + 100, 0, 0);
    PostMessageW(a.window, kCounted, 0, 0);
    // Arguments three and four bound the messages taken: only kCounted is removed, the message 100
    // above kDropped stays queued, and messageMin keeps the lower bound afterwards. seen reaches 2
    // because the idle-posted message is still recorded.
    EXPECT_EQ(app.Run(0, nullptr, kCounted, kCounted, 1, 0), 0);
    EXPECT_EQ(app.messageMin, kCounted);
    EXPECT_EQ(a.seen.size(), 2u);
    EXPECT_FALSE(QueueEmpty());
}

TEST_F(wlAppLoop, WheelGoesToTheLastMouseWindow) {
    PostMessageW(a.window, WM_MOUSEMOVE, 0, 0);
    PostMessageW(b.window, WM_MOUSEWHEEL, 0, 0);
    // The wheel goes to the window that last had a mouse message, here a, not to b where it was
    // posted.
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 2, 0), 0);
    EXPECT_EQ(a.seen, std::vector<UINT>{WM_MOUSEWHEEL});
    EXPECT_TRUE(b.seen.empty());
}

TEST_F(wlAppLoop, HotKeyOnCtrlAlone) {
    app.AddHotKey(wlHotKey(b.window, VK_CONTROL, 0));
    // A hot key on VK_CONTROL with no modifiers. Key down with Control alone, and key up with
    // nothing held, are delivered to b, and DispatchHotKeys answers 1. With Shift also down, or as
    // WM_SYSKEYDOWN, it answers 0 and b gets nothing. a, the message's own window, never sees the
    // key.
    struct Case {
        std::initializer_list<int> keys;
        UINT msg;
        int handled;
    } cases[] = {
        {{VK_CONTROL}, WM_KEYDOWN, 1},
        {{}, WM_KEYUP, 1},
        {{VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 0},
        {{VK_CONTROL}, WM_SYSKEYDOWN, 0},
    };
    for (const Case& k : cases) {
        SetKeys(k.keys);
        MSG m = Key(a.window, k.msg, VK_CONTROL);
        b.seen.clear();
        EXPECT_EQ(app.DispatchHotKeys(&m), k.handled) << k.msg;
        EXPECT_EQ(b.seen.size(), size_t(k.handled)) << k.msg;
        if (k.handled) {
            EXPECT_EQ(b.seen[0], k.msg);
        }
        EXPECT_TRUE(a.seen.empty());
    }
    // Through the loop: the key goes to b, not to the focus window.
    SetKeys({VK_CONTROL});
    b.seen.clear();
    PostMessageW(a.window, WM_KEYDOWN, VK_CONTROL, 0);
    // Run applies hot keys before dispatch, so the key posted to a reaches only b.
    EXPECT_EQ(app.Run(0, nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(b.seen, std::vector<UINT>{WM_KEYDOWN});
    EXPECT_TRUE(a.seen.empty());
    SetKeys({});
}

TEST_F(wlAppLoop, HotKeysWithModifiersAndSeveralWindows) {
    // Modifiers must match the keyboard state exactly: Ctrl+Shift+S fires, and Ctrl+S alone does
    // not.
    app.AddHotKey(wlHotKey(b.window, 'S', wlModShift | wlModCtrl));
    SetKeys({VK_CONTROL, VK_SHIFT});
    MSG m = Key(a.window, WM_KEYDOWN, 'S');
    EXPECT_EQ(app.DispatchHotKeys(&m), 1);
    SetKeys({VK_CONTROL});
    EXPECT_EQ(app.DispatchHotKeys(&m), 0);

    app.ClearHotKeys();
    // Alt with no modifier flags fires on WM_SYSKEYDOWN, the message Alt arrives as.
    app.AddHotKey(wlHotKey(b.window, VK_MENU, 0));
    SetKeys({VK_MENU});
    MSG alt = Key(a.window, WM_SYSKEYDOWN, VK_MENU);
    EXPECT_EQ(app.DispatchHotKeys(&alt), 1);

    app.ClearHotKeys();
    b.seen.clear();
    // Two records for the same key each send it to their own window, and the call still answers 1.
    app.AddHotKey(wlHotKey(b.window, 'Q', 0));
    app.AddHotKey(wlHotKey(c.window, 'Q', 0));
    SetKeys({});
    MSG q = Key(a.window, WM_KEYDOWN, 'Q');
    EXPECT_EQ(app.DispatchHotKeys(&q), 1);
    EXPECT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(c.seen.size(), 1u);

    // A record without a window swallows the key.
    app.ClearHotKeys();
    app.AddHotKey(wlHotKey(nullptr, 'Q', 0));
    EXPECT_EQ(app.DispatchHotKeys(&q), 1);
    EXPECT_EQ(b.seen.size(), 1u);
    // With hot keys disabled nothing is handled, and a WM_CHAR is never taken as a hot key even
    // when they are enabled.
    app.EnableHotKeys(0);
    EXPECT_EQ(app.DispatchHotKeys(&q), 0);
    MSG notKey = {a.window, WM_CHAR, 'Q', 0, 0, {}};
    app.EnableHotKeys(1);
    EXPECT_EQ(app.DispatchHotKeys(&notKey), 0);
}

TEST_F(wlAppLoop, RemoveHotKeyTakesEveryCopy) {
    wlHotKey k(b.window, 'K', 2), j(b.window, 'J', 2);
    for (const wlHotKey& h : {k, k, j, k}) app.AddHotKey(h);
    // RemoveHotKey matches by key and modifier flags and removes all three copies of K in one
    // call. It answers 1 and leaves only J.
    EXPECT_EQ(app.RemoveHotKey('K', 2), 1);
    ASSERT_EQ(app.hotKeys.GetCount(), 1u);
    EXPECT_EQ(app.hotKeys[0].key, 'J');
}

TEST_F(wlAppLoop, AcceleratorCommandsTakenOutOfOurOwnCopy) {
    HACCEL table = LoadAcceleratorsW(wlTestModule(), MAKEINTRESOURCEW(IDA_TEST));
    ASSERT_TRUE(table);
    // AddAccelerators refuses a table handle already added, even for another window, by answering
    // 0. Ctrl+N is then translated into a WM_COMMAND with CMD_NEW sent to b, the window the table
    // was added with.
    EXPECT_EQ(app.AddAccelerators(wlAccTable(b.window, table)), 1);
    EXPECT_EQ(app.AddAccelerators(wlAccTable(c.window, table)), 0);
    EXPECT_EQ(app.accelerators.GetCount(), 1u);

    SetKeys({VK_CONTROL});
    MSG n = Key(a.window, WM_KEYDOWN, 'N'), o = Key(a.window, WM_KEYDOWN, 'O');
    EXPECT_EQ(app.TranslateAccelerators(&n), 1);
    EXPECT_EQ(b.commands, std::vector<int>{CMD_NEW});

    // Removing CMD_NEW stops Ctrl+N, yet Ctrl+O still sends CMD_OPEN from the same table.
    EXPECT_EQ(app.RemoveAcceleratorCommand(CMD_NEW), 1);
    b.commands.clear();
    EXPECT_EQ(app.TranslateAccelerators(&n), 0);
    EXPECT_EQ(app.TranslateAccelerators(&o), 1);
    EXPECT_EQ(b.commands, std::vector<int>{CMD_OPEN});
    // The caller's table is untouched and still usable.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 3);
    EXPECT_EQ(app.accelerators[0].table, table);

    // Taking every command out translates nothing.
    app.RemoveAcceleratorCommand(CMD_OPEN);
    app.RemoveAcceleratorCommand(CMD_SAVE);
    EXPECT_EQ(app.TranslateAccelerators(&o), 0);
    // RemoveAccelerators finds the entry by the caller's handle and answers 1. The table itself is
    // left for the caller to destroy.
    EXPECT_EQ(app.RemoveAccelerators(table), 1);
    EXPECT_EQ(app.accelerators.GetCount(), 0u);
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 3);
    SetKeys({});
    DestroyAcceleratorTable(table);
}

TEST_F(wlAppLoop, MessageFilters) {
    wlMsgRange onlyUser[] = {{1, WM_USER, WM_USER + 10}};
    wlMsgRange dropOne[] = {{0, WM_USER + 5, WM_USER + 5}, {0, 7, 7}};
    // AddMessageFilter copies the ranges and answers a pointer to the copy, and
    // RemoveMessageFilter takes that pointer. A range flagged 1 lets only its messages through,
    // and one flagged 0 filters its messages. A message is filtered if any filter says so:
    // WM_PAINT falls to the first filter and WM_USER + 5 to the second.
    wlMsgRange* first = app.AddMessageFilter(onlyUser, 1);
    wlMsgRange* second = app.AddMessageFilter(dropOne, 2);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, onlyUser);
    MSG m = {a.window, WM_USER + 1, 0, 0, 0, {}};
    EXPECT_EQ(app.IsFiltered(&m), 0);
    m.message = WM_USER + 5;
    EXPECT_EQ(app.IsFiltered(&m), 1);
    m.message = WM_PAINT;
    EXPECT_EQ(app.IsFiltered(&m), 1);
    app.RemoveMessageFilter(first);
    EXPECT_EQ(app.IsFiltered(&m), 0);
    app.RemoveMessageFilter(onlyUser);  // not a handle: nothing changes
    EXPECT_EQ(app.filters.GetCount(), 1u);
    m.message = WM_USER + 5;
    EXPECT_EQ(app.IsFiltered(&m), 1);
}

TEST(wlAppResources, TextsMenusBitmapsCursors) {
    wlApp app;
    EXPECT_EQ(app.hotKeysEnabled, 1);
    // SetInstance answers 1, and hot keys start enabled.
    EXPECT_EQ(app.SetInstance(wlTestModule()), 1);
    // Id 0 asks no module at all.
    EXPECT_EQ(wlTestNarrow(app.LoadString(0, 1)), "");
    EXPECT_EQ(wlTestNarrow(app.LoadString(IDS_HELLO, 0)), "Hello from the resources");

    app.resourceModule = LoadLibraryW(L"wl_testres.dll.so");
    ASSERT_TRUE(app.resourceModule);
    EXPECT_NE(app.resourceModule, app.instance);
    const WCHAR* message = app.LoadString(IDS_LOCAL, 1);
    // message is read after LoadString2 has run, so the two loaders must not overwrite each
    // other's text.
    const WCHAR* caption = app.LoadString2(IDS_CAPTION, 1);
    EXPECT_EQ(wlTestNarrow(message), "Localized text");
    EXPECT_EQ(wlTestNarrow(caption), "Ordalis");
    // An id with no string answers an empty text rather than null.
    EXPECT_EQ(wlTestNarrow(app.LoadString(999, 1)), "");

    HMENU menu = app.LoadMenu(IDM_TEST);
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 0)), 2);
    DestroyMenu(menu);
    HBITMAP bitmap = app.LoadBitmap(IDB_TEST);
    ASSERT_TRUE(bitmap);
    BITMAP info;
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4);
    DeleteObject(bitmap);
    EXPECT_TRUE(app.LoadCursor(IDC_TEST));
    EXPECT_EQ(wlGetLibraryModule(), wlTestModule());
    // The resource module was loaded by the test, so the test frees it.
    FreeLibrary(app.resourceModule);
}

}  // namespace
