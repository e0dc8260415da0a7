// Record checks and the working form of curves: loading and storing records, single knot
// insertion and refinement, knot removal within a tolerance and the cutting out of a clamped piece.
#include "kits/nl/nlCurveWork.h"

#include <algorithm>
#include <cmath>

namespace gwNLib {

bool WorkCurve::Load(const curve* c) {
    if (N_igscsk(c) != NL_OK) return false;
    p = c->p;
    U.assign(c->knt->U, c->knt->U + c->knt->m + 1);
    P.resize(size_t(c->pol->n) + 1);
    rational = false;
    for (int i = 0; i <= c->pol->n; i++) rational |= c->pol->Pw[i].w != NL_W0;
    for (int i = 0; i <= c->pol->n; i++) {
        const hpoint& q = c->pol->Pw[i];
        double w = rational ? (q.w == NL_W0 ? 1.0 : q.w) : 1.0;
        // A stored point without weight in a rational record is Cartesian with weight 1, which
        // is its homogeneous form too.
        double z = q.z == NL_Z0 ? 0.0 : q.z;
        P[size_t(i)] = {q.x, q.y, z, w};
    }
    return true;
}

bool WorkCurve::Store(curve* out, context* ctx) const {
    polygon* pol = S_getpol(n(), ctx);
    knotvector* knt = S_getknt(int32_t(U.size()) - 1, ctx);
    if (!pol || !knt) return false;
    for (int i = 0; i <= n(); i++) {
        const hvec& q = P[size_t(i)];
        pol->Pw[i] = {q[0], q[1], q[2], rational ? q[3] : NL_W0};
    }
    std::copy(U.begin(), U.end(), knt->U);
    out->pol = pol;
    out->knt = knt;
    out->p = int16_t(p);
    return true;
}

int WorkCurve::Multiplicity(double u) const {
    // The knots never decrease: the run of u is found by bisection.
    auto run = std::equal_range(U.begin(), U.end(), u);
    return int(run.second - run.first);
}

void WorkCurve::InsertKnot(double u) {
    // k: the last index with U[k] <= u < U[k + 1].
    int k = int(std::upper_bound(U.begin(), U.end(), u) - U.begin()) - 1;
    int s = Multiplicity(u);
    std::vector<hvec> Q(P.size() + 1);
    for (int i = 0; i <= k - p; i++) Q[size_t(i)] = P[size_t(i)];
    for (int i = std::max(k - p + 1, 1); i <= k - s; i++) {
        double a = (u - U[size_t(i)]) / (U[size_t(i + p)] - U[size_t(i)]);
        for (int c = 0; c < 4; c++) Q[size_t(i)][c] = a * P[size_t(i)][c] + (1 - a) * P[size_t(i - 1)][c];
    }
    for (int i = k - s + 1; i <= n() + 1; i++) Q[size_t(i)] = P[size_t(i - 1)];
    U.insert(U.begin() + k + 1, u);
    P.swap(Q);
}

bool WorkCurve::TakesKnots(const double* x, int r) const {
    const double lo = U[size_t(p)], hi = U[size_t(n() + 1)];
    if (!(lo < hi)) return false;
    for (int i = 0; i < r; i++)
        if (!(x[i] >= lo && x[i] <= hi) || x[i] >= U.back()) return false;
    return true;
}

std::vector<double> RisingValues(const double* x, int r) {
    std::vector<double> v(x, x + r);
    std::stable_sort(v.begin(), v.end());
    return v;
}

void WorkCurve::RefineKnots(const std::vector<double>& rising) {
    std::vector<double> X;
    for (double u : rising) {
        int taken = 0;
        for (auto v = X.rbegin(); v != X.rend() && *v == u; v++) taken++;
        if (Multiplicity(u) + taken < p) X.push_back(u);
    }
    if (X.empty()) return;
    // The curve after j insertions is Q (its points up to the last one changed) followed by the
    // untouched points P[Q.size() - j ...]; its knots up to the value's span are those of the
    // result, the ones after it the old knots moved on by j.
    const size_t r = X.size();
    std::vector<double> QU(U.size() + r);
    std::merge(U.begin(), U.end(), X.begin(), X.end(), QU.begin());
    std::vector<hvec> Q;
    Q.reserve(P.size() + r);
    size_t below = 0;  // old knots <= the value
    for (size_t j = 0; j < r; j++) {
        const double u = X[j];
        while (below < U.size() && U[below] <= u) below++;
        const int k = int(below + j) - 1;
        int s = 0;
        for (int t = k; t >= 0 && QU[size_t(t)] == u; t--) s++;
        while (int(Q.size()) <= k - s) Q.push_back(P[Q.size() - j]);
        const hvec moved = Q[size_t(k - s)];
        Q.insert(Q.begin() + (k - s + 1), moved);
        auto knot = [&](int t) { return t <= k ? QU[size_t(t)] : U[size_t(t) - j]; };
        for (int i = k - s; i >= std::max(k - p + 1, 1); i--) {
            double a = (u - knot(i)) / (knot(i + p) - knot(i));
            for (int c = 0; c < 4; c++) Q[size_t(i)][c] = a * Q[size_t(i)][c] + (1 - a) * Q[size_t(i - 1)][c];
        }
    }
    while (Q.size() < P.size() + r) Q.push_back(P[Q.size() - r]);
    U.swap(QU);
    P.swap(Q);
}

namespace {

double Distance(const hvec& a, const hvec& b, bool rational) {
    double d = 0;
    for (int c = 0; c < (rational ? 4 : 3); c++) d += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(d);
}

hvec Blend(const hvec& a, const hvec& b, double f) {  // f a + (1 - f) b
    return {f * a[0] + (1 - f) * b[0], f * a[1] + (1 - f) * b[1], f * a[2] + (1 - f) * b[2],
            f * a[3] + (1 - f) * b[3]};
}

}  // namespace

int WorkCurve::RemoveKnot(int r, int num, double tol) {
    // The textbook removal: solve for the new points from both ends of the affected run and
    // accept when the two solutions meet within the tolerance.
    const double u = U[size_t(r)];
    int s = 0;
    for (int i = r; i >= 0 && U[size_t(i)] == u; i--) s++;
    const int ord = p + 1, fout = (2 * r - s - p) / 2;
    int first = r - p, last = r - s, t = 0;
    // The clean-up after every fit tries each knot once: low degrees need no allocation.
    constexpr int kOnStack = 17;
    hvec small[kOnStack];
    std::vector<hvec> large(2 * p + 1 > kOnStack ? size_t(2 * p + 1) : 0);
    hvec* temp = large.empty() ? small : large.data();
    for (; t < num; t++) {
        int off = first - 1;
        temp[0] = P[size_t(off)];
        temp[size_t(last + 1 - off)] = P[size_t(last + 1)];
        int i = first, j = last, ii = 1, jj = last - off;
        while (j - i > t) {
            double ai = (u - U[size_t(i)]) / (U[size_t(i + ord + t)] - U[size_t(i)]);
            double aj = (u - U[size_t(j - t)]) / (U[size_t(j + ord)] - U[size_t(j - t)]);
            for (int c = 0; c < 4; c++) {
                temp[size_t(ii)][c] = (P[size_t(i)][c] - (1 - ai) * temp[size_t(ii - 1)][c]) / ai;
                temp[size_t(jj)][c] = (P[size_t(j)][c] - aj * temp[size_t(jj + 1)][c]) / (1 - aj);
            }
            i++, ii++, j--, jj--;
        }
        bool removable;
        if (j - i < t) {
            removable = Distance(temp[size_t(ii - 1)], temp[size_t(jj + 1)], rational) <= tol;
        } else {
            double ai = (u - U[size_t(i)]) / (U[size_t(i + ord + t)] - U[size_t(i)]);
            removable = Distance(P[size_t(i)], Blend(temp[size_t(ii + t + 1)], temp[size_t(ii - 1)], ai),
                                 rational) <= tol;
        }
        if (!removable) break;
        for (i = first, j = last; j - i > t; i++, j--) {
            P[size_t(i)] = temp[size_t(i - off)];
            P[size_t(j)] = temp[size_t(j - off)];
        }
        first--, last++;
    }
    if (t == 0) return 0;
    U.erase(U.begin() + (r - t + 1), U.begin() + r + 1);
    int j = fout, i = j;
    for (int k = 1; k < t; k++) (k % 2 == 1) ? i++ : j--;
    for (int k = i + 1; k <= n(); k++, j++) P[size_t(j)] = P[size_t(k)];
    P.resize(P.size() - size_t(t));
    return t;
}

WorkCurve WorkCurve::Segment(double a, double b) const {
    WorkCurve w = *this;
    for (int k = w.Multiplicity(a); k < p; k++) w.InsertKnot(a);
    for (int k = w.Multiplicity(b); k < p; k++) w.InsertKnot(b);
    // The last p occurrences of a and the first of b: the point at a is the one just before
    // the run of a, and the piece ends at the point just before the run of b.
    int lastA = int(std::upper_bound(w.U.begin(), w.U.end(), a) - w.U.begin()) - 1;
    int ka = lastA - p + 1;
    int kb = int(std::lower_bound(w.U.begin(), w.U.end(), b) - w.U.begin());
    WorkCurve piece;
    piece.p = p;
    piece.rational = rational;
    piece.P.assign(w.P.begin() + (ka - 1), w.P.begin() + kb);
    piece.U.assign(size_t(p + 1), a);
    piece.U.insert(piece.U.end(), w.U.begin() + (ka + p), w.U.begin() + kb);
    piece.U.insert(piece.U.end(), size_t(p + 1), b);
    return piece;
}

}  // namespace gwNLib
