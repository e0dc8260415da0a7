// Chains of picked curves: the nearest chain and the pick on it, lengths along a chain, and
// one chain divided between two picks.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "tools/curves/kglCurveChainPicks.h"

namespace {

kglKitCurve Line(IwPoint3d a, IwPoint3d b)
{
    // The result of CreateLineSegment is checked with EXPECT_EQ; on failure the test is marked
    // failed and c is wrapped as it stands.
    IwBSplineCurve* c = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, a, b, nullptr, c), IW_SUCCESS);
    return kglKitCurve(c);
}

// Straight pieces through the points, each given as a separate curve.
kglKitCurves Polyline(std::initializer_list<IwPoint3d> points, bool reverseSecond = false)
{
    // Consecutive points make one line each, so n points give n - 1 curves.
    kglKitCurves out;
    const IwPoint3d* previous = nullptr;
    for (const IwPoint3d& p : points) {
        if (previous)
            out.push_back(out.size() == 1 && reverseSecond ? Line(p, *previous) : Line(*previous, p));
        // The pointer refers into the initializer_list, which outlives the loop.
        previous = &p;
    }
    return out;
}

IwPoint3d At(const IwBSplineCurve& c, double t)
{
    IwPoint3d p;
    c.EvaluatePoint(t, p);
    return p;
}

TEST(CurveChainPicks, TheNearestChainRunsOneWayWithThePickOnItsPiece)
{
    kglKitCurves curves = Polyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true);
    // The x = 10 line touches none of the square's pieces, so it must end up in others, not in the
    // chain.
    curves.push_back(Line({10, 0, 0}, {10, 9, 0}));
    kglNearestChain near;
    ASSERT_EQ(kglFindNearestChain(curves, {4.5, 1, 0, 1}, near), 1);
    ASSERT_EQ(near.chain.size(), 3u);
    EXPECT_EQ(near.others.size(), 1u);
    // The pick (4.5,1) is nearest the middle piece, x = 4, at (4,1), so piece is 1.
    EXPECT_EQ(near.piece, 1);
    EXPECT_NEAR(near.point.x, 4, 1e-12);
    EXPECT_NEAR(near.point.y, 1, 1e-12);
    // The reversed middle curve now runs with the chain.
    EXPECT_NEAR(At(*near.chain[1], near.chain[1]->GetNaturalInterval().min).y, 0, 1e-12);
    // From the pick at (4,1) back to the start of piece 0: 1 along the middle piece plus 4 along
    // the first, total 5.
    EXPECT_NEAR(kglChainArcLength(near.chain, near.piece, near.param, 0, 0), 5, 1e-9);
    // Half of piece 0, all of piece 1 and half of piece 2: 2 + 4 + 2. Here 0.5 lands mid-piece on
    // each piece.
    EXPECT_NEAR(kglChainArcLength(near.chain, 0, 0.5, 2, 0.5), 2 + 4 + 2, 1e-9);
    // Measuring from the later position back to the earlier one, with a tolerance passed, gives
    // the same 8.
    EXPECT_NEAR(kglChainArcLength(near.chain, 2, 0.5, 0, 0.5, 1e-9), 8, 1e-9);
}

TEST(CurveChainPicks, PicksOnOnePieceEachKeepTheirHalf)
{
    kglKitCurves curves = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    kglNearestChain a, b;
    ASSERT_EQ(kglFindNearestChain(curves, {2, 0, 0, 1}, a), 1);
    ASSERT_EQ(kglFindNearestChain(curves, {6, 0, 0, 1}, b), 1);
    // Both picks are on the one 10-long first piece. The chain is cut midway between them, at (2 +
    // 6) / 2 = 4.
    kglDivideChainBetweenPicks(a, b);
    ASSERT_EQ(a.chain.size(), 1u);
    ASSERT_EQ(b.chain.size(), 2u);
    EXPECT_EQ(b.piece, 0);
    EXPECT_NEAR(At(*a.chain[0], a.chain[0]->GetNaturalInterval().max).x, 4, 1e-12);
    EXPECT_NEAR(At(*b.chain[0], b.chain[0]->GetNaturalInterval().min).x, 4, 1e-12);
    // b keeps the rest of the chain, and its pick parameter still lands on x = 6 of the shortened
    // piece.
    EXPECT_NEAR(At(*b.chain[0], b.param).x, 6, 1e-12);
}

TEST(CurveChainPicks, PicksOnTwoPiecesSplitTheChainBetweenThem)
{
    // Both pick orders are run, so the split must not depend on which pick is passed first.
    for (bool firstLater : {false, true}) {
        kglKitCurves curves = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
        kglNearestChain a, b;
        ASSERT_EQ(kglFindNearestChain(curves, firstLater ? kglVector4(5, 10, 0, 1) : kglVector4(5, 0, 0, 1), a), 1);
        ASSERT_EQ(kglFindNearestChain(curves, firstLater ? kglVector4(5, 0, 0, 1) : kglVector4(5, 10, 0, 1), b), 1);
        kglDivideChainBetweenPicks(a, b);
        kglNearestChain& later = firstLater ? a : b;
        kglNearestChain& earlier = firstLater ? b : a;
        EXPECT_EQ(later.chain.size(), 1u);
        // After the split, each side's pick is on its own first piece, index 0.
        EXPECT_EQ(later.piece, 0);
        EXPECT_EQ(earlier.chain.size(), 2u);
        EXPECT_EQ(earlier.piece, 0);
    }
}

TEST(CurveChainPicks, NoCurvesFindNoChain)
{
    kglNearestChain near;
    // An empty curve list finds no chain and answers 0.
    EXPECT_EQ(kglFindNearestChain({}, {0, 0, 0, 1}, near), 0);
}

}  // namespace
