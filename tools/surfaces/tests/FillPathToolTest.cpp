// The planar fills through the world: the patch and trims of a circle, open outlines kept or
// closed, the fill following its curve through the history, and outlines it cannot fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kglMatrix44.h"
#include "scene/history/kglHistory.h"
#include "tools/surfaces/MT_FillPath.h"
#include "tools/surfaces/tests/kglSectionTestLeaves.h"

namespace {

// Fixture for the planar fill tools, with a starter that works for either tool and helpers that
// read and compare the single patch's corners in world space.
class FillPathTest : public SectionTest {
protected:
    template <class Tool>
    Tool* Fill(const std::vector<kglLeaf*>& leaves)
    {
        // Appends each leaf to the tool's curve list and announces the change to the curves. An
        // answer of 1 means the fill accepted them.
        Tool* tool = Start<Tool>();
        for (kglLeaf* leaf : leaves)
            tool->list.Append(leaf);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, kglPlanarFillTool::CURVES), 1);
        return tool;
    }
    // The patch's corners in world coordinates.
    static std::vector<kglVector4> Corners(kglModelingTool* tool)
    {
        // The control points of the one patch are moved by the result leaf's global matrix. An
        // empty list comes back when there is no surface, after the count check has already
        // failed.
        std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
        EXPECT_EQ(surfaces.size(), 1u);
        if (surfaces.empty())
            return {};
        kglMatrix44 global;
        tool->resultLeaf->GetGlobalMatrix(&global, 0);
        std::vector<kglVector4> corners(surfaces[0]->mshPoints.begin(), surfaces[0]->mshPoints.end());
        global.TransformPointsInPlace(corners.data(), unsigned(corners.size()));
        return corners;
    }
    static void ExpectCornerSet(const std::vector<kglVector4>& corners, const std::vector<kglVector4>& expected)
    {
        ASSERT_EQ(corners.size(), expected.size());
        for (const kglVector4& e : expected)
            EXPECT_EQ(std::count_if(corners.begin(), corners.end(), [&](const kglVector4& c) { return c.Distance(e) < 1e-9; }),
                      1)
                << e.x << ", " << e.y << ", " << e.z;
    }
};

TEST_F(FillPathTest, ACircleFillsTheMiddleOfAPatchAnEighthLargerOnEverySide)
{
    auto* tool = Fill<MT_FillPath_472>({Arc(5, 5, 0, 2, 0, 360)});
    // The circle at (5,5) with radius 2 is 4 across. An eighth of that, 0.5, on each side gives a
    // patch from 2.5 to 7.5, 5 wide. So the trim spans 0.5/5 = 0.1 to 0.9 in both parameters.
    ExpectCornerSet(Corners(tool), {{2.5, 2.5, 0}, {7.5, 2.5, 0}, {2.5, 7.5, 0}, {7.5, 7.5, 0}});
    kglLKLD_NurbsSurfDesc& surface = *Surfaces(tool->resultLeaf)[0];
    ASSERT_EQ(surface.lkldTrims.mshpCurves.GetCount(), 1u);
    kglLKLD_NurbsCurveDesc& trim = *surface.lkldTrims.GetDesc(0);
    EXPECT_EQ(trim.nFlags & NURBS_DESC_CLOSING, NURBS_DESC_CLOSING);
    double low[2] = {1, 1}, high[2] = {0, 0};
    for (const kglVector4& p : trim.mshPoints)
        for (int k = 0; k < 2; k++) {
            low[k] = std::min(low[k], p.GetAt(k));
            high[k] = std::max(high[k], p.GetAt(k));
        }
    for (int k = 0; k < 2; k++) {
        EXPECT_NEAR(low[k], 0.1, 1e-9);
        EXPECT_NEAR(high[k], 0.9, 1e-9);
    }
    kglMatrix44 global;
    tool->resultLeaf->GetGlobalMatrix(&global, 0);
    // Forty samples of the trim, mapped through the patch and the global matrix, must land on the
    // circle.
    for (const kglVector4& uv : Sample(trim, 40)) {
        kglVector4 p = At(surface, uv.x, uv.y);
        global.TransformPointsInPlace(&p, 1);
        EXPECT_NEAR(p.Distance({5, 5, 0}), 2, 1e-9);
    }
}

TEST_F(FillPathTest, AnOpenOutlineIsClosedOnlyByTheCurrentFill)
{
    // The current fill closes a half arc with an order-2 line from the arc's end back to its
    // start, joined to the arc both ways. The older fill keeps the arc as its single trim.
    auto* current = Fill<MT_FillPath_472>({Arc(5, 5, 0, 2, 0, 180)});
    kglLKLD_NurbsCurve& closed = Surfaces(current->resultLeaf)[0]->lkldTrims;
    ASSERT_EQ(closed.mshpCurves.GetCount(), 2u);
    const kglLKLD_NurbsCurveDesc& arc = *closed.GetDesc(0);
    const kglLKLD_NurbsCurveDesc& line = *closed.GetDesc(1);
    EXPECT_EQ(line.nOrder, 2);
    ExpectNear(line.mshPoints[0], arc.mshPoints[arc.mshPoints.GetCount() - 1]);
    ExpectNear(line.mshPoints[1], arc.mshPoints[0]);
    EXPECT_EQ(line.rgJoin[0].pCurve, &arc);
    EXPECT_EQ(arc.rgJoin[0].pCurve, &line);

    auto* older = Fill<MT_FillPath>({Arc(5, 5, 0, 2, 0, 180)});
    EXPECT_EQ(Surfaces(older->resultLeaf)[0]->lkldTrims.mshpCurves.GetCount(), 1u);
}

TEST_F(FillPathTest, MovingTheCurveMovesTheFillThroughTheHistory)
{
    // Both tools must follow a translation of the circle by 1 in x. Each corner moves by exactly
    // that vector after the update is propagated.
    for (bool current : {true, false}) {
        SCOPED_TRACE(current);
        kglLeaf* circle = Arc(5, 5, 0, 2, 0, 360);
        kglModelingTool* tool = current ? static_cast<kglModelingTool*>(Fill<MT_FillPath_472>({circle}))
                                        : Fill<MT_FillPath>({circle});
        std::vector<kglVector4> before = Corners(tool);
        circle->matrix.Translate({1, 0, 0});
        kglPropagateUpdate(circle, MT_MSG_CHANGED);
        std::vector<kglVector4> moved;
        for (const kglVector4& c : before)
            moved.push_back(c + kglVector4{1, 0, 0});
        ExpectCornerSet(Corners(tool), moved);
    }
}

TEST_F(FillPathTest, OutlinesWithoutAreaOrTheFillsOwnResultLeaveTheLeafEmpty)
{
    // A straight segment and a zero-length one have no area and leave the leaf empty. When the
    // fill's own result is given as its curve, the change still answers 1, but the entry becomes
    // null, the tool stops consuming the result and the patch is gone.
    auto* line = Fill<MT_FillPath>({Segment({0, 0, 0}, {3, 0, 0})});
    EXPECT_TRUE(Surfaces(line->resultLeaf).empty());
    auto* dot = Fill<MT_FillPath_472>({Segment({1, 1, 0}, {1, 1, 0})});
    EXPECT_TRUE(Surfaces(dot->resultLeaf).empty());
    auto* self = Fill<MT_FillPath_472>({Arc(5, 5, 0, 2, 0, 360)});
    self->list[0] = self->resultLeaf;
    ASSERT_EQ(self->Send(MT_MSG_CHANGED, kglPlanarFillTool::CURVES), 1);
    EXPECT_EQ(self->list[0], nullptr);
    EXPECT_EQ(self->resultLeaf->consumers.IndexOf(self, 0), -1);
    EXPECT_TRUE(Surfaces(self->resultLeaf).empty());
}

}  // namespace
