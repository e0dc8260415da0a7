// The edit fields' keyboard procedures under Wine: keys and characters posted to the focused
// field reach the control and the page as real messages.
#include <vector>

#include "UI/Views/WndPP_Params.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/tests/ViewsTestSupport.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "scene/kglTextTable.h"

namespace {

// Text loader for these tests: it returns the page-mark string for the one id it knows and null
// for every other id.
const char16_t* Texts(uint32_t id)
{
    return id == 1305 ? u"viewsTestPageMark" : nullptr;
}

// A control that logs its private messages and can claim the Tab handshake.
class Logged : public WndParam {
public:
    const WCHAR* GetClassName() override { return L"viewsLoggedParam"; }
    // Messages in the range (WM_USER, WM_USER + 13] are logged with both parameters and are not
    // passed to WndParam::DefProc. Every other message goes to the base procedure, so the window
    // still behaves as an ordinary control.
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg > WM_USER && msg <= WM_USER + 13) {
            log.push_back({msg, wParam, lParam});
            // Only WM_PARAM_TAB answers with claimTab. This lets a test choose whether the control
            // claims the Tab (nonzero) or lets the page move the focus on (zero).
            return msg == WM_PARAM_TAB ? claimTab : 0;
        }
        return WndParam::DefProc(hwnd, msg, wParam, lParam);
    }
    struct Entry {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    // True if any logged entry has this message and lParam, wherever it sits in the log; wParam is
    // not compared.
    bool Got(UINT msg, LPARAM lParam) const
    {
        for (const Entry& e : log)
            if (e.msg == msg && e.lParam == lParam)
                return true;
        return false;
    }
    // Entries are kept in arrival order, so tests can index into the log to check the sequence.
    std::vector<Entry> log;
    // Zero by default, so Tab is not claimed unless a test sets it.
    int claimTab = 0;
};

// Two controls on a page, each with one edit field: a number field in the first.
struct Keys : ::testing::Test {
    void SetUp() override
    {
        // The loader is set before the page is created and cleared again in TearDown.
        kglSetTextLoader(Texts);
        ASSERT_TRUE(host.Create(nullptr, nullptr, 0, 0, 300, 200, nullptr, wlTestModule()));
        ASSERT_TRUE(page.CreateChild(host.window));
        int y = 0;
        // Each control is 24 pixels high and starts 30 pixels below the previous one, so the two
        // never overlap.
        for (Logged* c : {&first, &second}) {
            ASSERT_TRUE(c->CreateChild(page.window));
            SetWindowPos(c->window, nullptr, 0, y, 280, 24, SWP_NOZORDER | SWP_SHOWWINDOW);
            y += 30;
        }
        number = Edit(first.window);
        text = Edit(second.window);
        // The first field gets the number procedure and the second the plain edit procedure; the
        // tests compare what each one accepts.
        WndParam::SubclassNumEdit(number);
        WndParam::SubclassEdit(text);
        SetForegroundWindow(host.window);
        // Focus starts on the number field. Draining afterwards lets the page see that focus
        // change, which FocusIsRecordedAndGivenBackByThePage relies on.
        SetFocus(number);
        wlTestDrain();
    }
    void TearDown() override
    {
        // Destroying the host also destroys the page, the controls and the edit fields below it.
        DestroyWindow(host.window);
        kglSetTextLoader(nullptr);
    }
    static HWND Edit(HWND parent)
    {
        // Every edit is a tab stop, so the page's Tab walk can land on it.
        return CreateWindowW(L"edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 200, 20,
                             parent, nullptr, wlTestModule(), nullptr);
    }
    void Type(const char* chars)
    {
        // Each character is posted to the window focused at posting time. Nothing runs until the
        // drain, so all characters of one call reach the same field even when the first one would
        // move the focus.
        for (; *chars; chars++)
            PostMessageW(GetFocus(), WM_CHAR, *chars, 1);
        wlTestDrain();
    }
    void Key(WPARAM key)
    {
        // The key is posted, not sent, so it goes through the message loop the way a real
        // keystroke would.
        PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
        wlTestDrain();
    }
    static std::string Text(HWND edit)
    {
        WCHAR buffer[64];
        // Text longer than 63 characters is cut off here.
        GetWindowTextW(edit, buffer, 64);
        return wlTestNarrow(buffer);
    }

    ViewsTestHost host;
    WndPP_Params page;
    Logged first, second;
    HWND number = nullptr, text = nullptr;
};

TEST_F(Keys, NumberFieldsTakeOnlyTheExponentLetter)
{
    ASSERT_EQ(GetFocus(), number);
    // "1x2e3E" becomes "12e3E": the number field drops the x but keeps the exponent letter in
    // either case.
    Type("1x2e3E");
    EXPECT_EQ(Text(number), "12e3E");
    SetFocus(text);
    // The plain field keeps the same x.
    Type("1x2");
    EXPECT_EQ(Text(text), "1x2");
}

TEST_F(Keys, FocusIsRecordedAndGivenBackByThePage)
{
    // The page already recorded the number field during SetUp.
    EXPECT_EQ(page.focusReturn, number);
    SetFocus(text);
    EXPECT_EQ(page.focusReturn, text);
    // Moving the focus to the host and then to the page makes the page hand it back to the last
    // recorded field, the text field.
    SetFocus(host.window);
    SetFocus(page.window);
    EXPECT_EQ(GetFocus(), text);
}

TEST_F(Keys, ArrowsAndInsertGoToTheControl)
{
    // Each key reaches the control as its own message, and lParam carries the edit field that sent
    // it.
    Key(VK_DOWN);
    Key(VK_UP);
    Key(VK_INSERT);
    ASSERT_EQ(first.log.size(), 3u);
    EXPECT_EQ(first.log[0].msg, WM_PARAM_STEP_DOWN);
    EXPECT_EQ(first.log[0].lParam, LPARAM(number));
    EXPECT_EQ(first.log[1].msg, WM_PARAM_STEP_UP);
    EXPECT_EQ(first.log[2].msg, WM_PARAM_BEGIN_LIST);
}

TEST_F(Keys, TabWalksToTheNextControlAndCommits)
{
    // Tab first sends WM_PARAM_TAB with wParam 2. Because claimTab is zero, the page then moves on
    // and the first control logs the number field losing focus.
    Type("\t");
    EXPECT_EQ(GetFocus(), text);
    ASSERT_GE(first.log.size(), 2u);
    EXPECT_EQ(first.log[0].msg, WM_PARAM_TAB);
    EXPECT_EQ(first.log[0].wParam, 2u);
    EXPECT_TRUE(first.Got(WM_PARAM_KILLFOCUS, LPARAM(number)));
    // Nothing after the last field: it is left and re-entered, which commits it.
    Type("\t");
    EXPECT_EQ(GetFocus(), text);
    EXPECT_TRUE(second.Got(WM_PARAM_KILLFOCUS, LPARAM(text)));
}

TEST_F(Keys, ShiftTabWalksBack)
{
    SetFocus(text);
    BYTE keys[256];
    GetKeyboardState(keys);
    // Marks Shift as held in the thread's key state, so the tab character is taken as Shift+Tab.
    // Shift is released before the expectations, so a failing check cannot leave it down for later
    // tests.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    Type("\t");
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(GetFocus(), number);
    ASSERT_FALSE(second.log.empty());
    EXPECT_EQ(second.log[0].msg, WM_PARAM_TAB);
    // Shift+Tab is reported with wParam 3, where a forward Tab used 2.
    EXPECT_EQ(second.log[0].wParam, 3u);
}

TEST_F(Keys, ControlThatClaimsTabKeepsTheFocus)
{
    // A claimed Tab keeps the focus where it is, and no commit is logged.
    first.claimTab = 1;
    Type("\t");
    EXPECT_EQ(GetFocus(), number);
    EXPECT_FALSE(first.Got(WM_PARAM_KILLFOCUS, LPARAM(number)));
}

TEST_F(Keys, ReturnCommitsInPlace)
{
    // Return commits, so the kill-focus message is logged, yet the focus does not move.
    Type("\r");
    EXPECT_EQ(GetFocus(), number);
    EXPECT_TRUE(first.Got(WM_PARAM_KILLFOCUS, LPARAM(number)));
}

TEST_F(Keys, FirstClickFocusesAndSelectsTheWholeText)
{
    SetWindowTextW(text, L"12.5");
    // The hit-test code goes in the low word and the triggering mouse message in the high word, as
    // WM_MOUSEACTIVATE carries them.
    LPARAM click = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
    // While the field lacks focus, the first click is eaten: the field is focused and all four
    // characters of "12.5" are selected. The second click finds the focus already there and gets
    // MA_ACTIVATE.
    EXPECT_EQ(SendMessageW(text, WM_MOUSEACTIVATE, WPARAM(host.window), click), MA_ACTIVATEANDEAT);
    EXPECT_EQ(GetFocus(), text);
    DWORD start = 0, end = 0;
    SendMessageW(text, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(SendMessageW(text, WM_MOUSEACTIVATE, WPARAM(host.window), click), MA_ACTIVATE);
}

TEST_F(Keys, ListBoxesMoveOnWithTabAndReturn)
{
    // A third control created after SetUp becomes the page's last field.
    Logged third;
    ASSERT_TRUE(third.CreateChild(page.window));
    HWND list = CreateWindowW(L"listbox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 200, 60, third.window,
                              nullptr, wlTestModule(), nullptr);
    WndParam::SubclassListBox(list);
    SetFocus(list);
    EXPECT_EQ(page.focusReturn, list);
    // Insert on a list box asks its control to begin the list, just as it does in an edit field.
    Key(VK_INSERT);
    ASSERT_EQ(third.log.size(), 1u);
    EXPECT_EQ(third.log[0].msg, WM_PARAM_BEGIN_LIST);
    // The last field of the page: Return leaves it and comes back, committing it.
    Type("\r");
    EXPECT_EQ(GetFocus(), list);
    EXPECT_TRUE(third.Got(WM_PARAM_KILLFOCUS, LPARAM(list)));
    SetFocus(text);
    // Tab from the text field now reaches the list box, which follows it on the page.
    Type("\t");
    EXPECT_EQ(GetFocus(), list);
}

TEST_F(Keys, ArrowsMoveTheChoiceOverHiddenItems)
{
    Logged mutex;
    ASSERT_TRUE(mutex.CreateChild(page.window));
    ShowWindow(mutex.window, SW_SHOW);
    HWND items[3];
    for (int i = 0; i < 3; i++) {
        // Only the first item is a tab stop and the third is hidden, so Down can only reach the
        // second item.
        DWORD style = WS_CHILD | BS_RADIOBUTTON | (i == 0 ? WS_TABSTOP : 0) | (i == 2 ? 0 : WS_VISIBLE);
        items[i] = CreateWindowW(L"button", L"", style, 0, 20 * i, 100, 20, mutex.window, nullptr, wlTestModule(),
                                 nullptr);
        WndParam::SubclassArrowButton(items[i]);
    }
    SetFocus(items[0]);
    EXPECT_EQ(page.focusReturn, items[0]);
    Key(VK_DOWN);
    EXPECT_EQ(GetFocus(), items[1]);
    ASSERT_EQ(mutex.log.size(), 1u);
    EXPECT_EQ(mutex.log[0].msg, WM_PARAM_ARROW_CHOICE);
    // wParam names the item left and lParam the item chosen; the tab stop moves along with the
    // choice.
    EXPECT_EQ(mutex.log[0].wParam, WPARAM(items[0]));
    EXPECT_EQ(mutex.log[0].lParam, LPARAM(items[1]));
    EXPECT_FALSE(GetWindowLongW(items[0], GWL_STYLE) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongW(items[1], GWL_STYLE) & WS_TABSTOP);
    Key(VK_DOWN);  // the hidden last item is never chosen
    EXPECT_EQ(GetFocus(), items[1]);
    EXPECT_EQ(mutex.log.size(), 1u);
    Key(VK_UP);
    EXPECT_EQ(GetFocus(), items[0]);
    // With claimTab set, the control keeps the focus on its radio item when Tab is pressed.
    mutex.claimTab = 1;
    Type("\t");
    EXPECT_EQ(mutex.log.back().msg, WM_PARAM_TAB);
    EXPECT_EQ(GetFocus(), items[0]);
}

TEST_F(Keys, LabelEditsCommitAsOneField)
{
    // The label edit class must be registered before such a window can be created.
    ASSERT_TRUE(wlRegisterLabelEditClass(wlTestModule()));
    Logged point;
    ASSERT_TRUE(point.CreateChild(page.window));
    ShowWindow(point.window, SW_SHOW);
    HWND label = CreateWindowW(L"WL_LabelEdit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 200, 20,
                               point.window, nullptr, wlTestModule(), nullptr);
    WndParam::SubclassLabelEdit(label);
    // WM_APP + 2 returns the label edit's inner edit, which is where the focus and the typed
    // characters end up.
    HWND inner = reinterpret_cast<HWND>(SendMessageW(label, WM_APP + 2, 0, 0));
    SetFocus(label);
    ASSERT_EQ(GetFocus(), inner);
    EXPECT_EQ(page.focusReturn, inner);
    Type("1x2");
    // The inner edit drops the x, as the number field does.
    EXPECT_EQ(Text(inner), "12");
    Type("\r");
    EXPECT_EQ(GetFocus(), inner);
    // The commit names the label edit itself, not its inner edit.
    EXPECT_TRUE(point.Got(WM_PARAM_KILLFOCUS, LPARAM(label)));
    point.claimTab = 1;
    Type("\t");
    EXPECT_EQ(point.log.back().msg, WM_PARAM_TAB);
    EXPECT_EQ(GetFocus(), inner);
}

TEST_F(Keys, DropDownListTellsItsControlHowItClosed)
{
    HWND list = CreateWindowW(L"listbox", L"", WS_POPUP | WS_VISIBLE | LBS_NOTIFY, 0, 0, 100, 80, host.window,
                              nullptr, wlTestModule(), nullptr);
    // The subclass reports to the window stored in the list's user data, here the second control.
    SetWindowLongPtrW(list, GWLP_USERDATA, LONG_PTR(second.window));
    WndParam::SubclassDropList(list);
    // Return and a left button press each report a close, with the closing message in wParam. The
    // selection change and WM_MOUSEACTIVATE add nothing, so exactly two entries are logged after
    // the drain.
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(list, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), 0);
    EXPECT_EQ(SendMessageW(list, WM_MOUSEACTIVATE, WPARAM(host.window), 0), MA_ACTIVATE);
    wlTestDrain();
    ASSERT_EQ(second.log.size(), 2u);
    EXPECT_EQ(second.log[0].msg, WM_PARAM_DROP_CLOSED);
    EXPECT_EQ(second.log[0].wParam, WPARAM(WM_KEYDOWN));
    EXPECT_EQ(second.log[1].wParam, WPARAM(WM_LBUTTONDOWN));
    DestroyWindow(list);
}

TEST_F(Keys, RestoredFieldTakesEveryLetter)
{
    // After RestoreProc the "WndProc" property is gone and the field no longer filters letters, so
    // "1x2" is kept whole.
    WndParam::RestoreProc(number);
    EXPECT_EQ(GetPropW(number, L"WndProc"), nullptr);
    Type("1x2");
    EXPECT_EQ(Text(number), "1x2");
}

}  // namespace
