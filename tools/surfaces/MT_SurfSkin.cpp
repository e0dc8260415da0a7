// The first skin tools: the sections' curves as chains put end to end, the surfaces segment by
// segment, and the section flags a pick sets.
#include "tools/surfaces/MT_SurfSkin.h"

#include <utility>

#include "core/kglMatrix44.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglHistory.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

constexpr uint32_t kFirstSkinPrompt = 15518;
// The two classes differ only in their tool id.
const kglSurfaceListToolClass firstSkinClass = {MT_SurfSkin::kToolId, 15513, "icoSurfSkin", true, false, 2};
const kglSurfaceListToolClass secondSkinClass = {MT_SurfSkin_463::kToolId, 15513, "icoSurfSkin", true, false, 2};

kglVector4 ChainStart(kglNURBS& c)
{
    // First and last control points, so each curve needs at least one.
    return c.GetPoints()->GetItems()[0];
}
kglVector4 ChainEnd(kglNURBS& c)
{
    return c.GetPoints()->GetItems()[c.GetNumU() - 1];
}

// Puts the curves end to end: each curve is followed by the first later one that meets it
// (turned when needed), found at its end, or at its start and then put in front of it.
void OrderSkinChain(kglSafeMesh<kglNURBS>& chain, double tolerance)
{
    // Squared distances are compared against the squared tolerance. For example, a tolerance of
    // 0.01 means closer than 1e-4.
    const double e = tolerance * tolerance;
    const uint32_t k = chain.GetCount();
    // Greedy: position m takes the first later curve that touches it. A curve touching none leaves
    // m as it is, and the next position is tried.
    for (uint32_t m = 0; m + 1 < k; m++) {
        for (uint32_t j = m + 1; j < k; j++) {
            kglNURBS& l = chain[m];
            kglNURBS& u = chain[j];
            const bool endStart = ChainEnd(l).DistanceSquared(ChainStart(u)) < e;
            const bool endEnd = !endStart && ChainEnd(l).DistanceSquared(ChainEnd(u)) < e;
            // The tests are tried in a fixed priority (end to start, end to end, start to start,
            // start to end), so exactly one is true on a match.
            const bool startStart = !endStart && !endEnd && ChainStart(l).DistanceSquared(ChainStart(u)) < e;
            const bool startEnd = !endStart && !endEnd && !startStart && ChainStart(l).DistanceSquared(ChainEnd(u)) < e;
            if (!endStart && !endEnd && !startStart && !startEnd)
                continue;
            // A curve met end to end or start to start is reversed, so it then runs on from, or
            // into, the current one.
            if (endEnd || startStart)
                u.Reverse(0);
            if (j != m + 1)
                std::swap(chain[m + 1], chain[j]);
            // A meeting at the current curve's start puts the found curve ahead of it. For
            // example, with A and B whose starts touch, B is reversed and the chain becomes B, A,
            // with B's end on A's start.
            if (startStart || startEnd)
                std::swap(chain[m], chain[m + 1]);
            break;
        }
    }
}

// The section's valid curves as the leaf reports them, carried into the result's frame; rational
// curves approximated. False when an approximation fails.
bool SkinSectionChain(kglLeaf& section, unsigned char flags, const kglMatrix44& toResult, kglSafeMesh<kglNURBS>& chain,
                  double tolerance)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(section.SendKernel(LK_MSG_GET_DATA));
    kglMatrix44 m = toResult;
    kglMatrix44 global;
    section.GetGlobalMatrix(&global, 0);
    // A single matrix is built that carries the section's own points into the result leaf's frame.
    m.PreMultiply(global);
    for (uint32_t i = 0; data && i < data->mshpCurves.GetCount(); i++) {
        const kglLKLD_NurbsCurveDesc& desc = *data->GetDesc(int(i));
        kglNURBS curve;
        if (!kglLeafCurveRecord(section, desc, i, curve))
            continue;
        const bool periodic = (desc.nFlags & NURBS_DESC_PERIODIC) != 0;
        kglNCurve form;
        form.SetFromArrays(curve.GetPoints(), curve.GetUKnots(), curve.GetUOrder(), periodic);
        const bool rational = form.IsRational();
        // A rational curve that cannot be approximated fails the whole section, which makes
        // Recompute empty the result.
        if (rational && !form.Approximate(tolerance))
            return false;
        if (rational || periodic)
            form.ToNURBS(&curve);
        m.TransformPointsInPlace(curve.GetPoints()->GetItems(), curve.GetPoints()->GetCount());
        // With CURVES_REVERSED each curve is put in front, so curves a, b, c come out as c, b, a.
        const uint32_t at = flags & MT_SurfSkin::CURVES_REVERSED ? 0 : chain.GetCount();
        if (!chain.Insert(at, curve))
            return false;
    }
    // A section with no usable curves is not an error. The caller drops it.
    if (chain.GetCount() == 0)
        return true;
    // The first curve is reversed before ordering, so the chain is grown from its other end.
    if (flags & MT_SurfSkin::FIRST_REVERSED)
        chain[0].Reverse(0);
    OrderSkinChain(chain, tolerance);
    return true;
}

}  // namespace

MT_SurfSkin::MT_SurfSkin() : MT_SurfSkin(firstSkinClass) {}

MT_SurfSkin::MT_SurfSkin(const kglSurfaceListToolClass& cls) : kglSkinTool(cls, 3, kFirstSkinPrompt, false) {}

MT_SurfSkin_463::MT_SurfSkin_463() : MT_SurfSkin(secondSkinClass) {}

intptr_t MT_SurfSkin::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message == MT_MSG_OBJECT_PICKED) {
        if (auto* pick = reinterpret_cast<const kglMTPickRecord*>(a))
            Picked(*pick);
        // Picks are taken here and not passed to the base class.
        return 0;
    }
    return kglSkinTool::Answer(message, a, b);
}

intptr_t MT_SurfSkin::Recompute(uint32_t message, int index)
{
    // 0 is returned when something needed is missing or a chain or description cannot be made. 1
    // is returned when there is simply nothing to build.
    if (!server || !resultLeaf || !data)
        return 0;
    if (!Prepare(index))
        return 1;
    ShowCrossOrder();
    if (list.GetCount() < 2) {
        EmptyLeaf();
        return 1;
    }
    const double tolerance = kglGetMain()->GetTolerance();
    kglMatrix44 toResult;
    resultLeaf->GetGlobalMatrix(&toResult, 0);
    toResult.InvertInPlace();
    kglSafeMesh<kglSafeMesh<kglNURBS>> chains;
    // Non-curve nodes are skipped. A section's flags are read at the count of chains built so far.
    for (kglNode* node : list) {
        auto* section = dynamic_cast<kglLeaf*>(node);
        if (!section || section->kindId != kglCurveToolCurveKind)
            continue;
        const uint32_t c = chains.GetCount();
        if (!chains.Grow(1) ||
            !SkinSectionChain(*section, c < marks.GetCount() ? marks[c] : 0, toResult, chains[c], tolerance)) {
            EmptyLeaf();
            return 0;
        }
        if (chains[c].GetCount() == 0)
            chains.SetCount(c, 0);
    }
    const uint32_t n = chains.GetCount();
    if (n < 2 || !kglNurbsUnifyChainParams(chains.GetItems(), n)) {
        EmptyLeaf();
        return 1;
    }
    const uint32_t segments = chains[0].GetCount();
    // Existing descriptions are overwritten when their count already matches the segments.
    // Otherwise the leaf is refilled with one fresh description per segment.
    if (data->mshpSurfs.GetCount() != segments) {
        EmptyLeaf();
        for (uint32_t s = 0; s < segments; s++)
            if (!resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr)) {
                EmptyLeaf();
                return 0;
            }
    }
    for (uint32_t s = 0; s < segments; s++) {
        // The s-th curve of every chain, in section order, makes up one segment's skin.
        kglSafeMesh<kglNURBS> across;
        for (uint32_t c = 0; c < n; c++)
            if (!across.Append(chains[c][s])) {
                EmptyLeaf();
                return 0;
            }
        if (!SkinSegment(*data->mshpSurfs[s], across.GetItems(), n)) {
            EmptyLeaf();
            return 1;
        }
    }
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    kglPropagateUpdate(resultLeaf, message);
    return 1;
}

void MT_SurfSkin::Picked(const kglMTPickRecord& pick)
{
    auto* leaf = dynamic_cast<kglLeaf*>(pick.node);
    // A pick counts only with a list position, a point and a curve leaf.
    if (pick.listIndex < 0 || !pick.point || !leaf || leaf->kindId != kglCurveToolCurveKind)
        return;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    const uint32_t count = data ? data->mshpCurves.GetCount() : 0;
    const uint32_t item = uint32_t(pick.listIndex);
    if (count == 0 || item >= marks.GetCount())
        return;
    kglLKLD_NurbsCurveDesc* f = data->GetDesc(0);
    kglLKLD_NurbsCurveDesc* g = data->GetDesc(int(count - 1));
    // Both end curves need control points for their end points to be measured.
    if (f->mshPoints.GetCount() == 0 || g->mshPoints.GetCount() == 0)
        return;
    kglMatrix44 global;
    leaf->GetGlobalMatrix(&global, 0);
    auto distance = [&](kglLKLD_NurbsCurveDesc* curve, int end) {
        kglVector4 p = curve->EndPoint(end);
        global.TransformPointsInPlace(&p, 1);
        // Distances are measured in world terms, since the pick point is compared with transformed
        // end points.
        return p.Distance(*pick.point);
    };
    if (f == g) {
        // With one curve, only the first-curve flag can be set. A pick nearer its start leaves the
        // flags unchanged.
        if (distance(f, 1) < distance(f, 0))
            marks[item] = FIRST_REVERSED;
        return;
    }
    double b = distance(f, 0);
    if (distance(f, 1) < b) {
        b = distance(f, 1);
        marks[item] = FIRST_REVERSED;
    }
    const double g1 = distance(g, 0), g2 = distance(g, 1);
    // The last curve wins only when one of its ends is nearer than the nearest end of the first.
    // Its end gives CURVES_REVERSED, its start both flags.
    if (b > std::min(g1, g2))
        marks[item] = g2 < g1 ? CURVES_REVERSED : CURVES_REVERSED | FIRST_REVERSED;
}
