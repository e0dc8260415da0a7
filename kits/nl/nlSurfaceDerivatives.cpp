// Derivative surfaces and grid evaluation: the symbolic derivatives of a polynomial B-spline
// surface as surfaces of their own, for callers that evaluate curvature over many parameters,
// and the evaluation of a surface on a grid of parameter pairs.
#include <cmath>

#include "kits/nl/gwNLib.h"

using namespace gwNLib;

namespace {

short Refuse(const char* routine) {
    E_seterr(NL_ERR_OUT_OF_RANGE, routine);
    return NL_FAIL;
}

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

}  // namespace

short N_symsda(const surface* s, int ku, int kv, surface der[3][3], context* ctx) {
    if (!der || ku < 0 || kv < 0 || ku > 2 || kv > 2 || N_igsssk(s) != NL_OK || Rational(s))
        return Refuse("N_symsda");
    der[0][0] = *s;
    for (int k = 0; k <= ku; k++)
        for (int l = 0; l <= kv && k + l <= 2; l++) {
            if (k + l == 0) continue;
            // Each derivative from the one of an order lower, in u while there is u to take.
            const bool inU = k > 0;
            const surface& from = inU ? der[k - 1][l] : der[k][l - 1];
            if (!Derive(from, inU ? 1 : 2, der[k][l], ctx)) return Refuse("N_symsda");
        }
    return NL_OK;
}

short N_surevg(const surface* s, const double* u, const double* v, int nu, int nv, short uSide, short vSide,
               point* out) {
    if (!u || !v || !out || nu < 0 || nv < 0 || N_igsssk(s) != NL_OK) return Refuse("N_surevg");
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nv; j++)
            if (N_surevn(s, u[i], v[j], uSide, vSide, &out[size_t(i) * size_t(nv) + size_t(j)]) != NL_OK)
                return Refuse("N_surevg");
    return NL_OK;
}
