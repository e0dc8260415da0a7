// Small record utilities: the model tolerance, loop tables in a context, curve domains and the
// point arithmetic of the curve-on-surface code.
#include "kits/nl/gwNLib.h"

using namespace gwNLib;

double MTOL = 1e-7;

namespace {

template <class T>
T* Table(int32_t n, context* ctx) {
    // S_getr1d hands out zeroed doubles; a table of n + 1 pointers or values is carved from them.
    static_assert(sizeof(T) <= sizeof(double));
    if (n < 0) return nullptr;
    return reinterpret_cast<T*>(S_getr1d(n + 1, ctx));
}

}  // namespace

curve** S_getcua(int32_t n, context* ctx) {
    return Table<curve*>(n, ctx);
}

curve*** S_getcub(int32_t n, context* ctx) {
    return Table<curve**>(n, ctx);
}

int32_t* S_geti1d(int32_t n, context* ctx) {
    return Table<int32_t>(n, ctx);
}

short U_iscurn(const curve* c) {
    return c ? NL_OK : NL_FAIL;
}

short U_curpar(const curve* c, double* t0, double* t1) {
    if (N_igscsk(c) != NL_OK) return NL_FAIL;
    if (t0) *t0 = c->knt->U[c->p];
    if (t1) *t1 = c->knt->U[c->knt->m - c->p];
    return NL_OK;
}

void A_extpoc(const point* p, double out[2]) {
    out[0] = p->x;
    out[1] = p->y;
}

point A_compoi(double a, const point* x, double b, const point* y) {
    return {a * x->x + b * y->x, a * x->y + b * y->y, a * x->z + b * y->z};
}
