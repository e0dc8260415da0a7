// The regular polygon and the helix: vertices, knots, handles, the helix's samples and the curve
// through them, turns and pitch following each other, the mirror, and short helices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/curves/MT_RegPolyHelix.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

using PolygonHelixTest = CurveToolTest;

// Distance of the point from the curve.
double DistanceToCurve(kglLKLD_NurbsCurveDesc& desc, const kglVector4& p)
{
    // The distance is measured from the closest point found, and the distance the call reports is
    // not used. closest starts far away, so a call that leaves it unchanged gives a large distance
    // and fails the caller's check.
    kglNURBS curve;
    EXPECT_TRUE(curve.SetFromCurveDesc(&desc, 0));
    double t = 0, distance = -1;
    kglVector4 closest{1e9, 1e9, 1e9, 1};
    EXPECT_TRUE(curve.FindClosestPoint(p, 1e-12, &t, &distance, &closest));
    return kglLength3(closest - p);
}

}  // namespace

TEST_F(PolygonHelixTest, ANewPolygonIsATriangleWithItsFirstVertexUp)
{
    auto* polygon = Start<MT_RegPoly>();
    kglLKLD_NurbsCurveDesc& desc = Desc(polygon);
    ASSERT_EQ(desc.mshPoints.GetCount(), 3u);
    // The three vertices lie on the unit circle at 90, 210 and 330 degrees, for example (cos 210,
    // sin 210) = (-0.866, -0.5).
    ExpectNear(desc.mshPoints[0], {0, 1, 0}, 1e-7);
    ExpectNear(desc.mshPoints[1], {-0.8660254, -0.5, 0}, 1e-7);
    ExpectNear(desc.mshPoints[2], {0.8660254, -0.5, 0}, 1e-7);
    // Three points of order 2 give five knots. The periodic flag closes the curve back to vertex
    // 0, so the first vertex is not repeated at the end as it is in the rectangles.
    EXPECT_EQ(Knots(desc), (std::vector<double>{0, 0, 0.5, 1, 1}));
    EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, NURBS_DESC_PERIODIC);
    EXPECT_EQ(desc.nOrder, 2);
}

TEST_F(PolygonHelixTest, TheVertexHandleSetsTheRadiusAndTheFirstVertex)
{
    auto* polygon = Start<MT_RegPoly>();
    // A handle at (3/sqrt 2, 3/sqrt 2) lies 3 from the centre at 45 degrees, so the radius becomes
    // 3 and the first vertex becomes (2.1213, 2.1213).
    const double a = 3 / std::sqrt(2.0);
    polygon->vertex = {a, a, 0, 1};
    polygon->Send(MT_MSG_CHANGED, MT_RegPoly::VERTEX);
    EXPECT_NEAR(polygon->radius, 3, 1e-12);
    ExpectNear(Desc(polygon).mshPoints[0], {2.1213203, 2.1213203, 0}, 1e-7);
    // A handle on the centre names no direction: the first vertex goes up.
    polygon->vertex = {0, 0, 0, 1};
    polygon->radius = 2;
    polygon->Send(MT_MSG_CHANGED, MT_RegPoly::RADIUS);
    ExpectNear(polygon->vertex, {0, 2, 0});
    ExpectNear(Desc(polygon).mshPoints[0], {0, 2, 0});
}

TEST_F(PolygonHelixTest, SidesAreCappedAtAThousand)
{
    auto* polygon = Start<MT_RegPoly>();
    // The sides are set before the refresh count is read, so only the change itself can raise that
    // count. 1000 points of order 2 need 1002 knots.
    polygon->sides = 2000;
    int refreshes = server.refreshes;
    polygon->Send(MT_MSG_CHANGED, MT_RegPoly::SIDES);
    EXPECT_EQ(polygon->sides, 1000);
    EXPECT_GT(server.refreshes, refreshes);
    EXPECT_EQ(Desc(polygon).mshPoints.GetCount(), 1000u);
    EXPECT_EQ(Desc(polygon).mshKnots.GetCount(), 1002u);
}

TEST_F(PolygonHelixTest, ANewHelixPassesThroughItsSeventeenSamples)
{
    auto* helix = Start<MT_Helix>();
    // The expected values match eight samples per turn, 45 degrees apart, starting at 90 degrees
    // and turning counterclockwise. With two turns and a height of 1, that gives 16 steps and 17
    // samples, each step rising 1/16 = 0.0625.
    kglFastMesh<kglVector4> samples = helix->Samples();
    ASSERT_EQ(samples.GetCount(), 17u);
    ExpectNear(samples[0], {0, 1, 0});
    ExpectNear(samples[1], {-0.7071068, 0.7071068, 0.0625}, 1e-7);
    ExpectNear(samples[16], {0, 1, 1});
    kglLKLD_NurbsCurveDesc& desc = Desc(helix);
    // An order-4 curve has to pass within 1e-9 of every sample.
    EXPECT_EQ(desc.nOrder, 4);
    for (const kglVector4& p : samples)
        EXPECT_LT(DistanceToCurve(desc, p), 1e-9);
}

TEST_F(PolygonHelixTest, AFractionOfATurnEndsOnTheEndDirection)
{
    auto* helix = Start<MT_Helix>();
    // At eight samples per turn, 2.3 turns gives 18.4 steps, which becomes 19 steps and 20
    // samples. The last sample sits at 90 + 2.3 × 360 = 918 degrees, which is 198 degrees, giving
    // (-0.951, -0.309), and it is not on the 45-degree grid.
    helix->turns = 2.3;
    helix->Send(MT_MSG_CHANGED, MT_Helix::TURNS);
    kglFastMesh<kglVector4> samples = helix->Samples();
    ASSERT_EQ(samples.GetCount(), 20u);
    ExpectNear(samples[19], {-0.9510565, -0.3090170, 1}, 1e-7);
    for (const kglVector4& p : samples)
        EXPECT_LT(DistanceToCurve(Desc(helix), p), 1e-9);
}

TEST_F(PolygonHelixTest, TurnsAndPitchFollowEachOther)
{
    auto* helix = Start<MT_Helix>();
    // A flat spiral measures its pitch by the radius change.
    helix->height = 0;
    helix->Send(MT_MSG_CHANGED, MT_Helix::HEIGHT);
    // With the height at 0, going from radius 3 to the end radius of 1 at a pitch of 0.5 per turn
    // takes (3 - 1) / 0.5 = 4 turns. That is 32 steps, and the radius falls by 2/32 at each step.
    helix->startRadius = 3;
    helix->Send(MT_MSG_CHANGED, MT_Helix::START_RADIUS);
    helix->pitch = 0.5;
    helix->Send(MT_MSG_CHANGED, MT_Helix::PITCH);
    EXPECT_NEAR(helix->turns, 4, 1e-12);
    kglFastMesh<kglVector4> samples = helix->Samples();
    for (uint32_t i = 0; i + 1 < samples.GetCount(); i++)
        EXPECT_NEAR(std::hypot(samples[i].x, samples[i].y), 3 - i * 2.0 / 32, 1e-12) << i;

    // Turns typed below their bound are held there by the page; the pitch follows.
    helix->height = 1;
    helix->Send(MT_MSG_CHANGED, MT_Helix::HEIGHT);
    helix->turns = 0.05;
    // ClampDouble stands in for the page, raising 0.05 to its least value, 0.1. The pitch then
    // becomes height / turns = 1 / 0.1 = 10.
    helix->params[MT_Helix::TURNS].ClampDouble();
    helix->Send(MT_MSG_CHANGED, MT_Helix::TURNS);
    EXPECT_NEAR(helix->turns, 0.1, 1e-12);
    EXPECT_NEAR(helix->pitch, 10, 1e-9);
    // A pitch that would give fewer turns than the least sets both to the least.
    helix->pitch = 15;
    helix->Send(MT_MSG_CHANGED, MT_Helix::PITCH);
    EXPECT_NEAR(helix->turns, 0.1, 1e-12);
    EXPECT_NEAR(helix->pitch, 10, 1e-9);
}

TEST_F(PolygonHelixTest, TheMirrorNegatesEveryY)
{
    auto* helix = Start<MT_Helix>();
    std::vector<kglVector4> counterClockwise = Points(helix);
    // Selecting the mirror's second item makes every control point keep its x and z and negate its
    // y.
    helix->mirror[0] = 0;
    helix->mirror[1] = 1;
    helix->Send(MT_MSG_CHANGED, MT_Helix::MIRROR);
    std::vector<kglVector4> clockwise = Points(helix);
    ASSERT_EQ(clockwise.size(), counterClockwise.size());
    for (size_t i = 0; i < clockwise.size(); i++)
        ExpectNear(clockwise[i], {counterClockwise[i].x, -counterClockwise[i].y, counterClockwise[i].z}, 1e-12);
}

TEST_F(PolygonHelixTest, AShortHelixKeepsTheOrderOfItsCurve)
{
    auto* helix = Start<MT_Helix>();
    // At eight samples per turn, 0.1 turns gives 1 step and 2 samples, and 0.3 turns gives 3 steps
    // and 4 samples. The curve's order must equal the number of samples, and the knot count must
    // equal the points plus the order.
    for (double turns : {0.1, 0.3}) {
        helix->turns = turns;
        // The change is sent with -1 rather than a parameter index.
        helix->Send(MT_MSG_CHANGED, -1);
        kglFastMesh<kglVector4> samples = helix->Samples();
        kglLKLD_NurbsCurveDesc& desc = Desc(helix);
        EXPECT_EQ(desc.nOrder, int32_t(samples.GetCount())) << turns;
        EXPECT_EQ(desc.mshKnots.GetCount(), desc.mshPoints.GetCount() + desc.nOrder) << turns;
        for (const kglVector4& p : samples)
            EXPECT_LT(DistanceToCurve(desc, p), 1e-9) << turns;
    }
}

TEST_F(PolygonHelixTest, TurningTheEndTurnsTheStartWithIt)
{
    auto* helix = Start<MT_Helix>();
    helix->turns = 1.25;
    helix->Send(MT_MSG_CHANGED, MT_Helix::TURNS);
    // The typed end direction (2,0,0) comes back as (1,0,1), a unit radius at the top height of 1.
    // The end now sits at 0 degrees, and 1.25 turns (450 degrees) earlier is -90 degrees, so the
    // start moves to (0,-1,0).
    helix->endDirection = {2, 0, 0, 1};
    helix->Send(MT_MSG_CHANGED, MT_Helix::END_DIRECTION);
    ExpectNear(helix->endDirection, {1, 0, 1});
    ExpectNear(helix->startDirection, {0, -1, 0});
    kglFastMesh<kglVector4> samples = helix->Samples();
    ExpectNear(samples[0], {0, -1, 0});
    ExpectNear(samples[samples.GetCount() - 1], {1, 0, 1});
}

TEST_F(PolygonHelixTest, UnsampleableHelicesLeaveAnEmptyCurve)
{
    auto* helix = Start<MT_Helix>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double* value : {&helix->turns, &helix->height, &helix->startRadius}) {
        double kept = *value;
        for (double bad : {nan, HUGE_VAL, 1e12}) {
            *value = bad;
            EXPECT_EQ(helix->Send(MT_MSG_CHANGED, -1), 1);
            if (value == &helix->turns || !std::isfinite(bad)) {
                EXPECT_EQ(Desc(helix).mshPoints.GetCount(), 0u);
            }
        }
        *value = kept;
        // Putting the kept value back must give a curve with points again, so an empty result does
        // not stick.
        helix->Send(MT_MSG_CHANGED, -1);
        EXPECT_GT(Desc(helix).mshPoints.GetCount(), 0u);
    }
}
