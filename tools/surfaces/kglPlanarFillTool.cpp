// The planar fills' shared recompute: the outline points, the plane and its frame, the trims
// flattened into it and mapped into the patch's parameter square, the patch, and the straight
// trims that close open outlines.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/kglMatrix44.h"
#include "nurbs/kglGeomUtil.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglHistory.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglNode.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/MT_FillPath.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

constexpr uint32_t kFillCurvesText = 15622, kFillCurvesPrompt = 15623;
// The trims fill the middle of the parameter square; the patch reaches an eighth of the
// outline's extent beyond it.
constexpr double kFillTrimMargin = 0.1, kFillPatchMargin = 0.125;
// Below kFillShortest in width or height, the outline is too thin to span a patch.
constexpr double kFillDegenerate = 1e-6, kFillJoinTolerance = 0.001, kFillShortest = 1e-7;
constexpr int32_t kFillEntityAdded = 2;

// Lets only curve-tool curves be picked as inputs.
kglLeafFilter fillCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

// The curve leaves of the list with their curve data.
template <class Fn>
void ForEachOutline(const kglFastMesh<kglNode*>& list, Fn&& fn)
{
    for (kglNode* node : list) {
        // Nodes that are not leaves, leaves of another kind, and leaves without kernel data are
        // skipped.
        auto* leaf = dynamic_cast<kglLeaf*>(node);
        auto* curves = leaf && leaf->kindId == kglCurveToolCurveKind
                           ? reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA))
                           : nullptr;
        if (curves)
            fn(*leaf, *curves);
    }
}

// Two axes of the plane from its normal, leaning on the coordinate axis the normal is least
// along.
void FillAxes(const kglVector4& n, kglVector4& x, kglVector4& y)
{
    // The lean is never the single axis on which |n| is strictly largest. So it is never parallel
    // to a nonzero n, and lean × n cannot vanish.
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    kglVector4 lean{0, 1, 0};
    if (ay < ax)
        lean = az < ax ? kglVector4{0, 0, 1} : kglVector4{0, 1, 0};
    else if (ay > az)
        lean = {1, 0, 0};
    // x and y are both perpendicular to n, and (x, y, n) is right-handed. They are unit length
    // only if n is.
    x = kglVec3Cross(lean, n);
    y = kglVec3Cross(n, x);
}

// The trim appended to the surface and announced to the leaf.
void AddFillTrim(kglLeaf& leaf, kglLKLD_NurbsSurf& data, kglLKLD_NurbsSurfDesc& surface,
                 std::unique_ptr<kglLKLD_NurbsCurveDesc> trim)
{
    kglLKLD_NurbsCurveDesc* added = trim.get();
    // On a failed append the unique_ptr still owns the trim and frees it. Ownership passes to the
    // trim list only after it holds the pointer.
    if (!surface.lkldTrims.Append(added))
        return;
    trim.release();
    // The entity index is looked up after the append, so it names the new trim.
    leaf.Send(NODE_MSG_NOTIFY, kFillEntityAdded, &leaf, added, data.GetEntityIndex(added));
}

// A copy of the curve as a trim in the plane frame: a periodic curve written out open over its
// domain, the points carried by m and flattened. Null when a list cannot be sized.
std::unique_ptr<kglLKLD_NurbsCurveDesc> FlatTrim(kglLKLD_NurbsCurveDesc& curve, const kglMatrix44& m)
{
    auto trim = std::make_unique<kglLKLD_NurbsCurveDesc>();
    if (!trim->Copy(&curve))
        return nullptr;
    // A periodic record is rebuilt in its closed form, then cut back to one open pass over its
    // domain. This lets the trim list hold it as an ordinary closing curve.
    if (curve.nFlags & NURBS_DESC_PERIODIC) {
        kglNURBS open;
        double t0 = 0, t1 = 0;
        if (!open.SetFromCurveDesc(&curve, 0) || !open.MakePeriodic(0))
            return nullptr;
        open.GetUDomain(&t0, &t1);
        open.ExtractDomain(t0, t1, 0, 0);
        if (!trim->mshPoints.Assign(*open.GetPoints()) || !trim->mshKnots.Assign(*open.GetUKnots()))
            return nullptr;
        trim->nOrder = int32_t(open.GetUOrder());
    }
    trim->nFlags = (curve.nFlags & ~NURBS_DESC_PERIODIC) | NURBS_DESC_CLOSING;
    // Fresh point flags, one per point, since a periodic rewrite can change the point count.
    if (!trim->mshPointFlags.SetCount(trim->mshPoints.GetCount(), 1))
        return nullptr;
    m.TransformPointsInPlace(trim->mshPoints.GetItems(), trim->mshPoints.GetCount());
    // Dropping z projects the curve onto the plane frame's XY plane, along the normal.
    for (kglVector4& p : trim->mshPoints)
        p.z = 0;
    return trim;
}

}  // namespace

bool kglLeastSquaresNormal(const std::vector<kglVector4>& points, kglVector4& normal, double& d)
{
    double a = 0, b = 0, c = 0;
    // The fit takes the last index, not the count. A nonzero low word of its result counts as
    // failure.
    if (points.empty() || (kgl_G_lsqpln(points.data(), int(points.size()) - 1, &a, &b, &c, &d) & 0xffff) != 0)
        return false;
    normal = {a, b, c};
    return true;
}

kglPlanarFillTool::kglPlanarFillTool(const kglSurfaceListToolClass& cls) : kglSurfaceListTool(cls, params, PARAM_COUNT)
{
    // The curves parameter is an array of picked objects, collected into list.
    kglSetObjectParam(params[CURVES], kFillCurvesText, 0, fillCurveKinds);
    params[CURVES].prompt = kglLoadString(kFillCurvesPrompt);
    params[CURVES].isArray = 1;
    params[CURVES].value = &list;
}

// Returns 0 only when server, result leaf or kernel data is missing; every other outcome returns
// 1, including an empty fill.
intptr_t kglPlanarFillTool::Recompute(uint32_t message, int index)
{
    if (!server || !resultLeaf || !data)
        return 0;
    if (!TakeInputs(index))
        return 1;
    PlaceLikeFirst();
    EmptyLeaf();
    if (list.GetCount() == 0)
        return 1;
    auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!surface)
        return 1;
    // Every control point of every outline, in world coordinates, to fit the plane through.
    std::vector<kglVector4> points;
    ForEachOutline(list, [&](kglLeaf& leaf, kglLKLD_NurbsCurve& curves) {
        kglMatrix44 global;
        leaf.GetGlobalMatrix(&global, 0);
        for (kglLKLD_NurbsCurveDesc* curve : curves.mshpCurves)
            for (kglVector4 p : curve->mshPoints) {
                global.TransformPointsInPlace(&p, 1);
                points.push_back(p);
            }
    });
    kglVector4 normal = points.size() < 3 ? kglVector4{0, 0, 1} : PlaneNormal(points);
    // The frame's origin is the first outline point; axes[1] and axes[2] start at zero until
    // FillAxes sets them.
    kglVector4 axes[3] = {points.empty() ? kglVector4{0, 0, 0} : points[0]};
    FillAxes(normal, axes[1], axes[2]);
    kglMatrix44 toLocal;
    resultLeaf->GetGlobalMatrix(&toLocal, 0);
    toLocal.InvertInPlace();
    // Into the result leaf's local space: the origin moves as a point, the two axes as vectors,
    // without translation.
    toLocal.TransformPointsInPlace(&axes[0], 1);
    toLocal.TransformVectorsInPlace(&axes[1], 2);
    kglMatrix44 frame;
    frame.MultiplyFrame(axes[0], axes[1], axes[2]);
    const kglMatrix44 kept = resultLeaf->matrix;
    // This must come before Fill, which reads the leaf's global matrix. Fill then sees the plane
    // frame, whose z is the normal.
    resultLeaf->matrix.PreMultiply(frame);
    if (!Fill(*surface)) {
        // A failed fill restores the matrix, so the leaf is not left tilted.
        resultLeaf->matrix = kept;
        EmptyLeaf();
        return 1;
    }
    // Here the frame is baked into the patch points and the leaf keeps its old matrix. The result
    // is the same surface in world space.
    if (KeepsCurveFrame()) {
        frame.TransformPointsInPlace(surface->mshPoints.GetItems(), surface->mshPoints.GetCount());
        resultLeaf->matrix = kept;
        CloseOpenLoops(*surface);
    }
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    kglPropagateUpdate(resultLeaf, message);
    return 1;
}

bool kglPlanarFillTool::Fill(kglLKLD_NurbsSurfDesc& surface)
{
    kglMatrix44 toPlane;
    resultLeaf->GetGlobalMatrix(&toPlane, 0);
    toPlane.InvertInPlace();
    // The model tolerance decides which curve ends BuildChains links into one chain.
    const double tolerance = kglGetMain()->GetTolerance();
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ForEachOutline(list, [&](kglLeaf& leaf, kglLKLD_NurbsCurve& source) {
        kglMatrix44 m = toPlane;
        kglMatrix44 global;
        leaf.GetGlobalMatrix(&global, 0);
        m.PreMultiply(global);
        kglLKLD_NurbsCurve curves;
        if (!curves.Copy(&source))
            return;
        curves.BuildChains(tolerance, 0, 1, nullptr);
        for (kglLKLD_NurbsCurveDesc* curve : curves.mshpCurves) {
            // Curves of fewer than two points, or degenerate within 1e-6, give no trim.
            if (curve->mshPoints.GetCount() < 2 || curve->IsDegenerate(kFillDegenerate))
                continue;
            auto trim = FlatTrim(*curve, m);
            if (!trim)
                continue;
            for (const kglVector4& p : trim->mshPoints) {
                // The first point seeds the box, so the box does not grow from a zero origin.
                if (!any)
                    x0 = x1 = p.x, y0 = y1 = p.y;
                any = true;
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            AddFillTrim(*resultLeaf, *data, surface, std::move(trim));
        }
    });
    const double w = x1 - x0, h = y1 - y0;
    // The negated comparisons also reject NaN extents.
    if (!any || !(w > kFillShortest) || !(h > kFillShortest))
        return false;
    // Trims are scaled into [0.1, 0.9] of the unit square. For x0 = 0 and w = 10, a point at x = 5
    // maps to 0.8 · 5 / 10 + 0.1 = 0.5.
    const double span = 1 - 2 * kFillTrimMargin;
    for (kglLKLD_NurbsCurveDesc* trim : surface.lkldTrims.mshpCurves)
        for (kglVector4& p : trim->mshPoints)
            p = {span * (p.x - x0) / w + kFillTrimMargin, span * (p.y - y0) / h + kFillTrimMargin, 0, p.w};
    // The patch grows by 0.125 w on each side, to a width of 1.25 w. An outline edge then sits
    // 0.125 / 1.25 = 0.1 of the way across, matching the trim margin.
    x0 -= kFillPatchMargin * w, x1 += kFillPatchMargin * w;
    y0 -= kFillPatchMargin * h, y1 += kFillPatchMargin * h;
    // Corners in row order, x varying fastest: a 2 × 2 net.
    const kglVector4 corners[4] = {{x0, y0, 0, 1}, {x1, y0, 0, 1}, {x0, y1, 0, 1}, {x1, y1, 0, 1}};
    if (!surface.mshPoints.SetFrom(corners, 4) || !kglSetClampedNet(surface, 2, 2, 2, 2))
        return false;
    // Joins are found after the rescale, so the 0.001 tolerance is in square units, not model
    // units.
    surface.lkldTrims.FindJoins(kFillJoinTolerance, 0);
    return true;
}

void kglPlanarFillTool::CloseOpenLoops(kglLKLD_NurbsSurfDesc& surface)
{
    kglLKLD_NurbsCurve& trims = surface.lkldTrims;
    kglLKLD_NurbsCurveLoops loops;
    if (!trims.BuildLoops(&loops, 0))
        return;
    static const double lineKnots[4] = {0, 0, 1, 1};
    for (uint32_t loop = 0; loop < loops.mshLoopSizes.GetCount(); loop++) {
        // Closed and empty loops need no closing line.
        if (loops.mshLoopClosed[loop] || loops.mshLoopSizes[loop] == 0)
            continue;
        const uint32_t first = loops.LoopStart(loop), last = first + loops.mshLoopSizes[loop] - 1;
        kglLKLD_NurbsCurveDesc* head = trims.GetDesc(int(loops.mshLoopCurves[first]));
        kglLKLD_NurbsCurveDesc* tail = trims.GetDesc(int(loops.mshLoopCurves[last]));
        // A reversed curve is walked from its end 1. So the head's free end is its end 1 when
        // reversed, and the tail's is its end 0.
        const int headEnd = loops.mshLoopReversed[first] ? 1 : 0;
        const int tailEnd = loops.mshLoopReversed[last] ? 0 : 1;
        auto closing = std::make_unique<kglLKLD_NurbsCurveDesc>();
        const kglVector4 ends[2] = {tail->EndPoint(tailEnd), head->EndPoint(headEnd)};
        // If a list cannot be sized, that loop stays open and the unique_ptr frees the line.
        if (!closing->mshPoints.SetFrom(ends, 2) || !closing->mshKnots.SetFrom(lineKnots, 4) ||
            !closing->mshPointFlags.SetCount(2, 1))
            continue;
        closing->nOrder = 2;
        closing->nFlags = NURBS_DESC_CLOSING;
        // The line's start joins the tail and its end joins the head, both ways. The loop then
        // reads as closed when it is rebuilt.
        closing->rgJoin[0].Set(tail, tailEnd, 1);
        closing->rgJoin[1].Set(head, headEnd, 1);
        tail->rgJoin[tailEnd].Set(closing.get(), 0, 0);
        head->rgJoin[headEnd].Set(closing.get(), 1, 0);
        AddFillTrim(*resultLeaf, *data, surface, std::move(closing));
    }
}
