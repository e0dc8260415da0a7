// The tool parameter page's window under Wine: scrolling its rows by wheel, scroll bar and hand
// drag, the scroll indicator and the flat background colour.
#include "UI/Views/WndPP_Params.h"
#include "UI/Views/tests/ViewsTestSupport.h"

namespace {

// A page 300 x 400 in a host, with three stand-in rows at 4, 500 and 900 and the content height
// the rows would give.
struct ParamPage : ::testing::Test {
    // Three static rows at tops 4, 500 and 900 and a content height of 1000 set directly, so the
    // page of 400 can scroll at most 1000 - 400 = 600.
    void SetUp() override
    {
        ASSERT_TRUE(host.Create(nullptr, nullptr, 0, 0, 300, 400, nullptr, wlTestModule()));
        ASSERT_TRUE(page.CreateChild(host.window));
        SetWindowPos(page.window, nullptr, 0, 0, 300, 400, SWP_NOZORDER);
        for (int y : {4, 500, 900})
            rows.push_back(CreateWindowW(L"static", L"", WS_CHILD | WS_VISIBLE, 8, y, 284, 20, page.window,
                                         nullptr, wlTestModule(), nullptr));
        page.contentHeight = 1000;
    }
    void TearDown() override { DestroyWindow(host.window); }

    // The wheel delta goes in the high word of wParam, as Windows sends it; 120 is one notch.
    void Wheel(int delta) { SendMessageW(page.window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(100, 100)); }
    // Scrolling moves the child windows, so a row's top in page coordinates shows the offset
    // applied.
    int RowTop(int i) { return RectIn(rows[i], page.window).top; }

    ViewsTestHost host;
    WndPP_Params page;
    std::vector<HWND> rows;
};

// The page's class has no background brush, so it paints its own background, and a cursor from the
// system.
TEST_F(ParamPage, ClassAndStyle)
{
    WCHAR name[32];
    GetClassNameW(page.window, name, 32);
    EXPECT_EQ(wlTestNarrow(name), "NodeProps");
    EXPECT_EQ(GetWindowLongW(page.window, GWL_STYLE), 0x56000000);
    EXPECT_EQ(GetClassLongPtrW(page.window, GCLP_HBRBACKGROUND), 0);
    EXPECT_NE(GetClassLongPtrW(page.window, GCLP_HCURSOR), 0);  // the system's arrow without the program's
}

// One notch scrolls 128 pixels. Five notches would reach -640, but the offset stops at -600, where
// row 2 at 900 lands at 300; five notches back up clamp at 0.
TEST_F(ParamPage, WheelScrollsByNotchesInsideTheContent)
{
    Wheel(-120);
    EXPECT_EQ(page.scrollOffset, -128);
    EXPECT_EQ(RowTop(0), 4 - 128);
    EXPECT_EQ(RowTop(2), 900 - 128);
    for (int n = 0; n < 4; n++)
        Wheel(-120);
    EXPECT_EQ(page.scrollOffset, -600);  // the content's end at the page's bottom
    EXPECT_EQ(RowTop(2), 300);
    for (int n = 0; n < 5; n++)
        Wheel(120);
    EXPECT_EQ(page.scrollOffset, 0);
    EXPECT_EQ(RowTop(0), 4);
}

// A content height of 300 fits in the page's 400, so neither the wheel nor a page down moves
// anything.
TEST_F(ParamPage, ContentThatFitsDoesNotScroll)
{
    page.contentHeight = 300;
    Wheel(-120);
    SendMessageW(page.window, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(page.scrollOffset, 0);
    EXPECT_EQ(RowTop(1), 500);
}

// Page down moves by the page's height of 400, line up by 4, and a thumb at 900 is clamped to the
// limit of -600, putting row 1 at 500 - 600 = -100.
TEST_F(ParamPage, ScrollBarRequests)
{
    SendMessageW(page.window, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(page.scrollOffset, -400);
    SendMessageW(page.window, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(page.scrollOffset, -396);
    SendMessageW(page.window, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 900), 0);
    EXPECT_EQ(page.scrollOffset, -600);
    EXPECT_EQ(RowTop(1), -100);
}

// Pressing captures the mouse; moving up 100 scrolls by -100, moving to 350 would give +50 and is
// clamped to 0; after release, moves without the button no longer scroll.
TEST_F(ParamPage, HandDragFollowsThePointer)
{
    SendMessageW(page.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 300));
    EXPECT_EQ(GetCapture(), page.window);
    SendMessageW(page.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 200));
    EXPECT_EQ(page.scrollOffset, -100);
    SendMessageW(page.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 350));
    EXPECT_EQ(page.scrollOffset, 0);
    SendMessageW(page.window, WM_LBUTTONUP, 0, MAKELPARAM(100, 350));
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageW(page.window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 0));
    EXPECT_EQ(page.scrollOffset, 0);
}

// After one notch the offset is 128: the thumb is 400 * 400 / 1000 = 160 rows tall and starts at
// 128 * 400 / 1000 = 51.2, so gray from 51 to 210 in the rightmost three columns, with black above
// and below.
TEST_F(ParamPage, IndicatorShowsTheRowsInView)
{
    Wheel(-120);
    wlTestDib dib(300, 400, 0xFFFFFF);
    SendMessageW(page.window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
    for (int x = 297; x < 300; x++) {
        EXPECT_EQ(dib.At(x, 50), 0x000000u);
        EXPECT_EQ(dib.At(x, 51), 0x808080u);
        EXPECT_EQ(dib.At(x, 210), 0x808080u);
        EXPECT_EQ(dib.At(x, 211), 0x000000u);
    }
    EXPECT_EQ(dib.At(296, 100), 0xFFFFFFu);
    EXPECT_EQ(dib.Count(0x808080), 3 * 160);

    // Content that fits shows no indicator.
    page.contentHeight = 400;
    wlTestDib none(300, 400, 0xFFFFFF);
    SendMessageW(page.window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(none.dc), PRF_CLIENT);
    EXPECT_EQ(none.Count(0xFFFFFF), 300 * 400);
}

// The colour set fills the whole client area on WM_ERASEBKGND, which reports 1; RGB(10, 20, 30)
// reads as 0x0A141E in the bitmap, and passing null clears hasBackgroundColour.
TEST_F(ParamPage, FlatBackgroundColour)
{
    COLORREF colour = RGB(10, 20, 30);
    page.SetBackgroundColour(&colour);
    wlTestDib dib(300, 400);
    EXPECT_EQ(SendMessageW(page.window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dib.dc), 0), 1);
    EXPECT_EQ(dib.Count(0x0A141E), 300 * 400);
    page.SetBackgroundColour(nullptr);
    EXPECT_FALSE(page.hasBackgroundColour);
}

}  // namespace
