// Face builders for the kit B-rep of NURBS surface descriptions.
#include "nurbs/kglIwFaceBuilders.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "kits/gs/IwBrep.h"
#include "kits/nl/gwNLib.h"
#include "nurbs/kglDomainEdge.h"
#include "nurbs/kglFaceCurves.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/kglMain.h"

namespace {

// Kit curves on their way into a face: the list handed to the kit, one orientation per curve,
// the curve count of each loop, and ownership of all of them.
struct LoopCurves {
    IwTA<IwCurve*> curves;
    IwTA<IwOrTy> orientations;
    IwTA<ULONG> loopSizes;
    std::vector<kglIwObjectPtr<IwObject>> owned;  // the curves, or what holds them

    void Add(IwCurve* c) {
        owned.emplace_back(c);
        curves.Add(c);
        orientations.Add(IW_OT_SAME);
    }
    // Closes the loop that holds the curves added since the last one.
    void EndLoop() {
        ULONG before = 0;
        for (ULONG k = 0; k < loopSizes.GetSize(); k++) before += loopSizes[k];
        loopSizes.Add(curves.GetSize() - before);
    }
};

IwStatus MakeFaces(IwBrep* brep, IwBSplineSurface& surface, const LoopCurves& loops, bool space) {
    IwRegion* region = nullptr;
    IwShell* shell = nullptr;
    IwTA<IwFace*> faces;
    IwTA<IwCurve*> none;
    return brep->MakeFacesWithCurves(brep->GetInfiniteRegion(), loops.loopSizes,
                                     space ? loops.curves : none, space ? none : loops.curves,
                                     loops.orientations, IwTA<IwVector3d>(), surface,
                                     surface.GetNaturalUVDomain(), IW_OT_SAME, region, shell, faces);
}

// A kit space curve of a numerics curve, through its description; skipDegenerate leaves out a
// curve collapsed within 1e-6 (answering 1).
int AddSpaceCurve(kglNCurve& space, LoopCurves& out, bool skipDegenerate) {
    kglLKLD_NurbsCurveDesc desc;
    if (!space.GetCurveDesc(&desc)) return 0;
    if (skipDegenerate && desc.IsDegenerate(1e-6)) return 1;
    IwBSplineCurve* kit = nullptr;
    if (!kglCurveDescToIwCurve(&desc, &kit) || !kit) return 0;
    out.Add(kit);
    return 1;
}

// Calls f with where each hole's curves start in the region's hole list and how many there
// are; 0 as soon as f answers 0.
template <class F>
int ForHoleCurves(kglNTrimRegion* region, F&& f) {
    for (uint32_t k = 0, at = 0; k < region->mshLoopSizes.GetCount(); at += region->mshLoopSizes[k++])
        if (!f(at, region->mshLoopSizes[k])) return 0;
    return 1;
}

// The tolerance below which trim curves count as collapsed, by the trimmed builder's type.
double DegenerateTolerance(const IwBSplineSurface& kit, int type) {
    if (type == 2) return 1e-14;
    if (type != 1) return 1e-6;
    IwExtent2d d = kit.GetNaturalUVDomain();
    double e = std::pow(std::min(d.max.x - d.min.x, d.max.y - d.min.y) * 0.001, 2);
    return e < 1e-6 ? std::max(e, 1e-14) : 1e-6;
}

// The trim region's curves as two-dimensional kit curves on their numerics records; rational
// hole curves are first made polynomial within the square of the model tolerance.
int ParameterCurves(kglNTrimRegion* region, LoopCurves& out) {
    double tol = kglGetMain()->GetTolerance();
    auto add = [&](kglNCurve* c) {
        IwBSplineCurve* kit = new (std::nothrow) IwBSplineCurve(iwContext(), c, 2);
        if (!kit) return 0;
        out.Add(kit);
        return 1;
    };
    for (uint32_t i = 0; i < region->mshpOuter.GetCount(); i++)
        if (region->mshpOuter[i]->IsValid() && !add(region->mshpOuter[i])) return 0;
    out.EndLoop();
    return ForHoleCurves(region, [&](uint32_t at, uint32_t n) {
        for (uint32_t i = at; i < at + n; i++) {
            kglNCurve* c = region->mshpHoles[i];
            if (!c->IsValid()) continue;
            if (c->IsRational()) c->Approximate(tol * tol);
            if (!add(c)) return 0;
        }
        out.EndLoop();
        return 1;
    });
}

// When all the curves form one chain, its pieces replace them, in the chain's order and each
// running along it.
void TakeChainOrder(LoopCurves& loops) {
    IwTA<IwCompositeCurve*> composites;
    IwStatus status = IwCompositeCurve::BuildCompositesFromCurves(
        iwContext(), loops.curves, kglGetMain()->GetTolerance(), composites);
    LoopCurves chained;
    for (ULONG i = 0; i < composites.GetSize(); i++) chained.owned.emplace_back(composites[i]);
    if (status != IW_SUCCESS || composites.GetSize() != 1) return;
    for (ULONG i = 0; i < composites[0]->GetNumberOfCurves(); i++) {
        chained.curves.Add(composites[0]->GetCurve(i));
        chained.orientations.Add(IW_OT_SAME);
    }
    chained.EndLoop();
    loops = std::move(chained);
}

// The space images of the parameter-plane curves, loop by loop; a curve that cannot be lifted
// is left out of its loop.
LoopCurves SpaceImages(const LoopCurves& uv, kglNSurface* surface, IwBSplineSurface& kit,
                       IwBrep* brep) {
    LoopCurves out;
    IwExtent2d domain = kit.GetNaturalUVDomain();
    bool legacy = kglGetMain()->legacy != 0;
    ULONG at = 0;
    for (ULONG k = 0; k < uv.loopSizes.GetSize(); k++) {
        for (ULONG end = at + uv.loopSizes[k]; at < end; at++) {
            auto* c2 = static_cast<IwBSplineCurve*>(uv.curves[at]);
            if (!legacy) {
                IwBSplineCurve* c3 = nullptr;
                double deviation = 0;
                kit.LiftCurve(iwContext(), domain, *c2, c2->GetNaturalInterval(),
                              brep->GetTolerance() / 3, &deviation, c3);
                if (c3) out.Add(c3);
                continue;
            }
            kglNCurve flat, space;
            if (c2->GetGwNurbPointer() && flat.SetFromNLibCurve(*c2->GetGwNurbPointer()) &&
                space.MakeCurveOnSurface(&flat, surface, 3, 0.1 * kglGetMain()->GetTolerance()))
                AddSpaceCurve(space, out, false);
        }
        out.EndLoop();
    }
    return out;
}

}  // namespace

namespace {

// A surface of degree 1 in a direction may be a plane with a curved border: then the face is the
// plane bounded by that border. The border curves are only made for such surfaces.
int AddPlanarFaceFromNaturalBorder(IwBrep* brep, IwBSplineSurface& surface, const IwExtent2d& domain) {
    IwTA<IwCurve*> space, uv;
    IwTA<IwOrTy> orientations;
    IwStatus status = surface.CreateNaturalTrimCurves(iwContext(), domain, 0, 0, space, uv, orientations);
    std::vector<kglIwObjectPtr<IwCurve>> owned;
    for (ULONG i = 0; i < space.GetSize(); i++) owned.emplace_back(space[i]);
    for (ULONG i = 0; i < uv.GetSize(); i++) owned.emplace_back(uv[i]);
    return status == IW_SUCCESS && kglAddPlanarFaceFromBoundary(brep, surface, space, nullptr);
}

}  // namespace

int kglAddUntrimmedFace(kglLKLD_NurbsSurfDesc*, IwBrep* brep, IwBSplineSurface& surface,
                        const IwExtent2d& domain) {
    const gwNLib::surface* rec = surface.GetGwNurbPointer();
    if (rec && (rec->p == 1 || rec->q == 1) && AddPlanarFaceFromNaturalBorder(brep, surface, domain))
        return 1;
    IwFace* face = nullptr;
    return brep->CreateFaceFromSurface(&surface, domain, face) == IW_SUCCESS;
}

int kglAddPlanarFaceFromBoundary(IwBrep* brep, IwBSplineSurface& surface,
                                 const IwTA<IwCurve*>& boundary, IwFace** out) {
    const gwNLib::surface* rec = surface.GetGwNurbPointer();
    if (!rec) return 0;
    gwNLib::context scratch;
    N_inurbs(&scratch);
    gwNLib::polygon* net = nullptr;
    gwNLib::plane plane;
    double deviation = 0;
    bool flat = U_mapcnt(rec, &net, &scratch) == gwNLib::NL_OK &&
                G_lsqdpl(net, &plane, &deviation) == gwNLib::NL_OK && deviation <= 1e-7;
    N_enurbs(&scratch);
    if (!flat) return 0;

    IwTA<IwCurve*> closed;
    for (ULONG i = 0; i < boundary.GetSize(); i++) {
        auto* c = dynamic_cast<IwBSplineCurve*>(boundary[i]);
        if (!c || !c->GetGwNurbPointer() || c->GetGwNurbPointer()->p == 1 || c->IsDegenerate(1e-12) ||
            !c->IsClosed(c->GetNaturalInterval(), 0.0))
            continue;
        closed.Add(c);
    }
    if (!closed.GetSize()) return 0;
    IwFace* face = nullptr;
    if (brep->CreatePlanarFaceWith3DCurves(brep->GetInfiniteRegion(), closed, 1e-7, face) != IW_SUCCESS)
        return 0;
    if (out) *out = face;
    return 1;
}

int kglAddFaceWithCollapsedEdges(kglLKLD_NurbsSurfDesc* desc, IwBSplineSurface& surface,
                                 IwBrep* brep) {
    std::unique_ptr<IwBrep> work;
    try {
        work = std::make_unique<IwBrep>(*brep);
    } catch (...) {
        return 0;
    }
    kglNSurface ns;
    if (!ns.SetFromSurfDesc(desc)) return 0;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ns.GetDomain(&u0, &u1, &v0, &v1);
    if (u1 - u0 < 1e-7 || v1 - v0 < 1e-7) return 0;

    // The border curves by edge code: 1 v minimum, 2 u maximum, 3 v maximum, 4 u minimum.
    kglNCurve border[5];
    bool collapsed[5] = {};
    const struct {
        int edge;
        double t;
        int direction;
    } sides[4] = {{1, v0, 0}, {3, v1, 0}, {2, u1, 1}, {4, u0, 1}};
    bool any = false;
    for (const auto& s : sides) {
        if (!ns.ExtractIsoCurve(s.t, s.direction, &border[s.edge])) return 0;
        collapsed[s.edge] = border[s.edge].IsDegenerate(1e-6) != 0;
        any |= collapsed[s.edge];
    }
    if (!any || !kglRebuildTrimRegion(desc, &ns, 1e-6)) return 0;

    kglNTrimRegion* region = ns.GetTrimRegion();
    double tol = 0.1 * kglGetMain()->GetTolerance();
    LoopCurves loops;
    auto mapped = [&](kglNCurve* uv, kglNCurve& space) {
        return uv->IsValid() && space.MakeCurveOnSurface(uv, &ns, 4, tol);
    };
    for (uint32_t i = 0; i < region->mshpOuter.GetCount(); i++) {
        kglNCurve* uv = region->mshpOuter[i];
        int edge = kglNCurveOnDomainEdge(uv, &ns);
        kglNCurve space;
        bool made = edge && collapsed[edge] ? space.Copy(border[edge]) != 0 : mapped(uv, space);
        if (!made || !AddSpaceCurve(space, loops, false)) return 0;
    }
    loops.EndLoop();
    int holes = ForHoleCurves(region, [&](uint32_t at, uint32_t n) {
        for (uint32_t i = at; i < at + n; i++) {
            kglNCurve space;
            if (!mapped(region->mshpHoles[i], space) || !AddSpaceCurve(space, loops, true)) return 0;
        }
        loops.EndLoop();
        return 1;
    });
    if (!holes || MakeFaces(work.get(), surface, loops, true) != IW_SUCCESS) return 0;
    *brep = std::move(*work);
    return 1;
}

int kglAddTrimmedFace(kglLKLD_NurbsSurfDesc* desc, kglNSurface* surface, IwBSplineSurface& kit,
                      IwBrep* brep, int type) {
    if (!kglRebuildTrimRegion(desc, surface, DegenerateTolerance(kit, type))) return 0;
    LoopCurves uv;
    if (!ParameterCurves(surface->GetTrimRegion(), uv)) return 0;
    if (uv.curves.GetSize() > 1) TakeChainOrder(uv);
    if (MakeFaces(brep, kit, uv, false) == IW_SUCCESS) return 1;
    return MakeFaces(brep, kit, SpaceImages(uv, surface, kit, brep), true) == IW_SUCCESS;
}

int kglRebuildTrimRegion(kglLKLD_NurbsSurfDesc* desc, kglNSurface* surface, double tol) {
    kglNTrimRegion* region = surface->GetTrimRegion();
    region->Clear();
    kglLKLD_NurbsCurve* trims = desc->GetTrims();
    kglLKLD_NurbsCurveLoops loops;
    if (!trims->BuildLoops(&loops, 1)) return 0;
    uint32_t entry = 0;
    for (uint32_t k = 0; k < loops.mshLoopSizes.GetCount(); k++) {
        if (!region->AddLoop()) return 0;
        for (uint32_t i = 0; i < loops.mshLoopSizes[k]; i++, entry++) {
            kglLKLD_NurbsCurveDesc* d = trims->mshpCurves[loops.mshLoopCurves[entry]];
            if (!d || d->IsDegenerate(tol)) continue;
            kglNCurve* c = region->BuildCurve();
            if (!c || !c->SetFromCurveDesc(d)) return 0;
            if (loops.mshLoopReversed[entry] && !c->Reverse()) return 0;
        }
        region->DropEmptyLoop(0);
    }
    return 1;
}
