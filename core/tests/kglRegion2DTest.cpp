// Point-in-region tests: parity over loops with holes, inverted regions, the near test, and
// loops without points.
#include "core/kglRegion2D.h"

#include <gtest/gtest.h>

namespace {

// An outer square of side 4 about the origin with a square hole of side 2.
const kglVector2 kSquareWithHole[8] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2},
                                       {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

TEST(Region2D, ParityWithHolesAndInvertedMode) {
    const uint32_t counts[2] = {4, 4};
    kglRegion2D region;
    ASSERT_EQ(region.Set(2, counts, kSquareWithHole, 1), 1);
    struct Case {
        kglVector2 p;
        int inside;
    } cases[] = {
        {{1.5, 0}, 1},                     // between the loops
        {{0, 0}, 0},                       // in the hole
        {{3, 0}, 0},                       // outside
        {{-1.5, 1.9}, 1}, {{0, -1.5}, 1},  // below the hole: its loop is skipped by its rectangle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(region.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(region.ContainsXY(c.p.x, c.p.y), c.inside);
    }

    ASSERT_EQ(region.Set(2, counts, kSquareWithHole, 0), 1);
    for (const Case& c : cases)
        EXPECT_EQ(region.Contains(c.p), 1 - c.inside) << "inverted " << c.p.x << "," << c.p.y;

    const uint32_t outerOnly = 4;
    region.Set(1, &outerOnly, kSquareWithHole, 0);
    EXPECT_EQ(region.Contains({0, 0}), 0) << "mode 0: the centre is outside";
    region.Reset();
    EXPECT_EQ(region.Contains({0, 0}), 0);
    EXPECT_EQ(region.mode, 1);
}

TEST(Region2D, NearTheEdges) {
    const uint32_t counts[2] = {4, 4};
    kglRegion2D region;
    region.Set(2, counts, kSquareWithHole, 1);
    struct Case {
        kglVector2 p;
        double dist;
        int near;
    } cases[] = {
        {{2.01, 0}, 0.02, 1},                            // just outside the outer square
        {{2.01, 0}, 0.005, 0}, {{2.01, 2.01}, 0.02, 1},  // beyond a corner: distance to the vertex
        {{2.1, 2.1}, 0.1, 0},  {{0, 0.99}, 0.02, 1},     // in the hole, near its edge
        {{0, 0}, 0.5, 0},      {{1.5, 0}, 0, 1},         // inside answers 1 whatever the distance
    };
    for (const Case& c : cases)
        EXPECT_EQ(region.ContainsNear(&c.p, c.dist), c.near)
            << c.p.x << "," << c.p.y << " d " << c.dist;
}

TEST(Region2D, LoopsWithoutPointsTakeNoPart) {
    const kglVector2 square[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const uint32_t counts[3] = {0, 4, 0};
    kglRegion2D region;
    ASSERT_EQ(region.Set(3, counts, square, 1), 1);
    EXPECT_EQ(region.Contains({0, 0}), 1);
    EXPECT_EQ(region.Contains({2, 0}), 0);
    kglVector2 outside(1.01, 0);
    EXPECT_EQ(region.ContainsNear(&outside, 0.02), 1);

    const kglVector2 point[1] = {{5, 5}};
    const uint32_t single = 1;
    region.Set(1, &single, point, 1);
    kglVector2 at(5, 5);
    EXPECT_EQ(region.Contains(at), 0);
    EXPECT_EQ(region.ContainsNear(&at, 1), 0) << "a one-point loop has no edge of length above 0";
}

}  // namespace
