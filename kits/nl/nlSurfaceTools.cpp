// Knot and degree tools on surface records: each works on the rows of the net in one direction
// as curves with one shared knot vector, by the curve tools' algorithms, and keeps a change only
// when every row agrees on the new knots.
#include <algorithm>
#include <cmath>
#include <functional>

#include "kits/nl/nlBasis.h"
#include "kits/nl/nlCurveWork.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

// The homogeneous net of a surface record: point (i, j) is P[i * nv + j].
struct WorkSurface {
    // Point counts, not last indices: nu is n + 1 of the record.
    int p = 0, q = 0, nu = 0, nv = 0;
    bool rational = false;
    std::vector<double> U, V;
    std::vector<hvec> P;

    bool Load(const surface* s) {
        if (N_igsssk(s) != NL_OK) return false;
        p = s->p, q = s->q, nu = s->net->n + 1, nv = s->net->m + 1;
        U.assign(s->knu->U, s->knu->U + s->knu->m + 1);
        V.assign(s->knv->U, s->knv->U + s->knv->m + 1);
        rational = false;
        for (int i = 0; i < nu; i++)
            for (int j = 0; j < nv; j++) rational |= s->net->Pw[i][j].w != NL_W0;
        P.resize(size_t(nu) * size_t(nv));
        for (int i = 0; i < nu; i++)
            for (int j = 0; j < nv; j++) {
                const hpoint& h = s->net->Pw[i][j];
                // The rational flag is already known for the whole net, so in a rational net a
                // point without a weight gets weight 1, while a polynomial net gets 1 everywhere.
                P[size_t(i) * nv + j] = {h.x, h.y, h.z == NL_Z0 ? 0.0 : h.z, rational && h.w != NL_W0 ? h.w : 1.0};
            }
        return true;
    }
    bool Store(surface* out, context* ctx) const {
        // The result lives in new storage from ctx, and the input record keeps its own. On an
        // allocation failure the function returns false without touching out.
        ctrlnet* net = S_getnet(nu - 1, nv - 1, ctx);
        knotvector* ku = S_getknt(int32_t(U.size()) - 1, ctx);
        knotvector* kv = S_getknt(int32_t(V.size()) - 1, ctx);
        if (!net || !ku || !kv) return false;
        for (int i = 0; i < nu; i++)
            for (int j = 0; j < nv; j++) {
                const hvec& h = P[size_t(i) * nv + j];
                // A polynomial net is written back with NL_W0, so a weightless input stays
                // weightless.
                net->Pw[i][j] = {h[0], h[1], h[2], rational ? h[3] : NL_W0};
            }
        std::copy(U.begin(), U.end(), ku->U);
        std::copy(V.begin(), V.end(), kv->U);
        out->net = net, out->knu = ku, out->knv = kv;
        out->p = int16_t(p), out->q = int16_t(q);
        return true;
    }
    // The rows of one direction (1: curves running in u, one per v index; 2: running in v).
    int Lines(int direction) const { return direction == 1 ? nv : nu; }
    // Direction 1 fixes the v index k and collects points (i, k) for every i; direction 2 fixes
    // the u index k.
    WorkCurve Line(int direction, int k) const {
        WorkCurve c;
        c.rational = rational;
        c.p = direction == 1 ? p : q;
        c.U = direction == 1 ? U : V;
        const int count = direction == 1 ? nu : nv;
        for (int i = 0; i < count; i++) c.P.push_back(direction == 1 ? P[size_t(i) * nv + k] : P[size_t(k) * nv + i]);
        return c;
    }
    // Rebuilds the net from lines that share one knot vector; false when they do not.
    bool SetLines(int direction, const std::vector<WorkCurve>& lines) {
        // On a disagreement the function returns before P is swapped, so the work surface keeps
        // its previous net and knots.
        for (const WorkCurve& c : lines)
            if (c.U != lines[0].U || c.p != lines[0].p) return false;
        const int count = lines[0].n() + 1;
        std::vector<hvec> net(size_t(count) * lines.size());
        for (size_t k = 0; k < lines.size(); k++)
            for (int i = 0; i < count; i++) {
                // Line k of direction 1 is column k of the new net, whose width is the number of
                // lines; for direction 2 it is row k.
                size_t at = direction == 1 ? size_t(i) * lines.size() + k : k * size_t(count) + size_t(i);
                net[at] = lines[k].P[size_t(i)];
            }
        P.swap(net);
        // Only the worked direction's knots, degree and count change; the other direction keeps
        // its own.
        if (direction == 1) {
            U = lines[0].U, p = lines[0].p, nu = count;
        } else {
            V = lines[0].U, q = lines[0].p, nv = count;
        }
        return true;
    }
    // Applies f to every line of the direction; false when f fails or the lines disagree.
    bool Each(int direction, const std::function<bool(WorkCurve&)>& f) {
        // The lines are taken from the current net one at a time, and the first failing f stops
        // without changing the surface.
        std::vector<WorkCurve> lines;
        for (int k = 0; k < Lines(direction); k++) {
            lines.push_back(Line(direction, k));
            if (!f(lines.back())) return false;
        }
        return SetLines(direction, lines);
    }
    // The tolerance on homogeneous points that keeps the Cartesian surface within tol.
    double HomogeneousTolerance(double tol) const {
        // For a rational net, tol is scaled by the smallest weight over one plus the largest
        // Cartesian distance from the origin; wmin = 0.5, pmax = 9 and tol = 1e-3 give 5e-5.
        if (!rational) return tol;
        double wmin = HUGE_VAL, pmax = 0;
        for (const hvec& h : P) {
            wmin = std::min(wmin, h[3]);
            pmax = std::max(pmax, std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / h[3]);
        }
        return tol * wmin / (1 + pmax);
    }
    // Removes the knot at index r of the direction once when every line allows it.
    bool RemoveOnce(int direction, int r, double tol) {
        // Every line must report exactly one removal of knot r, or the whole removal is dropped
        // and the net stays as it was.
        std::vector<WorkCurve> lines;
        for (int k = 0; k < Lines(direction); k++) {
            lines.push_back(Line(direction, k));
            if (lines.back().RemoveKnot(r, 1, tol) != 1) return false;
        }
        return SetLines(direction, lines);
    }
    // The last index of an interior knot equal to u, or -1.
    int InteriorIndex(int direction, double u) const {
        const std::vector<double>& K = direction == 1 ? U : V;
        const int deg = direction == 1 ? p : q, last = int(K.size()) - 1;
        // r is the last index with K[r] <= u, so u must equal K[r]. With K = {0,0,0,1,2,2,2} and
        // degree 2, u = 1 gives r = 3; u = 0 gives -1.
        int r = int(std::upper_bound(K.begin(), K.end(), u) - K.begin()) - 1;
        if (r <= deg || r >= last - deg || K[size_t(r)] != u) return -1;
        // The knot must also lie strictly inside the domain, not on its ends.
        if (!(u > K[size_t(deg)]) || !(u < K[size_t(last - deg)])) return -1;
        return r;
    }
    // Removes every interior knot of the direction that can go, pass after pass.
    void RemoveAll(int direction, double tol) {
        // Passes repeat until one removes nothing. K is copied afresh each time because a removal
        // reshapes U or V.
        for (bool removed = true; removed;) {
            removed = false;
            const std::vector<double> K = direction == 1 ? U : V;
            // Scanning from the end, a pass stops at its first removal because the indices behind
            // it have shifted.
            for (int r = int(K.size()) - 1; r >= 0 && !removed; r--) {
                // Only the last copy of a repeated knot is tried, since InteriorIndex answers with
                // the last index.
                if (r + 1 < int(K.size()) && K[size_t(r)] == K[size_t(r + 1)]) continue;
                if (InteriorIndex(direction, K[size_t(r)]) == r) removed = RemoveOnce(direction, r, tol);
            }
        }
    }
};

// The result goes into a local record first, so out changes only when the store succeeds.
short Finish(const WorkSurface& w, surface* out, context* ctx, const char* routine) {
    surface result;
    if (!w.Store(&result, ctx)) return nlFail(routine);
    *out = result;
    return NL_OK;
}

// True only for a domain of nonzero length, from knot deg to knot size - 1 - deg.
bool HasDomain(const std::vector<double>& K, int deg) {
    return K[size_t(deg)] < K[K.size() - 1 - size_t(deg)];
}

// Runs a curve tool on a record made from the line, in a scratch context.
bool ThroughCurveTool(WorkCurve& c, const std::function<short(curve*, context*)>& tool) {
    // Each line gets its own scratch context. The tool's result is read back into c by Load before
    // kglNLibExit releases the record.
    context scratch;
    kglNLibInit(&scratch);
    curve rec;
    bool ok = c.Store(&rec, &scratch) && tool(&rec, &scratch) == NL_OK && c.Load(&rec);
    kglNLibExit(&scratch);
    return ok;
}

}  // namespace

// direction is a bit mask, 1 for u and 2 for v. Each listed value is removed at most once, and a
// value that is not interior, or that some line refuses, is skipped without failing.
short N_toosrk(const surface* in, const double* uk, int32_t uLast, const double* vk, int32_t vLast,
               double tol, int direction, surface* out, context* ctx) {
    WorkSurface w;
    if (!out || !w.Load(in) || !(tol >= 0)) return nlFail("N_toosrk");
    // Computed once from the input net and then used for every removal.
    const double t = w.HomogeneousTolerance(tol);
    for (int dir = 1; dir <= 2; dir++) {
        if (!(direction & dir)) continue;
        const double* values = dir == 1 ? uk : vk;
        const int32_t last = dir == 1 ? uLast : vLast;
        for (int32_t k = 0; values && k <= last; k++) {
            int r = w.InteriorIndex(dir, values[k]);
            if (r >= 0) w.RemoveOnce(dir, r, t);
        }
    }
    return Finish(w, out, ctx, "N_toosrk");
}

short N_toosra(const surface* in, double tol, int direction, surface* out, context* ctx) {
    WorkSurface w;
    // The u knots are cleared before the v knots when both are asked for.
    if (!out || !w.Load(in) || !(tol >= 0) || direction < 1 || direction > 3) return nlFail("N_toosra");
    const double t = w.HomogeneousTolerance(tol);
    if (direction & 1) w.RemoveAll(1, t);
    if (direction & 2) w.RemoveAll(2, t);
    return Finish(w, out, ctx, "N_toosra");
}

short N_toosrt(const surface* in, int uMode, int vMode, int, double tol, double, double, int, int,
               int direction, surface* out, context* ctx) {
    if (direction != 1 && direction != 2) return nlFail("N_toosrt");
    // The modes choose the directions here, and direction is only range-checked. With both modes
    // zero the call returns a copy.
    const int asked = (uMode ? 1 : 0) | (vMode ? 2 : 0);
    if (!asked) {
        WorkSurface w;
        if (!out || !w.Load(in)) return nlFail("N_toosrt");
        return Finish(w, out, ctx, "N_toosrt");
    }
    return N_toosra(in, tol, asked, out, ctx) == NL_OK ? NL_OK : nlFail("N_toosrt");
}

short N_toosde(const surface* in, int by, int direction, surface* out, context* ctx, context*) {
    WorkSurface w;
    // by is handed unchanged to N_toocde for every line of the direction.
    if (!out || !w.Load(in) || (direction != 1 && direction != 2) || by < 0 || by > 32) return nlFail("N_toosde");
    bool ok = w.Each(direction, [by](WorkCurve& c) {
        return ThroughCurveTool(c, [by](curve* r, context* s) { return N_toocde(r, by, r, s); });
    });
    if (!ok) return nlFail("N_toosde");
    return Finish(w, out, ctx, "N_toosde");
}

short N_toosrf(const surface* in, const double* x, int r, int direction, surface* out, context* ctx) {
    WorkSurface w;
    // All lines share one knot vector, so checking the values against the first line covers every
    // line.
    if (!out || !w.Load(in) || (direction != 1 && direction != 2) || r < 0 || (r && !x) ||
        !w.Line(direction, 0).TakesKnots(x, r))
        return nlFail("N_toosrf");
    const std::vector<double> rising = RisingValues(x, r);
    // The same values are inserted into every line, which keeps their knot vectors in agreement
    // for SetLines.
    bool ok = w.Each(direction, [&rising](WorkCurve& c) {
        c.RefineKnots(rising);
        return true;
    });
    if (!ok) return nlFail("N_toosrf");
    return Finish(w, out, ctx, "N_toosrf");
}

short N_igsscp(surface* s, const double u[2], const double v[2], context* ctx) {
    WorkSurface w;
    // The record s is read and then replaced by the result.
    if (!u || !v || !w.Load(s) || !HasDomain(w.U, w.p) || !HasDomain(w.V, w.q)) return nlFail("N_igsscp");
    for (int dir = 1; dir <= 2; dir++) {
        const std::vector<double>& K = dir == 1 ? w.U : w.V;
        const int deg = dir == 1 ? w.p : w.q;
        const double* range = dir == 1 ? u : v;
        const double lo = K[size_t(deg)], hi = K[K.size() - 1 - size_t(deg)];
        if (!std::isfinite(range[0]) || !std::isfinite(range[1])) return nlFail("N_igsscp");
        // Ends are sorted and clamped to the domain; with domain [0, 4] and u = {5, 1} this gives
        // a = 1 and b = 4.
        const double a = std::clamp(std::min(range[0], range[1]), lo, hi);
        const double b = std::clamp(std::max(range[0], range[1]), lo, hi);
        // A range that clamps to nothing, for example both ends above the domain, fails.
        if (!(b > a)) return nlFail("N_igsscp");
        // u is cut before v. A failure in v returns before Finish, so s keeps its old form.
        if (!w.Each(dir, [a, b](WorkCurve& c) {
                c = c.Segment(a, b);
                return true;
            }))
            return nlFail("N_igsscp");
    }
    return Finish(w, s, ctx, "N_igsscp");
}

short N_tooscx(const surface* s, double t, int direction, curve* out, context* ctx) {
    WorkSurface w;
    if (!out || !w.Load(s) || (direction != 1 && direction != 2) || !std::isfinite(t)) return nlFail("N_tooscx");
    // The iso-curve runs in the given direction; its points are the other direction's lines
    // evaluated at t in homogeneous form.
    const int across = direction == 1 ? 2 : 1;
    const std::vector<double>& K = across == 1 ? w.U : w.V;
    const int deg = across == 1 ? w.p : w.q, n = (across == 1 ? w.nu : w.nv) - 1;
    // The basis table N holds at most kMaxDegree + 1 values.
    if (deg > kMaxDegree || !HasDomain(K, deg)) return nlFail("N_tooscx");
    // The parameter is clamped to the domain [K[deg], K[n + 1]].
    t = std::clamp(t, K[size_t(deg)], K[size_t(n + 1)]);
    // Side 1 is passed when t lies above the midpoint of the first and last knots, and side 2
    // otherwise.
    const int k = SpanOf(K.data(), deg, n, t, t > (K.front() + K.back()) / 2 ? 1 : 2);
    double N[1][kMaxDegree + 1];
    BasisDerivatives(k, t, deg, K.data(), 0, N);
    WorkCurve c;
    c.rational = w.rational;
    c.p = direction == 1 ? w.p : w.q;
    c.U = direction == 1 ? w.U : w.V;
    for (int line = 0; line < w.Lines(across); line++) {
        WorkCurve l = w.Line(across, line);
        hvec h{0, 0, 0, 0};
        // Homogeneous points are combined, so the weights of the iso-curve come out of the same
        // sum.
        for (int r = 0; r <= deg; r++)
            for (int x = 0; x < 4; x++) h[size_t(x)] += N[0][r] * l.P[size_t(k - deg + r)][size_t(x)];
        c.P.push_back(h);
    }
    curve result;
    // The curve is stored in ctx, and out is written only after that succeeds.
    if (!c.Store(&result, ctx)) return nlFail("N_tooscx");
    *out = result;
    return NL_OK;
}
