// POLYLINE entities of the test writer: 2D polylines as curves and thickness surfaces, polygon
// meshes, smooth meshes and polyface meshes.
#include <gtest/gtest.h>

#include <vector>

#include "PlugIns/Dwg/testing/DwgTestImport.h"
#include "PlugIns/Dwg/tests/DwgTestDrawing.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"

namespace {

// Four corners of a unit square, listed counter-clockwise from the origin.
const std::vector<DwgPoint> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(DwgPolylinesTest, TwoDimensionalPolylines)
{
    for (const char* version : {"AC1012", "AC1015"}) {
        SCOPED_TRACE(version);
        uint64_t layer;
        DwgTestWriter w = DwgDrawing(version, &layer);
        // Flag 1 closes the polyline. The last argument, 5, is the elevation, which is expected in
        // the leaf matrix as a z translation.
        w.AddPolyline2d({layer}, kSquare, 1, 0, 0, 5);
        // The fifth argument, 2, is a thickness. It turns the square into a surface of 4 × 2
        // points.
        w.AddPolyline2d({layer}, kSquare, 0, 0, 2);
        // A spline-fit polyline of curve type 5: its fit vertices (flag 8) are dropped.
        w.AddPolyline2d({layer}, {{0, 0}, {9, 9}, {1, 0}, {9, 9}, {1, 1}}, 4, 5, 0, 0, {16, 8, 16, 8, 16});
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(3u, t.ChildCount());
        EXPECT_EQ("Polyline 2D", DxfTestImport::Name(t.Leaf(0)));
        auto* closed = DxfTestImport::Curve(t.Leaf(0));
        // Straight segments give order 2. Six knots then cover 6 − 2 = 4 control points, one per
        // corner.
        EXPECT_EQ(2, closed->nOrder);
        EXPECT_EQ(1, closed->nFlags & 1);
        EXPECT_EQ((std::vector<double>{0, 0, 1, 2, 3, 3}),
                  std::vector<double>(closed->mshKnots.begin(), closed->mshKnots.end()));
        kglMatrix44 moved;
        moved.Translate(kglVector4(0, 0, 5, 1));
        EXPECT_EQ(moved, *reinterpret_cast<kglMatrix44*>(t.Leaf(0)->Send(NODE_MSG_GET_MATRIX)));

        auto* wall = DxfTestImport::Surface(t.Leaf(1));
        ASSERT_TRUE(wall);
        EXPECT_EQ(4, wall->nPointsU);
        EXPECT_EQ(2, wall->nPointsV);
        // With nPointsU = 4, index 5 is the second point of the upper row, which is raised by the
        // thickness to z = 2.
        EXPECT_NEAR(2.0, wall->mshPoints[5].z, kDwgTolerance);

        auto* fitted = DxfTestImport::Curve(t.Leaf(2));
        // Curve type 5 is the quadratic spline fit. Its three remaining vertices, with flag 16,
        // form an order-3 curve.
        EXPECT_EQ(3, fitted->nOrder);
        EXPECT_EQ(3u, fitted->mshPoints.GetCount());
    }
}

TEST(DwgPolylinesTest, ThreeDimensionalPolylines)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    const std::vector<DwgTestVertex> vertices{{11, {0, 0, 1}}, {11, {2, 1, 2}}, {11, {3, 3, 3}}, {11, {4, 0, 1}}};
    // Returns a header writer that puts the spline type and then the closed byte into the polyline
    // record.
    auto header = [](int spline, int closed) {
        return [=](DwgBitWriter& b) {
            b.RC(uint8_t(spline));
            b.RC(uint8_t(closed));
        };
    };
    w.AddPolyline(16, {layer}, header(0, 1), vertices);
    w.AddPolyline(16, {layer}, header(2, 0), vertices);  // cubic spline-fit
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    ASSERT_EQ(2u, t.ChildCount());
    EXPECT_EQ("Polyline 3D", DxfTestImport::Name(t.Leaf(0)));
    auto* line = DxfTestImport::Curve(t.Leaf(0));
    EXPECT_EQ(2, line->nOrder);
    EXPECT_EQ(1, line->nFlags & 1);
    // 3D vertices keep their own z. The third vertex has z = 3.
    EXPECT_EQ(3.0, line->mshPoints[2].z);
    // Spline type 2 is expected to yield a cubic curve, that is, order 4.
    EXPECT_EQ(4, DxfTestImport::Curve(t.Leaf(1))->nOrder);
}

// Rows of n points of an m x n grid.
std::vector<DwgPoint> Grid(int m, int n)
{
    std::vector<DwgPoint> points;
    // Setting z = r·c gives each point a distinct height off the first row and column, so the mesh
    // is not flat.
    for (int r = 0; r < m; r++)
        for (int c = 0; c < n; c++)
            points.push_back({double(c), double(r), double(r * c)});
    return points;
}

TEST(DwgPolylinesTest, PolygonMeshFacesFollowTheClosedFlags)
{
    struct Case {
        int flags;
        uint32_t faces;
    } cases[] = {{0, 6}, {32, 8}, {33, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        uint64_t layer;
        DwgTestWriter w = DwgDrawing("AC1015", &layer);
        w.AddPolymesh({layer}, 3, 4, c.flags, 0, Grid(3, 4));
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(1u, t.ChildCount());
        EXPECT_EQ("Polymesh", DxfTestImport::Name(t.Leaf(0)));
        EXPECT_EQ(c.faces, DxfTestImport::Mesh(t.Leaf(0))->GetFaceCount());
    }
}

TEST(DwgPolylinesTest, SmoothMeshesWithAndWithoutCounts)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1014", &layer);
    w.AddPolymesh({layer}, 0, 0, 0, 5, Grid(2, 5));  // ten vertices, no counts: 3 x 3
    // Here the counts 3 × 4 are given, so the ten-point fallback does not apply. The surface is
    // expected to carry the counts as 4 points in U by 3 in V.
    w.AddPolymesh({layer}, 3, 4, 1, 5, Grid(3, 4));
    w.AddPolymesh({layer}, 0, 0, 0, 6, {});          // no usable vertex: no surface
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    // The third mesh has no usable vertex and makes no leaf, so only two leaves remain.
    ASSERT_EQ(2u, t.ChildCount());
    auto* square = DxfTestImport::Surface(t.Leaf(0));
    EXPECT_EQ("BSpline", DxfTestImport::Name(t.Leaf(0)));
    EXPECT_EQ(3, square->nPointsU);
    EXPECT_EQ(3, square->nPointsV);
    // Smooth type 5 is the quadratic surface, hence order 3.
    EXPECT_EQ(3, square->nOrderU);
    auto* counted = DxfTestImport::Surface(t.Leaf(1));
    EXPECT_EQ(4, counted->nPointsU);
    EXPECT_EQ(3, counted->nPointsV);
    EXPECT_EQ(2, counted->nFlags);
    EXPECT_EQ(1, *reinterpret_cast<int32_t*>(t.Leaf(1)->Send(NODE_MSG_EDIT_TOOL_PTR)));
}

DwgTestVertex Point(double x, double y, int flags = 64)
{
    // Builds a point vertex at z = 0. Its flags default to 64, the polyface mark. Passing 0 leaves
    // the mark out, which ends the point run.
    return {13, {x, y, 0}, flags};
}

DwgTestVertex Face(int a, int b, int c, int d)
{
    // Builds a face vertex with four one-based point indices. A 0 leaves a corner unused, as in a
    // triangle.
    DwgTestVertex v;
    v.type = 14;
    v.face[0] = a;
    v.face[1] = b;
    v.face[2] = c;
    v.face[3] = d;
    return v;
}

TEST(DwgPolylinesTest, PolyfaceMeshes)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    const std::vector<DwgTestVertex> square{Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1), Face(1, -2, 3, 0),
                                            Face(1, 3, 4, 0)};
    w.AddPolyface({layer}, 4, 2, square);
    // With both counts 0, the counts are taken from the records. The same square must still give 2
    // faces and 4 points.
    w.AddPolyface({layer}, 0, 0, square);
    // Counted from the records: a point vertex without the polyface mark ends it with no face.
    w.AddPolyface({layer}, 0, 0, {Point(0, 0), Point(1, 0), Point(1, 1, 0), Face(1, 2, 3, 0)});
    // A face index past the points.
    w.AddPolyface({layer}, 3, 1, {Point(0, 0), Point(1, 0), Point(1, 1), Face(1, 2, 4, 0)});
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    // The third polyface (a face with no points before it) and the fourth (an index past the
    // points) are both expected to be dropped.
    ASSERT_EQ(2u, t.ChildCount());
    for (uint32_t i = 0; i < 2; i++) {
        kglLKLD_PolyMesh* mesh = DxfTestImport::Mesh(t.Leaf(i));
        EXPECT_EQ("Polyface mesh", DxfTestImport::Name(t.Leaf(i)));
        EXPECT_EQ(2u, mesh->GetFaceCount());
        EXPECT_EQ(4u, mesh->GetVertexCount());
    }
}

}  // namespace
