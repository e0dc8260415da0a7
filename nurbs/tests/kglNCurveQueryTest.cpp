// kglNCurve queries: evaluation and its sides, sampling, length, closest points, drawing, the
// box and the rational and degenerate tests.
#include <gtest/gtest.h>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "core/kglBBox.h"
#include "nurbs/kglNURBSDrawCallback.h"
#include "nurbs/tests/kglNCurveTestData.h"

namespace {

TEST(kglNCurveQuery, EvaluateMatchesTheCircleAndItsDerivatives) {
    kglNCurve c;
    SetQuarterCircle(c);
    for (int i = 0; i <= 10; i++) {
        double t = i / 10.0, p[3], d1[3], d2[3];
        ASSERT_EQ(c.Evaluate(t, p, d1, d2), 1);
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1], 1, 1e-12);
        EXPECT_NEAR(p[0] * d1[0] + p[1] * d1[1], 0, 1e-12);  // tangent to the circle
        // |C|^2 = 1 twice differentiated: C.C'' + C'.C' = 0.
        EXPECT_NEAR(p[0] * d2[0] + p[1] * d2[1] + d1[0] * d1[0] + d1[1] * d1[1], 0, 1e-11);
    }
    EXPECT_EQ(c.Evaluate(0.5, nullptr, nullptr, nullptr), 1);
    kglNCurve empty;
    double p[3];
    EXPECT_EQ(empty.Evaluate(0.5, p, nullptr, nullptr), 0);
}

// The side of a knot is chosen by the half of the knot range the parameter lies in: at the
// double knot 1 of the cubic the first derivative jumps.
TEST(kglNCurveQuery, EvaluateTakesTheSideOfTheHalfOfTheRange) {
    const kglVector4 pts[4] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {4, 0, 0, 1}};
    // A polyline through (0,0) (1,1) (2,0) (4,0), its corners at the knots 1 and 1.5.
    const double lineKnots[6] = {0, 0, 1, 1.5, 3, 3};
    kglNCurve c;
    ASSERT_EQ(c.Set(pts, 4, lineKnots, 2, 0), 1);
    double d[3];
    c.Evaluate(1.5, nullptr, d, nullptr);  // at the middle: from above, towards (4, 0)
    EXPECT_NEAR(d[0], 2 / 1.5, 1e-12);
    c.Evaluate(1.0, nullptr, d, nullptr);  // below the middle: from above as well
    EXPECT_NEAR(d[0], 2.0, 1e-12);
    const double shifted[6] = {0, 0, 1, 2, 2.5, 2.5};  // middle 1.25: the knot 2 lies above it
    ASSERT_EQ(c.Set(pts, 4, shifted, 2, 0), 1);
    c.Evaluate(2.0, nullptr, d, nullptr);  // from below: the span [1, 2]
    EXPECT_NEAR(d[0], 1.0, 1e-12);
    c.Evaluate(2.5, nullptr, d, nullptr);  // at the end: from below
    EXPECT_NEAR(d[0], 4.0, 1e-12);
    c.Evaluate(0.0, nullptr, d, nullptr);  // at the start: from above
    EXPECT_NEAR(d[0], 1.0, 1e-12);
}

TEST(kglNCurveQuery, DomainClampAndRationalTest) {
    kglNCurve c;
    SetCubic(c);
    double a = -1, b = -1;
    EXPECT_EQ(c.GetDomain(&a, &b), c.knt->U);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 4);
    double t = 5;
    c.ClampParameter(t);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(c.IsRational(), 0);
    SetQuarterCircle(c);
    EXPECT_EQ(c.IsRational(), 1);
    kglNCurve empty;
    EXPECT_EQ(empty.GetDomain(&a, &b), nullptr);
    EXPECT_EQ(empty.IsRational(), 0);
}

TEST(kglNCurveQuery, TessellateAtEqualStepsAndOfALine) {
    kglNCurve c;
    SetCubic(c);
    kglFastMesh<double> params;
    kglFastMesh<kglVector4> points;
    EXPECT_EQ(c.Tessellate(0, 0, 5, nullptr, nullptr), 0);
    ASSERT_EQ(c.Tessellate(0, 0, 1, &params, &points), 1);
    ASSERT_EQ(params.GetCount(), 2u);
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[1], 4);
    EXPECT_EQ(points[1].x, 6);
    ASSERT_EQ(c.Tessellate(0, 0, 9, &params, &points), 1);
    EXPECT_EQ(params[3], 1.5);
    EXPECT_LT(Distance(points[3], PointAt(c, 1.5)), 1e-15);
    EXPECT_EQ(points[3].w, 1);

    const kglVector4 line[2] = {{0, 0, 0, 1}, {2, 4, 6, 2}};
    const double knots[4] = {1, 1, 5, 5};
    ASSERT_EQ(c.Set(line, 2, knots, 2, 0), 1);
    ASSERT_EQ(c.Tessellate(0.1, 0.1, 50, &params, &points), 1);
    ASSERT_EQ(points.GetCount(), 2u);
    EXPECT_EQ(params[1], 5);
    EXPECT_DOUBLE_EQ(points[1].y, 4);
    EXPECT_EQ(points[1].w, 1);
}

// Weights 1, -1, 1 put the denominator's zero at the middle of the quadratic: sampling stops
// there and leaves no half-written outputs, whether the caller asks for points or parameters.
TEST(kglNCurveQuery, TessellateThatCannotEvaluateLeavesEmptyOutputs) {
    const kglVector4 pts[3] = {{0, 0, 0, 1}, {-1, -1, 0, -1}, {2, 0, 0, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    kglNCurve c;
    ASSERT_EQ(c.Set(pts, 3, knots, 3, 0), 1);
    for (bool withParams : {true, false}) {
        kglFastMesh<double> params;
        kglFastMesh<kglVector4> points;
        params.Append(7);
        points.Append({7, 7, 7, 7});
        EXPECT_EQ(c.Tessellate(0, 0, 5, withParams ? &params : nullptr, &points), 0);
        EXPECT_EQ(points.GetCount(), 0u);
        EXPECT_EQ(params.GetCount(), withParams ? 0u : 1u);
    }
}

TEST(kglNCurveQuery, UnitCircleLengthPositionAndChords) {
    kglNCurve c;
    SetUnitCircle(c);
    EXPECT_NEAR(c.GetLength(1e-9), 2 * M_PI, 1e-8);
    double p[3];
    ASSERT_EQ(c.PointAtLength(M_PI / 2, p, 1e-9), 1);
    EXPECT_NEAR(p[0], 0, 1e-7);
    EXPECT_NEAR(p[1], 1, 1e-7);
    // Beyond the length: the end point.
    ASSERT_EQ(c.PointAtLength(10, p, 1e-9), 1);
    EXPECT_NEAR(p[0], 1, 1e-9);
    EXPECT_NEAR(p[1], 0, 1e-9);
    kglFastMesh<double> params;
    kglFastMesh<kglVector4> points;
    ASSERT_EQ(c.Tessellate(1e-3, 0, 2, &params, &points), 1);
    ASSERT_GT(points.GetCount(), 10u);
    for (uint32_t i = 0; i + 1 < points.GetCount(); i++) {
        EXPECT_LT(params[i], params[i + 1]);
        double mx = 0.5 * (points[i].x + points[i + 1].x), my = 0.5 * (points[i].y + points[i + 1].y);
        EXPECT_LT(1 - std::sqrt(mx * mx + my * my), 1e-3);
    }
}

TEST(kglNCurveQuery, InvalidCurvesAnswerZero) {
    kglNCurve empty;
    double p[3] = {7, 7, 7};
    EXPECT_EQ(empty.PointAtLength(1, p, 1e-6), 0);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(empty.GetLength(1e-6), 0);
    kglNCurve broken;
    SetCubic(broken);
    broken.knt->U[5] = -1;
    EXPECT_EQ(broken.PointAtLength(1, p, 1e-6), 0);
    EXPECT_EQ(broken.GetLength(1e-6), 0);
    EXPECT_EQ(broken.FindClosestPoint({0, 0, 0, 1}, nullptr, 0, 1e-9, nullptr, nullptr), 0);
}

TEST(kglNCurveQuery, ClosestPointLocalThenGlobal) {
    kglNCurve c;
    SetUnitCircle(c);
    double t = -1, d = -1, start = 0.05;
    // From a start near (1, 0) towards (1.7, 0): 0.7 away, accepted with no distance limit.
    ASSERT_EQ(c.FindClosestPoint({1.7, 0, 0, 1}, &start, 0, 1e-9, &t, &d), 1);
    EXPECT_NEAR(d, 0.7, 1e-9);
    // The point (0, 1.7): a local descent from 0.05 is not within 0.5; the global solve is.
    start = 0.6;
    ASSERT_EQ(c.FindClosestPoint({0, 1.7, 0, 1}, &start, 0.5, 1e-9, &t, &d), 1);
    EXPECT_NEAR(d, 0.7, 1e-9);
    EXPECT_LT(Distance(PointAt(c, t), {0, 1, 0, 1}), 1e-7);
    ASSERT_EQ(c.FindClosestPoint({0, -3, 0, 1}, nullptr, 0, 1e-9, &t, &d), 1);
    EXPECT_NEAR(d, 2, 1e-9);
    EXPECT_NEAR(t, 0.75, 1e-7);
}

TEST(kglNCurveQuery, DrawIsALineStripWithinTheChord) {
    kglRecordingLorix lorix;
    kglNURBS_DrawCallback& callback = kglNURBSDefaultDrawCallback();
    kglLorix* saved = callback.GetDisplay();
    callback.SetDisplay(&lorix);
    kglNCurve c;
    SetUnitCircle(c);
    ASSERT_EQ(c.Draw(1e-3, 0, 4), 1);
    auto prims = lorix.Primitives();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(int(prims[0].kind), 3);
    EXPECT_GT(prims[0].vertices.size(), 10u);
    lorix.ClearRecords();
    const kglVector4 same[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    c.Set(same, 3, knots, 3, 0);
    EXPECT_EQ(c.Draw(1e-3, 0, 4), 1);
    EXPECT_TRUE(lorix.Records().empty());
    callback.SetDisplay(saved);
}

TEST(kglNCurveQuery, BoxAndDegeneracy) {
    kglNCurve c;
    SetQuarterCircle(c);
    kglBBox box;
    ASSERT_EQ(c.GetBoundingBox(&box), 1);
    EXPECT_DOUBLE_EQ(box.vMax.x, 1);
    EXPECT_DOUBLE_EQ(box.vMax.y, 1);
    EXPECT_DOUBLE_EQ(box.vMin.x, 0);
    EXPECT_EQ(c.IsDegenerate(0.1), 0);
    kglNCurve empty;
    EXPECT_EQ(empty.GetBoundingBox(&box), 0);
    EXPECT_EQ(empty.IsDegenerate(0), 1);
    const kglVector4 same[3] = {{1, 2, 3, 1}, {1, 2, 3, 1}, {1, 2, 3, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    c.Set(same, 3, knots, 3, 0);
    EXPECT_EQ(c.IsDegenerate(0), 1);
    c.pol->Pw[2].x += 1e-12;
    EXPECT_EQ(c.IsDegenerate(0), 0);
}

}  // namespace
