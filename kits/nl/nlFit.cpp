// Interpolating fits by the textbook algorithms: parameters of the points, the basis at a
// parameter, knots by averaging, and global interpolation with and without end derivatives,
// each a banded collocation system solved without pivoting (its matrix is totally positive).
#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/nl/nlCurveWork.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

bool Finite(const point& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

bool FinitePoints(const point* Q, int32_t n) {
    return std::all_of(Q, Q + n + 1, Finite);
}

point Axpy(double a, const point& x, const point& y) {  // a x + y
    return {a * x.x + y.x, a * x.y + y.y, a * x.z + y.z};
}

// Control points P[lo .. lo + rows - 1] of the curve of degree p over the knots U (last control
// point index last) so that the curve passes through q[r] at t[r]; the other points of P are
// fixed. Unknown lo + r is the diagonal of row r, and every row must reach at most p columns
// either side of it.
bool Collocate(const double* U, int p, int32_t last, const double* t, const point* q, int rows, int lo,
               point* P) {
    const int w = 2 * p + 1;
    std::vector<double> A(size_t(rows) * size_t(w), 0.0);
    std::vector<point> b(q, q + rows);
    double ders[1][kMaxDegree + 1];
    int k = p;
    for (int r = 0; r < rows; r++) {
        // The parameters rise, so the span is mostly the last one or just after it.
        if (r == 0 || t[r] < U[k]) k = SpanOf(U, p, last, t[r], 2);
        while (k < last && t[r] >= U[k + 1]) k++;
        BasisDerivatives(k, t[r], p, U, 0, ders);
        for (int j = 0; j <= p; j++) {
            const int c = k - p + j;
            const double v = ders[0][j];
            if (v == 0) continue;
            if (c < lo || c >= lo + rows) {
                b[size_t(r)] = Axpy(-v, P[c], b[size_t(r)]);
                continue;
            }
            const int d = c - (lo + r);
            if (d < -p || d > p) return false;
            A[size_t(r) * size_t(w) + size_t(d + p)] = v;
        }
    }
    auto at = [&](int r, int c) -> double& { return A[size_t(r) * size_t(w) + size_t(c - r + p)]; };
    for (int k = 0; k < rows; k++) {
        const double pivot = at(k, k);
        if (M_chkfop(1, pivot, 4) != NL_OK) return false;
        for (int i = k + 1; i <= std::min(rows - 1, k + p); i++) {
            const double f = at(i, k) / pivot;
            if (f == 0) continue;
            for (int j = k; j <= std::min(rows - 1, k + p); j++) at(i, j) -= f * at(k, j);
            b[size_t(i)] = Axpy(-f, b[size_t(k)], b[size_t(i)]);
        }
    }
    for (int k = rows - 1; k >= 0; k--) {
        point x = b[size_t(k)];
        for (int j = k + 1; j <= std::min(rows - 1, k + p); j++) x = Axpy(-at(k, j), P[lo + j], x);
        const double s = 1.0 / at(k, k);
        P[lo + k] = {x.x * s, x.y * s, x.z * s};
    }
    return std::all_of(P + lo, P + lo + rows, Finite);
}

// A non-rational record of the control points and knots, allocated in ctx.
short Store(const std::vector<point>& P, const std::vector<double>& U, int p, curve* out, context* ctx,
            const char* routine) {
    curve made;
    if (U_curchk(&made, int32_t(P.size()) - 1, p, int32_t(U.size()) - 1, ctx) != NL_OK)
        return nlFail(routine);
    for (size_t i = 0; i < P.size(); i++) made.pol->Pw[i] = {P[i].x, P[i].y, P[i].z, NL_W0};
    std::copy(U.begin(), U.end(), made.knt->U);
    *out = made;
    return NL_OK;
}

}  // namespace

short N_fitcpa(const point* Q, int32_t n, int norm, int code, double* u) {
    if (!Q || !u || n < 0) return nlFail("N_fitcpa");
    if (code < 1 || code > 3) return nlFail("N_fitcpa", NL_ERR_METHOD);
    u[0] = 0;
    for (int32_t k = 1; k <= n; k++) {
        vector d = G_vecdir(&Q[k - 1], &Q[k]);
        double len = std::sqrt(G_vecdot(&d, &d));
        double step = code == 1 ? 1.0 : code == 2 ? len : std::sqrt(len);
        u[k] = u[k - 1] + step;
    }
    if (n > 0 && !(u[n] > LTOL && std::isfinite(u[n])))
        for (int32_t k = 0; k <= n; k++) u[k] = k;
    if (norm == 1 && n > 0) {
        const double total = u[n];
        for (int32_t k = 1; k < n; k++) u[k] /= total;
        u[n] = 1;
    }
    return NL_OK;
}

short N_kntalb(const knotvector* knt, int p, double t, int side, int32_t* first, double* N) {
    const int32_t last = knt ? knt->m - p - 1 : -1;
    if (!knt || !knt->U || !first || !N || p < 1 || p > kMaxDegree || last < p || !std::isfinite(t))
        return nlFail("N_kntalb");
    const double* U = knt->U;
    const int k = SpanOf(U, p, last, t, side == 1 ? 1 : 2);
    double ders[1][kMaxDegree + 1];
    BasisDerivatives(k, t, p, U, 0, ders);
    std::copy_n(ders[0], p + 1, N);
    *first = k - p;
    return NL_OK;
}

short N_fitknd(const double* u, int32_t n, int p, knotvector* knt) {
    if (!u || !knt || !knt->U || p < 1 || n < 1 || n - p + 2 < 0 || knt->m != int64_t(n) + p + 3)
        return nlFail("N_fitknd");
    double* U = knt->U;
    const int32_t m = knt->m;
    for (int i = 0; i <= p; i++) U[i] = u[0], U[m - i] = u[n];
    for (int32_t j = 1; j <= n - p + 2; j++) {
        double sum = 0;
        if (p == 3) {
            sum = u[j];
        } else {
            for (int32_t i = j - 1; i <= j + p - 2; i++) sum += u[i];
            sum /= p;
        }
        U[p + j] = sum;
    }
    return NL_OK;
}

short N_fitgci(const point* Q, int32_t n, int p, int code, curve* out, context* ctx) {
    if (!Q || !out || n < 1 || p < 1 || p > kMaxDegree || !FinitePoints(Q, n))
        return nlFail("N_fitgci");
    p = std::min<int>(p, n);
    std::vector<double> u(size_t(n) + 1);
    if (N_fitcpa(Q, n, 1, code, u.data()) != NL_OK) return NL_FAIL;
    std::vector<double> U(size_t(n) + size_t(p) + 2);
    for (int i = 0; i <= p; i++) U[size_t(i)] = 0, U[size_t(n) + 1 + size_t(i)] = 1;
    for (int32_t j = 1; j <= n - p; j++) {
        double sum = 0;
        for (int32_t i = j; i < j + p; i++) sum += u[size_t(i)];
        U[size_t(j + p)] = sum / p;
    }
    std::vector<point> P(size_t(n) + 1);
    if (!Collocate(U.data(), p, n, u.data(), Q, n + 1, 0, P.data())) return nlFail("N_fitgci", NL_ERR_FLOAT);
    return Store(P, U, p, out, ctx, "N_fitgci");
}

short N_fitcdu(const point* Q, int32_t n, int mode, const double* u, const knotvector* knt, int p,
               const vector* D0, const vector* Dn, curve* out, context* ctx) {
    if (!Q || !u || !knt || !knt->U || !D0 || !Dn || !out || mode != 1 || n < 1 || p < 1 ||
        p > kMaxDegree || knt->m != int64_t(n) + p + 3 || !FinitePoints(Q, n) || !Finite(*D0) ||
        !Finite(*Dn))
        return nlFail("N_fitcdu");
    const int32_t last = n + 2;
    const double* U = knt->U;
    std::vector<point> P(size_t(last) + 1);
    // The end derivatives involve only the two end points of each side of a clamped curve.
    const double a = (U[p + 1] - U[1]) / p, b = (U[last + p] - U[last]) / p;
    P[0] = Q[0];
    P[1] = Axpy(a, *D0, Q[0]);
    P[size_t(last) - 1] = Axpy(-b, *Dn, Q[n]);
    P[size_t(last)] = Q[n];
    if (n > 1 && !Collocate(U, p, last, u + 1, Q + 1, n - 1, 2, P.data()))
        return nlFail("N_fitcdu", NL_ERR_FLOAT);
    return Store(P, std::vector<double>(U, U + knt->m + 1), p, out, ctx, "N_fitcdu");
}

short N_fitcsp(const point* Q, int32_t n, const vector* D0, const vector* Dn, int code, curve* out,
               context* ctx) {
    if (!Q || n < 1) return nlFail("N_fitcsp");
    std::vector<double> u(size_t(n) + 1), U(size_t(n) + 7);
    knotvector knt{int32_t(n) + 6, U.data()};
    if (N_fitcpa(Q, n, 1, code, u.data()) != NL_OK || N_fitknd(u.data(), n, 3, &knt) != NL_OK)
        return NL_FAIL;
    return N_fitcdu(Q, n, 1, u.data(), &knt, 3, D0, Dn, out, ctx);
}
