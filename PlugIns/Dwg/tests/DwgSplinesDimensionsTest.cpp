// SPLINE and DIMENSION entities of the test writer.
#include <gtest/gtest.h>

#include <vector>

#include "PlugIns/Dwg/testing/DwgTestImport.h"
#include "PlugIns/Dwg/tests/DwgTestDrawing.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "core/kglString.h"
#include "leaves/kglLKLD_Dimension.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

TEST(DwgSplinesDimensionsTest, SplinesOfControlPointsKeepKnotsAndWeights)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<double> weights{1, 0.5, 2, 1};
    w.AddSpline({layer}, 3, knots, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, weights);
    w.AddSpline({layer}, 3, {0, 0, 1, 1}, {{0, 0}, {1, 1}, {2, 1}, {3, 0}});  // knots that do not fit
    w.AddFitSpline({layer}, {{0, 0}, {1, 2}, {3, 1}, {4, 4}}, {1, 0, 0}, {0, 1, 0});
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    // Two leaves, not three: the spline with four knots, where four control points of degree 3
    // need eight, is expected to be dropped without failing the import, so the fitted spline
    // becomes leaf 1.
    ASSERT_EQ(2u, t.ChildCount());
    auto* spline = DxfTestImport::Curve(t.Leaf(0));
    EXPECT_EQ("SPLINE", DxfTestImport::Name(t.Leaf(0)));
    // Degree 3 is expected to arrive as order 4.
    EXPECT_EQ(4, spline->nOrder);
    // All eight knots must come through unchanged and in their order.
    EXPECT_EQ(knots, std::vector<double>(spline->mshKnots.begin(), spline->mshKnots.end()));
    // Each weight is expected in its control point's w, so 0.5 and 2 must survive beside the
    // weights of 1.
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(weights[i], spline->mshPoints[i].w);
    auto* fitted = DxfTestImport::Curve(t.Leaf(1));
    ASSERT_TRUE(fitted);
    // Only the fitted curve's ends are checked: it must start at x 0 and end at the last fit point
    // (4, 4).
    EXPECT_NEAR(0.0, fitted->mshPoints[0].x, kDwgTolerance);
    const kglVector4& end = fitted->mshPoints[fitted->mshPoints.GetCount() - 1];
    EXPECT_NEAR(4.0, end.x, kDwgTolerance);
    EXPECT_NEAR(4.0, end.y, kDwgTolerance);
}

// Seven dimensions of types 20 to 26 share one point array, yet six leaves are expected, with
// their kinds coming in pairs.
TEST(DwgSplinesDimensionsTest, DimensionsOfEachType)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1014", &layer);
    const DwgPoint p[7] = {{0, 2, 0}, {1, 3, 0}, {}, {2, 0, 0}, {0, 0, 0}, {5, 5, 0}, {1, 1, 0}};
    w.AddDimension(20, {layer}, p, "");
    w.AddDimension(21, {layer}, p, "<>", -0.1);
    w.AddDimension(22, {layer}, p, "12.5");
    w.AddDimension(23, {layer}, p, "");
    w.AddDimension(24, {layer}, p, "");
    w.AddDimension(25, {layer}, p, "");
    w.AddDimension(26, {layer}, p, "");
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    ASSERT_EQ(6u, t.ChildCount());
    const int kinds[6] = {11, 11, 12, 12, 13, 13};
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(kinds[i], DxfTestImport::Kind(t.Leaf(i)));
        EXPECT_EQ("DIMENSION", DxfTestImport::Name(t.Leaf(i)));
    }
    auto* linear = reinterpret_cast<kglLKLD_Dimension_PtPt*>(t.Leaf(0)->SendKernel(LK_MSG_GET_DATA));
    EXPECT_EQ(1, *linear->ModePtr());
    EXPECT_EQ(195, *linear->ViewMaskPtr());
    // Written with empty text, this dimension is expected to report custom text 1, while the next
    // one, written with "<>", must report 0.
    EXPECT_EQ(1, *linear->CustomTextPtr());
    EXPECT_NEAR(-2.0, linear->LineOffsetPtr()[0], kDwgTolerance);
    auto* aligned = reinterpret_cast<kglLKLD_Dimension_PtPt*>(t.Leaf(1)->SendKernel(LK_MSG_GET_DATA));
    EXPECT_EQ(3, *aligned->ModePtr());
    EXPECT_EQ(0, *aligned->CustomTextPtr());
    auto* radius = reinterpret_cast<kglLKLD_Dimension_Radius*>(t.Leaf(4)->SendKernel(LK_MSG_GET_DATA));
    // The fifth and sixth leaves share one data type and differ only in their flags, 2 and 4.
    EXPECT_EQ(2, *radius->FlagsPtr());
    auto* diameter = reinterpret_cast<kglLKLD_Dimension_Radius*>(t.Leaf(5)->SendKernel(LK_MSG_GET_DATA));
    EXPECT_EQ(4, *diameter->FlagsPtr());
}

}  // namespace
