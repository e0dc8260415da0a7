// The birails through the world: an arch swept between straight rails and sized to touch both,
// closed rails giving a ring, rails oriented by where they were picked, the other rail refused,
// the profile points and their exchange, counts, failures and deleted inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglHistory.h"
#include "tools/surfaces/MT_SurfBirail.h"
#include "tools/surfaces/tests/kglSectionTestLeaves.h"

namespace {

using Birail = MT_SurfBirail;

// The fixture runs every TEST_P once for each birail tool id given below. SectionTest supplies the
// world, the curve builders and the surface readers.
class SurfBirailTest : public SectionTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    // The tool of the test's id, given the three curves as the page gives them.
    Birail* Sweep(kglLeaf* profile, kglLeaf* rail1, kglLeaf* rail2, uint32_t toolId)
    {
        // The cast relies on both registered ids giving a tool laid out as MT_SurfBirail.
        auto* tool = static_cast<Birail*>(kglToolRegistryNewById(toolId));
        EXPECT_NE(tool, nullptr);
        // The tool is attached and put into history before its inputs are set. The final full
        // recompute must then answer 1.
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        world.history.Append(tool);
        for (auto [param, leaf] : {std::pair{Birail::PROFILE, profile}, {Birail::RAIL1, rail1}, {Birail::RAIL2, rail2}})
            tool->params[param].value = leaf;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        return tool;
    }

    // The arch of height 0.5 on the chord (0, 0, 0) to (1, 0, 0), and rails along y.
    kglLeaf* Arch() { return Curve({{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}, {0, 0, 0, 1, 1, 1}, 3); }

    // A full circle of the radius about the origin at z 0, as the circle tools write it: its
    // ends arranged for periodic closing and flagged periodic; without the flag an open curve
    // that happens to close.
    kglLeaf* Ring(double radius, bool periodic)
    {
        // The circle's points and knots are copied as SetArc builds them, periodic or not. Only
        // the leaf's flag then tells a periodic circle from an open one that happens to close.
        kglNURBS circle;
        EXPECT_TRUE(circle.SetArc(0, 360, radius, 0, periodic));
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        // LK_MSG_NEW_DESC gives the leaf a fresh curve description to fill.
        kglLKLD_NurbsCurveDesc& desc = *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (kglVector4 p : *circle.GetPoints())
            desc.mshPoints.Append(p);
        for (double k : *circle.GetUKnots())
            desc.mshKnots.Append(k);
        desc.nOrder = int32_t(circle.GetUOrder());
        desc.nFlags = periodic ? NURBS_DESC_PERIODIC : 0;
        return leaf;
    }

    static kglLKLD_NurbsCurveDesc& Desc(kglLeaf* leaf)
    {
        // Desc reads a leaf's description as a curve. It is meant only for leaves the fixture
        // built as curves.
        return *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_GET_DESC, 0));
    }

    // The surface (closed as its flags say) sampled on a grid of (n + 1) x (n + 1) points of its
    // domain, row by row in v.
    static std::vector<kglVector4> Grid(kglLKLD_NurbsSurfDesc& s, int n = 20)
    {
        // Grid samples evenly over the surface's parameter domain, u fastest. Point (i, j) is at
        // index j × (n + 1) + i, so n = 20 gives 441 points. The surface is prepared before
        // evaluation and unprepared after.
        kglNURBS surface;
        EXPECT_TRUE(surface.SetFromSurfDesc(&s, 0));
        surface.Prepare();
        std::vector<kglVector4> points;
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++) {
                kglVector4 p;
                EXPECT_TRUE(surface.EvaluateSurfacePoint(surface.dU0 + (surface.dU1 - surface.dU0) * i / n,
                                                         surface.dV0 + (surface.dV1 - surface.dV0) * j / n, &p));
                points.push_back(p);
            }
        surface.Unprepare();
        return points;
    }

    static double LargestZ(kglModelingTool* tool)
    {
        // LargestZ starts from 0 and takes the largest |z|. Since the rails lie at z = 0, that is
        // the height of the swept profile.
        double z = 0;
        for (const kglVector4& p : Grid(Surface(tool)))
            z = std::max(z, std::fabs(p.z));
        return z;
    }

    static void MoveLine(kglLeaf* leaf, const kglVector4& a, const kglVector4& b)
    {
        // MoveLine overwrites a segment leaf's two control points, invalidates its kernel data and
        // then propagates MT_MSG_CHANGED. The birail built on it recomputes without a Send of its
        // own.
        Desc(leaf).mshPoints[0] = a;
        Desc(leaf).mshPoints[1] = b;
        leaf->SendKernel(LK_MSG_INVALIDATE);
        kglPropagateUpdate(leaf, MT_MSG_CHANGED);
    }
};

INSTANTIATE_TEST_SUITE_P(BothVersions, SurfBirailTest, ::testing::Values(Birail::kToolId, MT_SurfBirail_576::kToolId));

TEST_P(SurfBirailTest, ArchTouchesBothRailsAndScalesWithTheirDistance)
{
    // The arch's middle control point is at height 0.5, but a quadratic curve reaches only half of
    // that, 0.25. With rails 1 apart, matching the arch's chord, the sweep keeps that height.
    kglLeaf* rail2 = Segment({1, 0, 0}, {1, 10, 0});
    Birail* tool = Sweep(Arch(), Segment({0, 0, 0}, {0, 10, 0}), rail2, GetParam());
    ASSERT_TRUE(HasSurface(tool));
    const int n = 20;
    const std::vector<kglVector4> grid = Grid(Surface(tool), n);
    for (int j = 0; j <= n; j++) {
        SCOPED_TRACE(j);
        // The first and last samples of each row must sit on the rails, x = 0 and x = 1, at z = 0.
        const kglVector4 &start = grid[size_t(j) * (n + 1)], &end = grid[size_t(j) * (n + 1) + n];
        EXPECT_NEAR(start.x, 0, 1e-6);
        EXPECT_NEAR(start.z, 0, 1e-6);
        EXPECT_NEAR(end.x, 1, 1e-6);
        EXPECT_NEAR(end.z, 0, 1e-6);
    }
    EXPECT_NEAR(LargestZ(tool), 0.25, 1e-4);
    // p1 and p2 are the profile's end points, where it meets the two rails.
    ExpectNear(tool->p1, {0, 0, 0}, 1e-9);
    ExpectNear(tool->p2, {1, 0, 0}, 1e-9);

    // Moving rail 2 to x = 2 doubles the gap, and the arch is scaled with it to height 0.5.
    // KEEP_HEIGHT keeps the original 0.25 while still spanning the gap.
    MoveLine(rail2, {2, 0, 0}, {2, 10, 0});
    EXPECT_NEAR(LargestZ(tool), 0.5, 1e-4);
    tool->options[Birail::KEEP_HEIGHT] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Birail::OPTIONS), 1);
    EXPECT_NEAR(LargestZ(tool), 0.25, 1e-4);
}

TEST_P(SurfBirailTest, TwoClosedRailsMakeARingPeriodicAcross)
{
    struct Case {
        bool secondPeriodic;
        int32_t flags;
    };
    // Only when both circles carry the periodic flag is the surface periodic in v. An open second
    // circle gives flags 0 even though it closes.
    for (Case c : {Case{true, NURBS_DESC_PERIODIC_V}, Case{false, 0}}) {
        SCOPED_TRACE(c.flags);
        // The straight profile from (1, 0, 0) to (2, 0, 0) spans the gap between the radius-1 and
        // radius-2 circles.
        Birail* tool = Sweep(Segment({1, 0, 0}, {2, 0, 0}), Ring(1, true), Ring(2, c.secondPeriodic), GetParam());
        ASSERT_TRUE(HasSurface(tool));
        EXPECT_EQ(Surface(tool).nFlags, c.flags);
        for (const kglVector4& p : Grid(Surface(tool))) {
            EXPECT_NEAR(p.z, 0, 1e-7);
            // Between the circles, give or take the bulge of a dozen sections interpolated around.
            const double r = std::hypot(p.x, p.y);
            EXPECT_TRUE(r > 1 - 0.01 && r < 2 + 0.01) << r;
        }
    }
}

TEST_P(SurfBirailTest, PickingARailNearItsEndReversesIt)
{
    kglLeaf* rail1 = Segment({0, 0, 0}, {0, 10, 0});
    Birail* tool = Sweep(Arch(), rail1, Segment({1, 0, 0}, {1, 10, 0}), GetParam());
    // The rail runs from y 0 to y 10. A pick at y 9.5, near its end, sets REVERSE_RAIL1, and a
    // pick at y 0.5 clears it. Rail 2's option is never touched.
    for (auto [picked, reversed] : {std::pair{kglVector4{0, 9.5, 0}, 1}, {kglVector4{0, 0.5, 0}, 0}}) {
        SCOPED_TRACE(picked.y);
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Birail::RAIL1, &picked), 1);
        EXPECT_EQ(tool->options[Birail::REVERSE_RAIL1], reversed);
        EXPECT_EQ(tool->options[Birail::REVERSE_RAIL2], 0);
    }
}

TEST_P(SurfBirailTest, CountsAboveTheLimitComeDown)
{
    Birail* tool = Sweep(Arch(), Segment({0, 0, 0}, {0, 10, 0}), Segment({1, 0, 0}, {1, 10, 0}), GetParam());
    // Only the fixed rule is set here, so the section count is the value that gets cut from 5000
    // to 1000.
    tool->sectionRule[Birail::PER_POINT_RULE] = 0;
    tool->sectionRule[Birail::FIXED_RULE] = 1;
    ASSERT_EQ(Change(tool, tool->sectionCount, 5000, Birail::SECTION_COUNT), 1);
    EXPECT_EQ(tool->sectionCount, 1000);
    EXPECT_TRUE(HasSurface(tool));
}

TEST_P(SurfBirailTest, FailuresAndLostInputsLeaveNoSurface)
{
    kglLeaf* profile = Arch();
    kglLeaf* rail1 = Segment({0, 0, 0}, {0, 10, 0});
    Birail* tool = Sweep(profile, rail1, Segment({1, 0, 0}, {1, 10, 0}), GetParam());
    ASSERT_TRUE(HasSurface(tool));

    // Rails that touch everywhere give the sweep nothing to size the profile by.
    tool->params[Birail::RAIL2].value = Segment({0, 0, 0}, {0, 10, 0});
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Birail::RAIL2), 0);
    EXPECT_FALSE(HasSurface(tool));

    // The tool's own result cannot be a rail.
    tool->params[Birail::RAIL2].value = tool->resultLeaf;
    // Handing the tool its own result as rail 2 is still answered with 1, but the parameter is
    // cleared and no surface is built.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Birail::RAIL2), 1);
    EXPECT_EQ(tool->params[Birail::RAIL2].value, nullptr);
    EXPECT_FALSE(HasSurface(tool));

    tool->params[Birail::RAIL2].value = Segment({1, 0, 0}, {1, 10, 0});
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Birail::RAIL2), 1);
    ASSERT_TRUE(HasSurface(tool));
    // Deleting the profile answers 0, clears the PROFILE parameter and leaves no surface.
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, profile), 0);
    EXPECT_EQ(tool->params[Birail::PROFILE].value, nullptr);
    EXPECT_FALSE(HasSurface(tool));
}

TEST_P(SurfBirailTest, SectionRulesCountTheSections)
{
    struct Case {
        int rule;
        int32_t perRailPoint, count;
        uint32_t sections;
    };
    // Rule 0 counts the control points of the rail that has more.
    for (Case c : {Case{Birail::PER_POINT_RULE, 2, 4, 18}, Case{Birail::FIXED_RULE, 1, 7, 7}}) {
        SCOPED_TRACE(c.rule);
        Birail* tool = Sweep(Arch(), Curve({{0, 0, 0}, {0, 2, 0}, {0, 4, 0}, {0, 6, 0}, {0, 8, 0}, {0, 10, 0}},
                                           {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 4),
                             Curve({{1, 0, 0}, {1, 1.25, 0}, {1, 2.5, 0}, {1, 3.75, 0}, {1, 5, 0}, {1, 6.25, 0},
                                    {1, 7.5, 0}, {1, 8.75, 0}, {1, 10, 0}},
                                   {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6}, 4),
                             GetParam());
        // Every rule flag is cleared before one is set, so exactly one rule is in force.
        std::fill(std::begin(tool->sectionRule), std::end(tool->sectionRule), 0);
        tool->sectionRule[c.rule] = 1;
        tool->perRailPoint = c.perRailPoint;
        tool->sectionCount = c.count;
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Birail::SECTION_RULE), 1);
        // The count is read from the unreduced surface, which must have been kept.
        ASSERT_TRUE(tool->hasUnreduced);
        // The rails' n + 1 samples, interpolated across with both end tangents.
        EXPECT_EQ(tool->unreduced.nPointsV, c.sections + 3);
        EXPECT_NEAR(LargestZ(tool), 0.25, 0.01);
    }
}

TEST_P(SurfBirailTest, CapsCloseAClosedProfileAtEitherEnd)
{
    // The closed square lies in the xz plane across the rails. It gives one side surface, and one
    // cap more at each end once both caps are on.
    kglLeaf* square = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, true);
    Birail* tool = Sweep(square, Segment({0, 0, 0}, {0, 10, 0}), Segment({1, 0, 0}, {1, 10, 0}), GetParam());
    // Moving the second point to fraction 0.25 still leaves a single surface.
    tool->fraction2 = 0.25;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Birail::POINT2), 1);
    ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
    tool->options[Birail::CAP_START] = tool->options[Birail::CAP_END] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Birail::OPTIONS), 1);
    const std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
    ASSERT_EQ(surfaces.size(), 3u);
    for (size_t k = 1; k < 3; k++) {
        SCOPED_TRACE(k);
        // Each cap must be flat at the y of one end of the rails, 0 or 10.
        const double y = surfaces[k]->mshPoints[0].y;
        EXPECT_TRUE(std::fabs(y) < 1e-6 || std::fabs(y - 10) < 1e-6) << y;
        for (const kglVector4& p : surfaces[k]->mshPoints)
            EXPECT_NEAR(p.y, y, 1e-6);
    }
}

TEST_P(SurfBirailTest, SimplifyToleranceIsGreyedWhileSimplifyIsOff)
{
    Birail* tool = Sweep(Arch(), Segment({0, 0, 0}, {0, 10, 0}), Segment({1, 0, 0}, {1, 10, 0}), GetParam());
    // The simplify tolerance is greyed until simplify is on and enabled after.
    EXPECT_NE(tool->params[Birail::SIMPLIFY_TOLERANCE].flags & MTP_FLAG_DISABLED, 0u);
    ASSERT_EQ(Change(tool, tool->simplify, 1, Birail::SIMPLIFY), 1);
    EXPECT_EQ(tool->params[Birail::SIMPLIFY_TOLERANCE].flags & MTP_FLAG_DISABLED, 0u);
    ASSERT_EQ(Change(tool, tool->simplifyTolerance, 0.01, Birail::SIMPLIFY_TOLERANCE), 1);
    EXPECT_NEAR(LargestZ(tool), 0.25, 0.01);
}

TEST_P(SurfBirailTest, ValuesNoPageCheckedDoNoHarm)
{
    Birail* tool = Sweep(Arch(), Segment({0, 0, 0}, {0, 10, 0}), Segment({1, 0, 0}, {1, 10, 0}), GetParam());
    // A NaN section tolerance and a negative simplify tolerance still sweep the arch to within
    // 1e-3 of its 0.25 height.
    std::fill(std::begin(tool->sectionRule), std::end(tool->sectionRule), 0);
    tool->sectionRule[Birail::OWN_TOLERANCE_RULE] = 1;
    tool->sectionTolerance = std::nan("");
    tool->simplify = 1;
    tool->simplifyTolerance = -1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_NEAR(LargestZ(tool), 0.25, 1e-3);

    // A NaN point fraction makes the recompute answer 0 and leaves no surface.
    tool->fraction1 = std::nan("");
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Birail::POINT1), 0);
    EXPECT_FALSE(HasSurface(tool));
}

// The plain subclass lets a TEST_F use the fixture for the later version alone.
class LaterBirailTest : public SurfBirailTest {};

TEST_F(LaterBirailTest, TheLaterVersionRefusesTheOtherRailAndExchangesThePoints)
{
    kglLeaf* rail1 = Segment({0, 0, 0}, {0, 10, 0});
    kglLeaf* rail2 = Segment({1, 0, 0}, {1, 10, 0});
    Birail* tool = Sweep(Arch(), rail1, rail2, MT_SurfBirail_576::kToolId);
    // A pick is refused (1) when the leaf is already the other rail, either way round. An
    // unrelated line is accepted (0).
    EXPECT_EQ(tool->Send(MT_MSG_REJECT_PICK, Birail::RAIL2, rail1), 1);
    EXPECT_EQ(tool->Send(MT_MSG_REJECT_PICK, Birail::RAIL1, rail2), 1);
    EXPECT_EQ(tool->Send(MT_MSG_REJECT_PICK, Birail::RAIL2, Segment({5, 0, 0}, {5, 1, 0})), 0);

    // The point at the profile's end now rides on rail 1: the arch's ends trade places.
    tool->options[Birail::SWAP_POINTS] = 1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Birail::OPTIONS), 1);
    ExpectNear(tool->p1, {0, 0, 0}, 1e-9);
    ExpectNear(tool->p2, {1, 0, 0}, 1e-9);
    // A grid of 4 gives 5 points a row. Indices 0 and 4 are the two ends of the first row, so
    // after the swap the profile starts at x = 1 and ends at x = 0.
    const std::vector<kglVector4> grid = Grid(Surface(tool), 4);
    EXPECT_NEAR(grid[0].x, 1, 1e-6);
    EXPECT_NEAR(grid[4].x, 0, 1e-6);
    EXPECT_NEAR(LargestZ(tool), 0.25, 1e-4);
}

}  // namespace
