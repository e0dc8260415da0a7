// Closing trims along the unit parameter rectangle with a band of 0.001.
#include <gtest/gtest.h>

#include <vector>

#include "nurbs/kglCloseInRectangle.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tests/kglCurveTestData.h"

namespace {

// Ends within 0.001 of a side count as on it and are moved onto it; for example, v = 0.9995 lies
// 0.0005 below the top side and becomes 1.
constexpr double kBand = 0.001;

// Closes against the unit rectangle, u from 0 to 1 and v from 0 to 1, with kBand as the snapping
// distance; closeOuter is passed through to choose which side the closing curves take.
int Close(kglLKLD_NurbsSurfDesc& s, int closeOuter) {
    return s.lkldTrims.CloseInRectangle(nullptr, nullptr, &s, 0, 1, 0, 1, kBand, closeOuter);
}

// The points a chain of curves passes, from curve `first` along its joins.
std::vector<kglVector4> Path(kglLKLD_NurbsCurveDesc* first) {
    // The walk starts at end 0 of `first`; each step appends the far end of the current curve,
    // then follows the join stored at that far end, and `entry` becomes the end by which the next
    // curve is entered.
    std::vector<kglVector4> points{first->EndPoint(0)};
    kglLKLD_NurbsCurveDesc* c = first;
    int entry = 0;
    for (int guard = 0; c && guard < 16; guard++) {
        points.push_back(c->EndPoint(1 - entry));
        const kglLKLD_NurbsCurveJoin& next = c->rgJoin[1 - entry];
        // Returning to `first` ends the walk, so a closed loop lists its start again as its last
        // point: four sides give five points. The guard of 16 stops a walk whose joins loop
        // without passing `first`.
        c = next.pCurve == first ? nullptr : next.pCurve;
        entry = next.nEnd;
    }
    return points;
}

using Points = std::vector<kglVector4>;

TEST(kglCloseInRectangle, EmptyTrimsGetTheRectangleLoop) {
    kglLKLD_NurbsSurfDesc s;
    ASSERT_EQ(Close(s, 0), 1);
    ASSERT_EQ(s.lkldTrims.mshpCurves.GetCount(), 4u);
    // The rectangle loop starts at (1, 0) and runs (1, 1), (0, 1), (0, 0) and back, so it goes
    // counter-clockwise from the bottom-right corner.
    EXPECT_EQ(Path(s.lkldTrims.GetDesc(0)), (Points{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}));
    for (kglLKLD_NurbsCurveDesc* c : s.lkldTrims.mshpCurves) {
        // Each side of the rectangle is a straight line: order 2, two points and four knots,
        // marked as a closing curve.
        EXPECT_EQ(c->nFlags, NURBS_DESC_CLOSING);
        EXPECT_EQ(c->nOrder, 2);
        EXPECT_EQ(c->mshKnots.GetCount(), 4u);
    }
}

TEST(kglCloseInRectangle, TrimAcrossTheDomainIsClosedOnTheSideCloseOuterChooses) {
    struct Case {
        int closeOuter;
        Points path;
    };
    // The trim's ends snap to (0.5, 1) and (0.5, 0); closeOuter 0 completes the loop along the
    // right half, and 1 along the left half.
    const Case cases[] = {
        {0, {{0.5, 1, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 1, 0}}},
        {1, {{0.5, 1, 0}, {0.5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0.5, 1, 0}}},
    };
    for (const Case& c : cases) {
        kglLKLD_NurbsSurfDesc s;
        // From near the top down to near the bottom, bulging to the right.
        s.lkldTrims.Append(kglTestCurve({{0.5, 0.9995, 0}, {0.7, 0.5, 0}, {0.5, 0.0004, 0}}, 3));
        ASSERT_EQ(Close(s, c.closeOuter), 1);
        ASSERT_EQ(s.lkldTrims.mshpCurves.GetCount(), 4u) << c.closeOuter;
        EXPECT_EQ(Path(s.lkldTrims.GetDesc(0)), c.path) << c.closeOuter;
    }
}

TEST(kglCloseInRectangle, TwoPointTrimWithBothEndsOnTheBorderGoesEvenAcrossTheDomain) {
    kglLKLD_NurbsSurfDesc s;
    // Both ends lie within the band of opposite sides, at v = 0.0005 and v = 0.9995.
    s.lkldTrims.Append(kglTestLine({0.5, 0.0005, 0}, {0.5, 0.9995, 0}));
    ASSERT_EQ(Close(s, 0), 1);
    // The list became empty, so it gets the rectangle.
    ASSERT_EQ(s.lkldTrims.mshpCurves.GetCount(), 4u);
    for (kglLKLD_NurbsCurveDesc* c : s.lkldTrims.mshpCurves) EXPECT_EQ(c->nFlags, NURBS_DESC_CLOSING);
}

TEST(kglCloseInRectangle, OnlyEndsAreSnappedAndInnerPointsKeepTheirPlace) {
    kglLKLD_NurbsSurfDesc s;
    // Inner points near the left side, then one well inside: the trim only touches the border.
    s.lkldTrims.Append(kglTestCurve({{0.3, 0.0005, 0}, {0.0005, 0.5, 0}, {0.5, 0.5, 0}, {0.7, 0.9995, 0}}, 3));
    ASSERT_EQ(Close(s, 0), 1);
    kglLKLD_NurbsCurveDesc* trim = s.lkldTrims.GetDesc(0);
    // The first end, 0.0005 above the bottom, is moved to v = 0 while u stays 0.3.
    EXPECT_EQ(trim->mshPoints[0], kglVector4(0.3, 0, 0, 1));
    // This inner point is as close to the left side as the snapped ends were to theirs, yet it
    // stays where it was.
    EXPECT_EQ(trim->mshPoints[1], kglVector4(0.0005, 0.5, 0, 1));
    EXPECT_EQ(trim->mshPoints[3], kglVector4(0.7, 1, 0, 1));
    // The trim stays in the list, and three closing curves complete the loop.
    EXPECT_EQ(s.lkldTrims.mshpCurves.GetCount(), 4u);
}

TEST(kglCloseInRectangle, EndsSnapToTheFirstSideTested) {
    // The same unit rectangle and band that Close uses.
    kglDomainBounds r(0, 1, 0, 1, kBand);
    struct Case {
        kglVector4 in;
        int side;
        kglVector4 out;
    };
    // Sides are numbered 0 bottom, 1 right, 2 top and 3 left, and -1 means no side. (0.0005,
    // 0.0005) is near both the bottom and the left side, yet only v is moved, since the bottom
    // side is tested first.
    const Case cases[] = {
        {{0.0005, 0.0005, 0}, 0, {0.0005, 0, 0}},
        {{0.9995, 0.5, 0}, 1, {1, 0.5, 0}},
        {{0.5, 0.9995, 0}, 2, {0.5, 1, 0}},
        {{0.0005, 0.5, 0}, 3, {0, 0.5, 0}},
        {{0.5, 0.5, 0}, -1, {0.5, 0.5, 0}},
    };
    for (Case c : cases) {
        kglVector4 p = c.in;
        EXPECT_EQ(kglClampToDomainEdge(r, p), c.side);
        EXPECT_EQ(p, c.out);
    }
}

}  // namespace
