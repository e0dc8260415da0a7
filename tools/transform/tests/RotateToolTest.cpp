// The rotate tool: the swept angle of ring drags, typed angles about the frame axes for objects
// and points, clamping and angle snapping, and typed values that are no numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/transform/MT_Rotate.h"
#include "tools/transform/tests/kglStartedTools.h"

namespace {

using RotateToolTest = StartedToolsTest<MT_Rotate>;

}  // namespace

// A drag on the Z ring from (1, 0, 0) about the pivot at the origin, through the points given.
TEST_F(RotateToolTest, DragSweepsTheAngleAboutTheRingAxis)
{
    // Angles are swept counterclockwise from the start point and kept within 0 to 360. So (0, -1)
    // reads as 270, not -90; going on to (1, 0) after (0, 1) returns to 0; and (-2, 0) gives 180
    // whatever its distance from the pivot.
    const struct {
        const char* name;
        std::vector<kglVector4> through;
        double angle;
    } cases[] = {
        {"a quarter turn", {{0, 1, 0, 1}}, 90},
        {"three quarters", {{0, -1, 0, 1}}, 270},
        {"back to the start", {{0, 1, 0, 1}, {1, 0, 0, 1}}, 0},
        {"half a turn", {{-2, 0, 0, 1}}, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
        Select({leaf});
        MT_Rotate* tool = StartTool();
        ExpectNear(tool->worldPivot, {0, 0, 0, 1});
        // Picking the Z ring also switches the axis choice to AXIS_Z.
        tool->Send(MT_MSG_HANDLE_PICKED, MT_Rotate::RING_Z);
        EXPECT_EQ(kglChoiceOption(MT_Rotate::axisChoice, 5), MT_Rotate::AXIS_Z);
        const kglPickRay down = RayAt(1, 0);
        tool->Send(MT_MSG_MOUSE_DOWN, &down);
        for (const kglVector4& p : c.through) {
            const kglPickRay move = RayAt(p.x, p.y);
            tool->Send(MT_MSG_MOUSE_MOVE, &move);
        }
        EXPECT_NEAR(tool->angle, c.angle, 1e-9);
        const kglPickRay up = RayAt(c.through.back().x, c.through.back().y);
        tool->Send(MT_MSG_MOUSE_UP, &up);
        // On mouse up, the end at (1, 0, 0) is turned to (cos a, sin a, 0); for a = 90 degrees,
        // that is (0, 1, 0).
        const double a = c.angle * kglDegToRad;
        ExpectNear(WorldPoint(leaf, 1), {std::cos(a), std::sin(a), 0, 1});
        // The restart makes the new placement the start of the next drag.
        EXPECT_EQ(tool->angle, 0);
        EXPECT_EQ(tool->dragMode, kglHandleNone);
        tool->Send(MT_MSG_END);
    }
}

TEST_F(RotateToolTest, DraggedAnglesSnapToTheAngleStep)
{
    // With a 15-degree step, a drag to 37 degrees lands on 30, since 37 / 15 is about 2.47.
    world.snap.flags |= SNAP_STEP_A;
    world.snap.stepA = 15;
    Select({Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}})});
    MT_Rotate* tool = StartTool();
    tool->Send(MT_MSG_HANDLE_PICKED, MT_Rotate::RING_Z);
    const kglPickRay down = RayAt(1, 0), move = RayAt(std::cos(37 * kglDegToRad), std::sin(37 * kglDegToRad));
    tool->Send(MT_MSG_MOUSE_DOWN, &down);
    tool->Send(MT_MSG_MOUSE_MOVE, &move);
    EXPECT_NEAR(tool->angle, 30, 1e-9);
}

// A typed 90 degrees about the pivot at the origin turns the point (1, 0, 0), whether the
// object or its selected points turn.
TEST_F(RotateToolTest, TypedAngleTurnsAboutTheChosenAxis)
{
    // About Z, 90 degrees takes (1, 0, 0) to (0, 1, 0). About AXIS_Y it takes the point to (0, 0,
    // 1), which is a turn about -Y. About X the point lies on the axis and stays put. The points
    // value is handed to the server, so the same turns are checked for the points selected by
    // SelectAllPoints.
    const struct {
        const char* name;
        int points;
        int32_t axis;
        kglVector4 expected;
    } cases[] = {
        {"objects about Z", 0, MT_Rotate::AXIS_Z, {0, 1, 0, 1}},
        {"objects about -Y", 0, MT_Rotate::AXIS_Y, {0, 0, 1, 1}},
        {"objects about X", 0, MT_Rotate::AXIS_X, {1, 0, 0, 1}},
        {"points about Z", 1, MT_Rotate::AXIS_Z, {0, 1, 0, 1}},
        {"points about -Y", 1, MT_Rotate::AXIS_Y, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
        SelectAllPoints(leaf);
        server.points = c.points;
        Select({leaf});
        MT_Rotate* tool = StartTool();
        kglSelectChoiceOption(MT_Rotate::axisChoice, 5, c.axis);
        tool->Send(MT_MSG_CHANGED, MT_Rotate::AXIS_CHOICE);
        ExpectNear(WorldPoint(leaf, 1), {1, 0, 0, 1});  // no angle yet: nothing turns
        tool->angle = 90;
        tool->Send(MT_MSG_CHANGED, MT_Rotate::ANGLE);
        ExpectNear(WorldPoint(leaf, 1), c.expected);
        // After a typed angle, the tool reports dimmed as 1.
        EXPECT_EQ(tool->dimmed, 1);
        tool->Send(MT_MSG_END);
    }
}

TEST_F(RotateToolTest, ChangingTheAxisTurnsByTheAngleAboutTheNewOne)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Rotate* tool = StartTool();
    kglSelectChoiceOption(MT_Rotate::axisChoice, 5, MT_Rotate::AXIS_Z);
    tool->Send(MT_MSG_CHANGED, MT_Rotate::AXIS_CHOICE);
    // The 30 degrees typed about Z are applied about Y once the choice changes, replacing the Z
    // turn. The point (1, 0, 0) ends at (cos 30, 0, sin 30), about (0.866, 0, 0.5).
    tool->angle = 30;
    tool->Send(MT_MSG_CHANGED, MT_Rotate::ANGLE);
    kglSelectChoiceOption(MT_Rotate::axisChoice, 5, MT_Rotate::AXIS_Y);
    tool->Send(MT_MSG_CHANGED, MT_Rotate::AXIS_CHOICE);
    const double a = 30 * kglDegToRad;
    ExpectNear(WorldPoint(leaf, 1), {std::cos(a), 0, std::sin(a), 1});
}

TEST_F(RotateToolTest, TypedAnglesAreClampedToAFullTurn)
{
    // Typed angles beyond a full turn are cut to 360 or -360, and 45 is kept as typed.
    const struct {
        double typed, kept;
    } cases[] = {{400, 360}, {-400, -360}, {45, 45}};
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Rotate* tool = StartTool();
    kglSelectChoiceOption(MT_Rotate::axisChoice, 5, MT_Rotate::AXIS_Z);
    tool->Send(MT_MSG_CHANGED, MT_Rotate::AXIS_CHOICE);
    for (const auto& c : cases) {
        tool->angle = c.typed;
        tool->Send(MT_MSG_CHANGED, MT_Rotate::ANGLE);
        EXPECT_EQ(tool->angle, c.kept) << c.typed;
    }
}

TEST_F(RotateToolTest, TypedValuesThatAreNoNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Rotate* tool = StartTool();
    kglSelectChoiceOption(MT_Rotate::axisChoice, 5, MT_Rotate::AXIS_Z);
    tool->Send(MT_MSG_CHANGED, MT_Rotate::AXIS_CHOICE);
    tool->angle = 10;
    tool->Send(MT_MSG_CHANGED, MT_Rotate::ANGLE);
    // NaN and both infinities are refused for each field. The angle keeps 10, the pivot returns to
    // the origin, and the axis, changed through MT_MSG_CHANGING, returns to (0, 0, 1).
    for (double bad : {nan, inf, -inf}) {
        tool->angle = bad;
        tool->Send(MT_MSG_CHANGED, MT_Rotate::ANGLE);
        EXPECT_EQ(tool->angle, 10);
        tool->pivot = {bad, 0, 0, 1};
        tool->Send(MT_MSG_CHANGED, MT_Rotate::PIVOT);
        ExpectNear(tool->pivot, {0, 0, 0, 1});
        tool->axis = {0, bad, 0, 1};
        tool->Send(MT_MSG_CHANGING, MT_Rotate::AXIS);
        ExpectNear(tool->axis, {0, 0, 1, 1});
    }
    // The 10-degree turn from before stays applied, so the end sits at (cos 10, sin 10, 0).
    const double a = 10 * kglDegToRad;
    ExpectNear(WorldPoint(leaf, 1), {std::cos(a), std::sin(a), 0, 1});
}
