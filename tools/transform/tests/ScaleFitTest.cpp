// The scale-to-fit tool: its rules on their own, and a curve leaf fitted to typed dimensions,
// corners and factors, with and without proportions, about the reference sides; refused input
// that is no number; the copy of a history result it works on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_ScaleFit.h"
#include "tools/transform/kglScaleFitRules.h"
#include "tools/transform/tests/kglCombineTestWorld.h"

namespace {

// A quiet NaN, written into the tool's typed fields to check that a value that is no number is
// refused and the field is put back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// kglProportionalDims scales the two other axes by typed / start on the driving axis. With start
// {4, 2, 1}, typing 8 on x gives 8 / 4 = 2, so y = 4 and z = 2. Typing 1 on y gives 0.5, so x = 2
// and z = 0.5.
TEST(ScaleFitRules, ProportionalDimensionsFollowTheDrivingAxis)
{
    const kglVector4 start{4, 2, 1, 1};
    const struct {
        int driving;
        double typed;
        double floor;
        double expected[3];
    } cases[] = {{0, 8, kglFitEpsilon, {8, 4, 2}}, {1, 1, kglFitEpsilon, {2, 1, 0.5}}, {2, 3, 0, {12, 6, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driving);
        // Only the driving entry is filled. The other two start at 0, so the expected values can
        // come only from the start box and the ratio.
        double dims[3] = {0, 0, 0};
        dims[c.driving] = c.typed;
        kglProportionalDims(start, c.driving, c.floor, dims);
        for (int axis = 0; axis < 3; axis++)
            EXPECT_DOUBLE_EQ(dims[axis], c.expected[axis]);
    }
    // A flat start box: the partners of a flat axis become 0 rather than infinite.
    double flat[3] = {5, 0, 0};
    // The ratio 5 / 2 = 2.5 turns z's start of 1 into 2.5.
    kglProportionalDims({2, 0, 1, 1}, 0, kglFitEpsilon, flat);
    EXPECT_EQ(flat[1], 0);
    EXPECT_DOUBLE_EQ(flat[2], 2.5);
}

TEST(ScaleFitRules, DragDrivesAlongTheAxisFarthestOutsideOfTheTwoMostMoved)
{
    const struct {
        kglVector4 moved, outside;
        int driving;
    } cases[] = {
        {{3, 0, 0, 0}, {3, 0, 0, 0}, 0},   // only x moved: z set aside, x beats y
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},   // nothing moved: z aside, the tie goes to x
        {{1, 0, 2, 0}, {1, 0, 2, 0}, 2},   // y aside, z farther outside
        {{0, 1, 1, 0}, {0, 1, 3, 0}, 2},   // x aside
        {{2, 2, 2, 0}, {1, 5, 9, 0}, 1},   // all alike: z aside, y farther outside than x
    };
    // Per the cases, the axis that moved least is set aside, and a tie sets aside z. The other two
    // are compared by how far outside they are, and x wins a tie. In the last case z is set aside
    // and y's 5 beats x's 1.
    for (const auto& c : cases)
        EXPECT_EQ(kglDragDrivingAxis(c.moved, c.outside), c.driving);
}

// kglProportionalFactors takes the first axis whose typed factor differs from the current one and
// scales all three by typed / current on that axis. With current {1, 2, 1}, typing y = 4 gives 4 /
// 2 = 2, so the typed z of 7 is dropped and the result is {2, 4, 2}.
TEST(ScaleFitRules, TypedFactorsKeepProportionsFromTheFirstChangedAxis)
{
    const kglVector4 current{1, 2, 1, 1};
    const struct {
        kglVector4 typed, expected;
    } cases[] = {{{3, 2, 1, 1}, {3, 6, 3, 1}}, {{1, 4, 7, 1}, {2, 4, 2, 1}}, {{1, 2, 0.5, 1}, {0.5, 1, 0.5, 1}}};
    for (const auto& c : cases) {
        // In the third case x and y match the current factors and z goes from 1 to 0.5, so every
        // axis is halved to {0.5, 1, 0.5}.
        const kglVector4 out = kglProportionalFactors(c.typed, current);
        EXPECT_DOUBLE_EQ(out.x, c.expected.x);
        EXPECT_DOUBLE_EQ(out.y, c.expected.y);
        EXPECT_DOUBLE_EQ(out.z, c.expected.z);
    }
}

// The first case has a nonzero third argument, and its 3 matches 5 + (4 − 5) × 4 / 2. The others
// set that argument to 0 and lay the fourth argument, 4, out from 5 by the reference side: 5 at
// minimum, 5 − 2 at centre and 5 − 4 at maximum.
TEST(ScaleFitRules, MinimumOfAnAxisWithoutExtentComesFromTheReference)
{
    EXPECT_DOUBLE_EQ(kglFitMinimum(5, 4, 2, 4, false, 0.5, FIT_AT_MINIMUM), 3);
    EXPECT_DOUBLE_EQ(kglFitMinimum(5, 5, 0, 4, false, 0.5, FIT_AT_MINIMUM), 5);
    EXPECT_DOUBLE_EQ(kglFitMinimum(5, 5, 0, 4, false, 0.5, FIT_AT_CENTRE), 3);
    EXPECT_DOUBLE_EQ(kglFitMinimum(5, 5, 0, 4, false, 0.5, FIT_AT_MAXIMUM), 1);
    // With the fifth argument true and the sixth 0.25, the maximum side gives 4, which is 5 − 4 ×
    // 0.25 rather than the 1 of the case above.
    EXPECT_DOUBLE_EQ(kglFitMinimum(5, 5, 0, 4, true, 0.25, FIT_AT_MAXIMUM), 4);
}

// Each test gets a fresh world holding one curve leaf, made the current object.
class ScaleFitTest : public CombineToolTest {
protected:
    // A curve from (0, 0, 0) to (2, 1, 4) placed at (5, 0, 0): its world box is [5, 7] x [0, 1] x [0, 4].
    void SetUp() override
    {
        CombineToolTest::SetUp();
        leaf = Curve({{0, 0, 0, 1}, {2, 1, 4, 1}}, {5, 0, 0, 1});
        // The tool takes its box from the current object (see
        // StartsFromTheWorldBoxOfTheCurrentObject), so this is set before any Fit.
        combineServer.current = leaf;
    }
    // Attaches a new tool, sets keep-proportions, and makes exactly one of the three X reference
    // options true. The Y and Z rows keep the tool's own settings, which the tests below show act
    // about the centre.
    MT_ScaleFit* Fit(bool proportions, int referenceX = FIT_AT_CENTRE)
    {
        auto* tool = Attach<MT_ScaleFit>();
        tool->options[MT_ScaleFit::KEEP_PROPORTIONS] = proportions;
        for (int option = 0; option < 3; option++)
            tool->reference[0][option] = option == referenceX;
        return tool;
    }
    // Compares both curve ends in world space, so the check holds whether a fit moves the
    // placement or the points.
    void ExpectEnds(const kglVector4& first, const kglVector4& last)
    {
        ExpectNear(WorldPoint(leaf, 0), first);
        ExpectNear(WorldPoint(leaf, 1), last);
    }
    // Maps a mesh point of the leaf through its placement into world coordinates.
    kglVector4 WorldPoint(kglLeaf* of, uint32_t index) { return InWorld(of, Desc(of).mshPoints[index]); }

    kglLeaf* leaf = nullptr;
};

TEST_F(ScaleFitTest, StartsFromTheWorldBoxOfTheCurrentObject)
{
    // Attaching moves nothing. The corners are the world box, the third dimension is 4 − 0, and
    // the fixed point is the box centre (6, 0.5, 2).
    MT_ScaleFit* tool = Fit(false);
    ExpectNear(tool->values.minCorner, {5, 0, 0, 1});
    ExpectNear(tool->values.maxCorner, {7, 1, 4, 1});
    EXPECT_DOUBLE_EQ(tool->values.dims[2], 4);
    ExpectNear(tool->values.fixedPoint, {6, 0.5, 2, 1});
    ExpectEnds({5, 0, 0, 1}, {2 + 5, 1, 4, 1});
}

TEST_F(ScaleFitTest, TypedDimensionScalesAboutTheReferenceSide)
{
    const struct {
        bool proportions;
        int referenceX;
        kglVector4 first, last;
    } cases[] = {
        {false, FIT_AT_CENTRE, {4, 0, 0, 1}, {8, 1, 4, 1}},
        {false, FIT_AT_MINIMUM, {5, 0, 0, 1}, {9, 1, 4, 1}},
        {false, FIT_AT_MAXIMUM, {3, 0, 0, 1}, {7, 1, 4, 1}},
        {true, FIT_AT_CENTRE, {4, -0.5, -2, 1}, {8, 1.5, 6, 1}},
    };
    // Typing width 4 over the old 2 gives x factor 2. The x range [5, 7] becomes [4, 8] about its
    // centre 6, [5, 9] from the minimum and [3, 7] from the maximum. With proportions, y and z
    // also double, about their centres 0.5 and 2.
    for (const auto& c : cases) {
        // Adds 10 in the proportional case, so its trace differs from that of the plain centre
        // case.
        SCOPED_TRACE(c.referenceX + (c.proportions ? 10 : 0));
        MT_ScaleFit* tool = Fit(c.proportions, c.referenceX);
        tool->values.dims[0] = 4;
        // A change that is taken answers 1, while refused input answers 0, as in
        // ValueThatIsNoNumberIsRefused.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_ScaleFit::DIM_X), 1);
        ExpectEnds(c.first, c.last);
        EXPECT_DOUBLE_EQ(tool->values.factors.x, 2);
        EXPECT_DOUBLE_EQ(tool->values.factors.z, c.proportions ? 2 : 1);
        // Ends this tool before the points are reset, so the next pass attaches a new tool to the
        // original curve.
        tool->Send(MT_MSG_END);
        // Each tool fits the object as it found it.
        Desc(leaf).mshPoints[0] = {0, 0, 0, 1};
        Desc(leaf).mshPoints[1] = {2, 1, 4, 1};
    }
}

TEST_F(ScaleFitTest, SuccessiveFitsStartFromTheUntouchedObject)
{
    MT_ScaleFit* tool = Fit(false, FIT_AT_MINIMUM);
    // The last width, 1, gives factor 1 / 2 of the original width 2. Applied to the width-6 result
    // it would end at x = 8, so the expected 6 shows that every change starts from the curve as it
    // was found.
    for (double x : {4.0, 6.0, 1.0}) {
        tool->values.dims[0] = x;
        tool->Send(MT_MSG_CHANGED, MT_ScaleFit::DIM_X);
    }
    ExpectEnds({5, 0, 0, 1}, {6, 1, 4, 1});
}

TEST_F(ScaleFitTest, TypedFactorsAreMadeProportional)
{
    MT_ScaleFit* tool = Fit(true, FIT_AT_MINIMUM);
    tool->values.factors = {3, 1, 1, 1};
    // A typed x factor of 3 over the current 1 drives all axes. The y dimension becomes 1 × 3 and
    // max x becomes 5 + 2 × 3 = 11, while y and z grow about their centres to [−1, 2] and [−4, 8].
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::FACTORS);
    EXPECT_DOUBLE_EQ(tool->values.dims[1], 3);
    EXPECT_DOUBLE_EQ(tool->values.maxCorner.x, 11);
    ExpectEnds({5, -1, -4, 1}, {11, 2, 8, 1});
}

TEST_F(ScaleFitTest, TypedCornerMovesThatCornerAndKeepsTheOpposite)
{
    // Without proportions the typed corner is the new corner.
    MT_ScaleFit* plain = Fit(false);
    // The opposite corner (5, 0, 0) stays and the typed one becomes the new corner, so x, y and z
    // scale by 2, 3 and 1.
    plain->values.maxCorner = {9, 3, 4, 1};
    plain->Send(MT_MSG_CHANGED, MT_ScaleFit::MAX_CORNER);
    ExpectEnds({5, 0, 0, 1}, {9, 3, 4, 1});
    // Moving the minimum afterwards leaves the maximum typed before in place.
    plain->values.minCorner = {6, 1, 0, 1};
    plain->Send(MT_MSG_CHANGED, MT_ScaleFit::MIN_CORNER);
    ExpectNear(plain->values.maxCorner, {9, 3, 4, 1});
    ExpectEnds({6, 1, 0, 1}, {9, 3, 4, 1});
    plain->Send(MT_MSG_END);
    Desc(leaf).mshPoints[0] = {0, 0, 0, 1};
    Desc(leaf).mshPoints[1] = {2, 1, 4, 1};

    // With proportions the first changed axis drives the others.
    MT_ScaleFit* proportional = Fit(true);
    // Only x changes, from 7 to 9. The width of 4 over 2 gives factor 2, which proportions carry
    // to y (1 to 2) and z (4 to 8). All grow from the kept minimum corner, even though the X
    // reference is centre.
    proportional->values.maxCorner.x = 9;
    proportional->Send(MT_MSG_CHANGED, MT_ScaleFit::MAX_CORNER);
    EXPECT_DOUBLE_EQ(proportional->values.dims[1], 2);
    EXPECT_DOUBLE_EQ(proportional->values.dims[2], 8);
    ExpectEnds({5, 0, 0, 1}, {9, 2, 8, 1});
}

TEST_F(ScaleFitTest, DraggedHandleDrivesProportionsAlongItsAxis)
{
    MT_ScaleFit* tool = Fit(true);
    // Only x of the handle moved, by 2, as in the first case of the drag rule, so x drives. The
    // width 9 − 5 = 4 gives factor 2, which is carried to y and z.
    tool->values.maxHandle = {9, 1, 4, 1};
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::MAX_HANDLE);
    EXPECT_DOUBLE_EQ(tool->values.dims[0], 4);
    EXPECT_DOUBLE_EQ(tool->values.dims[1], 2);
    EXPECT_DOUBLE_EQ(tool->values.dims[2], 8);
    ExpectEnds({5, 0, 0, 1}, {9, 2, 8, 1});
}

TEST_F(ScaleFitTest, ValueThatIsNoNumberIsRefused)
{
    MT_ScaleFit* tool = Fit(false, FIT_AT_MINIMUM);
    // A good change comes first, so the fields refused later have known values to return to:
    // dimension y 1, max z 4 and factor y 1.
    tool->values.dims[0] = 4;
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::DIM_X);
    // A refusal is expected to refresh the displayed values, which the server counts.
    const int refreshes = combineServer.refreshes;
    for (int index : {int(MT_ScaleFit::DIM_Y), int(MT_ScaleFit::MAX_CORNER), int(MT_ScaleFit::FACTORS)}) {
        SCOPED_TRACE(index);
        // Each pass writes NaN into all three fields but names only one of them in the message,
        // yet all three are expected back.
        tool->values.dims[1] = kNaN;
        tool->values.maxCorner.z = kNaN;
        tool->values.factors.y = kNaN;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, index), 0);
        EXPECT_DOUBLE_EQ(tool->values.dims[1], 1);
        EXPECT_DOUBLE_EQ(tool->values.maxCorner.z, 4);
        EXPECT_DOUBLE_EQ(tool->values.factors.y, 1);
        // The curve keeps the earlier width-4 fit, so nothing refused reaches the points.
        ExpectEnds({5, 0, 0, 1}, {9, 1, 4, 1});
    }
    EXPECT_GT(combineServer.refreshes, refreshes);
}

TEST_F(ScaleFitTest, LocalModeMeasuresTheObjectInItsOwnCoordinates)
{
    MT_ScaleFit* tool = Fit(false, FIT_AT_MINIMUM);
    // The local box measures the mesh points without the (5, 0, 0) placement, giving [0, 2] x [0,
    // 1] x [0, 4].
    tool->options[MT_ScaleFit::LOCAL_BOX] = 1;
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::OPTIONS);
    ExpectNear(tool->values.minCorner, {0, 0, 0, 1});
    ExpectNear(tool->values.maxCorner, {2, 1, 4, 1});
    // Depth 2 over 4 halves z about its centre 2, to [1, 3]. In world space x still shows the
    // placement offset.
    tool->values.dims[2] = 2;
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::DIM_Z);
    ExpectEnds({5, 0, 1, 1}, {7, 1, 3, 1});
}

TEST_F(ScaleFitTest, FlatAxisKeepsFactorOneAndPlacesFromTheReference)
{
    // Both ends now have z = 0, so the z extent is zero.
    Desc(leaf).mshPoints[1] = {2, 1, 0, 1};
    MT_ScaleFit* tool = Fit(false);
    tool->values.dims[2] = 3;
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::DIM_Z);
    // No factor maps a zero extent to 3, so z keeps factor 1. The new depth is laid out from the
    // centre 0, giving −1.5 to 1.5, as in kglFitMinimum's centre case.
    EXPECT_DOUBLE_EQ(tool->values.factors.z, 1);
    EXPECT_DOUBLE_EQ(tool->values.minCorner.z, -1.5);
    EXPECT_DOUBLE_EQ(tool->values.maxCorner.z, 1.5);
}

TEST_F(ScaleFitTest, PointMeshPointsAreFitted)
{
    kglLeaf* cloud = nullptr;
    // Points (1, 1, 1) and (3, 2, 1) give an x width of 2.
    auto& points = MeshLeaf<kglLKLD_PointMesh>(9, {0, 0, 0, 1}, cloud).mshPointList;
    points.Append({1, 1, 1, 1});
    points.Append({3, 2, 1, 1});
    combineServer.current = cloud;
    auto* tool = Attach<MT_ScaleFit>();
    tool->options[MT_ScaleFit::KEEP_PROPORTIONS] = 0;
    // Option 0 of the X row is set. The result shows x growing from its minimum 1: 1 + 2 × 6 / 2 =
    // 7.
    tool->reference[0][0] = 1;
    tool->reference[0][1] = 0;
    tool->values.dims[0] = 6;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_ScaleFit::DIM_X), 1);
    ExpectNear(points[0], {1, 1, 1, 1});
    ExpectNear(points[1], {7, 2, 1, 1});
}

TEST_F(ScaleFitTest, HistoryResultIsScaledAsAPlainCopyOnlyWhenTheUserAgrees)
{
    kglTestTool maker(213);
    // A tool built with id 213 becomes the producer, making the leaf a history result.
    leaf->producer = &maker;
    combineServer.answer = MS_ANSWER_NO;
    intptr_t answer = -1;
    // Declining leaves the tool unattached: Attach reports 0, and exactly one warning box with yes
    // and no was shown.
    Attach<MT_ScaleFit>(&answer);
    EXPECT_EQ(answer, 0);
    ASSERT_EQ(combineServer.boxes.size(), 1u);
    EXPECT_EQ(combineServer.boxes[0].kind, int(0x80000000u) | MS_BOX_WARNING | MS_BOX_YES_NO);

    combineServer.answer = MS_ANSWER_YES;
    const intptr_t children = world.GetRootGroup()->GetChildCount();
    MT_ScaleFit* tool = Fit(false, FIT_AT_MINIMUM);
    // After yes, the tool works on a new copy without a producer, added under the root, while the
    // original is hidden and reported hidden.
    ASSERT_NE(tool->target, leaf);
    EXPECT_EQ(tool->target->producer, nullptr);
    EXPECT_EQ(tool->source, leaf);
    EXPECT_EQ(world.GetRootGroup()->GetChildCount(), children + 1);
    EXPECT_NE(leaf->leafFlags & LEAF_FLAG_HIDDEN, 0u);
    EXPECT_EQ(combineServer.hidden, std::vector<kglLeaf*>{leaf});
    tool->values.dims[0] = 4;
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::DIM_X);
    // Width 4 from the minimum 5 moves the copy's far end to x 9, while the hidden original keeps
    // 7.
    ExpectNear(WorldPoint(tool->target, 1), {9, 1, 4, 1});
    ExpectNear(WorldPoint(leaf, 1), {7, 1, 4, 1});
    // The producer is cleared because maker is a local that ends with this test.
    leaf->producer = nullptr;
}

TEST_F(ScaleFitTest, DrawsTheBoxAndPickableCornerHandles)
{
    kglRecordingLorix display;
    kglSetLorix(&display);
    MT_ScaleFit* tool = Fit(false);
    // Redraws and returns the pick codes of point primitives that carry four names, the tool
    // second and the code fourth. It also checks that the line primitives carry 24 vertices, two
    // for each of a box's 12 edges.
    const auto drawn = [&] {
        display.ClearRecords();
        tool->Send(MT_MSG_DRAW);
        std::set<uintptr_t> codes;
        size_t boxVertices = 0;
        for (const auto& primitive : display.Primitives()) {
            if (primitive.names.size() == 4 && primitive.names[1] == uintptr_t(tool) && primitive.kind == kglLX_Points)
                codes.insert(primitive.names[3]);
            if (primitive.kind == kglLX_Lines)
                boxVertices += primitive.vertices.size();
        }
        EXPECT_EQ(boxVertices, 24u);
        return codes;
    };
    EXPECT_EQ(drawn(), (std::set<uintptr_t>{MT_ScaleFit::MIN_HANDLE, MT_ScaleFit::MAX_HANDLE}));
    // Working about the fixed point disables the X reference choice and adds a third pickable
    // handle at the fixed point.
    tool->options[MT_ScaleFit::ABOUT_FIXED_POINT] = 1;
    tool->Send(MT_MSG_CHANGED, MT_ScaleFit::OPTIONS);
    EXPECT_EQ(tool->params[MT_ScaleFit::REFERENCE_X].flags & MTP_FLAG_DISABLED, uint32_t(MTP_FLAG_DISABLED));
    EXPECT_EQ(drawn(), (std::set<uintptr_t>{MT_ScaleFit::MIN_HANDLE, MT_ScaleFit::MAX_HANDLE,
                                            MT_ScaleFit::FIXED_POINT}));
    // Unsets the recording display, which is a local of this test.
    kglSetLorix(nullptr);
}
