// The least-squares plane of a point set and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

using PkPlane = pk_testing::PkTestSession;

// Dot product of two 3-vectors; the first test compares the fitted axis with the known normal
// through its absolute value, so the axis may face either way.
double Dot(const PK_VECTOR_t& a, const PK_VECTOR_t& b)
{
    return a.coord[0] * b.coord[0] + a.coord[1] * b.coord[1] + a.coord[2] * b.coord[2];
}

TEST_F(PkPlane, ThePlaneOfPointsOnATiltedPlaneWithAlternatingOffsets)
{
    // The plane z = x / 2 + 1 with a point 0.01 above and one below it along its normal at
    // every node of a grid.
    const double s = std::sqrt(1.25);
    // s = sqrt(1.25) is the length of (-0.5, 0, 1), the normal of -x/2 + z = 1, so this normal has
    // unit length and each offset moves a point exactly 0.01 off the plane.
    const PK_VECTOR_t normal{{-0.5 / s, 0, 1 / s}};
    std::vector<PK_VECTOR_t> points;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 4; j++) {
            // The +0.01 and -0.01 points cancel pairwise, so the 40 points (5 x 4 nodes, 2 each)
            // average to the grid's centroid: x is the mean of 0..4 = 2, y the mean of 0..3 = 1.5,
            // and z = 2 / 2 + 1 = 2.
            for (double off : {0.01, -0.01})
                points.push_back({{i + off * normal.coord[0], double(j), i / 2.0 + 1 + off * normal.coord[2]}});
        }
    PK_VECTOR_make_lsq_plane_o_t options;
    PK_VECTOR_make_lsq_plane_o_m(options);
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_VECTOR_make_lsq_plane(int(points.size()), points.data(), &options, &plane), PK_ERROR_no_errors);
    PK_PLANE_sf_t sf;
    ASSERT_EQ(PK_PLANE_ask(plane, &sf), PK_ERROR_no_errors);
    EXPECT_NEAR(std::abs(Dot(sf.basis_set.axis, normal)), 1, 1e-12);
    // The reference direction must be perpendicular to the axis, so it lies in the fitted plane.
    EXPECT_NEAR(Dot(sf.basis_set.axis, sf.basis_set.ref_direction), 0, 1e-12);
    // The plane passes through the centroid (2, 1.5, 2).
    const PK_VECTOR_t& o = sf.basis_set.location;
    EXPECT_NEAR(o.coord[0], 2, 1e-12);
    EXPECT_NEAR(o.coord[1], 1.5, 1e-12);
    EXPECT_NEAR(o.coord[2], 2, 1e-12);
}

TEST_F(PkPlane, PointsThatFixNoPlaneAreRefused)
{
    // Each set fixes no single plane: two points, four collinear points, three coincident points,
    // and a set with a NaN coordinate.
    const std::vector<std::vector<PK_VECTOR_t>> cases = {
        {{{0, 0, 0}}, {{1, 0, 0}}},
        {{{0, 0, 0}}, {{1, 1, 1}}, {{2, 2, 2}}, {{3, 3, 3}}},
        {{{1, 2, 3}}, {{1, 2, 3}}, {{1, 2, 3}}},
        {{{0, 0, 0}}, {{1, 0, 0}}, {{0, NAN, 0}}},
    };
    for (const auto& points : cases) {
        // Seeded with 7 so that the later check for 0 shows the call clears its output when it
        // refuses.
        PK_PLANE_t plane = 7;
        EXPECT_EQ(PK_VECTOR_make_lsq_plane(int(points.size()), points.data(), nullptr, &plane), PK_ERROR_bad_value);
        EXPECT_EQ(plane, 0);
    }
    PK_PLANE_sf_t sf;
    // A body's tag is not a plane, so asking for a plane's form gives wrong_class.
    EXPECT_EQ(PK_PLANE_ask(Block(1, 1, 1), &sf), PK_ERROR_wrong_class);
}

}  // namespace
