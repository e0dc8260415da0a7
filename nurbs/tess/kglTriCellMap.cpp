// The loops of a triangulation with their boxes, the cells they may pass through, and their
// crossings of each row's centre line, from which every cell they miss is known inside or out.
#include <algorithm>
#include <cmath>

#include "nurbs/tess/kglTriCells.h"

kglTriLoops::kglTriLoops(const kglTriRegion& r) {
    const auto grow = [](Box& b, kglVector2 p) {
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    };
    for (uint32_t k = 0, at = 0; k < r.nLoops; at += r.pLoopLengths[k], k++) {
        starts.push_back(at);
        firstRun.push_back(uint32_t(runs.size()));
        Box loop{1e300, 1e300, -1e300, -1e300};
        for (uint32_t i = 0; i < r.pLoopLengths[k]; i++) {
            if (i % kRun == 0) runs.push_back({1e300, 1e300, -1e300, -1e300});
            const kglVector2 p = r.pPoints[r.pLoopIndices[at + i]];
            grow(loop, p);
            grow(runs.back(), p);
        }
        boxes.push_back(loop);
    }
}

kglTriCellMap::kglTriCellMap(const kglTriWork& work, const kglTriLoops& loops)
    : w(work), cols(work.R - 1), rows(work.rows - 1), passed(size_t(cols) * rows, 0), rowCrossings(rows) {
    const kglTriRegion& r = *w.region;
    for (uint32_t k = 0; k < r.nLoops; k++) {
        const uint32_t* loop = r.pLoopIndices + loops.starts[k];
        const uint32_t n = r.pLoopLengths[k];
        for (uint32_t i = 0; i < n; i++) {
            const kglVector2 p = r.pPoints[loop[i ? i - 1 : n - 1]], q = r.pPoints[loop[i]];
            AddSegment(p, q, k);
            MarkSegment(p, q);
        }
    }
    for (std::vector<Crossing>& row : rowCrossings)
        std::sort(row.begin(), row.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
}

double kglTriCellMap::CentreY(uint32_t j) const {
    const kglVector2* p = w.region->pPoints;
    return (p[size_t(j) * w.R].y + p[size_t(j + 1) * w.R].y) / 2;
}

uint32_t kglTriCellMap::CrossingsLeftOf(uint32_t j, double x) const {
    const std::vector<Crossing>& row = rowCrossings[j];
    return uint32_t(std::lower_bound(row.begin(), row.end(), x, [](const Crossing& c, double v) { return c.x < v; }) -
                    row.begin());
}

// A segment crosses a centre line when one end lies below it and the other not, so that a loop
// vertex on the line counts once.
void kglTriCellMap::AddSegment(kglVector2 p, kglVector2 q, uint32_t loop) {
    const double y0 = w.region->pPoints[0].y;
    const double lo = (std::min(p.y, q.y) - y0) * w.sy - 0.5, hi = (std::max(p.y, q.y) - y0) * w.sy - 0.5;
    const int64_t j0 = std::max<int64_t>(0, int64_t(std::floor(lo)) - 1);
    const int64_t j1 = std::min<int64_t>(int64_t(rows) - 1, int64_t(std::ceil(hi)) + 1);
    for (int64_t j = j0; j <= j1; j++) {
        const double yc = CentreY(uint32_t(j));
        if ((p.y < yc) != (q.y < yc))
            rowCrossings[size_t(j)].push_back({p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y), loop});
    }
}

// Marks every cell whose closed square, grown by a hair, the segment meets: column by column,
// the rows between the segment's heights at the column's sides.
void kglTriCellMap::MarkSegment(kglVector2 p, kglVector2 q) {
    const double e = 1e-6;  // grid units; far above the rounding of the grid lines
    const kglVector2 o = w.region->pPoints[0];
    double px = (p.x - o.x) * w.sx, py = (p.y - o.y) * w.sy, qx = (q.x - o.x) * w.sx, qy = (q.y - o.y) * w.sy;
    if (px > qx) std::swap(px, qx), std::swap(py, qy);
    const int64_t i0 = std::max<int64_t>(0, int64_t(std::floor(px - e)));
    const int64_t i1 = std::min<int64_t>(int64_t(cols) - 1, int64_t(std::floor(qx + e)));
    const double slope = qx - px > 0 ? (qy - py) / (qx - px) : 0;
    for (int64_t i = i0; i <= i1; i++) {
        const double a = std::clamp(double(i) - e, px, qx), b = std::clamp(double(i + 1) + e, px, qx);
        double ya = py + (a - px) * slope, yb = py + (b - px) * slope;
        if (qx - px <= 0) ya = py, yb = qy;
        const int64_t j0 = std::max<int64_t>(0, int64_t(std::floor(std::min(ya, yb) - e)));
        const int64_t j1 = std::min<int64_t>(int64_t(rows) - 1, int64_t(std::floor(std::max(ya, yb) + e)));
        for (int64_t j = j0; j <= j1; j++) passed[size_t(j) * cols + size_t(i)] = 1;
    }
}
