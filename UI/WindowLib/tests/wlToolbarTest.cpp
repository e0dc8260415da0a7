// Tool bars: the flow layout of buttons and separators, and the extended tool bar's sections,
// folding, scrolling and right-button drags.
#include "UI/WindowLib/tests/wlControlsTestSupport.h"

#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlToolbar.h"

namespace {

// Stands in for GetAsyncKeyState through wlXToolbarKeyState, reporting only Shift as down. It sets
// the high bit, which marks a key that is held.
SHORT WINAPI ShiftHeld(int key) {
    return key == VK_SHIFT ? SHORT(0x8000) : 0;
}

class wlToolbars : public wlControlsTest {
protected:
    void SetUp() override {
        wlControlsTest::SetUp();
        // One 24 x 24 image is copied from a DIB filled with 0x0000FF. The bitmap is taken out of
        // its DC for ImageList_Add and put back afterwards, so the wlTestDib destructor still
        // restores the DC's original object.
        list = ImageList_Create(24, 24, ILC_COLOR24, 1, 0);
        wlTestDib blue(24, 24, 0x0000FF);
        SelectObject(blue.dc, blue.old);
        ImageList_Add(list, blue.bitmap, nullptr);
        SelectObject(blue.dc, blue.bitmap);
    }
    void TearDown() override {
        // Restores the real key-state function even when a test that swapped it failed before
        // doing so itself.
        wlXToolbarKeyState = GetAsyncKeyState;
        wlControlsTest::TearDown();
        ImageList_Destroy(list);
    }
    HWND Bar(HWND owner, int width, DWORD style = wlTbOpen) {
        // The requested height of 10 is only a start, because the bar sets its own height from its
        // layout.
        return CreateWindowExW(0, L"WL_Toolbar", L"Tools", WS_CHILD | WS_VISIBLE | style, 0, 0, width, 10, owner,
                               nullptr, wlTestModule(), nullptr);
    }
    // Adds a 24 x 24 button with a blue image, or a separator when id is 0.
    HWND Add(HWND bar, int id) {
        // Each button gets its id as its child-window id. A separator gets an 8 x 4 rectangle and
        // no window, so null is returned for it.
        wlToolbarButton item;
        item.rect = wlRect(0, 0, id ? 24 : 8, id ? 24 : 4);
        if (id) {
            item.window = CreateWindowExW(0, L"WL_Button", L"~I0", WS_CHILD | WS_VISIBLE, 0, 0, 24, 24, bar,
                                          reinterpret_cast<HMENU>(INT_PTR(id)), wlTestModule(), nullptr);
            wlButtonImage image;
            image.imageList = list;
            SendMessageW(item.window, wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
        }
        EXPECT_EQ(SendMessageW(bar, wlTbAddButton, 0, reinterpret_cast<LPARAM>(&item)), 1);
        return item.window;
    }
    static int Height(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return r.bottom - r.top;
    }
    std::vector<WORD> Codes() {
        // Drains first so that notifications posted to the parent have reached commands, then
        // keeps only each notification code (the high word).
        wlTestDrain();
        std::vector<WORD> codes;
        for (const auto& c : commands) codes.push_back(HIWORD(c.wParam));
        return codes;
    }
    HIMAGELIST list = nullptr;
};

// Buttons are 24 wide and the separator 8. At width 104 everything fits on one row: 48 + 8 + 48 =
// 104. At 85, button c (56..80) would still fit, but it wraps together with d because they follow
// the separator. At 79 even c alone would end past 79. The second row starts at y = 28 and the bar
// grows to 52.
TEST_F(wlToolbars, FlowLayoutWrapsAfterTheSeparator) {
    struct Case {
        int width;
        RECT c, d;
        int height;
    } cases[] = {
        {85, {0, 28, 24, 52}, {24, 28, 48, 52}, 52},
        {79, {0, 28, 24, 52}, {24, 28, 48, 52}, 52},
        {104, {56, 0, 80, 24}, {80, 0, 104, 24}, 24},
    };
    for (const Case& c : cases) {
        HWND bar = Bar(parent, c.width);
        HWND a = Add(bar, 1), b = Add(bar, 2);
        Add(bar, 0);
        HWND cc = Add(bar, 3), d = Add(bar, 4);
        EXPECT_EQ(ChildPlace(a), (RECT{0, 0, 24, 24}));
        EXPECT_EQ(ChildPlace(b), (RECT{24, 0, 48, 24}));
        EXPECT_EQ(ChildPlace(cc), c.c) << c.width;
        EXPECT_EQ(ChildPlace(d), c.d) << c.width;
        EXPECT_EQ(Height(bar), c.height);
        int info[2];
        // wlTbGetInfo fills two ints. A bar placed directly on the parent reports 5 and 0x808080.
        SendMessageW(bar, wlTbGetInfo, 0, reinterpret_cast<LPARAM>(info));
        EXPECT_EQ(info[0], 5);
        EXPECT_EQ(info[1], 0x808080);
        DestroyWindow(bar);
    }
}

// A 10-pixel bar holds one button per row. The tops are 0 and 24, then 52 after the separator's
// 4-pixel gap, and 76, for a height of 100. Hiding b and laying out again closes its 24-pixel row,
// giving 76.
TEST_F(wlToolbars, NarrowBarTakesOneButtonPerRowAndHidesItems) {
    HWND bar = Bar(parent, 10);
    HWND a = Add(bar, 1), b = Add(bar, 2);
    Add(bar, 0);
    HWND c = Add(bar, 3), d = Add(bar, 4);
    EXPECT_EQ(ChildPlace(a).top, 0);
    EXPECT_EQ(ChildPlace(b).top, 24);
    EXPECT_EQ(ChildPlace(c).top, 52);
    EXPECT_EQ(ChildPlace(d).top, 76);
    EXPECT_EQ(Height(bar), 100);

    SendMessageW(bar, wlTbSetHidden, reinterpret_cast<WPARAM>(b), 1);
    SendMessageW(bar, wlTbLayOut, 0, 0);
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_EQ(Height(bar), 76);
    DestroyWindow(bar);
}

// Wherever the button was made (on the bar or on the parent) and whether visible or not, adding it
// makes it the bar's top child, visible, at 24..48 after the one button already there.
TEST_F(wlToolbars, AnAddedButtonComesOnTopShownInItsPlaceHoweverItWasMade) {
    struct Case {
        bool onBar;
        DWORD visible;
    } cases[] = {{true, WS_VISIBLE}, {true, 0}, {false, WS_VISIBLE}, {false, 0}};
    for (const Case& c : cases) {
        HWND bar = Bar(parent, 100);
        Add(bar, 1);
        wlToolbarButton item;
        item.rect = wlRect(0, 0, 24, 24);
        item.window = CreateWindowExW(0, L"WL_Button", L"~I0", WS_CHILD | c.visible, 0, 0, 24, 24,
                                      c.onBar ? bar : parent, nullptr, wlTestModule(), nullptr);
        ASSERT_EQ(SendMessageW(bar, wlTbAddButton, 0, reinterpret_cast<LPARAM>(&item)), 1);
        // The case index comes from pointer arithmetic and is used only to label failures.
        const int i = int(&c - cases);
        EXPECT_EQ(GetWindow(bar, GW_CHILD), item.window) << i;
        EXPECT_TRUE(IsWindowVisible(item.window)) << i;
        EXPECT_EQ(ChildPlace(item.window), (RECT{24, 0, 48, 24})) << i;
        DestroyWindow(bar);
    }
}

// Builds a 24 x 400 extended tool bar with two sections, each a 24-wide bar of eight buttons. Each
// section gets a WL_XTB_Tab window, found among xtb's children; the second search starts after the
// first tab.
class wlXToolbars : public wlToolbars {
protected:
    void SetUp() override {
        wlToolbars::SetUp();
        xtb = CreateWindowExW(0, L"WL_XToolbar", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 24, 400,
                              parent, nullptr, wlTestModule(), nullptr);
        ASSERT_NE(xtb, nullptr);
        for (int s = 0; s < 2; s++) {
            bars[s] = Bar(xtb, 24);
            // Ids are 10 * s + i + 1, so section 0 holds 1..8 and section 1 holds 11..18.
            for (int i = 0; i < 8; i++) buttons[s][i] = Add(bars[s], 10 * s + i + 1);
            wlDockedBar section;
            section.bar = bars[s];
            section.tag = s;
            EXPECT_EQ(SendMessageW(xtb, wlXtbAddSection, 0, reinterpret_cast<LPARAM>(&section)), 1);
        }
        wlDockedBar back;
        EXPECT_EQ(SendMessageW(xtb, wlXtbGetSection, 0, reinterpret_cast<LPARAM>(&back)), 1);
        tabs[0] = FindWindowExW(xtb, nullptr, L"WL_XTB_Tab", nullptr);
        tabs[1] = FindWindowExW(xtb, tabs[0], L"WL_XTB_Tab", nullptr);
        EXPECT_EQ(wlTestNarrow(back.title), "Tools");  // the bar's text, copied
    }
    int TabTop(int s) const { return ChildPlace(tabs[s]).top; }
    // Makes the window 200 pixels shorter than its content.
    void ShortenBy200() {
        // The assert keeps content above 400, so the shortened height stays positive and leaves
        // exactly 200 pixels of scroll range.
        int content = 0;
        for (int s = 0; s < 2; s++) content += Height(tabs[s]) + Height(bars[s]);
        ASSERT_GT(content, 400);
        SetWindowPos(xtb, nullptr, 0, 0, 24, content - 200, SWP_NOMOVE | SWP_NOZORDER);
    }
    void CursorTo(HWND w) {
        // Moves the real cursor to the window's centre in screen coordinates, for code that reads
        // the cursor position.
        RECT r;
        GetWindowRect(w, &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    HWND xtb = nullptr, bars[2] = {}, tabs[2] = {}, buttons[2][8] = {};
};

TEST_F(wlXToolbars, TabsFoldTheirBars) {
    // Builds the same Tahoma font of height 11 to get the expected tab height: its text height
    // plus 4.
    HDC dc = GetDC(nullptr);
    LOGFONTW lf = {};
    lf.lfHeight = 11;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT tahoma = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, tahoma);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(tahoma);
    EXPECT_EQ(Height(tabs[0]), tm.tmHeight + 4);

    const int barHeight = Height(bars[0]);
    // A 24-wide bar fits one button per row, so eight buttons give 192.
    EXPECT_EQ(barHeight, 8 * 24);  // one button per row
    EXPECT_EQ(TabTop(1), tm.tmHeight + 4 + barHeight);
    // Each double-click on a tab toggles its bar between hidden (height 0) and full height, and
    // the second tab moves up or down by the bar height.
    SendMessageW(tabs[0], WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(Height(bars[0]), 0);
    EXPECT_EQ(TabTop(1), tm.tmHeight + 4);
    SendMessageW(tabs[0], WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(Height(bars[0]), barHeight);
    EXPECT_EQ(TabTop(1), tm.tmHeight + 4 + barHeight);
}

TEST_F(wlXToolbars, WheelScrollsWithinTheContent) {
    ShortenBy200();
    // One wheel notch down scrolls 63 pixels. Four notches would reach -252 but stop at -200, the
    // range set by ShortenBy200.
    SendMessageW(xtb, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(TabTop(0), -63);
    SendMessageW(xtb, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(TabTop(0), 0);
    for (int i = 0; i < 4; i++) SendMessageW(xtb, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(TabTop(0), -200);

    // The scroll repaint alone leaves each button's own pixels in the window.
    UpdateWindow(parent);
    // A scroll by 64 from -200 brings the top back to -136 without queuing WM_PAINT, so the pixels
    // on screen come from the scroll copy alone.
    SendMessageW(xtb, wlXtbScroll, 64, 0);
    EXPECT_EQ(TabTop(0), -136);
    MSG pending;
    EXPECT_FALSE(PeekMessageW(&pending, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    const RECT place = ChildPlace(buttons[1][0]);
    POINT at = {place.left, place.top};
    // The button's place is in its bar's coordinates and is mapped into xtb's coordinates to copy
    // the matching screen pixels.
    MapWindowPoints(bars[1], xtb, &at, 1);
    wlTestDib shown(24, 24), own(24, 24);
    HDC dc = GetDC(xtb);
    BitBlt(shown.dc, 0, 0, 24, 24, dc, at.x, at.y, SRCCOPY);
    ReleaseDC(xtb, dc);
    SendMessageW(buttons[1][0], WM_PRINTCLIENT, reinterpret_cast<WPARAM>(own.dc), PRF_CLIENT);
    EXPECT_EQ(shown.Count(0x0000FF), 24 * 24);
    EXPECT_EQ(0, memcmp(shown.bits, own.bits, 24 * 24 * 4));
}

TEST_F(wlXToolbars, RightClickReachesTheButtonAndRightDragScrolls) {
    ShortenBy200();
    HWND button = buttons[0][5];
    CursorTo(button);
    // A right press on a button hands capture to its section's tab. A release without movement
    // then reports a right-up for the button, id 6 = 0 * 10 + 5 + 1.
    SendMessageW(button, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 12));
    EXPECT_EQ(GetCapture(), tabs[0]);
    SendMessageW(tabs[0], WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(Codes(), std::vector<WORD>{wlBtnNotifyRightUp});
    EXPECT_EQ(LOWORD(commands[0].wParam), 6);

    commands.clear();
    // With Shift held the button keeps the right press: it reports both down and up, and nothing
    // scrolls.
    wlXToolbarKeyState = ShiftHeld;
    SendMessageW(button, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 12));
    SendMessageW(button, WM_RBUTTONUP, 0, MAKELPARAM(12, 12));
    EXPECT_EQ(Codes(), (std::vector<WORD>{wlBtnNotifyRightDown, wlBtnNotifyRightUp}));
    EXPECT_EQ(TabTop(0), 0);
    wlXToolbarKeyState = GetAsyncKeyState;

    commands.clear();
    SendMessageW(xtb, wlXtbPinCursor, 0, 0);
    CursorTo(button);
    SendMessageW(button, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 12));
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(tabs[0], &p);
    // Dragging 30 pixels up on the captured tab scrolls the content by 30. The release then sends
    // no button notification and frees the capture.
    SendMessageW(tabs[0], WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y - 30));
    EXPECT_EQ(TabTop(0), -30);
    SendMessageW(tabs[0], WM_RBUTTONUP, 0, 0);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(wlXToolbars, ColoursReachTheBarsAndTabsPaintTheirTitle) {
    wlXToolbarColors colours;
    // The defaults are read back first. Changing only face and setting them again must reach every
    // bar, which reports it as its second info value.
    SendMessageW(xtb, wlXtbGetColors, 0, reinterpret_cast<LPARAM>(&colours));
    EXPECT_EQ(colours.face, 0xC0C0C0u);
    EXPECT_EQ(colours.highlight, 0xFF8000u);
    EXPECT_EQ(colours.cursor, LoadCursorW(nullptr, IDC_ARROW));
    int info[2];
    SendMessageW(bars[1], wlTbGetInfo, 0, reinterpret_cast<LPARAM>(info));
    EXPECT_EQ(info[1], 0xC0C0C0);
    colours.face = 0x123456;
    SendMessageW(xtb, wlXtbSetColors, 0, reinterpret_cast<LPARAM>(&colours));
    SendMessageW(bars[1], wlTbGetInfo, 0, reinterpret_cast<LPARAM>(info));
    EXPECT_EQ(info[1], 0x123456);
    // A bar inside the extended tool bar reports 8 as its first info value, where a standalone bar
    // reports 5.
    EXPECT_EQ(info[0], 8);

    RECT r;
    GetClientRect(tabs[0], &r);
    wlTestDib dib(r.right, r.bottom);
    SendMessageW(tabs[0], WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
    EXPECT_EQ(dib.At(0, 0), 0xD5D5D5u);
    // The tab's background fills its corner, but not every pixel, because the title text covers
    // some of them.
    EXPECT_LT(dib.Count(0xD5D5D5), r.right * r.bottom);  // the title is drawn over it
    wlDockedBar none;
    // Only sections 0 and 1 exist, so index 2 returns 0.
    EXPECT_EQ(SendMessageW(xtb, wlXtbGetSection, 2, reinterpret_cast<LPARAM>(&none)), 0);
}

}  // namespace
