// Domain helpers: points clamped onto the edges of a parameter rectangle, and the coplanarity
// test of two surfaces from their flatness and net corners.
#include "nurbs/kglCloseInRectangle.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglPlanarSurfaces.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(kglClampToDomainEdge, EdgesAreTestedBottomRightTopLeftWithStrictLimits)
{
    // The band is 0.01, so a point counts as near an edge only if it is strictly closer than 0.01,
    // as in u = 0.995. A point at u = 0.99 or v = 0.01, exactly on the limit, is left alone.
    const kglDomainBounds bounds(0, 1, 0, 1, 0.01);
    struct Case {
        kglVector4 in;
        int edge;
        kglVector4 out;
    };
    // Points outside the rectangle are clamped as well; (1.5, -0.5) matches the bottom edge first,
    // so only v is set and u stays outside.
    const Case cases[] = {
        {{0.5, -0.2, 0}, 0, {0.5, 0, 0}},
        {{1.3, 0.5, 0}, 1, {1, 0.5, 0}},
        {{0.5, 0.995, 0}, 2, {0.5, 1, 0}},
        {{0.005, 0.5, 0}, 3, {0, 0.5, 0}},
        {{0.5, 0.5, 0}, -1, {0.5, 0.5, 0}},
        {{0.99, 0.5, 0}, -1, {0.99, 0.5, 0}},  // on the limit is inside
        {{0.01, 0.01, 0}, -1, {0.01, 0.01, 0}},
        {{1.5, -0.5, 0}, 0, {1.5, 0, 0}},  // the bottom edge first; u stays outside
    };
    for (const Case& c : cases) {
        kglVector4 p = c.in;
        EXPECT_EQ(kglClampToDomainEdge(bounds, p), c.edge) << c.in.x << ", " << c.in.y;
        EXPECT_EQ(p, c.out) << c.in.x << ", " << c.in.y;
    }
}

// A 3 x 3 quadratic patch over the unit square; the point of u index i and v index j comes
// from place(i, j).
void Patch(kglNSurface& s, const std::function<kglVector4(int, int)>& place)
{
    // Points are stored with u varying fastest, at index i + 3 * j.
    kglVector4 points[9];
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++)
            points[i + 3 * j] = place(i, j);
    // Clamped quadratic knots, order 3 in both directions.
    const double knots[] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(s.Set(points, 3, knots, 3, 3, knots, 3, 0, 0), 1);
}

// Places grid index 0, 1, 2 at 0, 0.5, 1 on the plane at height z.
kglVector4 Flat(int i, int j, double z)
{
    return {i / 2.0, j / 2.0, z, 1};
}

TEST(kglPlanarSurfacesCoincide, FlatnessNormalsAndDistance)
{
    struct Case {
        const char* name;
        std::function<kglVector4(int, int)> b;
        double tolerance;
        int result;
        uint32_t coincide;
    };
    // Coincidence needs the same plane within the tolerance and the same facing. Reversing the
    // rows flips the normal, a 0.3 bump makes the patch not flat, and collapsed corners make the
    // call itself fail.
    const Case cases[] = {
        {"the same plane", [](int i, int j) { return Flat(i, j, 0); }, 1e-9, 1, 1},
        {"0.0005 above, tolerance 0.001", [](int i, int j) { return Flat(i, j, 0.0005); }, 0.001, 1, 1},
        {"0.0005 above, tolerance 0.0001", [](int i, int j) { return Flat(i, j, 0.0005); }, 0.0001, 1, 0},
        {"rows reversed", [](int i, int j) { return Flat(i, 2 - j, 0); }, 0.001, 1, 0},
        {"5 below", [](int i, int j) { return Flat(i, j, -5); }, 0.001, 1, 0},
        {"centre raised", [](int i, int j) { return Flat(i, j, i == 1 && j == 1 ? 0.3 : 0); }, 0.001, 1, 0},
        {"corners at the origin",
         [](int i, int j) { return i % 2 == 0 && j % 2 == 0 ? kglVector4(0, 0, 0, 1) : Flat(i, j, 0); }, 0.001, 0, 0},
    };
    kglNSurface a;
    Patch(a, [](int i, int j) { return Flat(i, j, 0); });
    for (const Case& c : cases) {
        kglNSurface b;
        Patch(b, c.b);
        // Preset to 7 so that each case shows the output is written, even when the call fails.
        uint32_t coincide = 7;
        EXPECT_EQ(kglPlanarSurfacesCoincide(&b, &a, c.tolerance, &coincide), c.result) << c.name;
        EXPECT_EQ(coincide, c.coincide) << c.name;
    }
}

TEST(kglPlanarSurfacesCoincide, AnEmptySurfaceFailsTheNumerics)
{
    kglNSurface a, empty;
    Patch(a, [](int i, int j) { return Flat(i, j, 0); });
    uint32_t coincide = 7;
    // An empty surface makes the call return 0 and still sets the output to 0.
    EXPECT_EQ(kglPlanarSurfacesCoincide(&a, &empty, 0.001, &coincide), 0);
    EXPECT_EQ(coincide, 0u);
}

}  // namespace
