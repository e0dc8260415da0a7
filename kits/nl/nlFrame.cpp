// Planes through a point, projections onto them, least-squares planes of point lists, and the
// matrix that carries world coordinates into an orthonormal frame.
#include <vector>

#include "kits/nl/gwNLib.h"

using namespace gwNLib;

vector G_vecmak(double x, double y, double z) {
    return {x, y, z};
}

short G_makpln(const point* p, const vector* normal, plane* out) {
    vector n = *normal;
    if (G_vecnip(&n) != NL_OK) return NL_FAIL;
    *out = {*p, n};
    return NL_OK;
}

short G_prjppl(const point* p, const plane* pl, point* out) {
    vector n = pl->n;
    if (G_vecnip(&n) != NL_OK) return NL_FAIL;
    const vector d = G_vecdif(p, &pl->p);
    const vector along = G_vecsca(-G_vecdot(&d, &n), &n);
    *out = G_vecsum(p, &along);
    return NL_OK;
}

short G_lsqpln(const point* Q, int32_t n, plane* out) {
    if (!Q || !out || n < 2) return NL_FAIL;
    std::vector<hpoint> stored;
    stored.reserve(size_t(n) + 1);
    for (int32_t i = 0; i <= n; i++) stored.push_back({Q[i].x, Q[i].y, Q[i].z, NL_W0});
    const polygon pol{n, stored.data()};
    return G_lsqdpl(&pol, out, nullptr);
}

short G_traort(const point* origin, const vector* xAxis, const vector* yAxis, rmatrix* m) {
    if (!m || !m->a || m->rows != 4 || m->cols != 4) return NL_FAIL;
    vector x = *xAxis;
    if (G_vecnip(&x) != NL_OK) return NL_FAIL;
    vector z = G_veccro(&x, yAxis);
    if (G_vecnip(&z) != NL_OK) return NL_FAIL;
    const vector y = G_veccro(&z, &x);
    // Rows are the frame's axes, so the matrix is the inverse of the frame's placement.
    const vector* axes[3] = {&x, &y, &z};
    for (int r = 0; r < 3; r++) {
        m->a[r][0] = axes[r]->x;
        m->a[r][1] = axes[r]->y;
        m->a[r][2] = axes[r]->z;
        m->a[r][3] = -G_vecdot(axes[r], origin);
    }
    m->a[3][0] = m->a[3][1] = m->a[3][2] = 0;
    m->a[3][3] = 1;
    return NL_OK;
}

point A_trapoi(const rmatrix* m, const point* p) {
    double out[3];
    for (int r = 0; r < 3; r++) out[r] = m->a[r][0] * p->x + m->a[r][1] * p->y + m->a[r][2] * p->z + m->a[r][3];
    return {out[0], out[1], out[2]};
}
