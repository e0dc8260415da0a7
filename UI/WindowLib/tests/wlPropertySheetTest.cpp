// Property pages: controls copied once from templates to the host's place, their sizes, font and
// visibility, titles, and the page list's end.
#include "UI/WindowLib/testres/wl_pages.h"
#include "UI/WindowLib/tests/wlTestSupport.h"
#include "UI/WindowLib/wlPropertySheet.h"

#include <vector>

namespace {

// Returns FALSE for every message, so template dialogs get default dialog handling.
INT_PTR CALLBACK Inert(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The height the combo box copy is created with, seen by a hook.
int gComboHeight = 0;
// The hMenu of a child's CREATESTRUCT carries its control id. This is how the hook picks out the
// combo box.
LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // The copy, not the template's own control: copies are made hidden.
        if (cs->hMenu == HMENU(IDC_PAGE_COMBO) && !(cs->style & WS_VISIBLE)) gComboHeight = cs->cy;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Counts direct children only, by walking the sibling chain from the first child.
int Children(HWND parent) {
    int n = 0;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) n++;
    return n;
}

// The host is a hidden static at (37,23) in a dialog-class window. Copied controls are placed
// relative to the host's position.
class wlPropertyPages : public testing::Test {
protected:
    void SetUp() override {
        dialog = CreateWindowExW(0, L"#32770", L"dialog", WS_POPUP, 0, 0, 500, 400, nullptr,
                                 nullptr, wlTestModule(), nullptr);
        ASSERT_TRUE(dialog);
        host = CreateWindowExW(0, L"static", nullptr, WS_CHILD, 37, 23, 10, 10, dialog, nullptr,
                               wlTestModule(), nullptr);
        ASSERT_TRUE(host);
    }
    void TearDown() override {
        wlPropertySheet_Destroy(host);
        DestroyWindow(dialog);
        wlTestDrain();
    }
    // Where the template itself puts a control, and how high it is.
    RECT InTemplate(int templateId, int controlId) {
        HWND page = CreateDialogParamW(wlTestModule(), MAKEINTRESOURCEW(templateId), dialog, Inert, 0);
        HWND c = GetDlgItem(page, controlId);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        WCHAR name[32] = {};
        GetClassNameW(c, name, 32);
        if (lstrcmpiW(name, L"combobox") == 0) {
            RECT dropped;
            SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            r.bottom += dropped.bottom - dropped.top;
        }
        DestroyWindow(page);
        return r;
    }
    HWND dialog = nullptr, host = nullptr;
};

TEST_F(wlPropertyPages, ControlsAreCopiedOnceAtTheHost) {
    int before = Children(dialog);
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
    // The first selection copies the page's three controls into the dialog. Selecting the same
    // page again, with a module given, adds none.
    ASSERT_EQ(wlPropertySheet_SelectPage(IDD_PAGE_LONG, host, nullptr), 1);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(Children(dialog), before + 3);
    ASSERT_EQ(wlPropertySheet_SelectPage(IDD_PAGE_LONG, host, wlTestModule()), 1);
    EXPECT_EQ(Children(dialog), before + 3);

    for (int id : {IDC_PAGE_LABEL, IDC_PAGE_EDIT, IDC_PAGE_COMBO}) {
        HWND copy = GetDlgItem(dialog, id);
        ASSERT_TRUE(copy) << id;
        RECT expected = InTemplate(IDD_PAGE_LONG, id);
        // A copy lands where the template puts the control, offset by the host's position (37,23).
        OffsetRect(&expected, 37, 23);
        RECT r;
        GetWindowRect(copy, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, expected.left) << id;
        EXPECT_EQ(r.top, expected.top) << id;
        EXPECT_EQ(r.right, expected.right) << id;
        // The combo copy's shown bottom is not compared. Its creation height is checked below
        // instead.
        if (id != IDC_PAGE_COMBO) EXPECT_EQ(r.bottom, expected.bottom) << id;
        // Copies get the default GUI font and stay hidden until the page is enabled.
        EXPECT_EQ(HGDIOBJ(SendMessageW(copy, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
        EXPECT_FALSE(IsWindowVisible(copy));
    }
    // The copy was made as high as the template's field and its dropped list together.
    RECT expected = InTemplate(IDD_PAGE_LONG, IDC_PAGE_COMBO);
    EXPECT_EQ(gComboHeight, expected.bottom - expected.top);
    EXPECT_GT(gComboHeight, 40);

    ShowWindow(dialog, SW_SHOW);
    // Enabling a page shows its copied controls and disabling hides them. A page id that was never
    // selected is ignored.
    wlPropertySheet_EnablePage(host, IDD_PAGE_LONG, 1);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_PAGE_EDIT)));
    wlPropertySheet_EnablePage(host, IDD_PAGE_LONG, 0);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_PAGE_EDIT)));
    wlPropertySheet_EnablePage(host, 12345, 1);  // unknown page: nothing
}

TEST_F(wlPropertyPages, TitlesAndTheEnd) {
    WCHAR title[32];
    // A page that has not been selected has no title.
    EXPECT_EQ(wlPropertySheet_GetPageTitle(host, IDD_PAGE_SHORT, title), 0);
    ASSERT_EQ(wlPropertySheet_SelectPage(IDD_PAGE_LONG, host, nullptr), 1);
    ASSERT_EQ(wlPropertySheet_SelectPage(IDD_PAGE_SHORT, host, nullptr), 1);
    ASSERT_EQ(wlPropertySheet_GetPageTitle(host, IDD_PAGE_LONG, title), 1);
    // The caption is cut to 31 characters so it fits the 32-character buffer with its terminator.
    EXPECT_EQ(wlTestNarrow(title), "Forty characters of page captio");
    ASSERT_EQ(wlPropertySheet_GetPageTitle(host, IDD_PAGE_SHORT, title), 1);
    EXPECT_EQ(wlTestNarrow(title), "Short");
    // A null buffer gives 0 even for a known page.
    EXPECT_EQ(wlPropertySheet_GetPageTitle(host, IDD_PAGE_SHORT, nullptr), 0);
    EXPECT_EQ(wlPropertySheet_GetPageTitle(host, 12345, title), 0);

    // A template that is not there makes no page.
    EXPECT_EQ(wlPropertySheet_SelectPage(12345, host, nullptr), 0);
    EXPECT_EQ(wlPropertySheet_GetPageTitle(host, 12345, title), 0);

    int withPages = Children(dialog);
    wlPropertySheet_Destroy(host);
    // Destroy removes the four copied controls, three from the long page and one from the short
    // one. It also removes the host's property, so a second call finds nothing to do.
    EXPECT_EQ(Children(dialog), withPages - 4);
    EXPECT_EQ(GetPropW(host, L"wlPropertySheet"), nullptr);
    wlPropertySheet_Destroy(host);  // nothing left: nothing happens
}

}  // namespace
