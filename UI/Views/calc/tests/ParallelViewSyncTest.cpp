// Linked parallel views: the view plane's axes of a camera, and the top view's zoom and target
// handed to the front and side views along the axes they share.
#include "UI/Views/calc/ParallelViewSync.h"

#include <gtest/gtest.h>

namespace {

kglCameraData Camera(kglVector4 eye, kglVector4 target, double zoom)
{
    kglCameraData data;
    data.eye = eye;
    data.target = target;
    data.zoom = zoom;
    return data;
}

void ExpectPoint(const kglVector4& got, const kglVector4& want)
{
    EXPECT_DOUBLE_EQ(got.x, want.x);
    EXPECT_DOUBLE_EQ(got.y, want.y);
    EXPECT_DOUBLE_EQ(got.z, want.z);
}

TEST(ParallelViewSync, TheViewPlaneLiesAlongTheAxesTheCameraDoesNotLookAlong)
{
    const struct {
        kglVector4 eye, target;
        uint32_t axes;
    } cases[] = {
        {{1, 2, 50}, {1, 2, 0}, VIEW_AXIS_X | VIEW_AXIS_Y},
        {{1, -50, 3}, {1, 0, 3}, VIEW_AXIS_X | VIEW_AXIS_Z},
        {{1 + 5e-7, 2, 50}, {1, 2, 0}, VIEW_AXIS_X | VIEW_AXIS_Y},
        {{1 + 2e-6, 2, 50}, {1, 2, 0}, VIEW_AXIS_Y},
        {{5, 5, 5}, {0, 0, 0}, 0},
        {{1, 2, 3}, {1, 2, 3}, VIEW_AXES_ALL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewPlaneAxes(Camera(c.eye, c.target, 1)), c.axes);
}

TEST(ParallelViewSync, ZoomingTheTopViewGivesFrontAndSideItsZoomAndTargetOnSharedAxes)
{
    const kglCameraData top = Camera({4, 7, 100}, {4, 7, 0}, 12.5);
    kglCameraData front = Camera({1, -100, 2}, {1, 0, 2}, 30);
    kglCameraData side = Camera({100, 1, 2}, {0, 1, 2}, 30);
    const uint32_t axes = ViewPlaneAxes(top);
    FollowParallelCamera(top, axes, front);
    FollowParallelCamera(top, axes, side);
    EXPECT_EQ(front.zoom, 12.5);
    EXPECT_EQ(side.zoom, 12.5);
    // Front shares x with the top view, side shares y; each keeps its own distance and height.
    ExpectPoint(front.target, {4, 7, 2});
    ExpectPoint(front.eye, {4, -93, 2});
    ExpectPoint(side.target, {4, 7, 2});
    ExpectPoint(side.eye, {104, 7, 2});
}

TEST(ParallelViewSync, AnEyeNearlyOnTheTargetOnAnAxisComesOntoIt)
{
    const kglCameraData top = Camera({0, 0, 10}, {0, 0, 0}, 1);
    kglCameraData front = Camera({0.0005, -10, 0.0009}, {0, 0, 0}, 1);
    FollowParallelCamera(top, ViewPlaneAxes(top), front);
    ExpectPoint(front.eye, {0, -10, 0});
}

}  // namespace
