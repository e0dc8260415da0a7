// Compatible curve sets: kglNCurve arrays through the numerics library, kglNURBS arrays in-house
// and within a tolerance, chains parametrised by length, and the merging of short knot spans.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/kglCompatible.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/tests/kglNCurveTestData.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// Gives the unqualified At calls in Deviation an overload for kglNCurve.
kglVector4 At(kglNCurve& c, double t) {
    return PointAt(c, t);
}

// A straight segment: order 2, two control points, knots 0, 0, 1, 1.
void SetLine(kglNURBS& c, kglVector4 a, kglVector4 b) {
    SetCurve(c, {a, b}, {0, 0, 1, 1}, 2);
}

// The largest distance of a curve from its original over 101 parameters matching by the ratio
// of their ranges.
template <class Curve>
double Deviation(Curve& now, Curve& was, double a0, double a1, double b0, double b1) {
    // Compares the curves at equal fractions of their ranges. With s = 50, `now` over 0..1 and
    // `was` over 0..4, now(0.5) is measured against was(2). The result is the largest of the 101
    // distances.
    double worst = 0;
    for (int s = 0; s <= 100; s++) {
        kglVector4 p = At(now, a0 + (a1 - a0) * s / 100), q = At(was, b0 + (b1 - b0) * s / 100);
        worst = std::max(worst, Distance(p, q));
    }
    return worst;
}

TEST(kglCompatible, NurbsLineAndCubic) {
    // The line runs over 0..1 and the cubic over 0..4, with a double knot at 2.
    kglNURBS pair[2], was[2];
    SetLine(pair[0], {0, 0, 0, 1}, {3, 0, 0, 1});
    SetCurve(pair[1], CubicPoints(), {0, 0, 0, 0, 1, 2, 2, 4, 4, 4, 4}, 4);
    was[0].Copy(pair[0]);
    was[1].Copy(pair[1]);
    // Afterwards both curves are order 4 on one knot vector. The Deviation ranges show the cubic
    // mapped onto 0..1, and the raised line keeps its shape to 1e-9.
    ASSERT_EQ(kglNurbsMakeCompatible(pair, 2), 1);
    for (kglNURBS& c : pair) {
        EXPECT_EQ(c.GetUOrder(), 4u);
        EXPECT_EQ(UKnots(c), UKnots(pair[0]));
    }
    EXPECT_EQ(pair[0].GetNumU(), pair[1].GetNumU());
    EXPECT_LT(Deviation(pair[0], was[0], 0, 1, 0, 1), 1e-9);
    EXPECT_LT(Deviation(pair[1], was[1], 0, 1, 0, 4), 1e-9);

    kglNURBS lines[2];
    SetLine(lines[0], {0, 0, 0, 1}, {1, 0, 0, 1});
    SetLine(lines[1], {0, 1, 0, 1}, {2, 1, 0, 1});
    kglNURBS* ptrs[2] = {&lines[0], &lines[1]};
    // The pointer version takes two order-2 lines to order 3 with three points each.
    ASSERT_EQ(kglNurbsMakeCompatiblePtrs(ptrs, 2), 1);
    for (kglNURBS& c : lines) {
        EXPECT_EQ(c.GetUOrder(), 3u);
        EXPECT_EQ(c.GetNumU(), 3u);
    }
    // Raising the line from (0, 1) to (2, 1) puts its middle point at the midpoint (1, 1).
    ExpectNear3((*lines[1].GetPoints())[1], 1, 1, 0);
}

TEST(kglCompatible, NurbsWithinATolerance) {
    kglNURBS set[2], was[2];
    SetCurve(set[0], CubicPoints(), {0, 0, 0, 0, 1, 2, 2, 4, 4, 4, 4}, 4);
    ASSERT_EQ(set[1].SetCircle({0, 0, 0, 1}, 2), 1);
    was[0].Copy(set[0]);
    was[1].Copy(set[1]);
    // Unlike the exact version, this result keeps the cubic's range 0..4, so the circle, once over
    // 0..1, is compared over 0..4.
    ASSERT_EQ(kglNurbsMakeCompatibleTol(set, 2, 1e-4), 1);
    EXPECT_EQ(set[0].GetNumU(), set[1].GetNumU());
    EXPECT_EQ(UKnots(set[0]), UKnots(set[1]));
    EXPECT_LT(Deviation(set[0], was[0], 0, 4, 0, 4), 1e-4);
    EXPECT_LT(Deviation(set[1], was[1], 0, 4, 0, 1), 1e-4);
}

TEST(kglCompatible, NCurveArrays) {
    kglNCurve curves[3], was[3];
    SetCubic(curves[0]);
    SetQuarterCircle(curves[1]);
    SetUnitCircle(curves[2]);
    for (int i = 0; i < 3; i++) was[i].Copy(curves[i]);
    // All three curves end with p of 3, share one knot vector and run over 0..1, so the cubic's
    // range 0..4 is scaled down to match the circle's.
    ASSERT_EQ(kglNCurveArrayMakeCompatible(curves, 3), 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(curves[i].p, 3);
        EXPECT_EQ(Knots(curves[i]), Knots(curves[0]));
        EXPECT_EQ(Knots(curves[i]).back(), 1);
    }
    EXPECT_LT(Deviation(curves[0], was[0], 0, 1, 0, 4), 1e-9);
    EXPECT_LT(Deviation(curves[1], was[1], 0, 1, 0, 1), 1e-9);
    EXPECT_LT(Deviation(curves[2], was[2], 0, 1, 0, 1), 1e-9);

    kglNCurve thin[2], thinWas[2];
    SetCubic(thin[0]);
    SetCubic(thin[1]);
    // The second copy is moved to the range 0..1, so the two share a shape but not a range.
    thin[1].ReparametrizeKnots(0, 1);
    for (int i = 0; i < 2; i++) thinWas[i].Copy(thin[i]);
    ASSERT_EQ(kglNCurveArrayMakeCompatibleTol(thin, 2, 1e-3), 1);
    EXPECT_EQ(Knots(thin[0]), Knots(thin[1]));
    EXPECT_EQ(Knots(thin[1]).back(), 4);  // the first curve's range
    EXPECT_LT(Deviation(thin[1], thinWas[1], 0, 4, 0, 1), 1e-3);

    // One invalid curve refuses the whole array before anything changes.
    kglNCurve mixed[2];
    SetCubic(mixed[0]);
    // Null points with a count of 0 leave this record unusable as a curve.
    mixed[1].Set(nullptr, 0, nullptr, 4, 0);
    const std::vector<double> before = Knots(mixed[0]);
    EXPECT_EQ(kglNCurveArrayMakeCompatible(mixed, 2), 0);
    // The refusal happens before any change, so the valid curve keeps its knots.
    EXPECT_EQ(Knots(mixed[0]), before);
    EXPECT_EQ(kglNCurveArrayMakeCompatibleTol(mixed, 2, 1e-3), 0);
}

TEST(kglCompatible, ChainsByLength) {
    kglNURBS chain[2];
    SetLine(chain[0], {0, 0, 0, 1}, {1, 0, 0, 1});
    SetLine(chain[1], {1, 0, 0, 1}, {1, 3, 0, 1});
    // The lengths are 1 and 3, 4 in all, so the break between the pieces falls at 1 / 4 = 0.25.
    ASSERT_EQ(kglNurbsParamsByLength(chain, 2), 1);
    EXPECT_EQ(UKnots(chain[0]), (std::vector<double>{0, 0, 0.25, 0.25}));
    EXPECT_EQ(UKnots(chain[1]), (std::vector<double>{0.25, 0.25, 1, 1}));
    kglNURBS dot[1];
    SetLine(dot[0], {1, 1, 1, 1}, {1, 1, 1, 1});
    // A chain of zero length has nothing to divide by and is refused.
    EXPECT_EQ(kglNurbsParamsByLength(dot, 1), 0);

    struct Case {
        double joint;
        uint32_t curves;
    };
    // Both chains are 2 long. Chain 0 has its joint at x = 1, a break at 0.5; chain 1 has its
    // joint at 1.01 or 1.2. Breaks 0.005 apart leave two curves in each chain, while breaks 0.1
    // apart cut each chain at the other's joint.
    for (Case k : {Case{1.01, 2}, Case{1.2, 3}}) {  // breaks 0.5 and 0.505, or 0.5 and 0.6
        kglSafeMesh<kglNURBS> chains[2];
        chains[0].SetCount(2, 0);
        chains[1].SetCount(2, 0);
        SetLine(chains[0][0], {0, 0, 0, 1}, {1, 0, 0, 1});
        SetLine(chains[0][1], {1, 0, 0, 1}, {2, 0, 0, 1});
        SetLine(chains[1][0], {0, 1, 0, 1}, {k.joint, 1, 0, 1});
        SetLine(chains[1][1], {k.joint, 1, 0, 1}, {2, 1, 0, 1});
        ASSERT_EQ(kglNurbsUnifyChainParams(chains, 2), 1) << k.joint;
        EXPECT_EQ(chains[0].GetCount(), k.curves);
        EXPECT_EQ(chains[1].GetCount(), k.curves);
        if (k.curves == 3) {
            // Each chain cut at the other's joint: 0.5 and 0.6 on both, the pieces in place.
            ExpectNear3(At(chains[0][1], UKnots(chains[0][1]).back()), 1.2, 0, 0, 1e-9);
            ExpectNear3(At(chains[1][0], UKnots(chains[1][0]).back()), 1.0, 1, 0, 1e-9);
            EXPECT_NEAR(UKnots(chains[1][0]).back(), 0.5, 1e-12);
        }
    }
}

TEST(kglCompatible, ShortSpansMerge) {
    kglNCurve c;
    const kglVector4 P[8] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1},
                             {4, 1, 0, 1}, {5, 0, 0, 1}, {6, 1, 0, 1}, {7, 0, 0, 1}};
    // The knots 0.5 and 0.50000001 bound a span of 1e-8, below the 1e-7 limit.
    const double U[12] = {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.50000001, 1, 1, 1, 1};
    ASSERT_EQ(c.Set(P, 8, U, 4, 0), 1);
    ASSERT_EQ(kglNCurveMergeShortSpans(&c, &c.ctx, 1e-7), 1);
    // Removing the short span takes out one knot and one point: 12 knots and 8 points become 11
    // and 7.
    EXPECT_EQ(c.pol->n + 1, 7);
    EXPECT_EQ(Knots(c), (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    // Points 3 and 4 had x = 3 and x = 4, which gives 3.5.
    EXPECT_DOUBLE_EQ(c.pol->Pw[3].x, 3.5);  // the two points at the joint averaged

    struct Case {
        std::vector<double> knots;
        std::vector<double> want;
        double firstX, lastX;
    };
    const kglVector4 Q[5] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}};
    // The short span sits at the start in one case and at the end in the other. Either way, the
    // one inner knot goes and five points become four.
    for (const Case& k : {Case{{0, 0, 0, 0, 1e-8, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 0, 4},
                          Case{{0, 0, 0, 0, 1 - 1e-8, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 0, 4}}) {
        kglNCurve s;
        ASSERT_EQ(s.Set(Q, 5, k.knots.data(), 4, 0), 1);
        ASSERT_EQ(kglNCurveMergeShortSpans(&s, &s.ctx, 1e-7), 1);
        EXPECT_EQ(Knots(s), k.want);  // the clamped ends stay
        EXPECT_EQ(s.pol->Pw[0].x, k.firstX);
        EXPECT_EQ(s.pol->Pw[s.pol->n].x, k.lastX);
    }
    // Every span short: what is left is still a clamped cubic over the short range.
    kglNCurve tiny;
    // The whole range is only 2e-8 long, so every span is below the limit.
    const double T[9] = {0, 0, 0, 0, 1e-8, 2e-8, 2e-8, 2e-8, 2e-8};
    ASSERT_EQ(tiny.Set(Q, 5, T, 4, 0), 1);
    ASSERT_EQ(kglNCurveMergeShortSpans(&tiny, &tiny.ctx, 1e-7), 1);
    EXPECT_EQ(Knots(tiny), (std::vector<double>{0, 0, 0, 0, 2e-8, 2e-8, 2e-8, 2e-8}));
    // A record that is no curve is left as it was.
    kglNCurve bad;
    const double B[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    ASSERT_EQ(bad.Set(Q, 5, B, 4, 0), 1);
    // A NaN coordinate makes the merge fail; the record's polygon pointer and point count are
    // checked to be unchanged.
    bad.pol->Pw[2].x = NAN;
    gwNLib::polygon* pol = bad.pol;
    EXPECT_EQ(kglNCurveMergeShortSpans(&bad, &bad.ctx, 1e-7), 0);
    EXPECT_EQ(bad.pol, pol);
    EXPECT_EQ(bad.pol->n, 4);
}

TEST(kglCompatible, NurbsArraysHoldRecords) {
    kglSafeMesh<kglNURBS> curves;
    ASSERT_EQ(curves.SetCount(1, 0), 1);
    SetCurve(curves[0], CubicPoints(), kCubicKnots, 4);
    curves[0].SetCurveSteps(7);
    // Each insertion at the front shifts the existing curve one place, so after 40 of them it sits
    // at index 40 and slot 0 holds an empty record.
    for (int i = 0; i < 40; i++) ASSERT_EQ(curves.InsertEmpty(0), 1);  // moves on every growth
    kglNURBS& moved = curves[40];
    EXPECT_EQ(moved.GetNumU(), 7u);
    EXPECT_EQ(moved.GetCurveSteps(), 7u);
    EXPECT_TRUE(curves[0].IsEmpty());
    kglNURBS copy(moved);  // owns its arrays
    EXPECT_NE(copy.GetPoints(), moved.GetPoints());
    EXPECT_EQ(UKnots(copy), kCubicKnots);
    EXPECT_EQ(copy.GetCurveSteps(), 7u);
    ASSERT_EQ(curves.Append(copy), 1);
    (*copy.GetPoints())[0].x = 99;
    EXPECT_EQ((*curves[41].GetPoints())[0].x, 0);
}

TEST(kglCompatible, RecordCopies) {
    gwNLib::context ctx;
    // The context is set up before the conversions and released at the end.
    kglNLibInit(&ctx);
    kglNCurve c;
    SetQuarterCircle(c);
    gwNLib::curve r;
    ASSERT_EQ(kglNCurveCopyRecord(&r, &ctx, &c), 1);
    // The copied record has its own point array but keeps the same weights.
    EXPECT_NE(r.pol->Pw, c.pol->Pw);
    EXPECT_EQ(r.pol->Pw[1].w, c.pol->Pw[1].w);
    kglNURBS n;
    SetCurve(n, {{1, 0, 0, 1}, {1, 1, 0, kHalfRoot2}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    ASSERT_EQ(kglNurbsToNLibCurve(&r, &n, &ctx), 1);
    // The middle point (1, 1) with weight kHalfRoot2 is stored multiplied by that weight, so x
    // becomes kHalfRoot2.
    EXPECT_DOUBLE_EQ(r.pol->Pw[1].x, kHalfRoot2);  // stored homogeneous
    kglNURBS flat;
    SetCurve(flat, {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    ASSERT_EQ(kglNurbsToNLibCurve(&r, &flat, &ctx), 1);
    // With all weights 1, the point's w holds gwNLib::NL_W0.
    EXPECT_EQ(r.pol->Pw[1].w, gwNLib::NL_W0);
    kglNLibExit(&ctx);
}

}  // namespace
