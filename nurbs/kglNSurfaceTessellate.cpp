// kglNSurface tessellation: the trim loops (or the domain rectangle) handed to the numerics
// kit's trimmed tessellation, then the positions and normals of the vertices in use.
#include "nurbs/kglNSurface.h"

namespace {

// The numerics loop tables of a trimmed surface, allocated in ctx; false when memory fails.
bool LoopTables(kglNTrimRegion& trims, gwNLib::context* ctx, gwNLib::curve**& outer,
                gwNLib::curve***& inner, int32_t*& lasts, int32_t& outerLast, int32_t& loopLast) {
    // Last indices, not counts: a region with three outer curves gives outerLast 2, and a region
    // without holes gives loopLast -1.
    outerLast = int32_t(trims.mshpOuter.GetCount()) - 1;
    loopLast = int32_t(trims.mshLoopSizes.GetCount()) - 1;
    outer = S_getcua(outerLast, ctx);
    if (!outer) return false;
    for (int32_t i = 0; i <= outerLast; i++) outer[i] = trims.mshpOuter[uint32_t(i)];
    inner = nullptr;
    lasts = nullptr;
    if (loopLast < 0) return true;
    lasts = S_geti1d(loopLast, ctx);
    inner = S_getcub(loopLast, ctx);
    if (!lasts || !inner) return false;
    uint32_t next = 0;
    for (int32_t k = 0; k <= loopLast; k++) {
        const uint32_t size = trims.mshLoopSizes[uint32_t(k)];
        lasts[k] = int32_t(size) - 1;
        // An empty hole (size 0, last index -1) still gets a table allocated as for last index 0.
        inner[k] = S_getcua(lasts[k] < 0 ? 0 : lasts[k], ctx);
        if (!inner[k]) return false;
        // The second bound keeps the read inside mshpHoles even when the loop sizes add up to more
        // curves than it holds.
        for (uint32_t c = 0; c < size && next < trims.mshpHoles.GetCount(); c++)
            inner[k][c] = trims.mshpHoles[next++];
    }
    return true;
}

}  // namespace

int kglNSurface::Tessellate(double tol, int wantPositions, int wantNormals) {
    tess.Reset();
    if (!IsValid()) return 1;
    ClampWeights();

    kglNCurve rectangle;
    gwNLib::context loops;
    kglNLibInit(&loops);
    // The untrimmed case hands N_tessur a one-curve outer table that points at this stack
    // rectangle; outerLast 0 and loopLast -1 describe that table.
    gwNLib::curve* rectangleLoop[1] = {&rectangle};
    gwNLib::curve** outer = rectangleLoop;
    gwNLib::curve*** inner = nullptr;
    int32_t* lasts = nullptr;
    int32_t outerLast = 0, loopLast = -1;
    bool ready;
    if (trims.IsEmpty()) {
        double u0, u1, v0 = 0, v1 = 0;
        GetDomain(&u0, &u1, &v0, &v1);
        // The domain corners in (u, v) with weight 1, counter-clockwise when u1 > u0 and v1 > v0,
        // with the first corner repeated to close the loop.
        const kglVector4 corners[5] = {{u0, v0, 0, 1}, {u1, v0, 0, 1}, {u1, v1, 0, 1}, {u0, v1, 0, 1}, {u0, v0, 0, 1}};
        const double knots[7] = {0, 0, 1, 2, 3, 4, 4};
        ready = rectangle.Set(corners, 5, knots, 2, 0) && rectangle.IsValid();
    } else {
        // The trimmed tables are allocated in the loops context, so they stay valid only until
        // kglNLibExit below.
        ready = LoopTables(trims, &loops, outer, inner, lasts, outerLast, loopLast);
    }
    int32_t last = -1;
    short status = ready ? N_tessur(this, outer, inner, 0, outerLast, loopLast, lasts, tol, tol, 1e-9,
                                    &tess.pU, &tess.pV, &last, &tess.ppNeighbours, &tess.pLastNeighbour,
                                    &tess.ctx)
                         : gwNLib::NL_FAIL;
    // Releases the loop context once N_tessur has finished with the tables, before any of the
    // returns that follow.
    kglNLibExit(&loops);
    // A failed tessellation returns 0; one that succeeds with no vertex (last -1) returns 1 with
    // an empty result.
    if (status != 0 || last < 0) {
        tess.Reset();
        return status != 0 ? 0 : 1;
    }
    // last is an index: last 99 gives 100 vertices and 300 doubles per requested array.
    tess.nCount = uint32_t(last) + 1;
    if (wantPositions) tess.pPositions = S_getr1d(int32_t(3 * tess.nCount), &tess.ctx);
    if (wantNormals) tess.pNormals = S_getr1d(int32_t(3 * tess.nCount), &tess.ctx);
    if ((wantPositions && !tess.pPositions) || (wantNormals && !tess.pNormals)) {
        tess.Reset();
        return 0;
    }
    if (!tess.pPositions && !tess.pNormals) return 1;
    for (uint32_t j = 0; j < tess.nCount; j++) {
        // A vertex whose first neighbour entry is -1 is not in use, and its position and normal
        // slots are left unwritten.
        if (tess.ppNeighbours[j][0] == -1) continue;
        Evaluate(tess.pU[j], tess.pV[j], tess.pPositions ? tess.pPositions + 3 * j : nullptr,
                 tess.pNormals ? tess.pNormals + 3 * j : nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr);
    }
    return 1;
}
