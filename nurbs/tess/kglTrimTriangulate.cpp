// The triangulator's run: input checks, the surface points of the input, then cell by cell the
// whole cells inside the region and the cut ones, out through the shading.
#include "nurbs/tess/kglTrimTriangulate.h"

#include <cmath>
#include <vector>

#include "nurbs/kglNURBS.h"
#include "nurbs/tess/kglTriCells.h"
#include "nurbs/tess/kglTriShading.h"

namespace {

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
    // Points far off the unit square mean nothing here, and would overflow the cell arithmetic.
    for (uint32_t i = 0; i < n; i++)
        if (!(std::fabs(r.pPoints[i].x) < 1e9) || !(std::fabs(r.pPoints[i].y) < 1e9)) return false;
    // The cells are read off the first row and column: every row repeats the first row's u and
    // every column the first column's v, both rising.
    for (uint32_t i = 0; i < r.nGridPoints; i++) {
        const uint32_t col = i % R, row = i / R;
        const kglVector2 p = r.pPoints[i], u = r.pPoints[col], v = r.pPoints[row * R];
        if (p.x != u.x || p.y != v.y) return false;
        if ((col && !(u.x > r.pPoints[col - 1].x)) || (row && !(v.y > r.pPoints[(row - 1) * R].y))) return false;
    }
    return true;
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
    w.sx = (w.R - 1) / (last.x - first.x);
    w.sy = (w.rows - 1) / (last.y - first.y);
    if (!r.pSurface || !r.pPoints3D) return true;
    if (!r.pPoints3D->SetCount(w.N, 1)) return false;
    for (uint32_t i = 0; i < w.N; i++)
        r.pSurface->EvaluateSurfacePoint(r.umin + r.pPoints[i].x * r.du, r.vmin + r.pPoints[i].y * r.dv,
                                         &(*r.pPoints3D)[i]);
    return true;
}

// Two triangles (c, c+1, c+1+R) and (c+R, c, c+1+R), one fan when both are sound.
bool EmitCell(kglTriWork& w, kglTriShading& shading, uint32_t c) {
    const uint32_t R = w.R;
    kglTriCorner k[4];
    const uint32_t idx[4] = {c, c + 1, c + 1 + R, c + R};
    for (int i = 0; i < 4; i++) {
        k[i].index = idx[i];
        k[i].uv = w.region->pPoints[idx[i]];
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
    return true;
}

// The triangles of a cut cell. A side goes for collapsed when it is far shorter on the surface
// than in the parameters (a pole), measured as for whole cells against its length in cells.
bool EmitCut(kglTriWork& w, kglTriShading& shading, const std::vector<kglTriCellCut::Triangle>& triangles) {
    for (const kglTriCellCut::Triangle& t : triangles) {
        kglTriCorner k[3];
        for (int i = 0; i < 3; i++) {
            k[i].index = t[i];
            k[i].uv = w.Point(t[i]);
        }
        bool sound = true;
        if (shading.Locate(k, 3))
            for (int i = 0; i < 3; i++) {
                const kglVector2 a = w.Scaled(t[i]), b = w.Scaled(t[(i + 1) % 3]);
                sound = sound && !kglTriShading::Short(k[i], k[(i + 1) % 3], a.DistanceSquared(b));
            }
        if (!sound) continue;
        shading.Shade(k, 3, 0.1);
        if (!shading.Append(k[0], k[1], k[2])) return false;
        shading.DrawTriangle(k[0], k[1], k[2]);
    }
    return true;
}

// Every cell in index order: whole when no loop passes through it and it lies inside, cut along
// the loops when they pass through it.
bool EmitCells(kglTriWork& w, kglTriShading& shading) {
    const kglTriRegion& r = *w.region;
    const kglTriLoops loops(r);
    const kglTriCellMap map(w, loops);
    kglTriCellCut cut(w, loops, map);
    std::vector<kglTriCellCut::Triangle> triangles;
    for (uint32_t j = 0; j + 1 < w.rows; j++)
        for (uint32_t i = 0; i + 1 < w.R; i++) {
            const uint32_t c = j * w.R + i;
            kglTriCellCut::Result result = kglTriCellCut::kWhole;
            if (r.nLoops && map.Passed(i, j))
                result = cut.Cut(i, j, triangles);
            else if (r.nLoops) {
                const double xc = (r.pPoints[c].x + r.pPoints[c + 1].x) / 2;
                const bool inside = (map.CrossingsLeftOf(j, xc) & 1) == (r.nRegionFlag ? 1u : 0u);
                result = inside ? kglTriCellCut::kWhole : kglTriCellCut::kOutside;
            }
            if (result == kglTriCellCut::kFailed) return false;
            if (result == kglTriCellCut::kWhole && !EmitCell(w, shading, c)) return false;
            if (result == kglTriCellCut::kCut && !EmitCut(w, shading, triangles)) return false;
        }
    return true;
}

}  // namespace

uint32_t kglTriWork::Make(kglVector2 p) {
    const auto [at, fresh] = madeAt.try_emplace({p.x, p.y}, N + made.GetCount());
    if (!fresh) return at->second;
    const kglTriRegion& r = *region;
    kglVector4 q{0, 0, 0, 1};
    if (r.pSurface) r.pSurface->EvaluateSurfacePoint(r.umin + p.x * r.du, r.vmin + p.y * r.dv, &q);
    if (at->second == UINT32_MAX || !made.Append(p) || (r.pSurface && r.pPoints3D && !r.pPoints3D->Append(q))) {
        madeAt.erase(at);
        return UINT32_MAX;
    }
    return at->second;
}

int kglTrimTriangulate(kglTriRegion* region, kglNURBS_IDrawCallback* draw) {
    if (!region || !ValidInput(*region)) return 0;
    if (region->pIndices) region->pIndices->Clear();
    kglTriWork w;
    if (!StartWork(w, region, draw)) return 0;
    kglTriShading shading(w);
    return EmitCells(w, shading) ? 1 : 0;
}
