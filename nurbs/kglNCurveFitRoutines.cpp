// The local cubic and cubic spline fits in the numerics library's manner, and the estimates of
// end derivatives from parameters or from the turning of the end chords.
#include "nurbs/kglNCurveFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

using gwNLib::point;
using gwNLib::vector;

namespace {

vector Sub(const point& a, const point& b) {  // a - b
    return G_vecdir(&b, &a);
}

vector Lin(double s, const vector& a, double t, const vector& b) {  // s a + t b
    vector x = G_vecsca(s, &a), y = G_vecsca(t, &b);
    return G_vecsum(&x, &y);
}

double Norm(const vector& v) {
    return std::sqrt(G_vecdot(&v, &v));
}

double CrossNorm(const vector& a, const vector& b) {
    vector c = G_veccro(&a, &b);
    return Norm(c);
}

// Records the code under the routine's tag and hands back NL_FAIL, so a caller can return this one
// status while the code stays readable in the error record.
short Error(int code, const char* routine) {
    E_seterr(code, routine);
    return gwNLib::NL_FAIL;
}

// a / b, false (and the error) when the quotient cannot be made.
bool Divide(double a, double b, double& out) {
    // The divisor is checked before the quotient, and the short-circuit means a / b is formed only
    // once b has passed; out is written only when both checks pass.
    if (M_chkfop(2, b, 4) != gwNLib::NL_OK || M_chkfop(2, a / b, 0) != gwNLib::NL_OK) return false;
    out = a / b;
    return true;
}

// The blend of the chords before and after a point by the turning either side of them.
vector TurnBlend(const vector& qm2, const vector& qm1, const vector& q0, const vector& q1, double tiny) {
    // c1 measures the turning between the two chords before the point and c2 the turning between
    // the two after it.
    const double c1 = CrossNorm(qm2, qm1), c2 = CrossNorm(q0, q1);
    // With more turning before the point, more weight goes to the chord after it. For example, c1
    // = 3 and c2 = 1 give a = 0.75, so the result is 0.25 qm1 + 0.75 q0. When both turnings are
    // below tiny, as for collinear chords, the two chords are averaged.
    const double a = c1 + c2 > tiny ? c1 / (c1 + c2) : 0.5;
    return Lin(1 - a, qm1, a, q0);
}

// Tangents of kgl_N_fitclc, unnormalised; q[k + 2] holds the chord q_k, k = -2 .. n + 1.
short Tangents(const point* Q, int32_t n, int method, bool closed, const std::vector<vector>& q,
               std::vector<vector>& T) {
    constexpr const char* tag = "kgl_N_fitclc";
    // The offset of 2 lets chord indices run from -2, which the extended chord array provides.
    auto chord = [&](int32_t k) -> const vector& { return q[size_t(k + 2)]; };
    if (method == 2) {
        // Method 2 needs two chords on each side of every point, so the ends use the extended
        // chords from kgl_N_fitclc.
        for (int32_t k = 0; k <= n; k++)
            T[size_t(k)] = TurnBlend(chord(k - 2), chord(k - 1), chord(k), chord(k + 1), LTOL);
        return gwNLib::NL_OK;
    }
    if (method != 1) return Error(gwNLib::NL_ERR_METHOD, tag);
    std::vector<double> u(size_t(n) + 1);
    // Code 2 is what kglParamCode gives for chord-length parametrisation; u then has one parameter
    // per point, Q[0..n].
    if (N_fitcpa(Q, n, 1, 2, u.data()) != gwNLib::NL_OK) return gwNLib::NL_FAIL;
    auto delta = [&](int32_t k) { return u[size_t(k)] - u[size_t(k - 1)]; };
    // Each inner tangent blends the difference quotients of the two neighbouring chords. For
    // example, Δk = 1 and Δk+1 = 3 give a = 0.25, f0 = 0.75 and f1 = 0.0833.
    for (int32_t k = 1; k < n; k++) {
        double a, f0, f1;
        if (!Divide(delta(k), delta(k) + delta(k + 1), a) || !Divide(1 - a, delta(k), f0) ||
            !Divide(a, delta(k + 1), f1))
            return Error(gwNLib::NL_ERR_FLOAT, tag);
        T[size_t(k)] = Lin(f0, chord(k - 1), f1, chord(k));
    }
    double s0, sn;
    if (closed) {
        // A closed curve gets one shared tangent at the seam: the average of the first chord's and
        // the last chord's difference quotients.
        if (!Divide(1, 2 * delta(1), s0) || !Divide(1, 2 * delta(n), sn)) return Error(gwNLib::NL_ERR_FLOAT, tag);
        // T[0] and T[n] are set equal so that the tangent direction matches across the seam.
        T[0] = T[size_t(n)] = Lin(s0, chord(0), sn, chord(n - 1));
        return gwNLib::NL_OK;
    }
    // At an open end, T0 = 2 q0 / Δ1 - T1, so the mean of T0 and T1 equals the first chord's
    // difference quotient. The last end mirrors this with T[n-1].
    if (!Divide(2, delta(1), s0) || !Divide(2, delta(n), sn)) return Error(gwNLib::NL_ERR_FLOAT, tag);
    T[0] = Lin(s0, chord(0), -1, T[1]);
    T[size_t(n)] = Lin(sn, chord(n - 1), -1, T[size_t(n) - 1]);
    return gwNLib::NL_OK;
}

}  // namespace

std::vector<point> kglFitPointsOf(const kglVector4* points, uint32_t count) {
    std::vector<point> Q(count);
    for (uint32_t i = 0; i < count; i++)
        Q[i] = {points[i].x, points[i].y, points[i].z == gwNLib::NL_Z0 ? 0.0 : points[i].z};
    return Q;
}

int kglParamCode(int type) {
    return type == 1 ? 2 : type == 2 ? 3 : 1;
}

short kgl_N_fitclc(const point* Q, int32_t n, int method, int closed, gwNLib::curve* out,
                   gwNLib::context* ctx) {
    constexpr const char* tag = "kgl_N_fitclc";
    // n <= 1 means fewer than three points Q[0..n]; a null input or output fails the same way.
    if (!Q || !out || n <= 1) return Error(gwNLib::NL_ERR_OUT_OF_RANGE, tag);
    gwNLib::curve made;
    // The record gets room for 2n + 2 control points (last index 2n + 1) and 2n + 6 knots (last
    // index 2n + 5). That is four end knots at each end plus a double knot at each of the n - 1
    // inner points.
    short status = U_curchk(&made, 2 * n + 1, 3, 2 * n + 5, ctx);
    if (status != gwNLib::NL_OK) return status;
    vector gap = Sub(Q[n], Q[0]);
    // The closed flag takes effect only when Q[n] lies within MTOL of Q[0]; otherwise the fit runs
    // open.
    const bool isClosed = closed && Norm(gap) < MTOL;

    // Chords q_k, k = 0 .. n - 1, extended by two at each end: periodically when closed, else
    // linearly.
    std::vector<vector> q(size_t(n) + 4);
    auto chord = [&](int32_t k) -> vector& { return q[size_t(k + 2)]; };
    for (int32_t k = 0; k < n; k++) chord(k) = Sub(Q[k + 1], Q[k]);
    // The periodic extension wraps the chords: chord(-1) is the last chord and chord(n) is the
    // first.
    if (isClosed) {
        chord(-1) = chord(n - 1), chord(-2) = chord(n - 2), chord(n) = chord(0), chord(n + 1) = chord(1);
    } else {
        // The linear extension keeps the chord differences constant past each end. For example, q0
        // = (1,0,0) and q1 = (1,1,0) give chord(-1) = (1,-1,0) and chord(-2) = (1,-2,0).
        chord(-1) = Lin(2, chord(0), -1, chord(1));
        chord(-2) = Lin(2, chord(-1), -1, chord(0));
        chord(n) = Lin(2, chord(n - 1), -1, chord(n - 2));
        chord(n + 1) = Lin(2, chord(n), -1, chord(n - 1));
    }
    std::vector<vector> T(size_t(n) + 1);
    if ((status = Tangents(Q, n, method, isClosed, q, T)) != gwNLib::NL_OK) return status;
    // Tangents are normalised in place; a tangent that G_vecnip rejects fails the whole fit.
    for (vector& t : T)
        if (G_vecnip(&t) != gwNLib::NL_OK) return Error(gwNLib::NL_ERR_FLOAT, tag);

    // Each span a cubic whose inner control points lie along the tangents at a third of the
    // length that makes the speed equal at both ends and in the middle.
    gwNLib::hpoint* P = made.pol->Pw;
    // ubar[k] accumulates the span lengths α, which become the inner knots after division by the
    // total.
    std::vector<double> ubar(size_t(n) + 1, 0.0);
    // Points are stored with weight W0, which kglNCurveCartesian reads as weight 1.
    auto put = [&](int32_t i, const point& x) { P[i] = {x.x, x.y, x.z, gwNLib::NL_W0}; };
    put(0, Q[0]);
    for (int32_t k = 0; k < n; k++) {
        const vector S = G_vecsum(&T[size_t(k)], &T[size_t(k) + 1]);
        // α solves a α² + b α + c = 0. For chord (3,0,0) with T0 = T1 = (1,0,0): a = 12, b = 72, c
        // = -324. The discriminant is 20736 with root 144, so α = 3, and the inner points sit at
        // thirds of the chord.
        const double a = 16 - G_vecdot(&S, &S), b = 12 * G_vecdot(&chord(k), &S),
                     c = -36 * G_vecdot(&chord(k), &chord(k));
        const double disc = b * b - 4 * a * c;
        double alpha;
        // The root (√disc - b) / 2a is tried first; a NaN or negative discriminant fails the fit.
        if (!(disc >= 0) || !Divide(std::sqrt(disc) - b, 2 * a, alpha)) return Error(gwNLib::NL_ERR_FLOAT, tag);
        // A negative first root falls back to the other root of the quadratic.
        if (alpha < 0 && !Divide(-b - std::sqrt(disc), 2 * a, alpha)) return Error(gwNLib::NL_ERR_FLOAT, tag);
        const vector step0 = G_vecsca(alpha / 3, &T[size_t(k)]), step1 = G_vecsca(-alpha / 3, &T[size_t(k) + 1]);
        const point P1 = A_sumpoi(&Q[k], &step0), P2 = A_sumpoi(&Q[k + 1], &step1);
        put(2 * k + 1, P1);
        put(2 * k + 2, P2);
        // The tangents are unit length, so 3|P1 - Q[k]| equals α, which is this span's parameter
        // length.
        ubar[size_t(k) + 1] = ubar[size_t(k)] + 3 * Norm(Sub(P1, Q[k]));
    }
    put(2 * n + 1, Q[n]);

    double* U = made.knt->U;
    // The knots are four zeros, ubar[k] / ubar[n] doubled for k = 1..n-1, then four ones.
    std::fill(U, U + 4, 0.0);
    for (int32_t k = 1; k < n; k++) {
        double v;
        if (!Divide(ubar[size_t(k)], ubar[size_t(n)], v)) return Error(gwNLib::NL_ERR_FLOAT, tag);
        U[2 * k + 2] = U[2 * k + 3] = v;
    }
    std::fill(U + 2 * n + 2, U + 2 * n + 6, 1.0);
    *out = made;
    return gwNLib::NL_OK;
}

short kgl_N_fitcsp(const point* Q, int32_t n, const double* u, vector D0, vector Dn, gwNLib::curve* out,
                   gwNLib::context* ctx) {
    constexpr const char* tag = "kgl_N_fitcsp";
    // n = 1 is accepted; the fit is then a single Bezier span built from the two end derivatives
    // alone.
    if (!Q || !u || !out || n <= 0) return Error(gwNLib::NL_ERR_OUT_OF_RANGE, tag);
    // Inner parameters must lie in [0, 1] and be non-decreasing. A NaN fails the test; u[0] and
    // u[n] are never read.
    for (int32_t i = 1; i < n; i++)
        if (!(u[i] >= 0 && u[i] <= 1 && (i == 1 || u[i] >= u[i - 1]))) return Error(gwNLib::NL_ERR_OUT_OF_RANGE, tag);
    gwNLib::curve made;
    // The record gets room for n + 3 control points and n + 7 knots.
    short status = U_curchk(&made, n + 2, 3, n + 6, ctx);
    if (status != gwNLib::NL_OK) return status;
    double* U = made.knt->U;
    std::fill(U, U + 4, 0.0);
    // The knots are 0,0,0,0, then u[1..n-1], then 1,1,1,1; for n = 1 nothing is copied.
    std::copy(u + 1, u + n, U + 4);
    std::fill(U + n + 3, U + n + 7, 1.0);

    std::vector<point> P(size_t(n) + 3);
    // A clamped cubic has C'(0) = 3 (P1 - P0) / U[4], so P1 = Q0 + U[4] D0 / 3; the end is
    // symmetric. For n = 1, U[4] = 1 and U[n+2] = 0, which gives the Bezier offsets of one third.
    const vector d0 = G_vecsca(U[4] / 3, &D0), dn = G_vecsca(-(1 - U[n + 2]) / 3, &Dn);
    P[0] = Q[0];
    P[1] = A_sumpoi(&Q[0], &d0);
    P[size_t(n) + 1] = A_sumpoi(&Q[n], &dn);
    P[size_t(n) + 2] = Q[n];
    // With n = 1 all four control points are already known and there is nothing to solve.
    if (n >= 2) {
        // Row i: a_i P_i + b_i P_{i+1} + c_i P_{i+2} = Q_i, i = 1 .. n - 1, unknowns P_2 .. P_n;
        // forward elimination keeps gamma_i = c_i / den_i, back substitution runs downwards.
        std::vector<double> gamma(static_cast<size_t>(n));
        for (int32_t i = 1; i < n; i++) {
            double N[4];
            int32_t first;
            // The basis functions are evaluated at U[i+3], which is u[i]. first is the index of
            // the first of the four basis values returned.
            if ((status = N_kntalb(made.knt, 3, U[i + 3], 1, &first, N)) != gwNLib::NL_OK) return status;
            // Columns outside first..first+3 get 0, since at most four cubic basis functions are
            // nonzero at a parameter.
            auto basis = [&](int32_t col) { return col - first >= 0 && col - first <= 3 ? N[col - first] : 0.0; };
            const double a = basis(i), b = basis(i + 1), c = basis(i + 2);
            // P_i holds the fixed P_1 or the forward value of the row before.
            vector rhs = Lin(1, Q[i], -a, P[size_t(i)]);
            // The last row moves the known P_{n+1} to the right-hand side. For n = 2 this is also
            // the first row, so both known points are removed.
            if (i == n - 1) rhs = Lin(1, rhs, -c, P[size_t(n) + 1]);
            // This is the Thomas elimination. The first row has no earlier gamma, since P_1 was
            // moved to the right-hand side; a zero pivot fails with the float error.
            const double den = i == 1 ? b : b - a * gamma[size_t(i) - 1];
            double inv;
            if (!Divide(1, den, inv)) return Error(gwNLib::NL_ERR_FLOAT, tag);
            P[size_t(i) + 1] = G_vecsca(inv, &rhs);
            gamma[size_t(i)] = c * inv;
        }
        // Back substitution runs from the second-to-last unknown down to P_2; P_n already holds
        // its final value.
        for (int32_t i = n - 2; i >= 1; i--) P[size_t(i) + 1] = Lin(1, P[size_t(i) + 1], -gamma[size_t(i)], P[size_t(i) + 2]);
    }
    // Every control point is written with weight W0, so the spline is polynomial.
    for (int32_t i = 0; i <= n + 2; i++) made.pol->Pw[i] = {P[size_t(i)].x, P[size_t(i)].y, P[size_t(i)].z, gwNLib::NL_W0};
    *out = made;
    return gwNLib::NL_OK;
}

int kglEndDerivativesByParams(uint32_t count, const double* u, vector* D0, vector* Dn, const point* Q) {
    if (count < 2 || !u || !D0 || !Dn || !Q) return 0;
    // Parameter steps are floored at 1e-7, so repeated parameters cannot make a division by zero.
    auto step = [&](uint32_t k) { return std::max(u[k] - u[k - 1], 1e-7); };
    // With two points, both ends take the chord divided by its parameter step.
    if (count == 2) {
        const vector q = Sub(Q[1], Q[0]);
        *D0 = *Dn = G_vecsca(1 / std::max(u[1] - u[0], 1e-7), &q);
        return 1;
    }
    // The derivative at the middle of three points, and the end one that averages with it to
    // the end chord.
    auto end = [&](uint32_t i, double da, double db, double sign) {
        const vector qa = Sub(Q[i + 1], Q[i]), qb = Sub(Q[i + 2], Q[i + 1]);
        // mid is the blend of the two difference quotients at Q[i+1], the same formula that
        // Tangents uses for method 1.
        const double a = da / (da + db);
        const vector mid = Lin((1 - a) / da, qa, a / db, qb);
        // The end derivative is chosen so that its mean with mid equals the end chord's quotient.
        // For unit steps with qa = (1,0,0) and qb = (0,1,0): mid = (0.5,0.5,0), so D0 =
        // (1.5,-0.5,0).
        return sign > 0 ? Lin(2 / da, qa, -1, mid) : Lin(2 / db, qb, -1, mid);
    };
    // The start uses Q[0..2] and the end uses Q[n-2..n]; three points make these the same triple.
    const uint32_t n = count - 1;
    *D0 = end(0, step(1), step(2), 1);
    *Dn = end(n - 2, step(n - 1), step(n), -1);
    return 1;
}

int kglEndDerivativesByChords(uint32_t count, const point* Q, vector* D0, vector* Dn) {
    if (count < 2 || !Q || !D0 || !Dn) return 0;
    if (count == 2) {
        // With two points, both ends get one third of the chord.
        const vector q = Sub(Q[1], Q[0]);
        *D0 = *Dn = G_vecsca(1 / 3.0, &q);
        return 1;
    }
    const uint32_t n = count - 1;
    const vector q0 = Sub(Q[1], Q[0]), q1 = Sub(Q[2], Q[1]);
    // Two chords are extrapolated linearly before Q[0], so that TurnBlend at the start has two
    // chords on each side.
    const vector qm1 = Lin(2, q0, -1, q1), qm2 = Lin(2, qm1, -1, q0);
    *D0 = TurnBlend(qm2, qm1, q0, q1, 1e-7);
    const vector a = Sub(Q[n - 1], Q[n - 2]), b = Sub(Q[n], Q[n - 1]);
    // Mirroring the start, c and d extend past Q[n], and TurnBlend at Q[n] blends the last chord b
    // with c.
    const vector c = Lin(2, b, -1, a), d = Lin(2, c, -1, b);
    *Dn = TurnBlend(a, b, c, d, 1e-7);
    return 1;
}

int kglEndDerivativesOfPoints(uint32_t count, const kglVector4* points, const double* u, vector* D0,
                              vector* Dn) {
    if (count < 2 || !points) return 0;
    // A null u is caught by kglEndDerivativesByParams, which then returns 0.
    const std::vector<point> Q = kglFitPointsOf(points, count);
    return kglEndDerivativesByParams(count, u, D0, Dn, Q.data());
}

int kglEndDerivatives(uint32_t count, const kglVector4* points, int code, vector* D0, vector* Dn) {
    if (count < 2 || !points) return 0;
    const std::vector<point> Q = kglFitPointsOf(points, count);
    std::vector<double> u(count);
    // The parameters come from the code over the n + 1 points; a failure returns 0 and leaves D0
    // and Dn unwritten.
    if (N_fitcpa(Q.data(), int32_t(count) - 1, 1, code, u.data()) != gwNLib::NL_OK) return 0;
    // The points are converted again inside kglEndDerivativesOfPoints.
    return kglEndDerivativesOfPoints(count, points, u.data(), D0, Dn);
}
