// Docking bars and views with real windows: shares, layout and splitter and edge drags in a bar;
// views dragged to docking places; undocking and docking again with their children.
#include "UI/WindowLib/tests/wlTestSupport.h"

#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"

namespace {

wlRect ScreenRect(HWND hwnd) {
    wlRect r;
    GetWindowRect(hwnd, wlAsRect(&r));
    return r;
}

LPARAM ClientPoint(HWND hwnd, int screenX, int screenY) {
    POINT p = {screenX, screenY};
    ScreenToClient(hwnd, &p);
    return MAKELPARAM(p.x, p.y);
}

class wlDocking : public testing::Test {
protected:
    void SetUp() override {
        frame.style = WS_POPUP | WS_VISIBLE;
        ASSERT_TRUE(frame.Create(nullptr, L"frame", 0, 0, 1000, 800, nullptr, wlTestModule()));
        inner = new wlWndInnerFrame;
        frame.innerFrames.Append(inner);
        ASSERT_TRUE(inner->CreateIn(&frame));
        frame.SetActiveInnerFrame(0);
        wlSetWindowRect(inner->window, wlRect(100, 100, 900, 700));
        for (wlWndDockingView& v : views) {
            ASSERT_TRUE(v.CreateIn(inner));
            v.SetFloatRect(wlRect(300, 300, 500, 450));
            v.dockedSize = {170, 97};
        }
    }
    void TearDown() override {
        for (wlWndDockingView& v : views) v.Undock();
        wlTestDrain();
    }
    // Presses the view at its client (5, 5), moves and releases at the screen point.
    void DragView(wlWndDockingView& v, int x, int y) {
        SendMessageW(v.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(v.window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(v.window, x, y));
        SendMessageW(v.window, WM_LBUTTONUP, 0, ClientPoint(v.window, x, y));
    }
    class Frame : public wlWndFrame {
    public:
        DWORD GetStyle() override { return style; }
        DWORD style = 0;
    } frame;
    wlWndInnerFrame* inner = nullptr;
    wlWndDockingView views[3];
};

TEST_F(wlDocking, TopBarSharesLayoutAndSplitter) {
    wlSetWindowRect(inner->window, wlRect(0, 0, 600, 400));
    auto* bar = new wlWndDock(inner, wlSideTop, 0);
    ASSERT_TRUE(bar->window);
    bar->InsertView(&views[0], 0, 1);
    bar->InsertView(&views[1], 1, 1);
    inner->Layout();
    ASSERT_EQ(bar->views.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(bar->views[0].share, 0.5);
    EXPECT_EQ(RectIn(bar->window, inner->window), wlRect(0, 0, 600, 100));
    EXPECT_EQ(bar->edgeRect, wlRect(0, 97, 600, 100));
    EXPECT_EQ(RectIn(views[0].window, bar->window), wlRect(0, 0, 297, 97));
    EXPECT_EQ(RectIn(views[1].window, bar->window), wlRect(300, 0, 600, 97));

    // The sizing edge's inner line and the raised splitter.
    wlTestDib dib(600, 100, 0x123456);
    SendMessageW(bar->window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(dib.At(50, 97),
              uint32_t(GetRValue(shadow)) << 16 | GetGValue(shadow) << 8 | GetBValue(shadow));
    EXPECT_NE(dib.At(298, 50), 0x123456u);
    EXPECT_NE(dib.At(50, 50), 0x123456u);  // the gradient behind the views

    // The pointer's shape over the splitter and the edge.
    POINT over = {298, 50};
    ClientToScreen(bar->window, &over);
    SetCursorPos(over.x, over.y);
    SendMessageW(bar->window, WM_SETCURSOR, WPARAM(bar->window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
    over = {50, 98};
    ClientToScreen(bar->window, &over);
    SetCursorPos(over.x, over.y);
    SendMessageW(bar->window, WM_SETCURSOR, WPARAM(bar->window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));

    SendMessageW(bar->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(298, 50));
    EXPECT_EQ(bar->dragIndex, 0);
    SendMessageW(bar->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(338, 20));
    SendMessageW(bar->window, WM_LBUTTONUP, 0, MAKELPARAM(338, 20));
    EXPECT_EQ(bar->dragging, 0);
    EXPECT_EQ(RectIn(views[0].window, bar->window), wlRect(0, 0, 337, 97));
    EXPECT_EQ(RectIn(views[1].window, bar->window), wlRect(340, 0, 600, 97));

    // A third view with even shares, then the first leaves.
    bar->InsertView(&views[2], 2, 1);
    double sum = 0;
    for (const wlDockingViewInfo& v : bar->views) sum += v.share;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(bar->views[2].share, 1 / 3.0, 1e-12);
    EXPECT_EQ(bar->RemoveView(&views[0]), 2);
    EXPECT_EQ(views[0].bar, nullptr);
    EXPECT_EQ(bar->IndexOf(&views[0]), -1);
    EXPECT_EQ(bar->IndexOf(&views[2]), 1);
    EXPECT_GE(inner->views.Find(&views[0], 0), 0);

    // The sizing edge dragged 40 pixels down makes the bar 40 pixels higher.
    SendMessageW(bar->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 98));
    EXPECT_EQ(bar->dragIndex, -1);
    SendMessageW(bar->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 138));
    SendMessageW(bar->window, WM_LBUTTONUP, 0, MAKELPARAM(130, 138));
    EXPECT_EQ(RectIn(bar->window, inner->window), wlRect(0, 0, 600, 140));
}

TEST_F(wlDocking, DraggedViewsFindTheirPlaces) {
    wlRect in = ScreenRect(inner->window);
    // Near the inner frame's left edge: a new outermost left bar, dockedSize.width wide.
    DragView(views[0], in.left + 3, in.top + 300);
    ASSERT_TRUE(views[0].bar);
    EXPECT_EQ(views[0].bar->side, wlSideLeft);
    wlWndDock* first = views[0].bar;
    EXPECT_EQ(RectIn(first->window, inner->window), wlRect(0, 0, 173, 600));
    EXPECT_TRUE(GetWindowLongW(views[0].window, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(inner->views.Find(&views[0], 0), -1);

    // Just past the bar's inner border: a second left bar inside it.
    wlRect b = ScreenRect(first->window);
    DragView(views[1], b.right + 2, in.top + 300);
    ASSERT_TRUE(views[1].bar);
    EXPECT_NE(views[1].bar, first);
    EXPECT_EQ(inner->docks[wlSideLeft][1], views[1].bar);

    // The middle of the first bar: into it, after the view under the pointer.
    DragView(views[2], b.left + 80, in.top + 500);
    EXPECT_EQ(views[2].bar, first);
    EXPECT_EQ(first->IndexOf(&views[2]), 1);

    // A short drag is a click: nothing moves.
    wlRect before = ScreenRect(views[1].window);
    DragView(views[1], before.left + 5 + 7, before.top + 5);
    EXPECT_EQ(ScreenRect(views[1].window), before);

    // Dragged away from every place: floating at the ghost's place, its emptied bar gone.
    DragView(views[1], in.left + 400, in.top + 300);
    EXPECT_EQ(views[1].bar, nullptr);
    EXPECT_EQ(inner->docks[wlSideLeft].GetCount(), 1u);
    EXPECT_EQ(ScreenRect(views[1].window).Width(), 200);
    EXPECT_TRUE(GetWindowLongW(views[1].window, GWL_STYLE) & WS_POPUP);

    // A view that may not dock only moves.
    views[1].SetDockable(0);
    DragView(views[1], in.left + 2, in.top + 2);
    EXPECT_EQ(views[1].bar, nullptr);
}

TEST_F(wlDocking, UndockAndDockKeepPlaceAndChildren) {
    auto* bar = new wlWndDock(inner, wlSideRight, 0);
    bar->InsertView(&views[0], 0, 0);
    bar->InsertView(&views[1], 1, 0);
    inner->Layout();
    HWND child = CreateWindowW(L"button", L"inside", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                               views[1].window, nullptr, wlTestModule(), nullptr);
    views[1].Undock();
    EXPECT_EQ(views[1].bar, nullptr);
    EXPECT_EQ(GetParent(child), views[1].window);
    views[1].Dock();
    EXPECT_EQ(views[1].bar, bar);
    EXPECT_EQ(bar->IndexOf(&views[1]), 1);
    EXPECT_EQ(GetParent(child), views[1].window);
    EXPECT_TRUE(IsWindow(child));

    // The last view out: the bar goes, docking again makes a new bar on that side.
    views[0].Undock();
    views[1].Undock();
    EXPECT_EQ(inner->docks[wlSideRight].GetCount(), 0u);
    views[1].Dock();
    ASSERT_TRUE(views[1].bar);
    EXPECT_EQ(views[1].bar->side, wlSideRight);

    // A remembered bar emptied and deleted in the meantime is not used.
    views[0].Dock();
    ASSERT_EQ(views[0].bar, views[1].bar);
    views[0].Undock();  // remembers the bar, which keeps views[1]
    wlRect in = ScreenRect(inner->window);
    DragView(views[1], in.left + 400, in.top + 300);  // empties and deletes it
    EXPECT_EQ(inner->docks[wlSideRight].GetCount(), 0u);
    views[0].Dock();
    ASSERT_TRUE(views[0].bar);
    EXPECT_EQ(inner->docks[wlSideRight].GetCount(), 1u);
}

TEST_F(wlDocking, ShownFlagKeyboardCloseAndContent) {
    views[0].SetShown(0);
    EXPECT_FALSE(IsWindowVisible(views[0].window));
    ShowWindow(frame.window, SW_MINIMIZE);
    views[0].SetShown(1);
    EXPECT_EQ(views[0].shown, 1);
    EXPECT_FALSE(IsWindowVisible(views[0].window));
    ShowWindow(frame.window, SW_RESTORE);
    views[0].SetShown(1);
    EXPECT_TRUE(IsWindowVisible(views[0].window));

    // Floating views leave with the application and come back with it.
    SendMessageW(views[0].window, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(views[0].window));
    SendMessageW(views[0].window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(views[0].window));
    EXPECT_EQ(SendMessageW(views[0].window, WM_NCACTIVATE, FALSE, 0), 1);

    // A press on the caption starts the library's own drag.
    wlTestDrain();
    wlRect f = ScreenRect(views[0].window);
    SendMessageW(views[0].window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(f.left + 20, f.top + 5));
    MSG press;
    ASSERT_TRUE(PeekMessageW(&press, views[0].window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    POINT client = {f.left + 20, f.top + 5};
    ScreenToClient(views[0].window, &client);
    EXPECT_EQ(press.lParam, MAKELPARAM(client.x, client.y));

    // Alt+F4 in a floating view asks the frame to close.
    wlTestDrain();
    SendMessageW(views[0].window, WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, frame.window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(SC_CLOSE));
    EXPECT_TRUE(IsWindow(views[0].window));

    // Docked in a left bar the content lies below the 10-pixel gripper, one pixel in.
    HWND child = CreateWindowW(L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, views[0].window,
                               nullptr, wlTestModule(), nullptr);
    auto* bar = new wlWndDock(inner, wlSideLeft, 0);
    bar->InsertView(&views[0], 0, 0);
    inner->Layout();
    wlRect c;
    GetClientRect(views[0].window, wlAsRect(&c));
    EXPECT_EQ(RectIn(child, views[0].window), wlRect(1, 11, c.right - 1, c.bottom - 1));
    EXPECT_EQ(views[0].dockedSize.cx, c.right);

    COLORREF red = RGB(255, 0, 0);
    views[0].SetBackColour(&red);
    wlTestDib dib(c.right, c.bottom);
    SendMessageW(views[0].window, WM_ERASEBKGND, WPARAM(dib.dc), 0);
    EXPECT_EQ(dib.At(0, 0), 0xFF0000u);
    views[0].SetBackColour(nullptr);
    SendMessageW(views[0].window, WM_ERASEBKGND, WPARAM(dib.dc), 0);
    EXPECT_NE(dib.At(0, 0), 0xFF0000u);
    // The gripper in the classic look: white and grey lines across the top.
    SendMessageW(views[0].window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    EXPECT_EQ(dib.At(5, 2), 0xFFFFFFu);
    EXPECT_EQ(dib.At(5, 4), 0x808080u);
}

TEST_F(wlDocking, ViewsAndInnerFramesLetGoOfEachOther) {
    auto* bar = new wlWndDock(inner, wlSideBottom, 0);
    auto* going = new wlWndDockingView;
    ASSERT_TRUE(going->CreateIn(inner));
    bar->InsertView(going, 0, 0);
    bar->InsertView(&views[0], 1, 0);
    delete going;  // its record leaves the bar, its share goes to the rest
    ASSERT_EQ(bar->views.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(bar->views[0].share, 1.0);
    auto* floating = new wlWndDockingView;
    ASSERT_TRUE(floating->CreateIn(inner));
    delete floating;
    EXPECT_EQ(inner->views.Find(floating, 0), -1);

    // An inner frame that goes first leaves its views without it.
    auto* other = new wlWndInnerFrame;
    ASSERT_TRUE(other->CreateIn(&frame));
    wlWndDockingView orphan, dockedOrphan;
    ASSERT_TRUE(orphan.CreateIn(other));
    ASSERT_TRUE(dockedOrphan.CreateIn(other));
    auto* otherBar = new wlWndDock(other, wlSideLeft, 0);
    otherBar->InsertView(&dockedOrphan, 0, 0);
    delete other;
    EXPECT_EQ(orphan.innerFrame, nullptr);
    EXPECT_EQ(dockedOrphan.innerFrame, nullptr);
    EXPECT_EQ(otherBar->innerFrame, nullptr);
    dockedOrphan.Undock();
    dockedOrphan.Dock();
    SendMessageW(orphan.window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(orphan.tracking, 0);
    dockedOrphan.bar = nullptr;
    delete otherBar;
}

// A view with a strip of its own above its content and drawing of its own.
class ContentView : public wlWndDockingView {
public:
    int GetContentTop() override { return 5; }
    void PaintContent(HDC dc) override { GetViewportOrgEx(dc, &origin); }
    POINT origin = {-1, -1};
};

TEST_F(wlDocking, ContentBesideTheGripperOfATopBar) {
    ContentView view;
    ASSERT_TRUE(view.CreateIn(inner));
    HWND child = CreateWindowW(L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, view.window,
                               nullptr, wlTestModule(), nullptr);
    auto* bar = new wlWndDock(inner, wlSideTop, 0);
    bar->InsertView(&view, 0, 0);
    inner->Layout();
    wlRect c;
    GetClientRect(view.window, wlAsRect(&c));
    EXPECT_EQ(RectIn(child, view.window), wlRect(11, 6, c.right - 1, c.bottom - 1));
    wlTestDib dib(c.right, c.bottom);
    SendMessageW(view.window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    EXPECT_EQ(view.origin.x, 10);
    EXPECT_EQ(view.origin.y, 1);
    POINT after;
    GetViewportOrgEx(dib.dc, &after);
    EXPECT_EQ(after.x, 0);
    EXPECT_EQ(dib.At(2, 5), 0xFFFFFFu);  // the gripper's lines run down the left
    view.Undock();
}

}  // namespace
