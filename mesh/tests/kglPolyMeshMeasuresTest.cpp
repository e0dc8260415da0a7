// Area and volume, texture coordinates from a projection, and decimation through the kit.
#include <gtest/gtest.h>

#include <vector>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "render/kglRend_TexMapInfo.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

// The measures and the decimation cut faces into triangles with the display's tessellator.
class kglPolyMeshMeasures : public ::testing::Test
{
protected:
    void SetUp() override { kglSetLorix(&display); }
    void TearDown() override { kglSetLorix(nullptr); }
    kglRecordingLorix display;
};

// An n x n grid of unit quads in the plane z = 0, built by the polygon builder.
void Grid(kglLKLD_PolyMesh& mesh, unsigned n)
{
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    kglTestQuadGrid(n, points, indices, sizes);
    ASSERT_EQ(mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
}

std::vector<double> Positions(kglLKLD_PolyMesh& mesh)
{
    std::vector<double> out;
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        out.insert(out.end(), v->vPos, v->vPos + 3);
    return out;
}

}  // namespace

TEST_F(kglPolyMeshMeasures, UnitCubeAndSquare)
{
    kglLKLD_PolyMesh cube, square;
    kglTestUnitCube(cube);
    EXPECT_NEAR(cube.GetArea(), 6.0, 1e-12);
    EXPECT_NEAR(cube.GetVolume(), 1.0, 1e-12);
    cube.FlipAll();
    EXPECT_NEAR(cube.GetVolume(), 1.0, 1e-12);
    EXPECT_NEAR(cube.GetArea(), 6.0, 1e-12);
    EXPECT_EQ(cube.CheckConsistency(0), 1);
    kglTestUnitQuad(square);
    EXPECT_NEAR(square.GetArea(), 1.0, 1e-12);
}

// Cubes whose six sides stand on corners of their own: welded and oriented alike on the scratch
// copy, they still enclose the unit volume, and the mesh itself is left as it was. A side walked
// the other way stays apart from its neighbours in the weld's rebuild and is turned there.
TEST_F(kglPolyMeshMeasures, VolumeOfSidesOnCornersOfTheirOwn)
{
    const kglVector4 corner[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const struct {
        const char* name;
        std::vector<std::vector<int>> faces;
    } cases[] = {
        {"every side outward", {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}}},
        {"the top turned", {{0, 3, 2, 1}, {7, 6, 5, 4}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}}},
        {"the turned side first", {{5, 6, 2, 1}, {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}}},
        {"two neighbouring sides turned", {{0, 3, 2, 1}, {7, 6, 5, 4}, {0, 1, 5, 4}, {6, 7, 3, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int>> faces = c.faces;
        std::vector<kglVector4> points;
        for (std::vector<int>& face : faces)
            for (int& k : face) {
                points.push_back(corner[k]);
                k = int(points.size()) - 1;
            }
        kglLKLD_PolyMesh cube;
        kglTestBuildPolyMesh(cube, points, faces);
        EXPECT_NEAR(cube.GetVolume(), 1.0, 1e-12);
        EXPECT_NEAR(cube.GetArea(), 6.0, 1e-12);
        EXPECT_EQ(cube.GetVertexCount(), 24u);
        EXPECT_EQ(cube.GetFaceCount(), 6u);
        EXPECT_EQ(cube.GetEdgeCount(), 24u);
        EXPECT_EQ(cube.CheckConsistency(0), 1);
    }
}

TEST_F(kglPolyMeshMeasures, AreaOfANonConvexFaceIsItsOwn)
{
    // An L of three unit squares as one face.
    kglLKLD_PolyMesh mesh;
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3, 4, 5}});
    EXPECT_NEAR(mesh.GetArea(), 3.0, 1e-12);
}

TEST_F(kglPolyMeshMeasures, TextureCoordinatesGoToTrianglesAndQuadsOnly)
{
    kglRend_TexMapInfo planar;
    const std::vector<kglVector4> points{{1, 1, 0}, {2, 1, 0}, {2.5, 1.5, 0}, {2, 2, 0}, {1, 2, 0}};
    kglLKLD_PolyMesh pentagon, triangles;
    kglTestBuildPolyMesh(pentagon, points, {{0, 1, 2, 3, 4}});
    pentagon.AssignTexCoords(planar);
    EXPECT_EQ(pentagon.bTexCoords, 1);
    for (kglLKLD_PM_WVert* v : kglTestVerts(pentagon)) {
        EXPECT_EQ(v->rgAttr[0], 0.0);
        EXPECT_EQ(v->rgAttr[1], 0.0);
    }
    kglTestBuildPolyMesh(triangles, points, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    triangles.AssignTexCoords(planar);
    EXPECT_EQ(triangles.bTexCoords, 1);
    for (kglLKLD_PM_WVert* v : kglTestVerts(triangles))
        EXPECT_NE(v->rgAttr[0] * v->rgAttr[1], 0.0);
}

TEST_F(kglPolyMeshMeasures, DecimateBelowTheThresholdCopies)
{
    kglLKLD_PolyMesh source, target;
    kglTestUnitCube(source);
    EXPECT_EQ(source.Decimate(0.5, 0, 0, 0, 0, 0, 0, 1, nullptr), 0);
    ASSERT_EQ(source.Decimate(0.0005, 0, 0, 0, 0, 0, 0, 1, &target), 1);
    EXPECT_EQ(target.GetFaceCount(), 6u);
    EXPECT_EQ(target.GetEdgeCount(), 12u);
    EXPECT_EQ(Positions(target), Positions(source));
    EXPECT_EQ(target.CheckConsistency(0), 1);
}

TEST_F(kglPolyMeshMeasures, DecimateRemovesTheRatioOfTriangles)
{
    kglLKLD_PolyMesh grid;
    Grid(grid, 20);  // 800 triangles once cut
    for (int quadric : {1, 0}) {
        SCOPED_TRACE(quadric);
        kglLKLD_PolyMesh target;
        ASSERT_EQ(grid.Decimate(0.5, 0, 0, 0, 0, 0, 0, quadric, &target), 1);
        EXPECT_NEAR(double(target.GetFaceCount()), 400.0, 2.0);
        EXPECT_NEAR(target.GetArea(), 400.0, 1e-9);  // a flat grid keeps its outline
        EXPECT_EQ(target.CheckConsistency(0), 1);
    }
}

TEST_F(kglPolyMeshMeasures, AFailedKitStepLeavesTheTargetACopy)
{
    kglLKLD_PolyMesh source, target;
    kglTestUnitCube(source);
    kglTestUnitQuad(target);
    ASSERT_EQ(source.Decimate(2.0, 0, 0, 0, 0, 0, 0, 1, &target), 1);  // more than every triangle
    EXPECT_EQ(target.GetFaceCount(), 6u);
    EXPECT_EQ(Positions(target), Positions(source));
    EXPECT_EQ(target.CheckConsistency(0), 1);
}
