// Degree elevation of a kglNURBS curve: a polyline by repeating its inner vertices, any other
// curve by the Bezier-segment method on homogeneous points (split at the knots, raise each
// segment, remove the knots again), which leaves the shape and parametrisation unchanged.
#include <algorithm>
#include <vector>

#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSHomogeneous.h"

int kglNURBS::ElevateDegree(int times) {
    if (!pPoints || !pUKnots) return 1;
    if (nVCount > 1) return 0;
    const uint32_t N = pPoints->GetCount(), o = nUOrder;
    if (N < o || o < 2) return 0;
    if (times <= 0) return 1;
    // Orders the evaluation cannot support are refused rather than built.
    if (o + uint64_t(times) > KGL_NURBS_MAX_ORDER || !IsConsistentCurve()) return 0;
    if (o == 2 && N > 2) return ElevatePolyline(uint32_t(times));
    return ElevateCurve(uint32_t(times));
}

// Each segment of the polyline stays a straight segment: its inner vertices are repeated.
int kglNURBS::ElevatePolyline(uint32_t times) {
    const kglVector4* P = pPoints->GetItems();
    const uint32_t N = pPoints->GetCount(), o = nUOrder + times;
    std::vector<kglVector4> Q{P[0]};
    for (uint32_t i = 1; i + 1 < N; i++) Q.insert(Q.end(), times + 1, P[i]);
    Q.push_back(P[N - 1]);
    const uint32_t n = uint32_t(Q.size());
    std::vector<double> U(n + o);
    for (uint32_t i = 0; i < n + o; i++) U[i] = i < o ? 0 : i < n ? double(i - o + 1) : double(n - o + 1);
    if (!pPoints->SetCount(n, 0)) return 0;
    std::copy(Q.begin(), Q.end(), pPoints->GetItems());
    nUOrder = o;
    if (!pUKnots->SetCount(n + o, 0)) return 0;
    std::copy(U.begin(), U.end(), pUKnots->GetItems());
    return 1;
}

int kglNURBS::ElevateCurve(uint32_t t) {
    // The Bezier method needs end knots of full multiplicity: an unclamped curve is first cut to
    // its domain.
    const double* U0 = pUKnots->GetItems();
    const int p0 = int(nUOrder) - 1, K0 = int(pUKnots->GetCount());
    bool clamped = std::all_of(U0, U0 + p0 + 1, [&](double k) { return k == U0[0]; }) &&
                   std::all_of(U0 + K0 - p0 - 1, U0 + K0, [&](double k) { return k == U0[K0 - 1]; });
    if (!clamped && !ExtractDomain(U0[p0], U0[K0 - p0 - 1], 0, 0)) return 0;
    if (!IsConsistentCurve()) return 0;

    const double* U = pUKnots->GetItems();
    const int n = int(pPoints->GetCount()) - 1, p = int(nUOrder) - 1, m = n + p + 1;
    const int ph = p + int(t), ph2 = ph / 2;
    std::vector<kglHPoint> Pw(n + 1);
    std::transform(pPoints->begin(), pPoints->end(), Pw.begin(), kglHPoint::From);

    // Coefficients that raise one Bezier segment from degree p to ph.
    std::vector<std::vector<double>> bezalfs(ph + 1, std::vector<double>(p + 1, 0.0));
    bezalfs[0][0] = bezalfs[ph][p] = 1.0;
    for (int i = 1; i <= ph2; i++) {
        double inv = 1.0 / Binomial(i, ph);
        for (int j = std::max(0, i - int(t)); j <= std::min(p, i); j++)
            bezalfs[i][j] = inv * Binomial(j, p) * Binomial(i - j, t);
    }
    for (int i = ph2 + 1; i <= ph - 1; i++)
        for (int j = std::max(0, i - int(t)); j <= std::min(p, i); j++) bezalfs[i][j] = bezalfs[ph - i][p - j];

    // Each inner knot of multiplicity mul adds t more points and knots; n + 1 points and m + 1
    // knots bound the additions from above.
    std::vector<kglHPoint> Qw(size_t(n + 1) * (t + 1) + ph + 1);
    std::vector<double> Uh(Qw.size() + ph + 1);
    std::vector<kglHPoint> bpts(p + 1), ebpts(ph + 1), nextbpts(std::max(p - 1, 1));
    std::vector<double> alfs(std::max(p - 1, 1));
    int mh = ph, kind = ph + 1, r = -1, a = p, b = p + 1, cind = 1;
    double ua = U[0];
    Qw[0] = Pw[0];
    for (int i = 0; i <= ph; i++) Uh[i] = ua;
    for (int i = 0; i <= p; i++) bpts[i] = Pw[i];
    while (b < m) {
        int i = b;
        while (b < m && U[b] == U[b + 1]) b++;
        int mul = b - i + 1;
        mh += mul + int(t);
        double ub = U[b];
        int oldr = r;
        r = p - mul;
        int lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        int rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        if (r > 0) {  // insert ub r times to split off the segment
            double numer = ub - ua;
            for (int k = p; k > mul; k--) alfs[k - mul - 1] = numer / (U[a + k] - ua);
            for (int j = 1; j <= r; j++) {
                int save = r - j, s = mul + j;
                for (int k = p; k >= s; k--) bpts[k] = kglHLerp(bpts[k - 1], bpts[k], alfs[k - s]);
                nextbpts[save] = bpts[p];
            }
        }
        for (int e = lbz; e <= ph; e++) {
            ebpts[e] = {};
            for (int j = std::max(0, e - int(t)); j <= std::min(p, e); j++)
                ebpts[e] = ebpts[e] + bezalfs[e][j] * bpts[j];
        }
        if (oldr > 1) {  // remove the knot ua oldr times again
            int first = kind - 2, last = kind;
            double den = ub - ua, bet = (ub - Uh[kind - 1]) / den;
            for (int tr = 1; tr < oldr; tr++) {
                int ii = first, jj = last, kj = jj - kind + 1;
                while (jj - ii > tr) {
                    if (ii < cind) {
                        double alf = (ub - Uh[ii]) / (ua - Uh[ii]);
                        Qw[ii] = kglHLerp(Qw[ii - 1], Qw[ii], alf);
                    }
                    if (jj >= lbz) {
                        double g = jj - tr <= kind - ph + oldr ? (ub - Uh[jj - tr]) / den : bet;
                        ebpts[kj] = kglHLerp(ebpts[kj + 1], ebpts[kj], g);
                    }
                    ii++, jj--, kj--;
                }
                first--, last++;
            }
        }
        if (a != p)
            for (int k = 0; k < ph - oldr; k++) Uh[kind++] = ua;
        for (int j = lbz; j <= rbz; j++) Qw[cind++] = ebpts[j];
        if (b < m) {
            for (int j = 0; j < r; j++) bpts[j] = nextbpts[j];
            for (int j = r; j <= p; j++) bpts[j] = Pw[b - p + j];
            a = b++;
            ua = ub;
        } else {
            for (int k = 0; k <= ph; k++) Uh[kind + k] = ub;
        }
    }
    const int nh = mh - ph - 1;
    std::vector<kglVector4> Q(nh + 1);
    for (int i = 0; i <= nh; i++) Q[i] = Qw[i].ToCartesian();
    Uh.resize(nh + ph + 2);
    if (!pPoints->SetCount(uint32_t(Q.size()), 0) || !pUKnots->SetCount(uint32_t(Uh.size()), 0)) return 0;
    std::copy(Q.begin(), Q.end(), pPoints->GetItems());
    std::copy(Uh.begin(), Uh.end(), pUKnots->GetItems());
    nUOrder = uint32_t(ph + 1);
    return 1;
}
