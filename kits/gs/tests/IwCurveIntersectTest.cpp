// Intersections of kit curves: crossing points and shared stretches in the parameter plane,
// closest approaches in space.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwCurve.h"
#include "kits/gs/tests/IwTestCurves.h"

namespace {

// c starts null, so a creation that fails without writing it leaves the returned owner empty; z is
// 0, so in dimension 2 only x and y describe the segment.
std::unique_ptr<IwBSplineCurve> Line(double x0, double y0, double x1, double y1, ULONG dimension = 2) {
    IwBSplineCurve* c = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), dimension, {x0, y0, 0}, {x1, y1, 0}, nullptr, c),
              IW_SUCCESS);
    return std::unique_ptr<IwBSplineCurve>(c);
}

// The quarter arc as a kit curve in the plane, released before its record.
struct QuarterArc : QuarterRecord {
    std::unique_ptr<IwBSplineCurve> kit{std::make_unique<IwBSplineCurve>(iwContext(), &c, 2)};
};

TEST(IwCurveIntersect, ALineCrossesTheArcOnceWithTheParametersOnBothCurves) {
    QuarterArc arc;
    auto diagonal = Line(0, 0, 1, 1);
    IwSolutionArray s;
    ASSERT_EQ(arc.kit->GlobalCurveIntersect(arc.kit->GetNaturalInterval(), *diagonal,
                                            diagonal->GetNaturalInterval(), 1e-9, s),
              IW_SUCCESS);
    ASSERT_EQ(s.GetSize(), 1u);
    EXPECT_EQ(s[0].type, IW_SOLUTION_POINT);
    EXPECT_NEAR(s[0].thisStart, 0.5, 1e-9);  // the arc is symmetric about the diagonal
    // A point solution has an empty span: its end equals its start.
    EXPECT_EQ(s[0].thisEnd, s[0].thisStart);
    // The crossing (√½, √½) lies √½ of the way along x from (0, 0) to (1, 1), so the diagonal's
    // parameter runs with x.
    EXPECT_NEAR(s[0].otherStart, std::sqrt(0.5), 1e-9);
}

TEST(IwCurveIntersect, CollinearLinesShareAStretch) {
    auto a = Line(0, 0, 1, 0);
    auto b = Line(1.5, 0, 0.5, 0);  // running the other way
    IwSolutionArray s;
    ASSERT_EQ(a->GlobalCurveIntersect(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 1e-7, s), IW_SUCCESS);
    ASSERT_EQ(s.GetSize(), 1u);
    // The shared stretch is x in [0.5, 1], which on a is parameters 0.5 to 1; on b, x = 1.5 − t,
    // so x = 1 at t = 0.5 and x = 0.5 at t = 1, and the stretch is still given from 0.5 to 1 on
    // both curves.
    EXPECT_EQ(s[0].type, IW_SOLUTION_OVERLAP);
    EXPECT_NEAR(s[0].thisStart, 0.5, 1e-7);
    EXPECT_NEAR(s[0].thisEnd, 1, 1e-7);
    EXPECT_NEAR(s[0].otherStart, 0.5, 1e-7);
    EXPECT_NEAR(s[0].otherEnd, 1, 1e-7);
}

TEST(IwCurveIntersect, OnlyTheGivenIntervalsTakePart) {
    auto a = Line(0, 0, 1, 0);
    auto b = Line(0.25, -1, 0.25, 1);
    IwSolutionArray s;
    // The vertical line meets a at x = 0.25, parameter 0.25: outside [0.5, 1] it is not reported,
    // inside [0, 0.5] it is, and the size of 1 after reuse shows the array is refilled, not
    // appended to.
    ASSERT_EQ(a->GlobalCurveIntersect({0.5, 1}, *b, b->GetNaturalInterval(), 1e-7, s), IW_SUCCESS);
    EXPECT_EQ(s.GetSize(), 0u);
    ASSERT_EQ(a->GlobalCurveIntersect({0, 0.5}, *b, b->GetNaturalInterval(), 1e-7, s), IW_SUCCESS);
    ASSERT_EQ(s.GetSize(), 1u);
    EXPECT_NEAR(s[0].thisStart, 0.25, 1e-9);
}

TEST(IwCurveIntersect, CurvesOfTwoDimensionsAndBadTolerancesAreRefused) {
    auto a = Line(0, 0, 1, 0);
    auto b = Line(0.5, -1, 0.5, 1);
    auto space = Line(0.5, -1, 0.5, 1, 3);
    IwSolutionArray s;
    // A stale entry put in first shows that a refused call still empties the array.
    s.Add({});
    // A plane curve against one of dimension 3 is not supported; a zero tolerance and a NaN
    // interval bound are bad data instead.
    EXPECT_EQ(a->GlobalCurveIntersect(a->GetNaturalInterval(), *space, space->GetNaturalInterval(), 1e-7, s),
              IW_ERR_NOT_SUPPORTED);
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(a->GlobalCurveIntersect(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 0, s), IW_ERR_BAD_DATA);
    EXPECT_EQ(a->GlobalCurveIntersect({NAN, 1}, *b, b->GetNaturalInterval(), 1e-7, s), IW_ERR_BAD_DATA);
}

// Two skew lines in space meet where they pass within the tolerance, with their distance.
TEST(IwCurveIntersect, SpaceLinesMeetWhereTheyPassWithinReach) {
    auto segment = [](IwPoint3d a, IwPoint3d b) {
        IwBSplineCurve* c = nullptr;
        EXPECT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, a, b, nullptr, c), IW_SUCCESS);
        return std::unique_ptr<IwBSplineCurve>(c);
    };
    auto a = segment({0, 0, 0}, {2, 0, 0});
    struct Case {
        double gap;
        unsigned found;
    } cases[] = {{0.0005, 1}, {0.002, 0}};
    for (const Case& c : cases) {
        auto b = segment({0.5, -1, c.gap}, {0.5, 1, c.gap});
        IwSolutionArray s;
        ASSERT_EQ(a->GlobalCurveIntersect(a->GetNaturalInterval(), *b, b->GetNaturalInterval(), 0.001, s),
                  IW_SUCCESS);
        ASSERT_EQ(s.GetSize(), c.found) << c.gap;
        if (c.found) {
            EXPECT_EQ(s[0].type, IW_SOLUTION_POINT);
            // a runs x from 0 to 2, so the crossing at x = 0.5 is parameter 0.25; b runs y from −1
            // to 1, so y = 0 is 0.5; the reported distance is the gap itself.
            EXPECT_NEAR(s[0].thisStart, 0.25, 1e-9);
            EXPECT_NEAR(s[0].otherStart, 0.5, 1e-9);
            EXPECT_NEAR(s[0].distance, c.gap, 1e-12);
        }
    }
}

}  // namespace
