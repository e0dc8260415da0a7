// kglNURBS curves through points: interpolation, interpolation at parameters with end tangents,
// fits with estimated end derivatives and the closed uniform cubic. The fits run on a kglNCurve
// and are copied back; duplicate points are dropped first, and input that collapses to one
// point gives a cubic collapsed onto it.
#include "nurbs/kglNURBSInterpolate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"

namespace {

constexpr double kSamePoint = 1e-7;

bool Same(const kglVector4& a, const kglVector4& b) {
    return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint &&
           std::fabs(a.z - b.z) <= kSamePoint;
}

// The end-mode and parametrisation selectors the fits know: 1, 2, and 0 for anything else.
int Selector(int value) {
    return value == 1 || value == 2 ? value : 0;
}

// The cubic of four equal control points at the first input point (weight 1).
int SetCollapsed(kglNURBS& c, const kglVector4& first) {
    if (!c.Set(nullptr, nullptr, 4, 4, 1, nullptr, 0)) return 0;
    kglVector4 q = first;
    q.w = 1;
    std::fill(c.GetPoints()->begin(), c.GetPoints()->end(), q);
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::copy(knots, knots + 8, c.GetUKnots()->begin());
    return 1;
}

// Resets the record, drops repeated points (and their parameters when given) and runs the fit
// on what is left; the fit's curve replaces the record.
int FitThrough(kglNURBS& c, const kglVector4* points, uint32_t count, kglFastMesh<double>* params,
               const std::function<int(kglNCurve&, const kglVector4*, uint32_t, kglFastMesh<double>*)>& fit) {
    c.Reset();
    if (!points || count == 0) return 0;
    if (params && params->GetCount() != count) return 0;
    kglFastMesh<kglVector4> taken;
    kglFastMesh<double> takenParams;
    for (uint32_t i = 0; i < count; i++) {
        if (i > 0 && Same(points[i], points[i - 1])) continue;
        kglVector4 q = points[i];
        q.w = 1;
        if (!taken.Append(q) || (params && !takenParams.Append((*params)[i]))) return 0;
    }
    if (taken.GetCount() < 2) return SetCollapsed(c, points[0]);
    kglNCurve curve;
    if (!fit(curve, taken.GetItems(), taken.GetCount(), params ? &takenParams : nullptr)) return 0;
    return curve.ToNURBS(&c);
}

// 0, 0, 0, 0, 1, 2, ..., count - 3 four times: clamped uniform knots of a cubic.
void SetUniformCubicKnots(kglNURBS& c, uint32_t count) {
    double* U = c.GetUKnots()->GetItems();
    std::fill(U, U + 4, 0.0);
    for (uint32_t i = 1; i + 3 < count; i++) U[i + 3] = i;
    std::fill(U + count, U + count + 4, double(count - 3));
}

}  // namespace

int kglNURBS::InterpolatePoints(const kglVector4* points, uint32_t count, int endMode) {
    return FitThrough(*this, points, count, nullptr,
                      [&](kglNCurve& c, const kglVector4* q, uint32_t n, kglFastMesh<double>*) {
                          return c.FitInterpolate(q, int(n), Selector(endMode));
                      });
}

int kglNURBS::InterpolatePointsParams(const kglVector4* points, uint32_t count, kglFastMesh<double>* params,
                                      kglVector4* startTangent, kglVector4* endTangent, int est0, int estN) {
    if (!params) {
        Reset();
        return 0;
    }
    return FitThrough(*this, points, count, params,
                      [&](kglNCurve& c, const kglVector4* q, uint32_t n, kglFastMesh<double>* u) {
                          return c.FitSplineParams(q, n, u, startTangent, endTangent, est0, estN);
                      });
}

int kglNURBS::ApproximatePoints(const kglVector4* points, uint32_t count, int parametrisation, int flag) {
    return FitThrough(*this, points, count, nullptr,
                      [&](kglNCurve& c, const kglVector4* q, uint32_t n, kglFastMesh<double>*) {
                          return c.FitPoints(&q->x, sizeof(kglVector4), n, Selector(parametrisation), flag ? 1 : 0);
                      });
}

int kglNURBS::FitPoints(const kglVector4* points, uint32_t count, kglVector4* startTangent, kglVector4* endTangent,
                        int est0, int estN, int parametrisation, double scale) {
    return FitThrough(*this, points, count, nullptr,
                      [&](kglNCurve& c, const kglVector4* q, uint32_t n, kglFastMesh<double>*) {
                          return c.FitSpline(q, n, startTangent, endTangent, est0, estN, Selector(parametrisation),
                                             scale);
                      });
}

int kglNURBS::InterpolateClosed(const kglVector4* points, uint32_t count) {
    Reset();
    if (!points || count == 0) return 0;
    if (count < 4) return SetCollapsed(*this, points[0]);
    if (!Set(nullptr, nullptr, 4, count, 1, nullptr, 0)) return 0;
    // Each point is where the closed uniform cubic passes: a sixth of each neighbouring control
    // point and two thirds of its own.
    if (!kglSolveCyclicTridiagonal(count, 1 / 6.0, 2 / 3.0, 1 / 6.0, points, GetPoints()->GetItems())) {
        Reset();
        return 0;
    }
    SetUniformCubicKnots(*this, count);
    return 1;
}

int kglNURBS::SetCubicControlPoints(const kglVector4* points, uint32_t count) {
    Reset();
    if (!points || count == 0 || !Set(nullptr, nullptr, 4, std::max(count, 4u), 1, nullptr, 0)) return 0;
    kglVector4* P = GetPoints()->GetItems();
    for (uint32_t i = 0; i < GetPoints()->GetCount(); i++) {
        P[i] = points[std::min(i, count - 1)];
        P[i].w = 1;
    }
    SetUniformCubicKnots(*this, GetPoints()->GetCount());
    return 1;
}

int kglSolve3x3(double a[3][3], kglVector4 b[3]) {
    for (int k = 0; k < 3; k++) {
        if (!std::isfinite(a[k][k]) || a[k][k] == 0) return 0;
        for (int i = k + 1; i < 3; i++) {
            const double f = a[i][k] / a[k][k];
            for (int j = k; j < 3; j++) a[i][j] -= f * a[k][j];
            b[i].x -= f * b[k].x, b[i].y -= f * b[k].y, b[i].z -= f * b[k].z;
        }
    }
    for (int k = 2; k >= 0; k--) {
        for (int j = k + 1; j < 3; j++) b[k].x -= a[k][j] * b[j].x, b[k].y -= a[k][j] * b[j].y, b[k].z -= a[k][j] * b[j].z;
        b[k].x /= a[k][k], b[k].y /= a[k][k], b[k].z /= a[k][k];
    }
    return 1;
}

int kglSolveCyclicTridiagonal(uint32_t n, double lower, double diag, double upper, const kglVector4* rhs,
                              kglVector4* x) {
    if (n < 4 || !rhs || !x) return 0;
    auto axpy = [](double f, const kglVector4& a, kglVector4& y) { y.x -= f * a.x, y.y -= f * a.y, y.z -= f * a.z; };
    // Rows 0 .. n-4 reduced to D[i] x[i] + upper x[i+1] + F[i] x[n-1] = R[i]; the last row
    // collects G on the unknown being eliminated, S on x[n-2] and L on x[n-1].
    std::vector<double> D(n), F(n);
    std::vector<kglVector4> R(rhs, rhs + n);
    D[0] = diag;
    F[0] = lower;
    double G = upper, S = lower, L = diag;
    kglVector4 last = rhs[n - 1];
    for (uint32_t i = 0; i + 4 <= n; i++) {
        if (D[i] == 0) return 0;
        const double f = lower / D[i], g = G / D[i];
        D[i + 1] = diag - f * upper;
        F[i + 1] = -f * F[i];
        axpy(f, R[i], R[i + 1]);
        G = -g * upper;
        L -= g * F[i];
        axpy(g, R[i], last);
    }
    // Row n-2 still holds lower x[n-3] + diag x[n-2] + upper x[n-1]; the corner of row n-3 that
    // reaches x[n-1] is its fill-in F.
    const uint32_t k = n - 3;
    double block[3][3] = {{D[k], upper, F[k]}, {lower, diag, upper}, {G, S, L}};
    kglVector4 b[3] = {R[k], R[n - 2], last};
    if (!kglSolve3x3(block, b)) return 0;
    x[n - 3] = b[0], x[n - 2] = b[1], x[n - 1] = b[2];
    for (uint32_t i = n - 3; i-- > 0;) {
        kglVector4 v = R[i];
        axpy(upper, x[i + 1], v);
        axpy(F[i], x[n - 1], v);
        x[i] = {v.x / D[i], v.y / D[i], v.z / D[i], 1.0};
    }
    for (uint32_t i = n - 3; i < n; i++) x[i].w = 1.0;
    return 1;
}
