// LINE, CIRCLE, ARC, ELLIPSE and LWPOLYLINE from files of the test writer, with their layers
// and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlugIns/Dwg/testing/DwgTestImport.h"
#include "PlugIns/Dwg/testing/DwgTestWriter.h"
#include "PlugIns/Dwg/tests/DwgTestDrawing.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"

namespace {

// Copies the knot array into a std::vector so that a whole knot sequence can be compared in one
// EXPECT_EQ, which also prints both sequences when they differ.
std::vector<double> Knots(const kglLKLD_NurbsCurveDesc* desc)
{
    return std::vector<double>(desc->mshKnots.begin(), desc->mshKnots.end());
}

// Returns the name of a single curve description as UTF-8. An LWPOLYLINE leaf holds several
// descriptions, and each one is named by its segment kind ("LINE" or "ARC").
std::string DescName(kglLKLD_NurbsCurveDesc* desc)
{
    return desc->GetName()->ToUtf8();
}

TEST(DwgCurvesTest, LinesOfEachRelease)
{
    // The same two lines are written in three releases to show that each release's encoding of
    // LINE imports to identical geometry.
    for (const char* version : {"AC1012", "AC1014", "AC1015"}) {
        SCOPED_TRACE(version);
        DwgTestWriter w = DwgDrawing(version);
        const uint64_t layer = w.AddLayer("Walls");
        w.AddLine({layer}, {1, 2, 3}, {4, 5, 6});
        w.AddLine({layer, 1}, {1, 2, 0}, {-4, 2, 0});  // flat: release 2000 writes no z
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(2u, t.ChildCount());
        // Curve returns the first curve description of a leaf. The ASSERT that follows stops the
        // test before any dereference if the leaf holds no curve.
        auto* c = DxfTestImport::Curve(t.Leaf(0));
        ASSERT_TRUE(c);
        EXPECT_EQ("LINE", DxfTestImport::Name(t.Leaf(0)));
        EXPECT_EQ(2, c->nOrder);
        // A two-point line at order 2 needs 2 + 2 = 4 knots, clamped at both ends: 0, 0, 1, 1.
        EXPECT_EQ((std::vector<double>{0, 0, 1, 1}), Knots(c));
        EXPECT_NEAR(6.0, c->mshPoints[1].z, kDwgTolerance);
        auto* flat = DxfTestImport::Curve(t.Leaf(1));
        EXPECT_EQ(0.0, flat->mshPoints[0].z);
        EXPECT_NEAR(-4.0, flat->mshPoints[1].x, kDwgTolerance);
        EXPECT_NEAR(2.0, flat->mshPoints[1].y, kDwgTolerance);
        EXPECT_EQ("Walls", DxfTestImport::LayerName(t.Leaf(0)));
        EXPECT_EQ("Walls", DxfTestImport::LayerName(t.Leaf(1)));
    }
}

TEST(DwgCurvesTest, LayersFromTheirRecords)
{
    DwgTestWriter w = DwgDrawing("AC1015");
    // A negative colour is expected to hide the layer. Its absolute value, 5, still gives the
    // layer colour, which the test expects to be blue.
    const uint64_t hidden = w.AddLayer("Hidden", -5);
    const uint64_t locked = w.AddLayer("Locked", 7, 8);
    const uint64_t frozen = w.AddLayer("Frozen", 7, 9);
    const uint64_t upper = w.AddLayer("Walls");
    const uint64_t lower = w.AddLayer("walls");
    // Handle 0x7777 names no layer record, so the sixth line's layer cannot be resolved. Leaf 5 is
    // expected to land on the fallback layer "DwgImport".
    for (uint64_t layer : {hidden, locked, frozen, upper, lower, uint64_t(0x7777)})
        w.AddLine({layer}, {0, 0, 0}, {1, 0, 0});
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    ASSERT_EQ(6u, t.ChildCount());
    kglLayer* h = t.Layer("Hidden");
    ASSERT_TRUE(h);
    EXPECT_EQ(1, h->hidden);
    EXPECT_EQ(kglVector4(0, 0, 1, 1), h->color);
    ASSERT_TRUE(t.Layer("Locked"));
    EXPECT_EQ(2, t.Layer("Locked")->hidden);
    EXPECT_EQ(kglVector4(0, 0, 0, 1), t.Layer("Locked")->color);
    EXPECT_EQ(1, t.Layer("Frozen")->hidden);
    ASSERT_TRUE(t.Layer("Walls") && t.Layer("walls"));
    // Layer names are matched case-sensitively: "Walls" and "walls" must become two distinct
    // layers.
    EXPECT_NE(t.Layer("Walls"), t.Layer("walls"));
    EXPECT_EQ("DwgImport", DxfTestImport::LayerName(t.Leaf(5)));
}

TEST(DwgCurvesTest, ColoursByIndexOrByLayer)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1014", &layer);
    // In the DWG/DXF colour scheme, 256 means BYLAYER and 0 means BYBLOCK, while 1 is a plain
    // index colour (red).
    for (int colour : {256, 0, 1})
        w.AddLine({layer, colour}, {0, 0, 0}, {1, 0, 0});
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    ASSERT_EQ(3u, t.ChildCount());
    // The first two lines (256 and 0) are expected to set the layer-colour flag to 1. The third,
    // with its own index 1, is expected to set the flag to 0.
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(i < 2 ? 1 : 0, *reinterpret_cast<int32_t*>(t.Leaf(i)->Send(NODE_MSG_LAYER_COLOR_FLAG_PTR)));
    EXPECT_EQ(kglVector4(1, 0, 0, 1), *reinterpret_cast<kglVector4*>(t.Leaf(2)->Send(NODE_MSG_COLOR_PTR)));
}

TEST(DwgCurvesTest, CirclesArcsAndEllipsesLieOnTheirShapes)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    w.AddCircle({layer}, {1, 1, 0}, 2);
    w.AddArc({layer}, {0, 0, 0}, 3, 0, M_PI / 2);
    w.AddEllipse({layer}, {0, 0, 0}, {4, 0, 0}, 0.5, 0, M_PI);
    w.AddCircle({layer}, {0, 0, 0}, 1, 2);  // with a thickness: a surface
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    ASSERT_EQ(4u, t.ChildCount());
    const char* names[] = {"CIRCLE", "ARC", "ELLIPSE", "CIRCLE"};
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(names[i], DxfTestImport::Name(t.Leaf(i)));
    auto* circle = DxfTestImport::Curve(t.Leaf(0));
    EXPECT_EQ(3, circle->nOrder);
    // The circle is centred at (1, 1) with radius 2, so its point at angle 0 has x = 1 + 2 = 3.
    EXPECT_NEAR(3.0, circle->mshPoints[0].x, kDwgTolerance);  // the shape starts at angle 0
    auto* arc = DxfTestImport::Curve(t.Leaf(1));
    // An arc of radius 3 running from 0 to π/2 ends at (3·cos π/2, 3·sin π/2) = (0, 3).
    const kglVector4& last = arc->mshPoints[arc->mshPoints.GetCount() - 1];
    EXPECT_NEAR(0.0, last.x, kDwgTolerance);
    EXPECT_NEAR(3.0, last.y, kDwgTolerance);
    auto* ellipse = DxfTestImport::Curve(t.Leaf(2));
    // The major axis (4, 0, 0) gives start parameter 0 the point x = 4.
    EXPECT_NEAR(4.0, ellipse->mshPoints[0].x, kDwgTolerance);
    EXPECT_EQ(1, DxfTestImport::Kind(t.Leaf(3)));
    auto* wall = DxfTestImport::Surface(t.Leaf(3));
    // Index nPointsU is the first point of the surface's second row. For a thickness of 2, that
    // row sits at z = 2.
    EXPECT_NEAR(2.0, wall->mshPoints[wall->nPointsU].z, kDwgTolerance);
}

TEST(DwgCurvesTest, LwPolylinesWithAndWithoutBulges)
{
    for (const char* version : {"AC1014", "AC1015"}) {
        SCOPED_TRACE(version);
        uint64_t layer;
        DwgTestWriter w = DwgDrawing(version, &layer);
        // The bulges {0, 1, 0} make the first segment straight and the second a half circle. The
        // polyline is open, so the third bulge has no segment and the leaf holds two descriptions.
        w.AddLwPolyline({layer}, {{0, 0}, {2, 0}, {2, 2}}, {0, 1, 0});
        // Flags 512 mark the polyline closed, and 5 is its elevation. The elevation is expected in
        // the leaf matrix rather than in the points.
        w.AddLwPolyline({layer}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, 512, 5);
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(2u, t.ChildCount());
        EXPECT_EQ("LWPOLYLINE", DxfTestImport::Name(t.Leaf(0)));
        ASSERT_EQ(2u, DxfTestImport::DescCount(t.Leaf(0)));
        EXPECT_EQ("LINE", DescName(DxfTestImport::Curve(t.Leaf(0), 0)));
        auto* arc = DxfTestImport::Curve(t.Leaf(0), 1);
        EXPECT_EQ("ARC", DescName(arc));
        EXPECT_EQ(3, arc->nOrder);
        const kglVector4& end = arc->mshPoints[arc->mshPoints.GetCount() - 1];
        EXPECT_NEAR(2.0, end.x, kDwgTolerance);
        EXPECT_NEAR(2.0, end.y, kDwgTolerance);

        ASSERT_EQ(1u, DxfTestImport::DescCount(t.Leaf(1)));
        auto* square = DxfTestImport::Curve(t.Leaf(1));
        EXPECT_EQ(1, square->nFlags & 1);
        EXPECT_EQ(2, square->nOrder);
        // At order 2, six knots cover 6 − 2 = 4 control points, one per corner. The closure is
        // carried separately, in bit 1 of nFlags.
        EXPECT_EQ((std::vector<double>{0, 0, 1, 2, 3, 3}), Knots(square));
        const kglMatrix44& m = *reinterpret_cast<kglMatrix44*>(t.Leaf(1)->Send(NODE_MSG_GET_MATRIX));
        kglVector4 origin(0, 0, 0, 1);
        // Transforming the origin exposes the translation part of the matrix: the elevation 5
        // appears as z.
        m.TransformPointsInPlace(&origin, 1);
        EXPECT_EQ(kglVector4(0, 0, 5, 1), origin);
    }
}

}  // namespace
