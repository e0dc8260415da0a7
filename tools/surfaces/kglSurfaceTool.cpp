// The surface tools' part of the construction tool frame: the result surface and the clamped
// nets.
#include "tools/surfaces/kglSurfaceTool.h"

#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

// kglFirstDesc sets made only when it had to create the descriptor, so only a new surface is
// renamed after the tool. A surface the leaf already held keeps its name. The result tells whether
// any surface was obtained.
bool kglSurfaceTool::TakeFirstDesc(kglLeaf& leaf)
{
    bool made = false;
    surface = static_cast<kglLKLD_NurbsSurfDesc*>(kglFirstDesc(leaf, &made));
    if (surface && made)
        surface->strName.Set(kglLoadString(toolClass.nameText));
    return surface != nullptr;
}

kglLKLD_NurbsSurfDesc* kglSurfaceTool::Surface()
{
    // surface is null after EmptyLeaf, so the next call takes the leaf's first descriptor again.
    // Without a result leaf the call stays null and changes nothing.
    if (!surface && resultLeaf)
        TakeFirstDesc(*resultLeaf);
    return surface;
}

void kglSurfaceTool::EmptyLeaf()
{
    // resultLeaf must be set. The reset removes the descriptors the cached pointer referred to, so
    // the pointer is dropped right after.
    resultLeaf->SendKernel(LK_MSG_RESET);
    surface = nullptr;
}

kglLeaf* kglSurfaceResultLeaf(kglLeaf* given, kglLKLD_NurbsSurf*& data)
{
    // A leaf of another kind handed in by a model file holds no surfaces.
    if (given && given->kindId != kglCurveToolSurfaceKind)
        return nullptr;
    // A given leaf of the right kind is reused as it is; only a missing one is made here.
    kglLeaf* leaf = given ? given : kglNewLeafByKind(kglCurveToolSurfaceKind);
    if (!leaf)
        return nullptr;
    // On the early returns above, data is left as it was. From here on it holds whatever the
    // kernel reports, null included.
    data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (data)
        return leaf;
    // Only a leaf created in this call is deleted; a given leaf stays with the caller.
    if (!given)
        leaf->Delete();
    return nullptr;
}

void kglAttachNet(kglNURBS& net, kglLKLD_NurbsSurfDesc& surface)
{
    // After the net builds into these arrays, the surface's order and count fields still describe
    // the old shape until kglTakeNetShape copies them back.
    net.Attach(&surface.mshPoints, &surface.mshKnotsU, uint32_t(surface.nOrderU), surface.nPointsV,
               &surface.mshKnotsV, uint32_t(surface.nOrderV));
}

bool kglTakeNetShape(kglLKLD_NurbsSurfDesc& surface, kglNURBS& net)
{
    surface.nOrderU = int32_t(net.GetUOrder());
    surface.nOrderV = int32_t(net.GetVOrder());
    surface.nPointsU = net.GetNumU();
    surface.nPointsV = net.GetNumV();
    return kglClearPointFlags(surface);
}

bool kglClearPointFlags(kglLKLD_NurbsSurfDesc& surface)
{
    // Sized from mshPoints, so the points must already be in place. The fill clears entries that
    // SetCount kept from before.
    if (!surface.mshPointFlags.SetCount(surface.mshPoints.GetCount(), 0))
        return false;
    std::fill(surface.mshPointFlags.begin(), surface.mshPointFlags.end(), 0);
    return true;
}

bool kglSetClampedKnots(kglFastMesh<double>& knots, uint32_t count, uint32_t order)
{
    if (!knots.SetCount(count + order, 0))
        return false;
    // count must be at least order, or this unsigned value wraps. Example: count 4, order 3 gives
    // 7 knots, last 2, and i - 2 clamped to [0, 2] gives 0,0,0,1,2,2,2. Count 4, order 4 gives
    // 0,0,0,0,1,1,1,1.
    const uint32_t last = count - order + 1;
    for (uint32_t i = 0; i < count + order; i++)
        knots[i] = double(std::clamp(int64_t(i) - int64_t(order) + 1, int64_t(0), int64_t(last)));
    return true;
}

bool kglSetClampedNet(kglLKLD_NurbsSurfDesc& surface, uint32_t orderU, uint32_t orderV, uint32_t countU,
                      uint32_t countV)
{
    // The lists are sized before the fields are written. On a failure the orders and counts stay
    // unchanged, but a knot list sized earlier in this call keeps its new size.
    if (!kglSetClampedKnots(surface.mshKnotsU, countU, orderU) || !kglSetClampedKnots(surface.mshKnotsV, countV, orderV) ||
        !kglClearPointFlags(surface))
        return false;
    surface.nOrderU = int32_t(orderU);
    surface.nOrderV = int32_t(orderV);
    surface.nPointsU = countU;
    surface.nPointsV = countV;
    return true;
}

bool kglLeafCurveRecord(kglLeaf& leaf, const kglLKLD_NurbsCurveDesc& curve, uint32_t index, kglNURBS& out)
{
    constexpr double kDegenerate = 1e-6;
    if (!curve.IsValid(0) || curve.IsDegenerate(kDegenerate) || curve.nOrder < 1)
        return false;
    // The kernel is asked for the control points of this curve index, so the record uses the
    // leaf's reported points and not curve.mshPoints.
    kglOffsetPoints work{int32_t(index)};
    auto* points = reinterpret_cast<const kglFastMesh<kglVector4>*>(leaf.SendKernel(LK_MSG_GET_OFFSET_POINTS, &work));
    const uint32_t count = points ? points->GetCount() : 0;
    // The knot vector must hold exactly count + order entries for the net to accept it.
    if (count == 0 || curve.mshKnots.GetCount() != count + uint32_t(curve.nOrder))
        return false;
    for (const kglVector4& p : *points)
        if (!kglFinite3(p) || !std::isfinite(p.w))
            return false;
    for (double k : curve.mshKnots)
        if (!std::isfinite(k))
            return false;
    // The points form one row of count points with a single point the other way.
    return out.Set(points->begin(), curve.mshKnots.begin(), uint32_t(curve.nOrder), count, 1, nullptr, 0) != 0;
}

kglVector4 kglSnapToAxis(const kglMatrix44& frame, const kglVector4& base, const kglVector4& tip)
{
    kglVector4 ends[2] = {base, tip};
    // Both ends are compared in frame coordinates, so the axes chosen are the frame's.
    frame.TransformPointsInPlace(ends, 2);
    const kglVector4 d = ends[1] - ends[0];
    int axis = 0;
    for (int k = 1; k < 3; k++)
        if (std::abs((&d.x)[k]) >= std::abs((&d.x)[axis]))
            axis = k;
    // The snapped point is the base with just the chosen coordinate taken from the tip.
    kglVector4 snapped = ends[0];
    (&snapped.x)[axis] = (&ends[1].x)[axis];
    kglMatrix44 back;
    frame.Invert(back);
    back.TransformPointsInPlace(&snapped, 1);
    return snapped;
}

void kglSetParamGreyed(kglModelingServer& server, kglModelingTool& tool, kglMTParameter& p, int index, bool greyed)
{
    // The server is only told when the greyed state really changes.
    if (((p.flags & MTP_FLAG_DISABLED) != 0) == greyed)
        return;
    p.flags = greyed ? p.flags | MTP_FLAG_DISABLED : p.flags & ~uint32_t(MTP_FLAG_DISABLED);
    // The server receives state 0 for greyed and 1 for active.
    server.SetParamState(&tool, index, greyed ? 0 : 1);
}

void kglApplyOldDraftRule(kglModelingServer& server, double draft, int32_t& withDraft)
{
    constexpr uint32_t kFirstBuildWithDraftSwitch = 839;
    constexpr double kOldDraftThreshold = 0.1, kOldDraftBound = 10;
    kglWorld* world = server.GetWorld();
    // The low 16 bits of fileVersion are compared as the build. Build 838 takes the switch from
    // the angle, and build 839 keeps what was read.
    if (world && (world->fileVersion & 0xFFFF) < kFirstBuildWithDraftSwitch)
        withDraft = std::abs(draft) > kOldDraftThreshold && draft >= -kOldDraftBound && draft <= kOldDraftBound;
}

bool kglFiniteCurve(const kglLKLD_NurbsCurveDesc& curve)
{
    // Unlike kglLeafCurveRecord, this checks the curve's own stored points and knots, w included.
    return std::all_of(curve.mshPoints.begin(), curve.mshPoints.end(),
                       [](const kglVector4& p) { return kglFinite3(p) && std::isfinite(p.w); }) &&
           std::all_of(curve.mshKnots.begin(), curve.mshKnots.end(), [](double k) { return std::isfinite(k); });
}
