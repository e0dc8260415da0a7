// The scale tool: factors of drags and typed values with their floors and snapping, per-axis
// scaling of control points against uniform scaling of groups, the axis switches and keys, and
// typed values that are no numbers.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "tools/transform/MT_Scale.h"
#include "tools/transform/tests/kglStartedTools.h"

namespace {

// Each test starts MT_Scale on a selection through StartedToolsTest's StartTool.
class ScaleToolTest : public StartedToolsTest<MT_Scale> {
protected:
    // A scale tool on the selection, its pivot typed at the origin.
    MT_Scale* StartAtOrigin()
    {
        MT_Scale* tool = StartTool();
        tool->pivot = {0, 0, 0, 1};
        // The pivot is typed and sent as a change, so the drag factors below are measured from the
        // origin.
        tool->Send(MT_MSG_CHANGED, MT_Scale::PIVOT);
        return tool;
    }
    // Picks the handle and drags it along rays down the z axis from one x to the other.
    static void Drag(MT_Scale* tool, int32_t handle, double x0, double x1, bool release = true)
    {
        // RayAt(x, 0) casts down z through x, so the distance from the origin pivot is |x|.
        // Passing release as false leaves the tool mid-drag, so its factor can be read.
        const kglPickRay down = RayAt(x0, 0), move = RayAt(x1, 0);
        tool->Send(MT_MSG_HANDLE_PICKED, handle);
        tool->Send(MT_MSG_MOUSE_DOWN, &down);
        tool->Send(MT_MSG_MOUSE_MOVE, &move);
        if (release)
            tool->Send(MT_MSG_MOUSE_UP, &move);
    }
};

}  // namespace

TEST_F(ScaleToolTest, DragFactorIsTheRatioOfDistancesFromThePivot)
{
    const struct {
        const char* name;
        double from, to, factor;
    } cases[] = {
        {"2 to 3 units", 2, 3, 1.5},
        {"a start within 0.001", 0.0005, 1, 1000},
        {"crossing the pivot does not mirror", 2, -4, 2},
        {"onto the pivot", 2, 0, 0.001},
    };
    // The factor is |to| / |from|, with the start distance floored at 0.001 and the factor floored
    // at 0.001. So 3 / 2 = 1.5, and 1 / 0.001 = 1000 rather than 2000. Crossing gives |−4| / 2 =
    // 2, not −2, and landing on the pivot gives 0.001.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh curve, since the previous tool has already scaled the last one.
        Select({Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}})});
        MT_Scale* tool = StartAtOrigin();
        Drag(tool, MT_Scale::ARROW_X, c.from, c.to, false);
        EXPECT_NEAR(tool->factor, c.factor, 1e-9);
        tool->Send(MT_MSG_END);
    }
}

TEST_F(ScaleToolTest, TypedFactorsKeepTheirFloorAndSnapToTheStep)
{
    const struct {
        const char* name;
        bool snapping;
        double step, typed, kept;
    } cases[] = {
        {"zero", false, 0.1, 0, 0.001},
        {"negative", false, 0.1, -3, 0.001},
        {"step 0.25", true, 0.25, 1.3, 1.25},
        {"step below 0.001", true, 0.0005, 1.3, 1.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.snap.flags = c.snapping ? SNAP_STEP_B : 0;
        world.snap.stepB = c.step;
        kglLeaf* leaf = Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}});
        Select({leaf});
        MT_Scale* tool = StartAtOrigin();
        // Typed factors of 0 or −3 fall to 0.001. With step snapping, 1.3 snaps to 1.25, a
        // multiple of 0.25, while a step under 0.001 is not applied and 1.3 stays.
        tool->factor = c.typed;
        tool->Send(MT_MSG_CHANGED, MT_Scale::FACTOR);
        EXPECT_NEAR(tool->factor, c.kept, 1e-12);
        // The point (1, 1, 1), scaled about the origin, lands at the kept factor on every axis.
        ExpectNear(WorldPoint(leaf, 0), {c.kept, c.kept, c.kept, 1});
        EXPECT_EQ(tool->dimmed, 1);
        tool->Send(MT_MSG_END);
    }
}

// The X arrow scales a directly edited curve's points along X only, and a group holding the
// curve uniformly through its placement.
TEST_F(ScaleToolTest, ArrowScalesPointsAlongItsAxisAndGroupsUniformly)
{
    kglLeaf* free = Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}});
    Select({free});
    MT_Scale* tool = StartAtOrigin();
    // Moving the X arrow from 1 to 2 gives factor 2 on x of the mesh points only, and the
    // placement stays the identity matrix.
    Drag(tool, MT_Scale::ARROW_X, 1, 2);
    ExpectNear(Desc(free).mshPoints[0], {2, 1, 1, 1});
    EXPECT_EQ(free->matrix, kglMatrix44());
    tool->Send(MT_MSG_END);

    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    kglLeaf* held = Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}}, {0, 0, 0, 1}, group);
    Select({group});
    tool = StartAtOrigin();
    Drag(tool, MT_Scale::ARROW_X, 1, 2);
    // The group is scaled through its placement on all axes: the held curve's world point doubles
    // while its mesh points stay.
    ExpectNear(WorldPoint(held, 0), {2, 2, 2, 1});
    ExpectNear(Desc(held).mshPoints[0], {1, 1, 1, 1});
}

// Free curves placed alike and apart each scale in their own space, a group among them in its
// placement; a curve the tool is told was deleted is no longer written.
TEST_F(ScaleToolTest, TypedFactorsScaleEveryFreeCurveInItsOwnSpaceUntilOneIsDeleted)
{
    kglLeaf* first = Curve({{1, 1, 1, 1}, {2, 0, 0, 1}});
    kglLeaf* second = Curve({{1, 1, 1, 1}, {2, 0, 0, 1}});
    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    kglLeaf* held = Curve({{1, 1, 1, 1}, {2, 0, 0, 1}}, {0, 0, 0, 1}, group);
    kglLeaf* placed = Curve({{1, 1, 1, 1}, {2, 0, 0, 1}}, {5, 0, 0, 1});
    Select({first, group, second, placed});
    MT_Scale* tool = StartAtOrigin();
    tool->factor = 2;
    tool->Send(MT_MSG_CHANGED, MT_Scale::FACTOR);
    for (kglLeaf* leaf : {first, second, held})
        ExpectNear(WorldPoint(leaf, 0), {2, 2, 2, 1});
    // The placed curve's world ends, (6, 1, 1) and (7, 0, 0), double about the origin pivot to
    // (12, 2, 2) and (14, 0, 0).
    ExpectNear(WorldPoint(placed, 0), {12, 2, 2, 1});
    ExpectNear(WorldPoint(placed, 1), {14, 0, 0, 1});

    // Once second is reported deleted, factor 3 rewrites the others from their starting state. (1,
    // 1, 1) goes to (3, 3, 3) rather than 2 × 3, and (6, 1, 1) goes to (18, 3, 3). Second keeps
    // its factor-2 result.
    tool->Send(MT_MSG_INPUT_DELETED, static_cast<kglNode*>(second));
    tool->factor = 3;
    tool->Send(MT_MSG_CHANGED, MT_Scale::FACTOR);
    ExpectNear(WorldPoint(first, 0), {3, 3, 3, 1});
    ExpectNear(WorldPoint(second, 0), {2, 2, 2, 1});
    ExpectNear(WorldPoint(held, 0), {3, 3, 3, 1});
    ExpectNear(WorldPoint(placed, 0), {18, 3, 3, 1});
    tool->Send(MT_MSG_END);
}

TEST_F(ScaleToolTest, AxisSwitchesAreHiddenWhenOnlyUniformScalingIsPossible)
{
    const uint32_t hiddenAndDisabled = MTP_FLAG_HIDDEN | MTP_FLAG_DISABLED;
    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}}, {0, 0, 0, 1}, group);
    Select({group});
    MT_Scale* tool = StartTool();
    // A selection of only a group scales uniformly, so the axis switches are hidden, disabled and
    // shown off. A lone curve gets them back, shown on.
    EXPECT_TRUE(tool->UniformOnly());
    EXPECT_EQ(tool->params[MT_Scale::AXIS_SWITCHES].flags & hiddenAndDisabled, hiddenAndDisabled);
    EXPECT_EQ(server.states[MT_Scale::AXIS_SWITCHES], 0);
    tool->Send(MT_MSG_END);

    Select({Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}})});
    tool = StartTool();
    EXPECT_FALSE(tool->UniformOnly());
    EXPECT_EQ(tool->params[MT_Scale::AXIS_SWITCHES].flags & hiddenAndDisabled, 0u);
    EXPECT_EQ(server.states[MT_Scale::AXIS_SWITCHES], 1);
}

// The ring in point mode scales on the switched-on axes, or on the held key's axis alone.
TEST_F(ScaleToolTest, RingFollowsTheAxisSwitchesAndHeldKeys)
{
    const struct {
        const char* name;
        int32_t switches[3];
        std::set<int> keys;
        kglVector4 expected;
    } cases[] = {
        {"all axes", {1, 1, 1}, {}, {1.5, 1.5, 1.5, 1}},
        {"Y switched off", {1, 0, 1}, {}, {1.5, 1, 1.5, 1}},
        {"Y off, Z held", {1, 0, 1}, {90}, {1, 1, 1.5, 1}},
        {"Y off, Y and X held", {1, 0, 1}, {88, 89}, {1.5, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* leaf = Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}});
        // With every point selected and server.points set, the ring acts on points.
        SelectAllPoints(leaf);
        server.points = 1;
        Select({leaf});
        MT_Scale* tool = StartAtOrigin();
        // axisSwitches is static and shared by every MT_Scale, so each case writes all three
        // before dragging.
        for (int i = 0; i < 3; i++)
            MT_Scale::axisSwitches[i] = c.switches[i];
        server.keys = c.keys;
        // A ring drag from 2 to 3 gives 1.5. The switches and keys only choose which coordinates
        // of (1, 1, 1) take it; with Y off and both keys held, only x does.
        Drag(tool, MT_Scale::RING, 2, 3, false);
        EXPECT_NEAR(tool->factor, 1.5, 1e-9);
        ExpectNear(Desc(leaf).mshPoints[0], c.expected);
        // Keys are cleared so they do not carry into the next case.
        server.keys.clear();
        tool->Send(MT_MSG_END);
    }
}

TEST_F(ScaleToolTest, TypedValuesThatAreNoNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    kglLeaf* leaf = Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}});
    Select({leaf});
    MT_Scale* tool = StartAtOrigin();
    // Each bad factor reverts to 1 and a bad pivot coordinate to 0, and the curve stays unscaled
    // throughout.
    for (double bad : {nan, inf, -inf}) {
        tool->factor = bad;
        tool->Send(MT_MSG_CHANGED, MT_Scale::FACTOR);
        EXPECT_EQ(tool->factor, 1.0);
        tool->pivot = {0, 0, bad, 1};
        tool->Send(MT_MSG_CHANGED, MT_Scale::PIVOT);
        ExpectNear(tool->pivot, {0, 0, 0, 1});
    }
    ExpectNear(Desc(leaf).mshPoints[0], {1, 1, 1, 1});
}

TEST_F(ScaleToolTest, TheReferenceObjectIsEnabledOnlyWithItsFrame)
{
    Select({Curve({{1, 1, 1, 1}, {-1, -1, -1, 1}})});
    MT_Scale* tool = StartTool();
    kglMatrix44 plane;
    for (int32_t frame : {FRAME_REFERENCE, FRAME_WORLD}) {
        kglSelectChoiceOption(MT_Scale::frameChoice, 5, frame);
        // After each choice the work-plane message is sent. The reference-object parameter is then
        // shown on and enabled only for the reference frame, and the world frame disables it.
        tool->Send(MT_MSG_WORK_PLANE, &plane);
        EXPECT_EQ(server.states[MT_Scale::REFERENCE], frame == FRAME_REFERENCE) << frame;
        EXPECT_EQ((tool->params[MT_Scale::REFERENCE].flags & MTP_FLAG_DISABLED) == 0, frame == FRAME_REFERENCE);
    }
}
