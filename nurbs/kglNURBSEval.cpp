// kglNURBS basis functions, span search, preparation and point evaluation. Evaluation is built
// for many samples along rising parameters: span hints carry over between calls and only the
// order non-zero basis values are computed, into scratch arrays of the record.
#include <algorithm>
#include <cmath>

#include "nurbs/kglNURBS.h"

namespace {

// Rows n = 2 .. 7 of Pascal's triangle.
constexpr double kBinomialRows[6][8] = {
    {1, 2, 1},
    {1, 3, 3, 1},
    {1, 4, 6, 4, 1},
    {1, 5, 10, 10, 5, 1},
    {1, 6, 15, 20, 15, 6, 1},
    {1, 7, 21, 35, 35, 21, 7, 1},
};
// Binomial reads the table for n = 2 .. 7 and computes every larger n.
constexpr uint32_t kBinomialRowCount = 6;

}  // namespace

// Cox–de Boor triangle: fills N[0..p] with the p+1 basis values that are non-zero at t in knot
// interval span, reusing N in place. Example: p = 1, knots {0,0,1,1}, span 1, t = 0.25 gives left
// 0.25 and right 0.75, so N = {0.75, 0.25}. It needs span >= p, span + p inside knots and p <
// KGL_NURBS_MAX_ORDER, which the Prepare checks and SafeSpan provide.
void kglNURBS::ComputeBasis(uint32_t span, double t, uint32_t p, const double* knots, double* N) {
    double left[KGL_NURBS_MAX_ORDER], right[KGL_NURBS_MAX_ORDER];
    N[0] = 1.0;
    for (uint32_t j = 1; j <= p; j++) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (uint32_t r = 0; r < j; r++) {
            // The denominator is the width of a knot interval that covers the span, so it is
            // positive whenever knots[span] < knots[span+1].
            double temp = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

// Recursive Cox–de Boor value of basis i with order k (degree k-1) over all knots. Terms over
// intervals narrower than 1e-7 are dropped, taking 0/0 as 0. Recursion doubles per order, so it
// suits single queries, not sampling.
double kglNURBS::BasisFunction(uint32_t i, uint32_t k, double t, const double* knots,
                               uint32_t knotCount) {
    // For the last basis function, t at or past the final knot answers 1, so the closed right end
    // of a clamped curve is not 0.
    if (knotCount == i + k + 1 && knots[knotCount - 1] <= t) return 1.0;
    // Half-open interval: t on knots[i+1] belongs to the next basis.
    if (k == 1) return knots[i] <= t && t < knots[i + 1] ? 1.0 : 0.0;
    double a = 0, b = 0;
    double d1 = knots[i + k - 1] - knots[i];
    if (std::fabs(d1) > 1e-7) a = (t - knots[i]) / d1 * BasisFunction(i, k - 1, t, knots, knotCount);
    double d2 = knots[i + k] - knots[i + 1];
    if (std::fabs(d2) > 1e-7)
        b = (knots[i + k] - t) / d2 * BasisFunction(i + 1, k - 1, t, knots, knotCount);
    return a + b;
}

// C(n, k). Larger n divides (k+1)·…·n by (n-k)!, e.g. C(8,3) = 4·5·6·7·8 / 120 = 56.
double kglNURBS::Binomial(uint32_t k, uint32_t n) {
    if (n < 2) return 1.0;
    if (n < kBinomialRowCount + 2) return kBinomialRows[n - 2][k];
    double r = 1.0;
    for (uint32_t f = k + 1; f <= n; f++) r *= f;
    for (uint32_t d = 1; d <= n - k; d++) r /= d;
    return r;
}

// count is the control point count, so span count-1 is the last one. The search only moves upward
// from start, so a hint past t's span comes back as is. Example with knots {0,0,0,1,2,2,2} and
// count 4: t = 0.5 from start 2 gives 2, and t = 1.5 meets the early return and gives 3.
uint32_t kglNURBS::FindSpan(uint32_t start, double t, const double* knots, uint32_t count) {
    if (knots[count - 1] - 1e-7 <= t) return count - 1;
    uint32_t i = start;
    while (i < count && knots[i + 1] <= t) i++;
    return i;
}

// Each GetItems here is matched by the ReleaseItems below when preparation fails, or later by
// Unprepare.
void kglNURBS::Prepare() {
    if (bPrepared || !pPoints || !pUKnots) return;
    pPoints->GetItems();
    pUKnots->GetItems();
    // A count below 2 in either direction makes the record a curve.
    if (nUCount < 2 || nVCount < 2)
        PrepareCurve();
    else
        PrepareSurface();
    if (!bPrepared) {
        pPoints->ReleaseItems();
        pUKnots->ReleaseItems();
    }
}

void kglNURBS::PrepareCurve() {
    uint32_t n = pPoints->GetCount(), knots = pUKnots->GetCount();
    // Orders above the scratch arrays are refused here, so evaluation never writes past them.
    if (n < nUOrder || nUOrder > KGL_NURBS_MAX_ORDER || uint64_t(knots) != uint64_t(n) + nUOrder ||
        knots == 0 || nUSegments == 0)
        return;
    if (nUOrder >= 2) DomainOf(dUDomain, pUKnots, nUOrder, dU0, dU1);
    if (nUOrder == 2) {
        // Steps fall on the polyline's vertices: the next multiple of the segment count.
        uint32_t a = n - 1;
        // This is the smallest multiple of a above the current count. For example, 10 steps over 5
        // points (a = 4) become 12, and 8 steps also become 12.
        nCurveSteps = a * ((nCurveSteps + a) / a);
        // Maps the domain onto 0 .. n-1, so the integer part of a scaled parameter indexes a
        // polyline leg. For example, domain [0,2] over 5 points gives a scale of 2.
        dPolylineScale = a / (dU1 - dU0);
    }
    dUStep = (dU1 - dU0) / nCurveSteps;
    bPrepared = 1;
}

void kglNURBS::PrepareSurface() {
    uint32_t uKnots = pUKnots->GetCount(), vKnots = pVKnots ? pVKnots->GetCount() : 0;
    // Sums and the grid product are compared in 64 bits so large counts cannot wrap past the
    // checks.
    if (!pVKnots || uint64_t(pPoints->GetCount()) < uint64_t(nUCount) * nVCount ||
        nUCount < nUOrder || nVCount < nVOrder || nUOrder > KGL_NURBS_MAX_ORDER ||
        nVOrder > KGL_NURBS_MAX_ORDER || uint64_t(uKnots) != uint64_t(nUCount) + nUOrder ||
        uint64_t(vKnots) != uint64_t(nVCount) + nVOrder || nUSegments == 0 || nVSegments == 0)
        return;
    // V knots are taken only for surfaces, which is why Unprepare releases them only then.
    pVKnots->GetItems();
    DomainOf(dUDomain, pUKnots, nUOrder, dU0, dU1);
    DomainOf(dVDomain, pVKnots, nVOrder, dV0, dV1);
    dUStep = (dU1 - dU0) / nUSegments;
    dUIsoStep = (dU1 - dU0) / nCurveSteps;
    // The negated test also catches a NaN step from an empty domain, as well as tiny or negative
    // steps.
    if (!(dUIsoStep >= 1e-6)) dUIsoStep = 1;
    dVStep = (dV1 - dV0) / nVSegments;
    dVIsoStep = (dV1 - dV0) / nCurveSteps;
    if (!(dVIsoStep >= 1e-6)) dVIsoStep = 1;
    bPrepared = 1;
}

void kglNURBS::Unprepare() {
    if (!bPrepared) return;
    pPoints->ReleaseItems();
    pUKnots->ReleaseItems();
    if (IsSurface() && pVKnots) pVKnots->ReleaseItems();
    bPrepared = 0;
}

namespace {

// The span to evaluate in: FindSpan's answer kept within the spans that have order points, so
// a domain outside the knots or falling knots never index outside the arrays.
uint32_t SafeSpan(uint32_t span, uint32_t order, uint32_t count) {
    // Keeps span - (order-1) >= 0 and span <= count-1, so the window of order points stays in the
    // array. For example, order 4 and count 6 give a span of 3 .. 5.
    return std::clamp(span, order - 1, count - 1);
}

}  // namespace

int kglNURBS::EvaluateCurve(uint32_t* hint, double t, kglVector4* out) {
    // A NaN would index the polyline and defeat the span search; nothing is read for it.
    if (!bPrepared || std::isnan(t)) return 0;
    t = std::clamp(t, dU0, dU1);
    const kglVector4* P = pPoints->GetItems();
    uint32_t n = pPoints->GetCount();
    // Order 2 is interpolated along the polyline through the points, without knots or weights. For
    // example, 5 points over domain [0,2] with t = 0.75 give s = 1.5, so the result is the
    // midpoint of P[1] and P[2] and the hint is set to 1.
    if (nUOrder == 2) {
        uint32_t last = n - 1;
        double s = (t - dU0) * dPolylineScale;
        // Written negated so that s on or past the last vertex returns that vertex instead of
        // reading P[last+1].
        if (!(s < last)) {
            *hint = last;
            *out = P[last];
            return 1;
        }
        uint32_t i = uint32_t(s);
        *hint = i;
        *out = P[i] + (s - i) * (P[i + 1] - P[i]);
        out->w = 1.0;
        return 1;
    }
    *out = {0, 0, 0, 1};
    const double* U = pUKnots->GetItems();
    // At exactly the last knot the curve ends on the last control point's coordinates, and w stays
    // 1.
    if (t == U[pUKnots->GetCount() - 1]) {
        out->x = P[n - 1].x;
        out->y = P[n - 1].y;
        out->z = P[n - 1].z;
        return 1;
    }
    uint32_t span = SafeSpan(FindSpan(*hint, t, U, n), nUOrder, n);
    *hint = span;
    uint32_t p = nUOrder - 1;
    ComputeBasis(span, t, p, U, rgUBasis);
    const kglVector4* Q = P + (span - p);
    double W = 1.0;
    // With weights the point is Σ N_j·w_j·P_j / Σ N_j·w_j. Results are Cartesian, with w left at
    // 1.
    if (bRational) {
        W = 0;
        for (uint32_t j = 0; j <= p; j++) W += rgUBasis[j] * Q[j].w;
    }
    double x = 0, y = 0, z = 0;
    for (uint32_t j = 0; j <= p; j++) {
        double c = bRational ? rgUBasis[j] * Q[j].w / W : rgUBasis[j];
        x += c * Q[j].x;
        y += c * Q[j].y;
        z += c * Q[j].z;
    }
    out->x = x;
    out->y = y;
    out->z = z;
    return 1;
}

// Tensor-product evaluation. Points are stored row by row with u fastest, at index v·nUCount + u.
// Spans use the per-direction counts, and the hints carry between calls as in EvaluateCurve.
int kglNURBS::EvaluateSurface(uint32_t* uHint, uint32_t* vHint, double u, double v, kglVector4* out) {
    if (!bPrepared || std::isnan(u) || std::isnan(v)) return 0;
    *out = {0, 0, 0, 1};
    u = std::clamp(u, dU0, dU1);
    v = std::clamp(v, dV0, dV1);
    const double* UK = pUKnots->GetItems();
    const double* VK = pVKnots->GetItems();
    uint32_t su = SafeSpan(FindSpan(*uHint, u, UK, nUCount), nUOrder, nUCount);
    uint32_t sv = SafeSpan(FindSpan(*vHint, v, VK, nVCount), nVOrder, nVCount);
    *uHint = su;
    *vHint = sv;
    uint32_t p = nUOrder - 1, q = nVOrder - 1;
    ComputeBasis(su, u, p, UK, rgUBasis);
    ComputeBasis(sv, v, q, VK, rgVBasis);
    const kglVector4* P = pPoints->GetItems();
    double W = 1.0;
    if (bRational) {
        W = 0;
        for (uint32_t b = 0; b <= q; b++) {
            // The window starts at column su-p of row sv-q+b. For example, p = q = 1, su = 2 and
            // sv = 3 read columns 1..2 of rows 2 and 3.
            const kglVector4* row = P + size_t(sv - q + b) * nUCount + (su - p);
            for (uint32_t a = 0; a <= p; a++) W += rgUBasis[a] * rgVBasis[b] * row[a].w;
        }
    }
    double x = 0, y = 0, z = 0;
    for (uint32_t b = 0; b <= q; b++) {
        const kglVector4* row = P + size_t(sv - q + b) * nUCount + (su - p);
        for (uint32_t a = 0; a <= p; a++) {
            double c = rgUBasis[a] * rgVBasis[b];
            if (bRational) c *= row[a].w / W;
            x += c * row[a].x;
            y += c * row[a].y;
            z += c * row[a].z;
        }
    }
    out->x = x;
    out->y = y;
    out->z = z;
    return 1;
}

int kglNURBS::EvaluateSurfacePoint(double u, double v, kglVector4* out) {
    if (!bPrepared) return 0;
    // Fresh hints at the first valid span let the upward search find any parameter, independent of
    // earlier calls.
    uint32_t uh = nUOrder - 1, vh = nVOrder - 1;
    return EvaluateSurface(&uh, &vh, u, v, out);
}

int kglNURBS::EvaluateCurvePoint(double t, kglVector4* out) {
    if (!bPrepared) return 0;
    uint32_t h = nUOrder - 1;
    return EvaluateCurve(&h, t, out);
}
