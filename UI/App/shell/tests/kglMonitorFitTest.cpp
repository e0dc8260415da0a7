// Remembered rectangles moved onto the monitors.
#include "UI/App/shell/kglMonitorFit.h"

#include <gtest/gtest.h>

// The monitor is chosen by the rectangle's centre, and the rectangle is then shifted whole. In the
// second case the centre, 1250, lies on the first monitor, so the rectangle moves left 70 until
// its right edge is 1280. The last case is larger than the monitor, so its left and top are pinned
// to 0 and its 1600 by 1300 size is kept.
TEST(MonitorFit, RectanglesMoveOntoTheNearestMonitorWithoutResizing)
{
    const std::vector<wlRect> two = {wlRect(0, 0, 1280, 1024), wlRect(1280, 0, 3200, 1080)};
    struct Case {
        wlRect in, out;
        bool moved;
    } cases[] = {
        {wlRect(100, 100, 300, 200), wlRect(100, 100, 300, 200), false},    // inside the first
        {wlRect(1150, 10, 1350, 110), wlRect(1080, 10, 1280, 110), true},   // centre on the first
        {wlRect(1200, 10, 1400, 110), wlRect(1280, 10, 1480, 110), true},   // centre on the second
        {wlRect(1300, 10, 1500, 110), wlRect(1300, 10, 1500, 110), false},  // on the second
        {wlRect(3300, -50, 3500, 50), wlRect(3000, 0, 3200, 100), true},    // off the second's corner
        {wlRect(-500, 900, -300, 1100), wlRect(0, 824, 200, 1024), true},   // off the first's corner
        {wlRect(-100, -100, 1500, 1200), wlRect(0, 0, 1600, 1300), true},   // larger: left and top kept
    };
    for (const Case& c : cases) {
        wlRect r = c.in;
        // The result is true only for the cases whose rectangle had to move.
        EXPECT_EQ(kglFitRectToMonitor(r, two), c.moved) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top;
    }
}

// With an empty monitor list the rectangle is left where it is and the call reports no move.
TEST(MonitorFit, WithoutMonitorsNothingMoves)
{
    wlRect r(-5000, -5000, -4000, -4000);
    EXPECT_FALSE(kglFitRectToMonitor(r, {}));
    EXPECT_EQ(r, wlRect(-5000, -5000, -4000, -4000));
}

TEST(MonitorFit, EqualDistancesChooseTheFirstMonitor)
{
    // The centre (1350, 50) lies 50 outside both.
    const std::vector<wlRect> apart = {wlRect(0, 0, 1300, 1000), wlRect(1401, 0, 2400, 1000)};
    // The tie goes to the first monitor, so the rectangle shifts left 100, until its right edge
    // meets 1300.
    wlRect r(1300, 0, 1400, 100);
    EXPECT_TRUE(kglFitRectToMonitor(r, apart));
    EXPECT_EQ(r, wlRect(1200, 0, 1300, 100));
}

TEST(MonitorFit, OneMonitorTakesAWindowOverItsEdgeAndALargerOneAtItsCorner)
{
    const std::vector<wlRect> one = {wlRect(0, 0, 1280, 1024)};
    wlRect over(1200, 100, 1400, 300);
    EXPECT_TRUE(kglFitRectToMonitor(over, one));
    EXPECT_EQ(over, wlRect(1080, 100, 1280, 300));
    // This rectangle is 1550 by 1250, larger than the monitor, so it moves to the monitor's corner
    // with its size unchanged.
    wlRect larger(-50, -50, 1500, 1200);
    EXPECT_TRUE(kglFitRectToMonitor(larger, one));
    EXPECT_EQ(larger, wlRect(0, 0, 1550, 1250));
}
