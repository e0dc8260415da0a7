// Curvature combs of curve leaves: samples per span, teeth by curvature and scale, the box of
// their tips, and what is drawn for the comb's mode bits.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "leaves/kglNurbsKernel.h"
#include "kglLeafKindFixture.h"

namespace {


class CurvatureCombTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        // Every test draws combs: plotting is switched on, this leaf is the one plotted, and the
        // scale is 1 unless a test changes it.
        kglLeafKindTest::SetUp();
        leaf = AddLeaf(kCurveKind);
        world.curvaturePlotFlag = 1;
        world.curvaturePlotLeaves.Append(leaf);
        world.curvaturePlotScale = 1;
    }
    kglLKLD_NurbsCurveDesc& Add(std::initializer_list<kglVector4> points, std::initializer_list<double> knots,
                                int32_t order)
    {
        // The curve is appended to the leaf's own data, and the returned reference lets the test
        // call UpdateComb on it directly.
        auto* c = kglNewTestCurve(points, knots, order);
        DataOf<kglLKLD_NurbsCurve>(leaf).Append(c);
        return *c;
    }
    kglLKLD_NurbsCurveDesc& ThreeSpanCubic()
    {
        // Six points with order 4 and knots 0,0,0,0,1,2,3,3,3,3 give three spans: [0,1], [1,2] and
        // [2,3].
        return Add({{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}, {5, 1, 0, 1}},
                   {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 4);
    }
    // A quarter circle of radius 2 about the origin, from (2, 0) to (0, 2).
    kglLKLD_NurbsCurveDesc& QuarterCircle()
    {
        // The middle point's weight is sqrt(0.5), the weight a rational quadratic needs to trace
        // an exact quarter circle.
        const double w = std::sqrt(0.5);
        return Add({{2, 0, 0, 1}, {2, 2, 0, w}, {0, 2, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    }

    kglLeaf* leaf = nullptr;
};

TEST_F(CurvatureCombTest, EachSpanGetsEightSamplesPerDensityStepAndOneToClose)
{
    struct Case {
        int32_t density;
        uint32_t perSpan;
    } cases[] = {{0, 9}, {1, 9}, {2, 17}};
    for (const Case& c : cases) {
        world.curvaturePlotDensity = c.density;
        kglLKLD_NurbsCurveDesc& curve = ThreeSpanCubic();
        curve.UpdateComb(&world, leaf, 0);
        ASSERT_EQ(curve.mshCombSpans.GetCount(), 3u) << c.density;
        for (unsigned n : curve.mshCombSpans)
            EXPECT_EQ(n, c.perSpan);
        EXPECT_EQ(curve.mshCombPoints.GetCount(), 3 * c.perSpan);
        EXPECT_EQ(curve.mshCombNormals.GetCount(), 3 * c.perSpan);
        EXPECT_EQ(curve.mshCombValues.GetCount(), 3 * c.perSpan);
        EXPECT_EQ(curve.nDrawState & 2, 0);
        // Clearing the curves leaves ThreeSpanCubic's new curve as the only one in the next round.
        DataOf<kglLKLD_NurbsCurve>(leaf).mshpCurves.Clear();
    }
}

TEST_F(CurvatureCombTest, ACircleArcHasTeethOfScaleOverRadiusPointingOutwards)
{
    world.curvaturePlotDensity = 0;
    world.curvaturePlotScale = 3;
    kglLKLD_NurbsCurveDesc& arc = QuarterCircle();
    arc.UpdateComb(&world, leaf, 0);
    ASSERT_EQ(arc.mshCombPoints.GetCount(), 9u);
    for (uint32_t i = 0; i < 9; i++) {
        const kglVector4& p = arc.mshCombPoints[i];
        const kglVector4& n = arc.mshCombNormals[i];
        // The curvature of a radius-2 circle is 1/2. Dividing a point by the radius gives the
        // outward unit normal, so each normal equals p / 2.
        EXPECT_NEAR(arc.mshCombValues[i], 0.5, 1e-12);
        EXPECT_NEAR(n.x, p.x / 2, 1e-12);
        EXPECT_NEAR(n.y, p.y / 2, 1e-12);
        EXPECT_EQ(n.w, 1);
    }
    // Tips on the circle of radius 2 + 3 * 0.5.
    EXPECT_NEAR(arc.bbComb.vMax.x, 3.5, 1e-12);
    EXPECT_NEAR(arc.bbComb.vMax.y, 3.5, 1e-12);
}

TEST_F(CurvatureCombTest, AStraightCurveHasTeethOfNoLength)
{
    world.curvaturePlotDensity = 0;
    kglLKLD_NurbsCurveDesc& line = Add({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    line.UpdateComb(&world, leaf, 0);
    ASSERT_EQ(line.mshCombValues.GetCount(), 9u);
    // Zero curvature gives teeth of length zero, so the tips stay on the x axis and the box has no
    // height in y.
    for (double k : line.mshCombValues)
        EXPECT_EQ(k, 0);
    EXPECT_EQ(line.bbComb.vMin.y, 0);
    EXPECT_EQ(line.bbComb.vMax.y, 0);
}

TEST_F(CurvatureCombTest, AScaleChangeBoxesTheTipsAgainWithoutSampling)
{
    kglLKLD_NurbsCurveDesc& arc = QuarterCircle();
    arc.UpdateComb(&world, leaf, 0);
    // Changing only the scale reboxes the stored values without resampling, so the tip box becomes
    // 2 + 2 * 0.5 = 3 and the zeroed value survives.
    arc.mshCombValues[0] = 0;  // a change the sampling would undo
    world.curvaturePlotScale = 2;
    arc.UpdateComb(&world, leaf, 0);
    EXPECT_EQ(arc.mshCombValues[0], 0);
    EXPECT_NEAR(arc.bbComb.vMax.y, 3, 1e-12);
    // Invalidating the comb alone forces a resample, which restores the 0.5 curvature.
    leaf->SendKernel(LK_MSG_INVALIDATE, &arc, LK_INVALIDATE_COMB_ONLY);
    arc.UpdateComb(&world, leaf, 0);
    EXPECT_NEAR(arc.mshCombValues[0], 0.5, 1e-12);
}

TEST_F(CurvatureCombTest, PendingOffsetsMoveTheComb)
{
    kglLKLD_NurbsCurveDesc& arc = QuarterCircle();
    kglPointOffset offset{0, 0, {0, 0, 1, 1}};
    leaf->SendKernel(LK_MSG_SET_OFFSET, &offset);
    arc.UpdateComb(&world, leaf, 0);
    // A pending offset of one along z reaches the comb's first sample.
    EXPECT_NEAR(arc.mshCombPoints[0].z, 1, 1e-12);
}

TEST_F(CurvatureCombTest, TheLeafsCombBoxUnitesItsCurvesOnlyWhenShown)
{
    QuarterCircle();
    kglBBox box;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_COMB_BOUNDING_BOX, &box), 1);
    // At scale 1 the tips reach 2 + 1 * 0.5 = 2.5.
    EXPECT_NEAR(box.vMax.x, 2.5, 1e-12);
    world.curvaturePlotFlag = 0;
    // With plotting off, the box message answers 0 and leaves the box empty.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_COMB_BOUNDING_BOX, &box), 0);
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(CurvatureCombTest, APolylineIsGivenNoComb)
{
    kglLKLD_NurbsCurveDesc& line = Add({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, {0, 0, 1, 2, 2}, 2);
    kglBBox box;
    // An order-2 curve answers 1 but contributes no samples, so the united box stays empty.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_COMB_BOUNDING_BOX, &box), 1);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(line.mshCombPoints.GetCount(), 0u);
}

TEST_F(CurvatureCombTest, TeethAndOutlineAreDrawnByTheModeBits)
{
    world.curvaturePlotDensity = 0;
    kglLKLD_NurbsCurveDesc& curve = ThreeSpanCubic();
    struct Case {
        int32_t mode;
        size_t lines, strips;
    } cases[] = {{1, 1, 0}, {2, 3, 3}, {3, 4, 3}};
    for (const Case& c : cases) {
        world.curvaturePlotMode = c.mode;
        display.ClearRecords();
        curve.DrawComb(&world, leaf, 0);
        auto lines = PrimitivesOf(kglLX_Lines);
        auto strips = PrimitivesOf(kglLX_LineStrip);
        ASSERT_EQ(lines.size(), c.lines) << c.mode;
        ASSERT_EQ(strips.size(), c.strips) << c.mode;
        if (c.mode & 1)
            EXPECT_EQ(lines[0].vertices.size(), 54u);  // a tooth per sample
        for (const auto& strip : strips)
            EXPECT_EQ(strip.vertices.size(), 9u);
    }
}

}  // namespace
