// Clamped uniform knot vectors for the benchmarks' test curves and surfaces.
#pragma once

#include <algorithm>
#include <vector>

// points + order knots: order zeros, the inner knots 1, 2, ... and order copies of the last;
// with unitRange the whole vector is scaled into [0, 1].
inline std::vector<double> ClampedUniform(int points, int order, bool unitRange = false) {
    const int last = points - order + 1;
    std::vector<double> k;
    for (int i = 0; i < points + order; i++) {
        const double knot = std::clamp(i - order + 1, 0, last);
        k.push_back(unitRange ? knot / last : knot);
    }
    return k;
}
