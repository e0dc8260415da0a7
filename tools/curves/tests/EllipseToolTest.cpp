// The ellipse tools: the ellipse about two foci through a point, the ellipse from its centre and
// axis points, the exact quarter, typed and dragged axes, the angle handles, the focus point and
// the faults that keep or empty the curve.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/curves/MT_Ellipse.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

using EllipseTest = CurveToolTest;

// The foci (-3,0) and (3,0) and the point (0,4) give distances 5 and 5 from the point, so a = 10/2
// = 5, the focal half-distance is 3 and b = sqrt(25 - 9) = 4; exact arcs are chosen so the curve
// is rational.
MT_EllipseFocusesPt* WithFoci(MT_EllipseFocusesPt* tool)
{
    UseExactArcs(tool->representation);
    tool->points[0] = {-3, 0, 0, 1};
    tool->points[1] = {3, 0, 0, 1};
    tool->points[2] = {0, 4, 0, 1};
    return tool;
}

}  // namespace

TEST_F(EllipseTest, FociAndAPointGiveTheExactEllipseThroughThePoint)
{
    auto* tool = WithFoci(Start<MT_EllipseFocusesPt>());
    // The centre is the midpoint of the foci, and a and b follow the numbers worked in WithFoci.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    ExpectNear(tool->centre, {0, 0, 0});
    EXPECT_NEAR(tool->a, 5, 1e-9);
    EXPECT_NEAR(tool->b, 4, 1e-9);
    kglLKLD_NurbsCurveDesc& desc = Desc(tool);
    // Every one of 120 samples must satisfy x²/25 + y²/16 = 1 to 1e-9, which only an exact
    // rational ellipse does.
    for (const kglVector4& p : Sample(desc, 120))
        EXPECT_NEAR(p.x * p.x / 25 + p.y * p.y / 16, 1, 1e-9);
    // The exact closed ellipse's spans end on the quarter angles: P at 90.
    ASSERT_EQ(desc.mshPoints.GetCount(), 8u);
    ExpectNear(desc.mshPoints[2], {0, 4, 0});
}

TEST_F(EllipseTest, TheExactQuarterHasTheTangentCornerWeightedByCosFortyFive)
{
    auto* tool = WithFoci(Start<MT_EllipseFocusesPt>());
    tool->end = 90;
    tool->Send(MT_MSG_CHANGED, MT_EllipseFocusesPt::END);
    kglLKLD_NurbsCurveDesc& desc = Desc(tool);
    ASSERT_EQ(desc.mshPoints.GetCount(), 3u);
    // The quarter from angle 0 to 90 runs from (a,0) = (5,0) to (0,b) = (0,4); its middle point
    // (5,4) is where the end tangents cross, and its weight is cos 45° ≈ 0.7071068.
    ExpectNear(desc.mshPoints[0], {5, 0, 0});
    ExpectNear(desc.mshPoints[1], {5, 4, 0});
    EXPECT_NEAR(desc.mshPoints[1].w, 0.7071068, 1e-7);
    ExpectNear(desc.mshPoints[2], {0, 4, 0});
}

TEST_F(EllipseTest, DuringInputTheMissingPointsFollowTheFoci)
{
    auto* tool = Start<MT_EllipseFocusesPt>();
    // With F1 as the parameter under input, points not yet given take the last given point: first
    // both copy F1, then P moves to the midpoint of the foci, (1+5)/2 = 3 at y = 2.
    server.inputParam = MT_EllipseFocusesPt::F1;
    tool->points[0] = {1, 2, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_EllipseFocusesPt::F1);
    ExpectNear(tool->points[1], {1, 2, 0});
    ExpectNear(tool->points[2], {1, 2, 0});
    tool->points[1] = {5, 2, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_EllipseFocusesPt::F2);
    ExpectNear(tool->points[2], {3, 2, 0});
}

TEST_F(EllipseTest, AnEndHandleOnThePositiveFirstAxisReadsZeroOrAWholeTurn)
{
    auto* foci = WithFoci(Start<MT_EllipseFocusesPt>());
    foci->Send(MT_MSG_CHANGED, -1);
    foci->endHandle = {7, 0, 0, 1};
    // A handle dragged to (7,0) lies on the positive first axis; the angle becomes 0 and the
    // handle is pulled back onto the ellipse at (a,0) = (5,0).
    foci->Send(MT_MSG_CHANGED, MT_EllipseFocusesPt::END_HANDLE);
    EXPECT_EQ(foci->end, 0);
    ExpectNear(foci->endHandle, {5, 0, 0});

    auto* axes = Start<MT_EllipseCenterAxes>();
    axes->end = 180;
    axes->Send(MT_MSG_CHANGED, MT_EllipseCenterAxes::END);
    axes->endHandle = {3, 0, 0, 1};
    axes->Send(MT_MSG_CHANGED, MT_EllipseCenterAxes::END_HANDLE);
    // The same direction gives 360 here, where the end was 180 before the drag, while the foci
    // tool above gave 0.
    EXPECT_EQ(axes->end, 360);
}

TEST_F(EllipseTest, TypedAndDraggedAxesMoveTheAxisPoints)
{
    auto* tool = Start<MT_EllipseCenterAxes>();
    tool->a = 2;
    // With the centre at the origin, a typed a of 2 puts the first axis point at distance 2 along
    // the first axis.
    tool->Send(MT_MSG_CHANGED, MT_EllipseCenterAxes::A);
    ExpectNear(tool->points[1], {2, 0, 0});
    tool->points[2] = {1, 1, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_EllipseCenterAxes::A2);
    // Dragged to (1,1), the second axis point keeps its distance sqrt(2) from the centre but is
    // turned onto the direction across the first axis, and b takes that distance.
    ExpectNear(tool->points[2], {0, std::sqrt(2.0), 0});
    EXPECT_NEAR(tool->b, std::sqrt(2.0), 1e-9);
    tool->points[0] = {1, 1, 0, 1};
    // Moving the centre to (1,1) carries both axis points by the same offset: (2,0) to (3,1) and
    // (0,sqrt 2) to (1,1+sqrt 2).
    tool->Send(MT_MSG_CHANGED, MT_EllipseCenterAxes::C);
    ExpectNear(tool->points[1], {3, 1, 0});
    ExpectNear(tool->points[2], {1, 1 + std::sqrt(2.0), 0});

    tool->points[0] = {2, 1, 0, 1};
    tool->points[1] = {4, 1, 0, 1};
    tool->points[2] = {2, 3, 0, 1};
    tool->Send(MT_MSG_CHANGED, -1);
    tool->b = 1;
    // With centre (2,1) and second axis point (2,3), a typed b of 1 moves that point along its own
    // direction to (2,2).
    tool->Send(MT_MSG_CHANGED, MT_EllipseCenterAxes::B);
    ExpectNear(tool->points[2], {2, 2, 0});
}

TEST_F(EllipseTest, TheFocusPointLiesAlongTheFirstAxisWhicheverAxisIsLonger)
{
    auto* tool = Start<MT_EllipseCenterAxes>();
    UseExactArcs(tool->representation);
    for (double b : {1.0, 4.0}) {
        tool->points[1] = {2, 0, 0, 1};
        tool->points[2] = {0, b, 0, 1};
        tool->Send(MT_MSG_CHANGED, -1);
        // With a = 2, the first focus sits at sqrt(|4 - b²|) along the first axis: sqrt(3) for b =
        // 1 and sqrt(12) for b = 4, even though the second axis is then the longer one; foci[1]
        // stays at the origin in both cases.
        ExpectNear(tool->foci[0], {std::sqrt(std::fabs(4 - b * b)), 0, 0});
        ExpectNear(tool->foci[1], {0, 0, 0});
        for (const kglVector4& p : Sample(Desc(tool), 60))
            EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y / (b * b), 1, 1e-9);
    }
}

TEST_F(EllipseTest, TheDefaultsGiveAnEightPointUnitCircle)
{
    auto* tool = Start<MT_EllipseCenterAxes>();
    kglLKLD_NurbsCurveDesc& desc = Desc(tool);
    // The default tool, with no points changed, already gives a periodic eight-point unit circle
    // whose focus coincides with its centre.
    EXPECT_EQ(desc.mshPoints.GetCount(), 8u);
    EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, NURBS_DESC_PERIODIC);
    ExpectNear(tool->foci[0], {0, 0, 0});
}

TEST_F(EllipseTest, ParallelFrameDirectionsKeepTheCurveAndNonFiniteInputEmptiesIt)
{
    auto* foci = WithFoci(Start<MT_EllipseFocusesPt>());
    foci->Send(MT_MSG_CHANGED, -1);
    auto* axes = Start<MT_EllipseCenterAxes>();
    const std::vector<kglVector4> fociCurve = Points(foci), axesCurve = Points(axes);
    // (6,0) lies on the line of the foci and (-3,0) on the line of the first axis, so no frame can
    // be built; the change still answers 1, and both curves must equal the snapshots taken before.
    foci->points[2] = {6, 0, 0, 1};
    EXPECT_EQ(foci->Send(MT_MSG_CHANGED, MT_EllipseFocusesPt::P), 1);
    axes->points[2] = {-3, 0, 0, 1};
    EXPECT_EQ(axes->Send(MT_MSG_CHANGED, MT_EllipseCenterAxes::START), 1);
    ASSERT_EQ(Points(foci).size(), fociCurve.size());
    ASSERT_EQ(Points(axes).size(), axesCurve.size());
    for (size_t i = 0; i < fociCurve.size(); i++)
        ExpectNear(Points(foci)[i], fociCurve[i]);
    for (size_t i = 0; i < axesCurve.size(); i++)
        ExpectNear(Points(axes)[i], axesCurve[i]);

    // A NaN or infinite coordinate also answers 1, but the curve is emptied to zero points instead
    // of kept.
    foci->points[2] = {NAN, 4, 0, 1};
    EXPECT_EQ(foci->Send(MT_MSG_CHANGED, MT_EllipseFocusesPt::P), 1);
    EXPECT_EQ(Desc(foci).mshPoints.GetCount(), 0u);
    axes->points[1] = {INFINITY, 0, 0, 1};
    EXPECT_EQ(axes->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_EQ(Desc(axes).mshPoints.GetCount(), 0u);
}

TEST_F(EllipseTest, BothToolsCountTheirLeavesWithOneCounter)
{
    Start<MT_EllipseFocusesPt>();
    auto* axes = Start<MT_EllipseCenterAxes>();
    // The axes tool is the first of its kind yet is named #2, so both ellipse tools share one name
    // counter.
    EXPECT_EQ(std::u16string(axes->resultLeaf->name.GetBuffer()), u"Ellipse #2");
}

TEST_F(EllipseTest, TheFirstClickDuringInputPlacesANewEllipseInTheClickedView)
{
    auto* tool = Start<MT_EllipseCenterAxes>();
    // placedByClick is static, shared by every instance, and counts the clicks that placed an
    // ellipse.
    EXPECT_EQ(MT_EllipseCenterAxes::placedByClick, 0);
    // A press with no parameter under input places nothing.
    tool->Send(MT_MSG_BUTTON_PRESSED);
    EXPECT_EQ(MT_EllipseCenterAxes::placedByClick, 0);
    server.inputParam = MT_EllipseCenterAxes::C;
    // The translation is set first so the test sees that the click replaces the matrix with the
    // frame of view 1 rather than composing with it.
    tool->resultLeaf->matrix.Translate({5, 0, 0, 1});
    tool->Send(MT_MSG_BUTTON_PRESSED);
    EXPECT_EQ(MT_EllipseCenterAxes::placedByClick, 1);
    kglVector4 view[3];
    server.GetViewFrame(view, 1);
    kglMatrix44 expected;
    expected.MultiplyFrame(view[2], view[0], view[1]);
    EXPECT_EQ(tool->resultLeaf->matrix, expected);
}
