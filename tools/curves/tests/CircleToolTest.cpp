// The circle tools: exact and approximated circles and arcs, circles through three points and
// on a diameter, angle handles, the page clamp, names, history propagation and the saved frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "scene/kglGroup.h"
#include "scene/testing/kglTestTool.h"
#include "tools/curves/MT_Circle.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

using CircleTest = CurveToolTest;

// Distance between two points from the length of their difference, used to check that sampled
// curve points lie at an expected radius.
double Distance(const kglVector4& a, const kglVector4& b)
{
    return kglLength3(a - b);
}

}  // namespace

TEST_F(CircleTest, TheExactItemPutsEveryCurvePointOnTheUnitCircle)
{
    auto* circle = Start<MT_Circle>();
    // Builds the curve once from all parameters (-1) before the representation switch, so the
    // REPRESENTATION message below must rebuild a curve that already exists, and its answer of 1
    // is checked.
    circle->Send(MT_MSG_CHANGED, -1);
    UseExactArcs(circle->representation);
    EXPECT_EQ(circle->Send(MT_MSG_CHANGED, MT_Circle::REPRESENTATION), 1);
    kglLKLD_NurbsCurveDesc& desc = Desc(circle);
    EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, NURBS_DESC_PERIODIC);
    // Order 3 means quadratic pieces; together with the exact-arc setting, 360 samples must all
    // lie at distance 1 from the origin to within 1e-9.
    EXPECT_EQ(desc.nOrder, 3);
    for (const kglVector4& p : Sample(desc, 360))
        EXPECT_NEAR(Distance(p, {0, 0, 0}), 1.0, 1e-9);
}

TEST_F(CircleTest, StartNinetyEndZeroIsAnOpenThreeQuarterArc)
{
    auto* circle = Start<MT_Circle>();
    UseExactArcs(circle->representation);
    *static_cast<double*>(circle->params[MT_Circle::START].value) = 90;
    *static_cast<double*>(circle->params[MT_Circle::END].value) = 0;
    // Only the -1 message is sent, so the angles and the representation chosen above are all
    // applied in one rebuild.
    circle->Send(MT_MSG_CHANGED, -1);
    kglLKLD_NurbsCurveDesc& desc = Desc(circle);
    // A 270-degree arc does not close, so the periodic flag must be clear.
    EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, 0);
    // Sample with 3 returns four points, indices 0 to 3. The arc runs from 90 through 180 and 270
    // to 360 degrees, so points 0 and 3 are the ends, at (0,1) and (1,0).
    std::vector<kglVector4> points = Sample(desc, 3);
    ExpectNear(points[0], {0, 1, 0});
    ExpectNear(points[1], {-1, 0, 0});  // a third of the way: 180 degrees
    ExpectNear(points[3], {1, 0, 0});
    for (const kglVector4& p : Sample(desc, 90))
        EXPECT_NEAR(Distance(p, {0, 0, 0}), 1.0, 1e-9);
}

TEST_F(CircleTest, TheDefaultItemIsAPeriodicNonRationalCircle)
{
    auto* circle = Start<MT_Circle>();
    kglLKLD_NurbsCurveDesc& desc = Desc(circle);
    // The default circle is checked with no representation call, so it is the one built without
    // UseExactArcs.
    EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, NURBS_DESC_PERIODIC);
    EXPECT_EQ(desc.mshPoints.GetCount(), 8u);
    EXPECT_EQ(desc.mshPointFlags.GetCount(), 8u);
    // Every weight is 1, so the default curve is not rational.
    for (const kglVector4& p : desc.mshPoints)
        EXPECT_EQ(p.w, 1.0);
}

TEST_F(CircleTest, EqualAnglesMeanAWholeTurnFromTheStart)
{
    auto* circle = Start<MT_Circle>();
    for (double angle : {30.0, 360.0}) {
        *static_cast<double*>(circle->params[MT_Circle::START].value) = angle;
        *static_cast<double*>(circle->params[MT_Circle::END].value) = angle == 360 ? 0 : angle;
        circle->Send(MT_MSG_CHANGED, -1);
        kglLKLD_NurbsCurveDesc& desc = Desc(circle);
        EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, NURBS_DESC_PERIODIC);
        EXPECT_EQ(desc.mshPoints.GetCount(), 8u);
        // The first control point sits half a step past the start angle.
        double half = (angle + 22.5) * kglPi / 180, r = 1 / std::cos(kglPi / 8);
        ExpectNear(desc.mshPoints[0], {r * std::cos(half), r * std::sin(half), 0});
    }
}

TEST_F(CircleTest, TooManyPointsAreCappedAndThePageRefreshed)
{
    auto* circle = Start<MT_Circle>();
    int32_t& count = *static_cast<int32_t*>(circle->params[MT_Circle::COUNT].value);
    // 2000 is above the cap, so the tool must write 1000 back into the same parameter.
    count = 2000;
    int refreshes = server.refreshes;
    EXPECT_EQ(circle->Send(MT_MSG_CHANGED, MT_Circle::COUNT), 1);
    EXPECT_EQ(count, 1000);
    // The refresh counter must grow, so the page is redrawn after the tool changes the typed
    // value.
    EXPECT_GT(server.refreshes, refreshes);
    // The control point count follows COUNT, here the capped 1000.
    EXPECT_EQ(Desc(circle).mshPoints.GetCount(), 1000u);
}

TEST_F(CircleTest, NonFiniteRadiusOrAngleEmptiesTheCurve)
{
    auto* circle = Start<MT_Circle>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int param : {MT_Circle::RADIUS, MT_Circle::START, MT_Circle::END}) {
        double& value = *static_cast<double*>(circle->params[param].value);
        double kept = value;
        // END gets infinity and the other two get NaN, so both kinds of non-finite input are
        // covered. The message still answers 1 and only the curve is emptied.
        value = param == MT_Circle::END ? HUGE_VAL : nan;
        EXPECT_EQ(circle->Send(MT_MSG_CHANGED, -1), 1) << param;
        EXPECT_EQ(Desc(circle).mshPoints.GetCount(), 0u) << param;
        // Restoring the saved value before the next round means only one parameter is bad at a
        // time. The 8-point curve must come back each time.
        value = kept;
        circle->Send(MT_MSG_CHANGED, -1);
        EXPECT_EQ(Desc(circle).mshPoints.GetCount(), 8u) << param;
    }
}

TEST_F(CircleTest, HandlesSetTheAnglesAndTheRadius)
{
    auto* circle = Start<MT_Circle>();
    *static_cast<kglVector4*>(circle->params[MT_Circle::START_HANDLE].value) = {0, -2, 0, 1};
    circle->Send(MT_MSG_CHANGED, MT_Circle::START_HANDLE);
    // A handle at (0,-2) points straight down, so atan2 gives -90 degrees, stored as 270 within 0
    // to 360.
    EXPECT_NEAR(*static_cast<double*>(circle->params[MT_Circle::START].value), 270, 1e-9);
    *static_cast<kglVector4*>(circle->params[MT_Circle::RADIUS_HANDLE].value) = {3, 4, 7, 1};
    circle->Send(MT_MSG_CHANGED, MT_Circle::RADIUS_HANDLE);
    // The radius from a handle at (3,4,7) counts only x and y: sqrt(9 + 16) = 5, and z = 7 is
    // ignored.
    EXPECT_NEAR(*static_cast<double*>(circle->params[MT_Circle::RADIUS].value), 5, 1e-12);
    // The unmoved handles went back on their places: 1.2 from the centre, the radius on x.
    ExpectNear(*static_cast<kglVector4*>(circle->params[MT_Circle::END_HANDLE].value), {1.2, 0, 0});
    // The start handle was dropped at distance 2 but is put back at 1.2, keeping its 270-degree
    // direction.
    ExpectNear(*static_cast<kglVector4*>(circle->params[MT_Circle::START_HANDLE].value), {0, -1.2, 0});
}

TEST_F(CircleTest, ThreePointsGiveTheCircleThroughThem)
{
    auto* circle = Start<MT_Circle3p>();
    circle->points[0] = {3, 0, 0, 1};
    circle->points[1] = {0, 4, 0, 1};
    circle->points[2] = {-3, 0, 0, 1};
    UseExactArcs(circle->representation);
    EXPECT_EQ(circle->Send(MT_MSG_CHANGED, -1), 1);
    // The centre is (0,k) with 9 + k^2 = (4 - k)^2, so 8k = 7 and k = 0.875. The radius is sqrt(9
    // + 0.765625) = 3.125.
    ExpectNear(circle->centre, {0, 0.875, 0});
    EXPECT_NEAR(*static_cast<double*>(circle->params[MT_Circle3p::RADIUS].value), 3.125, 1e-9);
    for (const kglVector4& p : Sample(Desc(circle), 100))
        EXPECT_NEAR(Distance(p, circle->centre), 3.125, 1e-9);
}

TEST_F(CircleTest, ThreePointsCounterClockwiseRunFromATowardsC)
{
    auto* circle = Start<MT_Circle3p>();
    circle->points[0] = {1, 0, 0, 1};
    circle->points[1] = {0, 1, 0, 1};
    circle->points[2] = {-1, 0, 0, 1};
    *static_cast<double*>(circle->params[MT_Circle3p::END].value) = 90;
    UseExactArcs(circle->representation);
    circle->Send(MT_MSG_CHANGED, -1);
    // Sample with 2 gives three points: index 0 is the start of the arc, on the first point, and
    // index 2 is its end at (0,-1).
    std::vector<kglVector4> arc = Sample(Desc(circle), 2);
    ExpectNear(arc[0], {1, 0, 0});
    ExpectNear(arc[2], {0, -1, 0});
}

TEST_F(CircleTest, CollinearPointsAnswerZeroAndKeepTheCurve)
{
    auto* circle = Start<MT_Circle3p>();
    circle->points[0] = {1, 0, 0, 1};
    circle->points[1] = {0, 1, 0, 1};
    circle->points[2] = {-1, 0, 0, 1};
    circle->Send(MT_MSG_CHANGED, -1);
    // The control points are copied before the collinear input, so any rewrite of the curve by the
    // failed recompute would show up in the comparison.
    std::vector<kglVector4> before(Desc(circle).mshPoints.begin(), Desc(circle).mshPoints.end());
    circle->points[0] = {0, 0, 0, 1};
    circle->points[1] = {1, 0, 0, 1};
    circle->points[2] = {2, 0, 0, 1};
    // Points on one line have no circle through them. The tool answers 0, sets the radius
    // parameter to 0 and leaves the previous curve untouched.
    EXPECT_EQ(circle->Send(MT_MSG_CHANGED, -1), 0);
    EXPECT_EQ(*static_cast<double*>(circle->params[MT_Circle3p::RADIUS].value), 0.0);
    std::vector<kglVector4> after(Desc(circle).mshPoints.begin(), Desc(circle).mshPoints.end());
    EXPECT_EQ(after, before);
}

TEST_F(CircleTest, NothingIsBuiltBeforeTheThirdPointIsGiven)
{
    auto* circle = Start<MT_Circle3p>();
    circle->points[0] = {1, 0, 0, 1};
    circle->points[1] = {0, 1, 0, 1};
    circle->points[2] = {-1, 0, 0, 1};
    // While the server reports input of index 1, the message succeeds but no curve is built. Once
    // it reports 2, the third point, the 8-point default is built.
    server.inputParam = 1;
    EXPECT_EQ(circle->Send(MT_MSG_CHANGED, 1), 1);
    EXPECT_EQ(Desc(circle).mshPoints.GetCount(), 0u);
    server.inputParam = 2;
    EXPECT_EQ(circle->Send(MT_MSG_CHANGED, 2), 1);
    EXPECT_EQ(Desc(circle).mshPoints.GetCount(), 8u);
}

TEST_F(CircleTest, ATypedRadiusMovesTheDiameterEnd)
{
    auto* circle = Start<MT_CircleDiam>();
    UseExactArcs(circle->representation);
    circle->ends[1] = {1, 0, 0, 1};
    circle->Send(MT_MSG_CHANGED, MT_CircleDiam::P1);
    *static_cast<double*>(circle->params[MT_CircleDiam::RADIUS].value) = 2;
    // The typed radius keeps the first end (the origin) and the direction towards the second. The
    // second end moves to twice the radius, (4,0,0), and the centre to (2,0,0).
    circle->Send(MT_MSG_CHANGED, MT_CircleDiam::RADIUS);
    ExpectNear(circle->ends[1], {4, 0, 0});
    ExpectNear(circle->centre, {2, 0, 0});
    for (const kglVector4& p : Sample(Desc(circle), 50)) {
        EXPECT_NEAR(Distance(p, circle->centre), 2, 1e-9);
        // The circle stays in the z = 0 plane of the two ends.
        EXPECT_NEAR(p.z, 0, 1e-12);
    }
    // Coincident ends: the diameter runs along x.
    circle->ends[1] = circle->ends[0];
    // With both ends at the origin there is no direction. The x axis is used, so radius 2 again
    // puts the second end at (4,0,0).
    circle->Send(MT_MSG_CHANGED, MT_CircleDiam::RADIUS);
    ExpectNear(circle->ends[1], {4, 0, 0});
}

TEST_F(CircleTest, DiameterHandlesOnThePositiveXAxisMeanZeroAndAWholeTurn)
{
    auto* circle = Start<MT_CircleDiam>();
    circle->ends[1] = {4, 0, 0, 1};
    circle->Send(MT_MSG_CHANGED, -1);
    double& start = *static_cast<double*>(circle->params[MT_CircleDiam::START].value);
    double& end = *static_cast<double*>(circle->params[MT_CircleDiam::END].value);
    // End is first set away from 360, so reading 360 afterwards can only come from the handle.
    end = 180;
    circle->Send(MT_MSG_CHANGED, MT_CircleDiam::END);
    *static_cast<kglVector4*>(circle->params[MT_CircleDiam::END_HANDLE].value) = {5, 0, 0, 1};
    circle->Send(MT_MSG_CHANGED, MT_CircleDiam::END_HANDLE);
    // A handle on the positive x axis reads as 360 for the end but 0 for the start. Start 0 and
    // end 360 then give a whole turn, not an empty arc.
    EXPECT_EQ(end, 360);
    start = 90;
    circle->Send(MT_MSG_CHANGED, MT_CircleDiam::START);
    *static_cast<kglVector4*>(circle->params[MT_CircleDiam::START_HANDLE].value) = {5, 0, 0, 1};
    circle->Send(MT_MSG_CHANGED, MT_CircleDiam::START_HANDLE);
    EXPECT_EQ(start, 0);
}

TEST_F(CircleTest, TheThreeToolsShareOneNamingCounter)
{
    std::vector<kglModelingTool*> tools = {Start<MT_Circle>(), Start<MT_Circle3p>(), Start<MT_CircleDiam>()};
    const char16_t* names[] = {u"Circle #1", u"Circle #2", u"Circle #3"};
    // The three different tool types number their results from one counter: #1, #2, #3 in creation
    // order.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(std::u16string(tools[i]->resultLeaf->name.GetBuffer()), names[i]);
}

TEST_F(CircleTest, AToolReadingTheCircleRecomputesOncePerRadiusChange)
{
    auto* circle = Start<MT_Circle>();
    auto* reader = new kglTestTool;
    world.history.Append(reader);
    // The reader gets a result leaf of its own, and SetInputs makes it a consumer of the circle's
    // leaf, which is the path the messages below take to reach it.
    kglLeaf* readerLeaf = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(readerLeaf);
    reader->SetResult(readerLeaf);
    reader->SetInputs({circle->resultLeaf});
    double& radius = *static_cast<double*>(circle->params[MT_Circle::RADIUS].value);
    for (double r : {1.5, 2.0, 2.5}) {
        radius = r;
        // Each drag step answers 1 and reaches the reader as one CHANGING message, so three steps
        // give three.
        EXPECT_EQ(circle->Send(MT_MSG_CHANGING, MT_Circle::RADIUS), 1);
    }
    circle->Send(MT_MSG_CHANGED, MT_Circle::RADIUS);
    EXPECT_EQ(reader->Count(MT_MSG_CHANGING), 3);
    // The final CHANGED reaches the reader once, not once per earlier step.
    EXPECT_EQ(reader->Count(MT_MSG_CHANGED), 1);
}

TEST_F(CircleTest, SavedCirclesComeBackWithTheirFramesAndPoints)
{
    auto* circle = Start<MT_Circle>();
    *static_cast<double*>(circle->params[MT_Circle::RADIUS].value) = 2.5;
    *static_cast<double*>(circle->params[MT_Circle::END].value) = 200;
    auto* diameter = Start<MT_CircleDiam>();
    diameter->ends[1] = {1, 2, 0, 1};
    // The diameter plane is rotated so that what is saved is not the identity matrix.
    diameter->plane.RotateAxisDeg({1, 0, 0}, 30);
    // A circle frame of its own: the tool keeps whatever it was given.
    kglMatrix44 frame;
    frame.RotateAxisDeg({1, 1, 0}, 40);
    frame.Translate({1, -2, 3});
    circle->frame = frame;
    for (kglModelingTool* tool : std::initializer_list<kglModelingTool*>{circle, diameter})
        tool->Send(MT_MSG_CHANGED, -1);
    // SaveAndLoad answers 1 on success and fills back with the reloaded history, in the original
    // order.
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 2u);
    auto* circleBack = dynamic_cast<MT_Circle*>(back.history[0]);
    auto* diameterBack = dynamic_cast<MT_CircleDiam*>(back.history[1]);
    ASSERT_NE(circleBack, nullptr);
    ASSERT_NE(diameterBack, nullptr);
    // The frames are compared byte for byte over 128 bytes, so any rounding during save and load
    // fails the test.
    EXPECT_EQ(std::memcmp(circleBack->frame.m, frame.m, 128), 0);
    EXPECT_EQ(std::memcmp(diameterBack->plane.m, diameter->plane.m, 128), 0);
    for (auto [a, b] : {std::pair<kglModelingTool*, kglModelingTool*>{circle, circleBack}, {diameter, diameterBack}}) {
        std::vector<kglVector4> was(Desc(a).mshPoints.begin(), Desc(a).mshPoints.end());
        std::vector<kglVector4> is(Desc(b).mshPoints.begin(), Desc(b).mshPoints.end());
        // The control points of each reloaded tool must equal the originals exactly.
        EXPECT_EQ(is, was);
    }
}
