// The surface tools' handles as the views see them: named (1, tool, leaf, parameter, item) in
// the order the tools draw them, feedback without names, nothing while the page runs another
// tool.
#include "tools/surfaces/MT_Extrusion.h"
#include "tools/surfaces/MT_HeightField.h"
#include "tools/surfaces/MT_MultiSweep.h"
#include "tools/surfaces/MT_SurfBirail.h"
#include "tools/surfaces/MT_SurfDisc.h"
#include "tools/surfaces/MT_SurfPathCast.h"
#include "tools/surfaces/MT_SurfPlane.h"
#include "tools/surfaces/MT_SurfRev.h"
#include "tools/curves/tests/kglToolDrawFixture.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

using SurfaceToolDrawTest = kglToolDrawFixture<SurfaceToolTest>;

// With the server's handles field cleared the plane must draw nothing at all. DrawnNames lists
// unnamed primitives too, as empty vectors, so an empty result means no primitive was drawn.
TEST_F(SurfaceToolDrawTest, PlaneCornersThenEdges)
{
    auto* plane = Start<MT_SurfPlane>();
    std::vector<std::vector<uintptr_t>> expected;
    // The loop relies on C0 through H23 being consecutive values, corners first. Each value gives
    // one expected name, so every primitive the plane draws must carry a handle name and none may
    // be unnamed.
    for (uintptr_t param = MT_SurfPlane::C0; param <= MT_SurfPlane::H23; param++)
        expected.push_back(Handle(plane, param));
    EXPECT_EQ(DrawnNames(plane), expected);
    server.handles = 0;
    EXPECT_TRUE(DrawnNames(plane).empty());
}

TEST_F(SurfaceToolDrawTest, DiscArcsThenAngleRays)
{
    auto* disc = Start<MT_SurfDisc>();
    std::vector<std::vector<uintptr_t>> names;
    // A handle can be drawn as several consecutive primitives under one name. Collapsing each run
    // to one entry keeps only the order in which the handles appear.
    for (const auto& drawn : DrawnNames(disc))
        if (names.empty() || names.back() != drawn)
            names.push_back(drawn);
    std::vector<std::vector<uintptr_t>> expected;
    // After collapsing, the disc shows only named handles, OUTER_HANDLE through END_HANDLE in enum
    // order, with no unnamed feedback between them.
    for (uintptr_t param = MT_SurfDisc::OUTER_HANDLE; param <= MT_SurfDisc::END_HANDLE; param++)
        expected.push_back(Handle(disc, param));
    EXPECT_EQ(names, expected);
}

TEST_F(SurfaceToolDrawTest, HeightFieldBoxThenCorner)
{
    auto* relief = Start<MT_HeightField>();
    // Three unnamed primitives come before the one named corner handle.
    const std::vector<std::vector<uintptr_t>> expected = {{}, {}, {}, Handle(relief, MT_HeightField::CORNER)};
    EXPECT_EQ(DrawnNames(relief), expected);
}

TEST_F(SurfaceToolDrawTest, ExtrusionLineThenBaseAndTip)
{
    auto* extrusion = Start<MT_Extrusion>();
    // One unnamed line comes first, then the base and the tip, each under its own name.
    const std::vector<std::vector<uintptr_t>> expected = {{}, Handle(extrusion, MT_Extrusion::BASE),
                                                          Handle(extrusion, MT_Extrusion::TIP)};
    EXPECT_EQ(DrawnNames(extrusion), expected);
    server.handles = 0;
    EXPECT_TRUE(DrawnNames(extrusion).empty());
}

TEST_F(SurfaceToolDrawTest, RotationAxisThenAxisPointsThenProfilesAtBothAngles)
{
    auto* rev = Start<MT_SurfRev>();
    // A segment from (1, 0, 0) to (1, 0, 1) gives the revolution a profile to draw. The change
    // message makes the tool take it up before drawing.
    rev->params[MT_SurfRev::CURVE].value = Segment({1, 0, 0, 1}, {1, 0, 1, 1});
    rev->Send(MT_MSG_CHANGED, MT_SurfRev::CURVE);
    std::vector<std::vector<uintptr_t>> names;
    for (const auto& drawn : DrawnNames(rev))
        if (names.empty() || names.back() != drawn)
            names.push_back(drawn);
    // Runs are collapsed as in the disc test: the unnamed axis comes first, then the two axis
    // ends, then the start and end angle handles.
    const std::vector<std::vector<uintptr_t>> expected = {
        {}, Handle(rev, MT_SurfRev::AXIS_START), Handle(rev, MT_SurfRev::AXIS_END),
        Handle(rev, MT_SurfRev::START_HANDLE), Handle(rev, MT_SurfRev::END_HANDLE)};
    EXPECT_EQ(names, expected);
}

TEST_F(SurfaceToolDrawTest, PathCastLineThenItsTwoPoints)
{
    auto* cast = Start<MT_SurfPathCast>();
    const std::vector<std::vector<uintptr_t>> expected = {
        {}, Handle(cast, MT_SurfPathCast::FROM), Handle(cast, MT_SurfPathCast::TO)};
    EXPECT_EQ(DrawnNames(cast), expected);
}

TEST_F(SurfaceToolDrawTest, BirailProfilePointsWithoutNamesInTheWorldsOrange)
{
    auto* birail = Start<MT_SurfBirail_576>();
    // A quadratic profile runs from (0, 0, 0) to (1, 0, 0) through the control point (0.5, 0,
    // 0.5). The two parallel rails of length 10 along y start at the profile's ends.
    birail->params[MT_SurfBirail::PROFILE].value = Curve({{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}, {0, 0, 0, 1, 1, 1}, 3);
    birail->params[MT_SurfBirail::RAIL1].value = Segment({0, 0, 0, 1}, {0, 10, 0, 1});
    birail->params[MT_SurfBirail::RAIL2].value = Segment({1, 0, 0, 1}, {1, 10, 0, 1});
    // Index -1 makes the tool take up all parameters, and 1 means it accepted them.
    ASSERT_EQ(birail->Send(MT_MSG_CHANGED, -1), 1);
    // Clearing the records first leaves only what the draw message itself produces.
    display.ClearRecords();
    EXPECT_EQ(birail->Send(MT_MSG_DRAW, 1), 0);
    const auto drawn = display.Primitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, kglLX_Points);
    EXPECT_TRUE(drawn[0].names.empty());
    // The two vertices are the profile's end points, the first and last control points set above.
    ASSERT_EQ(drawn[0].vertices.size(), 2u);
    ExpectNear(drawn[0].vertices[0], {0, 0, 0});
    ExpectNear(drawn[0].vertices[1], {1, 0, 0});
    ExpectNear(drawn[0].colours[0], {1, 128 / 255.0, 64 / 255.0});
}

TEST_F(SurfaceToolDrawTest, MultiSweepShowsItsDirectionPointsOnlyWhenTheyGiveTheDirection)
{
    auto* sweep = Start<MT_MultiSweep>();
    // With the tool's initial settings nothing at all is drawn.
    EXPECT_TRUE(DrawnNames(sweep).empty());
    // Each array is cleared before one entry is set, so only rotationType2[2] and direction[3] are
    // on. With these, one unnamed primitive is followed by the two direction points.
    std::fill(std::begin(sweep->rotationType2), std::end(sweep->rotationType2), 0);
    sweep->rotationType2[2] = 1;
    std::fill(std::begin(sweep->direction), std::end(sweep->direction), 0);
    sweep->direction[3] = 1;
    const std::vector<std::vector<uintptr_t>> expected = {
        {}, Handle(sweep, MT_MultiSweep::DIRECTION_POINT1), Handle(sweep, MT_MultiSweep::DIRECTION_POINT2)};
    EXPECT_EQ(DrawnNames(sweep), expected);
}

}  // namespace
