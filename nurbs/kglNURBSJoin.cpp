// Joining one curve to the end of another, reversal of curves and surfaces, and the rational
// test of kglNURBS.
#include <algorithm>
#include <vector>

#include "nurbs/kglNURBS.h"

int kglNURBS::AppendCurve(const kglNURBS& other) {
    if (!other.pPoints || !other.pUKnots) return 1;
    if (nVCount > 1 || pVKnots || other.nVCount > 1 || other.pVKnots) return 0;
    if (other.pPoints->GetCount() == 0) return 1;
    if (!pPoints || pPoints->GetCount() == 0) return Copy(other);

    // Both curves are brought to the higher order; a copy of the other is raised, never the
    // other itself.
    if (nUOrder < other.nUOrder) ElevateDegree(int(other.nUOrder - nUOrder));
    kglNURBS raised;
    const kglNURBS* tail = &other;
    if (other.nUOrder < nUOrder) {
        if (!raised.Copy(other)) return 0;
        raised.ElevateDegree(int(nUOrder - other.nUOrder));
        tail = &raised;
    }
    if (tail->nUOrder != nUOrder || !IsConsistentCurve() || !tail->IsConsistentCurve()) return 0;

    const uint32_t o = nUOrder, N1 = pPoints->GetCount(), K1 = pUKnots->GetCount();
    const uint32_t N2 = tail->pPoints->GetCount(), K2 = tail->pUKnots->GetCount();
    // The other's first point is taken to coincide with this curve's last one.
    std::vector<kglVector4> P(pPoints->begin(), pPoints->end());
    P.insert(P.end(), tail->pPoints->begin() + 1, tail->pPoints->end());
    // The joint keeps multiplicity o − 1: a joint of positional continuity.
    const double* V = tail->pUKnots->GetItems();
    const double last = pUKnots->GetItems()[K1 - 1];
    std::vector<double> U(pUKnots->begin(), pUKnots->end() - 1);
    for (uint32_t i = o; i < K2; i++) U.push_back(V[i] - V[0] + last);

    if (!pPoints->SetCount(N1 + N2 - 1, 0)) return 0;
    if (!pUKnots->SetCount(uint32_t(U.size()), 0)) {
        pPoints->SetCount(N1, 0);
        return 0;
    }
    std::copy(P.begin(), P.end(), pPoints->GetItems());
    std::copy(U.begin(), U.end(), pUKnots->GetItems());
    return 1;
}

int kglNURBS::Reverse(int) {
    if (!pPoints || !pUKnots || pVKnots) return 0;
    const uint32_t K = pUKnots->GetCount();
    if (K <= 1) return 1;
    std::reverse(pPoints->begin(), pPoints->end());
    // The reversed knots start at 0: running sums of the knot steps taken from the end.
    std::vector<double> U(pUKnots->begin(), pUKnots->end());
    double* R = pUKnots->GetItems();
    R[0] = 0;
    for (uint32_t i = 1; i < K; i++) R[i] = R[i - 1] + (U[K - i] - U[K - 1 - i]);
    return 1;
}

int kglNURBS::ReverseSurface(int direction) {
    if (!pUKnots || !pVKnots || !pPoints) return 0;
    if (pPoints->GetCount() < uint64_t(nUCount) * nVCount) return 0;
    kglVector4* P = pPoints->GetItems();
    kglFastMesh<double>* knots = direction ? pVKnots : pUKnots;
    if (direction) {
        for (uint32_t i = 0; i < nUCount; i++)
            for (uint32_t lo = 0, hi = nVCount - 1; lo < hi && hi < nVCount; lo++, hi--)
                std::swap(P[i + size_t(lo) * nUCount], P[i + size_t(hi) * nUCount]);
    } else {
        for (uint32_t j = 0; j < nVCount; j++)
            std::reverse(P + size_t(j) * nUCount, P + size_t(j + 1) * nUCount);
    }
    // Mirrored within their range, which stays where it was.
    if (knots->GetCount() == 0) return 1;
    std::vector<double> V(knots->begin(), knots->end());
    const size_t last = V.size() - 1;
    for (size_t i = 0; i <= last; i++) knots->GetItems()[i] = V[0] + V[last] - V[last - i];
    return 1;
}

int kglNURBS::IsRational() {
    if (!pPoints) return 0;
    return std::any_of(pPoints->begin(), pPoints->end(), [](const kglVector4& p) { return p.w != 1.0; });
}
