// Trim curves from loops of parameter-plane curves: each loop is walked on a copy, a straight
// segment bridging every gap wider than a twentieth of the domain, every curve announced as it
// joins the trims; the trims are then joined within the largest gap that was accepted.
#include "nurbs/kglLoopSegments.h"

#include <algorithm>
#include <cmath>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// The straight segment from a to b (weights kept), made by the leaf's kernel.
kglLKLD_NurbsCurveDesc* NewSegment(kglLeaf* leaf, const kglVector4& a, const kglVector4& b) {
    auto* segment = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_CREATE_DESC, 0));
    if (!segment) return nullptr;
    const double knots[4] = {0, 0, 1, 1};
    const kglVector4 ends[2] = {a, b};
    if (!segment->mshKnots.SetFrom(knots, 4) || !segment->mshPoints.SetFrom(ends, 2) ||
        !segment->mshPointFlags.SetCount(2, 1)) {
        delete segment;
        return nullptr;
    }
    segment->nOrder = 2;
    return segment;
}

}  // namespace

int kglBuildLoopSegments(kglCurveLoops* loops, double du, double dv, kglLeaf* leaf, kglLKLD_NurbsSurfDesc* desc) {
    if (!leaf || !desc) return 0;
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data) return 0;
    if (!loops || !loops->GetCount()) return 1;
    const double tolU = du / 20, tolV = dv / 20;
    double gapU = 0, gapV = 0;
    kglLKLD_NurbsCurve& trims = desc->lkldTrims;
    for (const kglFastMesh<kglLKLD_NurbsCurveDesc*>& loop : *loops) {
        kglFastMesh<kglLKLD_NurbsCurveDesc*> work;
        if (!work.Assign(loop)) return 0;
        for (uint32_t e = 0; e < work.GetCount(); e++) {
            kglLKLD_NurbsCurveDesc* cur = work[e];
            if (!cur || !cur->mshPoints.GetCount()) continue;
            const kglLKLD_NurbsCurveDesc* next = work[e + 1 < work.GetCount() ? e + 1 : 0];
            if (next && next->mshPoints.GetCount()) {
                const kglVector4& end = cur->mshPoints[cur->mshPoints.GetCount() - 1];
                const kglVector4& start = next->mshPoints[0];
                const double gu = std::fabs(start.x - end.x), gv = std::fabs(start.y - end.y);
                if (gu > tolU || gv > tolV) {
                    // Handled as the next item, so it bridges to the old next.
                    kglLKLD_NurbsCurveDesc* segment = NewSegment(leaf, end, start);
                    if (!segment || !work.Insert(e + 1, segment)) {
                        delete segment;
                        return 0;
                    }
                } else {
                    gapU = std::max(gapU, gu);
                    gapV = std::max(gapV, gv);
                }
            }
            cur->nFlags |= NURBS_DESC_CLOSING;
            if (!trims.Append(cur)) return 0;
            leaf->Send(NODE_MSG_NOTIFY, int32_t(WORLD_EVENT_ENTITY_ADDED), leaf, cur, data->GetEntityIndex(cur));
        }
    }
    trims.FindJoins2D(std::max(1.1 * gapU, 1e-10), std::max(1.1 * gapV, 1e-10));
    desc->nFlags |= NURBS_DESC_SHRINK;
    desc->ShrinkToTrims();
    return 1;
}
