// The global-axes alignment on curve leaves: which point of each object is lined up along
// which axes, repeated applies, objects inside turned groups, the repeatable scatter, the box
// choices enabled by the reference point, the caches, and the selections and ranges refused.
#include <gtest/gtest.h>

#include <limits>

#include "core/kglRand15.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_Align.h"
#include "tools/transform/kglTransformTool.h"
#include "tools/transform/tests/kglStartedTools.h"

namespace {

class AlignToolTest : public StartedToolsTest<MT_Align> {
protected:
    // The first object fills the box [1, 3] on every axis, the second [10, 14] x [20, 24] x [30, 34].
    void TwoObjects()
    {
        // The first segment runs from (0,0,0) to (2,2,2) and is placed at (1,1,1), so it fills [1,
        // 3] on each axis. The second runs to (4,4,4) and is placed at (10,20,30).
        first = Curve({{0, 0, 0, 1}, {2, 2, 2, 1}}, {1, 1, 1, 1});
        second = Curve({{0, 0, 0, 1}, {4, 4, 4, 1}}, {10, 20, 30, 1});
        Select({first, second});
    }
    // Options counted from 0, as the tool's parameter tables list them.
    static kglVector4 GlobalOrigin(kglNode* node)
    {
        kglMatrix44 global;
        // The global placement sits in entries 12 to 14 of the matrix.
        node->GetGlobalMatrix(&global, 1);
        return {global.m[12], global.m[13], global.m[14], 1};
    }

    kglLeaf* first = nullptr;
    kglLeaf* second = nullptr;
};

TEST_F(AlignToolTest, LinesUpTheChosenPointAlongTheChosenAxes)
{
    // The axes codes follow the case names: 6 is x, y and z; 1 is x; 0 is y; 2 is z; 3 is y and z;
    // 5 is x and y. For example, with maximum corners on y, the second object's top y of 24 goes
    // to 3, so its origin moves from 20 to 20 - 21 = -1.
    const struct {
        const char* name;
        int32_t axes, reference, corner, box;
        kglVector4 origin;  // the second object's origin afterwards
    } cases[] = {
        {"origins on x, y and z", 6, MT_Align::REFERENCE_ORIGIN, 0, 0, {1, 1, 1, 1}},
        {"minimum corners on x", 1, MT_Align::REFERENCE_CORNER, 0, 0, {1, 20, 30, 1}},
        {"maximum corners on y", 0, MT_Align::REFERENCE_CORNER, 1, 0, {10, -1, 30, 1}},
        {"box centres on z", 2, MT_Align::REFERENCE_CENTRE, 0, 0, {10, 20, 0, 1}},
        {"box centres on y and z", 3, MT_Align::REFERENCE_CENTRE, 0, 0, {10, 0, 0, 1}},
        {"tight box centres on x and y", 5, MT_Align::REFERENCE_CENTRE, 0, 1, {0, 0, 30, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoObjects();
        MT_Align* tool = StartTool();
        Choose(tool->axes, c.axes);
        Choose(tool->reference, c.reference);
        Choose(tool->corner, c.corner);
        Choose(tool->boxKind, c.box);
        // The BOX_KIND change message brings the box choice to the tool before the apply.
        tool->Send(MT_MSG_CHANGED, MT_Align::BOX_KIND);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Align::APPLY), 1);
        ExpectNear(Origin(second), c.origin);
        // The first selected object is the reference and never moves.
        ExpectNear(Origin(first), {1, 1, 1, 1});
    }
}

TEST_F(AlignToolTest, ASecondApplyWithoutRangesChangesNothing)
{
    TwoObjects();
    MT_Align* tool = StartTool();
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    const kglMatrix44 once = second->matrix;
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    // Without ranges there is nothing to scatter, so an object that is already aligned keeps
    // exactly the same matrix.
    EXPECT_EQ(second->matrix, once);
}

TEST_F(AlignToolTest, WhatTheHistoryBuiltFromAMovedLeafRecomputes)
{
    TwoObjects();
    kglLeaf* built = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    // The test tool takes second as its input and produces built, so moving second must send it
    // exactly one MT_MSG_CHANGED.
    auto* user = new kglTestTool;
    user->SetInputs({second});
    user->SetResult(built);
    MT_Align* tool = StartTool();
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    EXPECT_EQ(user->Count(MT_MSG_CHANGED), 1);
    // The input and the producer are unlinked before the release, so built is not left pointing at
    // a released tool.
    user->SetInputs({});
    built->producer = nullptr;
    user->Release();
}

TEST_F(AlignToolTest, NothingMovesWithOneLeafOrOnlyGroups)
{
    kglLeaf* only = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {3, 4, 5, 1});
    Select({only});
    // A single leaf has nothing to line up against, so it stays where it was.
    StartTool()->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    ExpectNear(Origin(only), {3, 4, 5, 1});

    auto* a = new kglGroup;
    auto* b = new kglGroup;
    world.GetRootGroup()->AddChild(a);
    world.GetRootGroup()->AddChild(b);
    kglLeaf* inside = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {7, 0, 0, 1}, b);
    Select({a, b});
    MT_Align* tool = StartTool();
    // Groups are not taken as objects. The apply still answers 1, but the leaf inside the group
    // stays where it was.
    EXPECT_EQ(tool->objects.GetCount(), 0u);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Align::APPLY), 1);
    ExpectNear(Origin(inside), {7, 0, 0, 1});
}

// The difference is measured in the world, so a leaf in a turned and scaled group still lands
// on the first object's coordinates.
TEST_F(AlignToolTest, ALeafInATurnedGroupMovesAlongTheWorldAxes)
{
    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    // The group doubles sizes and turns a quarter turn about z. Code 1 aligns x only, so only the
    // global x of the inner leaf becomes 5.
    group->matrix.Scale({2, 2, 2, 1});
    group->matrix.RotateXYZDeg({0, 0, 90, 1});
    kglLeaf* reference = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {5, 6, 7, 1});
    kglLeaf* inside = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {1, 1, 1, 1}, group);
    Select({reference, inside});
    MT_Align* tool = StartTool();
    Choose(tool->axes, 1);
    Choose(tool->reference, MT_Align::REFERENCE_ORIGIN);
    const kglVector4 before = GlobalOrigin(inside);
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    ExpectNear(GlobalOrigin(inside), {5, before.y, before.z, 1});
}

TEST_F(AlignToolTest, TheScatterIsRepeatableAndTurnsAboutTheLocalZAxis)
{
    kglMatrix44 results[2];
    // Two runs from a fresh start must give identical matrices.
    for (kglMatrix44& result : results) {
        TwoObjects();
        MT_Align* tool = StartTool();
        Choose(tool->reference, MT_Align::REFERENCE_ORIGIN);
        Choose(tool->axes, 6);
        tool->randomTurn = {0, 0, 90, 1};
        tool->Send(MT_MSG_CHANGED, MT_Align::RANDOM_TURN);
        tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
        EXPECT_EQ(tool->globals.GetCount(), 0u);  // measured again at the next apply
        result = second->matrix;
    }
    EXPECT_EQ(results[0], results[1]);
    // The expected turn uses the second value of a fresh kglRand15, mapped from [0, kglRand15Max]
    // onto [-1, 1] and scaled by the 90-degree range. The placement (1,1,1) is the first object's
    // origin.
    kglRand15 random;
    random.Next();
    const double fraction = random.Next() * 2.0 / kglRand15Max - 1;
    kglMatrix44 expected;
    expected.Translate({1, 1, 1, 1});
    expected.RotateXYZDeg({0, 0, fraction * 90, 1});
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(results[0].m[i], expected.m[i], 1e-9) << i;
}

TEST_F(AlignToolTest, TheReferencePointEnablesTheBoxChoices)
{
    const struct {
        int32_t reference;
        int boxKind, corner;
    } cases[] = {{MT_Align::REFERENCE_ORIGIN, 0, 0}, {MT_Align::REFERENCE_CORNER, 1, 1}, {MT_Align::REFERENCE_CENTRE, 1, 0}};
    TwoObjects();
    MT_Align* tool = StartTool();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        Choose(tool->reference, c.reference);
        tool->Send(MT_MSG_CHANGED, MT_Align::REFERENCE);
        EXPECT_EQ(server.states[MT_Align::BOX_KIND], c.boxKind);
        EXPECT_EQ(server.states[MT_Align::CORNER], c.corner);
        // The disabled flag on BOX_KIND agrees with the state sent to the server.
        EXPECT_EQ((tool->params[MT_Align::BOX_KIND].flags & MTP_FLAG_DISABLED) == 0, c.boxKind == 1);
    }
}

// The caches are measured as a whole: a change of reference point refills them without growing,
// and boxes of another kind never serve again, whatever point was compared when it changed.
TEST_F(AlignToolTest, TheCachesHoldOneEntryPerObjectOfTheCurrentBoxKind)
{
    TwoObjects();
    MT_Align* tool = StartTool();
    Choose(tool->reference, MT_Align::REFERENCE_ORIGIN);
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    // Origins need only the global matrices, so no boxes are measured.
    EXPECT_EQ(tool->globals.GetCount(), 2u);
    EXPECT_EQ(tool->boxes.GetCount(), 0u);
    Choose(tool->reference, MT_Align::REFERENCE_CENTRE);
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    EXPECT_EQ(tool->globals.GetCount(), 2u);
    // Switching to centres adds one box per object; the global cache is refilled and still has two
    // entries.
    EXPECT_EQ(tool->boxes.GetCount(), 2u);
    Choose(tool->reference, MT_Align::REFERENCE_ORIGIN);
    Choose(tool->boxKind, MT_Align::BOX_TIGHT);
    tool->Send(MT_MSG_CHANGED, MT_Align::BOX_KIND);
    // Changing the box kind empties the boxes, because boxes of the old kind are never used again.
    EXPECT_EQ(tool->boxes.GetCount(), 0u);
}

TEST_F(AlignToolTest, UnusableRangesAreRefusedAndNothingMoves)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int param;
        kglVector4 value;
    } cases[] = {{MT_Align::RANDOM_MOVE, {nan, 0, 0, 1}},
                 {MT_Align::RANDOM_TURN, {0, std::numeric_limits<double>::infinity(), 0, 1}},
                 {MT_Align::RANDOM_SCALE, {0, 0, 1, 1}}};
    TwoObjects();
    MT_Align* tool = StartTool();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        auto* range = static_cast<kglVector4*>(tool->params[c.param].value);
        *range = c.value;
        // On its change message a refused range answers 0 and is reset to (0, 0, 0, 1).
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, c.param), 0);
        EXPECT_EQ(*range, kglVector4(0, 0, 0, 1));
        *range = c.value;  // typed without a change message reaching the tool
        // The apply checks the ranges again: it answers 0, and the second object stays at (10, 20,
        // 30).
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Align::APPLY), 0);
        ExpectNear(Origin(second), {10, 20, 30, 1});
    }
}

TEST_F(AlignToolTest, AttachRefusesAnEmptySelectionAndLeavesPlacedByTheirHistory)
{
    // The value starts at 1, so reading 0 shows that StartTool reported a refusal.
    intptr_t attached = 1;
    Select({});
    StartTool(&attached);
    EXPECT_EQ(attached, 0);

    TwoObjects();
    kglLeaf* input = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    auto* maker = new kglTestTool;
    maker->SetInputs({input});
    // Once second has a producer with an input, the tool refuses to attach and takes no objects.
    second->producer = maker;
    MT_Align* tool = StartTool(&attached);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(tool->objects.GetCount(), 0u);
    second->producer = nullptr;
    maker->SetInputs({});
    maker->Release();
}

}  // namespace
