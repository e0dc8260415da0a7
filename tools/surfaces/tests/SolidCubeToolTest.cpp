// The NURBS box through the world: six faces enclosing the box, corners, height point and face
// handles moving its sides, its answers to the page, and corners a file cannot build from.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "tools/surfaces/MT_SolidCube.h"
#include "tools/surfaces/tests/kglPrimitiveTestWorld.h"

namespace {

using Cube = MT_SolidCube;

// Adds size and closure checks to the shared primitive world, and each test starts its own box.
class SolidCubeTest : public PrimitiveToolTest {
protected:
    static void ExpectSizes(Cube* cube, double x, double y, double z)
    {
        EXPECT_NEAR(cube->sizeX, x, 1e-12);
        EXPECT_NEAR(cube->sizeY, y, 1e-12);
        EXPECT_NEAR(cube->sizeZ, z, 1e-12);
    }

    // Every edge of the faces is met once each way by another face.
    static bool Closed(const std::vector<kglLKLD_NurbsSurfDesc*>& faces)
    {
        // Corners are keyed by exact coordinates, so faces pair up only where they produce
        // identical corner points.
        auto key = [](const kglVector4& p) { return std::tuple{p.x, p.y, p.z}; };
        std::map<std::pair<std::tuple<double, double, double>, std::tuple<double, double, double>>, int> edges;
        for (const kglLKLD_NurbsSurfDesc* f : faces) {
            const std::vector<kglVector4> q = Loop(*f);
            for (size_t i = 0; i < 4; i++)
                edges[{key(q[i]), key(q[(i + 1) % 4])}]++;
        }
        // A closed box with faces wound alike has each directed edge once and its reverse once. A
        // face wound the other way repeats a direction and fails.
        return std::all_of(edges.begin(), edges.end(), [&](const auto& e) {
            auto back = edges.find({e.first.second, e.first.first});
            return e.second == 1 && back != edges.end() && back->second == 1;
        });
    }
};

TEST_F(SolidCubeTest, CornersMoveTheSidesAndTheFacesStayClosed)
{
    Cube* cube = Start<Cube>();
    ASSERT_EQ(Surfaces(cube).size(), 6u);
    EXPECT_NEAR(Volume(Surfaces(cube)), 1, 1e-12);
    EXPECT_TRUE(Closed(Surfaces(cube)));

    // Moving corner 7 of the unit box to (2, 3, 4) gives sizes 2, 3 and 4 and a volume of 24.
    EXPECT_EQ(Change(cube, cube->corners[7], {2, 3, 4, 1}, Cube::CORNER_7), 1);
    ExpectSizes(cube, 2, 3, 4);
    EXPECT_NEAR(Volume(Surfaces(cube)), 24, 1e-12);
    // Face handles are indexed from X_MIN, and the +x handle sits at that face's centre, (2, 3 /
    // 2, 4 / 2).
    ExpectNear(cube->faceHandles[Cube::X_MAX - Cube::X_MIN], {2, 1.5, 2, 1});

    // Corner 0 past corner 7 turns the box inside out, its faces still meeting.
    EXPECT_EQ(Change(cube, cube->corners[0], {3, 4, 5, 1}, Cube::CORNER_0), 1);
    // Sizes are corner 7 minus corner 0: 2 - 3, 3 - 4 and 4 - 5.
    ExpectSizes(cube, -1, -1, -1);
    ASSERT_EQ(Surfaces(cube).size(), 6u);
    EXPECT_TRUE(Closed(Surfaces(cube)));
    // Only the magnitude is checked, since the inside-out box's volume can come out with the
    // opposite sign.
    EXPECT_NEAR(std::fabs(Volume(Surfaces(cube))), 1, 1e-12);
}

TEST_F(SolidCubeTest, TheHeightPointAndFaceHandlesMoveOneSide)
{
    const struct {
        int param;
        kglVector4 to;
        double x, y, z;
    } cases[] = {
        {Cube::HEIGHT_POINT, {7, 7, 3, 1}, 1, 1, 3},
        {Cube::X_MIN, {-1, 9, 9, 1}, 2, 1, 1},
        {Cube::X_MAX, {4, 0, 0, 1}, 4, 1, 1},
        {Cube::Z_MAX, {0, 0, 2.5, 1}, 1, 1, 2.5},
        {Cube::Y_MIN, {0, 0.5, 0, 1}, 1, 0.5, 1},
        {Cube::CORNER_0 + 5, {3, 2, 0.5, 1}, 3, 2, 0.5},
    };
    // Each handle moves only its own side: X_MIN at x = -1 keeps the opposite side at 1 for a size
    // of 2, and the 9s it brings for y and z change nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        Cube* cube = Start<Cube>();
        // The drag starts from the point the parameter already holds.
        EXPECT_EQ(Change(cube, *static_cast<kglVector4*>(cube->params[c.param].value), c.to, c.param), 1);
        ExpectSizes(cube, c.x, c.y, c.z);
        EXPECT_TRUE(Closed(Surfaces(cube)));
        EXPECT_NEAR(std::fabs(Volume(Surfaces(cube))), c.x * c.y * c.z, 1e-12);
    }
}

TEST_F(SolidCubeTest, ThePageShowsTheSizesAsXYZ)
{
    Cube* cube = Start<Cube>();
    EXPECT_EQ(Change(cube, cube->sizeY, 2.0, Cube::SIZE_Y), 1);
    const auto* order = reinterpret_cast<const int32_t*>(cube->Send(MT_MSG_PARAM_ORDER));
    ASSERT_NE(order, nullptr);
    // The page lists the first four parameters with the second and third swapped, and its last
    // slot holds Y_MAX.
    EXPECT_EQ(std::vector<int32_t>(order, order + 4), (std::vector<int32_t>{0, 2, 1, 3}));
    EXPECT_EQ(order[Cube::PARAM_COUNT - 1], Cube::Y_MAX);
    // The z edge of a box is its height point's line.
    EXPECT_EQ(cube->params[Cube::HEIGHT_POINT].reserved[2], 1);
}

TEST_F(SolidCubeTest, CornersThatAreNotFiniteLeaveEmptyFaces)
{
    Cube* cube = Start<Cube>();
    EXPECT_EQ(Change(cube, cube->corners[7], {std::nan(""), 1, 1, 1}, Cube::CORNER_7), 1);
    // The six faces remain but hold no points, and setting a finite corner again rebuilds the unit
    // box.
    ASSERT_EQ(Surfaces(cube).size(), 6u);
    for (kglLKLD_NurbsSurfDesc* face : Surfaces(cube))
        EXPECT_EQ(face->mshPoints.GetCount(), 0u);
    EXPECT_EQ(Change(cube, cube->corners[7], {1, 1, 1, 1}, Cube::CORNER_7), 1);
    EXPECT_NEAR(Volume(Surfaces(cube)), 1, 1e-12);
}

}  // namespace
