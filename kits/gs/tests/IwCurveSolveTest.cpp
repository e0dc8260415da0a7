// Kit curves on a borrowed record: tessellation by turning, point solves, length and the
// parameter at a length.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/gs/IwCurve.h"
#include "kits/gs/tests/IwTestCurves.h"

namespace {

TEST(IwCurveSolve, BorrowedRecordIsReadNotOwned) {
    QuarterRecord q;
    {
        IwBSplineCurve kit(iwContext(), &q.c, 3);
        EXPECT_EQ(kit.GetGwNurbPointer(), &q.c);
        IwPoint3d p;
        ASSERT_EQ(kit.EvaluatePoint(1, p), IW_SUCCESS);
        EXPECT_NEAR(p.y, 1, 1e-15);
    }
    EXPECT_EQ(q.c.pol->Pw[2].y, 1);  // still there after the kit curve went
    q.c.knt->m = 4;                    // a record that does not add up
    IwBSplineCurve refused(iwContext(), &q.c, 3);
    EXPECT_EQ(refused.GetGwNurbPointer(), nullptr);
    double length;
    EXPECT_NE(refused.Length({0, 1}, 1e-9, length), IW_SUCCESS);
}

TEST(IwCurveSolve, TessellationWithoutAngleTestKeepsTheChord) {
    QuarterRecord q;
    IwBSplineCurve kit(iwContext(), &q.c, 3);
    IwTA<double> params;
    IwTA<IwPoint3d> points;
    ASSERT_EQ(kit.Tessellate(kit.GetNaturalInterval(), 1e-4, 0, 1, &params, &points), IW_SUCCESS);
    ASSERT_GT(points.GetSize(), 5u);
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[params.GetSize() - 1], 1);
    for (ULONG i = 0; i + 1 < points.GetSize(); i++) {
        EXPECT_LT(params[i], params[i + 1]);
        double mx = 0.5 * (points[i].x + points[i + 1].x), my = 0.5 * (points[i].y + points[i + 1].y);
        EXPECT_LT(1 - std::hypot(mx, my), 1e-4);
    }
    ASSERT_EQ(kit.Tessellate(kit.GetNaturalInterval(), 0, 0.1, 20, &params, nullptr), IW_SUCCESS);
    EXPECT_GE(params.GetSize(), 21u);
}

TEST(IwCurveSolve, PointSolvesLengthAndArcPosition) {
    QuarterRecord q;
    IwBSplineCurve kit(iwContext(), &q.c, 3);
    IwExtent1d all = kit.GetNaturalInterval();
    IwSolutionArray s;
    ASSERT_EQ(kit.LocalPointSolve(all, {2, 2, 0}, 0.4, IW_SO_MINIMIZE, s), IW_SUCCESS);
    ASSERT_EQ(s.GetSize(), 1u);
    EXPECT_NEAR(s[0].param, 0.5, 1e-9);
    EXPECT_NEAR(s[0].distance, std::sqrt(8.0) - 1, 1e-9);
    // Behind the start the curve runs away from the point: the nearest is its end.
    ASSERT_EQ(kit.GlobalPointSolve(all, {3, -1, 0}, 1e-9, IW_SO_MINIMIZE, s), IW_SUCCESS);
    ASSERT_GE(s.GetSize(), 1u);
    EXPECT_EQ(s[0].param, 0);
    EXPECT_NEAR(s[0].distance, std::sqrt(5.0), 1e-12);
    EXPECT_EQ(kit.GlobalPointSolve(all, {0, 0, 0}, 1e-9, 1, s), IW_ERR_NOT_SUPPORTED);
    double length, t;
    ASSERT_EQ(kit.Length(all, 1e-10, length), IW_SUCCESS);
    EXPECT_NEAR(length, M_PI / 2, 1e-9);
    ASSERT_EQ(kit.FindEndParameterByLength(0, M_PI / 4, t), IW_SUCCESS);
    EXPECT_NEAR(t, 0.5, 1e-7);
}

}  // namespace
