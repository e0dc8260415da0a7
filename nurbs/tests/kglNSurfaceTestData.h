// Surfaces several kglNSurface tests share.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "nurbs/kglNSurface.h"

// The bicubic over 4 x 5 points P(i, j) = (i, j, z(i, j)) with v knots 0, 0, 0, 0, 0.5, 1, 1,
// 1, 1; weights 1 + 0.5 ((i + j) mod 2) when asked.
inline std::vector<kglVector4> BicubicPoints(bool weighted) {
    const double z[4][5] = {{0, 1, 0, -1, 0}, {1, 2, 1, 0, 1}, {0, 1, 3, 1, 0}, {-1, 0, 1, 2, 1}};
    std::vector<kglVector4> p;
    for (int j = 0; j < 5; j++)
        for (int i = 0; i < 4; i++)
            p.push_back({double(i), double(j), z[i][j], weighted ? 1 + 0.5 * ((i + j) % 2) : 1.0});
    return p;
}

inline void SetBicubic(kglNSurface& s, bool weighted) {
    std::vector<kglVector4> p = BicubicPoints(weighted);
    const double u[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double v[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    ASSERT_EQ(s.Set(p.data(), 4, u, 4, 5, v, 4, 0, 0), 1);
    ASSERT_EQ(s.IsValid(), 1);
}

// The bilinear plane (u, v, 0) over [0, 1]^2, or rows of points of any grid on it.
inline void SetUnitSquare(kglNSurface& s) {
    const kglVector4 p[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    ASSERT_EQ(s.Set(p, 2, k, 2, 2, k, 2, 0, 0), 1);
}
