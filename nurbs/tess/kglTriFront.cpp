// The advancing front of the triangulator: its edges, the live flags of the points it touches,
// the apex search that closes an edge, and the crossing count of a point against a trim loop.
#include <cmath>

#include "nurbs/tess/kglTrimTriangulate.h"

namespace {

// q lies right of the directed edge s -> e (in grid units).
bool RightOf(const kglTriWork& w, uint32_t s, uint32_t e, uint32_t q) {
    const kglVector2 a = w.scaled[s], b = w.scaled[e], p = w.scaled[q];
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-7;
}

void Refresh(kglTriWork& w, uint32_t i) { w.live[i] = uint8_t(kglTriPointStaysLive(w, i)); }

void RemoveAt(kglTriWork& w, uint32_t at) {
    const TriEdge e = w.front[at];
    w.front.Remove(at, 1);
    w.frontUses[e.a]--;
    w.frontUses[e.b]--;
    Refresh(w, e.a);
    Refresh(w, e.b);
}

// The grid column (or row) nearest to a unit-square coordinate, clamped to [0, last].
uint32_t NearestLine(double t, double origin, double scale, uint32_t last) {
    const double k = std::round((t - origin) * scale);
    return k <= 0 ? 0 : k >= last ? last : uint32_t(k);
}

}  // namespace

int kglTriPointStaysLive(const kglTriWork& w, uint32_t i) {
    if (i >= w.G) return 1;
    const uint32_t col = i % w.R, row = i / w.R;
    if (col == 0 || col == w.R - 1 || row == 0 || row == w.rows - 1) return 1;
    return w.frontUses[i] > 0;
}

int kglTriToggleEdge(kglTriWork& w, uint32_t a, uint32_t b) {
    for (uint32_t k = 0; k < w.front.GetCount(); k++)
        if (w.front[k].a == b && w.front[k].b == a) {
            RemoveAt(w, k);
            return 1;
        }
    if (!w.front.Append(TriEdge(a, b))) return 0;
    w.frontUses[a]++;
    w.frontUses[b]++;
    return 1;
}

int kglTriPopEdge(kglTriWork& w, TriEdge* edge) {
    if (w.front.GetCount() == 0) return 0;
    *edge = w.front[w.front.GetCount() - 1];
    RemoveAt(w, w.front.GetCount() - 1);
    return 1;
}

int64_t kglTriFindApex(kglTriWork& w, uint32_t a, uint32_t b, kglVector2 m) {
    // Front edges meeting a -> b whose far ends could close a triangle with it.
    kglFastMesh<kglTriNeighbour>& found = w.neighbours;
    found.Clear();
    for (const TriEdge& e : w.front) {
        const bool atA = e.a == a || e.b == a, atB = e.a == b || e.b == b;
        if (atA == atB) continue;
        const uint32_t shared = atA ? a : b, far = e.a == shared ? e.b : e.a;
        const uint32_t untouched = atA ? b : a;
        if (RightOf(w, a, b, far) && RightOf(w, e.a, e.b, untouched) &&
            !found.Append(kglTriNeighbour{e.a, e.b, far}))
            return -1;
    }
    // A far end reached from both sides closes two front edges at once.
    for (uint32_t i = 0; i < found.GetCount(); i++)
        for (uint32_t j = i + 1; j < found.GetCount(); j++)
            if (found[i].far == found[j].far) return found[i].far;

    const kglVector2 ms{m.x * w.sx, m.y * w.sy};
    int64_t best = -1;
    double bestScore = 0;
    auto consider = [&](uint32_t q) {
        if (!w.live[q] || !RightOf(w, a, b, q)) return;
        for (uint32_t i = 0; i < found.GetCount(); i++)
            if (found[i].far != q && !RightOf(w, found[i].s, found[i].e, q)) return;
        const double score = std::min(w.scaled[q].DistanceSquared(ms),
                                      kglTriEdgeDistance2(w.scaled[a], w.scaled[b], w.scaled[q]));
        if (best < 0 || score < bestScore) {
            best = q;
            bestScore = score;
        }
    };
    // The grid points one cell around the edge, then every trim point.
    const kglVector2 pa = w.region->pPoints[a], pb = w.region->pPoints[b];
    const uint32_t ca = NearestLine(pa.x, w.x0, w.sx, w.R - 1), cb = NearestLine(pb.x, w.x0, w.sx, w.R - 1);
    const uint32_t ra = NearestLine(pa.y, w.y0, w.sy, w.rows - 1), rb = NearestLine(pb.y, w.y0, w.sy, w.rows - 1);
    const uint32_t c0 = std::min(ca, cb), c1 = std::min(std::max(ca, cb) + 1, w.R - 1);
    const uint32_t r0 = std::min(ra, rb), r1 = std::min(std::max(ra, rb) + 1, w.rows - 1);
    for (uint32_t row = r0 ? r0 - 1 : 0; row <= r1; row++)
        for (uint32_t col = c0 ? c0 - 1 : 0; col <= c1; col++) consider(row * w.R + col);
    for (uint32_t q = w.G; q < w.N; q++) consider(q);
    return best;
}

int kglTriLoopCrossings(const kglVector2* points, kglVector2 p, const uint32_t* loop, uint32_t n) {
    int crossings = 0;
    kglVector2 prev = points[loop[n - 1]] - p;
    for (uint32_t i = 0; i < n; i++) {
        const kglVector2 cur = points[loop[i]] - p;
        if (kglSegmentDistance2(&prev.x, &cur.x) < 1e-6) return -1;
        if ((prev.y < 0) != (cur.y < 0)) {
            if (prev.x > 0.001 && cur.x > 0.001)
                crossings++;
            else if ((prev.x >= -0.001 || cur.x >= -0.001) &&
                     prev.x - prev.y * (cur.x - prev.x) / (cur.y - prev.y) > 0.001)
                crossings++;
        }
        prev = cur;
    }
    return crossings;
}
