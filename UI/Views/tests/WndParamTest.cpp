// The parameter control base under Wine: its window class and style, and the page's background
// showing through it.
#include "UI/Views/WndParam.h"
#include "UI/WindowLib/tests/wlTestSupport.h"

namespace {

// A page stand-in whose background is blue above y = 50 and green below.
class Page : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"viewsTestPage"; }
    DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE; }
    // Paints only on WM_ERASEBKGND; every other message goes to the base procedure, and returning
    // 1 reports the background as erased.
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_ERASEBKGND)
            return wlWindow::DefProc(hwnd, msg, wParam, lParam);
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Rows 0 to 49 are blue and rows 50 to 299 green, which gives a child's erase a known
        // boundary to land on.
        RECT top = {0, 0, 300, 50}, rest = {0, 50, 300, 300};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255)), green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dc, &top, blue);
        FillRect(dc, &rest, green);
        // Both brushes are deleted after the fills, so each erase leaves no GDI objects behind.
        DeleteObject(blue);
        DeleteObject(green);
        return 1;
    }
};

TEST(WndParam, ClassAndStyle)
{
    Page page;
    ASSERT_TRUE(page.Create(nullptr, nullptr, 0, 0, 300, 300, nullptr, wlTestModule()));
    WndParam control;
    ASSERT_TRUE(control.CreateChild(page.window));
    WCHAR name[32];
    GetClassNameW(control.window, name, 32);
    EXPECT_EQ(wlTestNarrow(name), "ParamField");
    EXPECT_EQ(GetWindowLongW(control.window, GWL_STYLE), 0x46000000);
    // The no-parent-notify bit is masked out, so only the other extended styles must be zero.
    EXPECT_EQ(GetWindowLongW(control.window, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);
    // With no class background brush, the control's own erase handler decides what shows.
    EXPECT_EQ(GetClassLongPtrW(control.window, GCLP_HBRBACKGROUND), 0);
    DestroyWindow(page.window);
}

TEST(WndParam, ErasingShowsThePageBehindTheControl)
{
    Page page;
    ASSERT_TRUE(page.Create(nullptr, nullptr, 0, 0, 300, 300, nullptr, wlTestModule()));
    WndParam control;
    ASSERT_TRUE(control.CreateChild(page.window));
    // At y = 40, the control's row 9 lies over page row 49 (blue) and its row 10 over page row 50
    // (green).
    SetWindowPos(control.window, nullptr, 8, 40, 200, 20, SWP_NOZORDER | SWP_SHOWWINDOW);
    // The DIB starts white, so a pixel the erase never touched fails both colour checks.
    wlTestDib dib(200, 20, 0xFFFFFF);
    EXPECT_EQ(SendMessageW(control.window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dib.dc), 0), 1);
    EXPECT_EQ(dib.At(5, 9), 0x0000FFu);   // page row 49
    EXPECT_EQ(dib.At(5, 10), 0x00FF00u);  // page row 50
    DestroyWindow(page.window);
}

TEST(WndParam, BackgroundColourSetAndCleared)
{
    WndParam control;
    COLORREF grey = RGB(40, 50, 60);
    // A pointer sets both the colour and the flag, while nullptr only clears the flag.
    control.SetBackgroundColour(&grey);
    EXPECT_TRUE(control.hasBgColour);
    EXPECT_EQ(control.bgColour, grey);
    control.SetBackgroundColour(nullptr);
    EXPECT_FALSE(control.hasBgColour);
}

}  // namespace
