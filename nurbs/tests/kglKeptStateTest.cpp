// What kglNCurve and kglNSurface keep between edits of their records (the validity answer, the
// kit surface): after every editing operation the next answer equals that of a fresh object
// holding a copy of the edited record, both when the edit makes a valid record invalid and when
// it makes an invalid one valid on arrays that may sit at the addresses of the old ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/tests/kglNCurveTestData.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

// NaN is used both to break a knot vector and to feed a transform, so the edits are tried on
// non-finite input too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CurveEdit {
    const char* name;
    std::function<void(kglNCurve&)> edit;
};

kglMatrix44 Moved(double by) {
    kglMatrix44 m;
    // The translation (by, 2by, -by) moves every axis by a different amount, so no coordinate is
    // left in place.
    m.Translate({by, 2 * by, -by, 1});
    return m;
}

// Bitwise equality, NaN included.
bool Same(const double* a, const double* b, int n) {
    // memcmp compares the bits, so two NaNs count as equal and 0.0 differs from -0.0, which ==
    // would not give.
    for (int i = 0; i < n; i++)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return false;
    return true;
}

// Evaluate of the curve against a fresh curve on a copy of its record, over the knot range and
// beyond it.
void ExpectAsFresh(kglNCurve& c, const char* what) {
    kglNCurve fresh;
    // The fresh curve copies the record and has no kept answer, so it gives the answer the edited
    // curve should give.
    fresh.SetFromNLibCurve(c);
    // Parameters -1, 2.5, 4 and 9 lie outside some of the edited knot ranges, so out-of-range
    // answers are compared as well.
    for (double t : {-1.0, 0.0, 0.3, 0.5, 1.0, 2.5, 4.0, 9.0}) {
        double a[9] = {}, b[9] = {};
        // Each call fills the point and two derivatives, 3 doubles each, so 9 in all; the return
        // values must agree as well.
        EXPECT_EQ(c.Evaluate(t, a, a + 3, a + 6), fresh.Evaluate(t, b, b + 3, b + 6)) << what << " at " << t;
        EXPECT_TRUE(Same(a, b, 9)) << what << " at " << t;
        // Calling again without derivatives checks the point-only path separately from the full
        // one.
        EXPECT_EQ(c.Evaluate(t, a, nullptr, nullptr), fresh.Evaluate(t, b, nullptr, nullptr)) << what;
        EXPECT_TRUE(Same(a, b, 3)) << what << " at " << t;
    }
}

// Six fit points; their x values 0 to 5 give each curve fit distinct points along x.
const kglVector4 kFitPoints[6] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 1, 1}, {3, 1, 1, 1}, {4, 0, 0, 1}, {5, 2, 0, 1}};

std::vector<CurveEdit> CurveEdits() {
    // The curve is static so the captureless lambdas can name it; it is set to the unit circle
    // again each time the list is built.
    static kglNCurve other;
    SetUnitCircle(other);
    return {
        {"Clear", [](kglNCurve& c) { c.Clear(); }},
        {"Copy", [](kglNCurve& c) { c.Copy(other); }},
        {"Set", [](kglNCurve& c) { SetCubic(c); }},
        {"SetEx", [](kglNCurve& c) {
             kglFastMesh<kglVector4> offsets;
             offsets.Append({0, 0, 5, 0});
             // Six points of order 5 need 6 + 5 = 11 knots, the length of this array.
             const double knots[11] = {0, 0, 0, 0, 1, 1, 2, 4, 4, 4, 4};
             c.SetEx(kFitPoints, 6, knots, 5, 0, &offsets);
         }},
        {"SetFromArrays", [](kglNCurve& c) {
             kglFastMesh<kglVector4> points;
             kglFastMesh<double> knots;
             int order = 0;
             // The arrays are read from the circle so the edited curve is rebuilt from another
             // curve's record rather than its own.
             other.GetArrays(&points, &knots, &order);
             c.SetFromArrays(&points, &knots, uint32_t(order), 0);
         }},
        {"SetFromCurveDesc", [](kglNCurve& c) {
             kglLKLD_NurbsCurveDesc desc;
             other.GetCurveDesc(&desc);
             c.SetFromCurveDesc(&desc);
         }},
        {"SetFromNLibCurve", [](kglNCurve& c) { c.SetFromNLibCurve(other); }},
        {"SetArc", [](kglNCurve& c) { c.SetArc(0, 270, 2, 0, 0); }},
        {"SetArcEx", [](kglNCurve& c) { c.SetArcEx(10, 100, 2, 1, 5); }},
        {"SetCircle", [](kglNCurve& c) { c.SetCircle({1, 2, 3, 1}, 4); }},
        {"ElevateDegree", [](kglNCurve& c) { c.ElevateDegree(1); }},
        {"Trim", [](kglNCurve& c) { c.Trim(0.5, 2.5); }},
        {"Approximate", [](kglNCurve& c) { c.Approximate(1e-3); }},
        {"Reverse", [](kglNCurve& c) { c.Reverse(); }},
        {"ReparametrizeKnots", [](kglNCurve& c) { c.ReparametrizeKnots(1, 3); }},
        {"ReparametrizeKnots falling", [](kglNCurve& c) { c.ReparametrizeKnots(3, 1); }},
        {"Transform", [](kglNCurve& c) { c.Transform(Moved(1)); }},
        {"Transform by NaN", [](kglNCurve& c) { c.Transform(Moved(kNaN)); }},
        {"ClampWeights", [](kglNCurve& c) { c.ClampWeights(); }},
        {"RemoveKnots", [](kglNCurve& c) { c.RemoveKnots(10, 1e-7); }},
        {"FitApproximate", [](kglNCurve& c) { c.FitApproximate(kFitPoints, 6, 4, 1e-3); }},
        {"FitInterpolate", [](kglNCurve& c) { c.FitInterpolate(kFitPoints, 6, 1); }},
        {"FitLocalCubic", [](kglNCurve& c) { c.FitLocalCubic(&kFitPoints[0].x, sizeof(kglVector4), 6, 0, 0); }},
        {"FitPoints", [](kglNCurve& c) { c.FitPoints(&kFitPoints[0].x, sizeof(kglVector4), 6, 1, 1); }},
        {"FitSpline", [](kglNCurve& c) { c.FitSpline(kFitPoints, 6, nullptr, nullptr, 1, 1, 1, 1); }},
        {"FitSplineParams", [](kglNCurve& c) {
             kglFastMesh<double> params;
             for (double t : {0.0, 0.1, 0.3, 0.6, 0.8, 1.0}) params.Append(t);
             c.FitSplineParams(kFitPoints, 6, &params, nullptr, nullptr, 1, 1);
         }},
        {"Append", [](kglNCurve& c) {
             kglNCurve tail;
             const kglVector4 pts[2] = {{6, 0, 0, 1}, {7, 1, 0, 1}};
             // Two points of order 2 need 2 + 2 = 4 knots.
             const double knots[4] = {0, 0, 1, 1};
             tail.Set(pts, 2, knots, 2, 0);
             c.Append(&tail);
         }},
        {"target of ExtractSegment", [](kglNCurve& c) { other.ExtractSegment(0.1, 0.4, &c); }},
        {"first of Split", [](kglNCurve& c) {
             kglNCurve second;
             // In the Split and ExtractSegment edits the curve under test is the output,
             // overwritten by a piece of the circle.
             other.Split(0.3, &c, &second);
         }},
        {"second of Split", [](kglNCurve& c) {
             kglNCurve first;
             other.Split(0.3, &first, &c);
         }},
    };
}

TEST(kglKeptState, CurveEvaluationFollowsEveryEdit) {
    for (const CurveEdit& e : CurveEdits()) {
        // From a valid curve whose answer is kept.
        kglNCurve c;
        SetCubic(c);
        double p[3];
        // The first evaluation leaves a kept answer on the valid curve, so the edit must replace
        // it.
        ASSERT_EQ(c.Evaluate(1, p, nullptr, nullptr), 1);
        e.edit(c);
        ExpectAsFresh(c, e.name);
        // From an invalid one whose answer is kept.
        kglNCurve bad;
        SetCubic(bad);
        // A NaN knot makes the record invalid, and the failed evaluation below keeps that invalid
        // answer before the edit.
        bad.knt->U[5] = kNaN;
        ASSERT_EQ(bad.IsValid(), 0);
        ASSERT_EQ(bad.Evaluate(1, p, nullptr, nullptr), 0);
        e.edit(bad);
        ExpectAsFresh(bad, e.name);
    }
}

TEST(kglKeptState, CurveRecordsReplacedBehindTheCurveAreCheckedAgain) {
    kglNCurve c, broken;
    SetCubic(c);
    SetCubic(broken);
    broken.knt->U[5] = -1;
    double p[3];
    ASSERT_EQ(c.Evaluate(1, p, nullptr, nullptr), 1);
    // The knot pointer is swapped directly, with no editing call; the curve must still notice that
    // its record changed and fail.
    c.knt = broken.knt;
    EXPECT_EQ(c.Evaluate(1, p, nullptr, nullptr), 0);
    // A null knot record must also give 0 rather than the kept answer.
    c.knt = nullptr;
    EXPECT_EQ(c.Evaluate(1, p, nullptr, nullptr), 0);
}

struct SurfaceEdit {
    const char* name;
    std::function<void(kglNSurface&)> edit;
};

// A rational bicubic whose weight 20 the weight clamp changes.
void SetHeavyBicubic(kglNSurface& s) {
    std::vector<kglVector4> p = BicubicPoints(true);
    // p[6] gets weight 20, the value the clamp is expected to change.
    p[6].w = 20;
    const double u[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double v[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // Four u points of order 4 need 4 + 4 = 8 knots, and five v points of order 4 need 5 + 4 = 9.
    ASSERT_EQ(s.Set(p.data(), 4, u, 4, 5, v, 4, 0, 0), 1);
}

std::vector<SurfaceEdit> SurfaceEdits() {
    // Static for the same reason as the curve list: the captureless lambdas can name it.
    static kglNSurface other;
    SetBicubic(other, false);
    return {
        {"Clear", [](kglNSurface& s) { s.Clear(); }},
        {"Copy", [](kglNSurface& s) { s.Copy(other); }},
        {"Set", [](kglNSurface& s) { SetBicubic(s, false); }},
        {"SetEx", [](kglNSurface& s) {
             std::vector<kglVector4> p = BicubicPoints(false);
             kglFastMesh<kglVector4> offsets;
             offsets.Append({0, 0, 3, 0});
             // The u knots run to 2 instead of 1, so this record's domain differs from the other
             // bicubic records.
             const double u[8] = {0, 0, 0, 0, 2, 2, 2, 2};
             const double v[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
             s.SetEx(p.data(), 4, u, 4, 5, v, 4, 0, 0, &offsets);
         }},
        {"SetFromArrays", [](kglNSurface& s) {
             kglFastMesh<kglVector4> points;
             kglFastMesh<double> u, v;
             uint32_t uCount, uOrder, vCount, vOrder;
             other.GetArrays(&points, &uCount, &u, &uOrder, &vCount, &v, &vOrder);
             s.SetFromArrays(&points, &u, uOrder, vCount, &v, vOrder, 0, 0);
         }},
        {"Transform", [](kglNSurface& s) { s.Transform(Moved(1)); }},
        {"ReparametrizeKnots", [](kglNSurface& s) {
             const double u[2] = {2, 3}, v[2] = {-1, 1};
             s.ReparametrizeKnots(u, v);
         }},
        {"ReparametrizeKnots to NaN", [](kglNSurface& s) {
             const double u[2] = {kNaN, 3};
             // A null v range leaves v as it is while u gets a NaN end.
             s.ReparametrizeKnots(u, nullptr);
         }},
        {"ElevateDegree", [](kglNSurface& s) { s.ElevateDegree(1, 1); }},
        {"ExtractPatch", [](kglNSurface& s) { s.ExtractPatch(0.2, 0.7, 0.1, 0.6); }},
        {"ClampWeights", [](kglNSurface& s) { s.ClampWeights(); }},
        {"Tessellate", [](kglNSurface& s) { s.Tessellate(0.1, 0, 0); }},
        {"RemoveKnots", [](kglNSurface& s) { s.RemoveKnots(10, 1e-7); }},
        {"RemoveKnotsDir", [](kglNSurface& s) { s.RemoveKnotsDir(10, 1, 1); }},
        {"Loft", [](kglNSurface& s) {
             kglNCurve a, b, c;
             SetCubic(a);
             SetCubic(b);
             SetCubic(c);
             b.Transform(Moved(1));
             c.Transform(Moved(2));
             kglNCurve* curves[3] = {&a, &b, &c};
             s.Loft(curves, 3);
         }},
    };
}

// Evaluate and FindClosestPoint of the surface against a fresh surface on a copy of its record.
void ExpectAsFresh(kglNSurface& s, const char* what) {
    kglNSurface fresh;
    // Copy is used for the fresh surface so it holds the edited record without its kept state.
    fresh.Copy(s);
    for (double u : {-1.0, 0.0, 0.4, 1.0, 2.5})
        for (double v : {0.0, 0.3, 1.0}) {
            // Seven output slots of 3 doubles each make 21; every slot is filled and compared
            // bitwise.
            double a[21] = {}, b[21] = {};
            EXPECT_EQ(s.Evaluate(u, v, a, a + 3, a + 6, a + 9, a + 12, a + 15, a + 18),
                      fresh.Evaluate(u, v, b, b + 3, b + 6, b + 9, b + 12, b + 15, b + 18))
                << what << " at " << u << ", " << v;
            EXPECT_TRUE(Same(a, b, 21)) << what << " at " << u << ", " << v;
        }
    // Three targets, one far from the net, so the closest-point search is compared from several
    // starting distances.
    for (kglVector4 target : {kglVector4{1, 2, 3, 1}, kglVector4{2.5, 1, -1, 1}, kglVector4{-3, 6, 0, 1}}) {
        double a[3] = {}, b[3] = {};
        // The uv pair goes to a[0..1] and the distance to a[2], so 3 doubles are compared.
        EXPECT_EQ(s.FindClosestPoint(target, nullptr, 0, 1e-9, a, a + 2),
                  fresh.FindClosestPoint(target, nullptr, 0, 1e-9, b, b + 2))
            << what;
        EXPECT_TRUE(Same(a, b, 3)) << what << " for " << target.x << ", " << target.y << ", " << target.z;
    }
}

TEST(kglKeptState, SurfaceEvaluationAndKitFollowEveryEdit) {
    for (const SurfaceEdit& e : SurfaceEdits()) {
        // From a valid surface whose answer and kit surface are kept.
        kglNSurface s;
        SetHeavyBicubic(s);
        double p[3], uv[2];
        // Evaluate and FindClosestPoint before the edit leave both a kept answer and a kept kit
        // surface for the edit to replace.
        ASSERT_EQ(s.Evaluate(0.5, 0.5, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(s.FindClosestPoint({1, 2, 3, 1}, nullptr, 0, 1e-9, uv, nullptr), 1);
        e.edit(s);
        ExpectAsFresh(s, e.name);
        // From an invalid one whose answer is kept.
        kglNSurface bad;
        SetHeavyBicubic(bad);
        // Breaking the v knots makes the record invalid; the evaluation below keeps that failed
        // answer.
        bad.knv->U[5] = -1;
        ASSERT_EQ(bad.IsValid(), 0);
        ASSERT_EQ(bad.Evaluate(0.5, 0.5, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        e.edit(bad);
        ExpectAsFresh(bad, e.name);
    }
}

TEST(kglKeptState, SurfaceRecordsReplacedBehindTheSurfaceAreCheckedAgain) {
    kglNSurface s, moved;
    SetBicubic(s, false);
    SetBicubic(moved, false);
    moved.Transform(Moved(5));
    double uv[2], d = 0, dMoved = 0;
    ASSERT_EQ(s.FindClosestPoint({1, 2, 3, 1}, nullptr, 0, 1e-9, uv, &d), 1);
    ASSERT_EQ(moved.FindClosestPoint({1, 2, 3, 1}, nullptr, 0, 1e-9, uv, &dMoved), 1);
    // The moved surface must really answer a different distance, or the check below would pass
    // with a stale answer.
    ASSERT_NE(d, dMoved);
    // The kept kit surface was made on the old net; the new one is answered for.
    s.net = moved.net;
    double again = 0;
    ASSERT_EQ(s.FindClosestPoint({1, 2, 3, 1}, nullptr, 0, 1e-9, uv, &again), 1);
    // Exact equality is expected because both answers come from the same net and the same search.
    EXPECT_EQ(again, dMoved);
}

}  // namespace
