// The curve kernel's picks and snap candidates: the tangent lines at open curve ends, the end
// points, and the ray crossing a curve.
#include <cmath>

#include "core/kglBBox.h"
#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/leaves/LK_NurbsCurve.h"

namespace {

// A tangent line passing farther from the pick ray than this does not count.
constexpr double kTangentPickReach = 400;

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

}  // namespace

kglMatrix44 LK_NurbsCurve::GlobalMatrix()
{
    kglMatrix44 m;
    if (pLeaf)
        pLeaf->GetGlobalMatrix(&m, 0);
    return m;
}

intptr_t LK_NurbsCurve::PickTangent(const kglVector4* ray, kglVector4* out)
{
    if (!ray || !out)
        return 0;
    kglVector4 pick[2] = {ray[0], ray[1]};
    pick[1].Normalize();
    const kglMatrix44 m = GlobalMatrix();
    bool found = false;
    double best = 0;
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        if (Periodic(*Curves()[i]))
            continue;
        kglOffsetPoints scratch{int32_t(i)};
        ForEachEndPair(EffectivePoints(i, scratch), [&](const kglVector4& end, const kglVector4& next) {
            kglVector4 line[2] = {Transformed(m, end), Transformed(m, next)};
            line[1] = line[1] - line[0];
            line[1].Normalize();
            kglVector4 onLine, onRay;
            double t1, t2;
            kglIntersectLines3D(line, pick, &onLine, &onRay, &t1, &t2);
            double d = onLine.Distance(onRay);
            if (!found || d < best) {
                found = true;
                best = d;
                *out = onLine;
            }
        });
    }
    return found && best < kTangentPickReach;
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

// Pairs of an end point and its neighbour, in world coordinates.
intptr_t LK_NurbsCurve::SnapTangents(kglFastMesh<kglVector4>* out)
{
    if (!out)
        return 0;
    const kglMatrix44 m = GlobalMatrix();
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
