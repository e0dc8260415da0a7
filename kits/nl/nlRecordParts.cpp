// Curve records taken apart and put together again: preparing a record of given sizes, handing
// out its parts, and completing a record from a polygon, a degree and a knot vector.
#include <algorithm>

#include "kits/nl/gwNLib.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

short U_curchk(curve* c, int32_t n, int p, int32_t m, context* ctx) {
    if (!c || n < 0 || p < 1 || int64_t(n) + p + 1 != m) return nlFail("U_curchk");
    polygon* pol = S_getpol(n, ctx);
    knotvector* knt = S_getknt(m, ctx);
    if (!pol || !knt) return nlFail("U_curchk");
    c->pol = pol;
    c->knt = knt;
    c->p = int16_t(p);
    return NL_OK;
}

short U_curbre(const curve* c, int32_t* n, hpoint** Pw, int* p, int32_t* m, double** U) {
    if (N_igscsk(c) != NL_OK || !n || !Pw || !p || !m || !U) return nlFail("U_curbre");
    *n = c->pol->n;
    *Pw = c->pol->Pw;
    *p = c->p;
    *m = c->knt->m;
    *U = c->knt->U;
    return NL_OK;
}

short U_curppk(polygon** pol, knotvector** knt, context* ctx) {
    if (!pol || !knt) return nlFail("U_curppk");
    // The headers alone: S_getpol(-1) and S_getknt(-1) hold no items.
    *pol = S_getpol(-1, ctx);
    *knt = S_getknt(-1, ctx);
    return *pol && *knt ? NL_OK : nlFail("U_curppk");
}

short U_makknt(double* U, int32_t m, knotvector* knt) {
    if (!knt || !U || m < 0) return nlFail("U_makknt");
    knt->m = m;
    knt->U = U;
    return NL_OK;
}

short U_makpl1(hpoint* Pw, int32_t n, polygon* pol) {
    if (!pol || !Pw || n < 0) return nlFail("U_makpl1");
    pol->n = n;
    pol->Pw = Pw;
    return NL_OK;
}

short U_curcmp(const polygon* pol, int p, const knotvector* knt, curve* c, context* ctx) {
    if (!pol || !knt || !c) return nlFail("U_curcmp");
    curve made{const_cast<polygon*>(pol), int16_t(p), const_cast<knotvector*>(knt)};
    if (N_igscsk(&made) != NL_OK) return nlFail("U_curcmp");
    curve result;
    if (U_curchk(&result, pol->n, p, knt->m, ctx) != NL_OK) return NL_FAIL;
    std::copy_n(pol->Pw, pol->n + 1, result.pol->Pw);
    std::copy_n(knt->U, knt->m + 1, result.knt->U);
    *c = result;
    return NL_OK;
}
