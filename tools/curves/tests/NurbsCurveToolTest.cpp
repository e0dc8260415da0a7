// The control-point curve tool: drawing a curve point by point, knot insertion and removal,
// weights, and editing a curve another tool made.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "tools/curves/MT_CurveInterp.h"
#include "tools/curves/MT_NurbsCurve.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

// Fixture for the curve tool. Every tool made by Attach is kept in tools and released in TearDown
// before the base class tears down, so no test releases its own tool.
class NurbsCurveTest : public CurveToolTest {
protected:
    // expected is the answer MT_MSG_ATTACH must give: 1 by default, and 0 where the user declines
    // to edit a copy. The tool is recorded even when the attach is refused, so TearDown still
    // releases it.
    MT_NurbsCurve* Attach(intptr_t expected = 1)
    {
        auto* tool = static_cast<MT_NurbsCurve*>(kglToolRegistryNewById(MT_NurbsCurve::kToolId));
        EXPECT_NE(tool, nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), expected);
        tools.push_back(tool);
        return tool;
    }

    // A picked point appended to the current curve as the input loop does it.
    static void Pick(MT_NurbsCurve* tool, const kglVector4& p)
    {
        // The current index is set to the last entry before the insert, which adds each new point
        // after the ones already drawn. On an empty list this is -1, and PointEditingTest shows a
        // negative index clipped to an insert at 0. The coordinates are written at the current
        // index after the insert, and MT_MSG_CHANGED makes the tool take them up.
        kglMTParameter& list = tool->params[MT_NurbsCurve::POINTS];
        list.currentIndex = int32_t(tool->entries.GetCount()) - 1;
        ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM, MT_NurbsCurve::POINTS), 1);
        tool->points[uint32_t(list.currentIndex)] = p;
        tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::POINTS);
    }

    // Each entry becomes the current index and is marked in turn. Nothing is cleared, so marks add
    // up; callers send MT_MSG_DESELECT_ALL_ITEMS first where earlier marks would matter.
    static void Select(MT_NurbsCurve* tool, std::initializer_list<int32_t> entries)
    {
        for (int32_t e : entries) {
            tool->params[MT_NurbsCurve::POINTS].currentIndex = e;
            tool->Send(MT_MSG_SELECT_ITEM, MT_NurbsCurve::POINTS);
        }
    }

    void TearDown() override
    {
        for (kglModelingTool* tool : tools)
            tool->Release();
        CurveToolTest::TearDown();
    }

    std::vector<kglModelingTool*> tools;
};

// Five control points in the z = 0 plane, all with weight 1, with x rising by one per point. Most
// tests pick them in this order.
const kglVector4 kDrawn[5] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 3, 0, 1}, {4, 0, 0, 1}};

}  // namespace

// The order follows the point count up to 4, and the knots are clamped so the knot count is points
// plus order. For example, 2 points give order 2 and 4 knots. 5 points give order 4 and 9 knots,
// with one interior knot at 1 and the range ending at 2.
TEST_F(NurbsCurveTest, DrawingGrowsTheOrderWithThePoints)
{
    MT_NurbsCurve* tool = Attach();
    ASSERT_NE(tool->leaf, nullptr);
    EXPECT_EQ(tool->params[MT_NurbsCurve::POINTS].flags & MTP_FLAG_INPUT, MTP_FLAG_INPUT);
    EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 1);
    const struct {
        int points;
        int order;
        std::vector<double> knots;
    } steps[] = {{2, 2, {0, 0, 1, 1}}, {3, 3, {0, 0, 0, 1, 1, 1}}, {5, 4, {0, 0, 0, 0, 1, 2, 2, 2, 2}}};
    int drawn = 0;
    for (const auto& step : steps) {
        while (drawn < step.points)
            Pick(tool, kDrawn[drawn++]);
        EXPECT_EQ(tool->current->nOrder, step.order) << step.points;
        EXPECT_EQ(Knots(*tool->current), step.knots) << step.points;
    }
    // The control points must come back exactly as picked, in order and with weight 1.
    std::vector<kglVector4> stored(tool->current->mshPoints.begin(), tool->current->mshPoints.end());
    EXPECT_EQ(stored, std::vector<kglVector4>(kDrawn, kDrawn + 5));
}

// Marking entries 0 and 4 and inserting raises the multiplicity of the interior knot 1 to two. The
// point count becomes 6, which is 10 knots minus order 4. Samples before and after must agree to
// 1e-12, so the shape is kept.
TEST_F(NurbsCurveTest, KnotsInsertedBetweenTwoPointsAndRemovedAgain)
{
    MT_NurbsCurve* tool = Attach();
    for (const kglVector4& p : kDrawn)
        Pick(tool, p);
    const std::vector<kglVector4> before = Sample(*tool->current, 100);
    Select(tool, {0, 4});
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::INSERT_KNOTS);
    EXPECT_EQ(Knots(*tool->current), (std::vector<double>{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(tool->current->mshPoints.GetCount(), 6u);
    const std::vector<kglVector4> after = Sample(*tool->current, 100);
    for (size_t i = 0; i < before.size(); i++)
        ExpectNear(after[i], before[i], 1e-12);
    // With a tolerance of 0.001 the inserted knot can be taken out again, returning to 5 control
    // points.
    tool->tolerance = 0.001;
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::REMOVE_KNOTS);
    EXPECT_EQ(tool->current->mshPoints.GetCount(), 5u);
    // Six entries: the five points plus the separator that ends the curve.
    EXPECT_EQ(tool->entries.GetCount(), 6u);
}

// With a single point marked, the insert reports through one message box and leaves the knots
// untouched.
TEST_F(NurbsCurveTest, InsertingKnotsWithoutTwoSelectedPointsTellsAndChangesNothing)
{
    MT_NurbsCurve* tool = Attach();
    for (const kglVector4& p : kDrawn)
        Pick(tool, p);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
    Select(tool, {2});
    const std::vector<double> knots = Knots(*tool->current);
    // Boxes from earlier steps are cleared so only the one raised by this insert is counted.
    server.boxes.clear();
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::INSERT_KNOTS);
    EXPECT_EQ(server.boxes.size(), 1u);
    EXPECT_EQ(Knots(*tool->current), knots);
}

// Writing the weight clamps the shared MT_NurbsCurve::weight itself and stores it in each marked
// point. For example, 20000 becomes 10000, 0 becomes 0.0001, and 2.5 is kept. The unmarked point 2
// keeps weight 1.
TEST_F(NurbsCurveTest, WeightsAreClampedAsTheyAreWritten)
{
    MT_NurbsCurve* tool = Attach();
    for (const kglVector4& p : kDrawn)
        Pick(tool, p);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
    Select(tool, {1, 3});
    const struct {
        double typed, written;
    } cases[] = {{20000, 10000}, {2.5, 2.5}, {0, 0.0001}};
    for (const auto& c : cases) {
        // weight is set through the class, not the instance, so the value outlives this tool.
        MT_NurbsCurve::weight = c.typed;
        tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::WEIGHT);
        EXPECT_EQ(MT_NurbsCurve::weight, c.written);
        EXPECT_EQ(tool->current->mshPoints[1].w, c.written);
        EXPECT_EQ(tool->current->mshPoints[3].w, c.written);
        EXPECT_EQ(tool->current->mshPoints[2].w, 1);
    }
}

// Another tool builds a two-point curve leaf, and that leaf is made current before this tool
// attaches.
TEST_F(NurbsCurveTest, ACurveAnotherToolMadeIsEditedAsACopyOnlyWhenTheUserAgrees)
{
    auto* interp = Start<MT_CurveInterp>();
    interp->points.Append(kDrawn[0]);
    interp->points.Append(kDrawn[1]);
    interp->Send(MT_MSG_CHANGED, -1);
    kglLeaf* source = interp->resultLeaf;
    server.SetCurrentNode(source);
    // Answering No makes the attach return 0, leaving the source's low two flag bits clear and
    // reporting no changed leaf.
    server.boxAnswer = MS_ANSWER_NO;
    Attach(0);
    EXPECT_EQ(source->leafFlags & 3u, 0u);
    EXPECT_TRUE(server.changedLeaves.empty());
    // Answering Yes makes the tool edit a new leaf with no producer. The source gets both low flag
    // bits set and is reported changed exactly once. The copy keeps order 2 for its two points.
    server.boxAnswer = MS_ANSWER_YES;
    MT_NurbsCurve* tool = Attach();
    ASSERT_NE(tool->leaf, nullptr);
    EXPECT_NE(tool->leaf, source);
    EXPECT_EQ(tool->leaf->producer, nullptr);
    EXPECT_EQ(source->leafFlags & 3u, 3u);
    EXPECT_EQ(server.changedLeaves, std::vector<kglLeaf*>{source});
    EXPECT_EQ(tool->current->nOrder, 2);
}

// Starting a new curve from the marked last point of the first curve joins end 1 of the first
// curve to end 0 of the second.
TEST_F(NurbsCurveTest, ANewCurveFromAnEndSharesThatPointUntilSeparated)
{
    MT_NurbsCurve* tool = Attach();
    for (int i = 0; i < 3; i++)
        Pick(tool, kDrawn[i]);
    kglLKLD_NurbsCurveDesc* first = tool->current;
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
    Select(tool, {2});
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::NEW_CURVE);
    kglLKLD_NurbsCurveDesc* second = tool->current;
    ASSERT_NE(second, first);
    EXPECT_EQ(first->rgJoin[1].pCurve, second);
    EXPECT_EQ(second->rgJoin[0].pCurve, first);
    for (int i = 3; i < 5; i++)
        Pick(tool, kDrawn[i]);
    // The second curve stores the shared point as its own first control point, plus the two picked
    // points.
    ASSERT_EQ(second->mshPoints.GetCount(), 3u);
    // The shared point is listed once, by the first curve: 3 + separator + 2 + separator.
    ASSERT_EQ(tool->entries.GetCount(), 7u);
    // Entry 2 is both the first curve's end and the second curve's start. Moving it and sending
    // MT_MSG_CHANGED with -1 must move both ends.
    tool->points[2] = {2, -2, 0, 1};
    tool->params[MT_NurbsCurve::POINTS].currentIndex = 2;
    tool->Send(MT_MSG_CHANGED, -1);
    ExpectNear(first->EndPoint(1), {2, -2, 0});
    ExpectNear(second->EndPoint(0), {2, -2, 0});

    // Reversing the current, second curve moves its join to end 1. The first curve's join then
    // records end 1 of the second, and the second now starts at the last drawn point.
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::REVERSE);
    EXPECT_EQ(second->rgJoin[1].pCurve, first);
    EXPECT_EQ(first->rgJoin[1].nEnd, 1);
    ExpectNear(second->EndPoint(0), kDrawn[4]);

    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
    Select(tool, {2});
    // Separating at the shared entry clears both joins. The second curve then lists its own copy
    // of the point, so the entries grow from 7 to 8.
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::SEPARATE);
    EXPECT_EQ(first->rgJoin[1].pCurve, nullptr);
    EXPECT_EQ(second->rgJoin[1].pCurve, nullptr);
    EXPECT_EQ(tool->entries.GetCount(), 8u);
}

TEST_F(NurbsCurveTest, DeletingEveryPointOfACurveRemovesIt)
{
    MT_NurbsCurve* tool = Attach();
    for (int i = 0; i < 3; i++)
        Pick(tool, kDrawn[i]);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
    // Index 3 is the first curve's separator, so the new curve starts there with no point marked.
    tool->params[MT_NurbsCurve::POINTS].currentIndex = 3;
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::NEW_CURVE);
    for (int i = 3; i < 5; i++)
        Pick(tool, kDrawn[i]);
    ASSERT_EQ(tool->data->mshpCurves.GetCount(), 2u);
    kglLKLD_NurbsCurveDesc* second = tool->current;
    tool->params[MT_NurbsCurve::POINTS].currentIndex = 0;
    // The range from the current entry 0 to entry 2 marks every point of the first curve. Deleting
    // them removes that curve and leaves the second current, with order 2 and knots {0, 0, 1, 1}.
    tool->Send(MT_MSG_SELECT_ITEM_RANGE, MT_NurbsCurve::POINTS, 2);
    tool->Send(MT_MSG_DELETE_SELECTED_ITEMS);
    ASSERT_EQ(tool->data->mshpCurves.GetCount(), 1u);
    EXPECT_EQ(tool->current, second);
    EXPECT_EQ(tool->current->mshPoints.GetCount(), 2u);
    EXPECT_EQ(Knots(*tool->current), (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(NurbsCurveTest, AFailedKnotRemovalLeavesTheCurveAsItWas)
{
    MT_NurbsCurve* tool = Attach();
    for (const kglVector4& p : kDrawn)
        Pick(tool, p);
    // A NaN in one control point makes the removal fail. It must answer 0 and leave the knots, the
    // point count and the NaN itself exactly as they were.
    tool->current->mshPoints[2].y = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> knots = Knots(*tool->current);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::REMOVE_KNOTS), 0);
    EXPECT_EQ(Knots(*tool->current), knots);
    EXPECT_EQ(tool->current->mshPoints.GetCount(), 5u);
    EXPECT_TRUE(std::isnan(tool->current->mshPoints[2].y));
}

TEST_F(NurbsCurveTest, ANewCurveEndsTheRunningPointInputAndListsItsSeparatorAfterTheCurrentCurve)
{
    MT_NurbsCurve* tool = Attach();
    for (int i = 0; i < 3; i++)
        Pick(tool, kDrawn[i]);
    kglLKLD_NurbsCurveDesc* first = tool->current;
    // Entry 3 is the first curve's separator; the second curve is started from there.
    tool->params[MT_NurbsCurve::POINTS].currentIndex = 3;
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::NEW_CURVE);
    for (int i = 3; i < 5; i++)
        Pick(tool, kDrawn[i]);
    kglLKLD_NurbsCurveDesc* second = tool->current;
    // Back on the first curve, a third curve's separator goes between the first two curves.
    tool->params[MT_NurbsCurve::POINTS].currentIndex = 1;
    tool->Send(MT_MSG_SELECT_ITEM, MT_NurbsCurve::POINTS);
    ASSERT_EQ(tool->current, first);
    // Pretends that point input is running on POINTS. Starting a new curve must then finish that
    // input once.
    server.inputParam = MT_NurbsCurve::POINTS;
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::NEW_CURVE);
    EXPECT_EQ(server.finishes, std::vector<int>{1});
    kglLKLD_NurbsCurveDesc* third = tool->current;
    ASSERT_NE(third, first);
    ASSERT_NE(third, second);
    const std::vector<std::pair<kglLKLD_NurbsCurveDesc*, int32_t>> expected = {
        {first, 0}, {first, 1}, {first, 2}, {first, -1}, {third, -1}, {second, 0}, {second, 1}, {second, -1}};
    std::vector<std::pair<kglLKLD_NurbsCurveDesc*, int32_t>> listed;
    for (const NC_PointInfo& entry : tool->entries)
        listed.emplace_back(entry.curve, entry.index);
    EXPECT_EQ(listed, expected);
    // The current index moves to the new curve's separator at 4, and no point stays marked.
    EXPECT_EQ(tool->params[MT_NurbsCurve::POINTS].currentIndex, 4);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 0);
}

TEST_F(NurbsCurveTest, JoinsAndWeightsAreOfferedInThePointPickModeOnly)
{
    MT_NurbsCurve* tool = Attach();
    for (int i = 0; i < 3; i++)
        Pick(tool, kDrawn[i]);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
    const struct {
        int pickMode;
        bool marked;
        int join, weight;
    } cases[] = {{0, true, 0, 0}, {2, true, 0, 0}, {1, false, 1, 0}, {1, true, 1, 1}};
    for (const auto& c : cases) {
        server.pickMode = c.pickMode;
        tool->Send(c.marked ? MT_MSG_SELECT_ALL_ITEMS : MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
        tool->Send(MT_MSG_PICK_MODE_CHANGED, c.pickMode);
        for (int param : {MT_NurbsCurve::JOIN, MT_NurbsCurve::SEPARATE, MT_NurbsCurve::KNOT_COUNT,
                          MT_NurbsCurve::INSERT_KNOTS})
            EXPECT_EQ(server.states[param], c.join) << c.pickMode << " " << param;
        EXPECT_EQ(server.states[MT_NurbsCurve::WEIGHT], c.weight) << c.pickMode << " " << c.marked;
    }
}

TEST_F(NurbsCurveTest, AJoinedEndIsDrawnFirstLargerInTheJoinColour)
{
    MT_NurbsCurve* tool = Attach();
    for (int i = 0; i < 3; i++)
        Pick(tool, kDrawn[i]);
    // Marking entry 2, the first curve's end, makes the new curve join there.
    Select(tool, {2});
    tool->Send(MT_MSG_CHANGED, MT_NurbsCurve::NEW_CURVE);
    for (int i = 3; i < 5; i++)
        Pick(tool, kDrawn[i]);
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsCurve::POINTS);
    Select(tool, {0});
    kglRecordingLorix display;
    // The recording display is installed only around the draw and removed right after.
    kglSetLorix(&display);
    server.handles = 1;
    tool->Send(MT_MSG_DRAW, 0);
    kglSetLorix(nullptr);
    // Entries: three points of the first curve, its separator, the second curve's two own points.
    const kglVector4 join = *world.GetColor6(), marked = *world.GetColor10(), plain = *world.GetColor11();
    const std::vector<std::pair<uintptr_t, kglVector4>> expected = {
        {0, marked}, {1, plain}, {2, join}, {2, plain}, {4, plain}, {5, plain}};
    std::vector<std::pair<uintptr_t, kglVector4>> drawn;
    for (const auto& p : display.Primitives())
        if (p.kind == kglLX_Points)
            drawn.emplace_back(p.names.back(), p.colours.front());
    EXPECT_EQ(drawn, expected);
    const double size = world.colors.overlayPointSize[1];
    const std::vector<double> sizes = display.StateValues(kglLX_StatePointSize);
    // The joined end is drawn 4 larger than the marked-point overlay size.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), size + 4), sizes.end());
}
