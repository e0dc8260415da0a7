// Joining, reversal, the rational test and boundary rows of kglNURBS.
#include <gtest/gtest.h>

#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// Copies a knot array into a vector so that whole sequences can be compared with EXPECT_EQ.
std::vector<double> Knots(const kglFastMesh<double>* k) {
    return {k->begin(), k->end()};
}
// A one-span clamped quadratic on [0, 1].
void SetQuadratic(kglNURBS& n, std::vector<kglVector4> p) {
    SetCurve(n, p, {0, 0, 0, 1, 1, 1}, 3);
}

TEST(kglNURBSJoin, AppendJoinsAtTheSharedPoint) {
    kglNURBS a, b;
    SetQuadratic(a, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}});
    SetQuadratic(b, {{2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}});
    // b starts at a's end point, so the shared point is stored once: 3 + 3 - 1 = 5 points. b's
    // knots are shifted by a's end of 1, which doubles the knot 1 and extends the domain to [0,
    // 2].
    ASSERT_EQ(a.AppendCurve(b), 1);
    EXPECT_EQ(Points(a), (std::vector<kglVector4>{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}}));
    EXPECT_EQ(Knots(a.GetUKnots()), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
}

TEST(kglNURBSJoin, AppendRaisesTheLowerOrder) {
    kglNURBS quad, cubic;
    SetQuadratic(quad, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}});
    SetCurve(cubic, {{2, 0, 0, 1}, {3, 1, 0, 1}, {4, 1, 0, 1}, {5, 0, 0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}, 4);
    kglVector4 mid = At(quad, 0.5);

    kglNURBS joined;
    ASSERT_EQ(joined.Copy(quad), 1);
    // The quadratic is raised to a cubic with 4 points; joined with the cubic's 4, the shared
    // point leaves 7.
    ASSERT_EQ(joined.AppendCurve(cubic), 1);
    EXPECT_EQ(joined.GetUOrder(), 4u);
    EXPECT_EQ(joined.GetPointsSize(), 7u);
    // Raising the order keeps the shape, so the quadratic's point at 0.5 is unchanged. The
    // appended cubic fills [1, 2] and ends at (5, 0, 0).
    ExpectNear3(At(joined, 0.5), mid.x, mid.y, mid.z);
    ExpectNear3(At(joined, 2), 5, 0, 0);

    // The argument is raised in a copy only.
    ASSERT_EQ(cubic.AppendCurve(quad), 1);
    EXPECT_EQ(cubic.GetUOrder(), 4u);
    EXPECT_EQ(quad.GetUOrder(), 3u);
    EXPECT_EQ(quad.GetPointsSize(), 3u);
}

TEST(kglNURBSJoin, AppendEdgeCases) {
    kglNURBS a, empty, surface;
    SetQuadratic(a, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}});
    SetBicubic(surface, false);
    // An empty argument is a successful no-op. An empty receiver becomes a copy of the argument,
    // and a surface on either side is refused with a left unchanged.
    EXPECT_EQ(a.AppendCurve(empty), 1);
    EXPECT_EQ(a.GetPointsSize(), 3u);
    EXPECT_EQ(empty.AppendCurve(a), 1);
    EXPECT_EQ(Points(empty), Points(a));
    EXPECT_EQ(a.AppendCurve(surface), 0);
    EXPECT_EQ(surface.AppendCurve(a), 0);
    EXPECT_EQ(a.GetPointsSize(), 3u);
}

TEST(kglNURBSJoin, ReverseCurve) {
    kglNURBS n;
    SetCurve(n, {{0, 0, 0, 1}, {1, 1, 0, 2}, {2, 0, 0, 1}, {3, 1, 0, 1}}, {0, 0, 0, 1, 3, 3, 3}, 3);
    kglVector4 early = At(n, 0.5);
    // Each knot k becomes last - k, so 0, 0, 0, 1, 3, 3, 3 becomes 0, 0, 0, 2, 3, 3, 3. Point i
    // moves to 3 - i, which carries the weight 2 from index 1 to index 2, and the old parameter
    // 0.5 is found at 2.5.
    ASSERT_EQ(n.Reverse(0), 1);
    EXPECT_EQ(Knots(n.GetUKnots()), (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
    EXPECT_EQ(Points(n).front(), (kglVector4{3, 1, 0, 1}));
    EXPECT_EQ(Points(n)[2], (kglVector4{1, 1, 0, 2}));
    ExpectNear3(At(n, 2.5), early.x, early.y, early.z);

    SetCurve(n, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}}, {2, 2, 2, 3, 5, 5, 5}, 3);
    // A domain that does not start at 0 is not kept. With last = 5, the knots 2, 3 and 5 become 3,
    // 2 and 0, so the reversed curve lies on [0, 3].
    ASSERT_EQ(n.Reverse(0), 1);
    EXPECT_EQ(Knots(n.GetUKnots()), (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));

    kglNURBS empty, surface;
    SetBicubic(surface, false);
    EXPECT_EQ(empty.Reverse(0), 0);
    EXPECT_EQ(surface.Reverse(0), 0);
}

TEST(kglNURBSJoin, ReverseSurfaceMirrorsKnotsInTheirRange) {
    for (int dir : {0, 1}) {
        SCOPED_TRACE(dir);
        kglNURBS s;
        SetBicubic(s, true);
        std::vector<double> v{2, 2, 2, 2, 3, 5, 5, 5, 5};
        // Overwrites the v knots in place, giving a domain of [2, 5] with one inner knot at 3.
        std::copy(v.begin(), v.end(), s.pVKnots->GetItems());
        s.Prepare();
        kglVector4 before{};
        s.EvaluateSurfacePoint(0.3, 2.5, &before);
        s.Unprepare();
        // Unlike the curve, the surface keeps its range [2, 5] and mirrors each knot as first +
        // last - k, so 3 becomes 4.
        ASSERT_EQ(s.ReverseSurface(dir), 1);
        if (dir) {
            EXPECT_EQ(Knots(s.pVKnots), (std::vector<double>{2, 2, 2, 2, 4, 5, 5, 5, 5}));
        }
        s.Prepare();
        kglVector4 after{};
        // Reversing u sends 0.3 to 0.7; reversing v sends 2.5 to 2 + 5 - 2.5 = 4.5.
        s.EvaluateSurfacePoint(dir ? 0.3 : 0.7, dir ? 4.5 : 2.5, &after);
        s.Unprepare();
        ExpectNear3(after, before.x, before.y, before.z);
    }
    kglNURBS curve;
    SetQuadratic(curve, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}});
    // A curve record is refused by the surface reversal.
    EXPECT_EQ(curve.ReverseSurface(0), 0);
}

TEST(kglNURBSJoin, IsRational) {
    kglNURBS n;
    // The fourth SetArc argument decides the result: with 4 the arc reports non-rational, and with
    // 0 it reports rational. An empty record reports 0.
    ASSERT_EQ(n.SetArc(0, 120, 1, 4, 0), 1);
    EXPECT_EQ(n.IsRational(), 0);
    ASSERT_EQ(n.SetArc(0, 120, 1, 0, 0), 1);
    EXPECT_EQ(n.IsRational(), 1);
    kglNURBS empty;
    EXPECT_EQ(empty.IsRational(), 0);
}

// A 2 x 3 net of rows at v heights 0, 3 and 6 (x = u index, y = height).
void SetRows(kglNURBS& s) {
    std::vector<kglVector4> p;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 2; i++) p.push_back({double(i), 3.0 * j, 0, 2.0});
    std::vector<double> u{0, 0, 1, 1}, v{0, 0, 0, 1, 1, 1};
    // Two columns of order 2 and three rows of order 3, both with clamped knots on [0, 1].
    ASSERT_EQ(s.Set(p.data(), u.data(), 2, 2, 3, v.data(), 3), 1);
}

TEST(kglNURBSJoin, AddBoundaryRowAtEachBoundary) {
    kglNURBS s;
    SetRows(s);
    // Side 2 inserts rows 1/3 and 2/3 of the way from the v = 0 row to the next row (height 3),
    // which gives heights 1 and 2. The old middle row is replaced, and the v knot 0.5 is added for
    // the fourth row.
    ASSERT_EQ(s.AddBoundaryRow(2, 1.0 / 3, 2.0 / 3), 1);
    EXPECT_EQ(s.GetNumV(), 4u);
    EXPECT_EQ(Knots(s.pVKnots), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    const double heights[4] = {0, 1, 2, 6};
    for (uint32_t j = 0; j < 4; j++)
        for (uint32_t i = 0; i < 2; i++) ExpectNear3(Points(s)[i + 2 * j], i, heights[j], 0);
    EXPECT_EQ(Points(s)[2].w, 1.0);
    EXPECT_EQ(Points(s)[0].w, 2.0);

    SetRows(s);
    // Side 3 works the same way from the top row at 6 towards 3, so 1/3 gives 5 and 2/3 gives 4.
    ASSERT_EQ(s.AddBoundaryRow(3, 1.0 / 3, 2.0 / 3), 1);
    EXPECT_EQ(Knots(s.pVKnots), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    const double top[4] = {0, 4, 5, 6};
    for (uint32_t j = 0; j < 4; j++) ExpectNear3(Points(s)[2 * j], 0, top[j], 0);

    // Columns: u runs over x = 0, 1; the new column at a third of the way from the boundary.
    SetRows(s);
    // Side 0 puts the new columns at x = 0.25 and 0.5 between x = 0 and x = 1, and the u knots
    // gain 0.5.
    ASSERT_EQ(s.AddBoundaryRow(0, 0.25, 0.5), 1);
    EXPECT_EQ(s.GetNumU(), 3u);
    EXPECT_EQ(Knots(s.GetUKnots()), (std::vector<double>{0, 0, 0.5, 1, 1}));
    for (uint32_t j = 0; j < 3; j++) {
        ExpectNear3(Points(s)[3 * j], 0, 3.0 * j, 0);
        ExpectNear3(Points(s)[3 * j + 1], 0.25, 3.0 * j, 0);
        ExpectNear3(Points(s)[3 * j + 2], 0.5, 3.0 * j, 0);
    }
    SetRows(s);
    // Side 1 measures from x = 1, so 0.25 lands at 0.75 and 0.5 at 0.5.
    ASSERT_EQ(s.AddBoundaryRow(1, 0.25, 0.5), 1);
    for (uint32_t j = 0; j < 3; j++) {
        ExpectNear3(Points(s)[3 * j], 0.5, 3.0 * j, 0);
        ExpectNear3(Points(s)[3 * j + 1], 0.75, 3.0 * j, 0);
        ExpectNear3(Points(s)[3 * j + 2], 1, 3.0 * j, 0);
    }

    SetRows(s);
    // Side 4 is refused and leaves the net unchanged.
    EXPECT_EQ(s.AddBoundaryRow(4, 0.3, 0.6), 0);
    EXPECT_EQ(s.GetNumV(), 3u);
    kglNURBS curve;
    SetQuadratic(curve, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}});
    // A curve reports success for a row but keeps its three points.
    EXPECT_EQ(curve.AddBoundaryRow(2, 0.3, 0.6), 1);
    EXPECT_EQ(curve.GetPointsSize(), 3u);
}

}  // namespace
