// The curve kernel's picks and snap candidates: the tangent lines at open curve ends, the end
// points, the midpoints of the kernel edges, and the ray crossing a curve.
#include <algorithm>
#include <cmath>

#include "core/kglBBox.h"
#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "kits/gs/IwCurve.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/kglLeaf.h"
#include "leaves/LK_NurbsCurve.h"
#include "leaves/kglNurbsKernelEdges.h"

namespace {

// A tangent line passing farther from the pick ray than this does not count.
constexpr double kTangentPickReach = 400;
// How near the pick ray must pass a curve to cross it.
constexpr double kRayPickReach = 0.001;

// The end pairs of an open curve: (first point, second point), and for three points or more
// (last point, the one before it).
template <class Visit>
void ForEachEndPair(const kglFastMesh<kglVector4>& points, Visit visit)
{
    uint32_t n = points.GetCount();
    if (n < 2)
        return;
    visit(points[0], points[1]);
    if (n >= 3)
        visit(points[n - 1], points[n - 2]);
}

bool Periodic(const kglLKLD_NurbsCurveDesc& c) { return c.nFlags & NURBS_DESC_PERIODIC; }

kglVector4 Transformed(const kglMatrix44& m, kglVector4 p)
{
    m.TransformPointsInPlace(&p, 1);
    return p;
}

// The kit form of the record over its whole domain, or null.
kglIwObjectPtr<IwBSplineCurve> KitCurve(kglNURBS& nurbs)
{
    IwBSplineCurve* kit = nullptr;
    kglNurbsToIwCurve(&nurbs, &kit);
    return kglIwObjectPtr<IwBSplineCurve>(kit);
}

// The stretch of the ray line that reaches well past the box on both sides, as a kit segment.
kglIwObjectPtr<IwBSplineCurve> RaySegment(const kglVector4& origin, const kglVector4& direction, const kglBBox& box)
{
    kglVector4 corners[8];
    box.GetCorners(corners);
    double tMin = 0, tMax = 0;
    for (int i = 0; i < 8; i++) {
        double t;
        kglProjectPointOnLine(&origin, &direction, &corners[i], nullptr, &t);
        tMin = i ? std::min(tMin, t) : t;
        tMax = i ? std::max(tMax, t) : t;
    }
    const double t0 = tMin - ((tMax - tMin) * 2 + 1);
    const double t1 = tMax + ((tMax - t0) * 2 + 1);
    const kglVector4 ends[2] = {origin + direction * t0, origin + direction * t1};
    const double knots[4] = {0, 0, 1, 1};
    kglNURBS line;
    if (!line.Set(ends, knots, 2, 2, 1, nullptr, 0))
        return nullptr;
    return KitCurve(line);
}

}  // namespace

// The crossing nearest along the ray wins.
intptr_t LK_NurbsCurve::PickRay(const kglVector4* ray, kglVector4* out)
{
    if (!ray || !out)
        return 0;
    kglVector4 direction = ray[1];
    direction.w = 0;
    direction.Normalize();
    const kglMatrix44 m = kglLeafGlobalMatrix(pLeaf);
    kglBBox box;
    BoundingBox(&box, &m);
    kglIwObjectPtr<IwBSplineCurve> segment = RaySegment(ray[0], direction, box);
    if (!segment)
        return 0;
    bool found = false;
    double nearest = 0;
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        kglLKLD_NurbsCurveDesc moved;
        kglOffsetPoints scratch{int32_t(i)};
        if (!Curves()[i]->mshPoints.GetCount() || !moved.Copy(Curves()[i]) ||
            !moved.mshPoints.Assign(EffectivePoints(i, scratch)))
            continue;
        moved.nFlags = Curves()[i]->nFlags;
        m.TransformPointsInPlace(moved.mshPoints.GetItems(), moved.mshPoints.GetCount());
        kglNURBS nurbs;
        if (!nurbs.SetFromCurveDesc(&moved, 0))
            continue;
        double a, b;
        nurbs.GetUDomain(&a, &b);
        kglIwObjectPtr<IwBSplineCurve> kit = KitCurve(nurbs);
        IwSolutionArray hits;
        if (!kit || kit->GlobalCurveIntersect({a, b}, *segment, segment->GetNaturalInterval(), kRayPickReach, hits) !=
                        IW_SUCCESS || !hits.GetSize())
            continue;
        // Hits are ordered by where they lie along the ray.
        const double along = hits[0].otherStart;
        if (found && along >= nearest)
            continue;
        nurbs.Prepare();
        nurbs.EvaluateCurvePoint(hits[0].thisStart, out);
        nurbs.Unprepare();
        found = true;
        nearest = along;
    }
    return found;
}

intptr_t LK_NurbsCurve::PickTangent(const kglVector4* ray, kglVector4* out)
{
    if (!ray || !out)
        return 0;
    const kglMatrix44 m = kglLeafGlobalMatrix(pLeaf);
    kglNearestLineToRay tangents(ray);
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        if (Periodic(*Curves()[i]))
            continue;
        kglOffsetPoints scratch{int32_t(i)};
        ForEachEndPair(EffectivePoints(i, scratch), [&](const kglVector4& end, const kglVector4& next) {
            const kglVector4 start = Transformed(m, end);
            tangents.Offer(start, Transformed(m, next) - start);
        });
    }
    if (tangents.found)
        *out = tangents.nearest;
    return tangents.found && tangents.distance < kTangentPickReach;
}

intptr_t LK_NurbsCurve::SnapEndPoints(kglFastMesh<kglVector4>* out)
{
    if (!out)
        return 0;
    intptr_t appended = 0;
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        kglOffsetPoints scratch{int32_t(i)};
        const kglFastMesh<kglVector4>& points = EffectivePoints(i, scratch);
        uint32_t n = points.GetCount();
        if (Curves()[i]->nOrder == 2) {
            if (out->InsertN(out->GetCount(), points.GetItems(), n))
                appended += n;
        } else if (n >= 2) {
            appended += out->Append(points[0]) + out->Append(points[n - 1]);
        }
    }
    return appended;
}

// The midpoints of the kernel bodies' edges, kept until the next invalidation.
intptr_t LK_NurbsCurve::SnapMidPoints(kglFastMesh<kglVector4>* out)
{
    if (!lkldData.mshEdgeMids.GetCount()) {
        EnsurePKBodies();
        kglAppendEdgeMidpoints(pLeaf ? pLeaf->GetWorld() : nullptr,
                               kglPKBodyItems(lkldData.pPKBodies, PK_BODY_ask_edges), lkldData.mshEdgeMids);
    }
    return kglAppendSnapPoints(lkldData.mshEdgeMids, out);
}

// Pairs of an end point and its neighbour, in world coordinates.
intptr_t LK_NurbsCurve::SnapTangents(kglFastMesh<kglVector4>* out)
{
    if (!out)
        return 0;
    const kglMatrix44 m = kglLeafGlobalMatrix(pLeaf);
    intptr_t appended = 0;
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        if (Periodic(*Curves()[i]))
            continue;
        kglOffsetPoints scratch{int32_t(i)};
        ForEachEndPair(EffectivePoints(i, scratch), [&](const kglVector4& end, const kglVector4& next) {
            kglVector4 pair[2] = {Transformed(m, end), Transformed(m, next)};
            if (pair[0].Distance(pair[1]) > 1e-6 && out->InsertN(out->GetCount(), pair, 2))
                appended += 2;
        });
    }
    return appended;
}
