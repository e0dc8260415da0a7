// Kit faces back into surface descriptions: the surface, then the trim boundary unless it only
// repeats the natural border.
#include "nurbs/kglIwFaceToSurfDesc.h"

#include <memory>
#include <new>
#include <vector>

#include "kits/gs/IwFace.h"
#include "nurbs/kglDomainEdge.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBSKit.h"

namespace {

int WriteSurface(IwBSplineSurface* surface, kglLKLD_NurbsSurfDesc* desc) {
    // The numerics surface is freed by the unique_ptr on every path; a failed nothrow allocation
    // answers 0.
    std::unique_ptr<kglNSurface> s(new (std::nothrow) kglNSurface);
    return s && s->SetFromIw(surface) && s->GetSurfDesc(desc);
}

int AppendTrims(kglPtrMesh<kglNCurve*>& curves, kglLKLD_NurbsSurfDesc* desc) {
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>* trims = desc->GetTrims()->GetList();
    for (uint32_t i = 0; i < curves.GetCount(); i++) {
        // Each trim stays owned by the unique_ptr until Append takes it. A refused trim is
        // deleted, while trims appended before it stay in the list.
        std::unique_ptr<kglLKLD_NurbsCurveDesc> trim(kglNewTrimDesc(curves[i]));
        if (!trim || !trims->Append(trim.get())) return 0;
        trim.release();
    }
    return 1;
}

}  // namespace

IwBSplineSurface* kglIwFaceBSplineSurface(IwFace* face) {
    IwSurface* surface = face ? face->GetSurface() : nullptr;
    // IsKindOf is checked first, so the static_cast only ever sees a B-spline surface.
    if (!surface || !surface->IsKindOf(IwBSplineSurface_TYPE)) return nullptr;
    return static_cast<IwBSplineSurface*>(surface);
}

int kglIwFaceTrimCurves(IwFace* face, IwTA<ULONG>& loopSizes, kglPtrMesh<kglNCurve*>& curves) {
    IwTA<IwCurve*> kitCurves;
    IwStatus status = face->CreateOrientedTrimBoundary(iwContext(), 1, 1, loopSizes, kitCurves);
    std::vector<kglIwObjectPtr<IwCurve>> owned;
    // The kit curves are handed to owners before status is checked, so they are freed on the
    // failure path too.
    for (ULONG i = 0; i < kitCurves.GetSize(); i++) owned.emplace_back(kitCurves[i]);
    if (status != IW_SUCCESS) return 0;
    for (ULONG i = 0; i < kitCurves.GetSize(); i++) {
        auto* kit = dynamic_cast<IwBSplineCurve*>(kitCurves[i]);
        if (!kit || !kit->GetGwNurbPointer()) return 0;
        kglNCurve* c = new (std::nothrow) kglNCurve;
        if (!c) return 0;
        // Each curve is appended before it is set. After that the list owns it, so a failing
        // conversion at 544 leaves it in curves; it is deleted here only when the append fails.
        if (!curves.Append(c)) {
            delete c;
            return 0;
        }
        if (!c->SetFromNLibCurve(*kit->GetGwNurbPointer())) return 0;
    }
    return 1;
}

kglLKLD_NurbsCurveDesc* kglNewTrimDesc(kglNCurve* curve) {
    std::unique_ptr<kglLKLD_NurbsCurveDesc> trim(new (std::nothrow) kglLKLD_NurbsCurveDesc);
    // Marks for every point: the kernels index them by point.
    if (!trim || !curve->GetCurveDesc(trim.get()) || !trim->mshPointFlags.SetCount(trim->mshPoints.GetCount(), 1))
        return nullptr;
    *trim->GetFlags() |= NURBS_DESC_CLOSING;  // the trim mark
    return trim.release();
}

int kglIwFaceToSurfDesc(IwFace* face, kglLKLD_NurbsSurfDesc* desc) {
    // A null desc also yields no surface, so nothing is written.
    IwBSplineSurface* bs = desc ? kglIwFaceBSplineSurface(face) : nullptr;
    if (!bs) return 0;
    IwExtent2d domain = bs->GetNaturalUVDomain();
    if (!WriteSurface(bs, desc)) return 0;

    IwTA<ULONG> loopSizes;
    kglPtrMesh<kglNCurve*> curves;
    if (!kglIwFaceTrimCurves(face, loopSizes, curves)) return 0;
    // When every trim curve runs along the domain box from corner to corner, the trims would only
    // repeat the natural border. The description is then left with its surface alone.
    if (kglNCurvesOnBoxEdges(&curves, domain.min.x, domain.min.y, domain.max.x, domain.max.y))
        return 1;
    return AppendTrims(curves, desc);
}
