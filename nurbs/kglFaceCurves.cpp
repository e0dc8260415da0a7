// Iso-curves and samples of kit faces, curves as line segments, descriptions to kit objects.
#include "nurbs/kglFaceCurves.h"

#include <algorithm>

#include "kits/gs/IwFace.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglMain.h"

namespace {

// Deletes each curve the array holds and empties it, so no pointer to a freed curve stays behind
// in it.
void DeleteAll(IwTA<IwCurve*>& curves) {
    for (ULONG i = 0; i < curves.GetSize(); i++) delete curves[i];
    curves.RemoveAll();
}

// A curve in place of a rational one: its non-rational approximation within tol when the kit
// makes one (the rational curve is then deleted), else the curve itself.
IwCurve* NonRational(IwCurve* curve, double tol) {
    auto* bs = dynamic_cast<IwBSplineCurve*>(curve);
    IwBSplineCurve* approx = nullptr;
    if (!bs || !bs->IsRational() ||
        bs->ApproximateRationalCurve(iwContext(), tol, approx) != IW_SUCCESS)
        return curve;
    delete curve;
    return approx;
}

// The face's parameter domain and its B-spline surface; false when either is missing.
bool FaceDomain(IwFace* face, int count, IwExtent2d& domain, double& du, double& dv) {
    // count below 2 is refused before any division, since the step is the domain's width over
    // count - 1. The domain comes from the trim curves, not from the surface.
    if (!face || count < 2 || face->CalculateUVDomainFromTrimCurves(domain) != IW_SUCCESS)
        return false;
    IwSurface* surface = face->GetSurface();
    if (!surface || !surface->IsKindOf(IwBSplineSurface_TYPE)) return false;
    // Samples land on both ends of the domain. For example, count 5 over u in [0, 1] gives du 0.25
    // and the values 0, 0.25, 0.5, 0.75 and 1.
    du = (domain.max.x - domain.min.x) / (count - 1);
    dv = (domain.max.y - domain.min.y) / (count - 1);
    return true;
}

}  // namespace

int kglFaceWireCurves(IwFace* face, int count, IwTA<IwCurve*>& out) {
    // A model tolerance of 0.001 gives 0.01. One of 0.05 would give 0.5 and is held at 0.1.
    const double tol = std::min(10 * kglGetMain()->GetTolerance(), 0.1);
    IwExtent2d domain;
    double du, dv;
    if (!FaceDomain(face, count, domain, du, dv)) return 0;
    const IwSurface* surface = face->GetSurface();
    IwTA<IwCurve*> working;
    // Type 0 takes its values across the u range and type 1 across the v range, giving up to 2 *
    // count iso-curves. An iso-curve the kit fails to make is left out.
    for (int type = 0; type < 2; type++)
        for (int k = 0; k < count; k++) {
            double value = type == 0 ? domain.min.x + k * du : domain.min.y + k * dv;
            IwCurve* iso = nullptr;
            if (surface->CreateIsoParametricCurve(iwContext(), type, value, tol, iso) == IW_SUCCESS)
                working.Add(NonRational(iso, tol));
        }
    // The untrimmed iso-curves are deleted whether or not the trimming succeeded.
    IwStatus status = face->CreateCurvesByTrimming(iwContext(), tol, working, nullptr, out, nullptr, 0);
    DeleteAll(working);
    if (status != IW_SUCCESS) return 0;
    IwTA<ULONG> loopSizes;
    IwTA<IwCurve*> boundary;
    // A failure here answers 0, while the trimmed pieces already appended stay in out.
    if (face->CreateOrientedTrimBoundary(iwContext(), 0, 0, loopSizes, boundary) != IW_SUCCESS)
        return 0;
    // The boundary goes out too, rational curves as their approximations where the kit has one.
    for (ULONG i = 0; i < boundary.GetSize(); i++) out.Add(NonRational(boundary[i], tol));
    return 1;
}

int kglSampleFaceGrid(IwFace* face, int count, kglFastMesh<kglVector4>* points) {
    IwExtent2d domain;
    double du, dv;
    if (!FaceDomain(face, count, domain, du, dv)) return 0;
    const IwSurface* surface = face->GetSurface();
    // With u outer, the sample at (i, j) lands at index i * count + j of those appended. The first
    // failed evaluation or append stops the loop, and the earlier points are kept.
    for (int i = 0; i < count; i++)
        for (int j = 0; j < count; j++) {
            IwPoint3d p;
            IwPoint2d uv(domain.min.x + i * du, domain.min.y + j * dv);
            if (surface->EvaluatePoint(uv, p) != IW_SUCCESS || !points->Append({p.x, p.y, p.z, 1.0}))
                return 0;
        }
    return 1;
}

int kglCurvesToLineSegments(const IwTA<IwCurve*>& curves, IwTA<IwCurve*>& out) {
    for (ULONG k = 0; k < curves.GetSize(); k++) {
        const IwCurve* curve = curves[k];
        IwExtent1d interval = curve->GetNaturalInterval();
        double length = 0;
        IwTA<IwPoint3d> pts;
        // A curve whose length or tessellation fails adds nothing, and the other curves go on. The
        // value passed with the samples is a seventh of the approximate length.
        if (curve->ApproximateLength(interval, 5, length) != IW_SUCCESS ||
            curve->TessellateByBisection(interval, 0, 0, length / 7, &pts, nullptr) != IW_SUCCESS)
            continue;
        // n samples give n - 1 segments, one per neighbouring pair. Writing i + 1 < size keeps an
        // empty sample list from wrapping the unsigned count. A segment the kit cannot make is
        // skipped.
        for (ULONG i = 0; i + 1 < pts.GetSize(); i++) {
            IwBSplineCurve* segment = nullptr;
            if (IwBSplineCurve::CreateLineSegment(iwContext(), 3, pts[i], pts[i + 1], nullptr, segment) ==
                IW_SUCCESS)
                out.Add(segment);
        }
    }
    return 1;
}

int kglSurfDescToIwSurface(kglLKLD_NurbsSurfDesc* desc, IwBSplineSurface** out) {
    kglNURBS nurbs;
    // The description's net, knots and orders are wrapped in a kglNURBS, and its conversion's
    // answer is passed on.
    nurbs.Attach(&desc->mshPoints, &desc->mshKnotsU, uint32_t(desc->nOrderU), desc->nPointsV,
                 &desc->mshKnotsV, uint32_t(desc->nOrderV));
    return kglNurbsToIwSurface(&nurbs, out);
}

int kglCurveDescToIwCurve(kglLKLD_NurbsCurveDesc* desc, IwBSplineCurve** out) {
    kglNURBS nurbs;
    // A curve takes the surface path with one point in v, no v knots and v order 0.
    nurbs.Attach(&desc->mshPoints, &desc->mshKnots, uint32_t(desc->nOrder), 1, nullptr, 0);
    return kglNurbsToIwCurve(&nurbs, out);
}
