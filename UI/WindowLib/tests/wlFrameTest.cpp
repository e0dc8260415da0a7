// Frames and inner frames: bar and client layout, reserved space, activation with floating
// views, and the frame's own messages.
#include "UI/WindowLib/tests/wlTestSupport.h"

#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"

namespace {

// Shrinks the laid-out area from the bottom by reserve pixels. The test sets reserve to 36 so that
// an 800x600 inner frame lays out its bars and client in 800x564.
class ReservingInner : public wlWndInnerFrame {
public:
    void AdjustLayout(RECT* r) override { r->bottom -= reserve; }
    int reserve = 0;
};

// Sets only a bar's thickness: top and bottom bars get height t, left and right bars get width t.
// The other dimension is overwritten by the inner frame's layout, and SWP_NOMOVE leaves
// positioning to that layout as well.
void SetThickness(wlWndDock* bar, int t) {
    bool across = wlIsHorizontalBar(bar->side);
    SetWindowPos(bar->window, nullptr, 0, 0, across ? 10 : t, across ? t : 10,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// Builds one top-level frame with two inner frames. The reserving one is appended first and the
// plain one second, so GetInnerFrame(1) answers second.
class wlFrames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.CreateTopLevel(wlTestModule(), L"frame"));
        inner = new ReservingInner;
        frame.innerFrames.Append(inner);
        ASSERT_TRUE(inner->CreateIn(&frame));
        second = new wlWndInnerFrame;
        frame.innerFrames.Append(second);
        ASSERT_TRUE(second->CreateIn(&frame));
    }
    void TearDown() override {
        // Deletes the inner frame's docks. Deleting a dock removes it from its side's list, so the
        // loop keeps taking index 0 until the count reaches zero.
        for (int side = 0; side < 4; side++)
            while (inner->docks[side].GetCount()) delete inner->docks[side][0];
        wlTestDrain();
    }
    wlWndFrame frame;
    ReservingInner* inner = nullptr;
    wlWndInnerFrame* second = nullptr;
};

TEST_F(wlFrames, BarsOnFourSidesAndTheClient) {
    auto* client = new wlWndClient;
    ASSERT_TRUE(client->CreateChild(inner->window));
    inner->client = client;
    wlWndDock* left = new wlWndDock(inner, wlSideLeft, 0);
    wlWndDock* right = new wlWndDock(inner, wlSideRight, 0);
    wlWndDock* top = new wlWndDock(inner, wlSideTop, 0);
    wlWndDock* bottom = new wlWndDock(inner, wlSideBottom, 0);
    SetThickness(left, 100);
    SetThickness(right, 80);
    SetThickness(top, 50);
    SetThickness(bottom, 40);
    wlSetWindowRect(inner->window, wlRect(0, 0, 800, 600));  // its WM_SIZE lays it out
    EXPECT_EQ(RectIn(left->window, inner->window), wlRect(0, 0, 100, 600));
    EXPECT_EQ(RectIn(right->window, inner->window), wlRect(720, 0, 800, 600));
    EXPECT_EQ(RectIn(top->window, inner->window), wlRect(100, 0, 720, 50));
    EXPECT_EQ(RectIn(bottom->window, inner->window), wlRect(100, 560, 720, 600));
    EXPECT_EQ(RectIn(client->window, inner->window), wlRect(100, 50, 720, 560));

    // With 36 reserved the bottom edge is 564, so the bottom bar moves to 524..564 and the client
    // shrinks to 50..524.
    inner->reserve = 36;
    inner->Layout();
    EXPECT_EQ(RectIn(bottom->window, inner->window), wlRect(100, 524, 720, 564));
    EXPECT_EQ(RectIn(client->window, inner->window), wlRect(100, 50, 720, 524));

    // A second left bar lies inside the first; a destroyed bar leaves its side's list.
    wlWndDock* inside = new wlWndDock(inner, wlSideLeft, 5);
    SetThickness(inside, 30);
    inner->Layout();
    // The bar created with 5 sorts after the first left bar, at index 1. It is placed at x
    // 100..130, beside the first bar, and runs 564 high because of the reserve.
    EXPECT_EQ(inner->docks[wlSideLeft][1], inside);
    EXPECT_EQ(RectIn(inside->window, inner->window), wlRect(100, 0, 130, 564));
    delete inside;
    EXPECT_EQ(inner->docks[wlSideLeft].GetCount(), 1u);
}

// Both inner frames are sized to the whole client area whether or not they are active. Layout
// answers 1 here.
TEST_F(wlFrames, EveryInnerFrameCoversTheClientArea) {
    ShowWindow(frame.window, SW_SHOWNA);
    wlSetWindowRect(frame.window, wlRect(0, 0, 500, 400));
    RECT client;
    GetClientRect(frame.window, &client);
    EXPECT_EQ(RectIn(inner->window, frame.window), wlRect(0, 0, client.right, client.bottom));
    EXPECT_EQ(RectIn(second->window, frame.window), wlRect(0, 0, client.right, client.bottom));
    EXPECT_EQ(frame.Layout(), 1);
}

TEST_F(wlFrames, ActivationShowsOneInnerFrameAndItsFloatingViews) {
    // Nothing is active until SetActiveInnerFrame runs, and an index past the two inner frames
    // gives nullptr.
    EXPECT_EQ(frame.GetActiveInnerFrame(), -1);
    EXPECT_EQ(frame.GetInnerFrame(2), nullptr);
    EXPECT_EQ(frame.GetInnerFrame(1), second);
    EXPECT_FALSE(inner->IsActive());

    wlWndDockingView view, hidden;
    ASSERT_TRUE(view.CreateIn(inner));
    ASSERT_TRUE(hidden.CreateIn(inner));
    // A view with shown set to 0 stays hidden when its inner frame is activated.
    hidden.shown = 0;
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, L"File");
    // The menu of an inner frame is put on the frame when that inner frame becomes active, as
    // checked after switching to index 1.
    second->menu = menu;

    // While the frame is hidden the views stay hidden.
    frame.SetActiveInnerFrame(0);
    EXPECT_EQ(frame.GetActiveInnerFrame(), 0);
    EXPECT_TRUE(inner->IsActive());
    // The style bit is set even though IsWindowVisible is false, because the frame itself is still
    // hidden.
    EXPECT_TRUE(GetWindowLongW(inner->window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(view.window));

    ShowWindow(frame.window, SW_SHOWNA);
    // Activating the same index again, now that the frame is shown, makes the floating view
    // visible.
    frame.SetActiveInnerFrame(0);
    EXPECT_TRUE(IsWindowVisible(view.window));
    EXPECT_FALSE(IsWindowVisible(hidden.window));

    frame.SetActiveInnerFrame(1);
    EXPECT_FALSE(IsWindowVisible(view.window));
    EXPECT_FALSE(IsWindowVisible(inner->window));
    EXPECT_TRUE(IsWindowVisible(second->window));
    EXPECT_EQ(GetMenu(frame.window), menu);
    EXPECT_TRUE(second->IsActive());

    // An index with no inner frame is ignored, so index 1 stays active.
    frame.SetActiveInnerFrame(7);
    EXPECT_EQ(frame.GetActiveInnerFrame(), 1);
}

TEST(wlFrame, OwnMessages) {
    wlWndFrame frame;
    EXPECT_EQ(frame.Layout(), 1);  // no window, no inner frames
    ASSERT_TRUE(frame.CreateTopLevel(wlTestModule(), L"frame"));
    EXPECT_EQ(GetWindowLongW(frame.window, GWL_STYLE) & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN),
              LONG(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
    EXPECT_EQ(SendMessageW(frame.window, WM_QUERYNEWPALETTE, 0, 0), 0);
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[1];
    } lp = {{0x300, 2, {{255, 0, 0, 0}}}, {{0, 0, 255, 0}}};
    frame.palette = CreatePalette(&lp.head);
    ASSERT_TRUE(frame.palette);
    // WM_QUERYNEWPALETTE answers 1 only while the frame has a palette, and 0 without one.
    EXPECT_EQ(SendMessageW(frame.window, WM_QUERYNEWPALETTE, 0, 0), 1);
    DeleteObject(frame.palette);
    frame.palette = nullptr;
    EXPECT_EQ(SendMessageW(frame.window, WM_COMMAND, 5, 0), 0);
    wlWndInnerFrame orphan;
    // An inner frame with no frame to live in is not created.
    EXPECT_EQ(orphan.CreateIn(nullptr), nullptr);

    wlTestDrain();
    DestroyWindow(frame.window);
    MSG msg;
    // Destroying the frame posts WM_QUIT with exit code 0, and the filtered PeekMessageW removes
    // it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
