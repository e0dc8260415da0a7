// Camera arithmetic of the views: drag steps, the wheel, the zoom box and the six-axis device.
#include <gtest/gtest.h>

#include "UI/Views/calc/ViewNavigation.h"

namespace {

// Builds a camera from eye, target, up and zoom. Every other field of kglCameraData keeps whatever
// its default construction gives it.
kglCameraData NavCamera(kglVector4 eye, kglVector4 target, kglVector4 up, double zoom)
{
    kglCameraData c;
    c.eye = eye;
    c.target = target;
    c.up = up;
    c.zoom = zoom;
    return c;
}

// Compares only x, y and z, each to within 1e-9, so the w component of either vector is never
// checked.
void ExpectNear(const kglVector4& expected, const kglVector4& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
    EXPECT_NEAR(expected.z, actual.z, 1e-9);
}

// A top view ten units above the origin with zoom 10, and a front view ten units back along
// negative y with zoom 2. Both look at the origin.
const kglCameraData kNavTop = NavCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 10);
const kglCameraData kNavFront = NavCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 2);

// A drag on a 200 x 100 view, the screen 1600 x 800.
kglCameraData NavDrag(kglCameraData camera, int mode, bool perspective, double dx, double dy)
{
    // The camera's copy is the starting state and the same camera is the output, so each call
    // makes one step from the given camera. A false return is recorded as a failure.
    EXPECT_TRUE(ViewNavigateStep(mode, perspective, ViewNavCopyOf(camera), dx, dy, 1600, 800, 200, 100, camera));
    return camera;
}

TEST(ViewNavigateStep, ParallelPanAndZoom)
{
    // A 40-pixel drag to the right moves eye and target 4 units towards negative x and keeps the
    // camera's height.
    const kglCameraData pan = NavDrag(kNavTop, ViewNavPan, false, 40, 0);
    ExpectNear({-4, 0, 10}, pan.eye);
    ExpectNear({-4, 0, 0}, pan.target);
    // A drag of 100 pixels, the view's full height, doubles the parallel zoom when it goes down
    // and halves it when it goes up: 10 becomes 20 or 5.
    EXPECT_DOUBLE_EQ(20, NavDrag(kNavTop, ViewNavZoom, false, 0, 100).zoom);
    EXPECT_DOUBLE_EQ(5, NavDrag(kNavTop, ViewNavZoom, false, 0, -100).zoom);
    // Looking up the z axis the vertical motion turns round.
    const kglCameraData below = NavDrag(NavCamera({0, 0, -10}, {0, 0, 0}, {0, 1, 0}, 10), ViewNavPan, false, 0, 10);
    ExpectNear({0, -1, -10}, below.eye);
}

TEST(ViewNavigateStep, PerspectiveModes)
{
    // A horizontal drag of the screen's full width, 1600 pixels, turns the front camera half way
    // round the target, from y = -10 to y = 10, with z still up.
    const kglCameraData orbit = NavDrag(kNavFront, ViewNavOrbit, true, 1600, 0);
    ExpectNear({0, 10, 0}, orbit.eye);
    ExpectNear({0, 0, 1}, orbit.up);
    ExpectNear({0, 0, 0}, orbit.target);
    // Dolly moves the eye, not the zoom: the same 100-pixel drags double the distance from 10 to
    // 20 or halve it to 5.
    ExpectNear({0, -20, 0}, NavDrag(kNavFront, ViewNavDolly, true, 0, 100).eye);
    ExpectNear({0, -5, 0}, NavDrag(kNavFront, ViewNavDolly, true, 0, -100).eye);
    // In perspective the zoom drag runs the other way from the parallel one: down by 100 halves 2
    // to 1.
    EXPECT_DOUBLE_EQ(1, NavDrag(kNavFront, ViewNavZoom, true, 0, 100).zoom);
    // Dolly zoom changes both: dragging up by 100 doubles the zoom to 4 and the eye's distance to
    // 20.
    const kglCameraData dollyZoom = NavDrag(kNavFront, ViewNavDollyZoom, true, 0, -100);
    EXPECT_DOUBLE_EQ(4, dollyZoom.zoom);
    ExpectNear({0, -20, 0}, dollyZoom.eye);
    // The scene follows the cursor: a drag to the right moves the eye to the left.
    const kglCameraData pan = NavDrag(kNavFront, ViewNavPan, true, 100, 0);
    ExpectNear({-5, -10, 0}, pan.eye);
    ExpectNear({-5, 0, 0}, pan.target);
}

TEST(ViewNavigateStep, DollyKeepsTheEyeInItsRange)
{
    // The eye's distance from the target is held between 0.1 and 1e7. A full-screen-height dolly
    // in from 0.15 stops at 0.1, and one out from 9e6 stops at 1e7.
    const kglCameraData close = NavCamera({0, -0.15, 0}, {0, 0, 0}, {0, 0, 1}, 2);
    EXPECT_NEAR(0.1, kglLength3(NavDrag(close, ViewNavDolly, true, 0, -800).eye), 1e-12);
    const kglCameraData far = NavCamera({0, -9e6, 0}, {0, 0, 0}, {0, 0, 1}, 2);
    EXPECT_NEAR(1e7, kglLength3(NavDrag(far, ViewNavDolly, true, 0, 800).eye), 1e-3);
}

TEST(ViewNavigateStep, RefusesWhatItCannotDo)
{
    kglCameraData c = kNavTop;
    const ViewNavCopy copy = ViewNavCopyOf(c);
    // Orbit has no parallel form, a perspective camera with zoom 0 cannot pan, and a view of width
    // 0 cannot zoom. Each of these returns false.
    EXPECT_FALSE(ViewNavigateStep(ViewNavOrbit, false, copy, 10, 10, 1600, 800, 200, 100, c));
    kglCameraData flat = NavCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 0);
    EXPECT_FALSE(ViewNavigateStep(ViewNavPan, true, ViewNavCopyOf(flat), 10, 10, 1600, 800, 200, 100, flat));
    EXPECT_FALSE(ViewNavigateStep(ViewNavZoom, false, copy, 0, 10, 1600, 800, 0, 100, c));
    // The refused parallel calls leave the camera as it was.
    ExpectNear(kNavTop.eye, c.eye);
}

TEST(ViewRightDragMode, KeysChooseTheMode)
{
    // The three flags choose the mode: all three set gives pan, first and last dolly, first alone
    // orbit, last alone zoom, and none pan.
    EXPECT_EQ(ViewNavPan, ViewRightDragMode(true, true, true));
    EXPECT_EQ(ViewNavDolly, ViewRightDragMode(true, false, true));
    EXPECT_EQ(ViewNavOrbit, ViewRightDragMode(true, false, false));
    EXPECT_EQ(ViewNavZoom, ViewRightDragMode(false, false, true));
    EXPECT_EQ(ViewNavPan, ViewRightDragMode(false, false, false));
}

TEST(ViewWheel, FactorPerNotch)
{
    // One notch is 120. A notch forward gives 1.1 and two give 2.2; a notch back gives 0.9 and two
    // give 0.45. Reversing swaps the forward and back factors, and a zero delta gives 0.
    struct Case {
        int delta;
        bool reverse;
        double factor;
    } cases[] = {{120, false, 1.1}, {240, false, 2.2}, {-120, false, 0.9}, {-240, false, 0.45},
                 {120, true, 0.9},  {-120, true, 1.1}, {0, false, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.factor, ViewWheelFactor(c.delta, c.reverse)) << c.delta;
}

TEST(ViewWheel, ParallelKeepsThePointUnderTheCursor)
{
    kglCameraData c = kNavTop;
    // With the wheel at the view's centre, (100, 50) on 200 x 100, the parallel zoom is multiplied
    // by the factor: 10 becomes 11 or 4.5.
    ASSERT_TRUE(ViewWheelStep(false, 1.1, 100, 50, 200, 100, c));
    EXPECT_DOUBLE_EQ(11, c.zoom);
    c = kNavTop;
    ASSERT_TRUE(ViewWheelStep(false, 0.45, 100, 50, 200, 100, c));
    EXPECT_DOUBLE_EQ(4.5, c.zoom);
    c = kNavTop;
    // 50 pixels right of centre, a 1.1 step shifts eye and target 0.5 towards negative x.
    ASSERT_TRUE(ViewWheelStep(false, 1.1, 150, 50, 200, 100, c));
    EXPECT_NEAR(-0.5, c.eye.x, 1e-12);
    EXPECT_NEAR(-0.5, c.target.x, 1e-12);
}

TEST(ViewWheel, PerspectiveMovesTheEye)
{
    kglCameraData c = NavCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 2);
    // At the centre the perspective wheel scales the eye's distance by the factor: 10 times 1.1
    // gives 11.
    ASSERT_TRUE(ViewWheelStep(true, 1.1, 100, 50, 200, 100, c));
    ExpectNear({0, 0, 11}, c.eye);
    // Off centre the target moves across the view as well, the eye offset keeps its length.
    c = NavCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 2);
    ASSERT_TRUE(ViewWheelStep(true, 1.1, 150, 50, 200, 100, c));
    EXPECT_NEAR(11, kglLength3(c.eye - c.target), 1e-12);
    EXPECT_NE(0, c.target.x);
}

TEST(ViewWheel, ZeroFactorOrZoomDoesNothing)
{
    kglCameraData c = kNavTop;
    // A factor of 0, and in perspective a zoom of 0, both return false and leave the eye
    // unchanged.
    EXPECT_FALSE(ViewWheelStep(false, 0, 100, 50, 200, 100, c));
    c.zoom = 0;
    EXPECT_FALSE(ViewWheelStep(true, 1.1, 100, 50, 200, 100, c));
    ExpectNear(kNavTop.eye, c.eye);
}

TEST(ViewZoomBox, SmallBoxesDoNothing)
{
    kglCameraData c = kNavFront;
    // Boxes of 8 x 8 and 30 x 8 pixels are too small and return false.
    EXPECT_FALSE(ViewZoomBoxPerspective({10, 10, 18, 18}, 200, 100, c));
    EXPECT_FALSE(ViewZoomBoxPerspective({10, 10, 40, 18}, 200, 100, c));
    ExpectNear(kNavFront.eye, c.eye);
}

TEST(ViewZoomBox, CentredPerspectiveBoxComesCloser)
{
    kglCameraData c = kNavFront;
    // A box half the view's width and half its height, centred in the view, halves the eye's
    // distance from 10 to 5 and keeps the target.
    ASSERT_TRUE(ViewZoomBoxPerspective({50, 25, 150, 75}, 200, 100, c));
    ExpectNear({0, -5, 0}, c.eye);
    ExpectNear({0, 0, 0}, c.target);
}

TEST(ViewZoomBox, ParallelBoxCentresAndSizes)
{
    kglCameraData c = kNavTop;
    // The box from (1, 1) to (3, 2) centres eye and target on (2, 1.5) and keeps the height of 10.
    ViewZoomBoxParallel({1, 1, 0}, {3, 2, 0}, {0, 0, 0}, c);
    ExpectNear({2, 1.5, 10}, c.eye);
    ExpectNear({2, 1.5, 0}, c.target);
    EXPECT_DOUBLE_EQ(2, c.zoom);  // z has no shift: the larger of the x and y extents
}

TEST(ViewNavigate6D, Parallel)
{
    // Seen from above, a unit step along x or y moves the camera by the zoom, 10 units, against
    // the step. Seen from below, the y step moves it with the step. A step along z scales the zoom
    // by 1.1 or 0.9.
    struct Case {
        kglVector4 eye, t, expectedEye;
        double zoom;
    } cases[] = {
        {{0, 0, 10}, {1, 0, 0}, {-10, 0, 10}, 10}, {{0, 0, 10}, {0, 0, 1}, {0, 0, 10}, 11},
        {{0, 0, 10}, {0, 0, -1}, {0, 0, 10}, 9},   {{0, 0, -10}, {0, 1, 0}, {0, 10, -10}, 10},
        {{0, 0, 10}, {0, 1, 0}, {0, -10, 10}, 10},
    };
    for (const Case& k : cases) {
        // The target must move by the same offset as the eye.
        kglCameraData c = NavCamera(k.eye, {0, 0, 0}, {0, 1, 0}, 10);
        ViewNavigate6DParallel(k.t, c);
        ExpectNear(k.expectedEye, c.eye);
        ExpectNear(k.expectedEye - k.eye, c.target);
        EXPECT_NEAR(k.zoom, c.zoom, 1e-9);
    }
}

TEST(ViewNavigate6D, PerspectiveMovesAndStaysUpright)
{
    kglCameraData c = kNavFront;
    // A unit x translation moves eye and target one unit against it.
    ViewNavigate6DPerspective({1, 0, 0}, {0, 0, 0}, c);
    ExpectNear({-1, -10, 0}, c.eye);
    ExpectNear({-1, 0, 0}, c.target);
    ExpectNear({0, 0, 1}, c.up);
    c = kNavFront;
    // A unit z translation backs the eye off from a distance of 10 to 11.
    ViewNavigate6DPerspective({0, 0, 1}, {0, 0, 0}, c);
    ExpectNear({0, -11, 0}, c.eye);
    // A turn about z keeps the distance to the target and z up.
    c = kNavFront;
    ViewNavigate6DPerspective({0, 0, 0}, {0, 9, 0}, c);
    EXPECT_NEAR(10, kglLength3(c.eye), 1e-9);
    ExpectNear({0, 0, 1}, c.up);
}

TEST(ViewNavigate6D, LookingAlongZKeepsItsUpVector)
{
    kglCameraData c = NavCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 2);
    // The line of sight is parallel to z here. A step with no motion must keep the up vector (0,
    // 1, 0) and give no NaN.
    ViewNavigate6DPerspective({0, 0, 0}, {0, 0, 0}, c);
    ExpectNear({0, 1, 0}, c.up);
    EXPECT_FALSE(std::isnan(c.up.x));
}

TEST(ViewDominantAxis, TiesGoToTheLaterAxis)
{
    // Magnitudes count, not signs, so -3 makes x win. Equal magnitudes pick the later axis: (1, 1,
    // 0) gives y and (1, 0, 1) gives z.
    EXPECT_EQ(0, ViewDominantAxis({-3, 1, 1}));
    EXPECT_EQ(1, ViewDominantAxis({1, 1, 0}));
    EXPECT_EQ(2, ViewDominantAxis({0, 1, 1}));
    EXPECT_EQ(2, ViewDominantAxis({1, 0, 1}));
}

}  // namespace
