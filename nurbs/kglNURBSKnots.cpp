// Knot tools of kglNURBS: insertion of one value and of a list, removal within a tolerance,
// knot queries and rewrites of a curve's knot values. Points are combined in homogeneous form.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kglMem.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBSHomogeneous.h"

namespace {

constexpr double kKnotTolerance = 1e-7;

// Replaces the array's items by the vector's; false (array unchanged) when it cannot grow.
template <class T>
bool Replace(kglFastMesh<T>& array, const std::vector<T>& items) {
    if (!array.SetCount(uint32_t(items.size()), 0)) return false;
    std::copy(items.begin(), items.end(), array.GetItems());
    return true;
}

// The knots equal to U[index] within the tolerance just below it are snapped to its value; the
// answer is the length of the run ending at index.
int SnapRunBelow(double* U, uint32_t index) {
    int s = 1;
    for (uint32_t d = index; d-- > 0 && std::fabs(U[d] - U[index]) < kKnotTolerance; s++) U[d] = U[index];
    return s;
}

}  // namespace

int kglNURBS::KnotMultiplicity(double value, int direction) {
    kglFastMesh<double>* knots = direction == 1 ? pVKnots : pUKnots;
    if (!knots) return 0;
    int n = 0;
    for (double k : *knots) n += std::fabs(k - value) < kKnotTolerance;
    return n;
}

int kglNURBS::HasSimpleInnerKnots() {
    if (!pUKnots) return 1;
    const double* U = pUKnots->GetItems();
    int64_t K = pUKnots->GetCount(), o = nUOrder;
    for (int64_t i = o + 1; i < K - o; i++)
        if (U[i] - U[i - 1] < kKnotTolerance) return 0;
    return 1;
}

void kglNURBS::MakeUniformKnots() {
    if (!pUKnots || pVKnots || !pPoints) return;
    uint32_t o = nUOrder, c = std::max(pPoints->GetCount(), o);
    if (!pUKnots->SetCount(c + o, 0)) return;
    double* U = pUKnots->GetItems();
    for (uint32_t i = 0; i < c + o; i++) U[i] = i < o ? 0 : i < c ? double(i - o + 1) : double(c - o + 1);
}

void kglNURBS::ReparametrizeKnots(double a, double b) {
    if (!pUKnots || pVKnots) return;
    kglRemapValues(pUKnots->GetItems(), int(pUKnots->GetCount()), a, b);
}

bool kglNURBS::IsConsistentCurve() const {
    return pPoints && pUKnots && nUOrder >= 1 && pPoints->GetCount() >= nUOrder &&
           uint64_t(pUKnots->GetCount()) == uint64_t(pPoints->GetCount()) + nUOrder;
}

int kglNURBS::InsertKnot(double x, int r, uint32_t) {
    if (!pPoints || !pUKnots) return 0;
    if (pVKnots) return 1;
    // The temporary of the insertion holds one point per order; records the evaluation cannot
    // support, values outside the knot domain (NaN included) and inconsistent arrays are refused.
    if (nUOrder > KGL_NURBS_MAX_ORDER || !IsConsistentCurve()) return 0;
    const int N = int(pPoints->GetCount()), p = int(nUOrder) - 1, K = N + p + 1;
    const double* U = pUKnots->GetItems();
    if (!(x >= U[p] && x <= U[N])) return 0;
    // A value at the domain end belongs to the last span, as everywhere in insertion.
    const int k = std::min(int(FindSpan(uint32_t(p), x, U, uint32_t(K))), N - 1);
    const int s = KnotMultiplicity(x, 0);
    if (r + s > p) r = p - s;
    if (r < 1) return 1;

    const kglVector4* P = pPoints->GetItems();
    std::vector<double> QU(K + r);
    std::copy(U, U + k + 1, QU.begin());
    std::fill(QU.begin() + k + 1, QU.begin() + k + 1 + r, x);
    std::copy(U + k + 1, U + K, QU.begin() + k + 1 + r);
    std::vector<kglVector4> Q(N + r);
    std::copy(P, P + k - p + 1, Q.begin());
    std::copy(P + k - s, P + N, Q.begin() + k - s + r);

    kglHPoint R[KGL_NURBS_MAX_ORDER];
    for (int i = 0; i <= p - s; i++) R[i] = kglHPoint::From(P[k - p + i]);
    std::vector<kglHPoint> H(N + r);  // the homogeneous entries of Q computed below
    int L = 0;
    for (int j = 1; j <= r; j++) {
        L = k - p + j;
        for (int i = 0; i <= p - j - s; i++) {
            double alpha = (x - U[L + i]) / (U[i + k + 1] - U[L + i]);
            R[i] = kglHLerp(R[i], R[i + 1], alpha);
        }
        H[L] = R[0];
        H[k + r - j - s] = R[p - j - s];
    }
    for (int i = L + 1; i < k - s; i++) H[i] = R[i - L];
    for (int i = k - p + 1; i <= k - s + r - 1; i++) Q[i] = H[i].ToCartesian();

    if (!Replace(*pPoints, Q)) return 0;
    if (!Replace(*pUKnots, QU)) {
        pPoints->SetCount(uint32_t(N), 0);
        return 0;
    }
    return 1;
}

int kglNURBS::RemoveKnotCore(int n, int p, double* U, kglVector4* P, int r, int s, double tolerance) {
    // The indices below run from r − p − 1 to r − s + 1 over the points and up to n + p + 1 over
    // the knots.
    if (!U || !P || p < 1 || s < 1 || r - p - 1 < 0 || r - s + 1 > n || r > n) return 0;
    const int m = n + p + 1, ord = p + 1, fout = (2 * r - s - p) / 2;
    const int first = r - p, last = r - s, off = first - 1;
    const double u = U[r];
    std::vector<kglHPoint> T(2 * p + 1);
    auto Hom = [&](int i) { return kglHPoint::From(P[i]); };
    T[0] = Hom(off);
    T[last + 1 - off] = Hom(last + 1);
    int i = first, j = last, ii = 1, jj = last - off;
    while (j - i > 0) {
        double ai = (u - U[i]) / (U[i + ord] - U[i]);
        double aj = (u - U[j]) / (U[j + ord] - U[j]);
        T[ii] = (1 / ai) * (Hom(i) - (1 - ai) * T[ii - 1]);
        T[jj] = (1 / (1 - aj)) * (Hom(j) - aj * T[jj + 1]);
        i++, ii++;
        j--, jj--;
    }
    double d2;
    if (j - i < 0) {
        d2 = T[ii - 1].DistanceSquared(T[jj + 1]);
    } else {
        double ai = (u - U[i]) / (U[i + ord] - U[i]);
        d2 = Hom(i).DistanceSquared(kglHLerp(T[ii - 1], T[ii + 1], ai));
    }
    if (!(d2 <= tolerance * tolerance)) return 0;

    for (i = first, j = last; j - i > 0; i++, j--) {
        P[i] = T[i - off].ToCartesian();
        P[j] = T[j - off].ToCartesian();
    }
    for (int k = r + 1; k <= m; k++) U[k - 1] = U[k];
    for (int t = 0; t <= n - fout - 1; t++) P[fout + t] = P[fout + 1 + t];
    return 1;
}

int kglNURBS::RemoveKnot(uint32_t index, double tolerance, int direction) {
    if (!pPoints || !pUKnots) return 0;
    if (nVCount >= 2) return RemoveSurfaceKnot(index, tolerance, direction ? 1 : 0);
    if (!IsConsistentCurve()) return 0;
    const uint32_t N = pPoints->GetCount(), o = nUOrder, K = N + o;
    double* U = pUKnots->GetItems();
    if (index < o || index >= K - o || !(U[index + 1] > U[index])) return 0;
    int s = SnapRunBelow(U, index);
    if (!RemoveKnotCore(int(N) - 1, int(o) - 1, U, pPoints->GetItems(), int(index), s, tolerance))
        return 0;
    pUKnots->SetCount(K - 1, 0);
    pPoints->SetCount(N - 1, 0);
    nUCount = N - 1;
    return 1;
}

// Removal in one direction of a surface: the knot goes from every row (u) or column (v) of the
// net or from none.
int kglNURBS::RemoveSurfaceKnot(uint32_t index, double tolerance, int direction) {
    if (!pVKnots || pVKnots->GetCount() == 0) return 0;
    kglFastMesh<double>* knots = direction ? pVKnots : pUKnots;
    const uint32_t order = direction ? nVOrder : nUOrder;
    const uint32_t count = direction ? nVCount : nUCount, lines = direction ? nUCount : nVCount;
    const uint32_t K = knots->GetCount();
    if (uint64_t(K) != uint64_t(count) + order || pPoints->GetCount() < uint64_t(nUCount) * nVCount)
        return 0;
    double* U = knots->GetItems();
    if (index < order || index >= K - order || !(U[index + 1] > U[index])) return 0;
    int s = SnapRunBelow(U, index);
    // Point i of line l of the net.
    auto at = [&](uint32_t l, uint32_t i) { return direction ? l + size_t(i) * nUCount : i + size_t(l) * nUCount; };
    const kglVector4* P = pPoints->GetItems();
    std::vector<kglVector4> net(size_t(lines) * count);
    std::vector<double> scratch;
    for (uint32_t l = 0; l < lines; l++) {
        kglVector4* line = net.data() + size_t(l) * count;
        for (uint32_t i = 0; i < count; i++) line[i] = P[at(l, i)];
        scratch.assign(U, U + K);
        if (!RemoveKnotCore(int(count) - 1, int(order) - 1, scratch.data(), line, int(index), s, tolerance))
            return 0;
    }
    scratch.pop_back();
    if (!Replace(*knots, scratch)) return 0;
    (direction ? nVCount : nUCount) = count - 1;
    if (!pPoints->SetCount(nUCount * nVCount, 0)) return 0;
    kglVector4* Q = pPoints->GetItems();
    for (uint32_t l = 0; l < lines; l++)
        for (uint32_t i = 0; i + 1 < count; i++) Q[at(l, i)] = net[size_t(l) * count + i];
    return 1;
}

int kglNURBS::RefineKnots(double* values, uint32_t count, int direction, double snap) {
    if (!pPoints || !pUKnots || !values) return 1;
    kglFastMesh<double>* knots = pUKnots;
    if (nVCount >= 2) knots = direction ? pVKnots : pUKnots;
    if (!knots || knots->GetCount() == 0) return 1;
    double* U = knots->GetItems();
    const uint32_t K = knots->GetCount();
    const double first = U[0], last = U[K - 1];
    kglRemapValues(values, int(count), first, last);

    std::vector<double> list(values, values + count);
    // A step too small or too large to round by is no step.
    if (snap >= 1e-12 && std::isfinite(snap)) {
        auto snapped = [snap](double v) { return snap * std::floor(v * (1 / snap) + 0.5); };
        for (uint32_t i = 0; i < K; i++) U[i] = snapped(U[i]);
        for (uint32_t i = 0; i < count; i++) values[i] = snapped(values[i]);
        // Repeated values ask for a higher multiplicity and all stay; any other value is kept when
        // it rises and is not a knot already.
        list.clear();
        for (uint32_t i = 0; i < count; i++) {
            double v = values[i];
            bool repeated = i + 1 < count && (v == values[i + 1] || (i > 0 && v == values[i - 1]));
            if (repeated || ((list.empty() || list.back() < v) && std::find(U, U + K, v) == U + K))
                list.push_back(v);
        }
    }
    size_t start = 0, n = 0;
    for (double v : list) {
        if (v <= first + kKnotTolerance)
            start++;
        else if (v < last - kKnotTolerance)
            n++;
    }
    if (n == 0) return 1;
    std::vector<double> inserted(list.begin() + start, list.begin() + start + n);
    std::sort(inserted.begin(), inserted.end());
    if (nVCount >= 2) return RefineSurfaceKnots(inserted, direction);
    return RefineCurveKnots(inserted);
}

// The refinement runs on a numerics surface made from the record; the record takes its arrays
// back only when all went well.
int kglNURBS::RefineSurfaceKnots(const std::vector<double>& inserted, int direction) {
    if (!pVKnots || pPoints->GetCount() < nUCount * nVCount) return 0;
    kglNSurface s;
    if (!s.Set(pPoints->GetItems(), nUCount, pUKnots->GetItems(), nUOrder, nVCount, pVKnots->GetItems(),
               nVOrder, 0, 0) ||
        !s.IsValid())
        return 0;
    if (N_toosrf(&s, inserted.data(), int(inserted.size()), direction ? 2 : 1, &s, &s.ctx) != 0) return 0;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> uKnots, vKnots;
    uint32_t uCount, uOrder, vCount, vOrder;
    if (!s.GetArrays(&points, &uCount, &uKnots, &uOrder, &vCount, &vKnots, &vOrder)) return 0;
    if (!pPoints->Assign(points) || !pUKnots->Assign(uKnots) || !pVKnots->Assign(vKnots)) return 0;
    nUCount = uCount;
    nVCount = vCount;
    return 1;
}

// The refinement of the knot vector by the whole rising list in one pass, linear in the size of
// the result. Each value goes in while its multiplicity, counted within the knot tolerance among
// the knots and the values taken before it, stays below the degree, as when inserting the values
// one after another. Points the refinement leaves alone are copied as they stand, the others
// computed in homogeneous form; the record takes the result only when all went well.
int kglNURBS::RefineCurveKnots(const std::vector<double>& inserted) {
    if (!IsConsistentCurve() || nUOrder > KGL_NURBS_MAX_ORDER) return 0;
    if (pVKnots) return 1;
    const int N = int(pPoints->GetCount()), p = int(nUOrder) - 1, K = N + p + 1;
    const double* U = pUKnots->GetItems();
    std::vector<double> X;
    for (double x : inserted) {
        if (!(x >= U[p] && x <= U[N])) return 0;
        int s = 0;
        for (const double* k = std::lower_bound(U, U + K, x - kKnotTolerance); k < U + K && *k < x + kKnotTolerance; k++)
            s += std::fabs(*k - x) < kKnotTolerance;
        for (auto v = X.rbegin(); v != X.rend() && x - *v < kKnotTolerance; v++) s++;
        if (s < p) X.push_back(x);
    }
    if (X.empty()) return 1;

    // The points before span a and from span b on stay. As in single insertion, a value at the
    // domain end belongs to the last span.
    auto span = [&](double x) { return std::min(int(FindSpan(uint32_t(p), x, U, uint32_t(K))), N - 1); };
    const int r = int(X.size()), a = span(X.front()), b = span(X.back()) + 1;
    const kglVector4* P = pPoints->GetItems();
    std::vector<double> QU(size_t(K + r));
    std::vector<kglHPoint> H(size_t(N + r));
    std::vector<int> from(size_t(N + r), -1);  // the point of P a result point copies, or -1
    auto take = [&](int q, int i) {
        H[size_t(q)] = kglHPoint::From(P[i]);
        from[size_t(q)] = i;
    };
    for (int j = 0; j <= a - p; j++) take(j, j);
    for (int j = b - 1; j < N; j++) take(j + r, j);
    std::copy(U, U + a + 1, QU.begin());
    std::copy(U + b + p, U + K, QU.begin() + b + p + r);
    int i = b + p - 1, k = b + p + r - 1;
    for (int j = r - 1; j >= 0; j--) {
        for (; X[size_t(j)] <= U[i] && i > a; i--, k--) {
            take(k - p - 1, i - p - 1);
            QU[size_t(k)] = U[i];
        }
        H[size_t(k - p - 1)] = H[size_t(k - p)];
        from[size_t(k - p - 1)] = from[size_t(k - p)];
        for (int l = 1; l <= p; l++) {
            const size_t at = size_t(k - p + l);
            double alpha = QU[size_t(k + l)] - X[size_t(j)];
            if (alpha != 0) {
                alpha /= QU[size_t(k + l)] - U[i - p + l];
                H[at - 1] = kglHLerp(H[at], H[at - 1], alpha);
                from[at - 1] = -1;
            } else {
                H[at - 1] = H[at];
                from[at - 1] = from[at];
            }
        }
        QU[size_t(k)] = X[size_t(j)];
        k--;
    }
    std::vector<kglVector4> Q(size_t(N + r));
    for (size_t q = 0; q < Q.size(); q++) Q[q] = from[q] >= 0 ? P[from[q]] : H[q].ToCartesian();
    if (!Replace(*pPoints, Q)) return 0;
    if (!Replace(*pUKnots, QU)) {
        pPoints->SetCount(uint32_t(N), 0);
        return 0;
    }
    return 1;
}
