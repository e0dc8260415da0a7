// The sweep: blended sections carried along the path in transport mode, the rotation-minimising
// frame of frame mode, closed paths, profiles that share a position and flips.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/kglNURBSLoft.h"
#include "nurbs/kglNURBSSweep.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// Passes the operands to kglVector4Cross in reverse order; the normal lambda of the turn-back test
// relies on the sign this gives, expecting (0, 0, 1) for the counter-clockwise square before the
// turn.
kglVector4 Cross(const kglVector4& a, const kglVector4& b) {
    return kglVector4Cross(b, a);
}

// The closed square polyline of the half-side about the origin in z = 0, counter-clockwise.
void SetSquare(kglNURBS& n, double h) {
    // Five points of order 2 make a degree-1 polyline whose last point repeats the first, with
    // corner k at parameter k; a half-side h gives sides of 2h, so h = 1 gives sides 2 and a
    // diagonal of sqrt 8, the lengths the tests check.
    SetCurve(n, {{-h, -h, 0, 1}, {h, -h, 0, 1}, {h, h, 0, 1}, {-h, h, 0, 1}, {-h, -h, 0, 1}},
             {0, 0, 1, 2, 3, 4, 4}, 2);
}

// A sweep whose sections the test keeps.
struct Sweep {
    kglNURBS surface;
    // Sweep hands back an array here that the destructor releases with delete[]; count is its
    // length.
    kglNURBS* sections = nullptr;
    uint32_t count = 0;
    ~Sweep() { delete[] sections; }
    // Each profile gets its origin at (0, 0, 0), the centre of the squares, so a section's centre
    // lands on the path point it was placed at; flags are used here as 0 for transport, 1 with the
    // closed circle and 2 for frame mode.
    int Run(kglNURBS* profiles, std::vector<double> positions, uint32_t b, kglNURBS& path,
            int flags) {
        std::vector<kglVector4> origins(b, kglVector4{0, 0, 0, 1});
        return surface.Sweep(profiles, positions.data(), origins.data(), b, &path, &sections,
                             &count, flags, nullptr);
    }
};

TEST(kglNURBSSweep, TransportBlendsTwoSquaresAlongAStraightPath) {
    kglNURBSArray profiles = kglNewNURBSArray(2);
    SetSquare(profiles[0], 1);
    SetSquare(profiles[1], 2);
    kglNURBS path;
    // Evenly spaced collinear control points make the quadratic linear in its parameter: z(t) = 10
    // t, so sample 25 of 100 steps sits at z = 2.5.
    SetCurve(path, {{0, 0, 0, 1}, {0, 0, 5, 1}, {0, 0, 10, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    Sweep s;
    ASSERT_EQ(s.Run(profiles.get(), {0, 1}, 2, path, 0), 1);
    ASSERT_EQ(s.count, 101u);
    const kglVector4* P = s.sections[25].LockPoints();
    // Position 0.25 between the profiles at 0 and 1 blends their half-sides: 1 + 0.25 (2 − 1) =
    // 1.25.
    const double h = 1.25;
    const double corners[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    for (int j = 0; j < 5; j++) {
        ExpectNear3(P[j], corners[j][0], corners[j][1], 2.5, 1e-12);
        EXPECT_EQ(P[j].w, 1);
    }
    EXPECT_FALSE(s.surface.IsEmpty());
}

TEST(kglNURBSSweep, OneProfileIsCarriedCongruentlyAlongACurve) {
    kglNURBS profile;
    SetSquare(profile, 1);
    kglNURBS path;
    SetCurve(path, {{0, 0, 0, 1}, {0, 0, 5, 1}, {5, 0, 5, 1}, {5, 3, 8, 1}}, {0, 0, 0, 1, 2, 2, 2},
             3);
    Sweep s;
    ASSERT_EQ(s.Run(&profile, {0}, 1, path, 0), 1);
    ASSERT_EQ(s.count, 101u);
    // dU0 and dUStep are read, and EvaluateCurvePoint is called, only between Prepare and
    // Unprepare.
    path.Prepare();
    for (uint32_t i = 0; i < s.count; i += 10) {
        const kglVector4* P = s.sections[i].LockPoints();
        for (int j = 0; j < 4; j++) EXPECT_NEAR(P[j].Distance(P[j + 1]), 2, 1e-9) << i;
        EXPECT_NEAR(P[0].Distance(P[2]), std::sqrt(8.0), 1e-9) << i;
        // The profile's origin travels with the sample.
        kglVector4 c = 0.5 * (P[0] + P[2]), at{};
        // Corners 0 and 2 are opposite, so their midpoint is the square's centre, which must match
        // the path point of sample i.
        ASSERT_EQ(path.EvaluateCurvePoint(path.dU0 + i * path.dUStep, &at), 1);
        ExpectNear3(c, at.x, at.y, at.z, 1e-9);
    }
    path.Unprepare();
}

TEST(kglNURBSSweep, ClosedPathDropsTheRepeatedSample) {
    kglNURBS profile, path;
    SetSquare(profile, 0.1);
    ASSERT_EQ(path.SetCircle({0, 0, 0, 1}, 5), 1);
    Sweep s;
    ASSERT_EQ(s.Run(&profile, {0}, 1, path, 1), 1);
    // On the circle the last sample meets the first, so one fewer section than the 101 of an open
    // path.
    EXPECT_EQ(s.count, 100u);
}

TEST(kglNURBSSweep, FrameModePlacesSectionsAcrossTheTangent) {
    kglNURBSArray profiles = kglNewNURBSArray(2);
    SetSquare(profiles[0], 1);
    SetSquare(profiles[1], 2);
    kglNURBS path;
    SetCurve(path, {{0, 0, 0, 1}, {0, 0, 5, 1}, {5, 0, 5, 1}, {5, 3, 8, 1}}, {0, 0, 0, 1, 2, 2, 2},
             3);
    Sweep s;
    ASSERT_EQ(s.Run(profiles.get(), {0, 1}, 2, path, 2), 1);
    ASSERT_EQ(s.count, 101u);
    path.Prepare();
    std::vector<kglVector4> S(s.count);
    for (uint32_t i = 0; i < s.count; i++)
        path.EvaluateCurvePoint(i + 1 == s.count ? path.dU1 : path.dU0 + i * path.dUStep, &S[i]);
    path.Unprepare();
    // The tangent is the central difference of the two neighbouring samples, so the first and last
    // sections, which lack one neighbour, are skipped.
    for (uint32_t i = 1; i + 1 < s.count; i++) {
        kglVector4 T = S[i + 1] - S[i - 1];
        T.Normalize();
        const kglVector4* P = s.sections[i].LockPoints();
        for (int j = 0; j < 5; j++)
            EXPECT_NEAR(kglVec3Dot(P[j] - S[i], T), 0, 1e-9) << i << " " << j;
    }
    // The ends are the two squares themselves, in size.
    EXPECT_NEAR(s.sections[0].LockPoints()[0].Distance(s.sections[0].LockPoints()[1]), 2, 1e-9);
    EXPECT_NEAR(s.sections[100].LockPoints()[0].Distance(s.sections[100].LockPoints()[1]), 4, 1e-9);
}

TEST(kglNURBSSweep, FrameModeWithOneProfileRepeatsIt) {
    kglNURBS profile, path;
    SetSquare(profile, 1);
    SetCurve(path, {{0, 0, 0, 1}, {0, 0, 5, 1}, {0, 0, 10, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    Sweep s;
    ASSERT_EQ(s.Run(&profile, {0}, 1, path, 2), 1);
    ASSERT_EQ(s.count, 101u);
    // Section 50 is at t = 0.5, so z = 10 × 0.5 = 5 on this straight path.
    const kglVector4* P = s.sections[50].LockPoints();
    for (int j = 0; j < 4; j++) {
        EXPECT_NEAR(P[j].Distance(P[j + 1]), 2, 1e-12);
        EXPECT_NEAR(P[j].z, 5, 1e-12);
    }
}

TEST(kglNURBSSweep, ProfilesAtOnePositionSwitchToTheLaterBeyondIt) {
    kglNURBSArray profiles = kglNewNURBSArray(2);
    SetSquare(profiles[0], 1);
    SetSquare(profiles[1], 2);
    kglNURBS path;
    SetCurve(path, {{0, 0, 0, 1}, {0, 0, 5, 1}, {0, 0, 10, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    Sweep s;
    // With both profiles at 0.5 there is no interval to blend over: sample 25 (z = 2.5) keeps the
    // half-side 1 square, samples 60 and 75 take the half-side 2 one.
    ASSERT_EQ(s.Run(profiles.get(), {0.5, 0.5}, 2, path, 0), 1);
    ExpectNear3(s.sections[25].LockPoints()[0], -1, -1, 2.5, 1e-12);
    ExpectNear3(s.sections[60].LockPoints()[0], -2, -2, 6, 1e-12);
    ExpectNear3(s.sections[75].LockPoints()[0], -2, -2, 7.5, 1e-12);
}

TEST(kglNURBSSweep, PathThatTurnsBackFlipsTheProfileBeforeAnyTurn) {
    // Up the z axis and straight back down: the tangent reverses with no turn before it.
    kglNURBS profile, path;
    SetSquare(profile, 1);
    // z(t) = 2t(1 − t) rises to 0.5 at t = 0.5 and returns to 0, with the tangent reversing there.
    SetCurve(path, {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    // 99 steps give 100 sections, and no sample lands on t = 0.5, since 0.5 × 99 is not a whole
    // number.
    path.SetCurveSteps(99);
    Sweep s;
    ASSERT_EQ(s.Run(&profile, {0}, 1, path, 0), 1);
    ASSERT_EQ(s.count, 100u);
    auto normal = [&](uint32_t i) {
        const kglVector4* P = s.sections[i].LockPoints();
        kglVector4 n = Cross(P[1] - P[0], P[2] - P[1]);
        n.Normalize();
        return n;
    };
    ExpectNear3(normal(10), 0, 0, 1);
    // After the flip the square faces down, congruent and level.
    ExpectNear3(normal(80), 0, 0, -1, 1e-12);
    const kglVector4* P = s.sections[80].LockPoints();
    for (int j = 0; j < 4; j++) {
        EXPECT_NEAR(P[j].Distance(P[j + 1]), 2, 1e-12);
        EXPECT_NEAR(P[j].z, P[0].z, 1e-12);
    }
}

TEST(kglNURBSSweep, NextFrameProjectsTheLastU) {
    kglSweepFrame a, b;
    kglVector4 point{1, 2, 3, 1}, tangent{1, 0, 0, 1};
    a.U = {0.6, 0.8, 0, 1};
    // The last U (0.6, 0.8, 0) loses its component along the tangent x, leaving (0, 0.8, 0), which
    // normalises to (0, 1, 0); V then comes out as x × y = z.
    ASSERT_EQ(kglSweepNextFrame(&a, &point, &tangent, &b), 1);
    ExpectNear3(b.origin, 1, 2, 3);
    ExpectNear3(b.U, 0, 1, 0);
    ExpectNear3(b.V, 0, 0, 1);
    // A U along the tangent cannot be projected: it stays.
    a.U = {1, 0, 0, 1};
    kglSweepNextFrame(&a, &point, &tangent, &b);
    ExpectNear3(b.U, 1, 0, 0);
}

TEST(kglNURBSSweep, RefusalsAndNothingToDo) {
    kglNURBSArray profiles = kglNewNURBSArray(2);
    SetSquare(profiles[0], 1);
    SetCurve(profiles[1], {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}, 2);
    kglNURBS line, path;
    SetCurve(line, {{0, 0, 0, 1}, {0, 0, 1, 1}}, {0, 0, 1, 1}, 2);
    SetCurve(path, {{0, 0, 0, 1}, {0, 0, 5, 1}, {0, 0, 10, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    Sweep s;
    EXPECT_EQ(s.Run(profiles.get(), {0}, 1, line, 0), 0);     // path of order 2
    EXPECT_EQ(s.Run(profiles.get(), {0, 1}, 2, path, 0), 0);  // profiles of other counts
    kglNURBS empty;
    // An empty profile is not an error: the call succeeds and leaves the surface empty.
    EXPECT_EQ(s.Run(&empty, {0}, 1, path, 0), 1);
    EXPECT_TRUE(s.surface.IsEmpty());
}

}  // namespace
