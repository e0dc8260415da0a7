// Placement along a curve: objects spread evenly or by a spacing along straight and circular
// paths, turned with the path's frame, placed at their nearest path point, and refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglNCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "tools/transform/MT_AlignCurve.h"
#include "tools/transform/tests/kglStartedTools.h"

namespace {

// This value is typed into the spacing and turn fields to check that the tool refuses values that
// are not numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The local matrix's axis (0 x, 1 y, 2 z) as a vector.
kglVector4 Axis(kglNode* node, int axis)
{
    // The matrix keeps each axis in four consecutive entries, at offsets 0, 4 and 8, and the
    // placement at 12 to 14. The first three entries are read, and w is set to 0 so the result is
    // a direction.
    const double* m = node->matrix.m + 4 * axis;
    return {m[0], m[1], m[2], 0};
}

}  // namespace

class AlignCurveTest : public StartedToolsTest<MT_AlignCurve> {
protected:
    // n short segments at scattered places, selected.
    std::vector<kglNode*> Objects(int n)
    {
        std::vector<kglNode*> objects;
        // The selection is cleared first. OnALineEachOrientationGivesItsFrame calls this once per
        // case, and without the clear the objects from earlier cases would still be selected and
        // placed too.
        server.chosen.Clear();
        for (int i = 0; i < n; i++) {
            // Each object is a unit segment along x at (5i, 7, -3), away from every path. Later
            // tests check that an unmoved object is still at (0, 7, -3) or (5, 7, -3).
            kglLeaf* leaf = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {5.0 * i, 7, -3, 1});
            objects.push_back(leaf);
            server.chosen.Append(leaf);
        }
        return objects;
    }
    // A tool on the selection with the path picked, placing by the objects' origins.
    MT_AlignCurve* Along(kglLeaf* path, int placement, int orientation)
    {
        MT_AlignCurve* tool = StartTool();
        // The path is stored straight into the parameter's value; no change message is sent for
        // it.
        tool->params[MT_AlignCurve::PATH].value = path;
        // With ORIGIN as the reference, each object's origin goes onto the path, which is what
        // Origin() checks afterwards.
        Choose(tool->reference, MT_AlignCurve::ORIGIN);
        Choose(tool->placement, placement);
        Choose(tool->orientation, orientation);
        return tool;
    }
    kglLeaf* Circle(double radius)
    {
        // A leaf of kind 0 is put under the root, and its kernel is asked for a new description.
        // The test treats the reply as a NURBS curve description, which SetCircle and GetCurveDesc
        // fill.
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        kglNCurve circle;
        // EXPECT is used rather than ASSERT because ASSERT cannot return from a function that
        // returns a leaf, so a failure is recorded and the leaf is still returned.
        EXPECT_TRUE(circle.SetCircle({0, 0, 0, 1}, radius));
        EXPECT_TRUE(circle.GetCurveDesc(desc));
        return leaf;
    }
};

TEST_F(AlignCurveTest, EvenPlacementPutsObjectsAtEqualStepsUpToTheEndAndShowsTheSpacing)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    std::vector<kglNode*> objects = Objects(3);
    MT_AlignCurve* tool = Along(line, MT_AlignCurve::EVENLY, MT_AlignCurve::KEEP);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    // Three objects along a path 30 long leave two gaps, so the spacing is 30 / 2 = 15 and the
    // origins land at 0, 15 and 30.
    EXPECT_NEAR(tool->spacing, 15, 1e-6);
    for (int i = 0; i < 3; i++)
        ExpectNear(Origin(objects[i]), {15.0 * i, 0, 0, 1}, 1e-6);
}

TEST_F(AlignCurveTest, PlacementBySpacingStepsFromTheStartAndStaysAtTheEnd)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}}, {0, 2, 0, 1});
    std::vector<kglNode*> objects = Objects(5);
    MT_AlignCurve* tool = Along(line, MT_AlignCurve::BY_SPACING, MT_AlignCurve::KEEP);
    tool->spacing = 12;
    // With a spacing of 12, the steps give 0, 12 and 24. The next two steps, 36 and 48, pass the
    // end at 30, so those objects stop at 30. The path sits at y = 2, so every origin ends at y =
    // 2.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    // A spacing typed by hand is kept as it is, not recomputed from the count.
    EXPECT_EQ(tool->spacing, 12);
    const double expected[] = {0, 12, 24, 30, 30};
    for (int i = 0; i < 5; i++)
        ExpectNear(Origin(objects[i]), {expected[i], 2, 0, 1}, 1e-6);
}

TEST_F(AlignCurveTest, TheSpacingIsOnlyEnabledForPlacementBySpacing)
{
    Objects(1);
    MT_AlignCurve* tool = StartTool();
    EXPECT_NE(tool->params[MT_AlignCurve::SPACING].flags & MTP_FLAG_DISABLED, 0u);
    // The server's state for SPACING and the parameter's disabled flag report the same thing. Both
    // flip only after the PLACEMENT change message.
    EXPECT_EQ(server.states[MT_AlignCurve::SPACING], 0);
    Choose(tool->placement, MT_AlignCurve::BY_SPACING);
    tool->Send(MT_MSG_CHANGED, MT_AlignCurve::PLACEMENT);
    EXPECT_EQ(tool->params[MT_AlignCurve::SPACING].flags & MTP_FLAG_DISABLED, 0u);
    EXPECT_EQ(server.states[MT_AlignCurve::SPACING], 1);
}

// On a straight path the frame has no curvature to follow: n is the z axis, or the y axis
// along +z, and each orientation option lines up the object's axes with t, n and b.
TEST_F(AlignCurveTest, OnALineEachOrientationGivesItsFrame)
{
    // Each expected frame is right-handed with the chosen axis along the tangent. For example,
    // under TANGENT_X along +x, x = (1,0,0) and y = (0,-1,0), and their cross product is (0,0,-1),
    // which is z.
    const struct {
        kglVector4 end;
        int orientation;
        kglVector4 x, y, z;
    } cases[] = {
        {{10, 0, 0, 1}, MT_AlignCurve::TANGENT_X, {1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}},
        {{10, 0, 0, 1}, MT_AlignCurve::TANGENT_Z, {0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {{10, 0, 0, 1}, MT_AlignCurve::TANGENT_Y, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{0, 0, 10, 1}, MT_AlignCurve::TANGENT_X, {0, 0, 1, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        kglLeaf* line = Curve({{0, 0, 0, 1}, c.end});
        // Each case makes fresh objects. Two objects placed evenly go to the path's two ends, so
        // objects[1] must land on c.end.
        std::vector<kglNode*> objects = Objects(2);
        MT_AlignCurve* tool = Along(line, MT_AlignCurve::EVENLY, c.orientation);
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
        for (kglNode* object : objects) {
            ExpectNear(Axis(object, 0), c.x, 1e-9);
            ExpectNear(Axis(object, 1), c.y, 1e-9);
            ExpectNear(Axis(object, 2), c.z, 1e-9);
        }
        ExpectNear(Origin(objects[1]), c.end, 1e-6);
    }
}

// Along a circle the tangent runs round it, local z points at the centre and y along the
// circle's axis, up to the cubic approximation of the circle within the model tolerance.
TEST_F(AlignCurveTest, AroundACircleObjectsFollowTheTangentWithTheirFrames)
{
    kglLeaf* circle = Circle(10);
    std::vector<kglNode*> objects = Objects(6);
    MT_AlignCurve* tool = Along(circle, MT_AlignCurve::EVENLY, MT_AlignCurve::TANGENT_X);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    // The circle is closed and six objects leave five gaps, so the spacing is 2π·10 / 5 ≈ 12.566.
    // The 1e-2 tolerance allows for the cubic approximation of the circle.
    EXPECT_NEAR(tool->spacing, 2 * kglPi * 10 / 5, 1e-2);
    for (kglNode* object : objects) {
        const kglVector4 o = Origin(object);
        EXPECT_NEAR(kglLength3(o), 10, 1e-2);
        EXPECT_NEAR(o.z, 0, 1e-9);
        const kglVector4 inward = kglUnitVector(-1.0 * o);
        ExpectNear(Axis(object, 2), inward, 3e-3);
        // Local y lies along the circle's axis, world z, and points down it.
        ExpectNear(Axis(object, 1), {0, 0, -1, 0}, 1e-6);
        // Local x is perpendicular to the inward direction, so it runs along the tangent.
        EXPECT_NEAR(kglVec3Dot(Axis(object, 0), inward), 0, 3e-3);
        EXPECT_NEAR(kglLength3(Axis(object, 0)), 1, 1e-9);
    }
    // The first and the last object both sit where the closed circle starts and ends.
    ExpectNear(Origin(objects.front()), Origin(objects.back()), 1e-6);
}

TEST_F(AlignCurveTest, AnObjectOnThePathKeepsItsPlaceUnderNearestPlacement)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    // This segment starts at (12, 0, 0), which is on the path, so its nearest path point is its
    // own origin.
    kglLeaf* on = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {12, 0, 0, 1});
    // This segment starts 4 units off the path, so it is dropped straight onto the line at (20, 0,
    // 0).
    kglLeaf* off = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {20, 4, 0, 1});
    Select({on, off});
    MT_AlignCurve* tool = Along(line, MT_AlignCurve::NEAREST, MT_AlignCurve::TANGENT_X);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    ExpectNear(Origin(on), {12, 0, 0, 1}, 1e-3);
    ExpectNear(Origin(off), {20, 0, 0, 1}, 1e-3);
    // The turned frame matches the TANGENT_X case in the line table, with y = (0,-1,0).
    ExpectNear(Axis(on, 1), {0, -1, 0, 0}, 1e-9);
}

TEST_F(AlignCurveTest, TheBoxCentreGoesOntoThePath)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    // The box of the segment (0,0,0)–(4,2,0) has its centre at (2,1,0) in local coordinates. The
    // test maps that centre through the new matrix and checks only y and z, because any point
    // along x is on the path.
    kglLeaf* object = Curve({{0, 0, 0, 1}, {4, 2, 0, 1}}, {3, 3, 3, 1});
    Select({object});
    MT_AlignCurve* tool = Along(line, MT_AlignCurve::NEAREST, MT_AlignCurve::KEEP);
    Choose(tool->reference, MT_AlignCurve::BOX_CENTRE);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    kglVector4 centre{2, 1, 0, 1};
    object->matrix.TransformPointsInPlace(&centre, 1);
    EXPECT_NEAR(centre.y, 0, 1e-6);
    EXPECT_NEAR(centre.z, 0, 1e-6);
}

TEST_F(AlignCurveTest, ThePathItselfStaysButCountsInTheSpacing)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    std::vector<kglNode*> objects = Objects(2);
    // The path is selected as well. It counts as a third entry, so there are two gaps and the
    // spacing is 30 / 2 = 15, but the path's own placement stays at the origin.
    server.chosen.Append(line);
    MT_AlignCurve* tool = Along(line, MT_AlignCurve::EVENLY, MT_AlignCurve::KEEP);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    EXPECT_NEAR(tool->spacing, 15, 1e-6);
    ExpectNear(Origin(objects[0]), {0, 0, 0, 1}, 1e-6);
    ExpectNear(Origin(objects[1]), {15, 0, 0, 1}, 1e-6);
    ExpectNear(Origin(line), {0, 0, 0, 1});
}

TEST_F(AlignCurveTest, RandomRangesScatterWithinTheirBounds)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    std::vector<kglNode*> objects = Objects(4);
    MT_AlignCurve* tool = Along(line, MT_AlignCurve::EVENLY, MT_AlignCurve::KEEP);
    // The ranges are a shift of up to 2 along y and a turn of up to 90 degrees about z. Four
    // objects leave three gaps, so x stays at 0, 10, 20 and 30.
    tool->shift = {0, 2, 0, 1};
    tool->turn = {0, 0, 90, 1};
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    for (int i = 0; i < 4; i++) {
        const kglVector4 o = Origin(objects[i]);
        EXPECT_NEAR(o.x, 10.0 * i, 1e-6);
        EXPECT_LE(std::fabs(o.y), 2.0);
        // Turned about its own z axis by at most 90 degrees either way.
        const kglVector4 x = Axis(objects[i], 0);
        EXPECT_NEAR(x.z, 0, 1e-12);
        // Any turn within ±90 degrees about z keeps the x axis's x component, the cosine of the
        // angle, at zero or above.
        EXPECT_GE(x.x, -1e-12);
        ExpectNear(Axis(objects[i], 2), {0, 0, 1, 0}, 1e-12);
    }
    // After an apply, the tool keeps no placements.
    EXPECT_EQ(tool->placements.GetCount(), 0u);
}

TEST_F(AlignCurveTest, TypedValuesThatAreNoNumbersAreRefused)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    std::vector<kglNode*> objects = Objects(2);
    MT_AlignCurve* tool = Along(line, MT_AlignCurve::BY_SPACING, MT_AlignCurve::KEEP);
    tool->spacing = kNaN;
    // A spacing that is not a number is refused: the change message returns 0 and the spacing is
    // reset to 1.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::SPACING), 0);
    EXPECT_EQ(tool->spacing, 1.0);
    tool->turn = {0, kNaN, 0, 1};
    // A turn range containing NaN makes the apply fail. The range is reset to zero and objects[1]
    // stays at its starting (5, 7, -3).
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 0);
    ExpectNear(tool->turn, {0, 0, 0, 1});
    ExpectNear(Origin(objects[1]), {5, 7, -3, 1});
}

TEST_F(AlignCurveTest, WithoutSelectionOrPathNothingMoves)
{
    // The value starts at -1, so reading 0 shows that StartTool wrote back the result of attaching
    // to an empty selection.
    intptr_t attached = -1;
    server.chosen.Clear();
    StartTool(&attached);
    EXPECT_EQ(attached, 0);
    std::vector<kglNode*> objects = Objects(1);
    MT_AlignCurve* tool = StartTool();
    // The second tool has one object selected but no path picked, so the apply returns 0 and the
    // object stays at (0, 7, -3).
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 0);
    ExpectNear(Origin(objects[0]), {0, 7, -3, 1});
}

// The path is highlighted by running its curve's display list at the path's placement, unlit.
TEST_F(AlignCurveTest, ThePickedPathIsDrawnAtItsPlacementWithoutLighting)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}}, {0, 4, 0, 1});
    Objects(1);
    MT_AlignCurve* tool = StartTool();
    kglRecordingLorix display;
    kglSetLorix(&display);
    EXPECT_EQ(tool->Send(MT_MSG_DRAW), 0);
    // No path is picked yet, so the draw sends nothing to the display.
    EXPECT_TRUE(display.Records().empty());

    tool->params[MT_AlignCurve::PATH].value = line;
    // Lighting is switched on first, so the test can see the tool switch it off while drawing and
    // on again afterwards.
    display.EnableService(kglLX_Lighting, 1);
    // Only its address is recorded; the recording display runs no list.
    int stand = 0;
    auto* list = reinterpret_cast<kglLX_DisplayList*>(&stand);
    Desc(line).pDisplayList = list;
    EXPECT_EQ(tool->Send(MT_MSG_DRAW), 0);
    // The pointer to the stack int is cleared straight after the draw, so the leaf's description
    // is not left holding it.
    Desc(line).pDisplayList = nullptr;
    kglSetLorix(nullptr);
    EXPECT_TRUE(display.IsServiceEnabled(kglLX_Lighting));

    bool moved = false, executed = false, unlit = false;
    for (const kglLX_Record& r : display.Records()) {
        // Entry 13 is the y placement, and the path sits at (0, 4, 0).
        moved |= r.op == kglLX_RecordOp::MultMatrix && r.matrix.m[13] == 4;
        // A list run counts only once the path's matrix has been applied, so this also checks that
        // the matrix comes before the list.
        executed |= r.op == kglLX_RecordOp::ExecuteList && r.object == list && moved;
        unlit |= r.op == kglLX_RecordOp::Service && r.code == kglLX_Lighting && !r.on;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(executed);
    EXPECT_TRUE(unlit);
}
