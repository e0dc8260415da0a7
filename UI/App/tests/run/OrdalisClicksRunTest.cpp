// Clicks in the real program's views: a tool that asks points takes them from clicks in a
// parallel view, snapped to the grid.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <cstdint>

#include "UI/App/tests/run/OrdalisProcess.h"

namespace {

// The control program's questions.
constexpr UINT kSelectionState = WM_APP + 6, kToolState = WM_APP + 7, kViewWindow = WM_APP + 24,
               kViewPixel = WM_APP + 25, kResultValue = WM_APP + 26;
enum { SEL_COUNT = 0, SEL_SNAP_FLAGS = 4, SEL_GRID_PLANE = 5 };
enum { TOOL_INDEX_OF, TOOL_ACTIVE_ID, TOOL_IN_LOOP, TOOL_ASKED };
constexpr int kTopView = 2;
constexpr int kCircle3pTool = 4;
enum { CIRCLE_CENTRE = 5, CIRCLE_RADIUS = 6 };
constexpr UINT kGridPlane1 = 40132;  // grid snapping on the plane of spacing 1

LPARAM WorldPoint(int x, int y, int z) { return LPARAM(uint8_t(x) | uint8_t(y) << 8 | uint8_t(z) << 16); }

// A plain left click at the client pixel, as the desktop posts it.
void Click(HWND view, LRESULT pixel)
{
    const LPARAM at = LPARAM(pixel & 0xFFFFFFFF);
    PostMessageW(view, WM_MOUSEMOVE, 0, at);
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(view, WM_LBUTTONUP, 0, at);
}

// The program with grid snapping 1 and the circle through three points started.
class OrdalisClicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        SendMessageW(frame, WM_COMMAND, kGridPlane1, 0);
        ASSERT_TRUE(SendMessageW(frame, kSelectionState, SEL_SNAP_FLAGS, 0) & 1);
        ASSERT_EQ(SendMessageW(frame, kSelectionState, SEL_GRID_PLANE, 0), 1);
        view = HWND(SendMessageW(frame, kViewWindow, kTopView, 0));
        ASSERT_NE(view, nullptr);
        const LRESULT circle = SendMessageW(frame, kToolState, TOOL_INDEX_OF, kCircle3pTool);
        ASSERT_GE(circle, 0);
        PostMessageW(frame, WM_COMMAND, 11000 + circle, 0);
        ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_IN_LOOP) == 1 && Tool(TOOL_ASKED) == 0; }));
        EXPECT_EQ(Tool(TOOL_ACTIVE_ID), kCircle3pTool);
    }
    void TearDown() override
    {
        if (frame)
            Close(run, frame);
    }
    LRESULT Tool(int fact) { return SendMessageW(frame, kToolState, fact, 0); }
    LRESULT Selected() { return SendMessageW(frame, kSelectionState, SEL_COUNT, 0); }
    void ClickAt(int x, int y)
    {
        const LRESULT pixel = SendMessageW(frame, kViewPixel, kTopView, WorldPoint(x, y, 0));
        ASSERT_NE(pixel, -1);
        Click(view, pixel);
    }
    // Three clicks at the points a unit circle about the origin passes through.
    void MakeCircle()
    {
        const int points[3][2] = {{1, 0}, {0, 1}, {-1, 0}};
        for (int i = 0; i < 3; i++) {
            ClickAt(points[i][0], points[i][1]);
            if (i < 2)
                ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_ASKED) == i + 1; })) << "point " << i;
        }
        ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_IN_LOOP) == 0; }));
    }
    double ResultValue(int param, int component)
    {
        return double(SendMessageW(frame, kResultValue, param, component)) * 1e-12;
    }

    OrdalisProcess run{u""};
    HWND frame = nullptr;
    HWND view = nullptr;
};

TEST_F(OrdalisClicks, ThreeClicksInTheTopViewMakeTheCircleThroughThem)
{
    MakeCircle();
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 0), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 1), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 2), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_RADIUS, 0), 1, 1e-9);
}

// A click on empty space clears the selection; a click on the circle's curve selects it.
TEST_F(OrdalisClicks, AClickOnACurveSelectsIt)
{
    MakeCircle();
    ClickAt(7, 7);
    ASSERT_TRUE(WaitUntil([&] { return Selected() == 0; }));
    ClickAt(0, -1);
    EXPECT_TRUE(WaitUntil([&] { return Selected() == 1; }));
}

}  // namespace
