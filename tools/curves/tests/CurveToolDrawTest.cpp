// Handles as the views see them: drawn only while the page runs the tool, named (1, tool, leaf,
// parameter, item), feedback without names, and the positions answered for handle hits.
#include <gtest/gtest.h>

#include "scene/draw/kglHitRecord.h"
#include "tools/curves/MT_ArcTan.h"
#include "tools/curves/MT_Circle.h"
#include "tools/curves/MT_CurveInterp.h"
#include "tools/curves/MT_Rect.h"
#include "tools/curves/MT_RegPolyHelix.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"
#include "tools/curves/tests/kglToolDrawFixture.h"

namespace {

using CurveToolDrawTest = kglToolDrawFixture<CurveToolTest>;

}  // namespace

TEST_F(CurveToolDrawTest, HandlesCarryTheirParameterAndOnlyWhileThePageRunsTheTool)
{
    auto* rect = Start<MT_RectDiag>();
    std::vector<std::vector<uintptr_t>> expected;
    for (uintptr_t param : {0, 1, 4, 5, 6, 7})
        expected.push_back(Handle(rect, param));
    EXPECT_EQ(DrawnNames(rect), expected);
    server.handles = 0;
    EXPECT_TRUE(DrawnNames(rect).empty());
}

// The polygon's line to its vertex is feedback; its circle (drawn by the display itself) is the
// vertex handle.
TEST_F(CurveToolDrawTest, FeedbackIsDrawnWithoutNames)
{
    auto* polygon = Start<MT_RegPoly>();
    EXPECT_EQ(DrawnNames(polygon), (std::vector<std::vector<uintptr_t>>{{}}));
    std::vector<uintptr_t> pushed;
    for (const kglLX_Record& r : display.Records())
        if (r.op == kglLX_RecordOp::PushName)
            pushed.push_back(r.name);
    EXPECT_EQ(pushed, Handle(polygon, MT_RegPoly::VERTEX));
}

TEST_F(CurveToolDrawTest, AngleAndRadiusHandlesOfTheCircle)
{
    auto* circle = Start<MT_Circle>();
    std::vector<std::vector<uintptr_t>> expected = {Handle(circle, MT_Circle::START_HANDLE),
                                                    Handle(circle, MT_Circle::END_HANDLE),
                                                    Handle(circle, MT_Circle::RADIUS_HANDLE)};
    EXPECT_EQ(DrawnNames(circle), expected);
}

TEST_F(CurveToolDrawTest, HitsOnHandlesAnswerTheirPositions)
{
    auto* circle = Start<MT_Circle3p>();
    circle->points[0] = {1, 0, 0, 1};
    circle->points[1] = {0, 1, 0, 1};
    circle->points[2] = {-1, 0, 0, 1};
    circle->Send(MT_MSG_CHANGED, -1);
    const struct {
        uint32_t param;
        kglVector4 given;
        intptr_t answer;
        kglVector4 position;
    } cases[] = {
        {MT_Circle3p::B, {9, 9, 9, 1}, 1, {0, 1, 0, 1}},
        // An angle handle answers the foot of the given point on the line through it.
        {MT_Circle3p::START_HANDLE, {2, 5, 0, 1}, 1, {2, 0, 0, 1}},
        {MT_Circle3p::RADIUS, {9, 9, 9, 1}, 0, {9, 9, 9, 1}},
    };
    for (const auto& c : cases) {
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, c.param};
        kglHitRecord hit(words, display);
        kglVector4 position = c.given;
        EXPECT_EQ(circle->Send(MT_MSG_GET_POINT, &hit, &position), c.answer) << c.param;
        ExpectNear(position, c.position);
    }
    EXPECT_EQ(circle->Send(MT_MSG_GET_POINT, 0, 0), 0);
}

TEST_F(CurveToolDrawTest, InterpolatedPointsAndTangentHandlesCarryTheirNames)
{
    auto* tool = Start<MT_CurveInterp_559>();
    for (kglVector4 p : {kglVector4{0, 0, 0, 1}, kglVector4{1, 2, 0, 1}, kglVector4{3, 3, 0, 1}})
        tool->points.Append(p);
    tool->Send(MT_MSG_CHANGED, kglCurveInterpTool::POINTS);
    kglInterpEnd& start = tool->ends[0];
    start.condition[0] = 0;
    start.condition[1] = 1;
    start.angle = 90;
    start.length = 10;
    tool->Send(MT_MSG_CHANGED, MT_CurveInterp_559::START + MT_CurveInterp_559::ANGLE);
    // The polygon and the start's tangent line without names, then the points and the handle.
    std::vector<std::vector<uintptr_t>> expected = {{}, {}};
    for (uintptr_t i = 0; i < 3; i++) {
        std::vector<uintptr_t> point = Handle(tool, kglCurveInterpTool::POINTS);
        point.back() = i;
        expected.push_back(point);
    }
    expected.push_back(Handle(tool, MT_CurveInterp_559::START + MT_CurveInterp_559::HANDLE));
    EXPECT_EQ(DrawnNames(tool), expected);

    const uint32_t pointWords[] = {5, 0, 0, 1, 0, 0, kglCurveInterpTool::POINTS, 2};
    const uint32_t handleWords[] = {5, 0, 0, 1, 0, 0, MT_CurveInterp_559::START + MT_CurveInterp_559::HANDLE, 0};
    kglVector4 position;
    kglHitRecord pointHit(pointWords, display), handleHit(handleWords, display);
    ASSERT_EQ(tool->Send(MT_MSG_GET_POINT, &pointHit, &position), 1);
    ExpectNear(position, {3, 3, 0});
    ASSERT_EQ(tool->Send(MT_MSG_GET_POINT, &handleHit, &position), 1);
    ExpectNear(position, {0, 10, 0});
}

// The tangent arc and the fillet circle answer every position question with a hit given; only a
// hit on one of their two pick points copies a point.
TEST_F(CurveToolDrawTest, TangentArcToolsAnswerEveryHitAndCopyOnlyTheirPickPoints)
{
    auto* arc = Start<MT_ArcT2P>();
    arc->s = {1, 2, 3, 1};
    auto* fillet = Start<MT_CircleRacc2Tan>();
    fillet->p3 = {4, 5, 6, 1};
    const struct {
        kglModelingTool* tool;
        uint32_t param;
        kglVector4 position;
    } cases[] = {
        {arc, MT_ArcT2P::S, {1, 2, 3, 1}},
        {arc, MT_ArcT2P::RADIUS, {9, 9, 9, 1}},
        {fillet, MT_CircleRacc2Tan::P3, {4, 5, 6, 1}},
        {fillet, MT_CircleRacc2Tan::RADIUS, {9, 9, 9, 1}},
    };
    for (const auto& c : cases) {
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, c.param};
        kglHitRecord hit(words, display);
        kglVector4 position{9, 9, 9, 1};
        EXPECT_EQ(c.tool->Send(MT_MSG_GET_POINT, &hit, &position), 1) << c.param;
        ExpectNear(position, c.position);
    }
    EXPECT_EQ(arc->Send(MT_MSG_GET_POINT, 0, 0), 0);
}
