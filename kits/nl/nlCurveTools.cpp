// Knot and degree tools on curve records: removal of knots within a tolerance, cutting out a
// piece, degree elevation, knot refinement and reversal, all by the textbook algorithms on the
// homogeneous points.
#include <algorithm>
#include <cmath>

#include "kits/nl/nlCurveWork.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

// The removal tolerance on homogeneous points that keeps the Cartesian curve within tol.
double gwNLib::HomogeneousTolerance(const WorkCurve& w, double tol) {
    if (!w.rational) return tol;
    double wmin = HUGE_VAL, pmax = 0;
    for (const hvec& q : w.P) {
        wmin = std::min(wmin, q[3]);
        pmax = std::max(pmax, std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) / q[3]);
    }
    return tol * wmin / (1 + pmax);
}

namespace {

short Finish(const WorkCurve& w, curve* out, context* ctx, const char* routine) {
    curve result;
    if (!w.Store(&result, ctx)) return nlFail(routine);
    *out = result;
    return NL_OK;
}

bool HasDomain(const WorkCurve& w) {
    return w.U[size_t(w.p)] < w.U[size_t(w.n() + 1)];
}

// Removes what can go of each interior knot, pass after pass until nothing more goes.
void RemoveAll(WorkCurve& w, double tol) {
    for (bool removed = true; removed;) {
        removed = false;
        for (int r = w.n(); r > w.p; r--) {
            double u = w.U[size_t(r)];
            if (u == w.U[size_t(r + 1)] || !(u > w.U[size_t(w.p)]) || !(u < w.U[size_t(w.n() + 1)])) continue;
            if (w.RemoveKnot(r, w.Multiplicity(u), tol) > 0) {
                removed = true;
                break;
            }
        }
    }
}

}  // namespace

short N_toocra(const curve* in, double tol, curve* out, context* ctx) {
    WorkCurve w;
    if (!out || !w.Load(in) || !(tol >= 0)) return nlFail("N_toocra");
    const size_t knots = w.U.size();
    RemoveAll(w, HomogeneousTolerance(w, tol));
    // Nothing removed from a record edited in place: it stands as it is, and nothing is
    // allocated for it again (every fit ends with this clean-up).
    if (out == in && w.U.size() == knots) return NL_OK;
    return Finish(w, out, ctx, "N_toocra");
}

short N_toocrm(curve* c, double u, int tries, double tol, int* removed, context* ctx) {
    WorkCurve w;
    if (!removed || !w.Load(c) || tries < 0 || !(tol >= 0) || !std::isfinite(u)) return nlFail("N_toocrm");
    *removed = 0;
    // Its last occurrence, inside the domain.
    int r = -1;
    for (int i = w.p + 1; i <= w.n(); i++)
        if (w.U[size_t(i)] == u) r = i;
    if (r < 0) return NL_OK;
    *removed = w.RemoveKnot(r, std::min(tries, w.Multiplicity(u)), HomogeneousTolerance(w, tol));
    if (*removed == 0) return NL_OK;
    return Finish(w, c, ctx, "N_toocrm");
}

short N_toocsg(const curve* in, double t0, double t1, curve* out, context* ctx) {
    WorkCurve w;
    if (!out || !w.Load(in) || !std::isfinite(t0) || !std::isfinite(t1) || !HasDomain(w))
        return nlFail("N_toocsg");
    double lo = w.U[size_t(w.p)], hi = w.U[size_t(w.n() + 1)];
    double a = std::clamp(std::min(t0, t1), lo, hi), b = std::clamp(std::max(t0, t1), lo, hi);
    if (!(b > a)) return nlFail("N_toocsg");
    return Finish(w.Segment(a, b), out, ctx, "N_toocsg");
}

short N_toocde(const curve* in, int by, curve* out, context* ctx) {
    WorkCurve w;
    if (!out || !w.Load(in) || by < 0 || by > 32 || !HasDomain(w)) return nlFail("N_toocde");
    const int p = w.p, q = p + by;
    w = w.Segment(w.U[size_t(p)], w.U[size_t(w.n() + 1)]);
    // Bezier pieces: every interior knot raised to multiplicity p.
    std::vector<double> breaks;
    std::vector<int> mults;
    for (int i = p + 1; i <= w.n(); i++) {
        if (breaks.empty() || w.U[size_t(i)] != breaks.back()) breaks.push_back(w.U[size_t(i)]), mults.push_back(0);
        mults.back()++;
    }
    for (size_t j = 0; j < breaks.size(); j++)
        for (int k = mults[j]; k < p; k++) w.InsertKnot(breaks[j]);
    std::vector<double> bin(size_t(q + 1) * size_t(q + 1), 0);
    auto C = [&](int a, int b) -> double& { return bin[size_t(a) * size_t(q + 1) + size_t(b)]; };
    for (int a = 0; a <= q; a++) {
        C(a, 0) = 1;
        for (int b = 1; b <= a; b++) C(a, b) = C(a - 1, b - 1) + (b < a ? C(a - 1, b) : 0);
    }
    WorkCurve e;
    e.p = q;
    e.rational = w.rational;
    const int pieces = int(breaks.size()) + 1;
    for (int s = 0; s < pieces; s++) {
        const hvec* P = w.P.data() + size_t(s) * size_t(p);
        for (int i = s ? 1 : 0; i <= q; i++) {
            hvec v{0, 0, 0, 0};
            for (int j = std::max(0, i - by); j <= std::min(p, i); j++) {
                double f = C(p, j) * C(by, i - j) / C(q, i);
                for (int c = 0; c < 4; c++) v[c] += f * P[j][c];
            }
            e.P.push_back(v);
        }
    }
    e.U.assign(size_t(q + 1), w.U.front());
    for (double b : breaks) e.U.insert(e.U.end(), size_t(q), b);
    e.U.insert(e.U.end(), size_t(q + 1), w.U.back());
    // Back to the continuity the input had at each break: the extra multiplicity goes exactly.
    double scale = 0;
    for (const hvec& v : e.P) scale = std::max({scale, std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
    for (size_t j = breaks.size(); j-- > 0;) {
        int r = int(std::upper_bound(e.U.begin(), e.U.end(), breaks[j]) - e.U.begin()) - 1;
        e.RemoveKnot(r, p - mults[j], 1e-9 * (1 + scale));
    }
    return Finish(e, out, ctx, "N_toocde");
}

short N_toocrf(const curve* in, const double* x, int r, curve* out, context* ctx) {
    WorkCurve w;
    if (!out || !w.Load(in) || r < 0 || (r && !x) || !w.TakesKnots(x, r)) return nlFail("N_toocrf");
    w.RefineKnots(RisingValues(x, r));
    return Finish(w, out, ctx, "N_toocrf");
}

short N_currev(const curve* in, curve* out, context* ctx) {
    WorkCurve w;
    if (!out || !w.Load(in)) return nlFail("N_currev");
    std::reverse(w.P.begin(), w.P.end());
    std::vector<double> U(w.U.size());
    const double sum = w.U.front() + w.U.back();
    for (size_t i = 0; i < U.size(); i++) U[i] = sum - w.U[U.size() - 1 - i];
    w.U.swap(U);
    return Finish(w, out, ctx, "N_currev");
}
