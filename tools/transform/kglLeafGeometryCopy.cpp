// Entity by entity copies through the kinds' own "new description" messages, polygon meshes
// through their merge; offsets and placement applied to each copy's points.
#include "tools/transform/kglLeafGeometryCopy.h"

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

template <class Data>
Data* DataOf(kglLeaf& leaf)
{
    return reinterpret_cast<Data*>(leaf.SendKernel(LK_MSG_GET_DATA));
}

struct CopyStep {
    kglLeaf& source;
    kglLeaf& target;
    const kglMatrix44* placement;
    bool withOffsets;
};

// Each entity of the list copied into the target, offsets added and placed; the copies in order.
template <class Desc>
bool CopyEntities(const CopyStep& step, kglPtrMesh<Desc*>& entities, kglFastMesh<Desc*>& copies)
{
    for (uint32_t i = 0; i < entities.GetCount(); i++) {
        auto* copy = reinterpret_cast<Desc*>(step.target.SendKernel(LK_MSG_NEW_DESC, entities[i]));
        if (!copy || !copies.Append(copy))
            return false;
        if (step.withOffsets)
            step.source.SendKernel(LK_MSG_ADD_DESC_OFFSETS, i, &copy->mshPoints);
        if (step.placement)
            step.placement->TransformPointsInPlace(copy->mshPoints.GetItems(), copy->mshPoints.GetCount());
    }
    return true;
}

// A join to a curve of the source points to that curve's copy; joins to curves elsewhere would
// point into another leaf's data, so they stay free as copied.
void RelinkJoins(kglLKLD_NurbsCurve& source, kglFastMesh<kglLKLD_NurbsCurveDesc*>& copies)
{
    for (uint32_t i = 0; i < copies.GetCount(); i++)
        for (int e = 0; e < 2; e++) {
            const kglLKLD_NurbsCurveJoin& join = source.mshpCurves[i]->rgJoin[e];
            const int k = join.pCurve ? source.IndexOf(join.pCurve) : -1;
            if (k >= 0 && uint32_t(k) < copies.GetCount())
                copies[i]->rgJoin[e].Set(copies[uint32_t(k)], join.nEnd, join.bMaster);
        }
}

bool CopyCurves(const CopyStep& step)
{
    auto* data = DataOf<kglLKLD_NurbsCurve>(step.source);
    if (!data)
        return true;
    kglFastMesh<kglLKLD_NurbsCurveDesc*> copies;
    if (!CopyEntities(step, data->mshpCurves, copies))
        return false;
    RelinkJoins(*data, copies);
    return true;
}

bool CopySurfaces(const CopyStep& step)
{
    auto* data = DataOf<kglLKLD_NurbsSurf>(step.source);
    kglFastMesh<kglLKLD_NurbsSurfDesc*> copies;
    return !data || CopyEntities(step, data->mshpSurfs, copies);
}

bool CopyPolyMesh(const CopyStep& step)
{
    auto* from = DataOf<kglLKLD_PolyMesh>(step.source);
    auto* to = DataOf<kglLKLD_PolyMesh>(step.target);
    return !from || !to || to->Merge(from, 0, 0, step.placement);
}

}  // namespace

bool kglAppendLeafEntities(kglLeaf& source, kglLeaf& target, const kglMatrix44* placement, bool withOffsets)
{
    const CopyStep step{source, target, placement, withOffsets};
    switch (source.kindId) {
        case kglNurbsCurveKind: return CopyCurves(step);
        case kglNurbsSurfaceKind: return CopySurfaces(step);
        case kglPolyMeshKind: return CopyPolyMesh(step);
        default: return true;
    }
}

int kglCopyLeafGeometry(kglLeaf& source, kglLeaf& target)
{
    if (kglAppendLeafEntities(source, target, nullptr, true))
        return 1;
    target.SendKernel(LK_MSG_RESET);
    return 0;
}
