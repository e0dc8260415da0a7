// The hypotenuse and the Cartesian form of stored weighted points.
#include <gtest/gtest.h>

#include "core/kglHomogeneous.h"

TEST(Hypot, KeepsPrecisionWhereSquaresRound)
{
    // 1e200 squared overflows a double, yet the result still equals sqrt(2)·1e200. A negative side
    // counts by its size.
    EXPECT_EQ(kglHypot(3, 4), 5);
    EXPECT_DOUBLE_EQ(kglHypot(1e200, 1e200), std::sqrt(2.0) * 1e200);
    EXPECT_EQ(kglHypot(0, -2), 2);
}

TEST(Dehomogenize, WeightsMarkersAndSmallWeights)
{
    struct Case {
        kglVector4 in, out;
    };
    // A weight of 2 divides x, y and z. A missing, tiny (0.001) or negative weight leaves the
    // coordinates and sets w to 1. A missing z becomes 0.
    const Case cases[] = {
        {{2, 4, 6, 2}, {1, 2, 3, 2}},
        {{2, 4, 6, kglNoWeight}, {2, 4, 6, 1}},
        {{2, 4, 6, 0.001}, {2, 4, 6, 1}},
        {{2, 4, 6, -3}, {2, 4, 6, 1}},
        {{2, 4, kglNoZ, 2}, {1, 2, 0, 2}},
        {{2, 4, kglNoZ, kglNoWeight}, {2, 4, 0, 1}},
    };
    for (const Case& c : cases) {
        kglVector4 out;
        kglDehomogenize(c.in, out);
        EXPECT_EQ(out, c.out) << c.in.x << " " << c.in.y << " " << c.in.z << " " << c.in.w;
    }
}
