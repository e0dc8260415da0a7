// kglNURBS curves through points: the duplicate filter, the collapsed cubic, interpolation at
// parameters, the closed uniform cubic and its solvers, approximation and rebuilding.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/kglNURBSInterpolate.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// Three equal points collapse to one clamped cubic. All four control points sit exactly at A's xyz
// with weight 1, so the input w of 5 is not carried over.
TEST(kglNURBSInterpolate, RepeatedPointsAreDropped) {
    const kglVector4 A{0, 0, 0, 5}, B{1, 1, 0, 5};
    kglNURBS c;
    const kglVector4 same[3] = {A, A, A};
    ASSERT_EQ(c.InterpolatePoints(same, 3, 0), 1);  // collapsed onto A
    EXPECT_EQ(c.GetNumU(), 4u);
    EXPECT_EQ(c.GetUOrder(), 4u);
    EXPECT_EQ(UKnots(c), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    for (const kglVector4& p : *c.GetPoints()) {
        ExpectNear3(p, 0, 0, 0, 0);
        EXPECT_EQ(p.w, 1);
    }

    // Only consecutive repeats are filtered. A, A, B, A must give the same knots and control
    // points as A, B, A, because the final A is a return and not a repeat.
    const kglVector4 aaba[4] = {A, A, B, A};  // a return to an earlier point stays
    kglNURBS d;
    ASSERT_EQ(c.InterpolatePoints(aaba, 4, 0), 1);
    const kglVector4 aba[3] = {A, B, A};
    ASSERT_EQ(d.InterpolatePoints(aba, 3, 0), 1);
    EXPECT_EQ(UKnots(c), UKnots(d));
    ASSERT_EQ(c.GetNumU(), d.GetNumU());
    for (uint32_t i = 0; i < c.GetNumU(); i++) ExpectNear3((*c.GetPoints())[i], (*d.GetPoints())[i].x, (*d.GetPoints())[i].y, 0, 0);

    struct Case {
        double dy;
        uint32_t points;
    };
    // The two gaps sit on either side of the duplicate threshold. A gap of 1e-7 counts as equal
    // and gives the four-point collapsed cubic, while 1.5e-7 keeps both points and gives a
    // two-point line.
    for (Case k : {Case{1e-7, 4}, Case{1.5e-7, 2}}) {  // equal: collapsed; different: a line
        const kglVector4 near[2] = {{0, 0, 1, 1}, {0, k.dy, 1, 1}};
        ASSERT_EQ(c.InterpolatePoints(near, 2, 0), 1);
        EXPECT_EQ(c.GetNumU(), k.points) << k.dy;
    }
    // Zero points fail and also empty c, so a failed call drops the curve built by the call before
    // it.
    EXPECT_EQ(c.InterpolatePoints(&A, 0, 0), 0);
    EXPECT_TRUE(c.IsEmpty());
}

// Selector 0 gives uniform parameters and 1 gives chord length; 7 falls back to uniform, which the
// equal knots confirm. The legs have lengths 1, 3 and 1, so chord parameters move the second
// control point.
TEST(kglNURBSInterpolate, SelectorsReachTheFits) {
    const kglVector4 Q[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 3, 0, 1}, {2, 3, 0, 1}};
    kglNURBS uniform, chord, other;
    ASSERT_EQ(uniform.InterpolatePoints(Q, 4, 0), 1);
    ASSERT_EQ(chord.InterpolatePoints(Q, 4, 1), 1);
    ASSERT_EQ(other.InterpolatePoints(Q, 4, 7), 1);  // unknown: uniform
    EXPECT_EQ(UKnots(other), UKnots(uniform));
    EXPECT_NE((*chord.GetPoints())[1].x, (*uniform.GetPoints())[1].x);
    for (kglNURBS* c : {&uniform, &chord})
        for (const kglVector4& q : Q) {
            double d;
            // Each curve is prepared only for the closest-point query and unprepared again. Every
            // input point must lie within 1e-9 of the fit.
            c->Prepare();
            c->FindClosestPoint(q, 1e-12, nullptr, &d, nullptr);
            c->Unprepare();
            EXPECT_LT(d, 1e-9);
        }
    kglNURBS approx;
    // With 5 control points requested the result has 6, and at parameter 1 it passes through the
    // last sample (2, 3).
    ASSERT_EQ(approx.ApproximatePoints(Q, 4, 1, 5), 1);  // end derivatives from the chords
    EXPECT_EQ(approx.GetNumU(), 6u);
    ExpectNear3(At(approx, 1), 2, 3, 0);
}

TEST(kglNURBSInterpolate, ParametersAndTangents) {
    const kglVector4 Q[5] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}};
    kglFastMesh<double> u;
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) u.Append(t);
    kglVector4 t0{1, 0, 0, 1}, t1{1, 0, 0, 1};
    kglNURBS c;
    // Explicit parameters in quarter steps and +x end tangents; the curve must pass through Q[i]
    // at exactly u[i].
    ASSERT_EQ(c.InterpolatePointsParams(Q, 5, &u, &t0, &t1, 0, 0), 1);
    for (uint32_t i = 0; i < 5; i++) ExpectNear3(At(c, u[i]), Q[i].x, Q[i].y, 0);
    // Four parameters for five points are refused, and the record is left empty.
    u.SetCount(4, 0);
    EXPECT_EQ(c.InterpolatePointsParams(Q, 5, &u, &t0, &t1, 0, 0), 0);
    EXPECT_TRUE(c.IsEmpty());

    kglVector4 s0{1, 0, 0, 1}, s1{0, -1, 0, 1};
    // The tangent passed in is read but not rewritten, which the check on s0 after the call shows.
    // The last knot equals the requested domain end of 4.
    ASSERT_EQ(c.FitPoints(Q, 5, &s0, &s1, 0, 0, 1, 4.0), 1);  // over [0, 4]
    EXPECT_EQ(UKnots(c).back(), 4);
    ExpectNear3(s0, 1, 0, 0);
    kglVector4 one{1, 1, 1, 1};
    ASSERT_EQ(c.FitPoints(&one, 1, &s0, &s1, 1, 1, 0, 1.0), 1);  // one point: collapsed
    EXPECT_EQ(c.GetNumU(), 4u);
}

TEST(kglNURBSInterpolate, ClosedCubicThroughTheUnitSquare) {
    const kglVector4 square[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    kglNURBS c;
    // For a uniform closed cubic, each corner is (P[i-1] + 4 P[i] + P[i+1]) / 6. For the corner
    // (0, 0), x = (-0.25 - 1 + 1.25) / 6 = 0, which is why every control point lies a quarter
    // outside the square.
    ASSERT_EQ(c.InterpolateClosed(square, 4), 1);
    const double want[4][2] = {{-0.25, -0.25}, {1.25, -0.25}, {1.25, 1.25}, {-0.25, 1.25}};
    ASSERT_EQ(c.GetNumU(), 4u);
    for (int i = 0; i < 4; i++) {
        ExpectNear3((*c.GetPoints())[uint32_t(i)], want[i][0], want[i][1], 0, 1e-14);
        EXPECT_EQ((*c.GetPoints())[uint32_t(i)].w, 1);
    }
    // Before MakePeriodic the four control points carry clamped knots on [0, 1]; the closed form
    // exists only after MakePeriodic(0).
    EXPECT_EQ(UKnots(c), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    ASSERT_EQ(c.MakePeriodic(0), 1);
    c.Prepare();
    // dU0 and dU1 are read while the curve is prepared, and the samples below are taken after
    // Unprepare.
    double a = c.dU0, b = c.dU1;
    c.Unprepare();
    for (int i = 0; i < 4; i++) {
        // The corners at the knots, half a step into the closed domain and a step apart.
        double best = HUGE_VAL;
        // The minimum over all four samples is used, so the test does not depend on which sample
        // lands on which corner.
        for (int s = 0; s < 4; s++) {
            kglVector4 p = At(c, a + (b - a) * (s + 0.5) / 4);
            best = std::min(best, std::hypot(p.x - square[i].x, p.y - square[i].y));
        }
        EXPECT_LT(best, 1e-12) << i;
    }
    const kglVector4 three[3] = {{2, 3, 4, 9}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    // Three points still give four control points. The last one is the first input's xyz with
    // weight 1, and its w of 9 is dropped.
    ASSERT_EQ(c.InterpolateClosed(three, 3), 1);
    EXPECT_EQ(c.GetNumU(), 4u);
    ExpectNear3((*c.GetPoints())[3], 2, 3, 4, 0);
    EXPECT_EQ((*c.GetPoints())[3].w, 1);
}

TEST(kglNURBSInterpolate, CyclicSolverAgreesWithTheSystem) {
    for (uint32_t n : {4u, 5u, 9u}) {
        std::vector<kglVector4> rhs, x(n);
        for (uint32_t i = 0; i < n; i++) rhs.push_back({std::sin(i), std::cos(2.0 * i), double(i), 1});
        // Each row is 0.2 x[i-1] + 1.5 x[i] - 0.3 x[i+1] = rhs[i], with indices wrapping mod n.
        // The loop checks this by putting the solution back into the equations.
        ASSERT_EQ(kglSolveCyclicTridiagonal(n, 0.2, 1.5, -0.3, rhs.data(), x.data()), 1);
        for (uint32_t i = 0; i < n; i++) {
            // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0.
            const kglVector4 &a = x[(i + n - 1) % n], &b = x[i], &c = x[(i + 1) % n];
            ExpectNear3({0.2 * a.x + 1.5 * b.x - 0.3 * c.x, 0.2 * a.y + 1.5 * b.y - 0.3 * c.y,
                         0.2 * a.z + 1.5 * b.z - 0.3 * c.z, 1},
                        rhs[i].x, rhs[i].y, rhs[i].z, 1e-13);
        }
    }
    double singular[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    kglVector4 b[3] = {};
    EXPECT_EQ(kglSolve3x3(singular, b), 0);
}

TEST(kglNURBSInterpolate, RebuildAndApproximate) {
    kglNURBS c;
    SetCurve(c, CubicPoints(), kCubicKnots, 4);
    const std::vector<double> knots = UKnots(c);
    // Fewer than two samples return 0 and leave the knots unchanged.
    EXPECT_EQ(c.Rebuild(1), 0);  // too few samples: nothing changes
    EXPECT_EQ(c.Rebuild(0), 0);
    EXPECT_EQ(UKnots(c), knots);
    kglVector4 start = At(c, 0), mid = At(c, 2), end = At(c, 4);
    // Nine samples give nine control points on [0, 1]. The old domain [0, 4] maps linearly, so the
    // old parameters 0, 2 and 4 are checked at 0, 0.5 and 1.
    ASSERT_EQ(c.Rebuild(9), 1);
    EXPECT_EQ(c.GetNumU(), 9u);
    ExpectNear3(At(c, 0), start.x, start.y, start.z);
    ExpectNear3(At(c, 1), end.x, end.y, end.z);
    ExpectNear3(At(c, 0.5), mid.x, mid.y, mid.z, 1e-9);  // a sample of the old curve

    kglNURBS q;  // a quadratic rebuilt from two samples: the line of its ends
    SetCurve(q, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    // Two samples lower the order to 2, and the curve keeps its end (2, 0, 0) at parameter 1.
    ASSERT_EQ(q.Rebuild(2), 1);
    EXPECT_EQ(q.GetUOrder(), 2u);
    ExpectNear3(At(q, 1), 2, 0, 0);
    kglNURBS line;  // order 2 stays as it is
    SetCurve(line, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}}, {0, 0, 1, 2, 2}, 2);
    // An order-2 curve comes back with its three points no matter how many samples are asked for.
    ASSERT_EQ(line.Rebuild(5), 1);
    EXPECT_EQ(line.GetNumU(), 3u);

    kglNURBS circle;
    ASSERT_EQ(circle.SetCircle({0, 0, 0, 1}, 2), 1);
    // The rational circle is replaced by a non-rational curve whose radius stays within 1e-4 of 2
    // at every sample.
    ASSERT_EQ(circle.Approximate(1e-4), 1);
    EXPECT_FALSE(circle.IsRational());
    for (double t = 0; t <= 1; t += 0.05) {
        kglVector4 p = At(circle, t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-4);
    }
    // ResetConstruction succeeds and leaves the record empty.
    ASSERT_EQ(circle.ResetConstruction(1, 2, 3, 4), 1);
    EXPECT_TRUE(circle.IsEmpty());
}

}  // namespace
