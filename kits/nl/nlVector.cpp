// Point accumulators, vector routines, the floating check and the error state of the numerics kit.
#include <cmath>

#include "kits/nl/gwNLib.h"

using namespace gwNLib;

namespace {

// Only the most recent error is kept: each E_seterr overwrites both the code and the routine, and
// every thread and caller shares this one slot.
int lastCode = 0;
// The routine is kept as the caller's pointer, not copied, so the string must still be alive when
// E_geterr hands it back.
const char* lastRoutine = "";

}  // namespace

void E_seterr(int code, const char* routine) {
    lastCode = code;
    // A null routine is stored as "", so E_geterr never hands out a null tag.
    lastRoutine = routine ? routine : "";
}

int E_geterr(const char** routine) {
    if (routine) *routine = lastRoutine;
    return lastCode;
}

void E_clrerr() {
    // Clearing is code 0 with an empty tag; the tests read 0 as "no error".
    E_seterr(0, "");
}

void A_initpo(point* p) {
    *p = {0, 0, 0};
}

point A_sumpoi(const point* a, const point* b) {
    return {a->x + b->x, a->y + b->y, a->z + b->z};
}

point A_scapoi(const point* p, double s) {
    return {s * p->x, s * p->y, s * p->z};
}

vector G_vecdir(const point* a, const point* b) {
    return {b->x - a->x, b->y - a->y, b->z - a->z};
}

double G_vecdot(const vector* a, const vector* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

vector G_veccro(const vector* a, const vector* b) {
    return {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

vector G_vecsum(const vector* a, const vector* b) {
    return A_sumpoi(a, b);
}

vector G_vecsca(double s, const vector* v) {
    return A_scapoi(v, s);
}

// The negated test also rejects a NaN length; on failure v is left as it was.
short G_vecnor(vector* v) {
    double len = std::sqrt(G_vecdot(v, v));
    if (!(len > 1e-14)) return NL_FAIL;
    *v = G_vecsca(1.0 / len, v);
    return NL_OK;
}

double G_vecang(const vector* a, const vector* b) {
    // atan2 of |a x b| and a . b keeps small angles exact, where acos of the cosine does not.
    vector c = G_veccro(a, b);
    double s = std::sqrt(G_vecdot(&c, &c)), d = G_vecdot(a, b);
    // A zero vector on either side gives an angle of 0 degrees.
    if (s == 0 && d == 0) return 0;
    return std::atan2(s, d) * 180.0 / M_PI;
}

short M_chkfop(int n, double x, int mode) {
    if (!std::isfinite(x)) return NL_FAIL;
    // Mode 4 also rejects zero and subnormal values, so M_chkfop(1, 0.0, 4) fails while
    // M_chkfop(1, 0.0, 0) passes.
    if (mode == 4 && std::fabs(x) < DBL_MIN) return NL_FAIL;
    return NL_OK;
}

short G_vecnip(vector* v) {
    double len = std::sqrt(G_vecdot(v, v));
    // Same as G_vecnor but with the LTOL threshold, so a direction of length 1e-11 is already
    // refused.
    if (!(len > LTOL)) return NL_FAIL;
    *v = G_vecsca(1.0 / len, v);
    return NL_OK;
}

short G_displn(const line* ln, const point* p, double* dist) {
    vector u = ln->v;
    if (G_vecnip(&u) != NL_OK) return NL_FAIL;
    // The part of p - base across the unit direction.
    const vector d = G_vecdir(&ln->p, p);
    const vector along = G_vecsca(G_vecdot(&d, &u), &u);
    const vector across = {d.x - along.x, d.y - along.y, d.z - along.z};
    // Example: base (1, 1, 0), direction (2, 0, 0), point (7, 5, 3): d = (6, 4, 3), along = (6, 0,
    // 0), across = (0, 4, 3), distance 5.
    const double distance = std::sqrt(G_vecdot(&across, &across));
    // A NaN or infinite point ends here, and *dist keeps its old value.
    if (!std::isfinite(distance)) return NL_FAIL;
    *dist = distance;
    return NL_OK;
}
