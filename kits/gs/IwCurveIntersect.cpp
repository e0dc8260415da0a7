// Intersections of kit curves in the parameter plane on the engine: crossing points and
// stretches where two curves run together.
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/gs/IwEngineCurve.h"

namespace {

// The engine curve of a plane B-spline over the interval (clamped to the natural one), or null.
Handle(Geom2d_Curve) PlaneCurve(const IwCurve& curve, const IwExtent1d& interval) {
    if (!curve.IsKindOf(IwBSplineCurve_TYPE)) return nullptr;
    const auto& spline = static_cast<const IwBSplineCurve&>(curve);
    IwBSplineCurve::Engine* e = spline.GetDimension() == 2 ? spline.GetEngine() : nullptr;
    if (!e || !e->c2) return nullptr;
    const IwExtent1d natural = spline.GetNaturalInterval();
    const double a = std::clamp(interval.min, natural.min, natural.max);
    const double b = std::clamp(interval.max, natural.min, natural.max);
    if (!(b > a)) return nullptr;
    if (a == natural.min && b == natural.max) return e->c2;
    return new Geom2d_TrimmedCurve(e->c2, a, b);
}

}  // namespace

IwStatus IwCurve::GlobalCurveIntersect(const IwExtent1d& interval, const IwCurve& other,
                                       const IwExtent1d& otherInterval, double tol,
                                       IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if (!(tol > 0) || !std::isfinite(tol) || !std::isfinite(interval.min) || !std::isfinite(interval.max) ||
        !std::isfinite(otherInterval.min) || !std::isfinite(otherInterval.max))
        return IW_ERR_BAD_DATA;
    return Guarded([&] {
        Handle(Geom2d_Curve) first = PlaneCurve(*this, interval);
        Handle(Geom2d_Curve) second = PlaneCurve(other, otherInterval);
        if (first.IsNull() || second.IsNull()) return IW_ERR_NOT_SUPPORTED;
        Geom2dAPI_InterCurveCurve intersection(first, second, tol);
        const Geom2dInt_GInter& found = intersection.Intersector();
        if (!found.IsDone()) return IW_ERR_KERNEL;
        std::vector<IwSolution> all;
        for (int i = 1; i <= found.NbPoints(); i++) {
            const IntRes2d_IntersectionPoint& p = found.Point(i);
            IwSolution s;
            s.type = IW_SOLUTION_POINT;
            s.thisStart = s.thisEnd = p.ParamOnFirst();
            s.otherStart = s.otherEnd = p.ParamOnSecond();
            all.push_back(s);
        }
        for (int i = 1; i <= found.NbSegments(); i++) {
            const IntRes2d_IntersectionSegment& seg = found.Segment(i);
            // Bounded curves give bounded stretches.
            if (!seg.HasFirstPoint() || !seg.HasLastPoint()) continue;
            const IntRes2d_IntersectionPoint &a = seg.FirstPoint(), &b = seg.LastPoint();
            IwSolution s;
            s.type = IW_SOLUTION_OVERLAP;
            s.thisStart = std::min(a.ParamOnFirst(), b.ParamOnFirst());
            s.thisEnd = std::max(a.ParamOnFirst(), b.ParamOnFirst());
            s.otherStart = std::min(a.ParamOnSecond(), b.ParamOnSecond());
            s.otherEnd = std::max(a.ParamOnSecond(), b.ParamOnSecond());
            all.push_back(s);
        }
        std::sort(all.begin(), all.end(),
                  [](const IwSolution& x, const IwSolution& y) { return x.thisStart < y.thisStart; });
        for (const IwSolution& s : all) solutions.Add(s);
        return IW_SUCCESS;
    });
}
