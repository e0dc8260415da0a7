// Splitting a trimmed kglNSurface into the faces its trim loops bound: the loops go to the
// geometry kit's B-rep builder, each face comes back as a new surface with its own loops.
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kits/gs/IwBrep.h"
#include "nurbs/kglNSurface.h"

namespace {

// Kit objects the split makes and owns; deleted on every path.
using KitOwned = std::vector<std::unique_ptr<IwObject>>;

// The parameter-space curves of the loops as the kit's builder wants them: each trim curve
// whole, or cut at its corners (knots rated below C1), since the builder takes smooth edges.
class LoopCurves {
public:
    IwTA<IwCurve*> curves;
    IwTA<IwOrTy> orientations;
    IwTA<ULONG> loopSizes;

    // Adds one loop; false when a curve cannot be handed over.
    bool AddLoop(kglPtrMesh<kglNCurve*>& loop, uint32_t first, uint32_t count) {
        ULONG added = 0;
        for (uint32_t i = first; i < first + count; i++)
            if (!AddCurve(loop[i], added)) return false;
        loopSizes.Add(added);
        return true;
    }

    // Takes over kit curves made elsewhere (the natural sides of an untrimmed surface).
    void Own(IwTA<IwCurve*>& made) {
        for (ULONG i = 0; i < made.GetSize(); i++) owned.emplace_back(made[i]);
    }

private:
    KitOwned owned;

    void Append(IwCurve* c, ULONG& added) {
        curves.Add(c);
        orientations.Add(IW_OT_SAME);
        added++;
    }

    bool AddCurve(kglNCurve* trim, ULONG& added) {
        auto* kit = new (std::nothrow) IwBSplineCurve(iwContext(), trim, 2);
        if (!kit) return false;
        owned.emplace_back(kit);
        if (!kit->GetGwNurbPointer()) return false;
        int lowest = 0;
        IwTA<int> ratings;
        if (kit->CalculateContinuities(lowest, ratings) != IW_SUCCESS) return false;
        if (lowest >= IW_CONT_C1) {
            Append(kit, added);
            return true;
        }
        const IwExtent1d whole = kit->GetNaturalInterval();
        IwTA<double> knots;
        IwTA<ULONG> mults;
        kit->GetKnots(knots, mults);
        std::vector<double> breaks{whole.min};
        for (ULONG k = 1; k + 1 < knots.GetSize(); k++)
            if (ratings[k] < IW_CONT_C1) breaks.push_back(knots[k]);
        breaks.push_back(whole.max);
        for (size_t k = 0; k + 1 < breaks.size(); k++) {
            double a = breaks[k], b = breaks[k + 1];
            if (a > b) {
                iwos_ErrorMessage(IW_ERR_BAD_DATA, "decreasing trim interval", __LINE__, __FILE__);
                std::swap(a, b);
            }
            IwBSplineCurve* piece = nullptr;
            if (kit->Copy(iwContext(), piece) != IW_SUCCESS) return false;
            owned.emplace_back(piece);
            if (piece->Trim({a, b}) != IW_SUCCESS) return false;
            Append(piece, added);
        }
        return true;
    }
};

// The face's trim boundary as the new surface's loops; curves that collapse to a point are
// left out, and a hole left without curves disappears.
int RebuildLoops(const IwFace& face, kglNSurface& target) {
    IwTA<ULONG> sizes;
    IwTA<IwCurve*> boundary;
    if (face.CreateOrientedTrimBoundary(iwContext(), 1, 1, sizes, boundary) != IW_SUCCESS) return 0;
    KitOwned owned;
    for (ULONG i = 0; i < boundary.GetSize(); i++) owned.emplace_back(boundary[i]);
    std::vector<std::unique_ptr<kglNCurve>> converted;
    for (ULONG i = 0; i < boundary.GetSize(); i++) {
        auto* kit = dynamic_cast<IwBSplineCurve*>(boundary[i]);
        std::unique_ptr<kglNCurve> c(new (std::nothrow) kglNCurve());
        if (!kit || !kit->GetGwNurbPointer() || !c || !c->SetFromNLibCurve(*kit->GetGwNurbPointer()))
            return 0;
        converted.push_back(std::move(c));
    }
    kglNTrimRegion& region = target.trims;
    size_t next = 0;
    for (ULONG k = 0; k < sizes.GetSize(); k++) {
        if (!region.AddLoop()) return 0;
        for (ULONG i = 0; i < sizes[k] && next < converted.size(); i++, next++) {
            kglNCurve& c = *converted[next];
            if (U_iscurp(&c, MTOL)) continue;
            kglNCurve* made = region.BuildCurve();
            if (!made || !made->Copy(c)) return 0;
        }
        region.DropEmptyLoop(0);
    }
    return 1;
}

}  // namespace

int kglNSurface::SplitIntoFaces(int, int, kglPtrMesh<kglNSurface*>* out) {
    if (!out) return 0;
    out->Clear();
    if (!IsValid()) return 0;
    IwBrep brep;
    std::unique_ptr<IwBSplineSurface> kit(new (std::nothrow) IwBSplineSurface(iwContext(), this));
    if (!kit || !kit->GetGwNurbPointer()) return 0;
    const IwExtent2d domain = kit->GetNaturalUVDomain();

    LoopCurves loops;
    if (trims.IsEmpty()) {
        IwTA<IwCurve*> sides;
        IwStatus status = kit->CreateNaturalTrimCurves(iwContext(), domain, 0, 1, sides, loops.curves,
                                                       loops.orientations);
        loops.Own(sides);
        loops.Own(loops.curves);
        // The four sides are the one loop of the whole domain.
        if (status != IW_SUCCESS) return 0;
        loops.loopSizes.Add(loops.curves.GetSize());
    } else {
        if (!loops.AddLoop(trims.mshpOuter, 0, trims.mshpOuter.GetCount())) return 0;
        uint32_t first = 0;
        for (uint32_t size : trims.mshLoopSizes) {
            if (first + size > trims.mshpHoles.GetCount() || !loops.AddLoop(trims.mshpHoles, first, size))
                return 0;
            first += size;
        }
    }

    IwRegion* region = nullptr;
    IwShell* shell = nullptr;
    IwTA<IwFace*> made;
    if (brep.MakeFacesWithCurves(brep.GetInfiniteRegion(), loops.loopSizes, IwTA<IwCurve*>(),
                                 loops.curves, loops.orientations, IwTA<IwVector3d>(), *kit, domain,
                                 IW_OT_SAME, region, shell, made) != IW_SUCCESS)
        return 0;
    IwTA<IwFace*> faces;
    brep.GetAll(faces);
    if (!faces.GetSize()) return 0;
    for (ULONG f = 0; f < faces.GetSize(); f++) {
        auto* surface = dynamic_cast<IwBSplineSurface*>(faces[f]->GetSurface());
        if (!surface) return 0;
        kglNSurface* piece = new (std::nothrow) kglNSurface();
        if (!piece) return 0;
        piece->SetFromIw(surface);
        if (!out->Add(piece)) {
            piece->Delete();
            return 0;
        }
        if (!RebuildLoops(*faces[f], *piece)) return 0;
    }
    return 1;
}
