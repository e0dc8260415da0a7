// The wireframe and shaded primitives of a NURBS surface description: per display piece, an
// optional tolerance tessellation on the numerics surface, then the in-house record's drawing
// passes with the piece's trim loops installed as trim data.
#include "nurbs/tess/kglTessTrimmedNurbs.h"

#include <algorithm>

#include "core/kglBBox.h"
#include "core/kglPtrMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglSurfDescTrimData.h"
#include "scene/kglWorld.h"

namespace {

// Triangles of the numerics surface's trimmed tessellation within the shaded preset's tolerance,
// as one triangle primitive; false when the surface cannot be tessellated this way.
bool ToleranceShading(kglLKLD_NurbsSurfDesc& piece, const kglTessInfo& shadedPreset, kglLX_PrimList& shaded) {
    // A surface that cannot be set up, or that lacks points or knots in either direction, answers
    // false, so the caller shades the piece through the record's pass instead.
    kglNSurface surface;
    if (!surface.SetFromSurfDesc(&piece) || piece.mshPoints.GetCount() == 0 || piece.mshKnotsU.GetCount() == 0 ||
        piece.mshKnotsV.GetCount() == 0)
        return false;
    kglLKLD_NurbsCurveLoops loops;
    kglLKLD_NurbsCurve& trims = piece.lkldTrims;
    if (trims.BuildLoops(&loops, 0)) {
        kglNTrimRegion* region = surface.GetTrimRegion();
        // The loops come flattened: mshLoopSizes holds each loop's curve count and mshLoopCurves
        // the curve indices back to back, so `at` is the running start of loop l; sizes {3, 2}
        // give curves 0-2 and then 3-4.
        for (uint32_t l = 0, at = 0; l < loops.mshLoopSizes.GetCount(); at += loops.mshLoopSizes[l], l++) {
            region->AddLoop();
            for (uint32_t c = at; c < at + loops.mshLoopSizes[l]; c++) {
                kglLKLD_NurbsCurveDesc* desc = trims.GetDesc(int(loops.mshLoopCurves[c]));
                // Missing or degenerate trim curves are skipped, so a loop may end up with fewer
                // curves than its size.
                if (!desc || desc->IsDegenerate(1e-6)) continue;
                if (kglNCurve* curve = region->BuildCurve()) {
                    curve->SetFromCurveDesc(desc);
                    curve->RemoveKnots(0.001, 1e-7);
                }
            }
            region->DropEmptyLoop(0);
        }
    }
    // The preset tolerance is floored at 1e-5 and taken relative to the bounding box: tolerance
    // 0.001 on a diagonal of 200 gives a chord height of 0.2; without a box it is used as an
    // absolute height.
    const double t = std::max(shadedPreset.tolerance, 1e-5);
    kglBBox box;
    const double chord = surface.GetBoundingBox(&box) ? t * box.GetDiagonal() : t;
    surface.Tessellate(chord, 1, 1);
    const kglNTess& tess = surface.tess;
    // Any missing tessellation array answers false, which hands the shading back to the record's
    // pass.
    if (!tess.ppNeighbours || !tess.pLastNeighbour || !tess.pPositions || !tess.pNormals) return false;
    // A vertex counts as used when it has a neighbour ring whose first entry is not -1.
    auto used = [&](uint32_t j) { return tess.ppNeighbours[j] && tess.ppNeighbours[j][0] != -1; };
    // Each used vertex's normal is negated exactly once, before any triangle refers to it, so
    // vertices shared by several triangles are not flipped twice.
    for (uint32_t j = 0; j < tess.nCount; j++)
        if (used(j))
            for (int k = 0; k < 3; k++) tess.pNormals[3 * j + k] = -tess.pNormals[3 * j + k];
    shaded.Begin(kglLX_Triangles, 1);
    auto vertex = [&](uint32_t j) {
        shaded.Normal(tess.pNormals + 3 * j);
        shaded.Vertex(tess.pPositions + 3 * j);
    };
    // Each triangle of a vertex's ring goes out once, from its smallest vertex.
    for (uint32_t j = 0; j < tess.nCount; j++) {
        if (!used(j)) continue;
        const int32_t* ring = tess.ppNeighbours[j];
        // Consecutive ring entries k and k+1 form a triangle with j. With a ring {5, 7} at vertex
        // 2, triangle (2, 5, 7) goes out from vertex 2 and is skipped at 5 and 7, and negative
        // entries are skipped.
        for (int32_t k = 0; k < tess.pLastNeighbour[j]; k++) {
            const int32_t a = ring[k], b = ring[k + 1];
            if (a < 0 || b < 0 || int64_t(j) >= a || int64_t(j) >= b) continue;
            vertex(j);
            vertex(uint32_t(a));
            vertex(uint32_t(b));
        }
    }
    shaded.End();
    return true;
}

// The callback lives on this stack frame, so it is installed only around Prepare, Draw and
// Unprepare and cleared before it goes away.
void Pass(kglNURBS& s, kglLX_PrimList* list, uint16_t layout = kglLX_PrimNormals) {
    AsyncTess_DC dc(list, layout);
    s.SetDrawCallback(&dc);
    s.Prepare();
    s.Draw();
    s.Unprepare();
    s.SetDrawCallback(nullptr);
}

}  // namespace

uint32_t kglTrimCurveSteps(const kglLKLD_NurbsCurveDesc& curve, kglNURBS& surface, uint32_t netSide,
                           const kglTessInfo& lines) {
    const uint32_t points = curve.mshPoints.GetCount();
    // Curves of any order other than 2, or with fewer than two points, take the lines preset's
    // count.
    if (curve.nOrder != 2 || points < 2) return lines.StepCount(points);
    const kglVector4 a = curve.mshPoints[0], b = curve.mshPoints[1];
    // Only the first two points decide the direction. Equal x means the first span runs along v: 3
    // points with 8 v segments give 2 × 8 = 16 steps.
    if (a.x == b.x) return (points - 1) * surface.GetVSegments();
    if (a.y == b.y) return (points - 1) * surface.GetUSegments();
    return lines.StepCount(points) * netSide;
}

void kglTessTrimmedNurbs(kglLKLD_NurbsSurfDesc* desc, kglWorld* world, kglLX_PrimList* wire,
                         kglLX_PrimList* shaded, kglTexInverseMap* coordinates) {
    if (!desc || !world || (!wire && !shaded)) return;
    const kglTessInfo& wirePreset = *world->GetWireframeTessInfo();
    const kglTessInfo& shadedPreset = *world->GetShadedTessInfo();
    kglTessInfo& lines = *world->GetLinesTessInfo();
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> pieces;
    desc->Split(&pieces);
    for (kglLKLD_NurbsSurfDesc* piece : pieces) {
        if (!piece || !piece->IsValid(0)) continue;
        // The tolerance path gives no texture coordinates, so it is tried only when no map is
        // given; on success the record shades nothing for this piece.
        const bool shadedDone = shaded && shadedPreset.mode == TESS_MODE_TOLERANCE && !coordinates &&
                                ToleranceShading(*piece, shadedPreset, *shaded);
        // With no wireframe wanted, nothing is left to do for this piece.
        if (shadedDone && !wire) continue;

        kglNURBS surface;
        surface.SetFromSurfDesc(piece, 1);
        // Flag bit 0 adds one point to the u count and bit 1 adds one to the v count.
        const uint32_t nu = piece->nPointsU + (piece->nFlags & 1), nv = piece->nPointsV + ((piece->nFlags >> 1) & 1);
        const uint32_t netSide = std::max(piece->nPointsU, piece->nPointsV);
        kglSurfDescTrimData trims;
        auto trimSteps = [&](const kglLKLD_NurbsCurveDesc& curve) {
            return kglTrimCurveSteps(curve, surface, netSide, lines);
        };
        if (!trims.Install(*piece, surface, 0, trimSteps)) return;  // out of memory: no later piece either
        if (lines.mode == TESS_MODE_TOLERANCE) surface.pDrawingTolerance = &lines.tolerance;
        if (wire) {
            surface.SetDrawFlags(4);
            surface.SetUSegments(wirePreset.StepCount(nu));
            surface.SetVSegments(wirePreset.StepCount(nv));
            surface.SetCurveSteps(lines.StepCount(std::max(nu, nv)));
            Pass(surface, wire);
        }
        if (shaded && !shadedDone) {
            // Flag 0x20 and the texture-coordinate layout of the pass below are both chosen only
            // when a map is given.
            surface.SetDrawFlags(coordinates ? 24 | 0x20 : 24);
            surface.pTexMapping = coordinates;
            surface.SetUSegments(shadedPreset.StepCount(nu));
            surface.SetVSegments(shadedPreset.StepCount(nv));
            Pass(surface, shaded, coordinates ? kglLX_PrimNormals | kglLX_PrimTexCoords : kglLX_PrimNormals);
        }
    }
}
