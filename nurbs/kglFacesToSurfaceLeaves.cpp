// Kit faces into surface leaves: each face's B-spline surface becomes a description made by the
// leaf's kind, its parameter-plane boundary the description's trims.
#include "nurbs/kglFacesToSurfaceLeaves.h"

#include <memory>

#include "kits/gs/IwFace.h"
#include "nurbs/kglDomainEdge.h"
#include "nurbs/kglIwFaceToSurfDesc.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglLoopSegments.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

constexpr int kNurbsSurfKind = 1;

// The leaf's surfaces; null for a leaf of another kind, whose data would be something else.
kglLKLD_NurbsSurf* SurfaceData(kglLeaf* leaf) {
    if (leaf->SendKernel(LK_MSG_GET_KIND) != kNurbsSurfKind) return nullptr;
    return reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

// A new surface leaf in the group, or null (nothing added) when none with surface data is made.
kglLeaf* NewSurfaceLeaf(kglGroup* group) {
    kglLeaf* leaf = kglNewLeafByKind(kNurbsSurfKind);
    if (leaf && !SurfaceData(leaf)) {
        leaf->Delete();
        return nullptr;
    }
    if (leaf) group->AddChild(leaf);
    return leaf;
}

// The face's surface as a new description of the leaf, marks cleared; null on failure.
kglLKLD_NurbsSurfDesc* NewSurfDesc(kglLeaf* leaf, IwBSplineSurface* kit) {
    kglNSurface surface;
    if (!surface.SetFromIw(kit)) return nullptr;
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, 0));
    if (!desc || !surface.GetSurfDesc(desc) || !desc->mshPointFlags.SetCount(desc->mshPoints.GetCount(), 1))
        return nullptr;
    return desc;
}

// The older way: the boundary curves become trims as they come, joined end to end.
void AppendLegacyTrims(kglPtrMesh<kglNCurve*>& curves, kglLeaf* leaf, kglLKLD_NurbsSurf* data,
                       kglLKLD_NurbsSurfDesc* desc) {
    kglLKLD_NurbsCurve& trims = desc->lkldTrims;
    for (kglNCurve* curve : curves) {
        std::unique_ptr<kglLKLD_NurbsCurveDesc> trim(kglNewTrimDesc(curve));
        if (!trim || !trims.Append(trim.get())) break;
        leaf->Send(NODE_MSG_NOTIFY, int32_t(WORLD_EVENT_ENTITY_ADDED), leaf, trim.get(), data->GetEntityIndex(trim.get()));
        trim.release();
    }
    trims.FindJoinsDefault(0.01);
    desc->nFlags |= NURBS_DESC_SHRINK;
    desc->ShrinkToTrims();
}

// The boundary curves grouped into their loops, gaps bridged. Loop sizes that run past the
// curves are cut short. Descriptions that did not reach the trims are freed.
void BuildLoopTrims(kglPtrMesh<kglNCurve*>& curves, const IwTA<ULONG>& loopSizes, const IwExtent2d& domain,
                    kglLeaf* leaf, kglLKLD_NurbsSurfDesc* desc) {
    kglCurveLoops loops;
    uint32_t next = 0;
    bool made = loops.SetCount(loopSizes.GetSize(), 1);
    for (ULONG l = 0; made && l < loopSizes.GetSize(); l++)
        for (ULONG k = 0; made && k < loopSizes[l] && next < curves.GetCount(); k++) {
            std::unique_ptr<kglLKLD_NurbsCurveDesc> trim(kglNewTrimDesc(curves[next++]));
            made = trim && loops[l].Append(trim.get());
            if (made) trim.release();
        }
    if (made)
        kglBuildLoopSegments(&loops, domain.max.x - domain.min.x, domain.max.y - domain.min.y, leaf, desc);
    for (const kglFastMesh<kglLKLD_NurbsCurveDesc*>& loop : loops)
        for (kglLKLD_NurbsCurveDesc* trim : loop)
            if (desc->lkldTrims.mshpCurves.Find(trim, 0) < 0) delete trim;
}

// false when the conversion must stop; a face whose trims fail still answers true.
bool ConvertFace(IwFace* face, IwBSplineSurface* kit, kglLeaf* leaf, kglLKLD_NurbsSurf* data) {
    const IwExtent2d domain = kit->GetNaturalUVDomain();
    kglLKLD_NurbsSurfDesc* desc = NewSurfDesc(leaf, kit);
    if (!desc) return false;
    IwTA<ULONG> loopSizes;
    kglPtrMesh<kglNCurve*> curves;
    if (!kglIwFaceTrimCurves(face, loopSizes, curves)) return false;
    if (kglNCurvesOnBoxEdges(&curves, domain.min.x, domain.min.y, domain.max.x, domain.max.y)) return true;
    if (kglGetMain()->legacy)
        AppendLegacyTrims(curves, leaf, data, desc);
    else
        BuildLoopTrims(curves, loopSizes, domain, leaf, desc);
    return true;
}

}  // namespace

int kglFacesToSurfaceLeaves(const IwTA<IwFace*>& faces, kglLeaf** leaf, kglGroup* group, int clearFirst,
                            kglFastMesh<int> skip) {
    if (!faces.GetSize() || !leaf) return 0;
    kglLKLD_NurbsSurf* data = nullptr;
    if (!group) {
        if (!*leaf || !(data = SurfaceData(*leaf))) return 0;
        if (clearFirst) data->Clear();
    }
    for (ULONG i = 0; i < faces.GetSize(); i++) {
        if (i < skip.GetCount() && skip[i]) continue;
        IwBSplineSurface* kit = kglIwFaceBSplineSurface(faces[i]);
        if (!kit) return 0;
        if (group) {
            if (!(*leaf = NewSurfaceLeaf(group))) return 0;
            data = SurfaceData(*leaf);
        }
        if (!ConvertFace(faces[i], kit, *leaf, data)) return 0;
    }
    return 1;
}
