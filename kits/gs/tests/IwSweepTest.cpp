// The kit's sweepers, skins and the seam moves of closed curves: surfaces judged by distances,
// refused set-ups by their statuses, and the objects of a local context freed with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwAxis2Placement.h"
#include "kits/gs/IwSweep.h"

namespace {

using SweepCurvePtr = std::unique_ptr<IwBSplineCurve>;
using SweptSurfacePtr = std::unique_ptr<IwBSplineSurface>;

// Returns the segment from a to b in a unique_ptr so it is freed when the test ends. A failed
// creation is recorded as a test failure but does not stop the test, and the pointer then wraps
// whatever c was left as, starting from null.
SweepCurvePtr SweepLine(IwContext& ctx, IwPoint3d a, IwPoint3d b)
{
    IwBSplineCurve* c = nullptr;
    // EXPECT_EQ rather than ASSERT_EQ, because gtest's ASSERT macros return void and cannot be
    // used in a function that returns a value.
    EXPECT_EQ(IwBSplineCurve::CreateLineSegment(ctx, 3, a, b, nullptr, c), IW_SUCCESS);
    return SweepCurvePtr(c);
}

// A full circle of the radius about the centre in the plane of x and y.
SweepCurvePtr SweepCircle(IwContext& ctx, IwPoint3d centre, IwVector3d x, IwVector3d y, double radius)
{
    IwAxis2Placement frame;
    // The frame is built from the centre and the two in-plane axes, and its status is checked
    // before the circle is made in it.
    EXPECT_EQ(frame.SetCanonical(centre, x, y), IW_SUCCESS);
    IwBSplineCurve* c = nullptr;
    // The 0 to 360 span is what makes the segment the full circle described above.
    EXPECT_EQ(IwBSplineCurve::CreateCircleSegment(ctx, 3, frame, radius, 0, 360, 0, c), IW_SUCCESS);
    return SweepCurvePtr(c);
}

// The largest deviation over a grid of the surface.
template <class F>
double WorstDeviation(const IwBSplineSurface& s, F&& deviation)
{
    // Samples a 31 by 31 grid over the natural domain, both edges included: i / 30 runs through 0,
    // 1/30, ... 1, so a u range of [0, 2] gives u = 1 at i = 15.
    const IwExtent2d d = s.GetNaturalUVDomain();
    // Starting at 0 means only non-negative deviations are meaningful, which is why every caller
    // passes an absolute value.
    double worst = 0;
    for (int i = 0; i <= 30; i++)
        for (int j = 0; j <= 30; j++) {
            IwPoint3d p;
            EXPECT_EQ(s.EvaluatePoint({d.min.x + (d.max.x - d.min.x) * i / 30, d.min.y + (d.max.y - d.min.y) * j / 30}, p),
                      IW_SUCCESS);
            // The callback maps a surface point to its distance from the shape the test expects.
            worst = std::max(worst, deviation(p));
        }
    return worst;
}

// The rail runs along y and the profile is a circle of radius 0.5 in the x-z plane, so every swept
// point should stay 0.5 from the y axis. The check allows 0.002, which is twice the first
// constructor argument.
TEST(IwSweep, OneRailCarriesTheProfileAlongIt)
{
    IwContext ctx(1000, 200, 200, 200);
    SweepCurvePtr rail = SweepLine(ctx, {0, 0, 0}, {0, 5, 0});
    SweepCurvePtr ring = SweepCircle(ctx, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5);
    IwTA<IwCurve*> profiles;
    profiles.Add(ring.get());
    // Both rotation modes must give the same tube around a straight rail.
    for (int rotation : {IW_ROTATION_CORRECTED_FRENET, IW_ROTATION_FIXED_BINORMAL}) {
        IwSurfaceSweeper sweeper(0.001, 1.0, 0.0, 0.0);
        ASSERT_EQ(sweeper.SetUpTwoRailSweep(ctx, rail.get(), nullptr, rotation, 0, {0, 0, 1}, profiles, nullptr,
                                            nullptr, nullptr, nullptr),
                  IW_SUCCESS);
        ASSERT_NE(sweeper.GetLeftRail(), nullptr);
        EXPECT_EQ(sweeper.GetRightRail(), nullptr);
        IwBSplineSurface* made = nullptr;
        // Streaming rotation into the failure message shows which mode failed.
        ASSERT_EQ(sweeper.CreateRailSweep(ctx, made), IW_SUCCESS) << rotation;
        SweptSurfacePtr s(made);
        EXPECT_LE(WorstDeviation(*s, [](const IwPoint3d& p) { return std::fabs(std::hypot(p.x, p.z) - 0.5); }), 0.002);
    }
}

// Each refused set-up lacks one input: the rail, any profile, or a non-zero direction. All three
// answer IW_ERR_BAD_DATA.
TEST(IwSweep, RefusedSetUpsAnswerBadData)
{
    IwContext ctx(1000, 200, 200, 200);
    SweepCurvePtr rail = SweepLine(ctx, {0, 0, 0}, {0, 5, 0});
    IwTA<IwCurve*> none, one;
    one.Add(rail.get());
    IwSurfaceSweeper sweeper(0.001, 1.0, 0.0, 0.0);
    EXPECT_EQ(sweeper.SetUpTwoRailSweep(ctx, nullptr, nullptr, 0, 0, {0, 0, 1}, one, nullptr, nullptr, nullptr, nullptr),
              IW_ERR_BAD_DATA);
    EXPECT_EQ(sweeper.SetUpTwoRailSweep(ctx, rail.get(), nullptr, 0, 0, {0, 0, 1}, none, nullptr, nullptr, nullptr,
                                        nullptr),
              IW_ERR_BAD_DATA);
    EXPECT_EQ(sweeper.SetUpTwoRailSweep(ctx, rail.get(), nullptr, 0, 0, {0, 0, 0}, one, nullptr, nullptr, nullptr,
                                        nullptr),
              IW_ERR_BAD_DATA);
    IwBSplineSurface* made = nullptr;
    // After only refused set-ups, creation is refused as well and leaves the output pointer null.
    EXPECT_EQ(sweeper.CreateRailSweep(ctx, made), IW_ERR_BAD_DATA);
    EXPECT_EQ(made, nullptr);
    IwNRailSweeper many(0.001, 1.0);
    IwTA<int> types, usages;
    IwTA<ULONG> points;
    IwTA<double> values;
    IwTA<IwSurface*> surfaces;
    // The n-rail sweeper given one curve and otherwise empty arrays is refused the same way.
    EXPECT_EQ(many.SetUpNRailSweepCurves(ctx, one, surfaces, 0, {0, 0, 1}, types, points, values, values, usages, one,
                                         values, values, 2, 1),
              IW_ERR_BAD_DATA);
}

TEST(IwSweep, ARailCollapsedOntoAPointSweepsNothing)
{
    IwContext ctx(1000, 200, 200, 200);
    // Both ends are the same point, so the rail has no length.
    SweepCurvePtr rail = SweepLine(ctx, {1, 1, 1}, {1, 1, 1});
    SweepCurvePtr profile = SweepLine(ctx, {0, 0, 0}, {1, 0, 0});
    IwTA<IwCurve*> profiles;
    profiles.Add(profile.get());
    IwSurfaceSweeper sweeper(0.001, 1.0, 0.0, 0.0);
    IwBSplineSurface* made = nullptr;
    // Set-up may either refuse this rail or accept it; if it accepts, creation must fail. In both
    // cases made stays null.
    if (sweeper.SetUpTwoRailSweep(ctx, rail.get(), nullptr, 0, 0, {0, 0, 1}, profiles, nullptr, nullptr, nullptr,
                                  nullptr) == IW_SUCCESS)
        EXPECT_NE(sweeper.CreateRailSweep(ctx, made), IW_SUCCESS);
    EXPECT_EQ(made, nullptr);
}

TEST(IwSweep, TwoProfilesBlendAlongTwoRails)
{
    // Segments of length 1 at both ends of rails 2 apart: every section is stretched onto the
    // rails and the blend stays in their plane between them.
    IwContext ctx(1000, 200, 200, 200);
    // Rails along y at x = 0 and x = 2, 10 long.
    SweepCurvePtr rail1 = SweepLine(ctx, {0, 0, 0}, {0, 10, 0}), rail2 = SweepLine(ctx, {2, 0, 0}, {2, 10, 0});
    // Unit profiles at each end span x from 0 to 1. Stretched onto the rails, they should span 0
    // to 2.
    SweepCurvePtr near = SweepLine(ctx, {0, 0, 0}, {1, 0, 0}), far = SweepLine(ctx, {0, 10, 0}, {1, 10, 0});
    IwTA<IwCurve*> profiles;
    profiles.Add(near.get());
    profiles.Add(far.get());
    IwSurfaceSweeper sweeper(0.001, 1.0, 0.0, 0.0);
    ASSERT_EQ(sweeper.SetUpTwoRailSweep(ctx, rail1.get(), rail2.get(), 0, 0, {0, 0, 1}, profiles, nullptr, nullptr,
                                        nullptr, nullptr),
              IW_SUCCESS);
    IwBSplineSurface* made = nullptr;
    ASSERT_EQ(sweeper.CreateRailSweep(ctx, made), IW_SUCCESS);
    SweptSurfacePtr s(made);
    // |z| measures leaving the rails' plane, and max(0, |x - 1| - 1) is positive only outside the
    // strip 0 ≤ x ≤ 2. For example, x = 2.5 gives 0.5.
    EXPECT_LE(WorstDeviation(*s, [](const IwPoint3d& p) { return std::fabs(p.z) + std::max(0.0, std::fabs(p.x - 1) - 1); }),
              0.001);
}

TEST(IwSweep, HugeStepCountsAndBadTolerancesAreBounded)
{
    IwContext ctx(1000, 200, 200, 200);
    SweepCurvePtr rail1 = SweepLine(ctx, {0, 0, 0}, {0, 10, 0}), rail2 = SweepLine(ctx, {2, 0, 0}, {2, 10, 0});
    SweepCurvePtr profile = SweepLine(ctx, {0, 0, 0}, {1, 0, 0});
    IwTA<IwCurve*> profiles;
    profiles.Add(profile.get());
    // NaN compares false with tol > 0, so both 0 and NaN expect IW_ERR_BAD_DATA and no surface.
    // Set-up still succeeds for each value, so the tolerance is judged only when the surface is
    // created.
    for (double tol : {0.001, 0.0, std::nan("")}) {
        IwSurfaceSweeper sweeper(tol, 1.0, 0.0, 0.0);
        // The sections stop at the most a sweep lays.
        sweeper.SetNumberRailSteps(ULONG(1) << 30);
        ASSERT_EQ(sweeper.SetUpTwoRailSweep(ctx, rail1.get(), rail2.get(), 0, 0, {0, 0, 1}, profiles, nullptr,
                                            nullptr, nullptr, nullptr),
                  IW_SUCCESS);
        IwBSplineSurface* made = nullptr;
        const IwStatus status = sweeper.CreateRailSweep(ctx, made);
        // Ownership is taken before the expectations, so a made surface is freed even when a check
        // fails.
        SweptSurfacePtr s(made);
        EXPECT_EQ(status, tol > 0 ? IW_SUCCESS : IW_ERR_BAD_DATA) << tol;
        EXPECT_EQ(made != nullptr, tol > 0) << tol;
    }
}

TEST(IwSweep, SkinnedSurfacePassesThroughItsSections)
{
    IwContext ctx(1000, 200, 200, 200);
    // Two horizontal circles: radius 1 at z = 0 and radius 2 at z = 2.
    SweepCurvePtr low = SweepCircle(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1), high = SweepCircle(ctx, {0, 0, 2}, {1, 0, 0}, {0, 1, 0}, 2);
    IwTA<IwCurve*> sections;
    sections.Add(low.get());
    sections.Add(high.get());
    IwBSplineSurface* made = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateSkinnedSurface(ctx, sections, 0, 0, 0.001, nullptr, nullptr, 0, nullptr, nullptr,
                                                     made, 3),
              IW_SUCCESS);
    SweptSurfacePtr s(made);
    // A cone from radius 1 to 2: the radius grows with the height.
    EXPECT_LE(WorstDeviation(*s, [](const IwPoint3d& p) { return std::fabs(std::hypot(p.x, p.y) - (1 + p.z / 2)); }), 0.001);
    // A single section cannot be skinned and must be refused.
    IwTA<IwCurve*> single;
    single.Add(low.get());
    EXPECT_NE(IwBSplineSurface::CreateSkinnedSurface(ctx, single, 0, 0, 0.001, nullptr, nullptr, 0, nullptr, nullptr,
                                                     made, 3),
              IW_SUCCESS);
}

TEST(IwCurveSeam, AClosedCurveStartsAnewAtTheParameter)
{
    IwContext ctx(1000, 200, 200, 200);
    SweepCurvePtr circle = SweepCircle(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1);
    const IwExtent1d iv = circle->GetNaturalInterval();
    // t lies a quarter of the way into the natural interval, and at holds the circle's point
    // there.
    const double t = iv.Evaluate(0.25);
    IwPoint3d at;
    circle->EvaluatePoint(t, at);
    IwCurve* moved = nullptr;
    ASSERT_EQ(circle->CreateBySplitAndJoinClosed(ctx, t, moved), IW_SUCCESS);
    // held frees the moved curve at the end of the test.
    std::unique_ptr<IwCurve> held(moved);
    ASSERT_TRUE(moved->IsKindOf(IwBSplineCurve_TYPE));
    // The moved curve keeps the original interval, checked to 1e-12 at both ends.
    const IwExtent1d after = moved->GetNaturalInterval();
    EXPECT_NEAR(after.min, iv.min, 1e-12);
    EXPECT_NEAR(after.max, iv.max, 1e-12);
    // A closed curve starts and ends at the same place, so both ends must land on the point that
    // was at t.
    for (double end : {after.min, after.max}) {
        IwPoint3d p;
        moved->EvaluatePoint(end, p);
        EXPECT_NEAR(p.x, at.x, 1e-9);
        EXPECT_NEAR(p.y, at.y, 1e-9);
    }
    // An open curve, or a parameter at an end, is refused.
    SweepCurvePtr line = SweepLine(ctx, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(line->CreateBySplitAndJoinClosed(ctx, 0.5, moved), IW_ERR_BAD_DATA);
    EXPECT_EQ(circle->CreateBySplitAndJoinClosed(ctx, iv.min, moved), IW_ERR_BAD_DATA);
    // moved still held the first result's pointer, so this shows the refused calls reset it to
    // null.
    EXPECT_EQ(moved, nullptr);
}

TEST(IwCurveSolve, TheNearestApproachOfTwoCurves)
{
    IwContext ctx(1000, 200, 200, 200);
    // A unit circle about (5, 0, 0) in the x-z plane, and a line at x = 7 from y = -1 to 1. The
    // nearest pair is (6, 0, 0) on the circle and (7, 0, 0) on the line, at distance 1.
    SweepCurvePtr circle = SweepCircle(ctx, {5, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1);
    SweepCurvePtr rail = SweepLine(ctx, {7, -1, 0}, {7, 1, 0});
    IwSolutionArray found;
    ASSERT_EQ(circle->GlobalCurveSolve(circle->GetNaturalInterval(), *rail, rail->GetNaturalInterval(), IW_SO_MINIMIZE,
                                       0.001, nullptr, IwVector3d(), 0, found),
              IW_SUCCESS);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_NEAR(found[0].distance, 1, 1e-7);
    IwPoint3d p, q;
    circle->EvaluatePoint(found[0].param, p);
    // param is the solution's parameter on the circle and otherStart its parameter on the rail.
    rail->EvaluatePoint(found[0].otherStart, q);
    EXPECT_NEAR(p.x, 6, 1e-6);
    EXPECT_NEAR(q.y, 0, 1e-6);
    // Parallel lines still give an answer.
    SweepCurvePtr a = SweepLine(ctx, {0, 0, 0}, {0, 1, 0}), b = SweepLine(ctx, {2, 0, 0}, {2, 1, 0});
    ASSERT_EQ(a->GlobalCurveSolve(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), IW_SO_MINIMIZE, 0.001, nullptr,
                                  IwVector3d(), 0, found),
              IW_SUCCESS);
    EXPECT_NEAR(found[0].distance, 2, 1e-9);
}

TEST(IwExtents, BoundariesAndSizes)
{
    const IwExtent1d interval(0, 1);
    // 0.004 lies within 0.005 of the minimum 0, and 0.996 within 0.005 of the maximum 1. The
    // midpoint 0.5 lies within neither.
    EXPECT_TRUE(interval.IsValueOnBoundary(0.004, 0.005));
    EXPECT_TRUE(interval.IsValueOnBoundary(0.996, 0.005));
    EXPECT_FALSE(interval.IsValueOnBoundary(0.5, 0.005));
    IwExtent3d empty;
    EXPECT_DOUBLE_EQ(empty.GetSize().Length(), 0);
    // A default extent has size zero, and joining it with the box (0,0,0)-(3,4,0) gives the box
    // itself, whose diagonal is 5 by the 3-4-5 triangle.
    const IwExtent3d box = empty.Union(IwExtent3d({0, 0, 0}, {3, 4, 0}));
    EXPECT_DOUBLE_EQ(box.GetSize().Length(), 5);
}

}  // namespace
