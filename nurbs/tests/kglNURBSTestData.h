// Curves and surfaces several NURBS tests share, and point comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kglVector.h"
#include "nurbs/kglNURBS.h"

inline void ExpectNear3(const kglVector4& got, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
    EXPECT_NEAR(got.z, z, tol);
}

// The cubic of seven points with a double inner knot; weights optional.
inline std::vector<kglVector4> CubicPoints(const std::vector<double>& w = {1, 1, 1, 1, 1, 1, 1}) {
    const double xyz[7][3] = {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {5, 1, 2}, {6, 0, 0}, {7, 2, 1}, {9, 1, 0}};
    std::vector<kglVector4> p;
    for (int i = 0; i < 7; i++) p.push_back({xyz[i][0], xyz[i][1], xyz[i][2], w[i]});
    return p;
}
inline const std::vector<double> kCubicKnots{0, 0, 0, 0, 1, 2, 2, 4, 4, 4, 4};

inline void SetCurve(kglNURBS& n, const std::vector<kglVector4>& p, const std::vector<double>& k,
                     uint32_t order) {
    ASSERT_EQ(n.Set(p.data(), k.data(), order, uint32_t(p.size()), 1, nullptr, 0), 1);
}

// Bicubic over 4 x 5 points: P(i, j) = (i, j, z(i, j)), weights 1 + 0.5 ((i + j) mod 2) when asked.
inline void SetBicubic(kglNURBS& n, bool weighted) {
    const double z[4][5] = {{0, 1, 0, -1, 0}, {1, 2, 1, 0, 1}, {0, 1, 3, 1, 0}, {-1, 0, 1, 2, 1}};
    std::vector<kglVector4> p;
    for (int j = 0; j < 5; j++)
        for (int i = 0; i < 4; i++)
            p.push_back({double(i), double(j), z[i][j], weighted ? 1 + 0.5 * ((i + j) % 2) : 1.0});
    std::vector<double> u{0, 0, 0, 0, 1, 1, 1, 1}, v{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    ASSERT_EQ(n.Set(p.data(), u.data(), 4, 4, 5, v.data(), 4), 1);
}

// Five points A .. E in the plane z = 0, the data of the closing tests.
inline std::vector<kglVector4> FivePoints() {
    return {{0, 0, 0, 1}, {2, 0, 0, 1}, {3, 2, 0, 1}, {1, 3, 0, 1}, {-1, 1, 0, 1}};
}

// The curve at t, through a prepared record.
inline std::vector<kglVector4> Points(kglNURBS& n) {
    return {n.GetPoints()->begin(), n.GetPoints()->end()};
}

inline kglVector4 At(kglNURBS& n, double t) {
    n.Prepare();
    kglVector4 p{};
    EXPECT_EQ(n.EvaluateCurvePoint(t, &p), 1);
    n.Unprepare();
    return p;
}

inline std::vector<double> UKnots(kglNURBS& n) {
    return {n.GetUKnots()->begin(), n.GetUKnots()->end()};
}
