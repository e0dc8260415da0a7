// The solid-kernel edges of a NURBS leaf's bodies as its picks and snaps use them.
#include "leaves/kglNurbsKernelEdges.h"

#include <cmath>

#include "core/kglLinePlane.h"
#include "kgl_ps/kglpsKernel.h"
#include "kits/pk/pk.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

// Edge midpoints are found on approximations no looser than this, in kernel units.
constexpr double kMidpointTolerance = 1e-5;
constexpr double kSmallestTolerance = 1e-7;

double SnapTolerance(kglWorld* world)
{
    // The document tolerance is converted to kernel units. With no world, or a result at or below
    // 1e-7, midpoints use 1e-5 instead.
    const double document = world ? world->ToUnits(kglGetMain()->GetTolerance(), UNIT_CURRENT) : 0;
    return document > kSmallestTolerance ? document : kMidpointTolerance;
}

// The midpoint of the edge's curve over the edge, in kernel units; false when a call fails.
bool EdgeMidpoint(int edge, double tolerance, PK_VECTOR_t* mid)
{
    PK_CURVE_t curve = 0;
    PK_INTERVAL_t interval{};
    if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, &interval) != PK_ERROR_no_errors || !curve)
        return false;
    // The edge's curve is replaced by a B-curve approximation within the tolerance, over the
    // edge's interval.
    const PK_CURVE_make_approx_o_t options{1, PK_approx_bcurve_c, tolerance};
    PK_BCURVE_t approx = 0;
    if (PK_CURVE_make_approx(curve, interval, &options, &approx) != PK_ERROR_no_errors)
        return false;
    // The midpoint is taken at the middle of the approximation's parameter interval, not of its
    // arc length. The approximation is deleted whether or not the evaluation succeeds.
    const bool found = PK_CURVE_ask_interval(approx, &interval) == PK_ERROR_no_errors &&
                       PK_CURVE_eval(approx, (interval.value[0] + interval.value[1]) / 2, 0, mid) == PK_ERROR_no_errors;
    PK_ENTITY_delete(1, &approx);
    return found;
}

bool IsBoundaryEdge(int edge)
{
    PK_EDGE_type_t type;
    // An edge counts as a boundary only if it has exactly one face and its own curve.
    return PK_EDGE_ask_type(edge, &type) == PK_ERROR_no_errors && type.n_faces == 1 &&
           type.curve == PK_EDGE_type_curve_c;
}

}  // namespace

std::vector<int> kglPKBodyItems(const int32_t* bodies, kglPKBodyAsk ask)
{
    std::vector<int> items;
    // bodies[0] holds the count, and the body tags follow it. A null list gives an empty result.
    for (int32_t b = 0; bodies && b < bodies[0]; b++) {
        const std::vector<int> some = kglpsAskList(ask, bodies[1 + b]);
        items.insert(items.end(), some.begin(), some.end());
    }
    return items;
}

kglMatrix44 kglLeafGlobalMatrix(kglLeaf* leaf)
{
    kglMatrix44 m;
    if (leaf)
        leaf->GetGlobalMatrix(&m, 0);
    return m;
}

// Without a world, both scales are 1, so kernel and model units are treated as equal.
double kglKernelToModel(kglWorld* world) { return world ? world->FromUnits(1) : 1; }

double kglModelToKernel(kglWorld* world) { return world ? world->ToUnits(1, UNIT_CURRENT) : 1; }

kglVector4 kglScaledPoint(const double* xyz, double scale, double w)
{
    return kglVector4(xyz[0] * scale, xyz[1] * scale, xyz[2] * scale, w);
}

void kglAppendEdgeMidpoints(kglWorld* world, const std::vector<int>& edges, kglFastMesh<kglVector4>& out)
{
    const double tolerance = SnapTolerance(world), scale = kglKernelToModel(world);
    for (int edge : edges) {
        PK_VECTOR_t mid;
        if (EdgeMidpoint(edge, tolerance, &mid))
            out.Append(kglScaledPoint(mid.coord, scale));
    }
}

std::vector<kglEdgeEnd> kglBoundaryEdgeEnds(const std::vector<int>& edges, double scale)
{
    std::vector<kglEdgeEnd> ends;
    for (int edge : edges) {
        PK_CURVE_t curve = 0;
        PK_INTERVAL_t interval{};
        if (!IsBoundaryEdge(edge) ||
            PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, &interval) != PK_ERROR_no_errors || !curve)
            continue;
        // Each at[k] receives the point and the first derivative at one end of the edge's
        // interval.
        PK_VECTOR_t at[2][2];
        if (PK_CURVE_eval(curve, interval.value[0], 1, at[0]) != PK_ERROR_no_errors ||
            PK_CURVE_eval(curve, interval.value[1], 1, at[1]) != PK_ERROR_no_errors)
            continue;
        // Each edge adds two entries, start then end. The derivative is given w 0, marking it as a
        // direction.
        for (const auto& end : at)
            ends.push_back({kglScaledPoint(end[0].coord, scale), kglScaledPoint(end[1].coord, scale, 0)});
    }
    return ends;
}

intptr_t kglAppendSnapPoints(const kglFastMesh<kglVector4>& cache, kglFastMesh<kglVector4>* out)
{
    const uint32_t n = cache.GetCount();
    // Returns the number of points appended, or 0 for a null out, an empty cache or a failed
    // insert.
    return out && n && out->InsertN(out->GetCount(), cache.GetItems(), n) ? intptr_t(n) : 0;
}

kglNearestLineToRay::kglNearestLineToRay(const kglVector4* ray) : pick{ray[0], ray[1]}
{
    // The ray's direction is normalized once, so every Offer measures against the same unit line.
    pick[1].Normalize();
}

void kglNearestLineToRay::Offer(const kglVector4& point, kglVector4 direction)
{
    direction.Normalize();
    const kglVector4 line[2] = {point, direction};
    kglVector4 onLine, onRay;
    double t1, t2;
    kglIntersectLines3D(line, pick, &onLine, &onRay, &t1, &t2);
    const double d = onLine.Distance(onRay);
    // Non-finite distances from the intersection are ignored and leave the current nearest
    // unchanged.
    if (!std::isfinite(d))
        return;
    // Only a strictly closer line replaces the nearest, so on a tie the first line offered is
    // kept.
    if (!found || d < distance) {
        found = true;
        distance = d;
        nearest = onLine;
    }
}
