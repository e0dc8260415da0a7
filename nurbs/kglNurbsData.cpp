// The NURBS data services and their place in the host-service table, filled with the loop-segment
// and solid-kernel entity services when the library starts (the link options of this library
// pull this file into every program that uses it).
#include "nurbs/kglNurbsData.h"

#include <memory>

#include "kits/gs/IwSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglLoopSegments.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/kglHostService.h"

namespace {

// True when both arrays exist, the order is positive and the knot count is exactly the point count
// plus the order; a curve of 4 points and order 3 needs 7 knots. The sum is taken in 64 bits so it
// cannot wrap.
bool CurveDataValid(const kglFastMesh<kglVector4>* points, const kglFastMesh<double>* knots, int order) {
    return points && knots && order > 0 &&
           uint64_t(knots->GetCount()) == uint64_t(points->GetCount()) + uint32_t(order);
}

bool SurfaceDataValid(const kglFastMesh<kglVector4>* points, const kglFastMesh<double>* uKnots,
                      int uOrder, const int* vCount, const kglFastMesh<double>* vKnots, int vOrder) {
    // A positive v count is checked first because the next step divides by it.
    if (!points || !uKnots || !vCount || !vKnots || uOrder <= 0 || vOrder <= 0 || *vCount <= 0)
        return false;
    // The point count must split evenly into v count rows: 12 points with a v count of 3 give u =
    // 4, while 13 points give u = 4 and fail the product check.
    uint32_t n = points->GetCount(), v = uint32_t(*vCount), u = n / v;
    return uint64_t(u) * v == n && uint64_t(uKnots->GetCount()) == uint64_t(u) + uint32_t(uOrder) &&
           uint64_t(vKnots->GetCount()) == uint64_t(v) + uint32_t(vOrder);
}

}  // namespace

// Answers 0 on invalid arrays or a failed attach or periodic step, else 1. Only one pair of range
// outputs is written: u when inU is non-zero, otherwise v.
int kglNurbsDataRange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder,
                      int* vCount, kglFastMesh<double>* vKnots, int vOrder, int inU, double* uMin,
                      double* uMax, double* vMin, double* vMax) {
    if (!SurfaceDataValid(points, uKnots, uOrder, vCount, vKnots, vOrder)) return 0;
    kglNURBS nurbs;
    // MakePeriodic gets 0 when inU is set and 1 otherwise, so it works in the same direction whose
    // domain is read below.
    if (!nurbs.Attach(points, uKnots, uint32_t(uOrder), uint32_t(*vCount), vKnots, uint32_t(vOrder)) ||
        !nurbs.MakePeriodic(inU ? 0 : 1))
        return 0;
    *vCount = int(nurbs.GetNumV());
    if (inU)
        nurbs.GetUDomain(uMin, uMax);
    else
        nurbs.GetVDomain(vMin, vMax);
    return 1;
}

int kglNurbsDataURange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order,
                       double* uMin, double* uMax) {
    // Also answers 0 when the attach or MakePeriodic(0) fails, and only then leaves uMin and uMax
    // unwritten.
    if (!CurveDataValid(points, knots, order)) return 0;
    kglNURBS nurbs;
    if (!nurbs.Attach(points, knots, uint32_t(order), 1, nullptr, 0) || !nurbs.MakePeriodic(0)) return 0;
    nurbs.GetUDomain(uMin, uMax);
    return 1;
}

int kglNurbsDataCanonical(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order,
                          double a, double b) {
    if (!CurveDataValid(points, knots, order)) return 0;
    kglNURBS nurbs;
    nurbs.Attach(points, knots, uint32_t(order), 1, nullptr, 0);
    // The answer is whatever ExtractDomain gives for the interval a to b.
    return nurbs.ExtractDomain(a, b, 0, 0);
}

int kglNurbsDataReparam(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder,
                        int* vCount, kglFastMesh<double>* vKnots, int vOrder, double uMin,
                        double uMax, double vMin, double vMax) {
    if (!SurfaceDataValid(points, uKnots, uOrder, vCount, vKnots, vOrder)) return 0;
    kglNURBS nurbs;
    nurbs.Attach(points, uKnots, uint32_t(uOrder), uint32_t(*vCount), vKnots, uint32_t(vOrder));
    // The new domains go on the attached surface before it is converted, so the converted copy
    // carries them.
    nurbs.SetUDomain(uMin, uMax);
    nurbs.SetVDomain(vMin, vMax);
    IwBSplineSurface* raw = nullptr;
    if (!kglNurbsToIwSurface(&nurbs, &raw)) return 0;
    // Owning the converted surface releases it on both the success and the failure path of the
    // write-back.
    std::unique_ptr<IwBSplineSurface> surface(raw);
    // The orders are copied, so the caller's uOrder and vOrder stay unchanged even if the
    // conversion reports other orders; the points, knots and v count are written back in place.
    int newUOrder = uOrder, newVOrder = vOrder;
    return kglNurbsFromIwSurface(surface.get(), points, uKnots, &newUOrder, vCount, vKnots, &newVOrder);
}

// Read by the program's start function, which is what keeps this file in the program.
extern "C" const int kglNurbsDataServicesFilled =
    kglHostServiceSet(KGL_HS_NURBS_DATA_RANGE, reinterpret_cast<kglHostFunction>(&kglNurbsDataRange)) &
    kglHostServiceSet(KGL_HS_NURBS_DATA_URANGE, reinterpret_cast<kglHostFunction>(&kglNurbsDataURange)) &
    kglHostServiceSet(KGL_HS_NURBS_DATA_CANONICAL,
                      reinterpret_cast<kglHostFunction>(&kglNurbsDataCanonical)) &
    kglHostServiceSet(KGL_HS_NURBS_DATA_REPARAM, reinterpret_cast<kglHostFunction>(&kglNurbsDataReparam)) &
    kglHostServiceSet(KGL_HS_BUILD_LOOP_SEGMENTS, reinterpret_cast<kglHostFunction>(&kglBuildLoopSegments)) &
    kglHostServiceSet(KGL_HS_FREE_PK_ENTITIES, reinterpret_cast<kglHostFunction>(&kglFreePKEntities));
