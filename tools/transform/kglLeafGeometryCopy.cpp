// Entity by entity copies through the kinds' own "new description" messages, then the offsets
// that point editing keeps on the source added to each copy's points.
#include "tools/transform/kglLeafGeometryCopy.h"

#include "core/kglFastMesh.h"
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

// Each entity of the list copied into the target, offsets added; the copies in order.
template <class Desc>
bool CopyEntities(kglLeaf& source, kglLeaf& target, kglPtrMesh<Desc*>& entities, kglFastMesh<Desc*>& copies)
{
    for (uint32_t i = 0; i < entities.GetCount(); i++) {
        auto* copy = reinterpret_cast<Desc*>(target.SendKernel(LK_MSG_NEW_DESC, entities[i]));
        if (!copy || !copies.Append(copy)) {
            target.SendKernel(LK_MSG_RESET);
            return false;
        }
        source.SendKernel(LK_MSG_ADD_DESC_OFFSETS, i, &copy->mshPoints);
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

int CopyCurves(kglLeaf& source, kglLeaf& target)
{
    auto* data = DataOf<kglLKLD_NurbsCurve>(source);
    if (!data)
        return 1;
    kglFastMesh<kglLKLD_NurbsCurveDesc*> copies;
    if (!CopyEntities(source, target, data->mshpCurves, copies))
        return 0;
    RelinkJoins(*data, copies);
    return 1;
}

int CopySurfaces(kglLeaf& source, kglLeaf& target)
{
    auto* data = DataOf<kglLKLD_NurbsSurf>(source);
    kglFastMesh<kglLKLD_NurbsSurfDesc*> copies;
    return !data || CopyEntities(source, target, data->mshpSurfs, copies) ? 1 : 0;
}

int CopyPolyMesh(kglLeaf& source, kglLeaf& target)
{
    auto* from = DataOf<kglLKLD_PolyMesh>(source);
    auto* to = DataOf<kglLKLD_PolyMesh>(target);
    if (!from || !to)
        return 1;
    if (to->Merge(from, 0, 0, nullptr))
        return 1;
    target.SendKernel(LK_MSG_RESET);
    return 0;
}

}  // namespace

int kglCopyLeafGeometry(kglLeaf& source, kglLeaf& target)
{
    switch (source.kindId) {
        case kglNurbsCurveKind: return CopyCurves(source, target);
        case kglNurbsSurfaceKind: return CopySurfaces(source, target);
        case kglPolyMeshKind: return CopyPolyMesh(source, target);
        default: return 1;
    }
}
