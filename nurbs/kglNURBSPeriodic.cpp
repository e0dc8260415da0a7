// kglNURBS periodic closing, reopening, domain extraction and filling from leaf descriptions.
//
// Closing wraps control points around both ends and extends the knots, so that the ordinary
// B-spline of the grown arrays runs smoothly once around over the explicit domain it sets.
#include <memory>
#include <vector>

#include "kits/gs/IwSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// Grows the knots by addKnots and then the points by addPoints; when the points cannot grow the
// knots go back to their old size.
bool Grow(kglFastMesh<double>& knots, uint32_t addKnots, kglFastMesh<kglVector4>& points,
          uint64_t newPointCount) {
    uint32_t oldKnots = knots.GetCount();
    if (newPointCount > UINT32_MAX || !knots.SetCount(oldKnots + addKnots, 0)) return false;
    if (!points.SetCount(uint32_t(newPointCount), 0)) {
        knots.SetCount(oldKnots, 0);
        return false;
    }
    return true;
}

// The knot steps of the closing of order o > 2 on the grown knot array V (K + b values, the
// first K holding the old knots U). The control points of each line are wrapped by copy(dst,
// src) in the same order. Answers the explicit domain: the means of meanCount knots.
template <class Copy>
void WrapOrderAbove2(double* V, uint32_t N, uint32_t o, bool tailFromLastStep, uint32_t meanCount,
                     double& start, double& end, Copy&& copyPoints) {
    const uint32_t K = N + o, f = o + 1, b = 2 * o + 2;
    double dFirst = V[o] - V[o - 1], dLast = V[N] - V[N - 1];
    for (uint32_t i = K; i-- > 0;) V[f + i] = V[i];
    copyPoints([&](auto&& copy) {
        for (uint32_t i = N; i-- > 0;) copy(f + i, i);
    });
    for (uint32_t j = f; j >= 1; j--) {
        double g = j == f ? dLast : V[N + j] - V[N + j - 1];
        V[o + j - 2] = V[o + j - 1] - g;
    }
    copyPoints([&](auto&& copy) {
        for (uint32_t j = f; j >= 1; j--) copy(j - 1, N + j - 1);
    });
    for (uint32_t i = 0; i + 1 < o; i++) V[i] = V[o - 1];
    for (uint32_t j = 0; j <= o; j++) {
        double g = j == 0 ? dFirst : V[f + o + j] - V[f + o + j - 1];
        V[f + N + j + 1] = V[f + N + j] + g;
    }
    copyPoints([&](auto&& copy) {
        for (uint32_t j = 0; j <= o; j++) copy(f + N + j, f + j);
    });
    double tail = V[N + b - 1] + (tailFromLastStep ? dLast : dFirst);
    for (uint32_t i = N + b; i < K + b; i++) V[i] = tail;
    if (dLast != 0)
        for (uint32_t i = 0; i < K + b; i++) V[i] = i;
    start = end = 0;
    for (uint32_t i = 0; i < meanCount; i++) {
        start += V[f + i];
        end += V[N + f + i];
    }
    start /= meanCount;
    end /= meanCount;
}

// The last two knots of an order-2 closing: one knot step past the old last knot.
void CloseOrder2Knots(kglFastMesh<double>& knots) {
    uint32_t K = knots.GetCount() - 1;  // the old count
    double c = knots[K - 1] + (knots[2] - knots[1]);
    knots[K - 1] = knots[K] = c;
}

}  // namespace

int kglNURBS::MakePeriodic(int direction) {
    if (bPrepared || !pPoints || !pUKnots) return 0;
    if (nVCount > 1 && pVKnots) return MakePeriodicSurface(direction);
    return MakePeriodicCurve();
}

int kglNURBS::MakePeriodicCurve() {
    uint32_t N = pPoints->GetCount(), o = nUOrder;
    if (N < o) {
        Reset();
        return 0;
    }
    if (o < 2) return 1;
    if (uint64_t(pUKnots->GetCount()) != uint64_t(N) + o) return 0;
    kglFastMesh<kglVector4>& P = *pPoints;
    if (o == 2) {
        if (!Grow(*pUKnots, 1, P, uint64_t(N) + 1)) return 0;
        CloseOrder2Knots(*pUKnots);
        P[N] = P[0];
        return 1;
    }
    uint32_t b = 2 * o + 2;
    if (!Grow(*pUKnots, b, P, uint64_t(N) + b)) return 0;
    WrapOrderAbove2(pUKnots->GetItems(), N, o, false, o, dUDomain[0], dUDomain[1], [&](auto&& steps) {
        steps([&](uint32_t dst, uint32_t src) { P[dst] = P[src]; });
    });
    return 1;
}

int kglNURBS::MakePeriodicSurface(int direction) {
    bool inU = direction == 0;
    uint32_t o = inU ? nUOrder : nVOrder;
    uint32_t N = inU ? nUCount : nVCount;
    kglFastMesh<double>& knots = inU ? *pUKnots : *pVKnots;
    if (o < 2) return 1;
    // The closing reads a knot step at each end and moves whole rows: the arrays must match.
    if (N < 1 || uint64_t(knots.GetCount()) != uint64_t(N) + o ||
        uint64_t(pPoints->GetCount()) != uint64_t(nUCount) * nVCount)
        return 0;
    uint32_t add = o == 2 ? 1 : 2 * o + 2;
    uint32_t oldStride = nUCount, rows = nVCount;
    uint64_t newCount = inU ? uint64_t(nUCount + uint64_t(add)) * nVCount
                            : uint64_t(nUCount) * (nVCount + uint64_t(add));
    if (!Grow(knots, add, *pPoints, newCount)) return 0;
    kglVector4* P = pPoints->GetItems();
    uint32_t stride = inU ? oldStride + add : oldStride;
    if (inU)  // rows move to the new stride, the last row first
        for (uint32_t r = rows; r-- > 0;)
            std::copy_backward(P + size_t(r) * oldStride, P + size_t(r + 1) * oldStride,
                               P + size_t(r) * stride + oldStride);
    // One copy step of a line: a point within each row (u), or a whole row (v).
    auto copyU = [&](uint32_t dst, uint32_t src) {
        for (uint32_t r = 0; r < rows; r++) P[size_t(r) * stride + dst] = P[size_t(r) * stride + src];
    };
    auto copyV = [&](uint32_t dst, uint32_t src) {
        std::copy_n(P + size_t(src) * stride, stride, P + size_t(dst) * stride);
    };
    if (o == 2) {
        CloseOrder2Knots(knots);
        inU ? copyU(N, 0) : copyV(N, 0);
    } else {
        double* domain = inU ? dUDomain : dVDomain;
        WrapOrderAbove2(knots.GetItems(), N, o, true, inU ? o : o + 1, domain[0], domain[1],
                        [&](auto&& steps) {
                            if (inU)
                                steps(copyU);
                            else
                                steps(copyV);
                        });
    }
    (inU ? nUCount : nVCount) += add;
    return 1;
}

int kglNURBS::Unwrap(int direction, double a, double b) {
    if (nVCount <= 1 || !pVKnots || direction != 0 || nUOrder <= 1) return 1;
    if (bPrepared || !pPoints || !pUKnots) return 0;
    uint32_t o = nUOrder, K = pUKnots->GetCount(), n = nUCount, rows = nVCount;
    if (uint64_t(K) != uint64_t(n) + o || uint64_t(pPoints->GetCount()) < uint64_t(n) * rows) return 0;
    kglFastMesh<double>& U = *pUKnots;
    kglVector4* P = pPoints->GetItems();
    // Each row keeps `keep` points from `lead` on, compacted to the new stride.
    auto keepColumns = [&](uint32_t lead, uint32_t keep) {
        for (uint32_t r = 0; r < rows; r++)
            std::copy_n(P + size_t(r) * n + lead, keep, P + size_t(r) * keep);
        pPoints->SetCount(keep * rows, 0);
        nUCount = keep;
    };
    if (o == 2) {
        if (n < 3) return 0;
        U[K - 2] = U[K - 3];
        U.SetCount(K - 1, 0);
        keepColumns(0, n - 1);
        return 1;
    }
    uint32_t i = o;
    while (i < K - 1 && !(a < U[i + 1])) i++;
    if (i >= K - 1) return 0;
    uint32_t lead = std::max<uint32_t>(i - (o - 1), 1);
    uint32_t j = K - o;
    while (j >= 1 && !(b > U[j])) j--;
    if (j < 1) return 0;
    uint32_t tail = K - j - o, drop = lead + tail;
    // What is left must still carry a curve of this order.
    if (drop >= n || n - drop < o) return 0;
    uint32_t keep = n - drop, K2 = K - drop;
    std::copy_n(U.GetItems() + lead, K2, U.GetItems());
    U.SetCount(K2, 0);
    for (uint32_t k = 0; k + 1 < o; k++) {
        U[k] = U[o - 1];
        U[K2 - 1 - k] = U[K2 - o];
    }
    keepColumns(lead, keep);
    return 1;
}

int kglNURBS::ExtractDomain(double u0, double u1, double v0, double v1) {
    if (bPrepared || IsEmpty() || !pUKnots || pUKnots->GetCount() == 0) return 0;
    int done = pVKnots && nVCount > 1 ? ExtractSurfaceDomain(u0, u1, v0, v1) : ExtractCurveDomain(u0, u1);
    if (!done) return 0;
    dUDomain[0] = dUDomain[1] = dVDomain[0] = dVDomain[1] = 0;
    return 1;
}

int kglNURBS::ExtractCurveDomain(double a, double b) {
    if (b < a) std::swap(a, b);
    if (a == b) GetUDomain(&a, &b);
    IwBSplineCurve* raw = nullptr;
    if (!kglNurbsToIwCurve(this, &raw)) return 0;
    std::unique_ptr<IwBSplineCurve> curve(raw);
    curve->Trim(IwExtent1d(a, b));
    int order = int(nUOrder);
    if (!kglNurbsFromIwCurve(curve.get(), pPoints, pUKnots, &order)) return 0;
    nUOrder = uint32_t(order);
    return 1;
}

int kglNURBS::ExtractSurfaceDomain(double u0, double u1, double v0, double v1) {
    if (u1 < u0) std::swap(u0, u1);
    if (v1 < v0) std::swap(v0, v1);
    const kglFastMesh<double>& U = *pUKnots;
    const kglFastMesh<double>& V = *pVKnots;
    if (V.GetCount() == 0) return 0;
    u0 = std::clamp(u0, U[0], U[U.GetCount() - 1]);
    u1 = std::clamp(u1, U[0], U[U.GetCount() - 1]);
    v0 = std::clamp(v0, V[0], V[V.GetCount() - 1]);
    v1 = std::clamp(v1, V[0], V[V.GetCount() - 1]);
    if (u0 != u1) SetUDomain(u0, u1);
    if (v0 != v1) SetVDomain(v0, v1);
    IwBSplineSurface* raw = nullptr;
    if (!kglNurbsToIwSurface(this, &raw)) return 0;
    std::unique_ptr<IwBSplineSurface> surface(raw);
    int uOrder = int(nUOrder), vOrder = int(nVOrder), vCount = int(nVCount);
    if (!kglNurbsFromIwSurface(surface.get(), pPoints, pUKnots, &uOrder, &vCount, pVKnots, &vOrder))
        return 0;
    nUOrder = uint32_t(uOrder);
    nVOrder = uint32_t(vOrder);
    nVCount = uint32_t(vCount);
    nUCount = nVCount ? pPoints->GetCount() / nVCount : 0;
    return 1;
}

int kglNURBS::SetFromSurfDesc(kglLKLD_NurbsSurfDesc* desc, int attach) {
    int periodic = desc->nFlags & (NURBS_DESC_PERIODIC_U | NURBS_DESC_PERIODIC_V);
    if (attach && !periodic)
        return Attach(&desc->mshPoints, &desc->mshKnotsU, uint32_t(desc->nOrderU), desc->nPointsV,
                      &desc->mshKnotsV, uint32_t(desc->nOrderV));
    // Set reads u count x v count points and count + order knots: descriptions whose arrays
    // are shorter are refused instead of being read past their ends.
    if (uint64_t(desc->mshPoints.GetCount()) < uint64_t(desc->nPointsU) * desc->nPointsV ||
        uint64_t(desc->mshKnotsU.GetCount()) < uint64_t(desc->nPointsU) + uint32_t(desc->nOrderU) ||
        uint64_t(desc->mshKnotsV.GetCount()) < uint64_t(desc->nPointsV) + uint32_t(desc->nOrderV))
        return 0;
    int result = Set(desc->mshPoints.GetItems(), desc->mshKnotsU.GetItems(), uint32_t(desc->nOrderU),
                     desc->nPointsU, desc->nPointsV, desc->mshKnotsV.GetItems(), uint32_t(desc->nOrderV));
    if (desc->nFlags & NURBS_DESC_PERIODIC_U) MakePeriodic(0);
    if (desc->nFlags & NURBS_DESC_PERIODIC_V) MakePeriodic(1);
    return result;
}

int kglNURBS::SetFromCurveDesc(kglLKLD_NurbsCurveDesc* desc, int attach) {
    bool periodic = desc->nFlags & NURBS_DESC_PERIODIC;
    if (attach && !periodic)
        return Attach(&desc->mshPoints, &desc->mshKnots, uint32_t(desc->nOrder), 1, nullptr, 0);
    uint32_t n = desc->mshPoints.GetCount();
    if (uint64_t(desc->mshKnots.GetCount()) < uint64_t(n) + uint32_t(desc->nOrder)) return 0;
    int result = Set(desc->mshPoints.GetItems(), desc->mshKnots.GetItems(), uint32_t(desc->nOrder), n,
                     1, nullptr, 0);
    if (periodic) {
        MakePeriodic(0);
        double a, b;
        GetUDomain(&a, &b);
        ExtractDomain(a, b, 0, 0);
    }
    return result;
}
