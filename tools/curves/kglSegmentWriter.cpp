// The segment writer shared by the segment tools.
#include "tools/curves/kglSegmentWriter.h"

#include <algorithm>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/curves/kglCurveTool.h"

bool kglWriteSegment(kglLKLD_NurbsCurveDesc& curve, const kglVector4& a, const kglVector4& b)
{
    // Two control points of order 2 need 2 + 2 = 4 knots, clamped at both ends.
    static constexpr double knots[4] = {0, 0, 1, 1};
    const bool finite = kglFinite3(a) && kglFinite3(b) && std::isfinite(a.w) && std::isfinite(b.w);
    // Both lists are sized and the point flags cleared before any point is written, so any failure
    // ends with a cleared curve rather than half a segment.
    if (!finite || !curve.mshPoints.SetCount(2, 0) || !curve.mshKnots.SetCount(4, 0) ||
        !kglClearPointFlags(curve)) {
        curve.Clear();
        return false;
    }
    curve.mshPoints[0] = a;
    curve.mshPoints[1] = b;
    std::copy(knots, knots + 4, curve.mshKnots.begin());
    curve.nOrder = 2;
    return true;
}

kglLKLD_NurbsCurveDesc* kglAppendSegment(kglLeaf& leaf, const kglVector4& a, const kglVector4& b)
{
    // The kernel makes the curve inside the leaf's data; a write failure hands it back through
    // LK_MSG_REMOVE_DESC, so the leaf never keeps an empty curve.
    auto* made = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf.SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!made)
        return nullptr;
    if (!kglWriteSegment(*made, a, b)) {
        leaf.SendKernel(LK_MSG_REMOVE_DESC, made);
        return nullptr;
    }
    return made;
}
