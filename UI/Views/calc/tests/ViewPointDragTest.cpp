// A point dragged in a view: the planes of parallel and perspective views, the axis keys, the
// threshold, the snaps and the marker colours.
#include <gtest/gtest.h>

#include <limits>

#include "UI/Views/calc/ViewPointDrag.h"
#include "scene/draw/kglSnap.h"

namespace {

// Compares x, y and z to within 1e-6 and ignores w.
void ExpectPointNear(const kglVector4& expected, const kglVector4& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6);
    EXPECT_NEAR(expected.y, actual.y, 1e-6);
    EXPECT_NEAR(expected.z, actual.z, 1e-6);
}

// A top view looking down from z = 10 at a point picked at z = 2; the cursor over (x, y).
ViewDragStep TopView(double x, double y)
{
    // The up vector has w 0, so it is a direction. The picked and start points are the same, at z
    // = 2, and the cursor's far point lies on the plane z = -90.
    ViewDragStep s;
    s.eye = {0, 0, 10};
    s.target = {0, 0, 0};
    s.up = {0, 1, 0, 0};
    s.picked = s.start = {0.1, 0.2, 2};
    s.farPoint = {x, y, -90};
    return s;
}

ViewDragResult Drag(const ViewDragStep& step, const ViewDragSnaps& snaps = {})
{
    // A fresh depth is made for each call, so no step inherits the depth of an earlier drag. A
    // false return is recorded as a failure.
    ViewDragDepth depth;
    ViewDragResult r;
    EXPECT_TRUE(ViewDragPoint(step, depth, snaps, r));
    return r;
}

TEST(ViewDragPoint, ParallelViewMovesThePointInThePlaneThroughThePickedPoint)
{
    // The top view's ray is vertical, so the point takes the cursor's x and y and keeps the picked
    // z = 2. A grab offset of (1, -1) is added to the result.
    ExpectPointNear({0.3, 0.7, 2}, Drag(TopView(0.3, 0.7)).point);
    ViewDragStep grabbed = TopView(0.3, 0.7);
    grabbed.grabOffset = {1, -1, 0, 0};
    ExpectPointNear({1.3, -0.3, 2}, Drag(grabbed).point);
}

TEST(ViewDragPoint, AxisKeysKeepTheOtherCoordinatesAtTheStart)
{
    // With every switch on, X alone changes only x and leaves y at the start's 0.2, and Y alone
    // does the reverse. Both keys, or none, move both coordinates.
    const bool all[3] = {true, true, true};
    struct Case {
        uint32_t keys;
        kglVector4 expected;
    } cases[] = {
        {kViewKeyX, {0.3, 0.2, 2}},
        {kViewKeyY, {0.1, 0.7, 2}},
        {kViewKeyX | kViewKeyY, {0.3, 0.7, 2}},
        {0, {0.3, 0.7, 2}},
    };
    for (const Case& c : cases) {
        ViewDragStep s = TopView(0.3, 0.7);
        s.axes = ViewDragAxesOf(c.keys, all);
        ExpectPointNear(c.expected, Drag(s).point);
    }
}

TEST(ViewDragAxesOf, KeysOverrideTheSwitchesAndEFreesTheAxis)
{
    const bool onlyY[3] = {false, true, false};
    // Without keys the switches decide, here y alone. Any axis key replaces the switches, so X and
    // Z allow x and z even though only y is switched on, and E sets free.
    ViewDragAxes none = ViewDragAxesOf(0, onlyY);
    EXPECT_FALSE(none.allowed[0]);
    EXPECT_TRUE(none.allowed[1]);
    EXPECT_FALSE(none.free);
    ViewDragAxes xz = ViewDragAxesOf(kViewKeyX | kViewKeyZ | kViewKeyE, onlyY);
    EXPECT_TRUE(xz.allowed[0]);
    EXPECT_FALSE(xz.allowed[1]);
    EXPECT_TRUE(xz.allowed[2]);
    EXPECT_TRUE(xz.free);
}

TEST(ViewDragPoint, GridSnapAppliesOnlyWhenNothingElseSnapped)
{
    // A grid of spacing 1 at the origin rounds the cursor's (0.4, 0.6) to (0, 1); the depth is
    // still the plane's 2.
    kglSnap grid;
    grid.flags |= SNAP_GRID;
    grid.currentLevel = 0;
    grid.levels[0].spacing = {1, 1, 1, 1};
    grid.levels[0].origin = {0, 0, 0, 1};
    ViewDragSnaps snaps;
    snaps.grid = &grid;
    ExpectPointNear({0, 1, 2}, Drag(TopView(0.4, 0.6), snaps).point);

    // Snapped on an object in a parallel view: the depth stays the plane's.
    snaps.objectSnap = [](kglVector4& p, bool& onObject) {
        p = {1.5, 1.5, 5};
        onObject = true;
        return true;
    };
    const ViewDragResult r = Drag(TopView(0.4, 0.6), snaps);
    ExpectPointNear({1.5, 1.5, 2}, r.point);
    ExpectPointNear({1.5, 1.5, 5}, r.snapped);
    ExpectPointNear({0.4, 0.6, 2}, r.raw);
    EXPECT_TRUE(r.snappedAny);
}

TEST(ViewDragPoint, ParallelViewAxisAloneLiftsThePointWithTheCursor)
{
    ViewDragStep s = TopView(0.3, 0.7);
    // With only z allowed, the cursor's vertical offset from the start's y, 0.7 - 0.2 = 0.5, is
    // added to the starting z of 2, giving 2.5.
    s.axes.allowed[0] = s.axes.allowed[1] = false;
    ViewDragDepth depth;
    ViewDragResult r;
    ASSERT_TRUE(ViewDragPoint(s, depth, {}, r));
    ExpectPointNear({0.1, 0.2, 2.5}, r.point);
    // The next step keeps the depth of the first, whatever the picked point became.
    s.picked = r.point;
    s.farPoint = {0.1, 1.2, -90};
    ASSERT_TRUE(ViewDragPoint(s, depth, {}, r));
    ExpectPointNear({0.1, 0.2, 3}, r.point);
}

// A perspective camera at z = 10 looking down; the ray through (1, 2, -10).
ViewDragStep Perspective()
{
    // The eye is at z = 10 and looks through (1, 2, -10). The picked, start and base points are
    // the origin; target and up keep their defaults.
    ViewDragStep s;
    s.perspective = true;
    s.eye = {0, 0, 10};
    s.farPoint = {1, 2, -10};
    s.picked = s.start = s.base = {0, 0, 0};
    return s;
}

TEST(ViewDragPoint, PerspectiveRayMeetsTheWorkingPlane)
{
    // The ray from (0, 0, 10) to (1, 2, -10) crosses z = 0 half way along, at (0.5, 1, 0).
    ExpectPointNear({0.5, 1, 0}, Drag(Perspective()).point);
    ViewDragStep raised = Perspective();
    raised.workPlane.Translate({0, 0, 1, 1});
    // Both the work plane and its inverse are given, so the inverse is recomputed after the
    // translation.
    raised.workPlane.Invert(raised.workPlaneInverse);
    // The plane passes through the picked point, whatever the work plane's origin.
    ExpectPointNear({0.5, 1, 0}, Drag(raised).point);
    raised.picked = raised.start = raised.base = {0, 0, 1};
    // With the picked point at z = 1, the ray meets that plane (10 - 1) / 20 = 0.45 of its way
    // along.
    ExpectPointNear({0.45, 0.9, 1}, Drag(raised).point);
    // Another working axis: the plane XZ through the picked point.
    ViewDragStep side = Perspective();
    side.picked = side.start = side.base = {0, 1, 0};
    side.workingAxis = 1;
    // Working axis 1 gives the plane y = 1. The ray reaches y = 1 half way along, at the same
    // point as before.
    ExpectPointNear({0.5, 1, 0}, Drag(side).point);
}

TEST(ViewDragPoint, PerspectiveFreeAxisFollowsTheNormalLine)
{
    ViewDragStep s = Perspective();
    // In this side view from x = 10, the ray to (-10, 0, 4) crosses x = 0 half way along, at z =
    // 2, on the normal line through the base.
    s.eye = {10, 0, 0};
    s.farPoint = {-10, 0, 4};
    s.axes.free = true;
    ExpectPointNear({0, 0, 2}, Drag(s).point);
}

TEST(ViewDragPoint, ParameterDirectionSpansThePlaneWithTheRay)
{
    ViewDragStep s = Perspective();
    s.farPoint = {2, 1, -10};
    const kglVector4 value{0, 0, 5}, direction{1, 0, 0, 0};
    // Both pointers refer to locals that stay alive for the drag.
    s.paramPoint = &value;
    s.paramDirection = &direction;
    ExpectPointNear({200.0 / 401, 100.0 / 401, 10 - 2000.0 / 401}, Drag(s).point);
}

TEST(ViewDragPoint, NoPointWhenTheRayMissesOrTheCursorIsBroken)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ViewDragStep along = Perspective();
    along.farPoint = {5, 0, 10};  // parallel to the XY plane
    ViewDragStep broken = Perspective();
    broken.farPoint = {nan, 0, 0};
    ViewDragStep brokenParallel = TopView(nan, 0);
    // Each case returns false: a ray parallel to the plane, a NaN far point in perspective, and a
    // NaN far point in a parallel view.
    for (const ViewDragStep& s : {along, broken, brokenParallel}) {
        ViewDragDepth depth;
        ViewDragResult r;
        r.point = {7, 8, 9};
        EXPECT_FALSE(ViewDragPoint(s, depth, {}, r));
    }
}

TEST(ViewDragStarts, FourPixelsOnEitherAxis)
{
    // A move of 3 pixels on both axes does not start a drag; a move of 4 on a single axis does.
    const wlPoint press{10, 10};
    EXPECT_FALSE(ViewDragStarts(press, {13, 13}));
    EXPECT_FALSE(ViewDragStarts(press, {7, 7}));
    EXPECT_TRUE(ViewDragStarts(press, {14, 10}));
    EXPECT_TRUE(ViewDragStarts(press, {10, 6}));
}

TEST(ViewParseMarkerColors, TwoTriplesWithDefaultsForWhatIsMissing)
{
    // Components run from 0 to 255 and are scaled to 0 to 1, so 51 gives 0.2. A dash splits the
    // two triples, and a missing value keeps the white or red default. Six numbers with no dash
    // leave the second triple red. Text, or a NaN anywhere, leaves both triples at their defaults,
    // even a valid triple after the NaN.
    struct Case {
        const char16_t* text;
        kglVector4 unsnapped, snapped;
    } cases[] = {
        {nullptr, {1, 1, 1}, {1, 0, 0}},
        {u"255 255 255 - 255 0 0", {1, 1, 1}, {1, 0, 0}},
        {u"0 51 255 - 102 0 204", {0, 0.2, 1}, {0.4, 0, 0.8}},
        {u"51 102", {0.2, 0.4, 1}, {1, 0, 0}},
        {u"0 0 0 0 0 0", {0, 0, 0}, {1, 0, 0}},
        {u"red", {1, 1, 1}, {1, 0, 0}},
        {u"nan 0 0 - 0 0 0", {1, 1, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        kglVector4 colors[2];
        ViewParseMarkerColors(c.text, colors);
        ExpectPointNear(c.unsnapped, colors[0]);
        ExpectPointNear(c.snapped, colors[1]);
    }
}

}  // namespace
