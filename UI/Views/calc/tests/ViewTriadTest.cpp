// Arithmetic of the axis triad.
#include <cmath>

#include <gtest/gtest.h>

#include "UI/Views/calc/ViewTriad.h"

namespace {

// A 640 x 480 client area; the triad sits in its bottom-left 60 x 60 square.
const wlRect kTriadClient{0, 0, 640, 480};

TEST(ViewTriad, TopViewHighlightsZAndHidesItsLetter)
{
    // Identity matrices give a top view: z is highlighted, the z letter (point 3) is hidden, and
    // the y letter is shown.
    const ViewTriadAxes t = ViewComputeTriadAxes(kglMatrix44(), kglMatrix44());
    EXPECT_EQ(2, ViewTriadAxis(t.len2));
    EXPECT_TRUE(ViewTriadLetterShown(t.point[1]));
    EXPECT_FALSE(ViewTriadLetterShown(t.point[3]));
    EXPECT_EQ((wlRect{0, 420, 60, 480}), ViewTriadInnerRect(kTriadClient));
    EXPECT_EQ((wlRect{55, 413, 66, 425}), ViewTriadLockRect(kTriadClient));
    // The triad's origin is the square's centre, (30, 450). The x end lies 20 pixels to its right
    // and the y end 20 pixels above it, since screen y runs downwards.
    EXPECT_EQ((wlPoint{30, 450}), ViewTriadPixel({0, 0}, kTriadClient));
    EXPECT_EQ((wlPoint{50, 450}), ViewTriadPixel(t.end2D[0], kTriadClient));
    EXPECT_EQ((wlPoint{30, 430}), ViewTriadPixel(t.end2D[1], kTriadClient));
}

TEST(ViewTriad, FrontViewHighlightsY)
{
    kglMatrix44 front;  // world y points away from the viewer
    // Turning -90 degrees about x makes y the highlighted axis and gives z an in-plane length of
    // 1.
    front.RotateAxisDeg({1, 0, 0}, -90);
    const ViewTriadAxes t = ViewComputeTriadAxes(kglMatrix44(), front);
    EXPECT_EQ(1, ViewTriadAxis(t.len2));
    EXPECT_NEAR(1, t.len2[2], 1e-12);
}

TEST(ViewTriad, AxisComparisons)
{
    struct Case {
        double len[3];
        int axis;
    } cases[] = {{{1, 1, 0}, 2}, {{1, 1, 1}, 1}, {{0.5, 1, 0.8}, 0}, {{0.5, 1, 0.2}, 2}, {{1, 0.2, 1}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.axis, ViewTriadAxis(c.len)) << c.len[0] << " " << c.len[1] << " " << c.len[2];
}

TEST(ViewTriad, PlaneQuadOfEachAxis)
{
    const kglVector2 ends[3] = {{20, 0}, {0, 20}, {3, 4}};
    kglVector2 q[4];
    // With the x end at (20, 0) and the y end at (0, 20), the z quad's corners are x + y, x - y,
    // -x - y and -x + y.
    ViewBuildPlaneQuad(ends, 2, q);
    const kglVector2 expected[4] = {{20, 20}, {20, -20}, {-20, -20}, {-20, 20}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], q[i]) << i;
    ViewBuildPlaneQuad(ends, 0, q);
    // For axis 0 the quad spans y and z, so its first corner is (0, 20) + (3, 4) = (3, 24). For
    // axis 1 the second corner is x - z = (17, -4).
    EXPECT_EQ((kglVector2{3, 24}), q[0]);
    ViewBuildPlaneQuad(ends, 1, q);
    EXPECT_EQ((kglVector2{17, -4}), q[1]);
}

TEST(ViewTriadAxisUnder, NearestAxisAheadOfTheOriginWithinFourPixels)
{
    // Origin (30, 450); x to the right, y up the screen, z a short way down-left.
    const wlPoint pixels[4] = {{30, 450}, {50, 450}, {30, 430}, {25, 455}};
    struct Case {
        wlPoint cursor;
        int axis;
    } cases[] = {
        {{45, 452}, 0}, {{31, 440}, 1}, {{20, 460}, 2}, {{45, 456}, -1}, {{10, 450}, -1}, {{30, 450}, -1},
    };
    // The cursor must be within four pixels of an axis line and ahead of the origin. (45, 456) is
    // 6 pixels off the x axis, (10, 450) lies behind the origin, and the origin itself picks no
    // axis; -1 means none.
    for (const Case& c : cases)
        EXPECT_EQ(c.axis, ViewTriadAxisUnder(pixels, c.cursor)) << c.cursor.x << "," << c.cursor.y;
}

}  // namespace

TEST(ViewTriadFade, RisesInProportionToFullStrengthAndHolds)
{
    struct Case {
        double ms, outline, fill;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{50, 0.2, 0.075}, Case{100, 0.4, 0.15}, Case{200, 0.8, 0.3},
                          Case{1000, 0.8, 0.3}, Case{-5, 0, 0}, Case{std::nan(""), 0, 0}}) {
        // Both strengths rise linearly to 0.8 and 0.3 at 200 ms and then hold there. Negative or
        // NaN times give 0.
        const ViewTriadFade fade = ViewTriadFadeAt(c.ms);
        EXPECT_NEAR(fade.outline, c.outline, 1e-6) << c.ms;
        EXPECT_NEAR(fade.fill, c.fill, 1e-6) << c.ms;
    }
}
