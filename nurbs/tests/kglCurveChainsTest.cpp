// Walking chains of joined curves, cutting curves at corners and merging tangent chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nurbs/kglCurveChains.h"
#include "nurbs/tests/kglCurveTestData.h"

namespace {

// Starts from end 0 of `from`. Rewind gives the first curve of the chain, and Next gives the
// following curves until it returns null.
std::vector<kglLKLD_NurbsCurveDesc*> Walk(kglLKLD_NurbsCurveDesc* from) {
    kglCurveChainWalker w;
    w.Init(from, 0);
    std::vector<kglLKLD_NurbsCurveDesc*> seen;
    for (kglLKLD_NurbsCurveDesc* c = w.Rewind(); c; c = w.Next()) seen.push_back(c);
    return seen;
}

TEST(kglCurveChains, ClosedChainWalksFromTheCurveAfterTheStart) {
    kglLKLD_NurbsCurve list;
    // A triangle of three lines, joined end to start.
    kglTestAppendPolygon(list, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0);
    kglLKLD_NurbsCurveDesc *a = list.GetDesc(0), *b = list.GetDesc(1), *c = list.GetDesc(2);
    // In a closed loop the walk starts with the curve after the start and ends with the start.
    EXPECT_EQ(Walk(a), (std::vector<kglLKLD_NurbsCurveDesc*>{b, c, a}));
}

TEST(kglCurveChains, OpenChainWalksFromItsStartAndTellsReversedCurves) {
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    list.Append(kglTestLine({2, 0, 0}, {1, 0, 0}));  // stored backwards
    list.Append(kglTestLine({2, 0, 0}, {3, 0, 0}));
    list.FindJoinsDefault(0.001);
    kglCurveChainWalker w;
    // The walk starts at the last curve, but Rewind still goes back to curve 0, the chain's free
    // end.
    w.Init(list.GetDesc(2), 0);
    std::vector<int> ends;
    std::vector<kglLKLD_NurbsCurveDesc*> seen;
    for (kglLKLD_NurbsCurveDesc* c = w.Rewind(); c; c = w.Next()) {
        seen.push_back(c);
        ends.push_back(w.GetEnd());
    }
    EXPECT_EQ(seen, (std::vector<kglLKLD_NurbsCurveDesc*>{list.GetDesc(0), list.GetDesc(1), list.GetDesc(2)}));
    // GetEnd is 1 for the curve stored backwards, the end by which the walk enters it.
    EXPECT_EQ(ends, (std::vector<int>{0, 1, 0}));
    // Step leaves the chain at its free end and is spent.
    EXPECT_EQ(w.Step(), nullptr);
    // Once the walk is spent, neither Next nor Rewind starts it again.
    EXPECT_EQ(w.Next(), nullptr);
    EXPECT_EQ(w.Rewind(), nullptr);
}

// Joins a damaged file may hold: loops that do not pass through the curve a walk starts from
// (A -> B <-> C and the like). Every walk, from every curve and after a rewind, ends having
// passed each curve once at most, and merging the chains ends too.
TEST(kglCurveChains, LoopsAwayFromTheStartCloseAtTheFirstRepeatedCurve) {
    // Each link sets the join at `fromEnd` of curve `from` to end `toEnd` of curve `to`. Only that
    // one side is set, so the joins need not agree.
    struct Link {
        int from, fromEnd, to, toEnd;
    };
    const std::vector<std::vector<Link>> cases = {
        {{0, 1, 1, 0}, {1, 1, 2, 0}, {2, 1, 1, 0}},                // A -> B -> C -> B
        {{0, 1, 1, 0}, {1, 1, 2, 0}, {2, 0, 1, 1}, {2, 1, 1, 0}},  // B and C joined at both ends
        {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 1, 0}, {1, 1, 1, 0}},  // B joined to itself
        {{0, 1, 1, 0}, {1, 1, 2, 1}, {2, 0, 2, 1}},                // C closed on itself
    };
    for (size_t k = 0; k < cases.size(); k++) {
        for (int merge : {0, 1}) {
            kglLKLD_NurbsCurve list;
            // Three unit lines along x. No FindJoins call is made, so the listed links are the
            // only joins.
            for (int i = 0; i < 3; i++) list.Append(kglTestLine({double(i), 0, 0}, {i + 1.0, 0, 0}));
            for (const Link& l : cases[k])
                list.GetDesc(l.from)->rgJoin[l.fromEnd].Set(list.GetDesc(l.to), l.toEnd, 1);
            if (merge) {
                // MergeChains must return 1 on each damaged set of joins.
                EXPECT_EQ(list.MergeChains(0, 0.001), 1) << k;
                continue;
            }
            for (int start = 0; start < 3; start++)
                for (int end : {0, 1}) {
                    kglCurveChainWalker w;
                    w.Init(list.GetDesc(start), end);
                    std::vector<kglLKLD_NurbsCurveDesc*> seen;
                    for (kglLKLD_NurbsCurveDesc* c = w.Rewind(); c; c = w.Next()) {
                        // Fails as soon as a curve is met a second time in one walk.
                        ASSERT_EQ(std::count(seen.begin(), seen.end(), c), 0) << k << " from " << start;
                        seen.push_back(c);
                    }
                    EXPECT_LE(seen.size(), 3u);
                }
        }
    }
}

TEST(kglCurveChains, RemoveDegenerateDropsCurvesAndTheJoinsToThem) {
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    // A line only 0.0001 long.
    list.Append(kglTestLine({1, 0, 0}, {1, 0.0001, 0}));
    list.Append(kglTestLine({1, 0, 0}, {2, 0, 0}));
    // Two points of order 2 need four knots; with three left, the curve is invalid.
    list.GetDesc(2)->mshKnots.RemoveLast();  // invalid
    list.FindJoinsDefault(1e-5);
    ASSERT_EQ(list.GetDesc(0)->rgJoin[1].pCurve, list.GetDesc(1));
    // Both the short line and the invalid curve go, leaving only curve 0, whose join to the short
    // line is cleared.
    EXPECT_EQ(list.RemoveDegenerate(), 1);
    ASSERT_EQ(list.mshpCurves.GetCount(), 1u);
    EXPECT_EQ(list.GetDesc(0)->rgJoin[1].pCurve, nullptr);
    EXPECT_EQ(list.IndexOfDesc(list.GetDesc(0), 0), 0);
    EXPECT_EQ(list.IndexOfDesc(list.GetDesc(0), 1), -1);
}

TEST(kglCurveChains, PolylineExplodesIntoLinkedLinesSkippingCoincidentPoints) {
    kglLKLD_NurbsCurve list;
    // A three-segment polyline whose middle segment has zero length, because (1, 0) appears twice.
    list.Append(kglTestCurve({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 2, NURBS_DESC_CLOSING));
    unsigned int count = 0;
    // Mode 1 splits the curves; mode 2, used further down, only counts.
    ASSERT_EQ(list.SplitAtCorners(0.001, 0, 1, &count), 1);
    ASSERT_EQ(list.mshpCurves.GetCount(), 2u);
    kglLKLD_NurbsCurveDesc *a = list.GetDesc(0), *b = list.GetDesc(1);
    EXPECT_EQ(a->EndPoint(0), kglVector4(0, 0, 0, 1));
    EXPECT_EQ(a->EndPoint(1), kglVector4(1, 0, 0, 1));
    EXPECT_EQ(b->EndPoint(0), kglVector4(1, 0, 0, 1));
    EXPECT_EQ(b->EndPoint(1), kglVector4(1, 1, 0, 1));
    EXPECT_EQ(a->rgJoin[1].pCurve, b);
    EXPECT_EQ(b->rgJoin[0].pCurve, a);
    EXPECT_EQ(a->nFlags, NURBS_DESC_CLOSING);
    // Each piece becomes a line of its own with knots 0, 0, 1, 1 and keeps the closing flag.
    EXPECT_EQ(std::vector<double>(a->mshKnots.begin(), a->mshKnots.end()), (std::vector<double>{0, 0, 1, 1}));
}

// An order-4 curve of eight zigzag points. Every listed index gets a copy of the first listed
// point, which makes a cluster of coincident points.
kglLKLD_NurbsCurveDesc* WavyCubic(std::vector<int> coincident) {
    auto* c = kglTestCurve({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}, {6, 0, 0}, {7, 1, 0}}, 4);
    for (int i : coincident) c->mshPoints[uint32_t(i)] = c->mshPoints[uint32_t(coincident[0])];
    return c;
}

TEST(kglCurveChains, CubicSplitsOnlyAtClustersOfOrderMinusOnePoints) {
    struct Case {
        std::vector<int> coincident;
        uint32_t curves;
    };
    // Three coincident points, order minus one, make a corner, and the cubic is cut into two
    // pieces. Two coincident points are no corner. The counts include the line at index 0.
    for (Case c : {Case{{3, 4, 5}, 3}, Case{{3, 4}, 2}}) {
        kglLKLD_NurbsCurve list;
        list.Append(kglTestLine({-1, 0, 0}, {-2, 0, 0}));
        list.Append(WavyCubic(c.coincident));
        ASSERT_EQ(list.SplitAtCorners(0.001, 0, 1, nullptr), 1);
        ASSERT_EQ(list.mshpCurves.GetCount(), c.curves);
        if (c.curves == 3) {
            // Two pieces in place of the cubic, at the end of the list, meeting at the corner.
            kglLKLD_NurbsCurveDesc *a = list.GetDesc(1), *b = list.GetDesc(2);
            EXPECT_EQ(a->rgJoin[1].pCurve, b);
            EXPECT_EQ(a->EndPoint(1), b->EndPoint(0));
            // The corner is where the cluster at point 3, x = 3, lies.
            EXPECT_NEAR(a->EndPoint(1).x, 3, 0.002);
            EXPECT_EQ(a->EndPoint(0).x, 0.0);
            EXPECT_NEAR(b->EndPoint(1).x, 7, 1e-9);
        }
    }
}

TEST(kglCurveChains, CoincidentStartIsTrimmedToWhereTheCurveLeavesIt) {
    kglLKLD_NurbsCurve list;
    // Points 0 to 2 all sit at the origin, so the curve starts with a cluster instead of having
    // one inside.
    list.Append(WavyCubic({0, 1, 2}));
    ASSERT_EQ(list.SplitAtCorners(0.001, 0, 1, nullptr), 1);
    ASSERT_EQ(list.mshpCurves.GetCount(), 1u);
    kglLKLD_NurbsCurveDesc* c = list.GetDesc(0);
    double d = std::sqrt(c->EndPoint(0).DistanceSquared({0, 0, 0}));
    // The new start lies between 0.001 times the square root of 0.5 and 0.001 from the origin, so
    // it is moved off the cluster but stays inside the tolerance.
    EXPECT_GT(d, 0.001 * std::sqrt(0.5));
    EXPECT_LT(d, 0.001);
    EXPECT_NEAR(c->EndPoint(1).x, 7, 1e-9);
}

TEST(kglCurveChains, CountingOnlyChangesNothing) {
    kglLKLD_NurbsCurve list;
    list.Append(WavyCubic({3, 4, 5}));
    unsigned int count = 0;
    ASSERT_EQ(list.SplitAtCorners(0.001, 0, 2, &count), 1);
    // Mode 2 finds one corner but leaves the curve and its eight points as they were.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(list.mshpCurves.GetCount(), 1u);
    EXPECT_EQ(list.GetDesc(0)->mshPoints.GetCount(), 8u);
}

TEST(kglCurveChains, MergeJoinsTangentCurvesAndKeepsCorners) {
    // One cubic cut in two at an inner knot: the halves continue each other smoothly.
    kglLKLD_NurbsCurveDesc* whole = kglTestCurve({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 2, 0}, {4, 0, 0}}, 4);
    kglNCurve k, first, second;
    ASSERT_EQ(k.SetFromCurveDesc(whole), 1);
    // The halves are cut at the inner knot 0.5, so together they trace the original cubic.
    ASSERT_EQ(k.Split(0.5, &first, &second), 1);
    delete whole;
    auto piece = [](kglNCurve& from) {
        auto* c = new kglLKLD_NurbsCurveDesc;
        from.GetCurveDesc(c);
        return c;
    };
    kglLKLD_NurbsCurve smooth;
    smooth.Append(piece(first));
    smooth.Append(piece(second));
    smooth.FindJoinsDefault(0.001);
    ASSERT_EQ(smooth.MergeChains(1, 1e-7), 1);
    ASSERT_EQ(smooth.mshpCurves.GetCount(), 1u);
    // The merged curve is back to the original's five points and ends at x = 4.
    EXPECT_EQ(smooth.GetDesc(0)->mshPoints.GetCount(), 5u);
    EXPECT_NEAR(smooth.GetDesc(0)->EndPoint(1).x, 4, 1e-9);

    // The two lines meet at a right angle. With minRemoved 1 they stay two curves; with 0 they
    // become one, with the backwards line turned to run on to (1, 1).
    for (unsigned minRemoved : {1u, 0u}) {
        kglLKLD_NurbsCurve corner;
        corner.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
        corner.Append(kglTestLine({1, 1, 0}, {1, 0, 0}));  // walked backwards
        corner.FindJoinsDefault(0.001);
        ASSERT_EQ(corner.MergeChains(minRemoved, 0.001), 1);
        ASSERT_EQ(corner.mshpCurves.GetCount(), minRemoved ? 2u : 1u);
        if (!minRemoved) {
            EXPECT_EQ(corner.GetDesc(0)->EndPoint(1), kglVector4(1, 1, 0, 1));
        }
    }
}

TEST(kglCurveChains, ParamAtDistanceStopsInTheBand) {
    kglLKLD_NurbsCurveDesc* line = kglTestLine({0, 0, 0}, {10, 0, 0});
    kglNCurve k;
    ASSERT_EQ(k.SetFromCurveDesc(line), 1);
    delete line;
    // On a line from x = 0 to x = 10, u times 10 is the distance from the origin. Starting at 0
    // with steps of 0.05, the result lies between 0.5 and 1.0 from the origin.
    double u = kglCurveParamAtDistance(0, 0.05, 0.25, 1.0, &k, {0, 0, 0});
    EXPECT_GT(u * 10, 0.5);
    EXPECT_LT(u * 10, 1.0);
    // With these arguments the starting parameter 0.5 comes back unchanged.
    EXPECT_EQ(kglCurveParamAtDistance(0.5, 0.1, 2, 1, &k, {0, 0, 0}), 0.5);
    // A step that makes no headway ends the search instead of running forever.
    EXPECT_EQ(kglCurveParamAtDistance(0.5, 0, 0.25, 1.0, &k, {0, 0, 0}), 0.5);
    // Distances of 400 to 500 lie past the end of the 10-long line, so the search stops at the end
    // of the range, 1.0.
    EXPECT_EQ(kglCurveParamAtDistance(0.5, 0.3, 400, 500, &k, {0, 0, 0}), 1.0);
}

}  // namespace
