// Curve records: emptying and checking them, evaluation with derivatives from either side of a
// knot, the control box and the arc length.
#include <algorithm>
#include <cmath>

#include "kits/nl/nlBasis.h"
#include "kits/nl/nlCurveWork.h"

using namespace gwNLib;

// Only clears the record; its storage belongs to the context arena.
void U_inicur(curve* c) {
    if (!c) return;
    c->pol = nullptr;
    c->knt = nullptr;
    c->p = 0;
}

short N_igscsk(const curve* c) {
    auto refuse = [] {
        E_seterr(NL_ERR_OUT_OF_RANGE, "N_igscsk");
        return NL_FAIL;
    };
    // The knot count equals points plus degree plus one: a cubic (p = 3) with 4 points (n = 3)
    // needs m = 3 + 3 + 1 = 7.
    if (!c || !c->pol || !c->pol->Pw || !c->knt || !c->knt->U || c->p < 1 || c->pol->n < 0 ||
        int64_t(c->pol->n) + c->p + 1 != c->knt->m)
        return refuse();
    const double* U = c->knt->U;
    for (int32_t i = 0; i <= c->knt->m; i++)
        if (!std::isfinite(U[i]) || (i && U[i] < U[i - 1])) return refuse();
    for (int32_t i = 0; i <= c->pol->n; i++) {
        const hpoint& q = c->pol->Pw[i];
        // z may carry the NL_Z0 marker instead of a value; the weight is not checked here.
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || (!std::isfinite(q.z) && q.z != NL_Z0))
            return refuse();
    }
    return NL_OK;
}

namespace {

constexpr int kMaxOrder = 2;

// Evaluation checks only the shape of the record, which is all that bounds its reads: it runs
// millions of times, and bad values give bad points, never reads outside the arrays.
bool Shaped(const curve* c) {
    return c && c->pol && c->pol->Pw && c->knt && c->knt->U && c->p >= 1 && c->pol->n >= 0 &&
           int64_t(c->pol->n) + c->p + 1 == c->knt->m;
}

short Derivatives(const curve* c, double t, short side, int order, vector* out) {
    // Also needs at least p + 1 points and a non-empty domain U[p] < U[n + 1].
    if (!Shaped(c) || !std::isfinite(t) || order < 0 || order > kMaxOrder || c->p > kMaxDegree ||
        c->p > c->pol->n || !(c->knt->U[c->pol->n + 1] > c->knt->U[c->p])) {
        E_seterr(NL_ERR_OUT_OF_RANGE, "N_curder");
        return NL_FAIL;
    }
    // side is passed to SpanOf, which picks the span used when t lies on a knot, so derivatives
    // there come from that side.
    const int p = c->p, k = SpanOf(c->knt->U, p, c->pol->n, t, side);
    // Derivatives above the degree are zero: rows of A beyond d keep their zero initializer and
    // are copied out as zero.
    const int d = std::min(order, p);
    double ders[kMaxOrder + 1][kMaxDegree + 1];  // rows 0..d written below
    BasisDerivatives(k, t, p, c->knt->U, d, ders);
    // Homogeneous derivatives A (x, y, z) and w, then the quotient rule.
    bool rational = false;
    double A[kMaxOrder + 1][4] = {};
    for (int j = 0; j <= p; j++) {
        const hpoint& P = c->pol->Pw[k - p + j];
        // A point whose weight is the NL_W0 marker counts as weight 1; any other weight makes the
        // curve rational.
        rational |= P.w != NL_W0;
        const double w = P.w == NL_W0 ? 1.0 : P.w;
        const double z = P.z == NL_Z0 ? 0.0 : P.z;
        for (int q = 0; q <= d; q++) {
            A[q][0] += ders[q][j] * P.x;
            A[q][1] += ders[q][j] * P.y;
            A[q][2] += ders[q][j] * z;
            A[q][3] += ders[q][j] * w;
        }
    }
    if (!rational) {
        // Weight 1 throughout: the quotient rule would divide by one and subtract nothing.
        for (int q = 0; q <= order; q++) out[q] = {A[q][0], A[q][1], A[q][2]};
        return NL_OK;
    }
    // A[0][3] is the weight sum w(t), the divisor of every row below.
    if (M_chkfop(1, A[0][3], 4)) {
        E_seterr(NL_ERR_FLOAT, "N_curder");
        return NL_FAIL;
    }
    double C[kMaxOrder + 1][3] = {};
    for (int q = 0; q <= order; q++)
        for (int x = 0; x < 3; x++) {
            double v = A[q][x];
            // Quotient rule: C1 = (A1 - w1 C0) / w and C2 = (A2 - 2 w1 C1 - w2 C0) / w, where w1 =
            // A[1][3] and w2 = A[2][3].
            if (q >= 1) v -= q * A[1][3] * C[q - 1][x];
            if (q >= 2) v -= A[2][3] * C[0][x];
            C[q][x] = v / A[0][3];
        }
    for (int q = 0; q <= order; q++) out[q] = {C[q][0], C[q][1], C[q][2]};
    return NL_OK;
}

}  // namespace

short N_curevn(const curve* c, double t, short side, point* p) {
    if (!p) return NL_FAIL;
    return Derivatives(c, t, side, 0, p);
}

short N_curder(const curve* c, double t, short side, int order, vector* d) {
    if (!d) return NL_FAIL;
    return Derivatives(c, t, side, order, d);
}

short N_curbox(const curve* c, double box[6]) {
    if (N_igscsk(c) != NL_OK || !box) return NL_FAIL;
    // The box holds min and max per axis: box[0], box[1] for x, then y, then z.
    for (int a = 0; a < 3; a++) box[2 * a] = HUGE_VAL, box[2 * a + 1] = -HUGE_VAL;
    for (int32_t i = 0; i <= c->pol->n; i++) {
        const hpoint& q = c->pol->Pw[i];
        // Cartesian coordinates come from dividing by the weight; a marker, zero or NaN weight
        // scales by 1.
        double s = q.w == NL_W0 || !(std::fabs(q.w) > 0) ? 1.0 : 1.0 / q.w;
        double v[3] = {q.x * s, q.y * s, q.z == NL_Z0 ? 0.0 : q.z * s};
        for (int a = 0; a < 3; a++) {
            box[2 * a] = std::min(box[2 * a], v[a]);
            box[2 * a + 1] = std::max(box[2 * a + 1], v[a]);
        }
    }
    return NL_OK;
}

namespace {

// Five-point Gauss-Legendre nodes on [-1, 1]; the rule is exact for polynomials up to degree 9.
constexpr double kGaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                               0.9061798459386640};
constexpr double kGaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                               0.4786286704993665, 0.2369268850561891};

bool Gauss(const curve* c, double a, double b, double& out) {
    out = 0;
    double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    for (int g = 0; g < 5; g++) {
        vector d[2];
        // d[1] is the first derivative, so the integrand is the speed |C'(t)|.
        if (N_curder(c, mid + half * kGaussX[g], 2, 1, d) != NL_OK) return false;
        out += kGaussW[g] * std::sqrt(G_vecdot(&d[1], &d[1]));
    }
    // Mapping [-1, 1] onto [a, b] scales the integral by half the width.
    out *= half;
    return true;
}

// Halves the piece until the whole and its halves agree within tol; depth bounds the work.
bool Adaptive(const curve* c, double a, double b, double whole, double tol, int depth, double& out) {
    double m = 0.5 * (a + b), l, r;
    if (!Gauss(c, a, m, l) || !Gauss(c, m, b, r)) return false;
    // Each halving halves tol, so the accepted pieces together stay within the caller's tol; depth
    // 0 accepts whatever it has.
    if (depth <= 0 || std::fabs(l + r - whole) <= tol) {
        out += l + r;
        return true;
    }
    return Adaptive(c, a, m, l, 0.5 * tol, depth - 1, out) && Adaptive(c, m, b, r, 0.5 * tol, depth - 1, out);
}

}  // namespace

short N_gprcle(const curve* c, double t0, double t1, double tol, int mode, double* length) {
    if (!length || N_igscsk(c) != NL_OK || !std::isfinite(t0) || !std::isfinite(t1)) return NL_FAIL;
    const double* U = c->knt->U;
    // The order of t0 and t1 does not matter, and the interval is clipped to the domain [U[p], U[n
    // + 1]].
    double lo = std::max(std::min(t0, t1), U[c->p]), hi = std::min(std::max(t0, t1), U[c->pol->n + 1]);
    double sum = 0;
    tol = std::fabs(tol);
    // Integrating span by span keeps each piece polynomial; empty or clipped-away spans are
    // skipped.
    for (int32_t k = c->p; k <= c->pol->n && lo < hi; k++) {
        double a = std::max(U[k], lo), b = std::min(U[k + 1], hi);
        if (!(b > a)) continue;
        double piece;
        if (!Gauss(c, a, b, piece)) return NL_FAIL;
        // A non-zero mode refines with at most 12 halvings and adds straight into sum; mode 0 adds
        // the single Gauss value.
        if (mode != 0 && !Adaptive(c, a, b, piece, tol, 12, sum)) return NL_FAIL;
        if (mode == 0) sum += piece;
    }
    *length = sum;
    return NL_OK;
}
