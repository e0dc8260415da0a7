// Kit faces from NURBS surface descriptions, for the kit tessellation.
#include "nurbs/tess/kglBuildFacesFromSurfaces.h"

#include <utility>
#include <vector>

#include "core/kglMem.h"
#include "kits/gs/IwBrep.h"
#include "kits/gs/IwSew.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNTrimRegion.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/kglMain.h"

namespace {

// What became of a description.
enum class Outcome { ADDED, SKIPPED, FAILED };

// Points closer than this (squared) coincide.
constexpr double kCoincident2 = 1e-6;

// A stored z of "no z" reads as 0 and is never moved.
double Z(const gwNLib::hpoint& p) { return p.z == gwNLib::NL_Z0 ? 0.0 : p.z; }

double Distance2(const gwNLib::hpoint& a, const gwNLib::hpoint& b) {
    double dx = a.x - b.x, dy = a.y - b.y, dz = Z(a) - Z(b);
    return dx * dx + dy * dy + dz * dz;
}

// Along one line of count points: each point that coincides with its successor moves against
// the line's direction by 1 % of the last distinct leg (the first distinct leg at the start),
// shrinking by 0.8 for each further coinciding point. 0 when the line has no two distinct
// points.
template <class At>
bool SeparateLine(int count, At at) {
    const gwNLib::hpoint& first = at(0);
    int k = 1;
    while (k < count && Distance2(at(k), first) <= kCoincident2) k++;
    if (k == count) return false;
    double o[3] = {0.01 * (at(k).x - first.x), 0.01 * (at(k).y - first.y), 0.01 * (Z(at(k)) - Z(first))};
    for (int i = 0; i + 1 < count; i++) {
        gwNLib::hpoint& p = at(i);
        const gwNLib::hpoint& next = at(i + 1);
        if (Distance2(p, next) < kCoincident2) {
            p.x -= o[0];
            p.y -= o[1];
            if (p.z != gwNLib::NL_Z0) p.z -= o[2];
            for (double& c : o) c *= 0.8;
        } else {
            o[0] = 0.01 * (next.x - p.x);
            o[1] = 0.01 * (next.y - p.y);
            o[2] = 0.01 * (Z(next) - Z(p));
        }
    }
    return true;
}

// Remaps a knot vector to [0, 1] and rounds it to thousandths.
void NormaliseKnots(kglFastMesh<double>* knots) {
    int n = int(knots->GetCount());
    if (n < 2) return;
    kglRemapValues(knots->GetItems(), n, 0, 1);
    kglSnapValues(knots->GetItems(), n, 0.001);
}

// Kit curves on their way into the faces of one description, owned until it is done.
struct TrimPieces {
    IwTA<IwCurve*> curves;
    IwTA<IwOrTy> orientations;
    IwTA<ULONG> loopSizes;
    std::vector<kglIwObjectPtr<IwObject>> owned;

    void Add(IwCurve* c) {
        owned.emplace_back(c);
        curves.Add(c);
        orientations.Add(IW_OT_SAME);
        loopSizes[loopSizes.GetSize() - 1]++;
    }
};

// The curve whole when it is smooth, else its pieces between the inner knots rated below C1.
bool AddPieces(IwBSplineCurve* curve, TrimPieces& out) {
    kglIwObjectPtr<IwBSplineCurve> owner(curve);
    int lowest = 0;
    IwTA<int> ratings;
    if (curve->CalculateContinuities(lowest, ratings) != IW_SUCCESS) return false;
    if (lowest >= IW_CONT_C1) {
        out.Add(owner.release());
        return true;
    }
    IwTA<double> knots;
    IwTA<ULONG> multiplicities;
    if (curve->GetKnots(knots, multiplicities) != IW_SUCCESS) return false;
    IwExtent1d whole = curve->GetNaturalInterval();
    std::vector<double> cuts{whole.GetMin()};
    for (ULONG k = 1; k + 1 < knots.GetSize(); k++)
        if (ratings[k] < IW_CONT_C1) cuts.push_back(knots[k]);
    cuts.push_back(whole.GetMax());
    for (size_t i = 0; i + 1 < cuts.size(); i++) {
        IwExtent1d piece(cuts[i], cuts[i + 1]);
        if (piece.min > piece.max) {
            iwos_ErrorMessage(IW_ERR_BAD_DATA, "trim piece ends out of order", __LINE__, __FILE__);
            std::swap(piece.min, piece.max);
        }
        IwBSplineCurve* copy = nullptr;
        if (curve->Copy(iwContext(), copy) != IW_SUCCESS) return false;
        out.owned.emplace_back(copy);
        if (copy->Trim(piece) != IW_SUCCESS) return false;
        out.owned.pop_back();
        out.Add(copy);
    }
    return true;
}

// The trim loops into the working surface's trim region, walked in order; every curve must be
// valid, collapsed ones are left out and the others get their coincident points apart.
bool FillTrimRegion(kglLKLD_NurbsSurfDesc* desc, kglNSurface& work) {
    kglLKLD_NurbsCurve* trims = desc->GetTrims();
    kglLKLD_NurbsCurveLoops loops;
    if (!trims->BuildLoops(&loops, 1)) return false;
    kglNTrimRegion* region = work.GetTrimRegion();
    uint32_t entry = 0;
    for (uint32_t k = 0; k < loops.mshLoopSizes.GetCount(); k++) {
        if (!region->AddLoop()) return false;
        for (uint32_t i = 0; i < loops.mshLoopSizes[k]; i++, entry++) {
            kglLKLD_NurbsCurveDesc* d = trims->mshpCurves[loops.mshLoopCurves[entry]];
            if (!d || !d->IsValid(0)) return false;
            if (d->IsDegenerate(1e-6)) continue;
            kglNCurve* c = region->BuildCurve();
            if (!c || !c->SetFromCurveDesc(d)) return false;
            if (loops.mshLoopReversed[entry] && !c->Reverse()) return false;
            if (!kglSeparateCoincidentCurvePoints(c)) return false;
        }
        region->DropEmptyLoop(0);
    }
    return true;
}

// The region's curves as parameter-plane kit pieces: the outer loop, then each hole, whose
// rational curves are made polynomial within the square of the model tolerance.
bool TrimCurvePieces(kglNTrimRegion* region, TrimPieces& out) {
    double tol = kglGetMain()->GetTolerance();
    auto add = [&](kglNCurve* c) {
        auto* kit = new IwBSplineCurve(iwContext(), c, 2);
        return kit->GetGwNurbPointer() ? AddPieces(kit, out) : (delete kit, false);
    };
    out.loopSizes.Add(0);
    for (uint32_t i = 0; i < region->mshpOuter.GetCount(); i++)
        if (!add(region->mshpOuter[i])) return false;
    for (uint32_t k = 0, at = 0; k < region->mshLoopSizes.GetCount(); at += region->mshLoopSizes[k++]) {
        out.loopSizes.Add(0);
        for (uint32_t i = at; i < at + region->mshLoopSizes[k]; i++) {
            kglNCurve* c = region->mshpHoles[i];
            if (c->IsRational()) c->Approximate(tol * tol);
            if (!add(c)) return false;
        }
    }
    return true;
}

Outcome AddTrimmed(kglLKLD_NurbsSurfDesc* desc, kglNSurface& work, IwBSplineSurface& kit, IwBrep* body) {
    TrimPieces pieces;
    if (!FillTrimRegion(desc, work) || !TrimCurvePieces(work.GetTrimRegion(), pieces)) return Outcome::FAILED;
    IwRegion* region = nullptr;
    IwShell* shell = nullptr;
    IwTA<IwFace*> faces;
    IwTA<IwCurve*> none;
    IwStatus st = body->MakeFacesWithCurves(body->GetInfiniteRegion(), pieces.loopSizes, none, pieces.curves,
                                            pieces.orientations, IwTA<IwVector3d>(), kit,
                                            kit.GetNaturalUVDomain(), IW_OT_SAME, region, shell, faces);
    return st == IW_SUCCESS ? Outcome::ADDED : Outcome::FAILED;
}

// One face per smooth patch, v intervals outside and u intervals inside.
Outcome AddUntrimmed(IwBSplineSurface& kit, const IwTA<int>& ratingsU, const IwTA<int>& ratingsV,
                     bool smooth, IwBrep* body) {
    IwExtent2d domain = kit.GetNaturalUVDomain();
    IwFace* face = nullptr;
    if (smooth)
        return body->CreateFaceFromSurface(&kit, domain, face) == IW_SUCCESS ? Outcome::ADDED : Outcome::FAILED;
    std::vector<double> us = kglIwSurfaceCuts(kit, 0, ratingsU, domain.min.x, domain.max.x);
    std::vector<double> vs = kglIwSurfaceCuts(kit, 1, ratingsV, domain.min.y, domain.max.y);
    for (size_t j = 0; j + 1 < vs.size(); j++)
        for (size_t i = 0; i + 1 < us.size(); i++) {
            IwBSplineSurface patch(kit);
            if (patch.TrimWithDomain(IwExtent2d(us[i], vs[j], us[i + 1], vs[j + 1])) != IW_SUCCESS ||
                body->CreateFaceFromSurface(&patch, patch.GetNaturalUVDomain(), face) != IW_SUCCESS)
                return Outcome::FAILED;
        }
    return Outcome::ADDED;
}

Outcome AddDescription(kglLKLD_NurbsSurfDesc* desc, IwBrep* body) {
    NormaliseKnots(desc->GetKnotsU());
    NormaliseKnots(desc->GetKnotsV());
    kglNSurface work;
    if (!work.SetFromSurfDesc(desc) || !kglSeparateCoincidentNetPoints(&work)) return Outcome::SKIPPED;
    IwBSplineSurface kit(iwContext(), &work);
    if (!kit.GetGwNurbPointer()) return Outcome::FAILED;
    int lowestU = 0, lowestV = 0;
    IwTA<int> ratingsU, ratingsV;
    if (kit.CalculateContinuities(0, lowestU, ratingsU) != IW_SUCCESS ||
        kit.CalculateContinuities(1, lowestV, ratingsV) != IW_SUCCESS)
        return Outcome::FAILED;
    if (desc->GetTrims()->GetList()->GetCount()) return AddTrimmed(desc, work, kit, body);
    bool smooth = lowestU >= IW_CONT_C1 && lowestV >= IW_CONT_C1;
    return AddUntrimmed(kit, ratingsU, ratingsV, smooth, body);
}

bool Sew(IwBrep* body, double tol) {
    IwSewCallBack callback;
    IwSew sew(callback, tol, 1, 1);
    ULONG sewn = 0, free = 0;
    double gap = 0, vertexGap = 0;
    return sew.DoSewing(*body, nullptr, nullptr, sewn, free, gap, vertexGap) == IW_SUCCESS;
}

bool MakeTrimCurves(IwBrep* body) {
    IwTA<IwFace*> faces;
    body->GetAll(faces);
    for (ULONG i = 0; i < faces.GetSize(); i++) {
        double t[6];
        if (faces[i]->CreateTrimCurves(0, nullptr, nullptr, t[0], t[1], t[2], t[3], t[4], t[5]) != IW_SUCCESS)
            return false;
    }
    return true;
}

}  // namespace

int kglBuildFacesFromSurfaces(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list, double sewTol, IwBrep* body) {
    if (!body) return 0;
    for (uint32_t i = 0; list && i < list->GetCount(); i++) {
        kglLKLD_NurbsSurfDesc* desc = (*list)[i];
        if (!desc || !desc->IsValid(0)) continue;
        if (AddDescription(desc, body) == Outcome::FAILED) return 0;
    }
    IwTA<IwFace*> faces;
    body->GetAll(faces);
    if (faces.GetSize() && !Sew(body, sewTol)) return 0;
    return MakeTrimCurves(body) ? 1 : 0;
}

int kglSeparateCoincidentNetPoints(kglNSurface* surface) {
    gwNLib::ctrlnet* net = surface ? surface->net : nullptr;
    if (!net) return 0;
    for (int i = 1; i < net->n; i++)
        if (!SeparateLine(net->m + 1, [&](int k) -> gwNLib::hpoint& { return net->Pw[i][k]; })) return 0;
    for (int j = 1; j < net->m; j++)
        if (!SeparateLine(net->n + 1, [&](int k) -> gwNLib::hpoint& { return net->Pw[k][j]; })) return 0;
    return 1;
}

int kglSeparateCoincidentCurvePoints(kglNCurve* curve) {
    gwNLib::polygon* pol = curve ? curve->pol : nullptr;
    if (!pol || pol->n < 0) return 0;
    return SeparateLine(pol->n + 1, [&](int k) -> gwNLib::hpoint& { return pol->Pw[k]; }) ? 1 : 0;
}
