// NURBS surface descriptions into a sewn kit B-rep: one wrapper and kit surface per trim region,
// cuts at knot lines of low continuity, the face builders, sewing and trim curves.
#include "nurbs/kglSurfacesToIwBrep.h"

#include <vector>

#include "core/kglBBox.h"
#include "kits/gs/IwSew.h"
#include "nurbs/kglIwBrepSew.h"
#include "nurbs/kglIwFaceBuilders.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/kglMain.h"

namespace {

// What became of a region: faces added, passed over, or the whole call ends with 0.
enum class Outcome { ADDED, PASSED_OVER, FAILED };

// Conversion holds the settings shared by every region of one call.
struct Conversion {
    IwBrep* brep;
    bool legacy;
    bool robust;
    bool abortMode;  // legacy without robust: the first region without faces ends the call

    // In abortMode a failed region ends the whole call; otherwise the region is only passed over.
    Outcome Failed() const { return abortMode ? Outcome::FAILED : Outcome::PASSED_OVER; }
};

// The box is seeded with (0, 0, 0) and (10, 0, 0), so the diagonal is at least 10 even with no
// control points. For example, if every point lies on that segment, the result is 10 and the B-rep
// tolerance becomes 1e-4.
double ControlBoxDiagonal(kglPtrMesh<kglLKLD_NurbsSurfDesc*>& surfaces) {
    kglBBox box;
    box.AddPoint(kglVector4(0, 0, 0, 1));
    box.AddPoint(kglVector4(10, 0, 0, 1));
    for (uint32_t i = 0; i < surfaces.GetCount(); i++)
        if (surfaces[i]) box.AddPoints(*surfaces[i]->GetPoints(), nullptr);
    return box.GetDiagonal();
}

Outcome AddTrimmed(const Conversion& c, kglLKLD_NurbsSurfDesc* region, kglNSurface& wrapper,
                   IwBSplineSurface& kit) {
    // The collapsed-edge builder is tried first, then the trimmed builder in mode 1 when robust,
    // else mode 0.
    if (kglAddFaceWithCollapsedEdges(region, kit, c.brep) ||
        kglAddTrimmedFace(region, &wrapper, kit, c.brep, c.robust ? 1 : 0))
        return Outcome::ADDED;
    // The last try, in mode 2, starts from an empty trim region instead of what the earlier
    // attempts left there.
    wrapper.GetTrimRegion()->Clear();
    return kglAddTrimmedFace(region, &wrapper, kit, c.brep, 2) ? Outcome::ADDED : c.Failed();
}

// One face per patch between the cuts, v outer and u inner.
Outcome AddPatches(const Conversion& c, kglLKLD_NurbsSurfDesc* region, IwBSplineSurface& kit,
                   const std::vector<double>& uCuts, const std::vector<double>& vCuts) {
    for (size_t i = 0; i + 1 < vCuts.size(); i++)
        for (size_t j = 0; j + 1 < uCuts.size(); j++) {
            // Each patch trims its own copy, so kit keeps the full domain for the next patch.
            IwBSplineSurface patch(kit);
            bool added = patch.TrimWithDomain(IwExtent2d(uCuts[j], vCuts[i], uCuts[j + 1], vCuts[i + 1])) == IW_SUCCESS &&
                         kglAddUntrimmedFace(region, c.brep, patch, patch.GetNaturalUVDomain());
            // Outside abortMode a patch that cannot be made is dropped, and the region still
            // counts as ADDED.
            if (!added && c.abortMode) return Outcome::FAILED;
        }
    return Outcome::ADDED;
}

Outcome AddRegion(const Conversion& c, kglLKLD_NurbsSurfDesc* region) {
    kglNSurface wrapper;
    if (!wrapper.SetFromSurfDesc(region)) return c.Failed();
    IwBSplineSurface kit(iwContext(), &wrapper);
    if (!kit.GetGwNurbPointer()) return c.Failed();
    int lowestU = 0, lowestV = 0;
    IwTA<int> ratingsU, ratingsV;
    // A failed continuity query is FAILED in every mode, not only in abortMode.
    if (kit.CalculateContinuities(0, lowestU, ratingsU) != IW_SUCCESS ||
        kit.CalculateContinuities(1, lowestV, ratingsV) != IW_SUCCESS)
        return Outcome::FAILED;
    // A region with any trim curve goes through the trimmed builders, and the continuity ratings
    // are not used there.
    if (region->GetTrims()->GetList()->GetCount()) return AddTrimmed(c, region, wrapper, kit);

    IwExtent2d domain = kit.GetNaturalUVDomain();
    // When both directions are at least C1, the region becomes one face over the whole domain.
    // Otherwise it is cut at the knot lines that kglIwSurfaceCuts picks from the ratings.
    if (lowestU >= IW_CONT_C1 && lowestV >= IW_CONT_C1)
        return kglAddUntrimmedFace(region, c.brep, kit, domain) ? Outcome::ADDED : c.Failed();
    return AddPatches(c, region, kit, kglIwSurfaceCuts(kit, 0, ratingsU, domain.min.x, domain.max.x),
                      kglIwSurfaceCuts(kit, 1, ratingsV, domain.min.y, domain.max.y));
}

// Sewing never fails the conversion: its status is not looked at and an exception inside it
// leaves the faces as they were before the failing pass.
void Sew(const Conversion& c, double tol) {
    try {
        // Robust or non-legacy calls use the progressive sewing. Legacy calls without robust use a
        // single IwSew pass with floating edges switched on.
        if (c.robust || !c.legacy) {
            int several = 0;
            ULONG sewn = 0;
            double gap = 0, vertexGap = 0;
            // The counts and gaps it reports are discarded.
            kglSewBrepProgressive(c.brep, &several, &sewn, &gap, &vertexGap, tol);
            return;
        }
        IwSewCallBack callback;
        IwSew sew(callback, tol, 1, 1);
        sew.SetSwitch(IwSew::FLOATING_EDGES, 1);
        ULONG sewn = 0, free = 0;
        double gap = 0, vertexGap = 0;
        sew.DoSewing(*c.brep, nullptr, nullptr, sewn, free, gap, vertexGap);
    } catch (...) {
    }
}

int MakeTrimCurves(const Conversion& c) {
    IwTA<IwFace*> faces;
    c.brep->GetAll(faces);
    for (ULONG i = 0; i < faces.GetSize(); i++) {
        double tolerances[6];
        if (faces[i]->CreateTrimCurves(c.legacy ? 0 : 1, nullptr, nullptr, tolerances[0],
                                       tolerances[1], tolerances[2], tolerances[3], tolerances[4],
                                       tolerances[5]) != IW_SUCCESS)
            return 0;
    }
    return 1;
}

}  // namespace

int kglSurfacesToIwBrep(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* surfaces, double sewTol, IwBrep* brep,
                        int robust) {
    if (!surfaces || !brep || !surfaces->GetCount()) return 0;
    bool legacy = kglGetMain()->legacy != 0;
    Conversion c{brep, legacy, robust != 0, legacy && !robust};
    if (!legacy) brep->SetTolerance(1e-5 * ControlBoxDiagonal(*surfaces));

    for (uint32_t i = 0; i < surfaces->GetCount(); i++) {
        kglLKLD_NurbsSurfDesc* desc = (*surfaces)[i];
        if (!desc || !desc->IsValid(0)) continue;
        kglPtrMesh<kglLKLD_NurbsSurfDesc*> regions;
        // Outside abortMode a failed Split is not fatal, and whatever regions it produced are
        // still added.
        if (!desc->Split(&regions) && c.abortMode) return 0;
        for (uint32_t r = 0; r < regions.GetCount(); r++)
            if (AddRegion(c, regions[r]) == Outcome::FAILED) return 0;
    }
    // A sewTol of 1e-24 or less, or NaN (the comparison is false), returns 1 at once: no sewing,
    // no shrinking and no trim curves.
    if (!(sewTol > 1e-24)) return 1;
    Sew(c, sewTol);
    // Legacy mode shrinks the geometry before the trim curves are made; other modes shrink it
    // after.
    if (legacy) brep->ShrinkGeometry();
    if (!MakeTrimCurves(c)) return 0;
    if (!legacy) brep->ShrinkGeometry();
    return 1;
}
