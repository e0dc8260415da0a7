// kglNSurface queries answered by the geometry kit: closest points, line crossings, drops onto
// the tangent plane, parameter steps for offsets, and parallel projection and normal drop of
// curves. They share one kit surface on the surface's own record, kept until the record changes.
#include <cmath>
#include <memory>
#include <new>

#include "kits/gs/IwSurface.h"
#include "nurbs/kglIwCurveList.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"

namespace {

std::unique_ptr<IwBSplineCurve> KitCurve(kglNCurve* c) {
    // The kit curve is freed by the pointer when it has no NURBS record, and null is returned.
    std::unique_ptr<IwBSplineCurve> kit(new (std::nothrow) IwBSplineCurve(iwContext(), c, 3));
    if (!kit || !kit->GetGwNurbPointer()) return nullptr;
    return kit;
}

void Give(const IwPoint2d& uv, double* params) {
    if (!params) return;
    params[0] = uv.x;
    params[1] = uv.y;
}

// The list emptied, sized to the kit curves and filled with a new curve per kit curve, in
// order; a curve that cannot be made or copied cuts the list back to the curves made so far (0).
int FillCurves(const IwTA<IwCurve*>& kit, kglPtrMesh<kglNCurve*>* list) {
    // The list is emptied first, so after a failure it holds only the curves made before the
    // failing one.
    list->Clear();
    if (!list->SetCount(kit.GetSize(), 1)) return 0;
    for (ULONG i = 0; i < kit.GetSize(); i++) {
        auto* curve = static_cast<IwBSplineCurve*>(kit[i]);
        kglNCurve* made = new (std::nothrow) kglNCurve();
        if (made && curve->GetGwNurbPointer() && made->SetFromNLibCurve(*curve->GetGwNurbPointer())) {
            (*list)[uint32_t(i)] = made;
            continue;
        }
        if (made) made->Delete();
        list->SetCount(uint32_t(i), 1);
        return 0;
    }
    return 1;
}

}  // namespace

// The kit surface is built once and kept. When building fails it is dropped, so the next call
// tries again.
IwBSplineSurface* kglNSurface::Kit() {
    if (!KeptValid()) return nullptr;
    if (!keptKit) {
        keptKit.reset(new (std::nothrow) IwBSplineSurface(iwContext(), this));
        if (keptKit && !keptKit->GetGwNurbPointer()) keptKit.reset();
    }
    return keptKit.get();
}

// With a start pair, a local solve from it is tried first. Its answer is taken when found and
// either localLimit is 0 or the distance is under it. Otherwise the first global solution is used.
// With limit 0.5, a local distance of 0.7 falls through to the global solve. The result is 0 when
// neither yields a point.
int kglNSurface::FindClosestPoint(const kglVector4& point, double* start, double localLimit,
                                  double tol, double* params, double* dist) {
    IwBSplineSurface* kit = Kit();
    if (!kit) return 0;
    const IwExtent2d domain = kit->GetNaturalUVDomain();
    const IwPoint3d target(point.x, point.y, point.z);
    auto give = [&](const IwSolution& s) {
        Give(s.uv, params);
        if (dist) *dist = s.distance;
        return 1;
    };
    if (start) {
        IwSolution local;
        bool found = false;
        if (kit->LocalPointSolve(domain, IW_SO_MINIMIZE, target, {start[0], start[1]}, local, found) ==
                IW_SUCCESS &&
            found && (localLimit == 0 || local.distance < localLimit))
            return give(local);
    }
    IwSolutionArray solutions;
    if (kit->GlobalPointSolve(domain, IW_SO_MINIMIZE, target, tol, nullptr, 0, solutions) == IW_SUCCESS &&
        solutions.GetSize())
        return give(solutions[0]);
    return 0;
}

// line holds two points. Only the first crossing found is reported.
int kglNSurface::IntersectLine(const kglVector4* line, double tol, double* lineParam, double* params) {
    IwBSplineSurface* kit = Kit();
    if (!kit || !line) return 0;
    IwSolutionArray solutions;
    if (kit->GlobalLineIntersect(kit->GetNaturalUVDomain(), {line[0].x, line[0].y, line[0].z},
                                 {line[1].x, line[1].y, line[1].z}, nullptr, 1, tol,
                                 solutions) != IW_SUCCESS ||
        !solutions.GetSize())
        return 0;
    if (lineParam) *lineParam = solutions[0].param;
    Give(solutions[0].uv, params);
    return 1;
}

int kglNSurface::DropPointToTangentPlane(double u, double v, const kglVector4& point, double* params) {
    IwBSplineSurface* kit = Kit();
    if (!kit) return 0;
    const IwPoint3d p(point.x, point.y, point.z);
    IwPoint2d out;
    // The point is dropped onto the tangent plane at (u,v) and the parameter pair comes back.
    if (kit->DropPointsToTangentPlane({u, v}, 1, 1, 1, &p, &out) != IW_SUCCESS) return 0;
    Give(out, params);
    return 1;
}

// The spatial offset is added to the point at (u,v), and the parameter change that reaches it on
// the tangent plane is returned. A dropped pair of (0.25,0.4) from (0.2,0.4) gives a step of
// (0.05,0).
int kglNSurface::OffsetToParams(double u, double v, const kglVector4& offset, double* step) {
    double p[3];
    if (!Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
    const kglVector4 target(p[0] + offset.x, p[1] + offset.y, p[2] + offset.z, 1);
    double st[2];
    if (!DropPointToTangentPlane(u, v, target, st)) return 0;
    if (step) {
        step[0] = st[0] - u;
        step[1] = st[1] - v;
    }
    return 1;
}

int kglNSurface::ProjectCurve(kglNCurve* curve, const kglVector4& dir, double tol,
                              kglPtrMesh<kglNCurve*>* uvCurves, kglPtrMesh<kglNCurve*>* spaceCurves) {
    if (!curve || !curve->IsValid()) return 0;
    IwBSplineSurface* kit = Kit();
    auto kitCurve = KitCurve(curve);
    if (!kit || !kitCurve) return 0;
    // The sign of tol is ignored, and a zero tolerance hands the kit no value.
    const double magnitude = std::fabs(tol);
    kglIwCurveList space, uv;
    if (kit->CreateParallelProjectionCurves(iwContext(), kit->GetNaturalUVDomain(), *kitCurve,
                                            {dir.x, dir.y, dir.z}, nullptr,
                                            magnitude == 0 ? nullptr : &magnitude, nullptr, &space,
                                            &uv) != IW_SUCCESS)
        return 0;
    // Parameter curves are filled before space curves, so a failure in the first leaves the space
    // list untouched.
    if (uvCurves && !FillCurves(uv, uvCurves)) return 0;
    if (spaceCurves && !FillCurves(space, spaceCurves)) return 0;
    return 1;
}

int kglNSurface::DropCurve(kglNCurve* curve, double tol, kglPtrMesh<kglNCurve*>* out, double* moved) {
    if (!curve || !curve->IsValid() || !out) return 0;
    IwBSplineSurface* kit = Kit();
    auto kitCurve = KitCurve(curve);
    if (!kit || !kitCurve) return 0;
    kglIwCurveList dropped;
    double largest = 0, achieved = 0;
    if (kit->DropCurve(iwContext(), kit->GetNaturalUVDomain(), *kitCurve,
                       kitCurve->GetNaturalInterval(), tol, largest, achieved, dropped) != IW_SUCCESS)
        return 0;
    if (!FillCurves(dropped, out)) return 0;
    // moved receives the largest value the kit reports for the drop.
    if (moved) *moved = largest;
    return 1;
}
