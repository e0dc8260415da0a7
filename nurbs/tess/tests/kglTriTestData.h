// Regions of the trimmed-domain triangulator over the unit square, and measures of the
// triangles it gives back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "nurbs/kglNURBS.h"
#include "nurbs/tess/kglTrimTriangulate.h"

// S(x, y) = (x, y, 0) over [0, 1]^2, prepared.
inline void SetPlane(kglNURBS& s) {
    const kglVector4 p[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    ASSERT_EQ(s.Set(p, k, 2, 2, 2, k, 2), 1);
    s.Prepare();
}

// A grid of n x n points and trim loops given as closed polygons (no repeated closing point).
struct TriJob {
    std::vector<kglVector2> points;
    std::vector<uint32_t> sizes, indices;
    uint32_t n = 0;

    explicit TriJob(uint32_t gridSize) : n(gridSize) {
        for (uint32_t j = 0; j < n; j++)
            for (uint32_t i = 0; i < n; i++) points.push_back({double(i) / (n - 1), double(j) / (n - 1)});
    }
    void AddLoop(const std::vector<kglVector2>& loop) {
        sizes.push_back(uint32_t(loop.size()));
        for (const kglVector2& p : loop) {
            indices.push_back(uint32_t(points.size()));
            points.push_back(p);
        }
    }
    kglTriRegion Region(kglNURBS* surface) const {
        kglTriRegion r;
        r.Init();
        r.pPoints = points.data();
        r.nGridPoints = n * n;
        r.nTrimPoints = uint32_t(points.size()) - n * n;
        r.nLoops = uint32_t(sizes.size());
        r.pLoopLengths = sizes.data();
        r.pLoopIndices = indices.data();
        r.nRowLength = int32_t(n);
        r.pSurface = surface;
        r.nRegionFlag = 1;
        r.au = r.av = r.cosA = 1;
        r.bu = r.bv = r.sinA = 0;
        return r;
    }
};

// The square [a, b]^2 walked counter-clockwise in steps of h (clockwise when asked).
inline std::vector<kglVector2> SquareLoop(double a, double b, double h, bool clockwise = false) {
    std::vector<kglVector2> loop;
    const int n = int(std::lround((b - a) / h));
    for (int k = 0; k < n; k++) loop.push_back({a + k * h, a});
    for (int k = 0; k < n; k++) loop.push_back({b, a + k * h});
    for (int k = 0; k < n; k++) loop.push_back({b - k * h, b});
    for (int k = 0; k < n; k++) loop.push_back({a, b - k * h});
    if (clockwise) std::reverse(loop.begin() + 1, loop.end());
    return loop;
}

// A regular polygon of n corners about (0.5, 0.5).
inline std::vector<kglVector2> PolygonLoop(int n, double r, bool clockwise = false) {
    std::vector<kglVector2> loop;
    for (int k = 0; k < n; k++) {
        const double a = (clockwise ? -2 : 2) * 3.141592653589793 * k / n;
        loop.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return loop;
}

// A star of n corners about (0.5, 0.5), counter-clockwise from the angle start, its even corners
// at the radius outer and its odd ones at inner.
inline std::vector<kglVector2> StarLoop(int n, double outer, double inner, double start) {
    std::vector<kglVector2> loop;
    for (int k = 0; k < n; k++) {
        const double a = start + 2 * 3.141592653589793 * k / n, r = k % 2 ? inner : outer;
        loop.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return loop;
}

// A gear of n teeth about (0.5, 0.5): each tooth rises from the root radius to the tip radius
// with flat tops and bottoms, counter-clockwise.
inline std::vector<kglVector2> GearLoop(int n, double root, double tip) {
    std::vector<kglVector2> loop;
    for (int k = 0; k < n; k++)
        for (auto [f, r] : {std::pair{0.0, root}, {0.2, tip}, {0.5, tip}, {0.7, root}}) {
            const double a = 2 * 3.141592653589793 * (k + f) / n;
            loop.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
        }
    return loop;
}

// A simple polygon of n corners about (0.5, 0.5) at rising angles, each at its own radius
// between low and high, both drawn from the seed; clockwise when asked.
inline std::vector<kglVector2> RandomLoop(uint32_t seed, int n, double low, double high, bool clockwise) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&x] {  // the same numbers on every platform
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return double(x >> 11) / double(1ull << 53);
    };
    std::vector<kglVector2> loop;
    for (int k = 0; k < n; k++) {
        const double a = 2 * 3.141592653589793 * (k + 0.8 * next()) / n, r = low + (high - low) * next();
        loop.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    if (clockwise) std::reverse(loop.begin(), loop.end());
    return loop;
}

// A counter-clockwise polygon whose corners touch the grid lines of grids of 5, 11 and 21 points
// from one side, on grid points and between them, and whose sides pass through grid points.
inline std::vector<kglVector2> TouchingLoop() {
    return {{0.1, 0.5}, {0.25, 0.35}, {0.5, 0.1}, {0.6, 0.3},  {0.9, 0.25},
            {0.75, 0.5}, {0.9, 0.9},  {0.5, 0.75}, {0.3, 0.9}, {0.25, 0.65}};
}

// A clockwise hole of TouchingLoop, its corners on grid lines.
inline std::vector<kglVector2> TouchingHole() { return {{0.45, 0.5}, {0.55, 0.6}, {0.6, 0.45}, {0.5, 0.4}}; }

// A counter-clockwise polygon with sides along the grid lines of grids of 5, 11 and 21 points,
// from grid points to points between them and from between to between.
inline std::vector<kglVector2> AlongLoop() {
    return {{0.25, 0.1}, {0.63, 0.1}, {0.75, 0.25}, {0.75, 0.58}, {0.9, 0.75},
            {0.5, 0.75}, {0.33, 0.9}, {0.1, 0.75},  {0.25, 0.5},  {0.25, 0.37}};
}

// A clockwise hole of AlongLoop, its sides along grid lines.
inline std::vector<kglVector2> AlongHole() { return {{0.35, 0.3}, {0.35, 0.6}, {0.47, 0.6}, {0.6, 0.5}, {0.6, 0.3}}; }

// The shoelace area of a closed polygon, positive counter-clockwise.
inline double LoopArea(const std::vector<kglVector2>& loop) {
    double sum = 0;
    for (size_t k = 0, j = loop.size() - 1; k < loop.size(); j = k++)
        sum += loop[j].x * loop[k].y - loop[k].x * loop[j].y;
    return sum / 2;
}

inline double SignedArea(kglVector2 a, kglVector2 b, kglVector2 c) {
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}
