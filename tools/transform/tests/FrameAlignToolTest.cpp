// Alignment to a frame on curve and surface leaves: the three-point frame with its handles kept
// in step with the typed directions, the object and surface frames, the reference points, and
// the values and selections refused.
#include <gtest/gtest.h>

#include <limits>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_AA_3Points.h"
#include "tools/transform/MT_AA_Object.h"
#include "tools/transform/MT_AA_Surface.h"
#include "tools/transform/tests/kglStartedTools.h"

namespace {

// Rows 0 to 2 hold the x, y and z axes and row 3 the origin, as the scaled-group test reads them.
// w is set to 1 so a row compares with the points the tests use.
kglVector4 AxisRow(const kglMatrix44& m, int row)
{
    return {m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2], 1};
}

kglMatrix44 GlobalOf(kglNode* node)
{
    kglMatrix44 global;
    node->GetGlobalMatrix(&global, 1);
    return global;
}

template <class Tool>
class FrameAlignTest : public StartedToolsTest<Tool> {
protected:
    // A unit line along x at the origin, selected.
    kglLeaf* Line(const kglVector4& at = {0, 0, 0, 1})
    {
        // The curve runs from 0 to 2 along x and is placed at at. Selecting it makes it the object
        // the next started tool moves.
        kglLeaf* leaf = this->Curve({{0, 0, 0, 1}, {2, 0, 0, 1}}, at);
        this->Select({leaf});
        return leaf;
    }
    void ExpectAxes(kglNode* node, const kglVector4& x, const kglVector4& y, const kglVector4& z)
    {
        // Each row is normalised before comparing, so a frame counts as reached even when the
        // global matrix carries scale, as under the scaled group.
        const kglMatrix44 g = GlobalOf(node);
        this->ExpectNear(kglUnitVector(AxisRow(g, 0)), x);
        this->ExpectNear(kglUnitVector(AxisRow(g, 1)), y);
        this->ExpectNear(kglUnitVector(AxisRow(g, 2)), z);
    }
    // Switches the tool's reference choice so the object's own origin goes to the frame origin.
    // Without it the reference is the box centre, as the turn test shows.
    static void ObjectOrigin(int32_t* reference) { kglSelectChoiceOption(reference, 2, 1); }
};

using ThreePointAlignTest = FrameAlignTest<MT_AA_3Points>;
using ObjectAlignTest = FrameAlignTest<MT_AA_Object>;
using SurfaceAlignTest = FrameAlignTest<MT_AA_Surface>;

TEST_F(ThreePointAlignTest, AFrameAlongTheWorldAxesMovesTheOriginOnly)
{
    kglLeaf* line = Line();
    MT_AA_3Points* tool = StartTool();
    ObjectOrigin(tool->reference);
    // With handles at (2,2,3) and (1,3,3), the directions come out as handle minus origin: (1,0,0)
    // and (0,1,0). These are the world axes, so only the position changes.
    tool->points[MT_AA_3Points::ORIGIN] = {1, 2, 3, 1};
    tool->points[MT_AA_3Points::FIRST_POINT] = {2, 2, 3, 1};
    tool->points[MT_AA_3Points::SECOND_POINT] = {1, 3, 3, 1};
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AA_3Points::FIRST_POINT), 1);
    ExpectNear(Origin(line), {1, 2, 3, 1});
    ExpectAxes(line, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1});
    ExpectNear(tool->points[MT_AA_3Points::FIRST_DIRECTION], {1, 0, 0, 1});
    ExpectNear(tool->points[MT_AA_3Points::SECOND_DIRECTION], {0, 1, 0, 1});
}

TEST_F(ThreePointAlignTest, TypedDirectionsMoveTheHandlesAndTheOriginLeavesThemInPlace)
{
    Line();
    MT_AA_3Points* tool = StartTool();
    kglVector4* p = tool->points;
    p[MT_AA_3Points::ORIGIN] = {1, 1, 1, 1};
    // A typed direction puts its handle at origin plus direction: (1,1,1)+(0,0,5) = (1,1,6), and
    // later (1,1,1)+(0,2,0) = (1,3,1).
    p[MT_AA_3Points::FIRST_DIRECTION] = {0, 0, 5, 1};
    tool->Send(MT_MSG_CHANGED, MT_AA_3Points::FIRST_DIRECTION);
    ExpectNear(p[MT_AA_3Points::FIRST_POINT], {1, 1, 6, 1});
    p[MT_AA_3Points::SECOND_DIRECTION] = {0, 2, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_AA_3Points::SECOND_DIRECTION);
    ExpectNear(p[MT_AA_3Points::SECOND_POINT], {1, 3, 1, 1});
    // Moving the origin leaves the handles where they were and recomputes each direction as handle
    // minus the new origin. With the origin at zero, that is the handles themselves.
    p[MT_AA_3Points::ORIGIN] = {0, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_AA_3Points::ORIGIN);
    ExpectNear(p[MT_AA_3Points::FIRST_POINT], {1, 1, 6, 1});
    ExpectNear(p[MT_AA_3Points::SECOND_POINT], {1, 3, 1, 1});
    ExpectNear(p[MT_AA_3Points::FIRST_DIRECTION], {1, 1, 6, 1});
    ExpectNear(p[MT_AA_3Points::SECOND_DIRECTION], {1, 3, 1, 1});
}

// Turned so that x runs along the world's y and the xy plane holds -x; the box centre lands on
// the origin, and repeating the change gives the same placement.
TEST_F(ThreePointAlignTest, TurnsAboutTheBoxCentreWithoutAccumulating)
{
    // The line spans x from 4 to 6, so its box centre is (5,0,0).
    kglLeaf* line = Line({4, 0, 0, 1});
    MT_AA_3Points* tool = StartTool();
    tool->points[MT_AA_3Points::ORIGIN] = {0, 0, 2, 1};
    tool->points[MT_AA_3Points::FIRST_DIRECTION] = {0, 3, 0, 1};
    tool->points[MT_AA_3Points::SECOND_DIRECTION] = {-1, 0, 0, 1};
    // The x direction (0,3,0) normalises to (0,1,0), y is (-1,0,0), and z = x × y = (0,0,1). The
    // centre moves to (0,0,2), so the line's ends, 1 either side of it along the new x, land at
    // (0,-1,2) and (0,1,2).
    tool->Send(MT_MSG_CHANGED, -1);
    const kglMatrix44 once = line->matrix;
    ExpectAxes(line, {0, 1, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1});
    ExpectNear(WorldPoint(line, 0), {0, -1, 2, 1});
    ExpectNear(WorldPoint(line, 1), {0, 1, 2, 1});
    // Three more changes must leave the matrix exactly as the first one set it. A placement built
    // on the already moved matrix would turn and shift the line again.
    for (int i = 0; i < 3; i++)
        tool->Send(MT_MSG_CHANGING, -1);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(line->matrix.m[i], once.m[i], 1e-12) << i;
}

// The frame is reached in the world, whatever the group above the object does.
TEST_F(ThreePointAlignTest, AnObjectInAScaledTurnedGroupReachesTheFrame)
{
    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    // A non-uniform scale and a turn sit on the parent. Only the global matrix is checked, so the
    // line's own matrix must make up for the group to reach the frame.
    group->matrix.Scale({2, 3, 1, 1});
    group->matrix.RotateXYZDeg({30, 0, 45, 1});
    kglLeaf* line = Curve({{0, 0, 0, 1}, {2, 0, 0, 1}}, {1, 1, 1, 1}, group);
    Select({line});
    MT_AA_3Points* tool = StartTool();
    ObjectOrigin(tool->reference);
    tool->points[MT_AA_3Points::ORIGIN] = {5, 6, 7, 1};
    tool->points[MT_AA_3Points::FIRST_DIRECTION] = {0, 0, 1, 1};
    tool->points[MT_AA_3Points::SECOND_DIRECTION] = {1, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, -1);
    const kglMatrix44 g = GlobalOf(line);
    // Row 3 of the global matrix is the frame origin, and the normalised x row is the first
    // direction, (0,0,1).
    ExpectNear(AxisRow(g, 3), {5, 6, 7, 1});
    ExpectNear(kglUnitVector(AxisRow(g, 0)), {0, 0, 1, 1});
}

TEST_F(ThreePointAlignTest, ValuesThatAreNoNumbersAndChangesBeforeAttachAreRefused)
{
    // This tool is never attached, so it has no objects, and a change is refused with 0.
    auto* idle = new MT_AA_3Points;
    started.push_back(idle);
    EXPECT_EQ(idle->Send(MT_MSG_CHANGED, -1), 0);

    kglLeaf* line = Line({3, 0, 0, 1});
    MT_AA_3Points* tool = StartTool();
    // A NaN origin is refused with 0, the field is reset to (0,0,0,1), and the line stays at
    // (3,0,0).
    tool->points[MT_AA_3Points::ORIGIN] = {std::numeric_limits<double>::quiet_NaN(), 0, 0, 1};
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AA_3Points::ORIGIN), 0);
    EXPECT_EQ(tool->points[MT_AA_3Points::ORIGIN], kglVector4(0, 0, 0, 1));
    ExpectNear(Origin(line), {3, 0, 0, 1});

    Select({});
    // The answer is preset to 1 so that attach reporting 0 with nothing selected is visible.
    intptr_t attached = 1;
    StartTool(&attached);
    EXPECT_EQ(attached, 0);
}

// The red x line, the green y line as long as it, the green line to the second handle, and the
// three handles under the names 1, the tool, no object and their parameter index.
TEST_F(ThreePointAlignTest, DrawsTheFrameAndItsThreeHandles)
{
    Line();
    MT_AA_3Points* tool = StartTool();
    // Origin (1,0,0) with x direction (2,0,0) puts the red line's end at (3,0,0). The green y line
    // is drawn as long as the x line, 2, ending at (1,2,0), and the second handle sits at
    // (1,0,0)+(1,1,0) = (2,1,0).
    tool->points[MT_AA_3Points::ORIGIN] = {1, 0, 0, 1};
    tool->points[MT_AA_3Points::FIRST_DIRECTION] = {2, 0, 0, 1};
    tool->points[MT_AA_3Points::SECOND_DIRECTION] = {1, 1, 0, 1};
    tool->Send(MT_MSG_CHANGED, -1);
    kglRecordingLorix display;
    // The recording display is installed only around the draw and removed after, so nothing else
    // draws into it.
    kglSetLorix(&display);
    EXPECT_EQ(tool->Send(MT_MSG_DRAW, 0), 0);
    kglSetLorix(nullptr);
    std::vector<kglRecordingLorix::Primitive> lines, handles;
    for (const auto& primitive : display.Primitives())
        (primitive.kind == kglLX_Points ? handles : lines).push_back(primitive);
    ASSERT_EQ(lines.size(), 3u);
    ExpectNear(lines[0].vertices[1], {3, 0, 0, 1});
    EXPECT_EQ(lines[0].colours.front(), kglVector4(1, 0, 0, 1));
    ExpectNear(lines[1].vertices[1], {1, 2, 0, 1});
    EXPECT_EQ(lines[1].colours.front(), kglVector4(0, 1, 0, 1));
    ExpectNear(lines[2].vertices[1], {2, 1, 0, 1});
    ASSERT_EQ(handles.size(), 3u);
    const uintptr_t codes[] = {MT_AA_3Points::ORIGIN, MT_AA_3Points::FIRST_POINT, MT_AA_3Points::SECOND_POINT};
    for (size_t i = 0; i < 3; i++) {
        // Handles come in the order origin, first point, second point, each carrying four names.
        ASSERT_EQ(handles[i].names.size(), 4u);
        EXPECT_EQ(handles[i].names[0], 1u);
        EXPECT_EQ(handles[i].names[1], uintptr_t(tool));
        EXPECT_EQ(handles[i].names[2], 0u);
        EXPECT_EQ(handles[i].names[3], codes[i]);
    }
}

TEST_F(ObjectAlignTest, WithoutATargetTheWorldFrameAndWithOneItsAxes)
{
    kglLeaf* line = Line({4, 5, 6, 1});
    // The line is turned 30 degrees about z, so reaching the world axes shows the turn was undone.
    line->matrix.RotateXYZDeg({0, 0, 30, 1});
    MT_AA_Object* tool = StartTool();
    ObjectOrigin(tool->reference);
    // With apply[0] set, the object goes to the frame origin. With no target the frame is the
    // world's, so the line lands on (0,0,0) with the world axes.
    tool->apply[0] = 1;
    tool->Send(MT_MSG_CHANGED, MT_AA_Object::TARGET);
    ExpectNear(Origin(line), {0, 0, 0, 1});
    ExpectAxes(line, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1});

    kglLeaf* target = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {9, 9, 9, 1});
    target->matrix.RotateXYZDeg({0, 0, 90, 1});
    tool->params[MT_AA_Object::TARGET].value = target;
    // With apply[0] cleared, the line keeps its position (4,5,6) while taking the target's axes,
    // even though the target sits at (9,9,9).
    tool->apply[0] = 0;
    tool->Send(MT_MSG_CHANGED, MT_AA_Object::TARGET);
    ExpectNear(Origin(line), {4, 5, 6, 1});
    const kglMatrix44 g = GlobalOf(target);
    ExpectAxes(line, AxisRow(g, 0), AxisRow(g, 1), AxisRow(g, 2));
    EXPECT_NEAR(AxisRow(g, 0).x, 0, 1e-12);  // the target's axes are not the world's
}

TEST_F(ObjectAlignTest, WhatTheHistoryBuiltFromAnAlignedObjectRecomputes)
{
    kglLeaf* line = Line({4, 5, 6, 1});
    kglLeaf* built = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    // A test tool that takes the line as input, produces built, and counts the messages it
    // receives.
    auto* user = new kglTestTool;
    user->SetInputs({line});
    user->SetResult(built);
    MT_AA_Object* tool = StartTool();
    // Changing and changed on the aligned line each reach the tool built from it exactly once.
    tool->Send(MT_MSG_CHANGING, MT_AA_Object::APPLY);
    tool->Send(MT_MSG_CHANGED, MT_AA_Object::APPLY);
    EXPECT_EQ(user->Count(MT_MSG_CHANGING), 1);
    EXPECT_EQ(user->Count(MT_MSG_CHANGED), 1);
    // The inputs and the result's producer are unhooked before the release, so neither the line
    // nor built points at a released tool.
    user->SetInputs({});
    built->producer = nullptr;
    user->Release();
}

class SurfaceAlignCases : public SurfaceAlignTest {
protected:
    // A square of side 10 in the xy plane, its u along x and v along y, lifted to z = lift.
    kglLeaf* Square(double lift, kglLeaf* leaf = nullptr)
    {
        // With no leaf given, a new surface leaf is made under the root. Passing a leaf adds a
        // second square to that same leaf.
        if (!leaf) {
            leaf = kglNewLeafByKind(1);
            world.GetRootGroup()->AddChild(leaf);
        }
        auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
        // release hands the patch over to the leaf's surface list, and the append must succeed.
        EXPECT_TRUE(data->mshpSurfs.Append(
            BilinearDesc({0, 0, lift, 1}, {10, 0, lift, 1}, {0, 10, lift, 1}, {10, 10, lift, 1}).release()));
        return leaf;
    }
};

TEST_F(SurfaceAlignCases, TheMiddleParametersAndTheFlipSide)
{
    kglLeaf* line = Line({-3, 0, 0, 1});
    kglLeaf* surface = Square(0);
    // The square is moved up 1, so the evaluated point must carry the leaf's transform.
    surface->matrix.Translate({0, 0, 1, 1});
    MT_AA_Surface* tool = StartTool();
    ObjectOrigin(tool->reference);
    tool->params[MT_AA_Surface::SURFACE].value = surface;
    tool->Send(MT_MSG_CHANGED, MT_AA_Surface::SURFACE);
    // Both parameters are set, and one change on U uses both. The result is (5,5,0) on the square
    // plus the lift of 1, so (5,5,1), with u along x, v along y and the normal along z.
    tool->u = tool->v = 0.5;
    tool->Send(MT_MSG_CHANGED, MT_AA_Surface::U);
    ExpectNear(Origin(line), {5, 5, 1, 1});
    ExpectAxes(line, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1});
    // apply[2] flips the side: x and z reverse, y stays and the origin does not move.
    tool->apply[2] = 1;
    tool->Send(MT_MSG_CHANGED, MT_AA_Surface::APPLY);
    ExpectNear(Origin(line), {5, 5, 1, 1});
    ExpectAxes(line, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, -1, 1});
}

// A pick chooses the leaf's surface nearest the picked point and the parameters of that point.
TEST_F(SurfaceAlignCases, APickChoosesTheNearestSurfaceAndItsParameters)
{
    kglLeaf* line = Line();
    kglLeaf* surface = Square(0);
    // Two squares in one leaf, at z 0 and z 4.
    Square(4, surface);
    MT_AA_Surface* tool = StartTool();
    ObjectOrigin(tool->reference);
    tool->params[MT_AA_Surface::SURFACE].value = surface;
    // The pick is 0.1 from the upper square and 3.9 from the lower, so the upper one is chosen.
    // Its parameters are 2/10 = 0.2 and 8/10 = 0.8, and the line goes to the surface point
    // (2,8,4).
    kglVector4 picked{2, 8, 3.9, 1};
    tool->Send(MT_MSG_CHANGED, MT_AA_Surface::SURFACE, &picked);
    EXPECT_NEAR(tool->u, 0.2, 1e-6);
    EXPECT_NEAR(tool->v, 0.8, 1e-6);
    ExpectNear(Origin(line), {2, 8, 4, 1}, 1e-6);
}

TEST_F(SurfaceAlignCases, NoSurfaceLeavesTheObjectsAndUnusableParametersAreRefused)
{
    kglLeaf* line = Line({3, 0, 0, 1});
    kglLeaf* notASurface = Curve({{0, 0, 0, 1}, {1, 1, 1, 1}}, {7, 7, 7, 1});
    MT_AA_Surface* tool = StartTool();
    tool->params[MT_AA_Surface::SURFACE].value = notASurface;
    kglVector4 picked{7, 7, 7, 1};
    // A curve in the surface slot is accepted with 1 but places nothing: the line stays where it
    // was and u stays 0.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AA_Surface::SURFACE, &picked), 1);
    ExpectNear(Origin(line), {3, 0, 0, 1});
    EXPECT_EQ(tool->u, 0);

    tool->params[MT_AA_Surface::SURFACE].value = Square(0);
    tool->Send(MT_MSG_CHANGED, MT_AA_Surface::SURFACE);
    // A NaN u is refused with 0 and reset to 0. A v of 7 is accepted, but clamped to 1.
    tool->u = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AA_Surface::U), 0);
    EXPECT_EQ(tool->u, 0);
    tool->v = 7;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AA_Surface::V), 1);
    EXPECT_EQ(tool->v, 1);
}

// Two tools on two surfaces each evaluate their own.
TEST_F(SurfaceAlignCases, EachToolEvaluatesItsOwnSurface)
{
    kglLeaf* a = Line();
    MT_AA_Surface* low = StartTool();
    ObjectOrigin(low->reference);
    low->params[MT_AA_Surface::SURFACE].value = Square(0);
    low->Send(MT_MSG_CHANGED, MT_AA_Surface::SURFACE);
    // Each Line call selects only its new line, so low moves a and high moves b.
    kglLeaf* b = Line();
    MT_AA_Surface* high = StartTool();
    ObjectOrigin(high->reference);
    high->params[MT_AA_Surface::SURFACE].value = Square(6);
    high->Send(MT_MSG_CHANGED, MT_AA_Surface::SURFACE);
    // Changing low again puts a at its square's u = v = 0 corner, (0,0,0). b keeps the corner of
    // the square lifted to 6, (0,0,6), so each tool keeps its own surface.
    low->Send(MT_MSG_CHANGED, MT_AA_Surface::U);
    ExpectNear(Origin(a), {0, 0, 0, 1});
    ExpectNear(Origin(b), {0, 0, 6, 1});
}

}  // namespace
