// Span sampling shared by the drawing and tessellation of kglNURBS records: every knot of the
// running direction falls on a sample, so a line through the record never cuts a corner.
#pragma once

#include <algorithm>
#include <cstdint>

// For a knot vector of the given order: each span of non-zero length that meets [from, to],
// clipped to it, gets steps / spans + 1 (at least 2) equal samples from its start; then `to`
// itself. sample(t) is called for each, in order. The step count is taken over all spans, so
// a double knot leaves its empty span without samples but does not thin out the others.
template <class F>
void kglSampleSpans(const double* knots, uint32_t knotCount, uint32_t order, uint32_t steps,
                    double from, double to, F&& sample) {
    if (order >= 1 && knotCount >= 2 * order) {
        const uint32_t p = order - 1, last = knotCount - order;
        const uint32_t n = std::max(steps / (last - p) + 1, 2u);
        for (uint32_t i = p; i < last; i++) {
            double a = knots[i], b = knots[i + 1];
            if (b - a < 1e-7 || b <= from) continue;
            if (a >= to) break;
            a = std::max(a, from);
            b = std::min(b, to);
            for (uint32_t j = 0; j < n; j++) sample(a + j * (b - a) / n);
        }
    }
    sample(to);
}
