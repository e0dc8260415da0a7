// Approximation of a point function of one parameter by a non-rational B-spline: a constrained
// least-squares fit to samples of the function, with spans halved where the fit strays beyond
// the tolerance, the end points interpolated and the end tangent directions kept.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/nl/nlCurveWork.h"

using namespace gwNLib;

namespace {

// Halving stops at this many spans; a function that needs more is not approximated.
constexpr size_t kMaxSpans = 4096;
constexpr int kMaxDegree = 20;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The p + 1 non-zero basis values at t in the span [U[span], U[span + 1]).
void Basis(const std::vector<double>& U, int span, double t, int p, double* N) {
    double left[kMaxDegree + 1], right[kMaxDegree + 1];
    N[0] = 1;
    for (int j = 1; j <= p; j++) {
        left[j] = t - U[size_t(span + 1 - j)];
        right[j] = U[size_t(span + j)] - t;
        double saved = 0;
        for (int r = 0; r < j; r++) {
            double temp = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

// One fit over the breaks b[0] < ... < b[s] with clamped ends.
class Fit {
public:
    Fit(const std::vector<double>& breaks, int degree) : p(degree) {
        U.assign(size_t(p) + 1, breaks.front());
        U.insert(U.end(), breaks.begin() + 1, breaks.end() - 1);
        U.insert(U.end(), size_t(p) + 1, breaks.back());
        P.resize(U.size() - size_t(p) - 1);
    }

    int Span(double t) const {
        const int n = int(P.size()) - 1;
        if (t >= U[size_t(n + 1)]) return n;
        return std::max(int(std::upper_bound(U.begin(), U.end(), t) - U.begin()) - 1, p);
    }
    Vec At(double t) const {
        double N[kMaxDegree + 1];
        const int span = Span(t);
        Basis(U, span, t, p, N);
        Vec r;
        for (int k = 0; k <= p; k++) r = r + N[k] * P[size_t(span - p + k)];
        return r;
    }

    // Least squares over the samples for the points not fixed: the ends, and their neighbours
    // when a tangent is given. False when the normal equations are singular.
    bool Solve(const std::vector<double>& t, const std::vector<Vec>& c, Vec start, Vec end,
               const Vec* startStep, const Vec* endStep) {
        const int n = int(P.size()) - 1;
        P.front() = start;
        P.back() = end;
        if (startStep && n >= 2) P[1] = start + *startStep;
        if (endStep && n >= 2) P[size_t(n - 1)] = end - *endStep;
        const int first = startStep && n >= 2 ? 2 : 1;
        const int last = endStep && n >= 2 ? n - 2 : n - 1;
        const int count = last - first + 1;
        if (count <= 0) return true;
        // Banded normal equations: row i holds the entries (i, i .. i + p).
        std::vector<double> A(size_t(count) * size_t(p + 1), 0.0);
        std::vector<Vec> rhs(static_cast<size_t>(count));
        auto b = [&](int i) -> Vec& { return rhs[size_t(i)]; };
        double N[kMaxDegree + 1];
        for (size_t k = 0; k < t.size(); k++) {
            const int span = Span(t[k]);
            Basis(U, span, t[k], p, N);
            Vec rest = c[k];
            for (int a = 0; a <= p; a++) {
                const int i = span - p + a;
                if (i < first || i > last) rest = rest - N[a] * P[size_t(i)];
            }
            for (int a = 0; a <= p; a++) {
                const int i = span - p + a - first;
                if (i < 0 || i >= count) continue;
                b(i) = b(i) + N[a] * rest;
                for (int e = a; e <= p; e++) {
                    const int j = span - p + e - first;
                    if (j < count) A[size_t(i) * size_t(p + 1) + size_t(j - i)] += N[a] * N[e];
                }
            }
        }
        // Banded Cholesky, L stored in place of the upper band.
        auto at = [&](int i, int j) -> double& { return A[size_t(i) * size_t(p + 1) + size_t(j - i)]; };
        for (int i = 0; i < count; i++) {
            for (int k = std::max(0, i - p); k < i; k++) {
                const double f = at(k, i);
                for (int j = i; j <= std::min(count - 1, k + p); j++) at(i, j) -= f * at(k, j);
            }
            if (!(at(i, i) > 1e-300)) return false;
            const double d = std::sqrt(at(i, i));
            for (int j = i; j <= std::min(count - 1, i + p); j++) at(i, j) /= d;
        }
        for (int i = 0; i < count; i++) {
            for (int k = std::max(0, i - p); k < i; k++) b(i) = b(i) - at(k, i) * b(k);
            b(i) = (1.0 / at(i, i)) * b(i);
        }
        for (int i = count - 1; i >= 0; i--) {
            for (int j = i + 1; j <= std::min(count - 1, i + p); j++) b(i) = b(i) - at(i, j) * b(j);
            b(i) = (1.0 / at(i, i)) * b(i);
            P[size_t(i + first)] = b(i);
        }
        return true;
    }

    int p;
    std::vector<double> U;
    std::vector<Vec> P;
};

}  // namespace

short N_apppca(nl_evaluator eval, double t0, double t1, const vector* startTangent,
               const vector* endTangent, int degree, int /*continuity*/, int /*weighting*/, double tol,
               double limit, double mtol, curve* out, context* ctx) {
    if (!eval || !out || degree < 1 || degree > kMaxDegree || !(t0 < t1) || !std::isfinite(t1 - t0) ||
        !(tol > 0) || !(limit > 0)) {
        E_seterr(NL_ERR_OUT_OF_RANGE, "N_apppca");
        return NL_FAIL;
    }
    bool failed = false;
    auto value = [&](double t) {
        point q{};
        if (eval(t, &q) != NL_OK || !(std::fabs(q.x) <= limit && std::fabs(q.y) <= limit &&
                                      std::fabs(q.z) <= limit))
            failed = true;
        return Vec{q.x, q.y, q.z};
    };
    const Vec start = value(t0), end = value(t1);
    // The end tangents fix the directions; their lengths follow the function's own speed there.
    const double h = 1e-4 * (t1 - t0);
    const double startSpeed = Length(value(t0 + h) - start) / h;
    const double endSpeed = Length(end - value(t1 - h)) / h;
    if (failed) return NL_FAIL;
    auto direction = [&](const vector* v) {
        if (!v) return Vec{};
        Vec d{v->x, v->y, v->z};
        const double l = Length(d);
        return l > mtol ? (1.0 / l) * d : Vec{};
    };
    const Vec startDir = direction(startTangent), endDir = direction(endTangent);
    const bool useStart = Length(startDir) > 0, useEnd = Length(endDir) > 0;

    // Samples inside each span fit the points; the points between them check the fit.
    const int m = 2 * (degree + 1);
    std::vector<double> breaks{t0, t1};
    for (;;) {
        Fit fit(breaks, degree);
        const int n = int(fit.P.size()) - 1;
        std::vector<double> ts, checkT;
        std::vector<Vec> cs, checkC;
        for (size_t s = 0; s + 1 < breaks.size(); s++) {
            const double a = breaks[s], w = breaks[s + 1] - a;
            for (int k = 0; k < m; k++) ts.push_back(a + (k + 0.5) * w / m), cs.push_back(value(ts.back()));
            for (int k = 1; k < m; k++) checkT.push_back(a + k * w / m), checkC.push_back(value(checkT.back()));
        }
        if (failed) return NL_FAIL;
        const double d = degree;
        const Vec sStep = ((fit.U[size_t(degree) + 1] - t0) * startSpeed / d) * startDir;
        const Vec eStep = ((t1 - fit.U[size_t(n)]) * endSpeed / d) * endDir;
        if (!fit.Solve(ts, cs, start, end, useStart ? &sStep : nullptr, useEnd ? &eStep : nullptr)) {
            E_seterr(NL_ERR_METHOD, "N_apppca");
            return NL_FAIL;
        }
        // Spans where the fit strays are halved.
        std::vector<double> next{t0};
        const size_t per = size_t(m);
        bool refined = false;
        for (size_t s = 0; s + 1 < breaks.size(); s++) {
            bool bad = false;
            for (size_t k = 0; k < per && !bad; k++) bad = Length(fit.At(ts[s * per + k]) - cs[s * per + k]) > tol;
            for (size_t k = 0; k + 1 < per && !bad; k++)
                bad = Length(fit.At(checkT[s * (per - 1) + k]) - checkC[s * (per - 1) + k]) > tol;
            if (bad) next.push_back(0.5 * (breaks[s] + breaks[s + 1])), refined = true;
            next.push_back(breaks[s + 1]);
        }
        if (!refined) {
            WorkCurve result;
            result.p = degree;
            result.U = fit.U;
            for (const Vec& q : fit.P) result.P.push_back({q.x, q.y, q.z, 1.0});
            curve stored;
            if (!result.Store(&stored, ctx)) return NL_FAIL;
            *out = stored;
            return NL_OK;
        }
        double narrowest = t1 - t0;
        for (size_t s = 0; s + 1 < next.size(); s++) narrowest = std::min(narrowest, next[s + 1] - next[s]);
        if (next.size() - 1 > kMaxSpans || narrowest <= 1e-12 * (t1 - t0)) {
            E_seterr(NL_ERR_METHOD, "N_apppca");
            return NL_FAIL;
        }
        breaks.swap(next);
    }
}
