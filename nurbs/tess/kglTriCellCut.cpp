// The exact cut of one grid cell along the trim loops that pass through it, triangulated by
// GLU's tessellator under the odd winding rule.
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "nurbs/tess/kglTriCells.h"

namespace {

using Entry = std::pair<kglVector2, uint32_t>;  // position and point number, UINT32_MAX until made
using GLUCallback = void (*)();

}  // namespace

// What the tessellator's callbacks share for one cell.
struct kglTriCellCut::Job {
    Job(kglTriWork& work, std::vector<Triangle>& out) : w(work), triangles(out) {}

    kglTriWork& w;
    std::vector<Triangle>& triangles;
    std::deque<Entry> combined;  // points the tessellator asks for, kept in place
    Triangle pending{};
    int corner = 0;
    bool failed = false;

    static void Vertex(void* data, void* job) {
        Job& j = *static_cast<Job*>(job);
        Entry& e = *static_cast<Entry*>(data);
        if (e.second == UINT32_MAX) e.second = j.w.Make(e.first);
        if (e.second == UINT32_MAX) j.failed = true;
        j.pending[j.corner++] = e.second;
        if (j.corner < 3) return;
        j.corner = 0;
        j.triangles.push_back(j.pending);
    }
    // Where contours meet, the tessellator asks for a point of its own: an existing one when it
    // lies on one exactly, else a new one made when a triangle first uses it.
    static void Combine(const GLdouble coords[3], void* data[4], const GLfloat*, void** out, void* job) {
        Job& j = *static_cast<Job*>(job);
        for (int k = 0; k < 4; k++) {
            const Entry* e = static_cast<const Entry*>(data[k]);
            if (e && e->first.x == coords[0] && e->first.y == coords[1]) {
                *out = data[k];
                return;
            }
        }
        j.combined.push_back({{coords[0], coords[1]}, UINT32_MAX});
        *out = &j.combined.back();
    }
    static void EdgeFlag(GLboolean, void*) {}  // asking for edge flags gets plain triangles only
    static void Error(GLenum, void* job) { static_cast<Job*>(job)->failed = true; }
};

kglTriCellCut::kglTriCellCut(kglTriWork& work, const kglTriLoops& l, const kglTriCellMap& m)
    : w(work), loops(l), map(m) {}

kglTriCellCut::~kglTriCellCut() {
    if (tess) gluDeleteTess(tess);
}

kglTriCellCut::Result kglTriCellCut::Cut(uint32_t i, uint32_t j, std::vector<Triangle>& triangles) {
    const kglTriRegion& r = *w.region;
    const uint32_t c = j * w.R + i;
    corners[0] = c, corners[1] = c + 1, corners[2] = c + 1 + w.R, corners[3] = c + w.R;
    X0 = r.pPoints[c].x, X1 = r.pPoints[c + 1].x, Y0 = r.pPoints[c].y, Y1 = r.pPoints[c + w.R].y;
    contours.clear();
    sidePoints.clear();
    std::vector<uint8_t> reaches(r.nLoops, 0);
    for (uint32_t k = 0; k < r.nLoops; k++) {
        const kglTriLoops::Box& b = loops.boxes[k];
        if (b.x1 < X0 || b.x0 > X1 || b.y1 < Y0 || b.y0 > Y1) continue;
        ClampLoop(k);
        reaches[k] = reachesInside;
        if (!reachesInside) contours.pop_back();
    }
    const bool whole = Kept(j, reaches);
    if (contours.empty() && (!whole || sidePoints.empty())) return whole ? kWhole : kOutside;
    triangles.clear();
    if (!Triangulate(whole, triangles) || !SplitAtSidePoints(triangles)) return kFailed;
    kglTriFlipEdges(w, triangles);
    // What stays flat after the flips lies along the cut: a loop point a rounding away from a
    // corner or a side leaves a needle that covers nothing and has no normal.
    std::erase_if(triangles, [&](const Triangle& t) { return kglTriArea2(w, t) < 1e-12; });
    return kCut;
}

// The clamped image of loop k as a new contour, its points on the cell's sides reduced to those
// where it turns from one side to another or leaves the sides; reachesInside tells whether any
// of it lies inside the cell.
void kglTriCellCut::ClampLoop(uint32_t k) {
    const kglTriRegion& r = *w.region;
    const uint32_t* loop = r.pLoopIndices + loops.starts[k];
    const uint32_t n = r.pLoopLengths[k];
    contours.emplace_back();
    reachesInside = false;
    kglVector2 prev = r.pPoints[loop[n - 1]];
    for (uint32_t a = 0, run = loops.firstRun[k]; a < n; a += kglTriLoops::kRun, run++) {
        const uint32_t b = std::min(n, a + kglTriLoops::kRun);
        const kglTriLoops::Box& box = loops.runs[run];
        // A run wholly beyond one side's line clamps onto that side, where only its ends matter;
        // one that reaches the line may have points on the side.
        const bool beyond = box.x1 < X0 || box.x0 > X1 || box.y1 < Y0 || box.y0 > Y1;
        for (uint32_t i = a; i < b; i++) {
            if (beyond && i != a && i != b - 1) continue;
            const kglVector2 p = r.pPoints[loop[i]];
            if (!beyond || i == a) EmitEdge(prev, p);
            Emit(p, loop[i]);
            prev = p;
        }
    }
    std::vector<Entry>& c = contours.back();
    // Along one side, a run of points is the same as the straight way between its ends.
    const auto sameSide = [&](const Entry& p, const Entry& q, const Entry& s) {
        const kglVector2 a = p.first, b = q.first, d = s.first;
        return (a.x == X0 && b.x == X0 && d.x == X0) || (a.x == X1 && b.x == X1 && d.x == X1) ||
               (a.y == Y0 && b.y == Y0 && d.y == Y0) || (a.y == Y1 && b.y == Y1 && d.y == Y1);
    };
    for (bool changed = true; changed && c.size() > 3;) {
        changed = false;
        std::vector<Entry> kept;
        // Of two entries at one place, the one with a number stays: a loop point, not the image
        // of another clamped onto it.
        const auto same = [](Entry& into, const Entry& e) {
            if (into.first != e.first) return false;
            if (into.second == UINT32_MAX) into.second = e.second;
            return true;
        };
        for (const Entry& e : c) {
            if (!kept.empty() && same(kept.back(), e)) continue;
            while (kept.size() >= 2 && sameSide(kept[kept.size() - 2], kept.back(), e)) kept.pop_back();
            kept.push_back(e);
        }
        while (kept.size() > 3 && (same(kept.front(), kept.back()) ||
                                   sameSide(kept[kept.size() - 2], kept.back(), kept.front())))
            kept.pop_back();
        if (kept.size() > 3 && sameSide(kept.back(), kept.front(), kept[1])) kept.erase(kept.begin());
        changed = kept.size() != c.size();
        c.swap(kept);
    }
}

// Point p of the loop with its number, or moved onto the cell when it lies outside. A point on a
// corner takes the corner's number, as the whole cells beside it have it; another on a side is
// one of the side's points.
void kglTriCellCut::Emit(kglVector2 p, uint32_t number) {
    const bool outside = p.x < X0 || p.x > X1 || p.y < Y0 || p.y > Y1;
    if (outside) {
        p = {std::clamp(p.x, X0, X1), std::clamp(p.y, Y0, Y1)};
        number = UINT32_MAX;
    }
    const kglTriRegion& r = *w.region;
    bool corner = false;
    for (uint32_t k : corners)
        if (r.pPoints[k].x == p.x && r.pPoints[k].y == p.y) number = k, corner = true;
    if (!outside && !corner && (p.x == X0 || p.x == X1 || p.y == Y0 || p.y == Y1)) sidePoints.push_back({p, number});
    contours.back().push_back({p, number});
}

// The points where the edge p -> q crosses the lines of the cell's sides, in order along it, each
// computed from p and q alone so that the cells on both sides of a line agree on it. One a
// rounding away from a line across is on that line: an edge through a grid point crosses both
// of its lines there, and each cell round it must find the grid point from either crossing.
void kglTriCellCut::EmitEdge(kglVector2 p, kglVector2 q) {
    const auto snap = [](double v, double a, double b, double scale) {
        return std::fabs(v - a) * scale < 1e-12 ? a : std::fabs(v - b) * scale < 1e-12 ? b : v;
    };
    std::pair<double, kglVector2> cuts[4];
    int n = 0;
    for (double x : {X0, X1})
        if ((p.x < x && x < q.x) || (q.x < x && x < p.x)) {
            const double t = (x - p.x) / (q.x - p.x);
            cuts[n++] = {t, {x, snap(p.y + t * (q.y - p.y), Y0, Y1, w.sy)}};
        }
    for (double y : {Y0, Y1})
        if ((p.y < y && y < q.y) || (q.y < y && y < p.y)) {
            const double t = (y - p.y) / (q.y - p.y);
            cuts[n++] = {t, {snap(p.x + t * (q.x - p.x), X0, X1, w.sx), y}};
        }
    for (int k = 1; k < n; k++)  // at most four, in order along the edge
        for (int m = k; m > 0 && cuts[m].first < cuts[m - 1].first; m--) std::swap(cuts[m], cuts[m - 1]);
    kglVector2 from = p;
    for (int k = 0; k <= n; k++) {
        const kglVector2 to = k < n ? cuts[k].second : q;
        const double mx = (from.x + to.x) / 2, my = (from.y + to.y) / 2;
        if (X0 < mx && mx < X1 && Y0 < my && my < Y1) reachesInside = true;
        if (k < n) Emit(to, UINT32_MAX);
        from = to;
    }
}

// Whether the cell's centre lies in the kept region by the loops that do not reach inside it:
// their crossings left of the centre, under the region flag.
bool kglTriCellCut::Kept(uint32_t j, const std::vector<uint8_t>& reaches) const {
    const double xc = (X0 + X1) / 2;
    uint32_t crossings = 0;
    for (const kglTriCellMap::Crossing& c : map.Row(j)) {
        if (c.x >= xc) break;
        crossings += !reaches[c.loop];
    }
    return (crossings & 1) == (w.region->nRegionFlag ? 1u : 0u);
}

// Splits every triangle side that runs along a side of the cell at the side points between its
// ends, fanning from the corner across; the pieces are checked again, for a triangle may have
// two sides on the cell's sides.
bool kglTriCellCut::SplitAtSidePoints(std::vector<Triangle>& triangles) {
    for (std::pair<kglVector2, uint32_t>& e : sidePoints) {
        if (e.second == UINT32_MAX) e.second = w.Make(e.first);
        if (e.second == UINT32_MAX) return false;
    }
    std::vector<std::pair<double, uint32_t>> between;  // along the side, from its start
    for (size_t k = 0; k < triangles.size(); k++)
        for (int e = 0; e < 3; e++) {
            const Triangle t = triangles[k];
            const uint32_t a = t[e], b = t[(e + 1) % 3], c = t[(e + 2) % 3];
            const kglVector2 pa = w.Point(a), pb = w.Point(b);
            const bool alongX = pa.y == pb.y && (pa.y == Y0 || pa.y == Y1);
            const bool alongY = pa.x == pb.x && (pa.x == X0 || pa.x == X1);
            if (!alongX && !alongY) continue;
            between.clear();
            for (const auto& [p, number] : sidePoints) {
                const double s = alongX ? (p.x - pa.x) / (pb.x - pa.x) : (p.y - pa.y) / (pb.y - pa.y);
                if ((alongX ? p.y == pa.y : p.x == pa.x) && s > 0 && s < 1 && number != a && number != b)
                    between.push_back({s, number});
            }
            if (between.empty()) continue;
            std::sort(between.begin(), between.end());
            between.erase(std::unique(between.begin(), between.end(),
                                      [](const auto& p, const auto& q) { return p.second == q.second; }),
                          between.end());
            triangles[k] = {a, between[0].second, c};
            for (size_t m = 1; m < between.size(); m++)
                triangles.push_back({between[m - 1].second, between[m].second, c});
            triangles.push_back({between.back().second, b, c});
            e = -1;  // the first piece's other sides may lie on the cell's sides too
        }
    return true;
}

bool kglTriCellCut::Triangulate(bool square, std::vector<Triangle>& triangles) {
    if (!tess) {
        tess = gluNewTess();
        if (!tess) return false;
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<GLUCallback>(&Job::Vertex));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<GLUCallback>(&Job::Combine));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<GLUCallback>(&Job::EdgeFlag));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<GLUCallback>(&Job::Error));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessNormal(tess, 0, 0, 1);
    }
    // The whole cell as one more contour turns the loops' odd part into its complement.
    if (square) {
        contours.emplace_back();
        for (uint32_t k : corners) contours.back().push_back({w.region->pPoints[k], k});
    }
    Job job(w, triangles);
    gluTessBeginPolygon(tess, &job);
    for (std::vector<Entry>& contour : contours) {
        gluTessBeginContour(tess);
        for (Entry& e : contour) {
            GLdouble xyz[3] = {e.first.x, e.first.y, 0};
            gluTessVertex(tess, xyz, &e);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    return !job.failed && job.corner == 0;
}
