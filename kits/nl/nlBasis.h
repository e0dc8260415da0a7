// Basis functions of the numerics kit shared by curve and surface evaluation: the span that
// serves a parameter from the asked side, and the non-zero basis values with their derivatives.
#pragma once

#include <algorithm>

namespace gwNLib {

constexpr int kMaxDegree = 64;

// The span whose basis serves t from the asked side: from above, U[k] <= t < U[k + 1]; from
// below, U[k] < t <= U[k + 1]; at and beyond the domain ends the inner span.
inline int SpanOf(const double* U, int p, int n, double t, short side) {
    if (t <= U[p]) side = 2;
    if (t >= U[n + 1]) side = 1;
    const double* b = U + p;
    const double* e = U + n + 2;
    int k = side == 1 ? int(std::lower_bound(b, e, t) - U) - 1 : int(std::upper_bound(b, e, t) - U) - 1;
    k = std::clamp(k, p, n);
    // Empty spans at the ends of an unclamped or odd vector: step inwards to a real one.
    while (k < n && U[k] == U[k + 1]) k++;
    while (k > p && U[k] == U[k + 1]) k--;
    return k;
}

// The values and first derivatives of span k's basis functions, by the same operations as the
// general triangle below: the values of degree p - 1 and the last row of knot differences are all
// the first derivatives need of it, and each quotient stays a product by a reciprocal.
inline void BasisFirstDerivatives(int k, double t, int p, const double* U, double ders[][kMaxDegree + 1]) {
    double left[kMaxDegree + 1], right[kMaxDegree + 1], lower[kMaxDegree + 1], span[kMaxDegree + 1];
    double* N = ders[0];
    N[0] = 1;
    for (int j = 1; j <= p; j++) {
        left[j] = t - U[k + 1 - j];
        right[j] = U[k + j] - t;
        if (j == p) std::copy(N, N + p, lower);
        double saved = 0;
        for (int r = 0; r < j; r++) {
            span[r] = right[r + 1] + left[j - r];
            const double temp = N[r] / span[r];
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    for (int r = 0; r <= p; r++) {
        double v = 0;
        if (r >= 1) v = 1.0 / span[r - 1] * lower[r - 1];
        if (r < p) v += -1.0 / span[r] * lower[r];
        ders[1][r] = v * double(p);
    }
}

// Basis functions of span k and their derivatives up to order d: ders[j][r] is the j-th
// derivative of N(k - p + r, p).
inline void BasisDerivatives(int k, double t, int p, const double* U, int d, double ders[][kMaxDegree + 1]) {
    if (d == 1) return BasisFirstDerivatives(k, t, p, U, ders);
    if (d == 0) {
        // The values alone, without the triangle of the derivatives: the common case.
        double left[kMaxDegree + 1], right[kMaxDegree + 1];
        double* N = ders[0];
        N[0] = 1;
        for (int j = 1; j <= p; j++) {
            left[j] = t - U[k + 1 - j];
            right[j] = U[k + j] - t;
            double saved = 0;
            for (int r = 0; r < j; r++) {
                const double temp = N[r] / (right[r + 1] + left[j - r]);
                N[r] = saved + right[r + 1] * temp;
                saved = left[j - r] * temp;
            }
            N[j] = saved;
        }
        return;
    }
    double ndu[kMaxDegree + 1][kMaxDegree + 1], left[kMaxDegree + 1], right[kMaxDegree + 1];
    ndu[0][0] = 1;
    for (int j = 1; j <= p; j++) {
        left[j] = t - U[k + 1 - j];
        right[j] = U[k + j] - t;
        double saved = 0;
        for (int r = 0; r < j; r++) {
            ndu[j][r] = right[r + 1] + left[j - r];
            double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; j++) ders[0][j] = ndu[j][p];
    double a[2][kMaxDegree + 1];
    for (int r = 0; r <= p; r++) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1;
        for (int q = 1; q <= d; q++) {
            double v = 0;
            int rk = r - q, pk = p - q;
            if (r >= q) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                v = a[s2][0] * ndu[rk][pk];
            }
            int j1 = rk >= -1 ? 1 : -rk;
            int j2 = r - 1 <= pk ? q - 1 : p - r;
            for (int j = j1; j <= j2; j++) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                v += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][q] = -a[s1][q - 1] / ndu[pk + 1][r];
                v += a[s2][q] * ndu[r][pk];
            }
            ders[q][r] = v;
            std::swap(s1, s2);
        }
    }
    double f = p;
    for (int q = 1; q <= d; q++) {
        for (int j = 0; j <= p; j++) ders[q][j] *= f;
        f *= p - q;
    }
}

}  // namespace gwNLib
