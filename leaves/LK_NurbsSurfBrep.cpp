// Kit B-reps of the NURBS surface kernel: the surfaces made into faces (sewn or not), the cached
// B-rep handed out as copies or merged into another (moved by a matrix when given), and the
// surfaces rebuilt from the faces of a B-rep.
#include <memory>
#include <new>
#include <stdexcept>

#include "core/kglMatrix44.h"
#include "kits/gs/IwBrep.h"
#include "nurbs/kglFacesToSurfaceLeaves.h"
#include "nurbs/kglSurfacesToIwBrep.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/kglNurbsKernel.h"

namespace {

// Below this the surfaces are made into faces without sewing.
constexpr double kNoSewing = 0;

double DocumentTolerance()
{
    kglMain* main = kglGetMain();
    return main ? main->GetTolerance() : 0.001;
}

bool Legacy()
{
    kglMain* main = kglGetMain();
    return main && main->legacy;
}

IwBrep* CopyOf(const IwBrep& brep)
{
    try {
        return new IwBrep(brep);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Moves the B-rep by m: into the frame of m's translation and first two axes, scaled by the
// length of the first.
IwStatus TransformBrep(IwBrep& brep, const kglMatrix44& m)
{
    const IwVector3d x{m.m[0], m.m[1], m.m[2]};
    IwAxis2Placement placement;
    const IwStatus status = placement.SetCanonical({m.m[12], m.m[13], m.m[14]}, x, {m.m[4], m.m[5], m.m[6]});
    if (status != IW_SUCCESS)
        return status;
    const double s = x.Length();
    const IwVector3d scale{s, s, s};
    return brep.Transform(placement, &scale);
}

// A copy of the B-rep, moved by m when given; null when it cannot be made or moved.
IwBrep* MovedCopy(const IwBrep& brep, const kglMatrix44* m)
{
    std::unique_ptr<IwBrep> copy(CopyOf(brep));
    if (!copy || (m && TransformBrep(*copy, *m) != IW_SUCCESS))
        return nullptr;
    return copy.release();
}

// A leaf of the surface kind with no world, to build surfaces aside in.
struct ScratchLeaf {
    ScratchLeaf() : leaf(kglNewLeafByKind(1)) {}
    ~ScratchLeaf()
    {
        if (leaf)
            leaf->Delete();
    }
    kglLKLD_NurbsSurf* Data() const
    {
        return leaf ? reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    }
    kglLeaf* leaf;
};

}  // namespace

IwBrep* LK_NurbsSurf::MakeIwBrep(const kglMatrix44* m, const double* tolerance, int sew)
{
    auto& surfs = lkldData.mshpSurfs;
    if (!surfs.GetCount())
        return nullptr;
    auto brep = std::unique_ptr<IwBrep>(new (std::nothrow) IwBrep(iwContext()));
    if (!brep)
        return nullptr;
    if (Legacy())
        brep->SetTolerance(DocumentTolerance());
    const double t = tolerance ? *tolerance : 5 * DocumentTolerance();
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> moved;
    for (uint32_t i = 0; i < surfs.GetCount(); i++) {
        auto* copy = new (std::nothrow) kglLKLD_NurbsSurfDesc;
        if (!copy || !moved.Append(copy)) {
            delete copy;
            return nullptr;
        }
        const kglFastMesh<kglVector4>* offsets = i < lkldData.smshOffsets.GetCount() ? &lkldData.smshOffsets[i] : nullptr;
        if (!copy->Copy(*surfs[i], offsets))
            return nullptr;
        if (m)
            m->TransformPointsInPlace(copy->mshPoints.GetItems(), copy->mshPoints.GetCount());
    }
    if (!kglSurfacesToIwBrep(&moved, sew ? t : kNoSewing, brep.get(), 0))
        return nullptr;
    return brep.release();
}

intptr_t LK_NurbsSurf::GetIwBrep(const kglMatrix44* m)
{
    if (!lkldData.pIwBrep)
        lkldData.pIwBrep = MakeIwBrep(nullptr, nullptr, 0);
    return lkldData.pIwBrep ? kglMsgArg(MovedCopy(*static_cast<IwBrep*>(lkldData.pIwBrep), m)) : 0;
}

intptr_t LK_NurbsSurf::MergeIwBrep(const kglMatrix44* m, IwBrep* target)
{
    if (!lkldData.pIwBrep)
        lkldData.pIwBrep = MakeIwBrep(nullptr, nullptr, 0);
    if (!lkldData.pIwBrep)
        return 0;
    if (target) {
        // Only the leaf's faces are moved: what the target held before stays where it was.
        const auto* cached = static_cast<const IwBrep*>(lkldData.pIwBrep);
        std::unique_ptr<IwBrep> moved(m ? MovedCopy(*cached, m) : nullptr);
        target->MergeBrep(m ? moved.get() : cached, 0);
    }
    return 1;
}

intptr_t LK_NurbsSurf::SetFromIwBrep(const IwBrep* brep)
{
    if (!pLeaf || !brep)
        return 0;
    IwTA<IwFace*> faces;
    brep->GetAll(faces);
    if (!faces.GetSize())
        return 0;
    // The faces become surfaces of a leaf aside; this leaf's surfaces give way only when every
    // face has come through, so a failure leaves them as they were.
    ScratchLeaf aside;
    kglLKLD_NurbsSurf* built = aside.Data();
    if (!built || !kglFacesToSurfaceLeaves(faces, &aside.leaf, nullptr, 1, {}))
        return 0;
    for (ULONG i = 0; i < faces.GetSize(); i++) {
        double e[6];
        if (faces[i]->CreateTrimCurves(1, nullptr, nullptr, e[0], e[1], e[2], e[3], e[4], e[5]) != IW_SUCCESS)
            return 0;
    }
    IwBrep* copy = CopyOf(*brep);
    if (!copy)
        return 0;
    Proc(LK_MSG_RESET, 0, 0);
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> swap(std::move(built->mshpSurfs));
    built->mshpSurfs = std::move(lkldData.mshpSurfs);
    lkldData.mshpSurfs = std::move(swap);
    for (uint32_t i = 0; i < lkldData.mshpSurfs.GetCount(); i++)
        for (uint32_t j = 0; j < lkldData.mshpSurfs[i]->mshPointFlags.GetCount(); j++)
            lkldData.mshpSurfs[i]->mshPointFlags[j] = 0;
    Proc(LK_MSG_INSERTED, 0, 0);
    pLeaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    delete lkldData.pIwBrep;
    lkldData.pIwBrep = copy;
    return 1;
}
