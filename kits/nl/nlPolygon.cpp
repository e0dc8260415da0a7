// Control polygons read from records: a curve's polygon, a surface's net laid out as one
// polygon, the test for a curve that collapses to a point, and the least-squares plane of a
// polygon.
#include <cmath>

#include "kits/nl/gwNLib.h"

using namespace gwNLib;

point U_hpocar(const hpoint& p) {
    bool weighted = p.w != NL_W0 && p.w != 0;
    double s = weighted ? 1.0 / p.w : 1.0;
    return {p.x * s, p.y * s, p.z == NL_Z0 ? 0.0 : p.z * s};
}

short U_curpol(const curve* c, const polygon** pol) {
    if (!pol || N_igscsk(c) != NL_OK) return NL_FAIL;
    *pol = c->pol;
    return NL_OK;
}

short U_mapcnt(const surface* s, polygon** pol, context* ctx) {
    if (!pol || N_igsssk(s) != NL_OK) return NL_FAIL;
    const ctrlnet& net = *s->net;
    polygon* out = S_getpol((net.n + 1) * (net.m + 1) - 1, ctx);
    if (!out) return NL_FAIL;
    for (int32_t i = 0; i <= net.n; i++)
        for (int32_t j = 0; j <= net.m; j++) out->Pw[i * (net.m + 1) + j] = net.Pw[i][j];
    *pol = out;
    return NL_OK;
}

short U_iscurp(const curve* c, double tol) {
    const polygon* pol = nullptr;
    if (U_curpol(c, &pol) != NL_OK) return 0;
    point first = U_hpocar(pol->Pw[0]);
    for (int32_t i = 1; i <= pol->n; i++) {
        point p = U_hpocar(pol->Pw[i]);
        vector d = G_vecdir(&first, &p);
        if (!(std::sqrt(G_vecdot(&d, &d)) <= tol)) return 0;
    }
    return 1;
}

short G_lsqdpl(const polygon* pol, plane* out, double* maxDev) {
    if (!pol || !out || pol->n < 2) return NL_FAIL;
    point centre;
    A_initpo(&centre);
    int32_t count = pol->n + 1;
    for (int32_t i = 0; i < count; i++) {
        point p = U_hpocar(pol->Pw[i]);
        centre = A_sumpoi(&centre, &p);
    }
    centre = A_scapoi(&centre, 1.0 / count);
    // The normal is the direction of least spread: the singular vector of the smallest
    // singular value of the scatter matrix.
    double scatter[3][3] = {}, w[3], vrows[3][3];
    for (int32_t i = 0; i < count; i++) {
        point p = U_hpocar(pol->Pw[i]);
        double d[3] = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
        for (int r = 0; r < 3; r++)
            for (int k = 0; k < 3; k++) scatter[r][k] += d[r] * d[k];
    }
    double* a[3] = {scatter[0], scatter[1], scatter[2]};
    double* v[3] = {vrows[0], vrows[1], vrows[2]};
    if (M_svdcpf(a, 3, 3, w, v) != NL_OK) return NL_FAIL;
    int least = 0, most = 0;
    for (int k = 1; k < 3; k++) {
        if (w[k] < w[least]) least = k;
        if (w[k] > w[most]) most = k;
    }
    // Points on one line (or one point) leave two directions without spread: no plane.
    int middle = 3 - least - most;
    if (least == most || !(w[middle] > 1e-12 * w[most])) return NL_FAIL;
    vector n{v[0][least], v[1][least], v[2][least]};
    if (G_vecnor(&n)) return NL_FAIL;
    double dev = 0;
    for (int32_t i = 0; i < count; i++) {
        point p = U_hpocar(pol->Pw[i]);
        vector d = G_vecdir(&centre, &p);
        dev = std::fmax(dev, std::fabs(G_vecdot(&d, &n)));
    }
    *out = {centre, n};
    if (maxDev) *maxDev = dev;
    return NL_OK;
}
