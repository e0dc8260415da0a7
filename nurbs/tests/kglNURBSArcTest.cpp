// Circles and arcs of kglNURBS: the unit circle, the exact and approximating forms, closing,
// the sweep rules and the elliptical arc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "nurbs/tests/kglNURBSTestData.h"

namespace {

constexpr double kS = 0.7071067811865476;

std::vector<double> Knots(kglNURBS& n) {
    return {n.GetUKnots()->begin(), n.GetUKnots()->end()};
}

kglVector4 Point(kglNURBS& n, uint32_t i) {
    return n.GetPoints()->GetItems()[i];
}

void ExpectPoint(const kglVector4& got, double x, double y, double z, double w, double tol = 1e-12) {
    ExpectNear3(got, x, y, z, tol);
    EXPECT_NEAR(got.w, w, tol);
}

TEST(kglNURBSArc, CircleIsTheUnitCircleScaledAndMoved) {
    kglNURBS n;
    ASSERT_EQ(n.SetCircle({2, 3, 5, 1}, 4), 1);
    ASSERT_EQ(n.GetPointsSize(), 9u);
    ExpectPoint(Point(n, 0), 6, 3, 5, 1);
    ExpectPoint(Point(n, 1), 6, 7, 5, kS);
    ExpectPoint(Point(n, 2), 2, 7, 5, 1);
    ExpectPoint(Point(n, 5), -2, -1, 5, kS);
    ExpectPoint(Point(n, 8), 6, 3, 5, 1);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}));
    EXPECT_EQ(n.GetUOrder(), 3u);
    EXPECT_EQ(n.GetNumV(), 0u);
}

TEST(kglNURBSArc, PreparedRecordRefusesAndKeepsItsCurve) {
    kglNURBS n;
    ASSERT_EQ(n.SetArc(0, 90, 1, 0, 0), 1);
    n.Prepare();
    EXPECT_EQ(n.SetCircle({0, 0, 0, 1}, 2), 0);
    EXPECT_EQ(n.SetArc(0, 180, 2, 0, 0), 0);
    EXPECT_EQ(n.SetArcEx(0, 180, 2, 1, 3, 0), 0);
    n.Unprepare();
    EXPECT_EQ(n.GetPointsSize(), 3u);
    ExpectPoint(Point(n, 2), 0, 1, 0, 1);
}

// A polygon of more points than any display or file resolves is refused before anything is
// allocated; the largest count allowed is still built.
TEST(kglNURBSArc, AbsurdPointCountsAreRefusedAndKeepTheCurve) {
    for (bool closed : {false, true}) {
        kglNURBS n;
        ASSERT_EQ(n.SetArc(0, 90, 1, 0, 0), 1);
        EXPECT_EQ(n.SetArc(0, 360, 1, 10'000'000, closed), 0);
        EXPECT_EQ(n.SetArcEx(0, 360, 2, 1, 100'001, closed), 0);
        EXPECT_EQ(n.SetArc(0, 360, 1, UINT32_MAX, closed), 0);
        EXPECT_EQ(n.GetPointsSize(), 3u);
        ExpectPoint(Point(n, 2), 0, 1, 0, 1);
        ASSERT_EQ(n.SetArc(0, 360, 1, 100'000, closed), 1);
        EXPECT_EQ(n.GetPointsSize(), 100'000u);
    }
}

TEST(kglNURBSArc, QuarterArcIsOneRationalSegment) {
    kglNURBS n;
    ASSERT_EQ(n.SetArc(0, 90, 1, 0, 0), 1);
    ASSERT_EQ(n.GetPointsSize(), 3u);
    ExpectPoint(Point(n, 0), 1, 0, 0, 1);
    ExpectPoint(Point(n, 1), 1, 1, 0, kS);
    ExpectPoint(Point(n, 2), 0, 1, 0, 1);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 1, 1, 1}));
}

TEST(kglNURBSArc, FullTurnMatchesTheCircleAndClosesForPeriodicClosing) {
    kglNURBS arc, circle;
    ASSERT_EQ(arc.SetArc(0, 360, 1, 0, 0), 1);
    ASSERT_EQ(circle.SetCircle({0, 0, 0, 1}, 1), 1);
    ASSERT_EQ(arc.GetPointsSize(), 9u);
    for (uint32_t i = 0; i < 9; i++) {
        kglVector4 c = Point(circle, i);
        ExpectPoint(Point(arc, i), c.x, c.y, c.z, c.w, 1e-12);
    }
    EXPECT_EQ(Knots(arc), Knots(circle));

    ASSERT_EQ(arc.SetArc(0, 360, 1, 0, 1), 1);
    EXPECT_EQ(arc.GetPointsSize(), 8u);
    EXPECT_EQ(Knots(arc), (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 0.75, 0.75}));
}

// Exact arcs from 0 to 45k degrees, radius 2: the point counts, the radius along the curve and
// the end angle.
TEST(kglNURBSArc, ExactArcsLieOnTheCircle) {
    const uint32_t counts[8] = {3, 3, 5, 5, 7, 7, 9, 9};
    for (int k = 1; k <= 8; k++) {
        SCOPED_TRACE(k);
        kglNURBS n;
        ASSERT_EQ(n.SetArc(0, 45 * k, 2, 0, 0), 1);
        EXPECT_EQ(n.GetPointsSize(), counts[k - 1]);
        n.Prepare();
        for (int i = 0; i < 50; i++) {
            kglVector4 p{};
            n.EvaluateCurvePoint(i / 49.0, &p);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-12);
            EXPECT_EQ(p.z, 0);
        }
        n.Unprepare();
        double end = 45 * k * 0.017453292519943295;
        ExpectNear3(Point(n, counts[k - 1] - 1), 2 * std::cos(end), 2 * std::sin(end), 0);
    }
}

TEST(kglNURBSArc, SweepRules) {
    kglNURBS n;
    // An end below the start gains a turn: 350 .. 370 is one 20-degree segment.
    ASSERT_EQ(n.SetArc(350, 10, 3, 0, 0), 1);
    EXPECT_EQ(n.GetPointsSize(), 3u);
    double a = 350 * 0.017453292519943295, b = 10 * 0.017453292519943295;
    ExpectNear3(Point(n, 0), 3 * std::cos(a), 3 * std::sin(a), 0);
    ExpectNear3(Point(n, 2), 3 * std::cos(b), 3 * std::sin(b), 0);
    EXPECT_NEAR(Point(n, 1).w, std::cos(10 * 0.017453292519943295), 1e-15);

    // Equal angles: one segment collapsed onto the start point.
    ASSERT_EQ(n.SetArc(30, 30, 3, 0, 0), 1);
    ASSERT_EQ(n.GetPointsSize(), 3u);
    for (uint32_t i = 0; i < 3; i++) ExpectNear3(Point(n, i), 3 * std::cos(M_PI / 6), 1.5, 0);

    // Far below the start: whole turns are added until the sweep is not negative.
    ASSERT_EQ(n.SetArc(0, -1000, 1, 0, 0), 1);
    EXPECT_EQ(n.GetPointsSize(), 3u);  // end 80 degrees
    ExpectNear3(Point(n, 2), std::cos(80 * 0.017453292519943295), std::sin(80 * 0.017453292519943295), 0);

    // A sweep above a turn is cut to 360; the open polygon still ends at the end angle.
    ASSERT_EQ(n.SetArc(0, 400, 1, 0, 0), 1);
    EXPECT_EQ(n.GetPointsSize(), 9u);
    ExpectNear3(Point(n, 8), 1, 0, 0);
    ASSERT_EQ(n.SetArc(0, 400, 1, 3, 0), 1);
    ExpectNear3(Point(n, n.GetPointsSize() - 1), std::cos(40 * 0.017453292519943295),
                std::sin(40 * 0.017453292519943295), 0);

    EXPECT_EQ(n.SetArc(NAN, 90, 1, 0, 0), 0);
}

TEST(kglNURBSArc, ApproximatingForms) {
    kglNURBS n;
    ASSERT_EQ(n.SetArc(0, 90, 2, 3, 0), 1);
    ASSERT_EQ(n.GetPointsSize(), 4u);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    double r = 2 / std::cos(M_PI / 8);
    ExpectPoint(Point(n, 0), 2, 0, 0, 1);
    ExpectPoint(Point(n, 1), r * std::cos(M_PI / 8), r * std::sin(M_PI / 8), 0, 1);
    ExpectPoint(Point(n, 2), r * std::cos(3 * M_PI / 8), r * std::sin(3 * M_PI / 8), 0, 1);
    ExpectNear3(Point(n, 3), 0, 2, 0);

    ASSERT_EQ(n.SetArc(0, 60, 2, 3, 0), 1);
    ASSERT_EQ(n.GetPointsSize(), 3u);
    ExpectNear3(Point(n, 1), 2, 2 * std::tan(M_PI / 6), 0);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 1, 1, 1}));

    ASSERT_EQ(n.SetArc(0, 360, 1, 3, 1), 1);
    ASSERT_EQ(n.GetPointsSize(), 4u);
    ExpectNear3(Point(n, 0), 1, 1, 0);
    ExpectNear3(Point(n, 1), -1, 1, 0);
    ExpectNear3(Point(n, 2), -1, -1, 0);
    ExpectNear3(Point(n, 3), 1, -1, 0);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));

    // A polygon that touches the arc stays outside it and meets it at the touching points.
    ASSERT_EQ(n.SetArc(10, 250, 1, 7, 0), 1);
    EXPECT_EQ(n.GetPointsSize(), 7u);
    for (int i = 0; i <= 100; i++) {
        kglVector4 p = At(n, i / 20.0);
        EXPECT_GE(std::hypot(p.x, p.y), 1 - 1e-12);
    }
}

TEST(kglNURBSArc, EllipticalArc) {
    kglNURBS n;
    ASSERT_EQ(n.SetArcEx(0, 90, 2, 1, 0, 0), 1);
    ASSERT_EQ(n.GetPointsSize(), 3u);
    ExpectPoint(Point(n, 0), 2, 0, 0, 1);
    ExpectPoint(Point(n, 1), 2, 1, 0, kS);
    ExpectPoint(Point(n, 2), 0, 1, 0, 1);
    // Every point of the exact form lies on the ellipse.
    ASSERT_EQ(n.SetArcEx(20, 300, 3, 1, 0, 0), 1);
    for (int i = 0; i <= 40; i++) {
        kglVector4 p = At(n, i / 40.0);
        EXPECT_NEAR(p.x * p.x / 9 + p.y * p.y, 1, 1e-12);
    }
}

}  // namespace
