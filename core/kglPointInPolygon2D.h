// Crossing count of a point against a closed polygon in a parameter plane, shared by the
// trimmed-domain triangulator and the kits' trim-loop tests. Header only, so the kits use it
// without linking the foundation library.
#pragma once

#include <cstdint>
#include <utility>

// Crossings of the ray from (u, v) towards +u with the closed polygon whose vertex i is
// vertex(i) as a (u, v) pair; odd means inside. A vertex is below the ray when its v is less
// than the point's, otherwise above; no tolerance.
template <class VertexAt>
int kglPolygonCrossings(double u, double v, uint32_t n, VertexAt vertex) {
    if (n == 0) return 0;
    int crossings = 0;
    auto [pu, pv] = vertex(n - 1);
    bool prevBelow = pv < v;
    for (uint32_t i = 0; i < n; i++) {
        auto [qu, qv] = vertex(i);
        bool below = qv < v;
        if (below != prevBelow) {
            bool pRight = pu > u, qRight = qu > u;
            if (pRight && qRight)
                crossings++;
            else if ((pRight || qRight) && pu + (v - pv) * (qu - pu) / (qv - pv) > u)
                crossings++;
        }
        pu = qu;
        pv = qv;
        prevBelow = below;
    }
    return crossings;
}

// The same over n (u, v) pairs of doubles.
inline int kglPointInPolygon2D(const double* point, const double* polygon, uint32_t n) {
    return kglPolygonCrossings(point[0], point[1], n, [polygon](uint32_t i) {
        return std::pair{polygon[2 * i], polygon[2 * i + 1]};
    });
}
