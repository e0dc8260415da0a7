// Curve polylines: a line's two ends, nothing for a zero tolerance, the chord sag of a circle
// against the box-relative tolerance, and a parameter curve lifted onto a plane.
#include "nurbs/kglCurvePolylines.h"

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A straight segment from a to b: order 2 with knots 0, 0, 1, 1. The ASSERT inside can return only
// from this helper, not from the test that calls it.
void Line(kglNCurve& c, kglVector4 a, kglVector4 b)
{
    const kglVector4 points[] = {a, b};
    const double knots[] = {0, 0, 1, 1};
    ASSERT_EQ(c.Set(points, 2, knots, 2, 0), 1);
}

TEST(kglAppendCurvePolyline, ALineGivesItsTwoEnds)
{
    kglNCurve line;
    Line(line, {0, 0, 0, 1}, {3, 4, 0, 1});
    kglPolylineList list;
    // A straight line needs nothing between its ends, so the polyline is just its two control
    // points.
    ASSERT_EQ(kglAppendCurvePolyline(&line, 0.01, &list), 1);
    ASSERT_EQ(list.GetCount(), 1u);
    ASSERT_EQ(list[0].GetCount(), 2u);
    EXPECT_EQ(list[0][0], kglVector4(0, 0, 0, 1));
    EXPECT_EQ(list[0][1], kglVector4(3, 4, 0, 1));
}

TEST(kglAppendCurvePolyline, AZeroToleranceAppendsNothing)
{
    kglNCurve line, point;
    Line(line, {0, 0, 0, 1}, {3, 4, 0, 1});
    Line(point, {2, 2, 2, 1}, {2, 2, 2, 1});
    kglPolylineList list;
    // Both calls report success while adding no polyline: one has a zero tolerance and the other
    // is a curve of zero length.
    EXPECT_EQ(kglAppendCurvePolyline(&line, 0, &list), 1);
    EXPECT_EQ(kglAppendCurvePolyline(&point, 0.01, &list), 1);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(kglAppendCurvePolyline, CircleChordsSagWithinTheRelativeTolerance)
{
    kglNCurve circle;
    ASSERT_EQ(circle.SetCircle({0, 0, 0, 1}, 1), 1);
    double box[6];
    ASSERT_EQ(N_curbox(&circle, box), 0);
    // The tolerance passed in is relative: 0.001 times the diagonal of the circle's bounding box.
    const double tol = 0.001 * kglBoxDiagonal(box);
    kglPolylineList list;
    ASSERT_EQ(kglAppendCurvePolyline(&circle, 0.001, &list), 1);
    ASSERT_EQ(list.GetCount(), 1u);
    const kglFastMesh<kglVector4>& points = list[0];
    // A unit circle within that tolerance needs more than eight points.
    ASSERT_GT(points.GetCount(), 8u);
    for (uint32_t i = 0; i + 1 < points.GetCount(); i++) {
        const kglVector4& a = points[i];
        const kglVector4& b = points[i + 1];
        EXPECT_NEAR(std::hypot(a.x, a.y), 1, 1e-9);
        // The sag of a chord of the unit circle is 1 - cos(half the angle it spans).
        const double half = std::asin(std::min(1.0, std::hypot(b.x - a.x, b.y - a.y) / 2));
        // The factor 1.0001 allows for rounding in the sag.
        EXPECT_LE(1 - std::cos(half), tol * 1.0001) << i;
    }
}

TEST(kglAppendCurveOnSurfacePolyline, ADiagonalOfAPlaneRunsOnThePlane)
{
    kglNSurface plane;
    const kglVector4 net[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double knots[] = {0, 0, 1, 1};
    // A bilinear patch that maps (u, v) to (u, v, 0), so the curve's parameters are also its
    // position.
    ASSERT_EQ(plane.Set(net, 2, knots, 2, 2, knots, 2, 0, 0), 1);
    kglNCurve uv;
    Line(uv, {0.1, 0.1, 0, 1}, {0.9, 0.9, 0, 1});
    kglPolylineList list;
    ASSERT_EQ(kglAppendCurveOnSurfacePolyline(&uv, &plane, 0.01, &list), 1);
    ASSERT_EQ(list.GetCount(), 1u);
    const kglFastMesh<kglVector4>& points = list[0];
    ASSERT_GE(points.GetCount(), 2u);
    for (const kglVector4& p : points) {
        EXPECT_NEAR(p.x, p.y, 1e-12);
        EXPECT_EQ(p.z, 0);
    }
    // The ends of the polyline are the images of the curve's ends, (0.1, 0.1) and (0.9, 0.9).
    EXPECT_NEAR(points[0].x, 0.1, 1e-12);
    EXPECT_NEAR(points[points.GetCount() - 1].x, 0.9, 1e-12);
}

}  // namespace
