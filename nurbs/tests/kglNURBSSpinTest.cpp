// Surfaces of rotation: the exact full turn, arc counts by sweep, the approximating and periodic
// forms, poles and the angle rules.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

const kglVector4 kOrigin{0, 0, 0, 1}, kUp{0, 0, 1, 1};

// The segment (1, 0, 0) - (1, 0, 1): a cylinder of radius 1 about z when turned.
void SetSegment(kglNURBS& n, double x0 = 1) {
    SetCurve(n, {{x0, 0, 0, 1}, {1, 0, 1, 1}}, {0, 0, 1, 1}, 2);
}

TEST(kglNURBSSpin, FullTurnIsFourExactArcsOnTheCylinder) {
    kglNURBS profile, s;
    SetSegment(profile);
    ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, 0, 360, 0, 0), 1);
    ASSERT_EQ(s.GetNumU(), 9u);
    ASSERT_EQ(s.GetNumV(), 2u);
    EXPECT_EQ(UKnots(s), (std::vector<double>{0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1}));
    EXPECT_EQ(std::vector<double>(s.LockVKnots(), s.LockVKnots() + s.GetVKnotsSize()),
              (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(s.GetVOrder(), 2u);
    const kglVector4* P = s.LockPoints();
    for (uint32_t j = 0; j < 9; j++) EXPECT_NEAR(P[j].w, j % 2 ? 0.70710678118654757 : 1.0, 1e-15);
    ExpectNear3(P[0], 1, 0, 0);
    ExpectNear3(P[1], 1, 1, 0);
    ExpectNear3(P[2], 0, 1, 0);
    ExpectNear3(P[9 + 8], 1, 0, 1);

    s.Prepare();
    for (double u = 0; u <= 1; u += 0.05)
        for (double v : {0.0, 0.3, 1.0}) {
            kglVector4 q{};
            ASSERT_EQ(s.EvaluateSurfacePoint(u, v, &q), 1);
            EXPECT_NEAR(std::hypot(q.x, q.y), 1, 1e-12);
            EXPECT_NEAR(q.z, v, 1e-12);
        }
    s.Unprepare();
}

TEST(kglNURBSSpin, ArcCountFollowsTheSweep) {
    struct Case {
        double start, end;
        uint32_t segments;
        int periodic;
        uint32_t around;
    } cases[] = {
        {0, 90, 0, 0, 3},   {0, 180, 0, 0, 5}, {0, 180.0001, 0, 0, 7},
        {270, 90, 0, 0, 5},  // the end gains a turn: 180 degrees
        {0, 90, 3, 0, 4},    // the open approximation needs 4 points from 90 degrees
        {0, 60, 3, 0, 3},   {0, 360, 0, 1, 8}, {0, 360, 3, 1, 4},
        {0, 360, 7, 1, 7},  {0, 360, 2, 0, 9},
    };
    for (const Case& c : cases) {
        kglNURBS profile, s;
        SetSegment(profile);
        ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, c.start, c.end, c.segments, c.periodic), 1);
        EXPECT_EQ(s.GetNumU(), c.around) << c.start << " " << c.end << " " << c.segments;
        EXPECT_EQ(s.GetNumUKnots(), c.around + 3);
    }
}

TEST(kglNURBSSpin, HalfTurnFromTwoSeventyStartsAtTwoSeventy) {
    kglNURBS profile, s;
    SetSegment(profile);
    ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, 270, 90, 0, 0), 1);
    const kglVector4* P = s.LockPoints();
    ExpectNear3(P[0], 0, -1, 0);
    ExpectNear3(P[2], 1, 0, 0);
    ExpectNear3(P[4], 0, 1, 0);
}

TEST(kglNURBSSpin, PeriodicFormsAreLaidOutForClosing) {
    kglNURBS profile, exact, polygon;
    SetSegment(profile);
    ASSERT_EQ(exact.Spin(&kOrigin, &kUp, &profile, 0, 360, 0, 1), 1);
    EXPECT_EQ(exact.GetNumU(), 8u);
    EXPECT_EQ(exact.GetPointsSize(), 16u);
    EXPECT_EQ(UKnots(exact), (std::vector<double>{0, 0, 0, .25, .25, .5, .5, .75, .75, .75, .75}));
    ExpectNear3(exact.LockPoints()[8], 1, 0, 1);  // rows compacted

    ASSERT_EQ(polygon.Spin(&kOrigin, &kUp, &profile, 0, 360, 4, 1), 1);
    EXPECT_EQ(UKnots(polygon), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    // Corners of the square circumscribed about the unit circle, at 45 degrees.
    ExpectNear3(polygon.LockPoints()[0], 1, 1, 0);
}

TEST(kglNURBSSpin, OpenApproximationCircumscribesTheArc) {
    kglNURBS profile, s;
    SetSegment(profile);
    ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, 0, 90, 3, 0), 1);
    EXPECT_EQ(UKnots(s), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    const kglVector4* P = s.LockPoints();
    const double r = 1 / std::cos(kglPi / 8);
    ExpectNear3(P[0], 1, 0, 0);
    ExpectNear3(P[1], r * std::cos(kglPi / 8), r * std::sin(kglPi / 8), 0);
    ExpectNear3(P[3], 0, 1, 0);
    for (uint32_t j = 0; j < 8; j++) EXPECT_EQ(P[j].w, 1.0);
}

TEST(kglNURBSSpin, ProfilePointOnTheAxisGivesAPole) {
    kglNURBS profile, s;
    SetSegment(profile, 0);  // (0, 0, 0) lies on the axis
    ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, 0, 360, 0, 0), 1);
    const kglVector4* P = s.LockPoints();
    for (uint32_t j = 0; j < 9; j++) ExpectNear3(P[j], 0, 0, 0, 0);
}

TEST(kglNURBSSpin, WeightsAndAxisAreHonoured) {
    // A weighted profile turned about the x axis through (0, 0, 2).
    kglNURBS profile, s;
    SetCurve(profile, {{0, 0, 0, 2}, {1, 0, 1, 1}, {2, 0, 0, 3}}, {0, 0, 0, 1, 1, 1}, 3);
    const kglVector4 a{0, 0, 2, 1}, b{5, 0, 2, 1};
    ASSERT_EQ(s.Spin(&a, &b, &profile, 0, 180, 0, 0), 1);
    const kglVector4* P = s.LockPoints();
    EXPECT_NEAR(P[1].w, 2 * std::cos(kglPi / 4), 1e-15);
    EXPECT_EQ(P[2 * 5 + 4].w, 3.0);
    // Point (0, 0, 0) is 2 below the axis; a half turn brings it 2 above.
    ExpectNear3(P[4], 0, 0, 4);
    // Right-handed about +x: from -z towards the direction x × (-z) = +y.
    ExpectNear3(P[2], 0, 2, 2);
}

TEST(kglNURBSSpin, RefusalsAndNothingToDo) {
    kglNURBS profile, single, surface, s;
    SetSegment(profile);
    SetCurve(single, {{1, 0, 0, 1}}, {0, 1}, 1);
    SetBicubic(surface, false);
    EXPECT_EQ(s.Spin(&kOrigin, &kUp, &surface, 0, 90, 0, 0), 0);
    EXPECT_EQ(s.Spin(&kOrigin, &kUp, &single, 0, 90, 0, 0), 1);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Spin(&kOrigin, &kUp, &profile, NAN, 90, 0, 0), 0);
    ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, 0, 90, 0, 0), 1);
    s.Prepare();
    EXPECT_EQ(s.Spin(&kOrigin, &kUp, &profile, 0, 180, 0, 0), 0);
    EXPECT_EQ(s.GetNumU(), 3u);
    s.Unprepare();
}

TEST(kglNURBSSpin, BackwardSweepOfHalfATurnOrMoreRunsForwards) {
    kglNURBS profile, s;
    SetSegment(profile);
    // 600 -> 0: one turn gives 360, still 240 backwards; a second turn gives 720, 120 forwards.
    ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, 600, 0, 0, 0), 1);
    EXPECT_EQ(s.GetNumU(), 5u);
    const kglVector4* P = s.LockPoints();
    for (uint32_t j = 0; j < 5; j++) EXPECT_GT(P[j].w, 0);
    // A smaller backward sweep keeps its direction: 400 -> 0 turns 40 degrees clockwise.
    ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, 400, 0, 0, 0), 1);
    EXPECT_EQ(s.GetNumU(), 3u);
    P = s.LockPoints();
    ExpectNear3(P[0], std::cos(kglPi * 2 / 9), std::sin(kglPi * 2 / 9), 0);
    ExpectNear3(P[2], 1, 0, 0);
    EXPECT_GT(P[1].w, 0);
}

// However far the start lies above the end, the turns are added in one step and the surface
// runs forwards with positive weights.
TEST(kglNURBSSpin, HugeBackwardSweepsAnswerAtOnce) {
    kglNURBS profile;
    SetSegment(profile);
    for (double start : {1e17, -1e3, 4.5e15, 1e300}) {
        kglNURBS s;
        ASSERT_EQ(s.Spin(&kOrigin, &kUp, &profile, start, start < 0 ? -1e17 : 0, 0, 0), 1) << start;
        const kglVector4* P = s.LockPoints();
        for (uint32_t k = 0; k < s.GetNumU() * s.GetNumV(); k++) {
            EXPECT_GT(P[k].w, 0) << start;
            EXPECT_TRUE(std::isfinite(P[k].x) && std::isfinite(P[k].y)) << start;
        }
    }
}

}  // namespace
