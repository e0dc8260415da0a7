// The interpolated curve tools: curves through the points, the closed periodic cubic, corners
// and their chains, end conditions with angles and reference curves followed through the
// history, point editing, and the private data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nurbs/kglNCurve.h"
#include "scene/history/kglHistory.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "tools/curves/MT_CurveInterp.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

using CurveInterpTest = CurveToolTest;

// All four points have w = 1. The tests below set w to 0 on a point to make it a corner.
const std::vector<kglVector4> kPicked = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 3, 0, 1}, {5, 1, 0, 1}};

std::vector<kglLKLD_NurbsCurveDesc*> Descs(kglModelingTool* tool)
{
    std::vector<kglLKLD_NurbsCurveDesc*> descs;
    for (int i = 0;; i++) {
        // Descriptions are asked for by index until the kernel returns null, so the vector holds
        // every piece of the result in order.
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, i));
        if (!desc)
            return descs;
        descs.push_back(desc);
    }
}

void SetPoints(kglCurveInterpTool* tool, const std::vector<kglVector4>& points)
{
    // The list is emptied before appending, so the tool sees exactly the given points. The POINTS
    // message then refits the curve.
    tool->points.SetCount(0, 0);
    for (const kglVector4& p : points)
        tool->points.Append(p);
    tool->Send(MT_MSG_CHANGED, kglCurveInterpTool::POINTS);
}

double DistanceToCurve(kglLKLD_NurbsCurveDesc& desc, const kglVector4& p)
{
    kglNURBS curve;
    EXPECT_TRUE(curve.SetFromCurveDesc(&desc, 0));
    double t = 0, distance = -1;
    // The closest point starts far away, so if the search does not fill it the distance returned
    // is huge, not 0.
    kglVector4 closest{1e9, 1e9, 1e9, 1};
    EXPECT_TRUE(curve.FindClosestPoint(p, 1e-12, &t, &distance, &closest));
    // The distance is measured from the returned closest point, not from the distance output.
    return kglLength3(closest - p);
}

// The point and first derivative at an end of the curve (0 start, 1 end).
void EndOf(kglLKLD_NurbsCurveDesc& desc, int end, kglVector4& point, kglVector4& derivative)
{
    kglNCurve curve;
    ASSERT_TRUE(curve.SetFromCurveDesc(&desc));
    double t0 = 0, t1 = 0, p[3], d[3];
    curve.GetDomain(&t0, &t1);
    ASSERT_TRUE(curve.Evaluate(end ? t1 : t0, p, d, nullptr));
    point = {p[0], p[1], p[2], 1};
    // The derivative is stored with w = 1 like a point; only x, y and z are compared.
    derivative = {d[0], d[1], d[2], 1};
}

void ExpectParallel(const kglVector4& a, const kglVector4& b)
{
    // A positive dot product rules out opposite directions. The cross product over both lengths is
    // the sine of the angle between them and must be near 0.
    EXPECT_GT(kglVec3Dot(a, b), 0);
    EXPECT_NEAR(kglLength3(kglVec3Cross(a, b)) / (kglLength3(a) * kglLength3(b)), 0, 1e-9);
}

}  // namespace

TEST_F(CurveInterpTest, TheThreeVersionsAreRegisteredUnderTheirIds)
{
    const struct {
        uint32_t id;
        intptr_t inMenu;
    } cases[] = {{MT_CurveInterp::kToolId, 0}, {MT_CurveInterp_463::kToolId, 0}, {MT_CurveInterp_559::kToolId, 1}};
    for (const auto& c : cases) {
        kglModelingTool* tool = kglToolRegistryNewById(c.id);
        ASSERT_NE(tool, nullptr) << c.id;
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), intptr_t(c.id));
        // All three versions must answer 2 to START_MODE and 0 to COMMAND_SELECTION_LIST.
        EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 2);
        EXPECT_EQ(tool->Send(MT_MSG_COMMAND_SELECTION_LIST), 0);
        EXPECT_EQ(tool->Send(MT_MSG_NO_MENU), 1 - c.inMenu);
        EXPECT_EQ(tool->Send(MT_MSG_POINTS_MOVABLE), c.inMenu);
        tool->Release();
    }
}

TEST_F(CurveInterpTest, TheCurvePassesThroughEachPoint)
{
    auto* tool = Start<MT_CurveInterp>();
    // The point list is flagged as input, so the points are entered by picking.
    EXPECT_EQ(tool->params[kglCurveInterpTool::POINTS].flags & MTP_FLAG_INPUT, MTP_FLAG_INPUT);
    SetPoints(tool, kPicked);
    ASSERT_EQ(Descs(tool).size(), 1u);
    for (const kglVector4& p : kPicked)
        EXPECT_LT(DistanceToCurve(Desc(tool), p), 1e-9);
    EXPECT_EQ(Desc(tool).nFlags & NURBS_DESC_PERIODIC, 0);
}

TEST_F(CurveInterpTest, AClosedCurveOfMoreThanThreePointsIsThePeriodicCubicOnThem)
{
    for (kglCurveInterpTool* tool : std::initializer_list<kglCurveInterpTool*>{
             Start<MT_CurveInterp>(), Start<MT_CurveInterp_463>(), Start<MT_CurveInterp_559>()}) {
        // closed[0] cleared and closed[1] set select the closed case in these tests.
        tool->closed[0] = 0;
        tool->closed[1] = 1;
        SetPoints(tool, kPicked);
        kglLKLD_NurbsCurveDesc& desc = Desc(tool);
        EXPECT_EQ(desc.nOrder, 4);
        EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, NURBS_DESC_PERIODIC);
        // With four points, a closed cubic gets one span, knots 0,0,0,0,1,1,1,1, and the picked
        // points become its control points unchanged.
        EXPECT_EQ(Knots(desc), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
        EXPECT_EQ(Points(tool), kPicked);
    }
}

TEST_F(CurveInterpTest, AClosedCurveOfThreePointsIsFittedOpen)
{
    auto* tool = Start<MT_CurveInterp>();
    tool->closed[0] = 0;
    tool->closed[1] = 1;
    // With only three points, the closed setting still gives an open curve that passes through
    // each point.
    SetPoints(tool, {kPicked.begin(), kPicked.begin() + 3});
    ASSERT_EQ(Descs(tool).size(), 1u);
    EXPECT_EQ(Desc(tool).nFlags & NURBS_DESC_PERIODIC, 0);
    for (int i = 0; i < 3; i++)
        EXPECT_LT(DistanceToCurve(Desc(tool), kPicked[i]), 1e-9);
}

TEST_F(CurveInterpTest, CornersBreakTheCurveIntoAChainOrARing)
{
    const struct {
        int closed;
        size_t pieces;
    } cases[] = {{0, 3}, {1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        auto* tool = Start<MT_CurveInterp>();
        tool->closed[0] = !c.closed;
        tool->closed[1] = c.closed;
        std::vector<kglVector4> corners = kPicked;
        for (kglVector4& p : corners)
            p.w = 0;
        SetPoints(tool, corners);
        std::vector<kglLKLD_NurbsCurveDesc*> descs = Descs(tool);
        ASSERT_EQ(descs.size(), c.pieces);
        for (size_t i = 0; i < descs.size(); i++) {
            // The modulo wraps, so the last piece's next is the first, which the closed ring must
            // join and the open chain must not.
            kglLKLD_NurbsCurveDesc* next = descs[(i + 1) % descs.size()];
            ExpectNear(descs[i]->EndPoint(0), kPicked[i]);
            ExpectNear(descs[i]->EndPoint(1), kPicked[(i + 1) % kPicked.size()]);
            const bool joined = c.closed || i + 1 < descs.size();
            EXPECT_EQ(descs[i]->rgJoin[1].pCurve, joined ? next : nullptr);
            EXPECT_EQ(next->rgJoin[0].pCurve, joined ? descs[i] : nullptr);
            if (joined) {
                // The end of piece i (end 1) joins the start (end 0) of the next, and the back
                // link from the next names end 1 of piece i.
                EXPECT_EQ(descs[i]->rgJoin[1].nEnd, 0);
                EXPECT_EQ(next->rgJoin[0].nEnd, 1);
            }
        }
    }
}

TEST_F(CurveInterpTest, TheCornerButtonsMarkTheSelectedPoints)
{
    auto* tool = Start<MT_CurveInterp>();
    SetPoints(tool, kPicked);
    tool->params[kglCurveInterpTool::POINTS].currentIndex = 1;
    tool->Send(MT_MSG_SELECT_ITEM, kglCurveInterpTool::POINTS);
    tool->Send(MT_MSG_CHANGED, kglCurveInterpTool::CORNERS);
    // CORNERS marks the selected point by setting its w to 0, which splits the curve at point 1
    // into two pieces.
    EXPECT_EQ(tool->points[1].w, 0);
    ASSERT_EQ(Descs(tool).size(), 2u);
    ExpectNear(Descs(tool)[1]->EndPoint(0), kPicked[1]);
    tool->Send(MT_MSG_CHANGED, kglCurveInterpTool::SMOOTH);
    // SMOOTH on the same selection joins the pieces back into one curve.
    EXPECT_EQ(Descs(tool).size(), 1u);
}

TEST_F(CurveInterpTest, PointEditingThroughThePagesMessages)
{
    auto* tool = Start<MT_CurveInterp_559>();
    SetPoints(tool, kPicked);
    const int32_t points = kglCurveInterpTool::POINTS;
    kglMTParameter& list = tool->params[points];
    const struct {
        int32_t from;
        intptr_t to;
        std::vector<int> marked;
    } ranges[] = {{3, 1, {1, 2, 3}}, {2, 99, {2, 3}}, {0, 0, {0}}};
    for (const auto& r : ranges) {
        list.currentIndex = r.from;
        tool->Send(MT_MSG_SELECT_ITEM_RANGE, points, r.to);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, points, i),
                      std::count(r.marked.begin(), r.marked.end(), i))
                << r.from << " to " << r.to << ", point " << i;
        EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), intptr_t(r.marked.size()));
    }
    list.currentIndex = 3;
    tool->Send(MT_MSG_SELECT_ITEM_RANGE, points, 1);
    kglFastMesh<kglVector4*> selected;
    ASSERT_EQ(tool->Send(MT_MSG_COLLECT_SELECTED_POINTS, &selected), 1);
    ASSERT_EQ(selected.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(selected[i], &tool->points[i + 1]);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_INDEX, 3), 1);
    // With four points, 3 is a valid index and 4 is not.
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_INDEX, 4), 0);

    tool->Send(MT_MSG_DELETE_SELECTED_ITEMS);
    ASSERT_EQ(tool->points.GetCount(), 1u);
    // Deleting points 1..3 leaves one point, too few for a curve, so the result has no pieces.
    EXPECT_TRUE(Descs(tool).empty());
    list.currentIndex = 1;
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM, points), 1);
    ASSERT_EQ(tool->points.GetCount(), 2u);
    // The inserted point at index 1 copies its neighbour, and inserting clears the selection.
    EXPECT_EQ(tool->points[1], tool->points[0]);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 0);
}

TEST_F(CurveInterpTest, TangentsFromAnglesAndBack)
{
    auto* tool = Start<MT_CurveInterp_559>();
    SetPoints(tool, kPicked);
    kglInterpEnd& start = tool->ends[0];
    // This condition setting is the one under which, in this test, angle and length drive the
    // start tangent.
    start.condition[0] = 0;
    start.condition[1] = 1;
    start.angle = 90;
    start.length = 10;
    tool->Send(MT_MSG_CHANGED, MT_CurveInterp_559::START + MT_CurveInterp_559::ANGLE);
    // Angle 90 and length 10 give 10 * (cos 90, sin 90) = (0,10,0). The start point is the origin,
    // so the handle lands at the same place.
    ExpectNear(start.tangent, {0, 10, 0});
    ExpectNear(start.handle, {0, 10, 0});
    kglVector4 point, derivative;
    EndOf(Desc(tool), 0, point, derivative);
    ExpectNear(point, kPicked[0]);
    ExpectParallel(derivative, start.tangent);

    // The handle is set relative to the end point, so only the offset (3,-3,0) counts.
    start.handle = start.point + kglVector4{3, -3, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_CurveInterp_559::START + MT_CurveInterp_559::HANDLE);
    // atan2(-3,3) is -45 degrees, stored as 315. The length is sqrt(18), about 4.2426407, and z =
    // 0 gives elevation 0.
    EXPECT_NEAR(start.angle, 315, 1e-9);
    EXPECT_NEAR(start.length, 4.2426407, 1e-7);
    EXPECT_NEAR(start.elevation, 0, 1e-9);
}

TEST_F(CurveInterpTest, AFreeEndShowsTheTangentTheFitChose)
{
    auto* tool = Start<MT_CurveInterp_559>();
    SetPoints(tool, kPicked);
    for (int e = 0; e < 2; e++) {
        kglVector4 point, derivative;
        EndOf(Desc(tool), e, point, derivative);
        ExpectParallel(tool->ends[e].tangent, derivative);
        // With no end condition set, the tool reports the tangent the fit produced and puts the
        // handle at point plus tangent.
        ExpectNear(tool->ends[e].handle, tool->ends[e].point + tool->ends[e].tangent);
    }
}

class CurveInterpReferenceTest : public CurveToolTest {
protected:
    // The end of the tool's curve on the leaf at the fraction, taking its tangent.
    MT_CurveInterp_559* EndOn(kglLeaf* reference, double fraction)
    {
        auto* tool = Start<MT_CurveInterp_559>();
        SetPoints(tool, {{0, 5, 0, 1}, {2, 6, 0, 1}, {4, 4, 0, 1}});
        kglInterpEnd& end = tool->ends[1];
        end.condition[0] = 0;
        // Condition[2] on end 1 ties that end to the reference curve at the given fraction.
        end.condition[2] = 1;
        end.fraction = fraction;
        // The reference is given by storing the leaf pointer as the parameter's value, then
        // sending CHANGED for that parameter.
        tool->params[MT_CurveInterp_559::END + MT_CurveInterp_559::REFERENCE].value = reference;
        tool->Send(MT_MSG_CHANGED, MT_CurveInterp_559::END + MT_CurveInterp_559::REFERENCE);
        return tool;
    }
};

TEST_F(CurveInterpReferenceTest, TheEndFollowsItsReferenceCurve)
{
    kglLeaf* segment = Segment({0, 0, 0, 1}, {10, 0, 0, 1});
    MT_CurveInterp_559* tool = EndOn(segment, 0.5);
    // The reference becomes input node 1, so changes to the segment reach the tool through the
    // history.
    EXPECT_EQ(tool->inputNodes[1], segment);
    ExpectNear(tool->ends[1].point, {5, 0, 0});
    kglVector4 point, derivative;
    EndOf(Desc(tool), 1, point, derivative);
    ExpectNear(point, {5, 0, 0});
    ExpectParallel(derivative, {1, 0, 0, 1});

    // Moving the segment and propagating the change must move the tool's end and its rebuilt curve
    // with it, here up by 1.
    segment->matrix.Translate({0, 1, 0, 1});
    kglPropagateUpdate(segment, MT_MSG_CHANGED);
    ExpectNear(tool->ends[1].point, {5, 1, 0});
    EndOf(Desc(tool), 1, point, derivative);
    ExpectNear(point, {5, 1, 0});
}

TEST_F(CurveInterpReferenceTest, APickedPointSetsTheFraction)
{
    kglLeaf* segment = Segment({0, 0, 0, 1}, {10, 0, 0, 1});
    MT_CurveInterp_559* tool = EndOn(segment, 0.5);
    tool->ends[1].picked = {7.5, 2, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_CurveInterp_559::END + MT_CurveInterp_559::PICKED);
    // The pick (7.5,2) projects onto the segment at (7.5,0), 7.5 of its length 10, so the fraction
    // is 0.75.
    EXPECT_NEAR(tool->ends[1].fraction, 0.75, 1e-9);
    ExpectNear(tool->ends[1].point, {7.5, 0, 0});
}

TEST_F(CurveInterpReferenceTest, DeletingTheReferenceClearsItAndRecomputes)
{
    kglLeaf* segment = Segment({0, 0, 0, 1}, {10, 0, 0, 1});
    MT_CurveInterp_559* tool = EndOn(segment, 1);
    ExpectNear(tool->ends[1].point, {10, 0, 0});
    segment->Delete();
    // Deleting the leaf clears both the reference and input node 1, and the curve is rebuilt, not
    // removed.
    EXPECT_EQ(tool->Reference(1), nullptr);
    EXPECT_EQ(tool->inputNodes[1], nullptr);
    ASSERT_EQ(Descs(tool).size(), 1u);
    // The end stays where the reference left it.
    ExpectNear(Desc(tool).EndPoint(1), {10, 0, 0});
}

TEST_F(CurveInterpReferenceTest, ItsOwnCurveOrOneMadeFromItIsRefusedAsReference)
{
    kglLeaf* segment = Segment({0, 0, 0, 1}, {10, 0, 0, 1});
    MT_CurveInterp_559* first = EndOn(segment, 1);
    // second takes first's result as its reference, so second's curve depends on first.
    MT_CurveInterp_559* second = EndOn(first->resultLeaf, 1);
    ASSERT_EQ(second->Reference(1), first->resultLeaf);
    for (kglLeaf* refused : {first->resultLeaf, second->resultLeaf}) {
        // Each refused leaf is first's own result, or one built from it. Taking either as a
        // reference would make first depend on itself.
        first->params[MT_CurveInterp_559::START + MT_CurveInterp_559::REFERENCE].value = refused;
        first->Send(MT_MSG_CHANGED, MT_CurveInterp_559::START + MT_CurveInterp_559::REFERENCE);
        EXPECT_EQ(first->Reference(0), nullptr);
        EXPECT_EQ(first->inputNodes[0], nullptr);
        // A refused leaf must not list first among its consumers.
        EXPECT_EQ(refused->consumers.Find(first, 0), -1);
    }
    // Refusing a reference on end 0 leaves end 1, still on the segment, where it was.
    ExpectNear(first->ends[1].point, {10, 0, 0});
}

TEST_F(CurveInterpTest, PrivateDataRoundTripAndShortData)
{
    auto* tool = Start<MT_CurveInterp_559>();
    SetPoints(tool, kPicked);
    tool->placement.RotateAxisDeg({0, 0, 1, 1}, 30);
    tool->ends[0].tangent = {1, 2, 3, 1};
    tool->ends[1].tangent = {-4, 5, 6, 1};
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    // 256 bytes is the whole saved record, and cutting one byte below it is the short case tested
    // below.
    EXPECT_EQ(std::filesystem::file_size(folder / "ldat"), 256u);

    MT_CurveInterp_559 back;
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_EQ(back.Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    EXPECT_EQ(back.placement, tool->placement);
    for (int e = 0; e < 2; e++) {
        EXPECT_EQ(back.ends[e].point, tool->ends[e].point);
        EXPECT_EQ(back.ends[e].tangent, tool->ends[e].tangent);
    }

    std::filesystem::resize_file(folder / "ldat", 255);
    MT_CurveInterp_559 cut;
    in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    // Loading the 255-byte file answers 0, and the fields checked below keep their defaults: the
    // identity placement and the tangent (0,0,0,1).
    EXPECT_EQ(cut.Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(cut.placement, kglMatrix44());
    EXPECT_EQ(cut.ends[1].tangent, (kglVector4{0, 0, 0, 1}));
}

TEST_F(CurveInterpTest, SavedToolsRecomputeTheSameCurves)
{
    auto* plain = Start<MT_CurveInterp>();
    SetPoints(plain, kPicked);
    auto* ends = Start<MT_CurveInterp_559>();
    SetPoints(ends, kPicked);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 2u);
    for (int i = 0; i < 2; i++) {
        kglModelingTool* was = world.history[i];
        kglModelingTool* is = back.history[i];
        ASSERT_NE(is->resultLeaf, nullptr);
        // Each reloaded tool must produce the same control points as the one it was saved from.
        EXPECT_EQ(Points(is), Points(was));
    }
}

TEST_F(CurveInterpTest, APointThatIsNotANumberBuildsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (kglCurveInterpTool* tool : std::initializer_list<kglCurveInterpTool*>{
             Start<MT_CurveInterp>(), Start<MT_CurveInterp_463>(), Start<MT_CurveInterp_559>()}) {
        std::vector<kglVector4> points = kPicked;
        // A NaN coordinate makes every version build no curve at all.
        points[2].y = nan;
        SetPoints(tool, points);
        EXPECT_TRUE(Descs(tool).empty());
        points[2].y = 3;
        // The y coordinate is valid again, so here only the infinite w, the corner flag, keeps the
        // curve from being built.
        points[1].w = HUGE_VAL;
        SetPoints(tool, points);
        EXPECT_TRUE(Descs(tool).empty());
    }
}
