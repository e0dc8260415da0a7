// Edge flips that take the triangles of one cut cell to the constrained Delaunay triangulation of
// its kept part, whose triangles are the roundest its boundary allows.
#include <map>

#include "nurbs/tess/kglTriCells.h"

namespace {

double Orient(kglVector2 a, kglVector2 b, kglVector2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Positive when d lies inside the circle through the counter-clockwise a, b, c.
double InCircle(kglVector2 a, kglVector2 b, kglVector2 c, kglVector2 d) {
    const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
    return (ax * ax + ay * ay) * (bx * cy - by * cx) - (bx * bx + by * by) * (ax * cy - ay * cx) +
           (cx * cx + cy * cy) * (ax * by - ay * bx);
}

}  // namespace

double kglTriArea2(const kglTriWork& w, const kglTriCellCut::Triangle& t) {
    return Orient(w.Scaled(t[0]), w.Scaled(t[1]), w.Scaled(t[2]));
}

void kglTriFlipEdges(const kglTriWork& w, std::vector<kglTriCellCut::Triangle>& t) {
    using Edge = std::pair<uint32_t, uint32_t>;
    // Each pass flips edges of triangles not yet changed in it; Lawson's flips end, and the bound
    // only guards against rounding that would keep two almost cocircular quadrilaterals turning.
    for (size_t pass = 0, flipped = 1; flipped && pass < 4 * t.size() + 4; pass++) {
        flipped = 0;
        std::map<Edge, size_t> owner;  // directed edge -> its triangle
        for (size_t k = 0; k < t.size(); k++)
            for (int e = 0; e < 3; e++) owner[{t[k][e], t[k][(e + 1) % 3]}] = k;
        std::vector<uint8_t> changed(t.size(), 0);
        for (size_t k = 0; k < t.size(); k++)
            for (int e = 0; e < 3 && !changed[k]; e++) {
                const uint32_t a = t[k][e], b = t[k][(e + 1) % 3], c = t[k][(e + 2) % 3];
                const auto twin = owner.find({b, a});
                if (twin == owner.end() || changed[twin->second]) continue;
                const size_t m = twin->second;
                const uint32_t d = t[m][0] + t[m][1] + t[m][2] - a - b;  // the corner of m off the edge
                const kglVector2 pa = w.Scaled(a), pb = w.Scaled(b), pc = w.Scaled(c), pd = w.Scaled(d);
                if (InCircle(pa, pb, pc, pd) <= 1e-12 || Orient(pa, pd, pc) <= 0 || Orient(pd, pb, pc) <= 0) continue;
                t[k] = {a, d, c};
                t[m] = {d, b, c};
                changed[k] = changed[m] = 1;
                flipped++;
            }
    }
}
