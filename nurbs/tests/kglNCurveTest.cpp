// kglNCurve record: lifecycle, assignment, validity, conversions out and the dump.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>

#include "core/tests/DebugLogCapture.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/tests/kglNCurveTestData.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

using gwNLib::NL_W0;
using gwNLib::NL_Z0;

TEST(kglNCurve, NewAndClearedCurvesAreEmptyAndInvalid) {
    kglNCurve c;
    EXPECT_EQ(c.pol, nullptr);
    EXPECT_EQ(c.knt, nullptr);
    EXPECT_EQ(c.IsValid(), 0);
    SetCubic(c);
    EXPECT_EQ(c.IsValid(), 1);
    EXPECT_EQ(c.Clear(), 1);
    EXPECT_EQ(c.pol, nullptr);
    EXPECT_EQ(c.IsValid(), 0);
    // This checks array new/delete with one element set, and Delete on a single heap curve.
    kglNCurve* heap = new kglNCurve[3];
    SetCubic(heap[1]);
    delete[] heap;
    (new kglNCurve)->Delete();
}

// Unclamped input is cut to its domain: the shape on [2, 4] stays what the input described.
TEST(kglNCurve, SetCutsUnclampedInputToItsDomain) {
    const kglVector4 pts[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}};
    // Order 3 with uniform knots 0 to 6 has the domain [knots[2], knots[4]] = [2, 4].
    const double knots[7] = {0, 1, 2, 3, 4, 5, 6};
    kglNURBS input;
    ASSERT_EQ(input.Set(pts, knots, 3, 4, 1, nullptr, 0), 1);
    input.Prepare();
    kglNCurve c;
    ASSERT_EQ(c.Set(pts, 4, knots, 3, 0), 1);
    EXPECT_EQ(Knots(c), (std::vector<double>{2, 2, 2, 3, 4, 4, 4}));
    // The new end points are midpoints: (0.5, 1) lies between (0, 0) and (1, 2), and (3.5, 1) lies
    // between (3, 2) and (4, 0).
    const double want[4][2] = {{0.5, 1}, {1, 2}, {3, 2}, {3.5, 1}};
    ASSERT_EQ(c.pol->n, 3);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(c.pol->Pw[i].x, want[i][0], 1e-12);
        EXPECT_NEAR(c.pol->Pw[i].y, want[i][1], 1e-12);
        EXPECT_EQ(c.pol->Pw[i].w, NL_W0);
    }
    for (int i = 0; i <= 20; i++) {
        // There are 21 samples covering [2, 4] in steps of 0.1, each compared with the kglNURBS
        // reference.
        double t = 2 + i * 0.1;
        kglVector4 expected;
        ASSERT_EQ(input.EvaluateCurvePoint(t, &expected), 1);
        EXPECT_LT(Distance(PointAt(c, t), expected), 1e-12) << t;
    }
}

TEST(kglNCurve, SetEncodesWeightsAndMissingValues) {
    kglNCurve c;
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    // All three weights are 2, so the curve is stored as non-rational. The NL_Z0 coordinate is
    // stored as 0.
    const kglVector4 plain[3] = {{1, 2, 3, 2.0}, {4, 5, NL_Z0, 2.0}, {7, 8, 9, 2.0}};
    ASSERT_EQ(c.Set(plain, 3, knots, 3, 0), 1);
    EXPECT_EQ(c.pol->Pw[0].w, NL_W0);  // equal weights: not rational, the weights are lost
    EXPECT_EQ(c.pol->Pw[1].z, 0);
    kglFastMesh<kglVector4> out;
    kglFastMesh<double> outKnots;
    int order = 0;
    ASSERT_EQ(c.GetArrays(&out, &outKnots, &order), 1);
    EXPECT_EQ(order, 3);
    EXPECT_EQ(out[1].z, 0);
    EXPECT_EQ(out[2].w, 1);

    const kglVector4 weighted[3] = {{1, 2, 3, 1}, {4, 5, 6, 2}, {7, 8, 9, 1e-8}};
    ASSERT_EQ(c.Set(weighted, 3, knots, 3, 0), 1);
    // The stored x is homogeneous: 4 times the weight 2 gives 8. GetArrays divides it back to 4.
    EXPECT_EQ(c.pol->Pw[1].x, 8);
    EXPECT_EQ(c.pol->Pw[1].w, 2);
    ASSERT_EQ(c.GetArrays(&out, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(out[1].x, 4);
    EXPECT_EQ(out[1].w, 2);
    // A weight at or below 1e-7 cannot be divided out: homogeneous coordinates, weight 1.
    EXPECT_DOUBLE_EQ(out[2].x, 7e-8);
    EXPECT_EQ(out[2].w, 1);
}

TEST(kglNCurve, SetRefusesLowOrdersAndAcceptsMissingArrays) {
    kglNCurve c;
    SetCubic(c);
    const kglVector4 pts[2] = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    const double knots[3] = {0, 1, 2};
    // Order 1 is rejected and also empties the curve. Null points with a valid order return 1 but
    // leave pol null.
    EXPECT_EQ(c.Set(pts, 2, knots, 1, 0), 0);
    EXPECT_EQ(c.pol, nullptr);
    SetCubic(c);
    EXPECT_EQ(c.Set(nullptr, 2, knots, 2, 0), 1);
    EXPECT_EQ(c.pol, nullptr);
}

TEST(kglNCurve, PeriodicDescriptionBecomesAClampedCurve) {
    kglLKLD_NurbsCurveDesc desc;
    // Four points on the unit circle, order 3 and knots 0 to 6, are marked periodic.
    for (kglVector4 v : {kglVector4{1, 0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}})
        desc.mshPoints.Append(v);
    for (double k : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) desc.mshKnots.Append(k);
    desc.nOrder = 3;
    desc.nFlags = NURBS_DESC_PERIODIC;
    kglNCurve c;
    ASSERT_EQ(c.SetFromCurveDesc(&desc), 1);
    ASSERT_EQ(c.IsValid(), 1);
    double a, b;
    c.GetDomain(&a, &b);
    EXPECT_EQ(c.knt->U[0], a);
    EXPECT_EQ(c.knt->U[c.knt->m], b);
    EXPECT_LT(Distance(PointAt(c, a), PointAt(c, b)), 1e-9);  // closed
    ASSERT_EQ(c.GetCurveDesc(&desc), 1);
    // The description written back no longer has the periodic flag.
    EXPECT_EQ(desc.nFlags & NURBS_DESC_PERIODIC, 0);
}

TEST(kglNCurve, OffsetsMoveCartesianPoints) {
    const kglVector4 pts[3] = {{0, 0, 0, 1}, {1, 1, 0, 2}, {2, 0, 0, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    kglFastMesh<kglVector4> offsets;
    // There are only two offsets for three points, so the third point stays at x 2. The second
    // becomes 1 + 1 = 2 and keeps its weight of 2.
    offsets.Append({0, 0, 1, 0});
    offsets.Append({1, 0, 0, 0});
    kglNCurve c;
    ASSERT_EQ(c.SetEx(pts, 3, knots, 3, 0, &offsets), 1);
    kglFastMesh<kglVector4> out;
    c.GetArrays(&out, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(out[0].z, 1);
    EXPECT_DOUBLE_EQ(out[1].x, 2);
    EXPECT_DOUBLE_EQ(out[1].w, 2);
    EXPECT_DOUBLE_EQ(out[2].x, 2);
}

TEST(kglNCurve, ValidityRule) {
    struct Case {
        const char* what;
        int knot;
        double knotValue;
        int coord;
        double coordValue;
        int valid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"as built", -1, 0, -1, 0, 1},
        {"falling knot", 5, 0.5, -1, 0, 0},
        {"NaN knot", 4, nan, -1, 0, 0},
        {"infinite knot", 10, HUGE_VAL, -1, 0, 0},
        {"NaN coordinate", -1, 0, 1, nan, 0},
        {"NaN weight", -1, 0, 3, nan, 1},
    };
    for (const Case& k : cases) {
        kglNCurve c;
        SetCubic(c);
        if (k.knot >= 0) c.knt->U[k.knot] = k.knotValue;
        // The coordinates are indexed from x. In the "NaN weight" case, index 3 is written, and
        // the curve is still expected to be valid.
        if (k.coord >= 0) (&c.pol->Pw[2].x)[k.coord] = k.coordValue;
        EXPECT_EQ(c.IsValid(), k.valid) << k.what;
    }
}

TEST(kglNCurve, CopyAndConversions) {
    kglNCurve a, b, empty;
    SetQuarterCircle(a);
    SetCubic(b);
    ASSERT_EQ(b.Copy(empty), 1);
    EXPECT_EQ(b.pol, nullptr);
    ASSERT_EQ(b.Copy(a), 1);
    // The copy owns its own point array instead of sharing a's.
    EXPECT_NE(b.pol->Pw, a.pol->Pw);
    EXPECT_EQ(b.pol->Pw[1].w, kHalfRoot2);
    kglNURBS n;
    ASSERT_EQ(a.ToNURBS(&n), 1);
    ASSERT_EQ(n.GetNumU(), 3u);
    EXPECT_EQ(n.GetUOrder(), 3u);
    EXPECT_DOUBLE_EQ((*n.GetPoints())[1].y, 1);
    EXPECT_DOUBLE_EQ((*n.GetPoints())[1].w, kHalfRoot2);
    // An empty curve converts to an empty kglNURBS and still returns 1. Its arrays have order 2
    // and no points.
    ASSERT_EQ(empty.ToNURBS(&n), 1);
    EXPECT_TRUE(n.IsEmpty());
    kglFastMesh<kglVector4> pts;
    kglFastMesh<double> knots;
    int order = 0;
    ASSERT_EQ(empty.GetArrays(&pts, &knots, &order), 1);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(pts.GetCount(), 0u);
}

TEST(kglNCurve, DumpOfALine) {
    kglNCurve c;
    const kglVector4 pts[2] = {{0, 0, 0, 1}, {1, 2, 3, 1}};
    const double knots[4] = {0, 0, 1, 1};
    ASSERT_EQ(c.Set(pts, 2, knots, 2, 0), 1);
    DebugLogCapture log;
    c.Dump();
    char head[64];
    // The header contains the curve's address in uppercase hex, so it is built at run time.
    std::snprintf(head, sizeof head, "\r\nCurve 0x%" PRIXPTR ", Size 2, Order 2\r\n", uintptr_t(&c));
    std::string want = std::string(head) +
                       "\r\n  Knots:\r\n"
                       "    U[ 0] = 0.0000000000000000\r\n"
                       "    U[ 1] = 0.0000000000000000\r\n"
                       "    U[ 2] = 1.0000000000000000\r\n"
                       "    U[ 3] = 1.0000000000000000\r\n"
                       "\r\n  Control points:\r\n"
                       "    Point[ 0] = [0.0000000000000000; 0.0000000000000000; 0.0000000000000000; ---]\r\n"
                       "    Point[ 1] = [1.0000000000000000; 2.0000000000000000; 3.0000000000000000; ---]\r\n"
                       "\r\n";
    EXPECT_EQ(log.Read(), want);
    DebugLogCapture emptyLog;
    kglNCurve empty;
    empty.Dump();
    // For an empty curve the dump prints NULL markers for both the points and the knots.
    EXPECT_NE(emptyLog.Read().find("pol = NULL\r\n\r\n  Knots:\r\n    knt = NULL\r\n\r\n"), std::string::npos);
}

}  // namespace
