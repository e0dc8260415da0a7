// Linked parallel views in the real program: with the view-object toggle on, the wheel zooming the
// top view zooms the front and side views alike; off, they keep their zoom.
#include "UI/testing/wine_gtest.h"

#include <cmath>  // before the system header, whose min and max macros it cannot take

#include <windows.h>

#include <cstdint>

#include "UI/App/tests/run/OrdalisProcess.h"

namespace {

constexpr UINT kMenuState = WM_APP + 3, kViewWindow = WM_APP + 24, kViewPixel = WM_APP + 25;
constexpr UINT kLinkViews = 40143;
constexpr int kSideView = 0, kFrontView = 1, kTopView = 2;

LPARAM WorldPoint(int x, int y, int z) { return LPARAM(uint8_t(x) | uint8_t(y) << 8 | uint8_t(z) << 16); }

class OrdalisViewLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        top = HWND(SendMessageW(frame, kViewWindow, kTopView, 0));
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override
    {
        if (frame)
            Close(run, frame);
    }
    // How many pixels ten units along an axis of its plane take in the view.
    int Span(int view, LPARAM from, LPARAM to)
    {
        const LRESULT a = SendMessageW(frame, kViewPixel, view, from), b = SendMessageW(frame, kViewPixel, view, to);
        return int(std::abs(int(LOWORD(b)) - int(LOWORD(a))) + std::abs(int(HIWORD(b)) - int(HIWORD(a))));
    }
    int TopSpan() { return Span(kTopView, WorldPoint(0, 0, 0), WorldPoint(10, 0, 0)); }
    int FrontSpan() { return Span(kFrontView, WorldPoint(0, 0, 8), WorldPoint(10, 0, 8)); }
    int SideSpan() { return Span(kSideView, WorldPoint(0, 0, 8), WorldPoint(0, 10, 8)); }
    // One wheel notch over the top view's centre; true once its zoom changed. The wheel goes to
    // the window the mouse last moved over.
    bool WheelOverTop()
    {
        const int before = TopSpan();
        RECT client;
        GetClientRect(top, &client);
        POINT centre = {client.right / 2, client.bottom / 2};
        PostMessageW(top, WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
        ClientToScreen(top, &centre);
        PostMessageW(top, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
        return WaitUntil([&] { return TopSpan() != before; });
    }

    OrdalisProcess run{u""};
    HWND frame = nullptr;
    HWND top = nullptr;
};

TEST_F(OrdalisViewLink, LinkedTheFrontAndSideViewsZoomWithTheTopView)
{
    const int front = FrontSpan(), side = SideSpan();
    ASSERT_GT(front, 0);
    ASSERT_TRUE(WheelOverTop());
    EXPECT_EQ(FrontSpan(), front);
    EXPECT_EQ(SideSpan(), side);

    SendMessageW(frame, WM_COMMAND, kLinkViews, 0);
    EXPECT_TRUE(SendMessageW(frame, kMenuState, kLinkViews, 0) & MF_CHECKED);
    ASSERT_TRUE(WheelOverTop());
    // The same zoom: ten units take as many pixels in each view of equal size, within rounding.
    EXPECT_NE(FrontSpan(), front);
    EXPECT_NEAR(FrontSpan(), TopSpan(), 2);
    EXPECT_NEAR(SideSpan(), TopSpan(), 2);

    SendMessageW(frame, WM_COMMAND, kLinkViews, 0);
    const int linked = FrontSpan();
    ASSERT_TRUE(WheelOverTop());
    EXPECT_EQ(FrontSpan(), linked);
}

}  // namespace
