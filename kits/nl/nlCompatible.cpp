// Compatible curve sets: curves raised to one degree and refined to one knot vector (the union
// of theirs), and the same set thinned again by removing the inner knots that all of them can
// lose within a tolerance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/nl/nlCurveWork.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

// A numerics context that ends with its scope.
struct Scratch {
    context ctx;
    Scratch() { N_inurbs(&ctx); }
    ~Scratch() { N_enurbs(&ctx); }
};

// The records raised to the highest degree among them, each clamped over its domain.
bool LoadRaised(const curve* c, int32_t last, std::vector<WorkCurve>& w) {
    int pmax = 0;
    for (int32_t i = 0; i <= last; i++) {
        if (N_igscsk(&c[i]) != NL_OK) return false;
        pmax = std::max<int>(pmax, c[i].p);
    }
    Scratch scratch;
    w.assign(size_t(last) + 1, WorkCurve());
    for (int32_t i = 0; i <= last; i++) {
        curve raised = c[i];
        if (c[i].p < pmax && N_toocde(&c[i], pmax - c[i].p, &raised, &scratch.ctx) != NL_OK) return false;
        WorkCurve& x = w[size_t(i)];
        if (!x.Load(&raised) || !(x.U[size_t(x.p)] < x.U[size_t(x.n() + 1)])) return false;
        x = x.Segment(x.U[size_t(x.p)], x.U[size_t(x.n() + 1)]);
    }
    return true;
}

void MapKnots(WorkCurve& w, double a, double b) {
    const double u0 = w.U.front(), u1 = w.U.back(), s = (b - a) / (u1 - u0);
    for (double& u : w.U) u = a + (u - u0) * s;
    w.U.front() = a;
    std::fill(w.U.end() - (w.p + 1), w.U.end(), b);
    std::fill(w.U.begin(), w.U.begin() + (w.p + 1), a);
}

// Every curve gets every other's inner knots with the highest multiplicity any of them has.
// Values closer than LTOL (relative to the range) are taken as one, at the smallest of them.
void MergeKnots(std::vector<WorkCurve>& w) {
    const double a = w[0].U.front(), b = w[0].U.back(), eps = LTOL * std::max(1.0, b - a);
    std::vector<double> all;
    for (const WorkCurve& x : w) all.insert(all.end(), x.U.begin() + (x.p + 1), x.U.end() - (x.p + 1));
    std::sort(all.begin(), all.end());
    std::vector<double> values;
    for (double u : all)
        if (values.empty() || u - values.back() > eps) values.push_back(u);
    for (WorkCurve& x : w)
        for (auto u = x.U.begin() + (x.p + 1); u != x.U.end() - (x.p + 1); ++u) {
            auto v = std::lower_bound(values.begin(), values.end(), *u - eps);
            if (v != values.end() && std::fabs(*v - *u) <= eps) *u = *v;
        }
    for (double v : values) {
        int most = 0;
        for (const WorkCurve& x : w) most = std::max(most, x.Multiplicity(v));
        for (WorkCurve& x : w)
            for (int k = x.Multiplicity(v); k < most; k++) x.InsertKnot(v);
    }
}

// The Cartesian point of a clamped working curve at t.
point At(const WorkCurve& w, double t) {
    const int p = w.p, k = SpanOf(w.U.data(), p, w.n(), t, 2);
    double ders[1][kMaxDegree + 1];
    BasisDerivatives(k, t, p, w.U.data(), 0, ders);
    hvec s{0, 0, 0, 0};
    for (int j = 0; j <= p; j++)
        for (int c = 0; c < 4; c++) s[size_t(c)] += ders[0][j] * w.P[size_t(k - p + j)][size_t(c)];
    return {s[0] / s[3], s[1] / s[3], s[2] / s[3]};
}

// Largest distance between two curves over one range, sampled eight times in every span of a.
double Deviation(const WorkCurve& a, const WorkCurve& b) {
    double worst = 0;
    for (int k = a.p; k <= a.n(); k++) {
        const double u0 = a.U[size_t(k)], u1 = a.U[size_t(k + 1)];
        if (!(u1 > u0)) continue;
        for (int s = 0; s <= 8; s++) {
            const double t = u0 + (u1 - u0) * s / 8;
            point p = At(a, t), q = At(b, t);
            vector d = G_vecdir(&p, &q);
            worst = std::max(worst, std::sqrt(G_vecdot(&d, &d)));
        }
    }
    return worst;
}

// Removes, one at a time, the inner knots whose removal keeps every curve within tol of its
// original (checked by sampling, so that removals never add up beyond it).
void RemoveCommonKnots(std::vector<WorkCurve>& w, double tol) {
    const std::vector<WorkCurve> original = w;
    for (bool removed = true; removed;) {
        removed = false;
        for (int r = w[0].n(); r > w[0].p && !removed; r--) {
            const std::vector<double>& U = w[0].U;
            const double u = U[size_t(r)];
            if (u == U[size_t(r + 1)] || !(u > U[size_t(w[0].p)]) || !(u < U[size_t(w[0].n() + 1)])) continue;
            std::vector<WorkCurve> trial = w;
            bool all = true;
            for (size_t i = 0; i < trial.size() && all; i++)
                all = trial[i].RemoveKnot(r, 1, HomogeneousTolerance(trial[i], tol)) == 1 &&
                      Deviation(original[i], trial[i]) <= tol;
            if (all) w.swap(trial), removed = true;
        }
    }
}

// Stores every result or none: the records change only when all were allocated.
short StoreAll(const std::vector<WorkCurve>& w, curve* c, context* ctx, const char* routine) {
    std::vector<curve> made(w.size());
    for (size_t i = 0; i < w.size(); i++)
        if (!w[i].Store(&made[i], ctx)) return nlFail(routine);
    std::copy(made.begin(), made.end(), c);
    return NL_OK;
}

}  // namespace

short N_toocco(curve* c, int32_t last, context* ctx) {
    std::vector<WorkCurve> w;
    if (!c || last < 0 || !LoadRaised(c, last, w)) return nlFail("N_toocco");
    const double a = w[0].U.front(), b = w[0].U.back(), eps = LTOL * std::max(1.0, b - a);
    for (WorkCurve& x : w) {
        if (std::fabs(x.U.front() - a) > eps || std::fabs(x.U.back() - b) > eps) return nlFail("N_toocco");
        MapKnots(x, a, b);
    }
    MergeKnots(w);
    return StoreAll(w, c, ctx, "N_toocco");
}

short N_tooacc(curve* c, int32_t last, double tol, context* ctx) {
    std::vector<WorkCurve> w;
    if (!c || last < 0 || !(tol >= 0) || !LoadRaised(c, last, w)) return nlFail("N_tooacc");
    const double a = w[0].U.front(), b = w[0].U.back();
    for (WorkCurve& x : w) MapKnots(x, a, b);
    MergeKnots(w);
    RemoveCommonKnots(w, tol);
    return StoreAll(w, c, ctx, "N_tooacc");
}
