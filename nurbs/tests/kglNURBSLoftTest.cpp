// Lofts through section curves: parameters across, the fits by flags, rational sections, the
// knot merging of the section preparation and the sections taken as control rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nurbs/kglNURBSLoft.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

std::vector<double> Knots(const double* k, uint32_t n) {
    return {k, k + n};
}

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
}

// Circles about the z axis of the radii at the heights.
kglNURBSArray Circles(const std::vector<double>& radii, const std::vector<double>& heights) {
    kglNURBSArray c = kglNewNURBSArray(uint32_t(radii.size()));
    for (size_t k = 0; k < radii.size(); k++)
        EXPECT_EQ(c[k].SetCircle({0, 0, heights[k], 1}, radii[k]), 1);
    return c;
}

// Every surface point at v lies on the circle of radius r at height z.
void ExpectOnCircle(kglNURBS& s, double v, double r, double z, double tol) {
    s.Prepare();
    ASSERT_TRUE(s.bPrepared);
    for (int i = 0; i <= 40; i++) {
        kglVector4 p{};
        ASSERT_EQ(s.EvaluateSurfacePoint(i / 40.0, v, &p), 1);
        EXPECT_NEAR(std::hypot(p.x, p.y), r, tol) << "u " << i / 40.0 << " v " << v;
        EXPECT_NEAR(p.z, z, tol);
    }
    s.Unprepare();
}

TEST(kglNURBSLoft, InterpolationAtChordParametersContainsRationalSections) {
    kglNURBSArray c = Circles({1, 2, 1}, {0, 1, 2});
    kglNURBS s;
    kglFastMesh<double> params;
    ASSERT_EQ(s.LoftParameters(&params, c.get(), 3), 1);
    EXPECT_EQ(Knots(params.GetItems(), params.GetCount()), (std::vector<double>{0, 0.5, 1}));
    ASSERT_EQ(s.Loft(c.get(), 3, 4), 1);
    EXPECT_EQ(s.GetNumU(), 9u);
    EXPECT_EQ(s.GetUOrder(), 3u);
    EXPECT_TRUE(s.IsRational());
    ExpectOnCircle(s, 0, 1, 0, 1e-9);
    ExpectOnCircle(s, 0.5, 2, 1, 1e-9);
    ExpectOnCircle(s, 1, 1, 2, 1e-9);
}

TEST(kglNURBSLoft, ClosedAcrossIsTheCubicLaidOutForClosing) {
    kglNURBSArray c = Circles({1, 2, 1, 3}, {0, 1, 2, 3});
    kglNURBS s;
    ASSERT_EQ(s.Loft(c.get(), 4, 2), 1);
    EXPECT_EQ(s.GetVOrder(), 4u);
    EXPECT_EQ(s.GetNumV(), 4u);
    EXPECT_EQ(s.GetNumU(), 9u);
}

// Straight sections across x at several heights: a non-rational loft by each fit.
TEST(kglNURBSLoft, NonRationalSectionsByEveryFit) {
    for (int flags : {0, 4, 8, 16, 32}) {
        kglNURBSArray c = kglNewNURBSArray(4);
        const double z[4] = {0, 1, 3, 4}, y[4] = {0, 1, 1, 0};
        for (int k = 0; k < 4; k++)
            SetCurve(c[k], {{0, y[k], z[k], 1}, {1, y[k], z[k], 1}, {2, y[k] + 0.5, z[k], 1}},
                     {0, 0, 0, 1, 1, 1}, 3);
        kglNURBS s;
        ASSERT_EQ(s.Loft(c.get(), 4, flags), 1) << flags;
        EXPECT_FALSE(s.IsRational()) << flags;
        EXPECT_EQ(s.GetNumU(), 3u) << flags;
        // Every fit passes through the end sections.
        s.Prepare();
        kglVector4 p{};
        double v0 = s.dV0, v1 = s.dV1;
        ASSERT_EQ(s.EvaluateSurfacePoint(0, v0, &p), 1);
        ExpectNear3(p, 0, 0, 0, 1e-9);
        ASSERT_EQ(s.EvaluateSurfacePoint(1, v1, &p), 1);
        ExpectNear3(p, 2, 0.5, 4, 1e-9);
        s.Unprepare();
    }
}

// The point of a prepared loft at u and the fraction v of its domain across.
kglVector4 LoftPoint(kglNURBS& s, double u, double v) {
    kglVector4 p{};
    EXPECT_EQ(s.EvaluateSurfacePoint(u, s.dV0 + v * (s.dV1 - s.dV0), &p), 1);
    return p;
}

// Circles turn the straight sections' starts (r, 0, k) about the z axis with the same weights
// in every section, so a loft that fits the homogeneous coordinates runs through (0, v) exactly
// as the straight sections' loft does, by each of the smoothing fit (0) and the two
// approximations (16, 32), and has circles across.
TEST(kglNURBSLoft, RationalSectionsTakeTheSmoothingAndApproximatingFits) {
    const std::vector<double> radii{1, 2, 1, 3, 1.5, 2.5}, heights{0, 1, 2, 3, 4, 5};
    const uint32_t n = uint32_t(radii.size());
    std::vector<kglVector4> smoothingAt;  // the straight loft of flags 0 across, to tell 32 from it
    for (int flags : {0, 16, 32}) {
        kglNURBSArray circles = Circles(radii, heights), lines = kglNewNURBSArray(n);
        for (uint32_t k = 0; k < n; k++)
            SetCurve(lines[k], {{radii[k], 0, heights[k], 1}, {radii[k], 1, heights[k], 1}}, {0, 0, 1, 1}, 2);
        kglNURBS rational, straight;
        ASSERT_EQ(rational.Loft(circles.get(), n, flags), 1) << flags;
        ASSERT_EQ(straight.Loft(lines.get(), n, flags), 1) << flags;
        EXPECT_TRUE(rational.IsRational()) << flags;
        rational.Prepare();
        straight.Prepare();
        double apart = 0;
        for (int j = 0; j <= 20; j++) {
            const double v = j / 20.0;
            const kglVector4 on = LoftPoint(rational, 0, v), want = LoftPoint(straight, 0, v);
            EXPECT_LT(on.Distance(want), 1e-9) << flags << " v " << v;
            if (flags == 0) smoothingAt.push_back(want);
            else apart = std::max(apart, want.Distance(smoothingAt[size_t(j)]));
            for (double u : {0.2, 0.45, 0.7}) {
                const kglVector4 p = LoftPoint(rational, u, v);
                EXPECT_NEAR(std::hypot(p.x, p.y), std::hypot(on.x, on.y), 1e-9) << flags << " v " << v;
                EXPECT_NEAR(p.z, on.z, 1e-9) << flags << " v " << v;
            }
        }
        if (flags == 32) EXPECT_GT(apart, 1e-3);
        rational.Unprepare();
        straight.Unprepare();
    }
}

TEST(kglNURBSLoft, SectionsAreRaisedAndMergedOnOneRange) {
    // A quadratic on 0 .. 5 and a cubic on 10 .. 12.
    kglNURBSArray c = kglNewNURBSArray(2);
    SetCurve(c[0], {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}}, {0, 0, 0, 2, 5, 5, 5},
             3);
    SetCurve(c[1], {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 1}, {3, 1, 1, 1}, {4, 0, 1, 1}},
             {10, 10, 10, 10, 11, 12, 12, 12, 12}, 4);
    kglNURBS s;
    ASSERT_EQ(s.LoftCurves(c.get(), 2, 2), 1);
    EXPECT_EQ(s.GetUOrder(), 4u);
    EXPECT_EQ(s.GetNumV(), 2u);
    std::vector<double> u = Knots(s.LockUKnots(), s.GetUKnotsSize());
    EXPECT_EQ(u.front(), 0);
    EXPECT_EQ(u.back(), 1);
    EXPECT_EQ(s.GetNumU() + 4, u.size());
    // The rows are the sections' own curves.
    s.Prepare();
    kglVector4 p{};
    ASSERT_EQ(s.EvaluateSurfacePoint(0.5, 1, &p), 1);
    ExpectNear3(p, 2, 0.5, 1, 1e-12);
    s.Unprepare();
}

TEST(kglNURBSLoft, CallersKnotsEndOnTheUnitRangeWithTheirPoints) {
    kglNURBSArray c = kglNewNURBSArray(2);
    const std::vector<kglVector4> p0{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}};
    const std::vector<kglVector4> p1{{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 1}, {3, 1, 1, 1}};
    SetCurve(c[0], p0, {0, 0, 0, 2, 5, 5, 5}, 3);
    SetCurve(c[1], p1, {10, 10, 10, 11, 12, 12, 12}, 3);
    kglNURBS s;
    ASSERT_EQ(s.LoftCurves(c.get(), 2, 2), 1);
    ExpectValues(Knots(c[0].LockUKnots(), 7), {0, 0, 0, 0.4, 1, 1, 1});
    ExpectValues(Knots(c[1].LockUKnots(), 7), {0, 0, 0, 0.5, 1, 1, 1});
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(c[0].LockPoints()[i], p0[i]);
        EXPECT_EQ(c[1].LockPoints()[i], p1[i]);
    }
    ExpectValues(Knots(s.LockUKnots(), s.GetUKnotsSize()), {0, 0, 0, 0.4, 0.5, 1, 1, 1});
}

TEST(kglNURBSLoft, SectionsAsRowsWithUniformKnotsAcross) {
    struct Case {
        uint32_t count, order;
        std::vector<double> v;
    } cases[] = {{2, 2, {0, 0, 1, 1}}, {4, 3, {0, 0, 0, 1, 2, 2, 2}}, {3, 5, {0, 0, 0, 1, 1, 1}}};
    for (const Case& k : cases) {
        kglNURBSArray c = Circles(std::vector<double>(k.count, 1), std::vector<double>(k.count, 0));
        kglNURBS s;
        ASSERT_EQ(s.LoftCurves(c.get(), k.count, k.order), 1);
        EXPECT_EQ(Knots(s.LockVKnots(), s.GetVKnotsSize()), k.v);
        EXPECT_EQ(s.GetNumV(), k.count);
        EXPECT_EQ(s.LockPoints()[1].w, c[0].LockPoints()[1].w);  // weights carried
    }
}

TEST(kglNURBSLoft, OneSectionLeavesTheRecordEmpty) {
    kglNURBSArray c = Circles({1}, {0});
    kglNURBS s;
    SetCurve(s, {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}, 2);
    EXPECT_EQ(s.Loft(c.get(), 1, 4), 1);
    EXPECT_TRUE(s.IsEmpty());
    SetCurve(s, {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}, 2);
    EXPECT_EQ(s.LoftCurves(c.get(), 1, 2), 1);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(kglNURBSLoft, RefusedSections) {
    kglNURBSArray c = kglNewNURBSArray(2);
    SetCurve(c[0], {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}, 2);
    kglNURBS s;
    EXPECT_EQ(s.Loft(c.get(), 2, 4), 0);  // the second section is empty
    SetCurve(c[1], {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}}, {0, 0, 0.5, 1, 1}, 2);
    EXPECT_EQ(s.Loft(c.get(), 2, 1), 0);  // said to be compatible, yet of other counts
    EXPECT_EQ(s.LoftCurves(nullptr, 2, 2), 0);
}

TEST(kglNURBSLoft, ParametersSkipColumnsThatDoNotMove) {
    kglNURBSArray c = kglNewNURBSArray(3);
    const double z[3] = {0, 1, 3};
    for (int k = 0; k < 3; k++) SetCurve(c[k], {{0, 0, 0, 1}, {1, 0, z[k], 1}}, {0, 0, 1, 1}, 2);
    kglNURBS s;
    kglFastMesh<double> params;
    ASSERT_EQ(s.LoftParameters(&params, c.get(), 3), 1);
    ExpectValues(Knots(params.GetItems(), 3), {0, 1.0 / 3, 1});
    for (int k = 0; k < 3; k++) SetCurve(c[k], {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}, 2);
    ASSERT_EQ(s.LoftParameters(&params, c.get(), 3), 1);
    EXPECT_EQ(Knots(params.GetItems(), 3), (std::vector<double>{0, 0, 1}));
}

}  // namespace
