// The DXF entity builders: the curves and surfaces of lines, circles, solids, polylines with
// bulges and splines, the meshes of 3DFACE runs, polygon and polyface meshes, and dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "leaves/kglLKLD_Dimension.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// The tolerance for coordinates that go through trigonometry or matrices.
constexpr double kTol = 1e-9;

class DxfBuildersTest : public ::testing::Test {
protected:
    // Imports the entities, expecting success.
    void Read(const DxfPairs& entities) { ASSERT_EQ(1, t.Import(DxfAscii(DxfEntities(entities)))); }

    DxfTestImport t;
};

void ExpectPoint(const kglVector4& expected, const kglVector4& p)
{
    // Compares x, y and z only; the weight w is left to each test.
    EXPECT_NEAR(expected.x, p.x, kTol);
    EXPECT_NEAR(expected.y, p.y, kTol);
    EXPECT_NEAR(expected.z, p.z, kTol);
}

std::vector<double> Knots(const kglFastMesh<double>& knots)
{
    // Copies the knots into a vector so a whole knot list can be compared with EXPECT_EQ.
    return std::vector<double>(knots.begin(), knots.end());
}

TEST_F(DxfBuildersTest, ALineWithThicknessRisesAlongTheExtrusionAsRead)
{
    Read({{0, "LINE"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}, {39, "2"},
          {210, "0"}, {220, "0"}, {230, "2"}});
    kglLeaf* leaf = t.Leaf(0);
    ASSERT_EQ(1, DxfTestImport::Kind(leaf));
    kglLKLD_NurbsSurfDesc* s = DxfTestImport::Surface(leaf);
    // With thickness, the line becomes a 2 × 2 surface. Its upper row must be its lower row plus
    // (0, 0, 4), the thickness 2 times the extrusion (0, 0, 2) as read, not made unit length.
    ASSERT_EQ(4u, s->mshPoints.GetCount());
    EXPECT_EQ(2u, s->nPointsU);
    EXPECT_EQ(2u, s->nPointsV);
    for (int i = 0; i < 2; i++)
        ExpectPoint(s->mshPoints[i] + kglVector4(0, 0, 4), s->mshPoints[2 + i]);
    // The knots {0, 0, 1, 1} make both rows straight, of order 2.
    EXPECT_EQ((std::vector<double>{0, 0, 1, 1}), Knots(s->mshKnotsU));
    EXPECT_EQ("LINE", DxfTestImport::Name(leaf));
}

TEST_F(DxfBuildersTest, ACircleCentreIsInObjectCoordinates)
{
    // The extrusion (0, 0, −1) flips the object coordinate system, so the centre x = 1 in object
    // coordinates lands at x = −1 in the world.
    Read({{0, "CIRCLE"}, {10, "1"}, {20, "0"}, {30, "0"}, {40, "0.5"}, {210, "0"}, {220, "0"}, {230, "-1"}});
    kglLKLD_NurbsCurveDesc* c = DxfTestImport::Curve(t.Leaf(0));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(3, c->nOrder);
    double x = 0, y = 0;
    // The circle's control points lie symmetrically about its centre, so their average (without
    // the repeated closing point) is used as the centre.
    uint32_t n = c->mshPoints.GetCount() - 1;  // the last point repeats the first
    for (uint32_t i = 0; i < n; i++) {
        x += c->mshPoints[i].x;
        y += c->mshPoints[i].y;
    }
    EXPECT_NEAR(-1.0, x / n, kTol);
    EXPECT_NEAR(0.0, y / n, kTol);
}

TEST_F(DxfBuildersTest, ACircleWithThicknessIsTwoRowsOfTheSameWeights)
{
    Read({{0, "CIRCLE"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "1"}, {39, "3"}});
    kglLKLD_NurbsSurfDesc* s = DxfTestImport::Surface(t.Leaf(0));
    ASSERT_NE(nullptr, s);
    ASSERT_EQ(9u, s->nPointsU);
    ASSERT_EQ(2u, s->nPointsV);
    EXPECT_EQ(3, s->nOrderU);
    for (uint32_t i = 0; i < 9; i++) {
        // Thickness 3 makes two rows of 9 control points: the upper row is the lower one raised by
        // 3, and each point keeps its weight.
        ExpectPoint(s->mshPoints[i] + kglVector4(0, 0, 3), s->mshPoints[9 + i]);
        EXPECT_EQ(s->mshPoints[i].w, s->mshPoints[9 + i].w);
    }
}

TEST_F(DxfBuildersTest, ASplineFittedPolylineKeepsItsFramePoints)
{
    DxfPairs polyline{{0, "POLYLINE"}, {66, "1"}, {70, "4"}, {75, "6"}};
    for (int i = 0; i < 7; i++)
        polyline.insert(polyline.end(), {{0, "VERTEX"}, {10, std::to_string(i)}, {20, "0"}, {70, i % 2 ? "8" : "16"}});
    polyline.push_back({0, "SEQEND"});
    Read(polyline);
    kglLKLD_NurbsCurveDesc* c = DxfTestImport::Curve(t.Leaf(0));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ("Polyline 2D", DxfTestImport::Name(t.Leaf(0)));
    EXPECT_EQ(4, c->nOrder);
    // Only the four vertices flagged 16 stay, at x = 0, 2, 4 and 6. They form a cubic with clamped
    // knots and one span.
    ASSERT_EQ(4u, c->mshPoints.GetCount());
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(2.0 * i, c->mshPoints[i].x);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}), Knots(c->mshKnots));
}

TEST_F(DxfBuildersTest, AnArcRunsCounterClockwiseAcrossZeroDegrees)
{
    // Centre (1, 1), radius 2, from 350 to 10 degrees: the arc must run the short way through 0
    // degrees.
    Read({{0, "ARC"}, {10, "1"}, {20, "1"}, {30, "0"}, {40, "2"}, {50, "350"}, {51, "10"}});
    kglLKLD_NurbsCurveDesc* c = DxfTestImport::Curve(t.Leaf(0));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ("ARC", DxfTestImport::Name(t.Leaf(0)));
    const double a = 10 * kglDegToRad;
    ExpectPoint({1 + 2 * std::cos(a), 1 - 2 * std::sin(a), 0}, c->mshPoints[0]);
    ExpectPoint({1 + 2 * std::cos(a), 1 + 2 * std::sin(a), 0}, c->mshPoints[c->mshPoints.GetCount() - 1]);
    // Every control point stays right of x = 2.9, near the ends' x = 1 + 2·cos 10° ≈ 2.97. An arc
    // running the long way round would reach x = −1.
    for (const kglVector4& p : c->mshPoints)
        EXPECT_GT(p.x, 2.9);
}

TEST_F(DxfBuildersTest, ABulgeOfOneMakesAHalfCircleAmongLines)
{
    // Four closed vertices with bulge 1 on the first make four pieces: an arc from (0, 0) to (2,
    // 0), then three lines, the last closing back to (0, 0).
    Read({{0, "LWPOLYLINE"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "2"}, {20, "0"},
          {10, "2"}, {20, "2"}, {10, "0"}, {20, "2"}});
    kglLeaf* leaf = t.Leaf(0);
    ASSERT_EQ(4u, DxfTestImport::DescCount(leaf));
    EXPECT_EQ("ARC", DxfTestImport::Curve(leaf, 0)->GetName()->ToUtf8());
    for (uint32_t i = 1; i < 4; i++)
        EXPECT_EQ("LINE", DxfTestImport::Curve(leaf, i)->GetName()->ToUtf8());
    kglLKLD_NurbsCurveDesc* arc = DxfTestImport::Curve(leaf, 0);
    ExpectPoint({0, 0, 0}, arc->mshPoints[0]);
    ExpectPoint({2, 0, 0}, arc->mshPoints[arc->mshPoints.GetCount() - 1]);
    // The end points lie on a circle of radius 1 about the chord's middle, bulging to -y.
    for (const kglVector4& p : arc->mshPoints) {
        if (p.w == 1) {
            // Only points of weight 1 are checked against the circle of radius 1 about (1, 0).
            EXPECT_NEAR(1.0, std::hypot(p.x - 1, p.y), kTol);
        }
    }
    // The middle control point below y = 0 shows the half circle bulging to −y.
    EXPECT_LT(arc->mshPoints[arc->mshPoints.GetCount() / 2].y, 0);
}

TEST_F(DxfBuildersTest, AClosedSquareWithoutBulgesIsOneClosedPolygon)
{
    Read({{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "2"}, {20, "0"}, {10, "2"}, {20, "2"},
          {10, "0"}, {20, "2"}});
    kglLKLD_NurbsCurveDesc* c = DxfTestImport::Curve(t.Leaf(0));
    EXPECT_EQ(2, c->nOrder);
    EXPECT_EQ(1, c->nFlags);
    EXPECT_EQ(4u, c->mshPoints.GetCount());
    // Four points of order 2 take six knots. The closure comes from nFlags 1, not from repeating
    // the first point.
    EXPECT_EQ((std::vector<double>{0, 0, 1, 2, 3, 3}), Knots(c->mshKnots));
}

TEST_F(DxfBuildersTest, ASolidOutlineRunsRoundItsCorners)
{
    Read({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}});
    kglLKLD_NurbsCurveDesc* c = DxfTestImport::Curve(t.Leaf(0));
    ASSERT_EQ(4u, c->mshPoints.GetCount());
    // The file gives the corners as (0,0), (1,0), (0,1), (1,1). The outline swaps the third and
    // fourth, so it runs round the square instead of crossing it.
    const kglVector4 outline[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; i++)
        ExpectPoint(outline[i], c->mshPoints[uint32_t(i)]);
    EXPECT_EQ(1, c->nFlags);
}

TEST_F(DxfBuildersTest, ATraceKeepsAFourthCornerEqualToItsThird)
{
    Read({{0, "TRACE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}, {13, "1"}, {23, "1"}});
    kglLKLD_NurbsCurveDesc* c = DxfTestImport::Curve(t.Leaf(0));
    // The fourth corner equal to the third still gives four points and a closed outline.
    EXPECT_EQ(4u, c->mshPoints.GetCount());
    EXPECT_EQ(1, c->nFlags);
}

TEST_F(DxfBuildersTest, OnlyA2DPolylineTakesItsExtrusion)
{
    for (const char* flags : {"0", "8"}) {
        SCOPED_TRACE(flags);
        DxfTestImport fresh;
        ASSERT_EQ(1, fresh.Import(DxfAscii(DxfEntities(
                         {{0, "POLYLINE"}, {70, flags}, {30, "2"}, {210, "0"}, {220, "0"}, {230, "-1"},
                          {0, "VERTEX"}, {10, "1"}, {0, "VERTEX"}, {10, "2"}, {0, "SEQEND"}}))));
        kglMatrix44 expected;
        // Only flags 0 adds the object coordinate matrix of the extrusion (0, 0, −1). With flags 8
        // the extrusion is ignored.
        if (*flags == '0')
            expected = DxfOcsMatrix(kglVector4(0, 0, -1, 1));
        // In both cases the elevation (code 30 = 2) becomes a move of 2 along z.
        expected.Translate(kglVector4(0, 0, 2, 1));
        EXPECT_EQ(expected, *reinterpret_cast<kglMatrix44*>(fresh.Leaf(0)->Send(NODE_MSG_GET_MATRIX)));
    }
}

TEST_F(DxfBuildersTest, ASplineKeepsItsKnotsAndWeights)
{
    // Degree 3 (71), 11 knots (72) and 7 control points (73); 11 is 7 + 4, as order 4 needs.
    DxfPairs spline{{0, "SPLINE"}, {71, "3"}, {72, "11"}, {73, "7"}};
    const double knots[11] = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    for (double k : knots)
        spline.push_back({40, std::to_string(k)});
    for (int i = 0; i < 7; i++) {
        spline.insert(spline.end(), {{10, std::to_string(i)}, {20, std::to_string(i * i)}, {30, "0"}});
        spline.push_back({41, i == 3 ? "2" : "1"});
    }
    Read(spline);
    kglLKLD_NurbsCurveDesc* c = DxfTestImport::Curve(t.Leaf(0));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(4, c->nOrder);
    EXPECT_EQ(std::vector<double>(knots, knots + 11), Knots(c->mshKnots));
    ASSERT_EQ(7u, c->mshPoints.GetCount());
    // The weight 2 of point 3 goes into w, while x = 3 and y = 9 stay as read, not multiplied by
    // the weight.
    EXPECT_EQ(kglVector4(3, 9, 0, 2), c->mshPoints[3]);
}

TEST_F(DxfBuildersTest, ARunOf3DFacesIsOneMeshUntilAnotherEntity)
{
    auto face = [](const char* z) {
        // Each face has its fourth corner equal to its third, at (1, 1), all at height z.
        return DxfPairs{{0, "3DFACE"}, {10, "0"}, {20, "0"}, {30, z}, {11, "1"}, {21, "0"}, {31, z},
                        {12, "1"}, {22, "1"}, {32, z}, {13, "1"}, {23, "1"}, {33, z}};
    };
    DxfPairs entities = face("0");
    // The faces at z 0 and 1 follow each other and form one mesh. The LINE ends that run, so the
    // face at z 2 starts a new mesh: 3 children in all.
    for (const DxfPairs& more : {face("1"), DxfPairs{{0, "LINE"}, {11, "1"}}, face("2")})
        entities.insert(entities.end(), more.begin(), more.end());
    Read(entities);
    ASSERT_EQ(3u, t.ChildCount());
    EXPECT_EQ("3DFACEs", DxfTestImport::Name(t.Leaf(0)));
    EXPECT_EQ(2u, DxfTestImport::Mesh(t.Leaf(0))->GetFaceCount());
    EXPECT_EQ(0, DxfTestImport::Kind(t.Leaf(1)));
    EXPECT_EQ(1u, DxfTestImport::Mesh(t.Leaf(2))->GetFaceCount());
    // The fourth corner equal to the third makes a triangle.
    EXPECT_EQ(3u, DxfTestImport::Mesh(t.Leaf(2))->GetVertexCount());
}

DxfPairs PolygonMesh(int flags, int m, int n)
{
    // Flag 16 is always set, and the extra flags are ORed in. There are m rows of n vertices, each
    // flagged 64, with z alternating 0 and 1.
    DxfPairs pairs{{0, "POLYLINE"}, {66, "1"}, {70, std::to_string(16 | flags)}, {71, std::to_string(m)},
                   {72, std::to_string(n)}};
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            pairs.insert(pairs.end(), {{0, "VERTEX"}, {10, std::to_string(j)}, {20, std::to_string(i)},
                                       {30, std::to_string((i + j) % 2)}, {70, "64"}});
    pairs.push_back({0, "SEQEND"});
    return pairs;
}

TEST_F(DxfBuildersTest, PolygonMeshFacesFollowItsClosure)
{
    // A 3 × 4 mesh gives (3−1)·(4−1) = 6 faces with flags 0; flags 32 and 33 must give 8 and 11.
    const std::pair<int, uint32_t> cases[] = {{0, 6}, {32, 8}, {33, 11}};
    for (const auto& [flags, faces] : cases) {
        SCOPED_TRACE(flags);
        DxfTestImport fresh;
        ASSERT_EQ(1, fresh.Import(DxfAscii(DxfEntities(PolygonMesh(flags, 3, 4)))));
        ASSERT_EQ(1u, fresh.ChildCount());
        EXPECT_EQ("Polymesh", DxfTestImport::Name(fresh.Leaf(0)));
        EXPECT_EQ(faces, DxfTestImport::Mesh(fresh.Leaf(0))->GetFaceCount());
    }
}

DxfPairs Polyface(const std::vector<std::string>& corners)
{
    // 71 = 4 points and 72 = 1 face. Four point vertices are flagged 192, then one face record
    // flagged 128 takes its corners from codes 71 onward.
    DxfPairs pairs{{0, "POLYLINE"}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "1"}};
    const char* xy[4][2] = {{"0", "0"}, {"1", "0"}, {"1", "1"}, {"0", "1"}};
    for (auto& p : xy)
        pairs.insert(pairs.end(), {{0, "VERTEX"}, {10, p[0]}, {20, p[1]}, {30, "0"}, {70, "192"}});
    pairs.insert(pairs.end(), {{0, "VERTEX"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}});
    for (size_t i = 0; i < corners.size(); i++)
        pairs.push_back({int(71 + i), corners[i]});
    // The LINE after the SEQEND shows that reading goes on once the polyface is done.
    pairs.insert(pairs.end(), {{0, "SEQEND"}, {0, "LINE"}, {11, "1"}});
    return pairs;
}

TEST_F(DxfBuildersTest, PolyfaceCornersDropTheirSignAndCountFromOne)
{
    // Corners 1, −2 and 3 make one face of three points: the sign of −2 is dropped, and the
    // corners count from 1.
    Read(Polyface({"1", "-2", "3"}));
    ASSERT_EQ(2u, t.ChildCount());
    kglLKLD_PolyMesh* mesh = DxfTestImport::Mesh(t.Leaf(0));
    ASSERT_EQ(1u, mesh->GetFaceCount());
    kglFastMesh<kglVector4> points;
    ASSERT_TRUE(mesh->GetVertPositions(&points, 1));
    ASSERT_EQ(3u, points.GetCount());
    EXPECT_EQ(0, DxfTestImport::Kind(t.Leaf(1)));
}

TEST_F(DxfBuildersTest, APolyfaceCornerOutsideItsPointsDropsThePolyface)
{
    // Corner 5 is past the four points, so the whole polyface is dropped and only the LINE
    // remains.
    Read(Polyface({"1", "2", "5"}));
    ASSERT_EQ(1u, t.ChildCount());
    EXPECT_EQ(0, DxfTestImport::Kind(t.Leaf(0)));
}

TEST_F(DxfBuildersTest, ACubicMeshIsASurfaceWithClampedKnots)
{
    DxfPairs mesh = PolygonMesh(0, 4, 5);
    // Inserted after the 66 pair, among the POLYLINE's own pairs before its vertices.
    mesh.insert(mesh.begin() + 2, {75, "6"});
    Read(mesh);
    kglLeaf* leaf = t.Leaf(0);
    ASSERT_EQ(1, DxfTestImport::Kind(leaf));
    EXPECT_EQ("BSpline", DxfTestImport::Name(leaf));
    kglLKLD_NurbsSurfDesc* s = DxfTestImport::Surface(leaf);
    EXPECT_EQ(5u, s->nPointsU);
    EXPECT_EQ(4u, s->nPointsV);
    EXPECT_EQ(4, s->nOrderU);
    // Five points of order 4 take 9 clamped knots; the 4 points of V run the other way, across the
    // rows.
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}), Knots(s->mshKnotsU));
    EXPECT_EQ(1, leaf->editTool);
}

DxfPairs Dimension(int type, const char* rotation, const char* text)
{
    // The dimension line passes through point 10 at (0, 1), and points 13 and 14 are (0, 0) and
    // (2, 0). Flag 32 is ORed into the type.
    return {{0, "DIMENSION"}, {1, text}, {10, "0"}, {20, "1"}, {30, "0"}, {13, "0"}, {23, "0"}, {33, "0"},
            {14, "2"},        {24, "0"}, {34, "0"}, {50, rotation}, {70, std::to_string(type | 32)}};
}

TEST_F(DxfBuildersTest, LinearDimensionsTakeTheirModeFromTheRotation)
{
    // Type 0 with the rotation −0.1 must give mode 1, and the text "<>" must set the custom-text
    // flag.
    Read(Dimension(0, "-0.1", "<>"));
    kglLeaf* leaf = t.Leaf(0);
    ASSERT_EQ(11, DxfTestImport::Kind(leaf));
    auto* data = reinterpret_cast<kglLKLD_Dimension_PtPt*>(leaf->SendKernel(LK_MSG_GET_DATA));
    EXPECT_EQ(1, *data->ModePtr());
    EXPECT_EQ(195, *data->ViewMaskPtr());
    EXPECT_EQ(1, *data->CustomTextPtr());
    EXPECT_EQ("<>", data->strText.ToUtf8());
    ExpectPoint({0, 0, 0}, *data->Point1Ptr());
    ExpectPoint({2, 0, 0}, *data->Point2Ptr());
    // The offset of 1 is the distance from point 10 (y = 1) to the measured points on y = 0; only
    // its size is checked.
    EXPECT_NEAR(1.0, std::fabs(data->LineOffsetPtr()[0]), kTol);
}

TEST_F(DxfBuildersTest, ATypedDimensionTextIsDroppedAndOrdinatesMakeNothing)
{
    // Type 1 with the literal text "12.5" must give mode 3 and keep no custom text.
    DxfPairs entities = Dimension(1, "0", "12.5");
    DxfPairs ordinate = Dimension(6, "0", "<>");
    entities.insert(entities.end(), ordinate.begin(), ordinate.end());
    entities.insert(entities.end(), {{0, "LINE"}, {11, "1"}});
    Read(entities);
    // The ordinate (type 6) makes no leaf, so only the first dimension and the LINE remain.
    ASSERT_EQ(2u, t.ChildCount());
    auto* data = reinterpret_cast<kglLKLD_Dimension_PtPt*>(t.Leaf(0)->SendKernel(LK_MSG_GET_DATA));
    EXPECT_EQ(3, *data->ModePtr());
    EXPECT_EQ(0, *data->CustomTextPtr());
    EXPECT_EQ(0, DxfTestImport::Kind(t.Leaf(1)));
}

}  // namespace
