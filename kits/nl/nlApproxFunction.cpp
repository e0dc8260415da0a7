// Approximation of a point function of one parameter by a non-rational B-spline: a constrained
// least-squares fit to samples of the function, with spans halved where the fit strays beyond
// the tolerance, the end points interpolated and the end tangent directions kept.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/nl/nlBasis.h"
#include "kits/nl/nlCurveWork.h"

using namespace gwNLib;

namespace {

// Halving stops at this many spans; a function that needs more is not approximated.
constexpr size_t kMaxSpans = 4096;
constexpr int kMaxFitDegree = 20;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }

// The p + 1 non-zero basis values at t in the span [U[span], U[span + 1]).
void Basis(const std::vector<double>& U, int span, double t, int p, double* N) {
    double ders[1][kMaxDegree + 1];
    BasisDerivatives(span, t, p, U.data(), 0, ders);
    std::copy_n(ders[0], p + 1, N);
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

    int Span(double t) const { return SpanOf(U.data(), p, int(P.size()) - 1, t, 2); }
    Vec At(double t) const {
        double N[kMaxDegree + 1];
        const int span = Span(t);
        Basis(U, span, t, p, N);
        Vec r;
        for (int k = 0; k <= p; k++) r = r + N[k] * P[size_t(span - p + k)];
        return r;
    }

    // Least squares over the samples: the end points are fixed, and with a tangent direction D
    // the end's neighbour is the end point plus a free multiple of D, so the tangent keeps its
    // direction and the fit picks its length. False when the equations are singular.
    bool Solve(const std::vector<double>& t, const std::vector<Vec>& c, Vec start, Vec end,
               const Vec* startDir, const Vec* endDir) {
        const int n = int(P.size()) - 1;
        P.front() = start;
        P.back() = end;
        struct Scalar {
            int index;   // the control point it moves
            Vec base;    // the end point it starts from
            Vec D;       // its direction, signed
            double M[2] = {0, 0}, q = 0, s = 0;
            double reach = 0;  // how far the samples near the end get from it
            std::vector<Vec> G, Z;
        };
        std::vector<Scalar> scalars;
        if (p >= 2 && startDir && n >= 2) scalars.push_back(Scalar{1, start, *startDir, {0, 0}, 0, 0, 0, {}, {}});
        if (p >= 2 && endDir && n >= (scalars.empty() ? 2 : 3)) scalars.push_back(Scalar{n - 1, end, -1.0 * *endDir, {0, 0}, 0, 0, 0, {}, {}});
        const int first = scalars.size() && scalars.front().index == 1 ? 2 : 1;
        const int last = scalars.size() && scalars.back().index == n - 1 ? n - 2 : n - 1;
        const int count = std::max(last - first + 1, 0);
        for (Scalar& sc : scalars) sc.G.assign(size_t(count), Vec{}), sc.Z.assign(size_t(count), Vec{});

        band.assign(size_t(count) * size_t(p + 1), 0.0);
        std::vector<Vec> y(static_cast<size_t>(count));
        double N[kMaxDegree + 1];
        for (size_t k = 0; k < t.size(); k++) {
            const int span = Span(t[k]);
            Basis(U, span, t[k], p, N);
            Vec rest = c[k];
            double coef[2] = {0, 0};
            for (int a = 0; a <= p; a++) {
                const int i = span - p + a;
                if (i == 0 || i == n) rest = rest - N[a] * P[size_t(i)];
                for (size_t j = 0; j < scalars.size(); j++)
                    if (i == scalars[j].index) rest = rest - N[a] * scalars[j].base, coef[j] += N[a];
            }
            for (size_t j = 0; j < scalars.size(); j++) {
                Scalar& sc = scalars[j];
                if (coef[j] != 0) sc.reach = std::max(sc.reach, Length(c[k] - sc.base));
                for (size_t l = 0; l < scalars.size(); l++) sc.M[l] += coef[j] * coef[l] * Dot(sc.D, scalars[l].D);
                sc.q += coef[j] * Dot(sc.D, rest);
            }
            for (int a = 0; a <= p; a++) {
                const int i = span - p + a - first;
                if (i < 0 || i >= count) continue;
                y[size_t(i)] = y[size_t(i)] + N[a] * rest;
                for (size_t j = 0; j < scalars.size(); j++)
                    scalars[j].G[size_t(i)] = scalars[j].G[size_t(i)] + (N[a] * coef[j]) * scalars[j].D;
                for (int e = a; e <= p; e++) {
                    const int jj = span - p + e - first;
                    if (jj < count) band[size_t(i) * size_t(p + 1) + size_t(jj - i)] += N[a] * N[e];
                }
            }
        }
        if (count > 0 && !Factor(count)) return false;
        SolveFactored(count, y);
        // The scalars from their equations with the free points eliminated.
        double K[2][2] = {{0, 0}, {0, 0}}, r[2] = {0, 0};
        for (size_t j = 0; j < scalars.size(); j++) {
            scalars[j].Z = scalars[j].G;
            SolveFactored(count, scalars[j].Z);
        }
        for (size_t j = 0; j < scalars.size(); j++) {
            r[j] = scalars[j].q;
            for (int i = 0; i < count; i++) r[j] -= Dot(scalars[j].G[size_t(i)], y[size_t(i)]);
            for (size_t l = 0; l < scalars.size(); l++) {
                K[j][l] = scalars[j].M[l];
                for (int i = 0; i < count; i++) K[j][l] -= Dot(scalars[j].G[size_t(i)], scalars[l].Z[size_t(i)]);
            }
        }
        if (scalars.size() == 1) {
            if (!(std::fabs(K[0][0]) > 1e-300)) return false;
            scalars[0].s = r[0] / K[0][0];
        } else if (scalars.size() == 2) {
            const double det = K[0][0] * K[1][1] - K[0][1] * K[1][0];
            if (!(std::fabs(det) > 1e-300)) return false;
            scalars[0].s = (r[0] * K[1][1] - K[0][1] * r[1]) / det;
            scalars[1].s = (K[0][0] * r[1] - K[1][0] * r[0]) / det;
        }
        // A tangent that the best fit would turn round (a cusp-like end) keeps its direction
        // with a short length; the other scalar is then fitted again with that one fixed.
        for (size_t j = 0; j < scalars.size(); j++) {
            if (scalars[j].s > 0) continue;
            scalars[j].s = 0.01 * scalars[j].reach;
            const size_t l = 1 - j;
            if (scalars.size() == 2 && std::fabs(K[l][l]) > 1e-300) {
                scalars[l].s = (r[l] - K[l][j] * scalars[j].s) / K[l][l];
                if (!(scalars[l].s > 0)) scalars[l].s = 0.01 * scalars[l].reach;
            }
            break;
        }
        for (int i = 0; i < count; i++) {
            Vec x = y[size_t(i)];
            for (const Scalar& sc : scalars) x = x - sc.s * sc.Z[size_t(i)];
            P[size_t(i + first)] = x;
        }
        for (const Scalar& sc : scalars) P[size_t(sc.index)] = sc.base + sc.s * sc.D;
        return true;
    }

    int p;
    std::vector<double> U;
    std::vector<Vec> P;

private:
    // The normal equations in band form, row i holding the entries (i, i .. i + p); Factor turns
    // them into their Cholesky factor in place.
    std::vector<double> band;

    double& At(int i, int j) { return band[size_t(i) * size_t(p + 1) + size_t(j - i)]; }
    bool Factor(int count) {
        for (int i = 0; i < count; i++) {
            for (int k = std::max(0, i - p); k < i; k++) {
                const double f = At(k, i);
                for (int j = i; j <= std::min(count - 1, k + p); j++) At(i, j) -= f * At(k, j);
            }
            if (!(At(i, i) > 1e-300)) return false;
            const double d = std::sqrt(At(i, i));
            for (int j = i; j <= std::min(count - 1, i + p); j++) At(i, j) /= d;
        }
        return true;
    }
    void SolveFactored(int count, std::vector<Vec>& b) {
        for (int i = 0; i < count; i++) {
            for (int k = std::max(0, i - p); k < i; k++) b[size_t(i)] = b[size_t(i)] - At(k, i) * b[size_t(k)];
            b[size_t(i)] = (1.0 / At(i, i)) * b[size_t(i)];
        }
        for (int i = count - 1; i >= 0; i--) {
            for (int j = i + 1; j <= std::min(count - 1, i + p); j++) b[size_t(i)] = b[size_t(i)] - At(i, j) * b[size_t(j)];
            b[size_t(i)] = (1.0 / At(i, i)) * b[size_t(i)];
        }
    }
};

}  // namespace

short N_apppca(nl_evaluator eval, double t0, double t1, const vector* startTangent,
               const vector* endTangent, int degree, int /*continuity*/, int /*weighting*/, double tol,
               double limit, double mtol, curve* out, context* ctx) {
    if (!eval || !out || degree < 1 || degree > kMaxFitDegree || !(t0 < t1) || !std::isfinite(t1 - t0) ||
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
        std::vector<double> ts, checkT;
        std::vector<Vec> cs, checkC;
        for (size_t s = 0; s + 1 < breaks.size(); s++) {
            const double a = breaks[s], w = breaks[s + 1] - a;
            for (int k = 0; k < m; k++) ts.push_back(a + (k + 0.5) * w / m), cs.push_back(value(ts.back()));
            for (int k = 1; k < m; k++) checkT.push_back(a + k * w / m), checkC.push_back(value(checkT.back()));
        }
        if (failed) return NL_FAIL;
        if (!fit.Solve(ts, cs, start, end, useStart ? &startDir : nullptr, useEnd ? &endDir : nullptr)) {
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
