// Combining NURBS leaves: each source entity becomes an entity of the result, with its trims,
// carried into the result's frame; curve joins inside one source are pointed at the copies.
#include "tools/transform/kglCombineLeaves.h"

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

constexpr int kCurveKind = 0;
constexpr int kSurfaceKind = 1;

template <class Data>
Data* DataOf(kglLeaf* leaf)
{
    return reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

void Place(kglFastMesh<kglVector4>& points, const kglMatrix44& placement)
{
    placement.TransformPointsInPlace(points.GetItems(), points.GetCount());
}

// The copies' joins follow the source's joins that stay inside the source leaf.
void CarryJoins(const kglLKLD_NurbsCurve& source, kglLKLD_NurbsCurve& result, uint32_t first)
{
    for (uint32_t j = 0; j < source.mshpCurves.GetCount(); j++)
        for (int end = 0; end < 2; end++) {
            const kglLKLD_NurbsCurveJoin& join = source.mshpCurves[j]->rgJoin[end];
            const int k = join.pCurve ? source.IndexOf(join.pCurve) : -1;
            if (k >= 0)
                result.mshpCurves[first + j]->rgJoin[end].Set(result.mshpCurves[first + uint32_t(k)], join.nEnd,
                                                             join.bMaster);
        }
}

int AppendCurves(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    auto* from = DataOf<kglLKLD_NurbsCurve>(source);
    auto* into = DataOf<kglLKLD_NurbsCurve>(result);
    if (!from || !into)
        return 0;
    const uint32_t first = into->mshpCurves.GetCount();
    for (kglLKLD_NurbsCurveDesc* curve : from->mshpCurves) {
        auto* copy = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(result->SendKernel(LK_MSG_NEW_DESC, curve));
        if (!copy) {
            result->SendKernel(LK_MSG_RESET);
            return 0;
        }
        Place(copy->mshPoints, placement);
    }
    CarryJoins(*from, *into, first);
    return 1;
}

int AppendSurfaces(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    auto* from = DataOf<kglLKLD_NurbsSurf>(source);
    if (!from)
        return 0;
    for (kglLKLD_NurbsSurfDesc* surface : from->mshpSurfs) {
        auto* copy = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(result->SendKernel(LK_MSG_NEW_DESC, surface));
        if (!copy)
            return 0;
        Place(copy->mshPoints, placement);
    }
    return 1;
}

}  // namespace

bool kglIsCombinableKind(int kind)
{
    return kind == kCurveKind || kind == kSurfaceKind;
}

int kglAppendCombined(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    if (!result || !source || result->kindId != source->kindId)
        return 0;
    switch (source->kindId) {
        case kCurveKind: return AppendCurves(result, source, placement);
        case kSurfaceKind: return AppendSurfaces(result, source, placement);
        default: return 0;
    }
}
