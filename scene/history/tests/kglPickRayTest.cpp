// The line through a point as the view of a pick ray sees it.
#include "scene/history/kglPickRay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A perspective ray starts at the eye and a parallel one runs along the camera's direction; a
// line through another point keeps that: from the eye through the point, or along the
// direction from reach behind the point. A record of no view gives no line.
TEST(kglPickRayTest, LinesThroughAPointFollowTheRaysView)
{
    const double r = std::sqrt(0.5);
    const struct {
        const char* what;
        int32_t kind;
        kglVector4 origin, direction;
        bool found;
        kglVector4 lineOrigin, lineDirection;
    } cases[] = {
        {"perspective", 6, {0, 0, 10, 1}, {0, 0, -1, 0}, true, {0, 0, 10, 1}, {0.6, 0, -0.8, 0}},
        {"parallel", 5, {-7, 3, -7, 1}, {r, 0, r, 0}, true, {6 - 4 * r, 0, 2 - 4 * r, 1}, {r, 0, r, 0}},
        {"no view", 0, {0, 0, 10, 1}, {0, 0, -1, 0}, false, {}, {}},
        {"other camera", 3, {0, 0, 10, 1}, {0, 0, -1, 0}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kglPickRay ray;
        ray.cameraKind = c.kind;
        ray.origin = c.origin;
        ray.direction = c.direction;
        kglVector4 line[2];
        ASSERT_EQ(ray.LineThrough({6, 0, 2, 1}, 4, line), c.found);
        if (!c.found)
            continue;
        for (int i = 0; i < 2; i++) {
            const kglVector4 want = i ? c.lineDirection : c.lineOrigin;
            EXPECT_NEAR(line[i].x, want.x, 1e-12);
            EXPECT_NEAR(line[i].y, want.y, 1e-12);
            EXPECT_NEAR(line[i].z, want.z, 1e-12);
            EXPECT_EQ(line[i].w, want.w);
        }
    }
}

}  // namespace
