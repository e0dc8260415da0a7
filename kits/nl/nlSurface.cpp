// Surface records: emptying and checking them, evaluation of the point and of the derivative
// table from either side of a knot, and the control box.
#include <cmath>

#include "kits/nl/nlBasis.h"
#include "kits/nl/gwNLib.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

// Only clears the degrees and the three pointers; whatever net and knot vectors they pointed to
// are left untouched, and a null record does nothing.
void U_inisur(surface* s) {
    if (!s) return;
    s->net = nullptr;
    s->knu = nullptr;
    s->knv = nullptr;
    s->p = s->q = 0;
}

namespace {

// Knots must be finite and never fall, but equal neighbours pass, so {0,0,1,1} is usable while
// {0,2,1} fails at index 2.
bool KnotsUsable(const knotvector* k) {
    for (int32_t i = 0; i <= k->m; i++)
        if (!std::isfinite(k->U[i]) || (i && k->U[i] < k->U[i - 1])) return false;
    return true;
}

// Evaluation checks only the shape of the record, which is all that bounds its reads; bad
// values give bad points, never reads outside the arrays.
bool Shaped(const surface* s) {
    // The count rule ties knots to points: n = 3 and p = 2 need knu->m = 6, that is seven knots.
    // The last two tests ask for a domain of nonzero length in each direction.
    return s && s->net && s->net->Pw && s->knu && s->knu->U && s->knv && s->knv->U && s->p >= 1 &&
           s->q >= 1 && s->p <= kMaxDegree && s->q <= kMaxDegree && s->net->n >= s->p &&
           s->net->m >= s->q && int64_t(s->net->n) + s->p + 1 == s->knu->m &&
           int64_t(s->net->m) + s->q + 1 == s->knv->m && s->knu->U[s->net->n + 1] > s->knu->U[s->p] &&
           s->knv->U[s->net->m + 1] > s->knv->U[s->q];
}

// Second derivatives at most in each direction, which sizes every table below as three rows.
constexpr int kMaxOrder = 2;

// Homogeneous derivatives A[k][l] (w x, w y, w z, w) of the net over the two spans, then the
// quotient rule into out[k][l]; out rows are the caller's.
short Derivatives(const surface* s, double u, double v, short uSide, short vSide, int ku, int kv,
                  vector* const* out, const char* routine) {
    // An order above 2 is rejected here instead of being cut down, so a caller asking for ku = 3
    // gets a failure.
    if (!Shaped(s) || !std::isfinite(u) || !std::isfinite(v) || ku < 0 || kv < 0 || ku > kMaxOrder ||
        kv > kMaxOrder)
        return nlFail(routine);
    const int p = s->p, q = s->q;
    const double* U = s->knu->U;
    const double* V = s->knv->U;
    const int ks = SpanOf(U, p, s->net->n, u, uSide), ls = SpanOf(V, q, s->net->m, v, vSide);
    // Derivatives above the degree vanish, so only du and dv orders are summed; with p = 1 and ku
    // = 2, A[2][*] keeps the zeros it starts with.
    const int du = std::min(ku, p), dv = std::min(kv, q);
    double Nu[kMaxOrder + 1][kMaxDegree + 1], Nv[kMaxOrder + 1][kMaxDegree + 1];
    BasisDerivatives(ks, u, p, U, du, Nu);
    BasisDerivatives(ls, v, q, V, dv, Nv);

    // Zeroed so that orders between du and ku read as zero derivatives in both the polynomial copy
    // and the quotient rule.
    double A[kMaxOrder + 1][kMaxOrder + 1][4] = {};
    bool rational = false;
    for (int r = 0; r <= p; r++) {
        // Row ks - p + r of the net, starting at column ls - q: the (p + 1) x (q + 1) block of
        // points that are nonzero over the two spans.
        const hpoint* row = s->net->Pw[ks - p + r] + (ls - q);
        // Along v first: T[l] = sum over the row of Nv[l] P.
        double T[kMaxOrder + 1][4] = {};
        for (int c = 0; c <= q; c++) {
            const hpoint& P = row[c];
            // A weight of NL_W0 stands for 1; any other weight, even 1, sends the point through
            // the quotient rule.
            rational |= P.w != NL_W0;
            const double w = P.w == NL_W0 ? 1.0 : P.w;
            const double z = P.z == NL_Z0 ? 0.0 : P.z;
            for (int l = 0; l <= dv; l++) {
                const double b = Nv[l][c];
                T[l][0] += b * P.x;
                T[l][1] += b * P.y;
                T[l][2] += b * z;
                T[l][3] += b * w;
            }
        }
        for (int k = 0; k <= du; k++) {
            const double b = Nu[k][r];
            for (int l = 0; l <= dv; l++)
                for (int x = 0; x < 4; x++) A[k][l][x] += b * T[l][x];
        }
    }
    // With every weight 1 the basis sums make A's weight entries 1 and 0, so A's coordinates are
    // already the derivatives.
    if (!rational) {
        for (int k = 0; k <= ku; k++)
            for (int l = 0; l <= kv; l++) out[k][l] = {A[k][l][0], A[k][l][1], A[k][l][2]};
        return NL_OK;
    }
    const double w0 = A[0][0][3];
    // A nonzero answer from M_chkfop on the weight sum fails the call with NL_ERR_FLOAT before
    // anything is divided by it.
    if (M_chkfop(1, w0, 4)) {
        E_seterr(NL_ERR_FLOAT, routine);
        return NL_FAIL;
    }
    // Binomial coefficients for orders 0 to 2: row k holds C(k, i).
    static constexpr double kBin[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
    double S[kMaxOrder + 1][kMaxOrder + 1][3];
    // Ascending k and l guarantee that every S term on the right was filled first; for k = 1, l =
    // 0 this gives S[1][0] = (A[1][0] - A[1][0]w * S[0][0]) / w0.
    for (int k = 0; k <= ku; k++)
        for (int l = 0; l <= kv; l++)
            for (int x = 0; x < 3; x++) {
                double a = A[k][l][x];
                for (int j = 1; j <= l; j++) a -= kBin[l][j] * A[0][j][3] * S[k][l - j][x];
                for (int i = 1; i <= k; i++) {
                    a -= kBin[k][i] * A[i][0][3] * S[k - i][l][x];
                    double b = 0;
                    for (int j = 1; j <= l; j++) b += kBin[l][j] * A[i][j][3] * S[k - i][l - j][x];
                    a -= kBin[k][i] * b;
                }
                S[k][l][x] = a / w0;
            }
    for (int k = 0; k <= ku; k++)
        for (int l = 0; l <= kv; l++) out[k][l] = {S[k][l][0], S[k][l][1], S[k][l][2]};
    return NL_OK;
}

}  // namespace

// Besides the shape, every knot and every coordinate must be finite; a z of NL_Z0 is accepted as
// the marker for a planar point. Weights are not looked at.
short N_igsssk(const surface* s) {
    if (!Shaped(s) || !KnotsUsable(s->knu) || !KnotsUsable(s->knv)) return nlFail("N_igsssk");
    for (int32_t i = 0; i <= s->net->n; i++)
        for (int32_t j = 0; j <= s->net->m; j++) {
            const hpoint& P = s->net->Pw[i][j];
            if (!std::isfinite(P.x) || !std::isfinite(P.y) || (!std::isfinite(P.z) && P.z != NL_Z0))
                return nlFail("N_igsssk");
        }
    return NL_OK;
}

short N_surevn(const surface* s, double u, double v, short uSide, short vSide, point* p) {
    if (!p) return nlFail("N_surevn");
    // The single point is passed as a one-entry table of orders 0 and 0.
    vector* row = p;
    return Derivatives(s, u, v, uSide, vSide, 0, 0, &row, "N_surevn");
}

short N_surder(const surface* s, double u, double v, short uSide, short vSide, int method, int ku,
               int kv, surder table) {
    // Only method 1 is known. Rows up to min(ku, 2) must exist; larger orders are rejected later
    // by Derivatives.
    if (!table || method != 1) return nlFail("N_surder");
    for (int k = 0; k <= ku && k <= kMaxOrder; k++)
        if (!table[k]) return nlFail("N_surder");
    return Derivatives(s, u, v, uSide, vSide, ku, kv, table, "N_surder");
}

short N_surbox(const surface* s, double box[6]) {
    if (!box || N_igsssk(s) != NL_OK) return nlFail("N_surbox");
    // The layout is min and max per axis: box[0] and box[1] for x, then y, then z.
    for (int a = 0; a < 3; a++) box[2 * a] = HUGE_VAL, box[2 * a + 1] = -HUGE_VAL;
    for (int32_t i = 0; i <= s->net->n; i++)
        for (int32_t j = 0; j <= s->net->m; j++) {
            const hpoint& q = s->net->Pw[i][j];
            // A weight that is NL_W0, zero or NaN leaves the coordinates undivided.
            double f = q.w == NL_W0 || !(std::fabs(q.w) > 0) ? 1.0 : 1.0 / q.w;
            double c[3] = {q.x * f, q.y * f, q.z == NL_Z0 ? 0.0 : q.z * f};
            for (int a = 0; a < 3; a++) {
                box[2 * a] = std::min(box[2 * a], c[a]);
                box[2 * a + 1] = std::max(box[2 * a + 1], c[a]);
            }
        }
    return NL_OK;
}
