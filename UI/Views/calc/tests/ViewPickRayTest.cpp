// The views' pick ray: the line through the cursor's pixel in parallel and perspective views.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UI/Views/calc/ViewPickRay.h"

namespace {

void ExpectRayNear(const kglVector4& expected, const kglVector4& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
    EXPECT_NEAR(expected.z, actual.z, 1e-9);
}

// A top view (eye above the target), its far plane at z = -90, on a client area 100 high.
TEST(BuildPickRay, ParallelRaysPointToTheViewerFromAnyPixelBehindIt)
{
    const kglVector4 eye{0, 0, 10}, target{0, 0, 0};
    for (const kglVector4& far : {kglVector4{0, 0, -90}, kglVector4{-3, 7, -90}, kglVector4{25, -1, -90}}) {
        kglPickRay ray;
        ASSERT_TRUE(BuildPickRay(ray, 17, 30, 100, far, false, eye, target, 5));
        ExpectRayNear({0, 0, 1}, ray.direction);
        // The line runs through the pixel and starts the diagonal behind it.
        ExpectRayNear({far.x, far.y, far.z - 5}, ray.origin);
        EXPECT_EQ(17, ray.x);
        EXPECT_EQ(70, ray.y);
    }
}

TEST(BuildPickRay, PerspectiveRaysStartAtTheEye)
{
    const kglVector4 eye{0, 0, 10}, target{0, 0, 0};
    kglPickRay centre;
    ASSERT_TRUE(BuildPickRay(centre, 50, 40, 80, {0, 0, -990}, true, eye, target, 5));
    ExpectRayNear(eye, centre.origin);
    ExpectRayNear({0, 0, -1}, centre.direction);
    EXPECT_EQ(40, centre.y);

    kglPickRay aside;
    ASSERT_TRUE(BuildPickRay(aside, 0, 0, 80, {3, 4, 10}, true, eye, target, 5));
    ExpectRayNear({0.6, 0.8, 0}, aside.direction);
    EXPECT_EQ(80, aside.y);
}

// A transform that failed gives no line; the cursor is still reported.
TEST(BuildPickRay, DegenerateOrBrokenInputGivesNoLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const kglVector4 eye{0, 0, 10}, target{0, 0, 0};
    struct Case {
        kglVector4 far, eye, target;
        bool perspective;
    } cases[] = {
        {{0, 0, 10}, eye, target, true},     // the pixel on the eye
        {{nan, 0, 0}, eye, target, true},    // unprojection failed
        {{nan, 0, 0}, eye, target, false},
        {{1, 2, 3}, eye, eye, false},        // a parallel camera looking nowhere
        {{1, 2, 3}, {nan, 0, 0}, target, true},
    };
    for (const Case& c : cases) {
        kglPickRay ray;
        EXPECT_FALSE(BuildPickRay(ray, 5, 6, 10, c.far, c.perspective, c.eye, c.target, 5));
        EXPECT_EQ(5, ray.x);
        EXPECT_EQ(4, ray.y);
        ExpectRayNear({0, 0, 0}, ray.direction);
    }
}

}  // namespace
