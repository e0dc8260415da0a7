// kglNSurface editing: the knot clean-up that ends every edit, knot removal by direction, degree
// elevation, reparametrisation, patches and iso-curves, transformation and weight clamping.
#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "core/kglMem.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"

namespace {

// The values of the interior knots between the end runs of a knot vector that occur once; a
// knot of higher multiplicity is never offered for removal.
bool SingleInteriorKnots(const gwNLib::knotvector* k, int deg, kglFastMesh<double>& out) {
    // For an interior knot that occurs once, U[i+1] differs and it is appended. For a repeated
    // run, the inner while walks i to the run's last copy and the outer i++ steps past it, so no
    // copy is offered. With deg 2 and U = {0,0,0,0.5,0.5,1,1,1} (m 7), i runs 3..4, and 0.5 is
    // skipped.
    const double* U = k->U;
    const int32_t last = k->m;
    // Starting at deg+1 and stopping before m-deg skips the deg+1 end knots on each side.
    for (int32_t i = deg + 1; i < last - deg; i++) {
        if (U[i + 1] != U[i]) {
            if (!out.Append(U[i])) return false;
            continue;
        }
        while (i < last - deg && U[i + 1] == U[i]) i++;
    }
    return true;
}

}  // namespace

void kglNSurface::CleanKnots() {
    RemoveKnots(kglKnotCleanTolerance, kglKnotCleanStep);
}

// The knots are carried to 0..1 and snapped to multiples of step, so tol and step mean the same
// for any knot range. They are carried back to their own first and last values on every path, even
// when nothing is removed.
int kglNSurface::RemoveKnots(double tol, double step) {
    if (!IsValid()) return 0;
    const double u0 = knu->U[0], u1 = knu->U[knu->m], v0 = knv->U[0], v1 = knv->U[knv->m];
    kglRemapValues(knu->U, knu->m + 1, 0, 1);
    kglRemapValues(knv->U, knv->m + 1, 0, 1);
    kglSnapValues(knu->U, knu->m + 1, step);
    kglSnapValues(knv->U, knv->m + 1, step);
    const int32_t mU = knu->m, mV = knv->m;
    int result = 0;
    if (N_igsssk(this) == 0) {
        kglFastMesh<double> uk, vk;
        // The counts are passed minus one as last indices, so an empty list gives -1.
        if (SingleInteriorKnots(knu, p, uk) && SingleInteriorKnots(knv, q, vk))
            N_toosrk(this, uk.GetItems(), int32_t(uk.GetCount()) - 1, vk.GetItems(),
                     int32_t(vk.GetCount()) - 1, tol, 3, this, &ctx);
        // Reports 1 only when either knot vector actually lost knots.
        result = knu->m != mU || knv->m != mV;
    }
    kglRemapValues(knu->U, knu->m + 1, u0, u1);
    kglRemapValues(knv->U, knv->m + 1, v0, v1);
    Edited();
    return result;
}

// Edited runs before any removal, so kept state is dropped even when a call fails. When a flag is
// set, N_toosrt runs first and any nonzero result returns 0. The result is 1 only when the last
// call gives 0.
int kglNSurface::RemoveKnotsDir(double tol, int uFlag, int vFlag) {
    if (!net || !knu || !knv) return 0;
    Edited();
    short last;
    if (uFlag && vFlag) {
        if (N_toosrt(this, 3, 0, 2, tol, tol, tol, 0, 0, 1, this, &ctx) != 0) return 0;
        last = N_toosrt(this, 0, 3, 2, tol, tol, tol, 0, 0, 2, this, &ctx);
    } else if (uFlag) {
        if (N_toosrt(this, 3, 0, 2, tol, tol, tol, 0, 0, 1, this, &ctx) != 0) return 0;
        last = N_toosra(this, tol, 2, this, &ctx);
    } else if (vFlag) {
        if (N_toosrt(this, 0, 3, 2, tol, tol, tol, 0, 0, 2, this, &ctx) != 0) return 0;
        last = N_toosra(this, tol, 1, this, &ctx);
    } else {
        last = N_toosra(this, tol, 3, this, &ctx);
    }
    return last == 0;
}

// A nonzero direction selects 2 for N_toosde, zero selects 1. Knots are cleaned only after
// success.
int kglNSurface::ElevateDegree(int amount, int direction) {
    if (!IsValid()) return 0;
    if (N_toosde(this, amount, direction ? 2 : 1, this, &ctx, &ctx) != 0) return 0;
    CleanKnots();
    return 1;
}

// Each range is an optional two-value array, low then high, and a null leaves that direction as it
// is.
void kglNSurface::ReparametrizeKnots(const double* uRange, const double* vRange) {
    if (!IsValid()) return;
    Edited();
    if (uRange) kglRemapValues(knu->U, knu->m + 1, uRange[0], uRange[1]);
    if (vRange) kglRemapValues(knv->U, knv->m + 1, vRange[0], vRange[1]);
}

// The valid span is U[p]..U[m-p]. A request wholly outside it returns 1 with no change, and an
// overlapping one is clipped. With span 0..1, a request of -0.5..0.3 cuts 0..0.3.
int kglNSurface::ExtractPatch(double uLow, double uHigh, double vLow, double vHigh) {
    if (!IsValid()) return 0;
    if (uLow > uHigh) std::swap(uLow, uHigh);
    if (vLow > vHigh) std::swap(vLow, vHigh);
    const double ua = knu->U[p], ub = knu->U[knu->m - p], va = knv->U[q], vb = knv->U[knv->m - q];
    if (uHigh < ua || uLow > ub || vHigh < va || vLow > vb) return 1;
    const double u[2] = {std::max(uLow, ua), std::min(uHigh, ub)};
    const double v[2] = {std::max(vLow, va), std::min(vHigh, vb)};
    N_igsscp(this, u, v, &ctx);
    CleanKnots();
    return 1;
}

int kglNSurface::ExtractIsoCurve(double t, int direction, kglNCurve* target) {
    // The target is cleared first, so a failed extraction leaves it empty.
    if (!target || !IsValid()) return 0;
    target->Clear();
    if (N_tooscx(this, t, direction ? 2 : 1, target, &target->ctx) != 0) return 0;
    target->CleanKnots();
    return 1;
}

void kglNSurface::Transform(const kglMatrix44& m) {
    if (!IsValid()) return;
    Edited();
    // Each row of Pw is treated as an array of kglVector4, which needs the same size as hpoint.
    static_assert(sizeof(gwNLib::hpoint) == sizeof(kglVector4));
    const bool rational = IsRational();
    for (int32_t i = 0; i <= net->n; i++) {
        auto* row = reinterpret_cast<kglVector4*>(net->Pw[i]);
        if (!rational) {
            m.TransformPointsInPlace(row, unsigned(net->m + 1));
            continue;
        }
        for (int32_t j = 0; j <= net->m; j++) {
            kglVector4& P = row[j];
            const double w = P.w;
            // Rational points are stored weighted, so they are divided by w, moved, and multiplied
            // back. With w 2, P (2,4,0,2) becomes (1,2,0). A shift of (1,0,0) gives (2,2,0),
            // stored as (4,4,0,2). Weights of 1 or at most 1e-7 are moved as they are.
            if (w > 1e-7 && w != 1.0) {
                kglVector4 c{P.x / w, P.y / w, P.z / w, 1.0};
                m.TransformPointsInPlace(&c, 1);
                P = {c.x * w, c.y * w, c.z * w, w};
            } else {
                m.TransformPointsInPlace(&P, 1);
            }
        }
    }
}

// Every weight except the NL_W0 mark is kept within 0.01..10, so 20 becomes 10. A missing row
// returns 0 with the earlier rows already clamped.
int kglNSurface::ClampWeights() {
    if (!net || !net->Pw) return 0;
    Edited();
    for (int32_t i = 0; i <= net->n; i++) {
        if (!net->Pw[i]) return 0;
        for (int32_t j = 0; j <= net->m; j++) {
            double& w = net->Pw[i][j].w;
            if (w != gwNLib::NL_W0) w = std::clamp(w, 0.01, 10.0);
        }
    }
    return 1;
}
