// The first span of a curve leaf's curve, read with its pending offsets.
#include "leaves/kglLeafSegment.h"

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"

namespace {

constexpr int32_t kCurveKind = 0;

}  // namespace

int kglGetLeafSegment(kglVector4* a, kglLeaf* leaf, int curve, kglNode* target, kglVector4* b)
{
    *a = *b = {0, 0, 0, 1};
    // Only leaves of kind 0 qualify. A null leaf also returns 0, with both outputs already reset.
    if (!leaf || leaf->kindId != kCurveKind)
        return 0;
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_GET_DESC, curve));
    if (!desc || desc->mshPoints.GetCount() < 2)
        return 0;
    kglVector4 ends[2];
    for (int i = 0; i < 2; i++) {
        // The offset starts at zero, so a point whose offset the kernel leaves untouched stays
        // where it is.
        kglPointOffset offset{curve, i, {0, 0, 0, 0}};
        leaf->SendKernel(LK_MSG_GET_OFFSET, &offset);
        const kglVector4& p = desc->mshPoints[uint32_t(i)];
        ends[i] = {p.x + offset.vOffset.x, p.y + offset.vOffset.y, p.z + offset.vOffset.z, 1};
    }
    if (target) {
        kglMatrix44 global, targetGlobal, toTarget;
        leaf->GetGlobalMatrix(&global, 0);
        target->GetGlobalMatrix(&targetGlobal, 0);
        // Each end goes to global space by the leaf's matrix, then into the target's frame by the
        // inverse of the target's global matrix.
        targetGlobal.Invert(toTarget);
        global.TransformPointsInPlace(ends, 2);
        toTarget.TransformPointsInPlace(ends, 2);
    }
    *b = ends[0];
    *a = ends[1];
    return 1;
}
