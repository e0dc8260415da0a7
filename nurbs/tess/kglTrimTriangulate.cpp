// The triangulator's run: input checks, the live grid points inside the trimmed region, the
// loops as the first front, whole grid cells emitted directly, then the advancing front.
#include "nurbs/tess/kglTrimTriangulate.h"

#include <array>
#include <cmath>

#include "nurbs/kglNURBS.h"
#include "nurbs/tess/kglTriShading.h"

namespace {

using Box = std::array<double, 4>;  // min x, min y, max x, max y

bool ValidInput(const kglTriRegion& r) {
    if (!r.pPoints || r.nGridPoints < 3 || r.nRowLength < 2) return false;
    const uint32_t R = uint32_t(r.nRowLength);
    if (r.nGridPoints % R || r.nGridPoints / R < 2) return false;
    if (uint64_t(r.nGridPoints) + r.nTrimPoints > UINT32_MAX) return false;
    if (r.nLoops && (!r.pLoopLengths || !r.pLoopIndices)) return false;
    const uint32_t n = r.nGridPoints + r.nTrimPoints;
    uint64_t sum = 0;
    for (uint32_t k = 0; k < r.nLoops; k++) {
        if (r.pLoopLengths[k] == 0) return false;
        sum += r.pLoopLengths[k];
    }
    if (sum > r.nTrimPoints) return false;
    for (uint64_t i = 0; i < sum; i++)
        if (r.pLoopIndices[i] >= n) return false;
    const kglVector2 first = r.pPoints[0], last = r.pPoints[r.nGridPoints - 1];
    return last.x > first.x && last.y > first.y;
}

bool StartWork(kglTriWork& w, kglTriRegion* region, kglNURBS_IDrawCallback* draw) {
    kglTriRegion& r = *region;
    w.region = region;
    w.draw = draw;
    w.G = r.nGridPoints;
    w.N = r.nGridPoints + r.nTrimPoints;
    w.R = uint32_t(r.nRowLength);
    w.rows = w.G / w.R;
    const kglVector2 first = r.pPoints[0], last = r.pPoints[w.G - 1];
    w.x0 = first.x;
    w.y0 = first.y;
    w.sx = (w.R - 1) / (last.x - first.x);
    w.sy = (w.rows - 1) / (last.y - first.y);
    if (!w.live.SetCount(w.N, 0) || !w.frontUses.SetCount(w.N, 1) || !w.scaled.SetCount(w.N, 1)) return false;
    for (uint8_t& f : w.live) f = 1;
    w.liveCount = w.N;
    return true;
}

class Loops {
public:
    explicit Loops(kglTriWork& work) : w(work), r(*work.region) {}

    // The loops' boxes and orientations, their edges as the first front and the grid points
    // outside the kept region taken out.
    bool Apply() {
        if (!boxes.SetCount(r.nLoops, 0) || !starts.SetCount(r.nLoops, 0)) return false;
        for (uint32_t k = 0, at = 0; k < r.nLoops; at += r.pLoopLengths[k], k++) {
            starts[k] = at;
            boxes[k] = BoxOf(k);
        }
        for (uint32_t k = 0; k < r.nLoops; k++)
            if (!AddEdges(k, Reversed(k))) return false;
        for (uint32_t i = 0; i < w.G; i++)
            if (Outside(i)) {
                w.live[i] = 0;
                w.liveCount--;
            }
        return true;
    }

private:
    const uint32_t* Indices(uint32_t k) const { return r.pLoopIndices + starts[k]; }
    kglVector2 Point(uint32_t k, uint32_t i) const { return r.pPoints[Indices(k)[i]]; }

    Box BoxOf(uint32_t k) const {
        Box b{1e300, 1e300, -1e300, -1e300};
        for (uint32_t i = 0; i < r.pLoopLengths[k]; i++) {
            const kglVector2 p = Point(k, i);
            b = {std::min(b[0], p.x), std::min(b[1], p.y), std::max(b[2], p.x), std::max(b[3], p.y)};
        }
        return b;
    }

    double SignedArea(uint32_t k) const {
        double sum = 0;
        const uint32_t n = r.pLoopLengths[k];
        for (uint32_t i = 0; i < n; i++) {
            const kglVector2 p = Point(k, i ? i - 1 : n - 1), q = Point(k, i);
            sum += p.x * q.y - q.x * p.y;
        }
        return sum;
    }

    int Crossings(uint32_t k, kglVector2 p) const {
        return kglTriLoopCrossings(r.pPoints, p, Indices(k), r.pLoopLengths[k]);
    }

    // A loop is stored reversed when the loops around it, the region flag and its own
    // clockwise turn add up to an odd number, so that the kept region lies on its right.
    bool Reversed(uint32_t k) const {
        const kglVector2 p = Point(k, 0);
        int c = 0;
        for (uint32_t j = 0; j < r.nLoops; j++)
            if (j != k && kglBox2DContainsStrict(boxes[j].data(), p.x, p.y)) c += Crossings(j, p);
        if (r.nRegionFlag) c++;
        if (SignedArea(k) < 0) c++;
        return c & 1;
    }

    bool AddEdges(uint32_t k, bool reversed) {
        const uint32_t n = r.pLoopLengths[k];
        const uint32_t* idx = Indices(k);
        for (uint32_t i = 0; i < n; i++) {
            uint32_t s = idx[i ? i - 1 : n - 1], e = idx[i];
            if (reversed) std::swap(s, e);
            if (!w.front.Append(TriEdge(s, e))) return false;
            w.frontUses[s]++;
            w.frontUses[e]++;
        }
        return true;
    }

    // Loops are asked when their box grown by 0.001 holds the point, so that a point lying on a
    // loop edge along the box's own side is found on the loop and taken out.
    bool Outside(uint32_t i) const {
        const kglVector2 p = r.pPoints[i];
        int c = 0;
        for (uint32_t k = 0; k < r.nLoops; k++) {
            const Box& b = boxes[k];
            if (p.x < b[0] - 0.001 || p.x > b[2] + 0.001 || p.y < b[1] - 0.001 || p.y > b[3] + 0.001)
                continue;
            const int ck = Crossings(k, p);
            if (ck < 0) {
                c = 0;
                break;
            }
            c += ck;
        }
        if (r.nRegionFlag) c++;
        return c & 1;
    }

    kglTriWork& w;
    const kglTriRegion& r;
    kglFastMesh<Box> boxes;
    kglFastMesh<uint32_t> starts;
};

bool ScalePoints(kglTriWork& w) {
    const kglTriRegion& r = *w.region;
    for (uint32_t i = 0; i < w.N; i++) w.scaled[i] = {r.pPoints[i].x * w.sx, r.pPoints[i].y * w.sy};
    if (!r.pSurface || !r.pPoints3D) return true;
    if (!r.pPoints3D->SetCount(w.N, 1)) return false;
    for (uint32_t i = 0; i < w.N; i++)
        if (w.live[i])
            r.pSurface->EvaluateSurfacePoint(r.umin + r.pPoints[i].x * r.du, r.vmin + r.pPoints[i].y * r.dv,
                                             &(*r.pPoints3D)[i]);
    return true;
}

// The grid cells wholly inside the region: those with four live corners that no loop passes.
class Cells {
public:
    explicit Cells(kglTriWork& work)
        : w(work), r(*work.region), cols(work.R - 1), rows(work.rows - 1) {}

    bool Mark() {
        if (!full.SetCount(w.G, 1)) return false;
        for (uint32_t j = 0; j < rows; j++)
            for (uint32_t i = 0; i < cols; i++) {
                const uint32_t c = j * w.R + i;
                full[c] = w.live[c] && w.live[c + 1] && w.live[c + w.R] && w.live[c + w.R + 1];
            }
        for (uint32_t k = 0, at = 0; k < r.nLoops; at += r.pLoopLengths[k], k++)
            Rasterise(r.pLoopIndices + at, r.pLoopLengths[k]);
        return true;
    }

    bool Emit(kglTriShading& shading) {
        for (uint32_t j = 0; j < rows; j++)
            for (uint32_t i = 0; i < cols; i++)
                if (full[j * w.R + i] && !EmitCell(shading, j * w.R + i)) return false;
        return true;
    }

private:
    struct Cell {
        int64_t i, j;
    };

    void Clear(int64_t i, int64_t j) {
        if (i >= 0 && j >= 0 && i < cols && j < rows) full[uint32_t(j) * w.R + uint32_t(i)] = 0;
    }

    // The cells a loop passes lose their fullness, with the cells skipped between two of its
    // points and the neighbours of points lying next to a cell side.
    void Rasterise(const uint32_t* loop, uint32_t n) {
        bool hasPrev = false;
        Cell prev{0, 0};
        for (uint32_t k = 0; k < n; k++) {
            const kglVector2 p = r.pPoints[loop[k]];
            const Cell c{int64_t(std::trunc((p.x - w.x0) * w.sx)), int64_t(std::trunc((p.y - w.y0) * w.sy))};
            if (c.i < 0 || c.j < 0 || c.i >= cols || c.j >= rows) {
                hasPrev = false;
                continue;
            }
            Clear(c.i, c.j);
            if (hasPrev) FillGap(prev, c);
            prev = c;
            hasPrev = true;
            ClearBeside(p, c);
        }
    }

    void FillGap(Cell a, Cell b) {
        if (std::abs(b.i - a.i) >= 2) {
            const int64_t step = b.i > a.i ? 1 : -1;
            for (int64_t i = a.i + step; i != b.i; i += step)
                Clear(i, int64_t(std::floor(a.j + double(i - a.i) * (b.j - a.j) / double(b.i - a.i))));
        }
        if (std::abs(b.j - a.j) >= 2) {
            const int64_t step = b.j > a.j ? 1 : -1;
            for (int64_t j = a.j + step; j != b.j; j += step)
                Clear(int64_t(std::floor(a.i + double(j - a.j) * (b.i - a.i) / double(b.j - a.j))), j);
        }
    }

    void ClearBeside(kglVector2 p, Cell c) {
        const double left = w.x0 + c.i / w.sx, right = w.x0 + (c.i + 1) / w.sx;
        const double bottom = w.y0 + c.j / w.sy, top = w.y0 + (c.j + 1) / w.sy;
        if (p.x - left < 0.001 && c.i > 0)
            Clear(c.i - 1, c.j);
        else if (right - p.x < 0.001 && c.i < cols - 1)
            Clear(c.i + 1, c.j);
        if (p.y - bottom < 0.001 && c.j > 0)
            Clear(c.i, c.j - 1);
        else if (top - p.y < 0.001 && c.j < rows - 1)
            Clear(c.i, c.j + 1);
    }

    // Two triangles (c, c+1, c+1+R) and (c+R, c, c+1+R), one fan when both are sound; the cell's
    // sides go to the front, where those shared with emitted neighbours cancel.
    bool EmitCell(kglTriShading& shading, uint32_t c) {
        const uint32_t R = w.R;
        kglTriCorner k[4];
        const uint32_t idx[4] = {c, c + 1, c + 1 + R, c + R};
        for (int i = 0; i < 4; i++) {
            k[i].index = idx[i];
            k[i].uv = r.pPoints[idx[i]];
        }
        bool sound1 = true, sound2 = true;
        if (shading.Locate(k, 4)) {
            sound1 = !kglTriShading::Short(k[0], k[1]) && !kglTriShading::Short(k[1], k[2]);
            sound2 = !kglTriShading::Short(k[3], k[0]) && !kglTriShading::Short(k[2], k[3]);
            if (kglTriShading::Short(k[0], k[2])) sound1 = sound2 = false;
        }
        shading.Shade(k, 4, 0.01);
        if (sound1 && !shading.Append(k[0], k[1], k[2])) return false;
        if (sound2 && !shading.Append(k[3], k[0], k[2])) return false;
        if (sound1 && sound2) {
            shading.DrawFan(k);
        } else {
            if (sound1) shading.DrawTriangle(k[0], k[1], k[2]);
            if (sound2) shading.DrawTriangle(k[3], k[0], k[2]);
        }
        w.triangles += 2;
        for (int i = 0; i < 4; i++)
            if (!kglTriToggleEdge(w, idx[i], idx[(i + 1) % 4])) return false;
        return true;
    }

    kglTriWork& w;
    const kglTriRegion& r;
    const int64_t cols, rows;
    kglFastMesh<uint8_t> full;
};

// Closes the front edge by edge until it is empty, or until the triangles pass twice the live
// points (a front that does not shrink).
bool AdvanceFront(kglTriWork& w, kglTriShading& shading) {
    const uint64_t limit = 2 * uint64_t(w.liveCount);
    TriEdge e;
    while (kglTriPopEdge(w, &e)) {
        const kglVector2 pa = w.region->pPoints[e.a], pb = w.region->pPoints[e.b];
        const int64_t apex = kglTriFindApex(w, e.a, e.b, {(pa.x + pb.x) / 2, (pa.y + pb.y) / 2});
        if (apex < 0) continue;
        const uint32_t p = uint32_t(apex);
        kglTriCorner k[3];
        const uint32_t idx[3] = {e.b, e.a, p};
        for (int i = 0; i < 3; i++) {
            k[i].index = idx[i];
            k[i].uv = w.region->pPoints[idx[i]];
        }
        const bool sound = !shading.Locate(k, 3) ||
                           !(kglTriShading::Short(k[0], k[1]) || kglTriShading::Short(k[1], k[2]) ||
                             kglTriShading::Short(k[2], k[0]));
        if (sound) {
            shading.Shade(k, 3, 0.1);
            if (!shading.Append(k[0], k[1], k[2])) return false;
        }
        if (!kglTriToggleEdge(w, e.a, p) || !kglTriToggleEdge(w, p, e.b)) return false;
        if (sound) shading.DrawTriangle(k[0], k[1], k[2]);
        if (w.triangles++ > limit) break;
    }
    return true;
}

}  // namespace

int kglTrimTriangulate(kglTriRegion* region, kglNURBS_IDrawCallback* draw) {
    if (!region || !ValidInput(*region)) return 0;
    if (region->pIndices) region->pIndices->Clear();
    kglTriWork w;
    if (!StartWork(w, region, draw)) return 0;
    if (region->nLoops && !Loops(w).Apply()) return 0;
    if (!ScalePoints(w)) return 0;
    kglTriShading shading(w);
    Cells cells(w);
    if (!cells.Mark() || !cells.Emit(shading)) return 0;
    return AdvanceFront(w, shading) ? 1 : 0;
}
