// Derivative surfaces and grid evaluation: the symbolic derivatives of a polynomial B-spline
// surface as surfaces of their own, for callers that evaluate curvature over many parameters,
// and the evaluation of a surface on a grid of parameter pairs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"
#include "kits/nl/nlBasis.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

// A weight other than none (or exactly 1) makes the surface rational: its derivatives are no
// B-spline surfaces.
bool Rational(const surface* s) {
    for (int32_t i = 0; i <= s->net->n; i++)
        for (int32_t j = 0; j <= s->net->m; j++) {
            const double w = s->net->Pw[i][j].w;
            if (w != NL_W0 && w != 1.0) return true;
        }
    return false;
}

point Cartesian(const hpoint& h) { return {h.x, h.y, h.z == NL_Z0 ? 0.0 : h.z}; }

// The derivative of s in u (direction 1) or v (2): degree one lower, the inner knots, points
// degree x (P[i+1] - P[i]) / (U[i+degree+1] - U[i+1]); false when the degree would drop below 1
// or memory fails.
bool Derive(const surface& s, int direction, surface& out, context* ctx) {
    const bool inU = direction == 1;
    const int degree = inU ? s.p : s.q;
    const knotvector* k = inU ? s.knu : s.knv;
    if (degree < 2) return false;
    const int32_t n = s.net->n - (inU ? 1 : 0), m = s.net->m - (inU ? 0 : 1);
    ctrlnet* net = S_getnet(n, m, ctx);
    knotvector* knots = S_getknt(k->m - 2, ctx);
    if (!net || !knots) return false;
    for (int32_t i = 0; i <= k->m - 2; i++) knots->U[i] = k->U[i + 1];
    for (int32_t i = 0; i <= n; i++)
        for (int32_t j = 0; j <= m; j++) {
            const int32_t r = inU ? i : j;
            const double span = k->U[r + degree + 1] - k->U[r + 1];
            const point a = Cartesian(s.net->Pw[i][j]);
            const point b = Cartesian(inU ? s.net->Pw[i + 1][j] : s.net->Pw[i][j + 1]);
            const double f = span > 0 ? degree / span : 0.0;
            net->Pw[i][j] = {f * (b.x - a.x), f * (b.y - a.y), f * (b.z - a.z), NL_W0};
        }
    out.net = net;
    out.p = int16_t(inU ? s.p - 1 : s.p);
    out.q = int16_t(inU ? s.q : s.q - 1);
    out.knu = inU ? knots : s.knu;
    out.knv = inU ? s.knv : knots;
    return true;
}

// The span and the p + 1 basis values of each of the n parameters; false for a parameter that
// is not finite.
bool GridBasis(const double* U, int p, int last, const double* t, int n, short side, std::vector<int>& spans,
               std::vector<double>& basis) {
    spans.resize(size_t(n));
    basis.resize(size_t(n) * size_t(p + 1));
    double N[1][kMaxDegree + 1];
    for (int i = 0; i < n; i++) {
        if (!std::isfinite(t[i])) return false;
        spans[size_t(i)] = SpanOf(U, p, last, t[i], side);
        BasisDerivatives(spans[size_t(i)], t[i], p, U, 0, N);
        std::copy(N[0], N[0] + p + 1, &basis[size_t(i) * size_t(p + 1)]);
    }
    return true;
}

}  // namespace

short N_symsda(const surface* s, int ku, int kv, surface der[3][3], context* ctx) {
    if (!der || ku < 0 || kv < 0 || ku > 2 || kv > 2 || N_igsssk(s) != NL_OK || Rational(s))
        return nlFail("N_symsda");
    der[0][0] = *s;
    for (int k = 0; k <= ku; k++)
        for (int l = 0; l <= kv && k + l <= 2; l++) {
            if (k + l == 0) continue;
            // Each derivative from the one of an order lower, in u while there is u to take.
            const bool inU = k > 0;
            const surface& from = inU ? der[k - 1][l] : der[k][l - 1];
            if (!Derive(from, inU ? 1 : 2, der[k][l], ctx)) return nlFail("N_symsda");
        }
    return NL_OK;
}

short N_surevg(const surface* s, const double* u, const double* v, int nu, int nv, short uSide, short vSide,
               point* out) {
    if (!u || !v || !out || nu < 0 || nv < 0 || N_igsssk(s) != NL_OK) return nlFail("N_surevg");
    // The basis of each row and each column once; the sums run in the order N_surevn takes, so
    // that both give the same values.
    const int p = s->p, q = s->q;
    std::vector<int> uSpan, vSpan;
    std::vector<double> uBasis, vBasis;
    if (!GridBasis(s->knu->U, p, s->net->n, u, nu, uSide, uSpan, uBasis) ||
        !GridBasis(s->knv->U, q, s->net->m, v, nv, vSide, vSpan, vBasis))
        return nlFail("N_surevg");
    // Each net row's sum over each column's v basis first, then each grid point the sum of
    // those rows over its u basis.
    const int32_t rows = s->net->n + 1;
    const size_t stride = size_t(rows) * 4;
    std::vector<double> T(stride * size_t(nv));
    std::vector<char> rowRational(size_t(rows) * size_t(nv));
    for (int j = 0; j < nv; j++) {
        const double* Nv = &vBasis[size_t(j) * size_t(q + 1)];
        for (int32_t r = 0; r < rows; r++) {
            const hpoint* row = s->net->Pw[r] + (vSpan[size_t(j)] - q);
            double* t = &T[stride * size_t(j) + size_t(r) * 4];
            bool rational = false;
            for (int c = 0; c <= q; c++) {
                const hpoint& P = row[c];
                rational |= P.w != NL_W0;
                const double b = Nv[c];
                t[0] += b * P.x;
                t[1] += b * P.y;
                t[2] += b * (P.z == NL_Z0 ? 0.0 : P.z);
                t[3] += b * (P.w == NL_W0 ? 1.0 : P.w);
            }
            rowRational[size_t(j) * size_t(rows) + size_t(r)] = rational;
        }
    }
    for (int i = 0; i < nu; i++) {
        const double* Nu = &uBasis[size_t(i) * size_t(p + 1)];
        const int32_t first = uSpan[size_t(i)] - p;
        for (int j = 0; j < nv; j++) {
            const double* t = &T[stride * size_t(j) + size_t(first) * 4];
            const char* rational = &rowRational[size_t(j) * size_t(rows) + size_t(first)];
            double A[4] = {};
            bool anyRational = false;
            for (int r = 0; r <= p; r++) {
                anyRational |= rational[r] != 0;
                for (int x = 0; x < 4; x++) A[x] += Nu[r] * t[4 * r + x];
            }
            if (anyRational && M_chkfop(1, A[3], 4)) {
                E_seterr(NL_ERR_FLOAT, "N_surevg");
                return NL_FAIL;
            }
            out[size_t(i) * size_t(nv) + size_t(j)] =
                anyRational ? point{A[0] / A[3], A[1] / A[3], A[2] / A[3]} : point{A[0], A[1], A[2]};
        }
    }
    return NL_OK;
}
