// The segment on a curve through the world: the frame at the base point, the segment turned by
// both angles, offset with its connector, symmetric, cutting the input, on a circle, the grip,
// the first move of the end point, the saved normal sign, and the faults it meets soundly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglNCurve.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHistory.h"
#include "scene/kglGroup.h"
#include "tools/curves/MT_Segm2T.h"
#include "tools/curves/MT_SegmentOnCurve.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"
#include "tools/curves/tests/kglToolDrawFixture.h"

namespace {

using Tool = MT_SegmentOnCurve;

// Fixture for the segment on a curve. Each test starts with a straight leaf from (0, 0, 0) to (10,
// 0, 0), so at any base point the tangent is +x.
class SegmentOnCurveTest : public CurveToolTest {
protected:
    void SetUp() override
    {
        CurveToolTest::SetUp();
        line = Segment({0, 0, 0, 1}, {10, 0, 0, 1});
    }

    // The tool on the leaf with its base point given near (5, 1, 0).
    Tool* OnCurve(kglLeaf* curve, kglVector4 base = {5, 1, 0, 1})
    {
        auto* tool = Start<Tool>();
        tool->params[Tool::CURVE].value = curve;
        // The curve is sent before the base, so the base point is placed on a curve that is
        // already set. Both sends must answer 1.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Tool::CURVE), 1);
        tool->p = base;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Tool::BASE), 1);
        return tool;
    }

    // Sets a double parameter as the page does and recomputes.
    static void Type(Tool* tool, int param, double value)
    {
        *static_cast<double*>(tool->params[param].value) = value;
        // The value is written through the parameter's own pointer before the change is sent, so
        // the tool recomputes from the new number.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, param), 1);
    }

    // The kernel's answer is used throughout as the number of curves in the result leaf.
    // ExpectLine and the loops below index only below it.
    static uint32_t Count(Tool* tool) { return uint32_t(tool->resultLeaf->SendKernel(13)); }

    static std::vector<kglVector4> Ends(Tool* tool, int i)
    {
        // Sample(..., 1) is used here for its first and last points only, which are the two ends
        // of curve i.
        return Sample(*reinterpret_cast<kglLKLD_NurbsCurveDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, i)), 1);
    }

    static void ExpectLine(Tool* tool, int i, const kglVector4& a, const kglVector4& b, double tol = 1e-6)
    {
        // This guards the index, so a missing curve fails instead of reading past the result.
        ASSERT_GT(Count(tool), uint32_t(i));
        std::vector<kglVector4> ends = Ends(tool, i);
        ExpectNear(ends.front(), a, tol);
        ExpectNear(ends.back(), b, tol);
    }

    kglLeaf* line = nullptr;
};

TEST_F(SegmentOnCurveTest, TheBasePointLandsOnTheCurveWithTheNormalAcrossIt)
{
    Tool* tool = OnCurve(line);
    // The pick (5, 1, 0) drops onto the line at (5, 0, 0), halfway along 0..10, so t is 0.5. The
    // normal lies across the tangent, at -y.
    ExpectNear(tool->p, {5, 0, 0}, 1e-6);
    ExpectNear(tool->n, {0, -1, 0}, 1e-6);
    ExpectNear(tool->tangent, {1, 0, 0}, 1e-6);
    EXPECT_NEAR(tool->t, 0.5, 1e-6);
    EXPECT_EQ(Count(tool), 0u);  // no length yet
    // Taking the line as input registers the tool as its one consumer.
    EXPECT_EQ(line->consumers.GetCount(), 1u);
    // A pick in the world comes into the curve's own coordinates.
    kglLeaf* lifted = Segment({0, 0, 0, 1}, {10, 0, 0, 1});
    lifted->matrix.Translate({0, 0, 5, 1});
    auto* picked = Start<Tool>();
    picked->params[Tool::CURVE].value = lifted;
    const kglVector4 world{3, -1, 5, 1};
    // The world pick (3, -1, 5) is brought into the leaf's frame, which is shifted by 5 in z, and
    // lands on the line at (3, 0, 0).
    ASSERT_EQ(picked->Send(MT_MSG_CHANGED, Tool::CURVE, &world), 1);
    ExpectNear(picked->p, {3, 0, 0}, 1e-6);
    kglMatrix44 global;
    picked->resultLeaf->GetGlobalMatrix(&global, 0);
    // The result leaf carries the input's shift, and element 14 of its global matrix holds the 5.
    EXPECT_EQ(global.m[14], 5);
}

TEST_F(SegmentOnCurveTest, LengthAnglesOffsetAndOptionsPlaceTheSegment)
{
    const struct {
        double length, a1, a2, offset;
        int symmetric, connector;
        kglVector4 from, to;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, {5, 0, 0, 1}, {6, 0, 0, 1}},
        {1, 90, 0, 0, 0, 0, {5, 0, 0, 1}, {5, -1, 0, 1}},
        {1, 270, 0, 0, 0, 0, {5, 0, 0, 1}, {5, 1, 0, 1}},
        {1, 90, 90, 0, 0, 0, {5, 0, 0, 1}, {5, 0, 1, 1}},
        {1, 0, 0, 2, 0, 1, {5, -2, 0, 1}, {6, -2, 0, 1}},
        {1, 0, 0, 0, 1, 0, {4, 0, 0, 1}, {6, 0, 0, 1}},
        {-1, 0, 0, 0, 0, 0, {5, 0, 0, 1}, {4, 0, 0, 1}},
    };
    // The frame at the base is tangent +x and normal -y. a1 90 turns the segment onto the normal,
    // (5, -1), and 270 turns it the other way, (5, 1). a2 90 lifts it out of the plane to +z.
    // Offset 2 moves it to y = -2, and the connector adds a second curve back to the base.
    // Symmetric spreads it over 4..6, and length -1 runs backwards to 4.
    for (const auto& c : cases) {
        Tool* tool = OnCurve(line);
        tool->options[Tool::SYMMETRIC] = c.symmetric;
        tool->options[Tool::CONNECTOR] = c.connector;
        tool->a1 = c.a1;
        tool->a2 = c.a2;
        tool->offset = c.offset;
        Type(tool, Tool::LENGTH, c.length);
        ExpectLine(tool, 0, c.from, c.to);
        EXPECT_EQ(Count(tool), c.connector ? 2u : 1u);
        if (c.connector)
            ExpectLine(tool, 1, {5, -2, 0, 1}, {5, 0, 0, 1});
        ExpectNear(tool->e, c.to, 1e-6);
    }
}

TEST_F(SegmentOnCurveTest, CuttingTheInputKeepsItsPartBeforeOrAfterTheBaseAndHidesIt)
{
    Tool* tool = OnCurve(line);
    Type(tool, Tool::LENGTH, 1);
    const struct {
        int choice;
        kglVector4 from, to;
    } cases[] = {{Tool::BEFORE_BASE, {0, 0, 0, 1}, {5, 0, 0, 1}}, {Tool::AFTER_BASE, {5, 0, 0, 1}, {10, 0, 0, 1}}};
    for (const auto& c : cases) {
        // All three cut choices are cleared first, so only the case's one is set.
        tool->cut[0] = tool->cut[1] = tool->cut[2] = 0;
        tool->cut[c.choice] = 1;
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::CUT), 1);
        // The kept part of the input becomes a second curve in the result, and the input leaf is
        // marked consumed.
        ASSERT_EQ(Count(tool), 2u);
        ExpectLine(tool, 1, c.from, c.to);
        EXPECT_TRUE(line->leafFlags & LEAF_FLAG_CONSUMED);
    }
    // Each cut change records the input as changed once, so two passes give two entries.
    EXPECT_EQ(server.changedLeaves, (std::vector<kglLeaf*>{line, line}));
    tool->cut[2] = 0;
    tool->cut[Tool::KEEP_CURVE] = 1;
    // Keeping the curve drops the piece and clears the consumed flag again.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::CUT), 1);
    EXPECT_EQ(Count(tool), 1u);
    EXPECT_FALSE(line->leafFlags & LEAF_FLAG_CONSUMED);
}

TEST_F(SegmentOnCurveTest, TheCurvesChainedAtTheKeptSideComeAlong)
{
    kglLeaf* corner = Segment({0, 0, 0, 1}, {10, 0, 0, 1});
    // A second curve is added to the same leaf, from (10, 0, 0) to (10, 5, 0). It is chained to
    // the first at the corner.
    auto* up = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(corner->SendKernel(LK_MSG_NEW_DESC, nullptr));
    up->mshPoints.Append({10, 0, 0, 1});
    up->mshPoints.Append({10, 5, 0, 1});
    for (double k : {0.0, 0.0, 1.0, 1.0})
        up->mshKnots.Append(k);
    up->nOrder = 2;
    Tool* tool = OnCurve(corner, {2, 1, 0, 1});
    tool->cut[0] = 0;
    tool->cut[Tool::AFTER_BASE] = 1;
    Type(tool, Tool::LENGTH, 1);
    // The result holds three curves: the segment, the part from the base (2, 0, 0) to 10, and the
    // chained curve that follows from the kept end.
    ASSERT_EQ(Count(tool), 3u);
    ExpectLine(tool, 1, {2, 0, 0, 1}, {10, 0, 0, 1});
    ExpectLine(tool, 2, {10, 0, 0, 1}, {10, 5, 0, 1});
    // Before the base nothing is chained; a base at the start leaves no piece.
    tool->cut[Tool::AFTER_BASE] = 0;
    tool->cut[Tool::BEFORE_BASE] = 1;
    Type(tool, Tool::T, 0);
    // With t 0 the base is the curve's start, so nothing lies before it. The chained curve is not
    // taken on this side either, which leaves only the segment.
    EXPECT_EQ(Count(tool), 1u);
}

TEST_F(SegmentOnCurveTest, OnACircleTheNormalPointsOutOfItsTurn)
{
    kglLeaf* circle = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(circle);
    kglNCurve shape;
    ASSERT_TRUE(shape.SetCircle({0, 0, 0, 1}, 2));
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(circle->SendKernel(LK_MSG_NEW_DESC, nullptr));
    ASSERT_TRUE(shape.GetCurveDesc(desc));
    // The circle has radius 2 around the origin. The pick (0, 3, 0) lands on (0, 2, 0), and a1 90
    // turns the length 1 segment onto the outward normal, ending at (0, 3, 0).
    Tool* tool = OnCurve(circle, {0, 3, 0, 1});
    tool->a1 = 90;
    Type(tool, Tool::LENGTH, 1);
    ExpectNear(tool->e, {0, 3, 0}, 2e-3);
    ExpectNear(tool->p, {0, 2, 0}, 2e-3);
}

TEST_F(SegmentOnCurveTest, DraggingTheGripTurnsTheFirstAngleOnly)
{
    Tool* tool = OnCurve(line);
    tool->a2 = 30;
    tool->offset = 0.5;
    Type(tool, Tool::LENGTH, 2);
    const kglVector4 start = tool->s;
    tool->h = tool->s + kglVector4{0, -3, 0, 1};
    // A grip pulled straight along -y, the normal direction, reads as a1 90. The second angle, the
    // length and the start stay as they were.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::GRIP), 1);
    EXPECT_NEAR(tool->a1, 90, 1e-9);
    EXPECT_EQ(tool->a2, 30);
    EXPECT_EQ(tool->length, 2);
    ExpectNear(tool->s, start, 1e-12);
    // The direction (-1, 1) lies between -x (180) and +y (270) when measured from the tangent
    // toward the normal, at 225.
    tool->h = tool->s + kglVector4{-1, 1, 0, 1};
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::GRIP), 1);
    EXPECT_NEAR(tool->a1, 225, 1e-9);
}

TEST_F(SegmentOnCurveTest, TheFirstMoveOfTheEndTakesTheNearerLineAndLaterMovesFollowIt)
{
    const struct {
        kglVector4 dragged;
        double a1, length;
        kglVector4 end;
    } cases[] = {
        {{5.2, 3, 0, 1}, 270, 3, {5, 3, 0, 1}},  // nearer the normal: the segment turns onto it
        {{8, 0.5, 0, 1}, 0, 3, {8, 0, 0, 1}},    // nearer the tangent: it keeps its direction
    };
    for (const auto& c : cases) {
        Tool* tool = OnCurve(line);
        Type(tool, Tool::LENGTH, 1);
        tool->e = c.dragged;
        // The first drag picks the nearer of the normal line and the tangent line through the
        // base. (5.2, 3) projects onto the normal as (5, 3), with a1 270 and length 3. (8, 0.5)
        // projects onto the tangent as (8, 0), with a1 0 and length 3.
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::END), 1);
        EXPECT_EQ(tool->a1, c.a1);
        EXPECT_NEAR(tool->length, c.length, 1e-9);
        ExpectLine(tool, 0, {5, 0, 0, 1}, c.end);
        // Afterwards the end slides along the segment's line, the length signed.
        tool->e = tool->s - (c.end - tool->s) + kglVector4{0, 0, 1, 1};
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::END), 1);
        EXPECT_NEAR(tool->length, -c.length, 1e-9);
        ExpectNear(tool->e, tool->s - (c.end - tool->s), 1e-9);
    }
}

TEST_F(SegmentOnCurveTest, TheStartSlidesAlongTheNormalAndSetsTheOffset)
{
    Tool* tool = OnCurve(line);
    Type(tool, Tool::LENGTH, 1);
    tool->s = {7, 3, 0, 1};
    // The start is projected onto the normal through the base, so its x of 7 is ignored. y = 3
    // against the normal -y gives offset -3, and the segment then runs (5, 3) to (6, 3).
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::START), 1);
    EXPECT_NEAR(tool->offset, -3, 1e-9);
    ExpectLine(tool, 0, {5, 3, 0, 1}, {6, 3, 0, 1});
}

TEST_F(SegmentOnCurveTest, TheNormalSignIsSavedAsEightBytesAndReadBack)
{
    Tool* tool = OnCurve(line);
    Type(tool, Tool::LENGTH, 1);
    tool->sign = -1;
    const std::u16string path = kglWide(folder / "sign");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    EXPECT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    // The saved data is one double, the sign, and nothing more.
    EXPECT_EQ(std::filesystem::file_size(folder / "sign"), 8u);
    Tool* other = Start<Tool>();
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(other->Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    EXPECT_EQ(other->sign, -1);

    // SaveAndLoad also restores the input line, so the tool is found by having its curve set.
    ASSERT_EQ(SaveAndLoad(), 1);
    Tool* loaded = nullptr;
    for (uint32_t i = 0; i < back.history.GetCount(); i++)
        if (auto* found = dynamic_cast<Tool*>(back.history[i]); found && found->params[Tool::CURVE].value)
            loaded = found;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->sign, -1);
    // The reference is taken again: the normal turns to the saved side.
    ExpectNear(loaded->n, {0, 1, 0}, 1e-6);
    ExpectLine(loaded, 0, {5, 0, 0, 1}, {6, 0, 0, 1});
}

TEST_F(SegmentOnCurveTest, TheNormalKeepsItsSideThroughAnInflection)
{
    // This is a cubic with control points alternating above and below the axis, so its turn
    // changes direction along the way.
    kglLeaf* wave = Curve({{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -2, 0, 1}, {3, 0, 0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}, 4);
    Tool* tool = OnCurve(wave, {0.5, 1, 0, 1});
    const kglVector4 first = tool->n;
    // Past the inflection, sign becomes -1. That keeps the normal on the side it started on, which
    // shows as a positive dot product with the first normal.
    Type(tool, Tool::T, 0.9);
    EXPECT_EQ(tool->sign, -1);
    EXPECT_GT(kglVec3Dot(tool->n, first), 0);
}

TEST_F(SegmentOnCurveTest, SnapPointsAreTheEndsTheMiddlesAndTheMirroredEnd)
{
    Tool* tool = OnCurve(line);
    tool->offset = 2;
    Type(tool, Tool::LENGTH, 2);
    kglFastMesh<kglVector4> snaps;
    // With offset 2 and length 2, the start is (5, -2) and the end (7, -2). The seven snaps, in
    // order, are the end, the base, the start, the connector's middle, the segment's middle, the
    // middle toward the mirrored end, and the mirrored end (3, -2).
    EXPECT_EQ(tool->Send(MT_MSG_SNAP_POINTS, &snaps), 7);
    const kglVector4 expected[] = {{7, -2, 0}, {5, 0, 0}, {5, -2, 0}, {5, -1, 0}, {6, -2, 0}, {4, -2, 0}, {3, -2, 0}};
    for (int i = 0; i < 7; i++)
        ExpectNear(snaps[uint32_t(i)], expected[i], 1e-6);
}

TEST_F(SegmentOnCurveTest, FaultsGiveAnEmptyResultAndLoseNothing)
{
    // Its own result as the input counts as none.
    Tool* tool = OnCurve(line);
    Type(tool, Tool::LENGTH, 1);
    // The tool's own result leaf is given as its input. It is dropped back to null, and the result
    // gains no consumer, so no cycle forms.
    tool->params[Tool::CURVE].value = tool->resultLeaf;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Tool::CURVE), 1);
    EXPECT_EQ(tool->params[Tool::CURVE].value, nullptr);
    EXPECT_EQ(tool->resultLeaf->consumers.GetCount(), 0u);
    EXPECT_EQ(Count(tool), 0u);
    // Values that are not finite give no segment, never points that are not numbers.
    for (int param : {Tool::LENGTH, Tool::ANGLE1, Tool::OFFSET, Tool::T}) {
        Tool* typed = OnCurve(line);
        Type(typed, Tool::LENGTH, 1);
        Type(typed, param, std::numeric_limits<double>::quiet_NaN());
        // A NaN may leave no curves at all, but every end of any curve that remains must be
        // finite.
        for (uint32_t i = 0; i < Count(typed); i++)
            for (const kglVector4& end : Ends(typed, int(i)))
                EXPECT_TRUE(kglFinite3(end));
    }
    // A deleted input is let go.
    Tool* deleted = OnCurve(line);
    Type(deleted, Tool::LENGTH, 1);
    // The deleted-input message answers 0, clears the curve slot and empties the result.
    EXPECT_EQ(deleted->Send(MT_MSG_INPUT_DELETED, line), 0);
    EXPECT_EQ(deleted->params[Tool::CURVE].value, nullptr);
    EXPECT_EQ(Count(deleted), 0u);
    // A sign that is not one is refused.
    const std::u16string path = kglWide(folder / "half");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    const double half = 0.5;
    EXPECT_EQ(kglWriteToolDoubles(out, &half, 1), 1);
    kglStreamClose(out);
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    // A stored sign of 0.5 is refused: the load answers 0 and the sign keeps its value of 1.
    EXPECT_EQ(deleted->Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(deleted->sign, 1);
}

TEST_F(SegmentOnCurveTest, SegmentsOnAndBetweenCurvesNameTheirLeavesOnTheSegmentsCounter)
{
    // The loader answers "Segment" for id 19050. The two tool kinds then number their result
    // leaves on one counter, #1 and #2.
    kglSetTextLoader([](uint32_t id) { return id == 19050 ? u"Segment" : kglCurveTestTexts(id); });
    kglModelingTool* tools[] = {Start<Tool>(), Start<MT_Segm2T>()};
    EXPECT_EQ(std::u16string(tools[0]->resultLeaf->name.GetBuffer()), u"Segment #1");
    EXPECT_EQ(std::u16string(tools[1]->resultLeaf->name.GetBuffer()), u"Segment #2");
}

class SegmentOnCurveDrawTest : public kglToolDrawFixture<SegmentOnCurveTest> {};

TEST_F(SegmentOnCurveDrawTest, TheOffsetLineComesFirstThenTheEndTheGripTheBaseAndTheStart)
{
    Tool* tool = OnCurve(line);
    tool->offset = 1;
    Type(tool, Tool::LENGTH, 1);
    const std::vector<std::vector<uintptr_t>> expected = {
        {}, Handle(tool, Tool::END), Handle(tool, Tool::GRIP), Handle(tool, Tool::BASE), Handle(tool, Tool::START)};
    EXPECT_EQ(DrawnNames(tool), expected);
    Type(tool, Tool::OFFSET, 0);
    // With offset 0 there is one fewer entry, four instead of five.
    EXPECT_EQ(DrawnNames(tool).size(), 4u);
    // The tangent segment's two picks.
    auto* tangent = Start<MT_Segm2T>();
    EXPECT_EQ(DrawnNames(tangent), (std::vector<std::vector<uintptr_t>>{Handle(tangent, MT_Segm2T::P_PICK),
                                                                        Handle(tangent, MT_Segm2T::Q_PICK)}));
}

TEST_F(SegmentOnCurveDrawTest, EveryHandleIsAnsweredWithThePointsItHas)
{
    Tool* tool = OnCurve(line);
    tool->offset = 1;
    Type(tool, Tool::LENGTH, 1);
    auto* tangent = Start<MT_Segm2T>();
    tangent->q = {1, 2, 3, 1};
    const kglVector4 unset{9, 9, 9, 1};
    const struct {
        kglModelingTool* tool;
        uint32_t param;
        kglVector4 position;
    } cases[] = {
        {tool, Tool::END, {6, -1, 0, 1}},  {tool, Tool::BASE, {5, 0, 0, 1}},
        {tool, Tool::START, {5, -1, 0, 1}}, {tool, Tool::GRIP, unset},
        {tangent, MT_Segm2T::Q_PICK, {1, 2, 3, 1}}, {tangent, MT_Segm2T::TRIM, unset},
    };
    for (const auto& c : cases) {
        // The hit record is built around c.param, so the tool is asked for the point of that one
        // parameter.
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, c.param};
        kglHitRecord hit(words, display);
        kglVector4 position = unset;
        // GRIP and TRIM answer 1 but leave the position untouched, so it stays at unset. Every
        // parameter answers 0 when no position pointer is passed.
        EXPECT_EQ(c.tool->Send(MT_MSG_GET_POINT, &hit, &position), 1) << c.param;
        ExpectNear(position, c.position, 1e-6);
        EXPECT_EQ(c.tool->Send(MT_MSG_GET_POINT, &hit, 0), 0);
    }
}

TEST(ApproxNCurveOnce, ApproximatesWithinTheToleranceOrLeavesTheCurveEmpty)
{
    kglNCurve circle;
    ASSERT_TRUE(circle.SetCircle({0, 0, 0, 1}, 2));
    // A circle built with SetCircle is approximated by a non-rational curve. Twenty-one even
    // samples across its domain must each lie within 0.001 of radius 2.
    ASSERT_EQ(kglApproxNCurveOnce(circle, 0.001, 2), 1);
    EXPECT_FALSE(circle.IsRational());
    double t0 = 0, t1 = 0;
    circle.GetDomain(&t0, &t1);
    for (int i = 0; i <= 20; i++) {
        double at[3], d1[3], d2[3];
        ASSERT_TRUE(circle.Evaluate(t0 + (t1 - t0) * i / 20, at, d1, d2));
        EXPECT_NEAR(std::hypot(at[0], at[1]), 2, 0.001);
    }
    // A zero tolerance answers 0 and leaves the curve invalid.
    EXPECT_EQ(kglApproxNCurveOnce(circle, 0, 2), 0);
    EXPECT_FALSE(circle.IsValid());
}

}  // namespace
