// The birail: the profile scaled between two rails, polyline rails as rows, the rail sampling
// (uniform, closed, kit tessellation, unequal lists) and rails that touch.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/kglNURBSBirail.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// The arch from (0, 0, 0) to (1, 0, 0) of height 1/2: z = 2 x (1 - x).
void SetArch(kglNURBS& n) {
    // Order 3 over {0, 0, 0, 1, 1, 1} is one quadratic span. The middle x 0.5 is the mean of the
    // ends, so x = t and z = 2t(1 − t) = 2x(1 − x).
    SetCurve(n, {{0, 0, 0, 1}, {0.5, 0, 1, 1}, {1, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
}

// The straight rail from (0, y, 0) to (4, y, 0) as a polyline of the given point count.
void SetStraightRail(kglNURBS& n, double y, uint32_t points = 2) {
    std::vector<kglVector4> p;
    // Repeated end knots clamp the order-2 polyline, and point i sits at parameter i, e.g. {0, 0,
    // 1, 2, 3, 4, 4} for five points.
    std::vector<double> k{0};
    for (uint32_t i = 0; i < points; i++) {
        // Dividing by points − 1 needs at least two points; two points give x = 0 and x = 4.
        p.push_back({4.0 * i / (points - 1), y, 0, 1});
        k.push_back(i);
    }
    k.push_back(points - 1);
    SetCurve(n, p, k, 2);
}

TEST(kglNURBSBirail, ArchScaledBetweenParallelRails) {
    for (int flags : {0, 2}) {
        kglNURBS profile, rail1, rail2, s;
        SetArch(profile);
        SetStraightRail(rail1, 0);
        SetStraightRail(rail2, 2);
        ASSERT_EQ(s.Birail(&profile, &rail1, &rail2, 10, flags, nullptr, nullptr), 1);
        ASSERT_EQ(s.GetNumV(), 2u);
        EXPECT_EQ(s.GetVOrder(), 2u);
        s.Prepare();
        ASSERT_TRUE(s.bPrepared);
        for (int i = 0; i <= 20; i++)
            for (int j = 0; j <= 8; j++) {
                kglVector4 p{};
                ASSERT_EQ(s.EvaluateSurfacePoint(i / 20.0, j / 8.0, &p), 1);
                // The chord of length 1 is stretched to the rail gap of 2, so x = y/2. Uniform
                // scaling by 2 then gives z = 2·2(y/2)(1 − y/2) = y(2 − y). With bit 2 of flags
                // the expected height is half of that, which is the arch's own height.
                const double h = p.y * (2 - p.y);
                EXPECT_NEAR(p.z, flags & 2 ? h / 2 : h, 1e-12) << flags;
            }
        s.Unprepare();
    }
}

TEST(kglNURBSBirail, PolylineRailsGiveTheRowsDirectly) {
    kglNURBS profile, rail1, rail2, s;
    SetArch(profile);
    SetStraightRail(rail1, 0, 5);
    SetStraightRail(rail2, 2, 5);
    ASSERT_EQ(s.Birail(&profile, &rail1, &rail2, 10, 0, nullptr, nullptr), 1);
    EXPECT_EQ(s.GetNumV(), 5u);
    // The three profile points set the u count, so point k of section r is at index 3r + k.
    EXPECT_EQ(s.GetNumU(), 3u);
    EXPECT_EQ(s.GetVOrder(), 2u);
    // The five rail points serve as the sections themselves, so the v knots are the rails' own
    // knots.
    EXPECT_EQ(std::vector<double>(s.LockVKnots(), s.LockVKnots() + s.GetVKnotsSize()),
              (std::vector<double>{0, 0, 1, 2, 3, 4, 4}));
    // Row 2 stands at x = 2, running from rail 1 to rail 2.
    ExpectNear3(s.LockPoints()[2 * 3 + 0], 2, 0, 0);
    ExpectNear3(s.LockPoints()[2 * 3 + 2], 2, 2, 0);
}

TEST(kglNURBSBirail, UniformSamplingCountsAndClosing) {
    kglNURBS rail1, rail2;
    SetCurve(rail1, {{0, 0, 0, 1}, {2, 1, 0, 1}, {4, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    SetCurve(rail2, {{0, 2, 0, 1}, {2, 3, 1, 1}, {4, 2, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    rail1.SetCurveSteps(10);
    rail2.SetCurveSteps(10);
    std::vector<kglVector4> L1, L2;
    ASSERT_EQ(kglSampleRails(rail1, rail2, 10, 0, L1, L2), 1);
    EXPECT_EQ(L1.size(), 11u);
    EXPECT_EQ(L2.size(), 11u);
    ExpectNear3(L1.back(), 4, 0, 0);
    // With the closing flag 1, the same count gives one sample fewer than the eleven of the open
    // case.
    ASSERT_EQ(kglSampleRails(rail1, rail2, 10, 1, L1, L2), 1);
    EXPECT_EQ(L1.size(), 10u);
    EXPECT_EQ(L2.size(), 10u);
}

TEST(kglNURBSBirail, UnequalSampleListsAreCutToTheShorter) {
    kglNURBS profile, rail1, rail2, s;
    SetArch(profile);
    SetCurve(rail1, {{0, 0, 0, 1}, {2, 1, 0, 1}, {4, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    // Rail 2 cannot be prepared (no segments), so none of its points evaluates.
    SetCurve(rail2, {{0, 2, 0, 1}, {2, 3, 1, 1}, {4, 2, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    rail2.SetUSegments(0);
    std::vector<kglVector4> L1, L2;
    ASSERT_EQ(kglSampleRails(rail1, rail2, 10, 0, L1, L2), 1);
    // Rail 1 yields samples, but both lists are cut to rail 2's empty one, and the call still
    // returns 1. Birail then answers 0 because no pairs remain.
    EXPECT_EQ(L1.size(), 0u);
    EXPECT_EQ(L2.size(), 0u);
    EXPECT_EQ(s.Birail(&profile, &rail1, &rail2, 10, 0, nullptr, nullptr), 0);
}

TEST(kglNURBSBirail, KitSamplingMergesBothTessellations) {
    kglNURBS rail1, rail2;
    SetCurve(rail1, {{0, 0, 0, 1}, {2, 1, 0, 1}, {4, 0, 0, 1}}, {0, 0, 0, 2, 2, 2}, 3);
    SetCurve(rail2, {{0, 2, 0, 1}, {2, 4, 0, 1}, {4, 2, 0, 1}}, {5, 5, 5, 6, 6, 6}, 3);
    double tol = 0.01;
    // Chord tolerances on both rails select the tessellation sampling. The knot ranges [0, 2] and
    // [5, 6] differ, yet the pairs are expected at equal x.
    rail1.pKitChordTolerance = rail2.pKitChordTolerance = &tol;
    std::vector<kglVector4> L1, L2;
    ASSERT_EQ(kglSampleRails(rail1, rail2, 10, 0, L1, L2), 1);
    ASSERT_GT(L1.size(), 4u);
    ASSERT_EQ(L1.size(), L2.size());
    ExpectNear3(L1.front(), 0, 0, 0);
    ExpectNear3(L2.back(), 4, 2, 0);
    // Matching positions: both rails are the same arch in x, so pairs share their x.
    for (size_t k = 0; k < L1.size(); k++) {
        // Each rail's x runs linearly from 0 to 4 over its domain, since the middle x of 2 is the
        // mean of the ends. So equal x means the same fraction along both rails.
        EXPECT_NEAR(L1[k].x, L2[k].x, 1e-12);
        if (k) {
            EXPECT_GT(L1[k].x, L1[k - 1].x);
        }
    }
}

TEST(kglNURBSBirail, RailsThatTouchEverywhereAreRefused) {
    kglNURBS profile, rail1, rail2, s;
    SetArch(profile);
    SetStraightRail(rail1, 0);
    SetStraightRail(rail2, 0);
    EXPECT_EQ(s.Birail(&profile, &rail1, &rail2, 10, 0, nullptr, nullptr), 0);
}

TEST(kglNURBSBirail, RailsMeetingAtOneEndShrinkTheSectionThere) {
    kglNURBS profile, rail1, rail2, s;
    SetArch(profile);
    SetCurve(rail1, {{0, 0, 0, 1}, {4, 0, 0, 1}}, {0, 0, 1, 1}, 2);
    SetCurve(rail2, {{0, 0, 0, 1}, {4, 2, 0, 1}}, {0, 0, 1, 1}, 2);
    ASSERT_EQ(s.Birail(&profile, &rail1, &rail2, 10, 0, nullptr, nullptr), 1);
    const kglVector4* P = s.LockPoints();
    // Both rails start at the origin, so section 0 has zero scale and its three points collapse
    // there.
    for (int j = 0; j < 3; j++) EXPECT_LT(P[j].Distance({0, 0, 0, 1}), 1e-5);
    // Section 1 holds points 3 to 5; its chord ends lie on the rail ends (4, 0, 0) and (4, 2, 0).
    EXPECT_NEAR(P[3].Distance(P[5]), 2, 1e-12);
}

TEST(kglNURBSBirail, ClosedProfileHangsOnItsFarthestPair) {
    // A square of side 1 standing in the plane x = 0: its diagonal is the chord.
    kglNURBS profile, rail1, rail2, s;
    SetCurve(profile, {{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}},
             {0, 0, 1, 2, 3, 4, 4}, 2);
    SetStraightRail(rail1, 0);
    SetStraightRail(rail2, 2);
    // The square's widest pairs are its diagonals of length √2, so fitting them to the gap of 2
    // scales each side by 2/√2, to √2.
    ASSERT_EQ(s.Birail(&profile, &rail1, &rail2, 10, 1, nullptr, nullptr), 1);
    const kglVector4* P = s.LockPoints();
    double widest = 0;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++) widest = std::max(widest, P[i].Distance(P[j]));
    EXPECT_NEAR(widest, 2, 1e-9);
    EXPECT_NEAR(P[0].Distance(P[1]), std::sqrt(2.0), 1e-9);  // scaled by 2 / sqrt 2
}

TEST(kglNURBSBirail, GivenPointsAndRationalProfile) {
    kglNURBS profile, rail1, rail2, s;
    // A rational arch whose chord runs between the two given points.
    SetCurve(profile, {{0, 0, 0, 1}, {0.5, 0, 1, 2}, {1, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    SetStraightRail(rail1, 0);
    SetStraightRail(rail2, 2);
    kglVector4 a{0, 0, 0, 1}, b{1, 0, 0, 1};
    ASSERT_EQ(s.Birail(&profile, &rail1, &rail2, 10, 0, &a, &b), 1);
    // The result is plain, not rational; three profile points give 4·3 − 3 = 9 points per section.
    EXPECT_FALSE(s.IsRational());
    EXPECT_EQ(s.GetNumU(), 9u);  // rebuilt from 4 n - 3 samples
    // Points 0 and 8 end the first section: the chord from a to b is stretched across the rails'
    // starts at y = 0 and y = 2.
    ExpectNear3(s.LockPoints()[0], 0, 0, 0, 1e-12);
    ExpectNear3(s.LockPoints()[8], 0, 2, 0, 1e-12);
}

TEST(kglNURBSBirail, SurfacesAndShortInputs) {
    kglNURBS profile, rail1, rail2, surface, single, s;
    SetArch(profile);
    SetStraightRail(rail1, 0);
    SetStraightRail(rail2, 2);
    SetBicubic(surface, false);
    SetCurve(single, {{0, 0, 0, 1}}, {0, 1}, 1);
    // A surface is refused with 0 whether it is used as profile or as rail. A single-point rail is
    // accepted with 1, but the result stays empty.
    EXPECT_EQ(s.Birail(&surface, &rail1, &rail2, 10, 0, nullptr, nullptr), 0);
    EXPECT_EQ(s.Birail(&profile, &rail1, &surface, 10, 0, nullptr, nullptr), 0);
    EXPECT_EQ(s.Birail(&profile, &single, &rail2, 10, 0, nullptr, nullptr), 1);
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
