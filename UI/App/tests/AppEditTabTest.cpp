// A dialog's edit fields subclassed for Tab: Tab and Shift+Tab move the focus through the
// dialog, the focus selects the field's text and keeps the shortcuts off while the field has it
// (so typed digits land in the field), and Enter hands the focus away and back.
#include "UI/testing/wine_gtest.h"

#include <string>

#include "UI/App/AppEditTab.h"
#include "scene/kglApplication.h"

namespace {

// Counts the shortcut switches as the frame would make them.
std::u16string Text(HWND edit)
{
    WCHAR text[16] = {};
    GetWindowTextW(edit, text, 16);
    return reinterpret_cast<const char16_t*>(text);
}

class ShortcutApp : public kglApplication {
public:
    void EnableShortcuts(int on) override { shortcuts = on; ++switches; }
    void EnableExtraAccelerators(int on) override { extra = on; }
    int shortcuts = 1, extra = 1, switches = 0;
};

class AppEditTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglSetApplication(&app);
        dialog = CreateWindowExW(0, L"#32770", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                 nullptr);
        for (int i = 0; i < 3; ++i)
            edits[i] = CreateWindowExW(0, L"edit", L"12", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10 + 30 * i, 100, 20,
                                       dialog, HMENU(INT_PTR(100 + i)), nullptr, nullptr);
        for (int i = 0; i < 3; ++i)
            AppSubclassEditForTab(dialog, 100 + i);
        SetForegroundWindow(dialog);
    }
    void TearDown() override
    {
        SetShift(false);
        DestroyWindow(dialog);
        kglSetApplication(nullptr);
    }
    static void SetShift(bool down)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    ShortcutApp app;
    HWND dialog = nullptr;
    HWND edits[3] = {};
};

TEST_F(AppEditTab, TabAndShiftTabMoveThroughTheDialog)
{
    SetFocus(edits[0]);
    ASSERT_EQ(GetFocus(), edits[0]);
    EXPECT_EQ(SendMessageW(edits[0], WM_CHAR, VK_TAB, 0), 0);
    EXPECT_EQ(GetFocus(), edits[1]);
    SendMessageW(edits[1], WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), edits[2]);
    SetShift(true);
    SendMessageW(edits[2], WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), edits[1]);
    EXPECT_EQ(Text(edits[1]), u"12");  // no tab character reaches the text
}

TEST_F(AppEditTab, TheFocusSelectsTheTextAndKeepsTheShortcutsOffWhileTyping)
{
    SetFocus(edits[0]);
    DWORD start = 1, end = 0;
    SendMessageW(edits[0], EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(app.shortcuts, 0);
    EXPECT_EQ(app.extra, 0);
    // '1' typed over the selection is the field's, not the shortcut's.
    SendMessageW(edits[0], WM_CHAR, '1', 0);
    EXPECT_EQ(Text(edits[0]), u"1");
    EXPECT_EQ(app.shortcuts, 0);

    SetFocus(nullptr);
    EXPECT_EQ(app.shortcuts, 1);
    EXPECT_EQ(app.extra, 1);
}

TEST_F(AppEditTab, EnterHandsTheFocusAwayAndBack)
{
    SetFocus(edits[2]);
    const int before = app.switches;
    EXPECT_EQ(SendMessageW(edits[2], WM_CHAR, VK_RETURN, 0), 0);
    EXPECT_EQ(GetFocus(), edits[2]);
    EXPECT_EQ(app.switches, before + 2);  // on as the focus left, off again as it came back
    EXPECT_EQ(app.shortcuts, 0);
}

TEST_F(AppEditTab, AClickOnAFieldWithoutTheFocusTakesItAndIsEaten)
{
    SetFocus(edits[0]);
    EXPECT_EQ(SendMessageW(edits[1], WM_MOUSEACTIVATE, WPARAM(dialog), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_ACTIVATEANDEAT);
    EXPECT_EQ(GetFocus(), edits[1]);
}

}  // namespace
