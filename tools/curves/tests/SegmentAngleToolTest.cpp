// The centre, angle and bisector segments through the world: points and numbers kept
// consistent both ways, the end that follows the other values until it is given, the bisector's
// snap points and restart answer, and what the three draw.
#include <gtest/gtest.h>

#include "tools/curves/MT_SegmC.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"
#include "tools/curves/tests/kglToolDrawFixture.h"

namespace {

// Fixture for the direct, centre, angle and bisector segment tools. ExpectEnds requires the result
// to be exactly two control points of order 2 over knots 0, 0, 1, 1, so a bent or longer curve
// fails even when its ends match.
class SegmentAngleTest : public CurveToolTest {
protected:
    void ExpectEnds(kglModelingTool* tool, const kglVector4& a, const kglVector4& b, double tol = 1e-9)
    {
        // ASSERT rather than EXPECT on the count, so a shorter point list stops the check before
        // points[1] is read.
        const std::vector<kglVector4> points = Points(tool);
        ASSERT_EQ(points.size(), 2u);
        ExpectNear(points[0], a, tol);
        ExpectNear(points[1], b, tol);
        EXPECT_EQ(Knots(Desc(tool)), (std::vector<double>{0, 0, 1, 1}));
        EXPECT_EQ(Desc(tool).nOrder, 2);
    }
};

// Theta turns in the xy plane from +x and phi tilts down from +z, so the direction is (sin phi cos
// theta, sin phi sin theta, cos phi).
TEST_F(SegmentAngleTest, DirectionsFollowTheAzimuthFromXAndThePolarAngleFromZ)
{
    const struct {
        double theta, phi;
        kglVector4 direction;
    } cases[] = {
        {0, 90, {1, 0, 0}}, {90, 90, {0, 1, 0}}, {0, 0, {0, 0, 1}}, {180, 90, {-1, 0, 0}}, {45, 180, {0, 0, -1}},
    };
    // The last case shows that theta has no effect at a pole: with phi 180, sin phi is 0, so theta
    // 45 still gives (0, 0, -1).
    for (const auto& c : cases)
        ExpectNear(kglSegmentDirection(c.theta, c.phi), c.direction, 1e-12);
}

TEST_F(SegmentAngleTest, TheCentreSegmentIsAPointUntilItsEndIsGivenThenFollowsItsNumbers)
{
    auto* tool = Start<MT_SegmC>();
    tool->centre = {1, 1, 1, 1};
    tool->Send(MT_MSG_CHANGED, MT_SegmC::CENTRE);
    // With no end given, both ends sit on the centre, so the segment is a point of length 0.
    ExpectEnds(tool, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(tool->length, 0);

    tool->centre = {0, 0, 0, 1};
    tool->end = {0, 0, 1, 1};
    // The end (0, 0, 1) is 1 from the centre, so the full length is 2. The direction is +z, which
    // reads back as phi 0 and theta 0, and the other end is mirrored to (0, 0, -1).
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_SegmC::END), 1);
    EXPECT_EQ(tool->endGiven, 1);
    EXPECT_NEAR(tool->length, 2, 1e-9);
    EXPECT_NEAR(tool->phi, 0, 1e-9);
    EXPECT_NEAR(tool->theta, 0, 1e-9);
    ExpectEnds(tool, {0, 0, -1}, {0, 0, 1});

    // Phi 90 with theta 0 turns the direction to +x, and the half length of 1 is kept on each
    // side.
    tool->phi = 90;
    tool->Send(MT_MSG_CHANGED, MT_SegmC::PHI);
    ExpectEnds(tool, {-1, 0, 0}, {1, 0, 0});
    // Length 6 is split evenly, giving 3 on each side of the centre.
    tool->length = 6;
    tool->Send(MT_MSG_CHANGED, MT_SegmC::LENGTH);
    ExpectEnds(tool, {-3, 0, 0}, {3, 0, 0});
}

TEST_F(SegmentAngleTest, TheAngleSegmentRunsAlongItsDirectionUntilItsLengthOrEndIsGiven)
{
    auto* tool = Start<MT_SegmA>();
    // A fresh angle segment runs from the origin, one unit along +x.
    ExpectEnds(tool, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(tool->endGiven, 0);
    // Dragged before it is given, the end slides along the direction.
    tool->end = {3, 2, 0, 1};
    // While the end is dragged and not yet given, (3, 2, 0) is projected onto the x axis: the end
    // lands at (3, 0, 0), the length becomes 3, and endGiven stays 0.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGING, MT_SegmA::END), 1);
    ExpectEnds(tool, {0, 0, 0}, {3, 0, 0});
    EXPECT_NEAR(tool->length, 3, 1e-9);
    EXPECT_EQ(tool->endGiven, 0);

    // Typing a length is what marks the end as given.
    tool->length = 2;
    tool->Send(MT_MSG_CHANGED, MT_SegmA::LENGTH);
    ExpectEnds(tool, {0, 0, 0}, {2, 0, 0});
    EXPECT_EQ(tool->endGiven, 1);
    // Once given, the end moves freely and the numbers follow it.
    tool->end = {0, 3, 4, 1};
    tool->Send(MT_MSG_CHANGING, MT_SegmA::END);
    ExpectEnds(tool, {0, 0, 0}, {0, 3, 4});
    EXPECT_NEAR(tool->length, 5, 1e-9);
    EXPECT_NEAR(tool->theta, 90, 1e-9);
    EXPECT_NEAR(tool->phi, std::acos(0.8) * 57.29577951308, 1e-9);
}

TEST_F(SegmentAngleTest, ANegativeLengthIsReadBackAsTheOppositeDirection)
{
    auto* tool = Start<MT_SegmA>();
    tool->start = {1, 2, 3, 1};
    tool->Send(MT_MSG_CHANGED, MT_SegmA::START);
    tool->theta = 30;
    tool->phi = 60;
    // Theta 30 and phi 60 give the direction (0.75, 0.433, 0.5). Scaled by -2, that is (-1.5,
    // -0.866, -1), matching the end offsets below.
    tool->length = -2;
    tool->Send(MT_MSG_CHANGED, MT_SegmA::LENGTH);
    ExpectEnds(tool, {1, 2, 3}, {1 - 1.5, 2 - 0.8660254037844386, 3 - 1}, 1e-9);
    // A full recompute reads the numbers back from the points: the length becomes 2 and the
    // direction is reversed, so theta is 30 - 180 = -150 and phi is 180 - 60 = 120.
    tool->Send(MT_MSG_CHANGED, -1);
    EXPECT_NEAR(tool->length, 2, 1e-9);
    EXPECT_NEAR(tool->theta, -150, 1e-9);
    EXPECT_NEAR(tool->phi, 120, 1e-9);
}

TEST_F(SegmentAngleTest, TheBisectorHalvesTheOpeningAndSnapsToTheMiddlesOfItsSides)
{
    auto* tool = Start<MT_SegmBisector>();
    tool->sideA = {2, 0, 0, 1};
    tool->sideB = {1, 1.7320508075688772, 0, 1};
    tool->length = 2;
    // The sides lie at 0° and 60° from the vertex at the origin, so the opening is 60. The
    // bisector at 30° with length 2 ends at (2 cos 30, 2 sin 30) = (√3, 1).
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_SegmBisector::SIDE_B), 1);
    EXPECT_NEAR(tool->opening, 60, 1e-9);
    ExpectEnds(tool, {0, 0, 0}, {1.7320508075688772, 1, 0});
    kglFastMesh<kglVector4> snaps;
    // The two snaps are the midpoints of vertex–sideA, (1, 0, 0), and vertex–sideB, (0.5, 0.866,
    // 0).
    ASSERT_EQ(tool->Send(MT_MSG_SNAP_POINTS, &snaps), 2);
    ExpectNear(snaps[0], {1, 0, 0});
    ExpectNear(snaps[1], {0.5, 0.8660254037844386, 0});
}

TEST_F(SegmentAngleTest, TheBisectorsVertexAndEndSlideAlongItsLine)
{
    auto* tool = Start<MT_SegmBisector>();
    tool->sideA = {1, 0, 0, 1};
    tool->sideB = {0, 1, 0, 1};
    tool->length = 1;
    tool->Send(MT_MSG_CHANGED, MT_SegmBisector::SIDE_A);
    const double h = 0.7071067811865476;
    EXPECT_NEAR(tool->opening, 90, 1e-9);
    ExpectEnds(tool, {0, 0, 0}, {h, h, 0});
    // The end (3, 1, 0) is projected onto the line y = x, landing at ((3+1)/2, (3+1)/2) = (2, 2).
    // That is 2√2 from the vertex.
    tool->end = {3, 1, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_SegmBisector::END);
    EXPECT_EQ(tool->endGiven, 1);
    ExpectEnds(tool, {0, 0, 0}, {2, 2, 0});
    EXPECT_NEAR(tool->length, 2 * std::sqrt(2.0), 1e-9);
    // Behind the vertex the length stays positive.
    tool->end = {-1, -1, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_SegmBisector::END);
    EXPECT_NEAR(tool->length, std::sqrt(2.0), 1e-9);
    tool->end = {2, 2, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_SegmBisector::END);
    // The vertex (0, 2, 0) is projected onto the same line, landing at (1, 1, 0), while the end
    // stays at (2, 2, 0). The length becomes √2.
    tool->vertex = {0, 2, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_SegmBisector::VERTEX);
    ExpectEnds(tool, {1, 1, 0}, {2, 2, 0});
    EXPECT_NEAR(tool->length, std::sqrt(2.0), 1e-9);
}

TEST_F(SegmentAngleTest, CoincidentOrOppositeSidesNeverGiveANaNEnd)
{
    const struct {
        kglVector4 a, b, end;
    } cases[] = {
        {{0, 0, 0, 1}, {0, 3, 0, 1}, {0, 1, 0}},   // A on V: the other side's direction
        {{2, 0, 0, 1}, {-2, 0, 0, 1}, {0, 0, 0}},  // opposite sides: no direction, E on V
        {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto* tool = Start<MT_SegmBisector>();
        tool->sideA = c.a;
        tool->sideB = c.b;
        tool->length = 1;
        // Sending -1 recomputes everything from the sides and length alone. In each case the
        // vertex stays at the origin, and the end must come out finite.
        tool->Send(MT_MSG_CHANGED, -1);
        ExpectEnds(tool, {0, 0, 0}, c.end);
        EXPECT_TRUE(std::isfinite(tool->opening));
    }
}

TEST_F(SegmentAngleTest, TheBisectorRestartsItsEndOnlyWhileItsHandlesShow)
{
    auto* bisector = Start<MT_SegmBisector>();
    auto* centre = Start<MT_SegmC>();
    // The selection answer depends on server.handles: -1 while handles are off, and the END
    // parameter once they show. The centre segment answers -1 even with handles on.
    EXPECT_EQ(bisector->Send(MT_MSG_SELECTION_LIST), -1);
    server.handles = 1;
    EXPECT_EQ(bisector->Send(MT_MSG_SELECTION_LIST), MT_SegmBisector::END);
    EXPECT_EQ(centre->Send(MT_MSG_SELECTION_LIST), -1);
}

TEST_F(SegmentAngleTest, ASegmentReadFromTheFileKeepsItsGivenEnd)
{
    auto* tool = Start<MT_SegmC>();
    tool->centre = {1, 0, 0, 1};
    tool->end = {1, 0, 2, 1};
    tool->Send(MT_MSG_CHANGED, MT_SegmC::END);
    // After the round trip, endGiven must still be 1. If it were lost, the recompute below would
    // collapse the segment to a point at the centre.
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<MT_SegmC*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->endGiven, 1);
    read->Send(MT_MSG_CHANGED, -1);
    // The centre (1, 0, 0) and end (1, 0, 2) give the mirrored end (1, 0, -2).
    ExpectEnds(read, {1, 0, -2}, {1, 0, 2});
}

class SegmentAngleDrawTest : public kglToolDrawFixture<SegmentAngleTest> {};

TEST_F(SegmentAngleDrawTest, TheBisectorDrawsItsSidesThenItsFourHandles)
{
    auto* tool = Start<MT_SegmBisector>();
    tool->sideA = {1, 0, 0, 1};
    tool->sideB = {0, 1, 0, 1};
    tool->Send(MT_MSG_CHANGED, -1);
    // The first entry is empty because the sides are drawn without a name. The four handles follow
    // in this order.
    std::vector<std::vector<uintptr_t>> expected = {{}};
    for (uintptr_t param :
         {MT_SegmBisector::VERTEX, MT_SegmBisector::END, MT_SegmBisector::SIDE_A, MT_SegmBisector::SIDE_B})
        expected.push_back(Handle(tool, param));
    EXPECT_EQ(DrawnNames(tool), expected);
    const auto sides = display.Primitives().front();
    EXPECT_EQ(sides.kind, kglLX_LineStrip);
    ASSERT_EQ(sides.vertices.size(), 3u);
    // The sides form a three-point strip sideA, vertex, sideB, so the middle point is the vertex.
    ExpectNear(sides.vertices[1], {0, 0, 0});

    auto* angle = Start<MT_SegmA>();
    // The angle segment draws only its start and end handles.
    EXPECT_EQ(DrawnNames(angle),
              (std::vector<std::vector<uintptr_t>>{Handle(angle, MT_SegmA::START), Handle(angle, MT_SegmA::END)}));
}

}  // namespace
