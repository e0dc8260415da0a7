// The rail sweeps through the world: profiles along one and two rails and between rails with
// the n-rail sweeper, the skin without rails, the turned sweep, the alignment of closed
// sections, the tolerance of large models, and the results that must stay empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "nurbs/kglNURBS.h"
#include "scene/history/kglHistory.h"
#include "scene/kglLeaf.h"
#include "tools/surfaces/MT_MultiSweep.h"
#include "tools/surfaces/MT_RotationalSweep.h"
#include "tools/surfaces/tests/kglSectionTestLeaves.h"

namespace {

// Logical numbers 0 to 10 go through each tool's own table: the multi sweep skips slots 2 and 4,
// the turned sweep maps them one to one; -1 passes through, and anything else out of range answers
// -1000.
TEST(RailSweepTables, LogicalParametersMapOntoEachToolsTable)
{
    MT_MultiSweep multi;
    MT_RotationalSweep rotational;
    const int multiTable[] = {0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int n = 0; n <= 10; n++) {
        EXPECT_EQ(multi.ParamIndex(n), multiTable[n]) << n;
        EXPECT_EQ(rotational.ParamIndex(n), n) << n;
    }
    for (MT_RailSweep* tool : {static_cast<MT_RailSweep*>(&multi), static_cast<MT_RailSweep*>(&rotational)}) {
        EXPECT_EQ(tool->ParamIndex(-1), -1);
        EXPECT_EQ(tool->ParamIndex(11), -1000);
        EXPECT_EQ(tool->ParamIndex(-2), -1000);
    }
    EXPECT_EQ(multi.ParamCount(), 14);
    EXPECT_EQ(rotational.ParamCount(), 11);
}

// Helpers that put curve leaves into the world, run a sweep tool over them and sample the surface
// it leaves.
class RailSweepTest : public SectionTest {
protected:
    // A circle of the radius about the centre in the plane of the unit axes u and v, starting
    // along u.
    kglLeaf* CircleIn(const kglVector4& centre, const kglVector4& u, const kglVector4& v, double radius)
    {
        // SetArc builds a full circle about the origin in its own plane; each control point's
        // planar coordinates (x, y) are then carried to centre + x·u + y·v.
        kglNURBS arc;
        EXPECT_TRUE(arc.SetArc(0, 360, radius, 0, 0));
        // The leaf goes under the root group so the tools can take it as an input.
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        // The kernel hands back an empty curve description for the leaf, filled below with the
        // circle's points, knots and order.
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (kglVector4 p : *arc.GetPoints())
            desc->mshPoints.Append({centre.x + p.x * u.x + p.y * v.x, centre.y + p.x * u.y + p.y * v.y,
                                    centre.z + p.x * u.z + p.y * v.z, p.w});
        for (double k : *arc.GetUKnots())
            desc->mshKnots.Append(k);
        desc->nOrder = int32_t(arc.GetUOrder());
        return leaf;
    }

    template <class Tool>
    Tool* Sweep(const std::vector<kglLeaf*>& profileLeaves, const std::vector<kglLeaf*>& railLeaves)
    {
        // Profiles and rails are appended in the order given, and the tool is rebuilt once, which
        // must answer 1.
        Tool* tool = Start<Tool>();
        for (kglLeaf* p : profileLeaves)
            tool->profiles.Append(p);
        for (kglLeaf* r : railLeaves)
            tool->rails.Append(r);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 0), 1);
        return tool;
    }

    // Points of the surface on an (n + 1) x (n + 1) grid over its domain.
    static std::vector<kglVector4> Grid(kglModelingTool* tool, int n)
    {
        // The surface is rebuilt from the result's description and sampled evenly over its own u
        // and v domains, with Prepare before evaluation and Unprepare after; n = 40 gives 41 × 41
        // = 1681 points, u varying slowest.
        kglNURBS s;
        EXPECT_TRUE(s.SetFromSurfDesc(&Surface(tool), 0));
        double u0, u1, v0, v1;
        s.GetUDomain(&u0, &u1);
        s.GetVDomain(&v0, &v1);
        s.Prepare();
        std::vector<kglVector4> points;
        for (int i = 0; i <= n; i++)
            for (int j = 0; j <= n; j++) {
                kglVector4 p;
                EXPECT_TRUE(s.EvaluateSurfacePoint(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n, &p));
                points.push_back(p);
            }
        s.Unprepare();
        return points;
    }

    // The distance from the point to the surface's four borders, sampled finely.
    static double DistanceToBorders(kglModelingTool* tool, const kglVector4& q)
    {
        kglNURBS s;
        EXPECT_TRUE(s.SetFromSurfDesc(&Surface(tool), 0));
        double u0, u1, v0, v1;
        s.GetUDomain(&u0, &u1);
        s.GetVDomain(&v0, &v1);
        s.Prepare();
        constexpr int n = 2000;
        double best = 1e300;
        // Sides 0 and 1 run along u at v0 and v1, sides 2 and 3 along v at u0 and u1; each border
        // is sampled at 2001 points, and the distance is taken to every chord between neighbouring
        // samples.
        for (int side = 0; side < 4; side++) {
            kglVector4 prev;
            for (int i = 0; i <= n; i++) {
                const double f = double(i) / n;
                const double u = side < 2 ? u0 + (u1 - u0) * f : (side == 2 ? u0 : u1);
                const double v = side >= 2 ? v0 + (v1 - v0) * f : (side == 0 ? v0 : v1);
                kglVector4 p;
                s.EvaluateSurfacePoint(u, v, &p);
                if (i > 0) {
                    const kglVector4 d = p - prev, w = q - prev;
                    const double len = d.x * d.x + d.y * d.y + d.z * d.z;
                    // The point is projected onto the chord and clamped to its ends; a chord of
                    // zero length, from two equal samples, falls back to its start.
                    const double t = len > 0 ? std::clamp((w.x * d.x + w.y * d.y + w.z * d.z) / len, 0.0, 1.0) : 0;
                    const kglVector4 foot{prev.x + d.x * t, prev.y + d.y * t, prev.z + d.z * t, 1};
                    best = std::min(best, foot.Distance(q));
                }
                prev = p;
            }
        }
        s.Unprepare();
        return best;
    }

    // The smallest and largest of a coordinate over the surface's grid.
    static std::pair<double, double> Span(kglModelingTool* tool, double kglVector4::*coordinate)
    {
        // Starts inverted so the first sample sets both ends; the coordinate comes as a pointer to
        // member, so one helper serves x, y and z.
        std::pair<double, double> span{1e300, -1e300};
        for (const kglVector4& p : Grid(tool, 40)) {
            span.first = std::min(span.first, p.*coordinate);
            span.second = std::max(span.second, p.*coordinate);
        }
        return span;
    }

    // Takes the largest deviation over the 41 × 41 grid; the ASSERT returns from this helper only,
    // so a test whose result has no surface still runs its later checks.
    static void ExpectEveryPoint(kglModelingTool* tool, const std::function<double(const kglVector4&)>& deviation,
                                 double tolerance)
    {
        ASSERT_TRUE(HasSurface(tool));
        double worst = 0;
        for (const kglVector4& p : Grid(tool, 40))
            worst = std::max(worst, deviation(p));
        EXPECT_LE(worst, tolerance);
    }
};

// Unit x and z axes and the origin as homogeneous points, the plane used for most circular
// profiles.
const kglVector4 kSweepX{1, 0, 0, 1}, kSweepZ{0, 0, 1, 1}, kSweepOrigin{0, 0, 0, 1};

// Distance in the x-z plane, the radius of a tube about the y axis.
double DistanceFromYAxis(const kglVector4& p)
{
    return std::hypot(p.x, p.z);
}

TEST_F(RailSweepTest, ACircleAlongOneRailStaysItsRadiusFromTheRail)
{
    // A radius 0.5 circle in the x-z plane swept up the y axis from 0 to 10 must stay a tube of
    // that radius over the whole length; one rail does not go to the n-rail sweeper.
    auto* tool = Sweep<MT_MultiSweep>({CircleIn(kSweepOrigin, kSweepX, kSweepZ, 0.5)}, {Segment({0, 0, 0}, {0, 10, 0})});
    EXPECT_FALSE(tool->builtByNRail);
    ExpectEveryPoint(tool, [](const kglVector4& p) { return std::fabs(DistanceFromYAxis(p) - 0.5); }, 0.002);
    EXPECT_NEAR(Span(tool, &kglVector4::y).first, 0, 1e-3);
    EXPECT_NEAR(Span(tool, &kglVector4::y).second, 10, 1e-3);
}

TEST_F(RailSweepTest, AModelAThousandAcrossSweepsAtAHundredthOfItsDiagonalTimesTheTolerance)
{
    // The 1000-long rail raises the built tolerance to about 0.01, while the 10-long model gets
    // exactly 0.001.
    auto* tool = Sweep<MT_MultiSweep>({CircleIn(kSweepOrigin, kSweepX, kSweepZ, 0.5)}, {Segment({0, 0, 0}, {0, 1000, 0})});
    EXPECT_NEAR(tool->builtTolerance, 0.01, 1e-5);
    auto* small = Sweep<MT_MultiSweep>({CircleIn(kSweepOrigin, kSweepX, kSweepZ, 0.5)}, {Segment({0, 0, 0}, {0, 10, 0})});
    EXPECT_NEAR(small->builtTolerance, 0.001, 1e-12);
}

TEST_F(RailSweepTest, AnOpenProfileBetweenTwoRailsSpansThemInItsPlane)
{
    kglLeaf* rail1 = Segment({0, 0, 0}, {0, 10, 0});
    kglLeaf* rail2 = Segment({2, 0, 0}, {2, 10, 0});
    // The unit-long profile is stretched to span rails 2 apart: the surface stays in z = 0, and
    // its borders pass within 0.002 of both rails at every sampled height.
    auto* tool = Sweep<MT_MultiSweep>({Segment({0, 0, 0}, {1, 0, 0})}, {rail1, rail2});
    EXPECT_FALSE(tool->builtByNRail);
    ExpectEveryPoint(tool, [](const kglVector4& p) { return std::fabs(p.z); }, 0.001);
    for (double y : {0.0, 2.5, 5.0, 7.5, 10.0}) {
        EXPECT_LE(DistanceToBorders(tool, {0, y, 0, 1}), 0.002) << y;
        EXPECT_LE(DistanceToBorders(tool, {2, y, 0, 1}), 0.002) << y;
    }
}

TEST_F(RailSweepTest, AClosedProfileBetweenTwoRailsGoesToTheNRailSweeper)
{
    kglLeaf* rail1 = Segment({1, 0, 0}, {1, 10, 0});
    kglLeaf* rail2 = Segment({-1, 0, 0}, {-1, 10, 0});
    // A closed circle of radius 1 touching rails at x = ±1 is handed to the n-rail sweeper and
    // keeps its radius, spanning 10 along y and 2 along z.
    auto* tool = Sweep<MT_MultiSweep>({CircleIn(kSweepOrigin, kSweepX, kSweepZ, 1)}, {rail1, rail2});
    EXPECT_TRUE(tool->builtByNRail);
    ExpectEveryPoint(tool, [](const kglVector4& p) { return std::fabs(DistanceFromYAxis(p) - 1); }, 0.002);
    EXPECT_NEAR(Span(tool, &kglVector4::y).second - Span(tool, &kglVector4::y).first, 10, 1e-3);
    EXPECT_NEAR(Span(tool, &kglVector4::z).second - Span(tool, &kglVector4::z).first, 2, 1e-3);
}

TEST_F(RailSweepTest, ThreeRailsFitTheProfileByLeastSquares)
{
    // Rails on a cone opening along y: the circle through them grows from radius 1 to 2.
    std::vector<kglLeaf*> railLeaves;
    // Rails at 0, 120 and 240 degrees run from radius 1 at y = 0 to radius 2 at y = 10, so at y =
    // 5 the fitted circle must have radius 1.5.
    for (double a : {0.0, 120.0, 240.0}) {
        const double c = std::cos(a * M_PI / 180), s = std::sin(a * M_PI / 180);
        railLeaves.push_back(Segment({c, 0, s}, {2 * c, 10, 2 * s}));
    }
    auto* tool = Sweep<MT_MultiSweep>({CircleIn(kSweepOrigin, kSweepX, kSweepZ, 1)}, railLeaves);
    EXPECT_TRUE(tool->builtByNRail);
    ExpectEveryPoint(tool, [](const kglVector4& p) { return std::fabs(DistanceFromYAxis(p) - (1 + p.y / 10)); }, 0.002);
}

TEST_F(RailSweepTest, WithoutRailsTwoProfilesAreSkinnedAndOneIsNot)
{
    // Without rails, the radius 1 circle at z = 0 and the radius 2 circle at z = 2 are joined;
    // sampled every 30 degrees, points of both circles must lie on the surface's borders.
    kglLeaf* low = Arc(0, 0, 0, 1, 0, 360);
    kglLeaf* high = Arc(0, 0, 2, 2, 0, 360);
    auto* tool = Sweep<MT_MultiSweep>({low, high}, {});
    ASSERT_TRUE(HasSurface(tool));
    for (double a = 0; a < 360; a += 30) {
        const double c = std::cos(a * M_PI / 180), s = std::sin(a * M_PI / 180);
        EXPECT_LE(DistanceToBorders(tool, {c, s, 0, 1}), 0.001) << a;
        EXPECT_LE(DistanceToBorders(tool, {2 * c, 2 * s, 2, 1}), 0.001) << a;
    }
    // A single profile with no rails gives nothing to skin.
    auto* single = Sweep<MT_MultiSweep>({Arc(0, 0, 0, 1, 0, 360)}, {});
    EXPECT_FALSE(HasSurface(single));
}

TEST_F(RailSweepTest, ASweepToleranceNoPageLetsThroughFallsBackToTheModels)
{
    // NaN, negative, zero and tiny tolerances all fall back to 0.001, and the two-rail sweep is
    // still built.
    for (double bad : {std::nan(""), -1.0, 0.0, 1e-9}) {
        auto* tool = Start<MT_MultiSweep>();
        // The interpolation choices are cleared and slot 2 set, so that choice alone is on; the
        // rotation and direction arrays are set the same way below.
        std::fill(std::begin(tool->interpolation), std::end(tool->interpolation), 0);
        tool->interpolation[2] = 1;
        tool->sweepTolerance = bad;
        tool->profiles.Append(Segment({0, 0, 0}, {1, 0, 0}));
        tool->rails.Append(Segment({0, 0, 0}, {0, 10, 0}));
        tool->rails.Append(Segment({2, 0, 0}, {2, 10, 0}));
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 0), 1);
        EXPECT_DOUBLE_EQ(tool->builtTolerance, 0.001) << bad;
        EXPECT_TRUE(HasSurface(tool)) << bad;
    }
}

TEST_F(RailSweepTest, CoincidingDirectionPointsGiveTheZAxis)
{
    struct Case {
        kglVector4 p2;
        kglVector4 expected;
    };
    // Direction points (0, 0, 0) and (1e-4, 2e-4, 1e-4), about 2.4e-4 apart, count as coinciding
    // and give the z axis; (0, 1, 0) is far enough away to give its own direction.
    const Case cases[] = {{{1e-4, 2e-4, 1e-4, 1}, {0, 0, 1, 1}}, {{0, 1, 0, 1}, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        auto* tool = Start<MT_MultiSweep>();
        // Slot 2 of the rotation choices and slot 3 of the direction choices are the only ones
        // set, which makes the tool use point1 and point2.
        std::fill(std::begin(tool->rotationType), std::end(tool->rotationType), 0);
        tool->rotationType[2] = 1;
        std::fill(std::begin(tool->direction), std::end(tool->direction), 0);
        tool->direction[3] = 1;
        tool->point1 = {0, 0, 0, 1};
        tool->point2 = c.p2;
        tool->profiles.Append(Segment({0, 0, 0}, {1, 0, 0}));
        tool->rails.Append(Segment({0, 0, 0}, {0, 0, 10}));
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 0), 1);
        ExpectNear(tool->builtDirection, c.expected, 1e-12);
    }
}

TEST_F(RailSweepTest, ARingTurnedAlongACircularRailMakesATorus)
{
    // A tube of radius 1 about (5, 0, 0) in the x-z plane is turned round a radius 5 circle in the
    // x-y plane; every sample must lie 1 from that circle, a torus reaching ±6.
    kglLeaf* rail = Arc(0, 0, 0, 5, 0, 360);
    auto* tool = Start<MT_RotationalSweep>();
    tool->profiles.Append(CircleIn({5, 0, 0, 1}, kSweepX, kSweepZ, 1));
    // The turned sweep takes its rail through the RAIL parameter; the rebuild copies it into the
    // rails list, which then holds one entry.
    tool->params[MT_RotationalSweep::RAIL].value = rail;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 1), 1);
    ASSERT_EQ(tool->rails.GetCount(), 1u);
    ExpectEveryPoint(tool, [](const kglVector4& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 1); },
                     0.002);
    // All the way round the rail.
    EXPECT_NEAR(Span(tool, &kglVector4::x).first, -6, 1e-2);
    EXPECT_NEAR(Span(tool, &kglVector4::y).first, -6, 1e-2);
    EXPECT_NEAR(Span(tool, &kglVector4::y).second, 6, 1e-2);
}

TEST_F(RailSweepTest, RotationalSweepWithoutItsRailStaysEmpty)
{
    // Two profiles are not enough for the turned sweep: with no RAIL value it builds nothing.
    auto* tool = Sweep<MT_RotationalSweep>({CircleIn({5, 0, 0, 1}, kSweepX, kSweepZ, 1), Segment({0, 0, 0}, {1, 0, 0})},
                                           {});
    EXPECT_FALSE(HasSurface(tool));
}

TEST_F(RailSweepTest, ResultsThatCannotBeBuiltWholeStayEmpty)
{
    // A rail collapsed onto a point, and the tool's own result offered as a rail.
    auto* degenerate = Sweep<MT_MultiSweep>({Segment({0, 0, 0}, {1, 0, 0})}, {Segment({0, 0, 0}, {0, 0, 0})});
    EXPECT_FALSE(HasSurface(degenerate));
    auto* tool = Sweep<MT_MultiSweep>({Segment({0, 0, 0}, {1, 0, 0})}, {Segment({0, 0, 0}, {0, 10, 0})});
    ASSERT_TRUE(HasSurface(tool));
    tool->rails.Clear();
    // Offered its own result as a rail, the tool replaces the entry with null on rebuild and
    // clears the surface.
    tool->rails.Append(tool->resultLeaf);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 1), 1);
    EXPECT_EQ(tool->rails[0], nullptr);
    EXPECT_FALSE(HasSurface(tool));
}

TEST_F(RailSweepTest, MovingARailRebuildsTheSweepThroughTheHistory)
{
    kglLeaf* rail2 = Segment({2, 0, 0}, {2, 10, 0});
    auto* tool = Sweep<MT_MultiSweep>({Segment({0, 0, 0}, {1, 0, 0})}, {Segment({0, 0, 0}, {0, 10, 0}), rail2});
    // The rail's curve description is fetched through the kernel, and its points are moved from x
    // = 2 to x = 4 in place.
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(rail2->SendKernel(14, 0));
    for (kglVector4& p : desc->mshPoints)
        p.x = 4;
    // Propagating the change reruns the sweep, whose border then follows the moved rail at x = 4.
    kglPropagateUpdate(rail2, MT_MSG_CHANGED);
    for (double y : {0.0, 5.0, 10.0})
        EXPECT_LE(DistanceToBorders(tool, {4, y, 0, 1}), 0.002) << y;
}

TEST_F(RailSweepTest, DeletingARailRecomputesWithoutIt)
{
    kglLeaf* rail = Segment({0, 0, 0}, {0, 10, 0});
    auto* tool = Sweep<MT_MultiSweep>({Segment({0, 0, 0}, {1, 0, 0})}, {rail});
    ASSERT_TRUE(HasSurface(tool));
    // The deletion notice answers 0, drops the rail from the list and rebuilds; the profile then
    // has no rail and yields no surface.
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, rail), 0);
    EXPECT_EQ(tool->rails.GetCount(), 0u);
    EXPECT_FALSE(HasSurface(tool));
}

TEST_F(RailSweepTest, ParameterStatesFollowTheRailCountAndChoices)
{
    using M = MT_MultiSweep;
    struct Case {
        int rails;
        int rotation, direction, interpolation;
        std::vector<int> on, greyed;
    };
    // Each case sets the rail count and the chosen rotation, direction and interpolation slots;
    // parameters listed as on must have the disabled flag clear, greyed ones set. With no rails
    // nearly everything is greyed, and the second rail brings ROTATION2 and USAGE2 in.
    const Case cases[] = {
        {0, 1, 2, 0, {}, {M::SCALING, M::ROTATION1, M::ROTATION2, M::DIRECTION_CHOICE, M::DIRECTION_POINT1, M::STEPS,
                                    M::TOLERANCE, M::USAGE1, M::SURFACE_INTERPOLATION}},
        {1, 1, 2, 0, {M::SCALING, M::ROTATION1, M::USAGE1, M::SURFACE_INTERPOLATION, M::STEPS},
         {M::ROTATION2, M::USAGE2, M::DIRECTION_CHOICE, M::DIRECTION_POINT1, M::TOLERANCE}},
        {1, 2, 3, 2, {M::DIRECTION_CHOICE, M::DIRECTION_POINT1, M::DIRECTION_POINT2, M::TOLERANCE}, {M::STEPS}},
        {2, 2, 1, 0, {M::ROTATION2, M::USAGE2, M::DIRECTION_CHOICE}, {M::DIRECTION_POINT1, M::DIRECTION_POINT2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rails);
        auto* tool = Start<M>();
        std::fill(std::begin(tool->rotationType), std::end(tool->rotationType), 0);
        tool->rotationType[c.rotation] = 1;
        std::fill(std::begin(tool->direction), std::end(tool->direction), 0);
        tool->direction[c.direction] = 1;
        std::fill(std::begin(tool->interpolation), std::end(tool->interpolation), 0);
        tool->interpolation[c.interpolation] = 1;
        tool->profiles.Append(Segment({0, 0, 0}, {1, 0, 0}));
        // Two profiles are given so the rail-less case still has something to skin.
        tool->profiles.Append(Segment({0, 0, 1}, {1, 0, 1}));
        for (int r = 0; r < c.rails; r++)
            tool->rails.Append(Segment({2.0 * r, 0, 0}, {2.0 * r, 10, 0}));
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 1), 1);
        for (int i : c.on)
            EXPECT_EQ(tool->params[i].flags & MTP_FLAG_DISABLED, 0u) << i;
        for (int i : c.greyed)
            EXPECT_NE(tool->params[i].flags & MTP_FLAG_DISABLED, 0u) << i;
    }
}

TEST_F(RailSweepTest, ASavedSweepIsReadBackWithItsProfilesAndRails)
{
    kglLeaf* rail1 = Segment({0, 0, 0}, {0, 10, 0});
    kglLeaf* rail2 = Segment({2, 0, 0}, {2, 10, 0});
    // A two-rail multi sweep and a turned sweep are saved together; reading back must give them in
    // creation order, with their lists restored and surfaces rebuilt.
    Sweep<MT_MultiSweep>({Segment({0, 0, 0}, {1, 0, 0})}, {rail1, rail2});
    kglLeaf* rail = Arc(0, 0, 0, 5, 0, 360);
    auto* turned = Start<MT_RotationalSweep>();
    turned->profiles.Append(CircleIn({5, 0, 0, 1}, kSweepX, kSweepZ, 1));
    turned->params[MT_RotationalSweep::RAIL].value = rail;
    turned->Send(MT_MSG_CHANGED, 1);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 2u);
    auto* multi = dynamic_cast<MT_MultiSweep*>(back.history[0]);
    auto* rotational = dynamic_cast<MT_RotationalSweep*>(back.history[1]);
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(rotational, nullptr);
    EXPECT_EQ(multi->profiles.GetCount(), 1u);
    EXPECT_EQ(multi->rails.GetCount(), 2u);
    EXPECT_EQ(rotational->rails.GetCount(), 1u);
    EXPECT_TRUE(HasSurface(multi));
    EXPECT_TRUE(HasSurface(rotational));
}

TEST_F(RailSweepTest, ListMessagesEditTheProfilesAndTheRails)
{
    auto* tool = Start<MT_MultiSweep>();
    kglLeaf* a = Segment({0, 0, 0}, {1, 0, 0});
    kglLeaf* b = Segment({0, 0, 1}, {1, 0, 1});
    tool->profiles.Append(a);
    tool->profiles.Append(b);
    tool->rails.Append(Segment({0, 0, 0}, {0, 10, 0}));
    // List edits act at the parameter's current index: inserting at 1 puts an empty slot between a
    // and b.
    tool->params[MT_MultiSweep::PROFILE_LIST].currentIndex = 1;
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM, MT_MultiSweep::PROFILE_LIST), 1);
    EXPECT_EQ(std::vector<kglNode*>(tool->profiles.begin(), tool->profiles.end()),
              (std::vector<kglNode*>{a, nullptr, b}));
    // Deleting from the profile list answers 0 yet removes the empty slot, while the same edit on
    // the rail list answers 1.
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM, MT_MultiSweep::PROFILE_LIST), 0);
    EXPECT_EQ(std::vector<kglNode*>(tool->profiles.begin(), tool->profiles.end()), (std::vector<kglNode*>{a, b}));
    tool->params[MT_MultiSweep::RAIL_LIST].currentIndex = 0;
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM, MT_MultiSweep::RAIL_LIST), 1);
    EXPECT_EQ(tool->rails.GetCount(), 2u);
    EXPECT_EQ(tool->rails[0], nullptr);
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM, MT_MultiSweep::RAIL_LIST), 1);
    EXPECT_EQ(tool->rails.GetCount(), 1u);
    EXPECT_NE(tool->rails[0], nullptr);
    // Other records answer 1 and change nothing.
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM, MT_MultiSweep::BLEND), 1);
    EXPECT_EQ(tool->rails.GetCount(), 1u);
}

TEST_F(RailSweepTest, IdentityCloneAndPlacementAnswers)
{
    for (kglModelingTool* tool : {static_cast<kglModelingTool*>(Start<MT_MultiSweep>()),
                                  static_cast<kglModelingTool*>(Start<MT_RotationalSweep>())}) {
        // Both sweeps answer kind 1 and start mode 2; a clone keeps the tool id and is released at
        // once, and the parameter count matches ParamCount, 14 or 11.
        const intptr_t id = tool->Send(MT_MSG_TOOL_ID);
        EXPECT_EQ(tool->Send(MT_MSG_KIND), 1);
        EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 2);
        auto* copy = reinterpret_cast<kglModelingTool*>(tool->Send(MT_MSG_CLONE));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Send(MT_MSG_TOOL_ID), id);
        copy->Release();
        EXPECT_EQ(tool->Send(MT_MSG_COPY_MATRIX), 1);
        kglMTParamArray params;
        EXPECT_EQ(tool->Send(MT_MSG_PARAMETERS, &params), 1);
        EXPECT_EQ(params.count, id == MT_MultiSweep::kToolId ? 14 : 11);
    }
}

// Closed 32-gons over [0, 1] with even knots, the second starting at another vertex.
class AlignSectionsTest : public ::testing::Test {
protected:
    // 33 points whose last repeats the first close the polygon; the knots 0, 0, 1/32, ..., 1, 1
    // give an order 2 curve with one span per edge, 35 knots for 33 points.
    static kglNURBS Polygon32(double z, int startVertex)
    {
        std::vector<kglVector4> points;
        for (int k = 0; k <= 32; k++) {
            // Vertex indices wrap at 32, so a start of 27 runs 27, ..., 31, 0, ..., 27.
            const double a = 2 * M_PI * ((startVertex + k) % 32) / 32;
            points.push_back({std::cos(a), std::sin(a), z, 1});
        }
        std::vector<double> knots{0};
        for (int k = 0; k <= 32; k++)
            knots.push_back(k / 32.0);
        knots.push_back(1);
        kglNURBS curve;
        EXPECT_TRUE(curve.Set(points.data(), knots.data(), 2, 33, 0, nullptr, 3));
        return curve;
    }
};

TEST_F(AlignSectionsTest, TheSeamMovesToTheSampleBeforeTheBestShift)
{
    struct Case {
        int start;
        int expectedVertex;  // where the aligned second section starts
    };
    // A second section starting at vertex 27 is moved to start at 31, one at 31 stays there, and
    // one at 0 stays at 0; the result must still be closed.
    for (const Case& c : {Case{27, 31}, Case{31, 31}, Case{0, 0}}) {
        kglNURBS sections[2] = {Polygon32(0, 0), Polygon32(1, c.start)};
        ASSERT_EQ(MT_AdvancedSurfacing::AlignSections(sections, 2, 0, 1), 1);
        const kglVector4 first = sections[1].GetPoints()->GetItems()[0];
        const double a = 2 * M_PI * c.expectedVertex / 32;
        EXPECT_NEAR(first.x, std::cos(a), 1e-9) << c.start;
        EXPECT_NEAR(first.y, std::sin(a), 1e-9) << c.start;
        EXPECT_TRUE(MT_AdvancedSurfacing::IsClosedCurve(sections[1]));
    }
}

TEST_F(AlignSectionsTest, ARunningTheOtherWayIsReversed)
{
    kglNURBS sections[2] = {Polygon32(0, 0), Polygon32(1, 0)};
    // Reversed, the second section runs clockwise against the first; after alignment its second
    // point is vertex 1 again, at angle 2π/32, so its direction is restored.
    sections[1].Reverse(0);
    ASSERT_EQ(MT_AdvancedSurfacing::AlignSections(sections, 2, 1, 0), 1);
    const kglVector4 second = sections[1].GetPoints()->GetItems()[1];
    EXPECT_NEAR(second.y, std::sin(2 * M_PI / 32), 1e-9);
}

}  // namespace
