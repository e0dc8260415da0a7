// Intersections of kit curves on the engine: crossing points and stretches where two curves
// run together, in the parameter plane exactly and in space within reach.
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Precision.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/gs/IwEngineCurve.h"

namespace {

// The engine curve of a plane B-spline over the interval (clamped to the natural one), or null.
Handle(Geom2d_Curve) PlaneCurve(const IwCurve& curve, const IwExtent1d& interval) {
    // Only B-splines are handled. Any other kind gives null, and when the space path has also
    // failed, GlobalCurveIntersect turns that null into IW_ERR_NOT_SUPPORTED.
    if (!curve.IsKindOf(IwBSplineCurve_TYPE)) return nullptr;
    const auto& spline = static_cast<const IwBSplineCurve&>(curve);
    // A spline of any other dimension is treated like one without an engine, so a space spline
    // never yields a plane curve here.
    IwBSplineCurve::Engine* e = spline.GetDimension() == 2 ? spline.GetEngine() : nullptr;
    if (!e || !e->c2) return nullptr;
    const IwExtent1d natural = spline.GetNaturalInterval();
    // Both ends are clamped into the natural interval. For natural [0,1], the interval [-0.5,0.4]
    // gives a=0 and b=0.4. An interval wholly outside, such as [2,3], gives a=b=1 and null below.
    const double a = std::clamp(interval.min, natural.min, natural.max);
    const double b = std::clamp(interval.max, natural.min, natural.max);
    if (!(b > a)) return nullptr;
    // The whole natural range reuses the engine curve as it is; only a narrower range is wrapped
    // in a trimmed curve.
    if (a == natural.min && b == natural.max) return e->c2;
    return new Geom2d_TrimmedCurve(e->c2, a, b);
}

// The same for a space B-spline.
Handle(Geom_Curve) SpaceCurve(const IwCurve& curve, const IwExtent1d& interval) {
    // Works like PlaneCurve, but takes only splines of dimension 3 and their space engine curve.
    if (!curve.IsKindOf(IwBSplineCurve_TYPE)) return nullptr;
    const auto& spline = static_cast<const IwBSplineCurve&>(curve);
    IwBSplineCurve::Engine* e = spline.GetDimension() == 3 ? spline.GetEngine() : nullptr;
    if (!e || !e->c3) return nullptr;
    const IwExtent1d natural = spline.GetNaturalInterval();
    const double a = std::clamp(interval.min, natural.min, natural.max);
    const double b = std::clamp(interval.max, natural.min, natural.max);
    if (!(b > a)) return nullptr;
    if (a == natural.min && b == natural.max) return e->c3;
    return new Geom_TrimmedCurve(e->c3, a, b);
}

// The nearest point of the curve over its bounds to p: its parameter, and the distance.
double Nearest(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& param) {
    const double a = c->FirstParameter(), b = c->LastParameter();
    // The ends are checked first because the projection finds only feet where the curve is
    // perpendicular, and an end may be nearer than any of them.
    double best = c->Value(a).Distance(p);
    param = a;
    if (c->Value(b).Distance(p) < best) {
        best = c->Value(b).Distance(p);
        param = b;
    }
    GeomAPI_ProjectPointOnCurve projection(p, c, a, b);
    // A projected foot replaces the nearer end only when it is strictly closer.
    if (projection.NbPoints() > 0 && projection.LowerDistance() < best) {
        best = projection.LowerDistance();
        param = projection.LowerDistanceParameter();
    }
    return best;
}

// Stretches where the curves run together within tol: between consecutive ends of either
// curve that lie on the other, when the samples between stay on it too.
void SpaceOverlaps(const Handle(Geom_Curve)& first, const Handle(Geom_Curve)& second, double tol,
                   std::vector<IwSolution>& all) {
    // Nine interior samples split each candidate stretch into ten equal parts.
    constexpr int kSamples = 9;
    struct OnBoth {
        double here, there;
    };
    std::vector<OnBoth> ends;
    for (double t : {first->FirstParameter(), first->LastParameter()}) {
        double s = 0;
        // Each end of the first curve that lies within tol of the second is kept, with its
        // parameter on both curves.
        if (Nearest(second, first->Value(t), s) <= tol) ends.push_back({t, s});
    }
    for (double s : {second->FirstParameter(), second->LastParameter()}) {
        double t = 0;
        // The ends of the second curve are matched the other way round, and still recorded as
        // (parameter on first, parameter on second).
        if (Nearest(first, second->Value(s), t) <= tol) ends.push_back({t, s});
    }
    // Sorting by the first curve's parameter makes consecutive entries bound candidate stretches.
    // For example, ends at t=0.2 and t=0.7 give the candidate [0.2,0.7].
    std::sort(ends.begin(), ends.end(), [](const OnBoth& x, const OnBoth& y) { return x.here < y.here; });
    for (size_t i = 0; i + 1 < ends.size(); i++) {
        const OnBoth &a = ends[i], &b = ends[i + 1];
        // Two entries at the same parameter, such as one meeting found from both curves, bound no
        // stretch.
        if (!(b.here - a.here > Precision::PConfusion())) continue;
        bool together = true;
        for (int k = 1; k <= kSamples && together; k++) {
            double s = 0;
            // Sample k lies at a+(b-a)k/10. With a=0.2 and b=0.7, k=1 gives 0.25. The first sample
            // farther than tol from the second curve ends the test.
            together = Nearest(second, first->Value(a.here + (b.here - a.here) * k / (kSamples + 1)), s) <= tol;
        }
        if (!together) continue;
        IwSolution stretch;
        stretch.type = IW_SOLUTION_OVERLAP;
        stretch.thisStart = a.here;
        stretch.thisEnd = b.here;
        // The second curve may run the other way, so its pair of parameters is put in ascending
        // order.
        stretch.otherStart = std::min(a.there, b.there);
        stretch.otherEnd = std::max(a.there, b.there);
        all.push_back(stretch);
    }
}

// Space curves meet where their closest approaches lie within tol, and run together over the
// overlapping stretches; closest approaches inside a stretch are part of it.
IwStatus SpaceIntersections(const Handle(Geom_Curve)& first, const Handle(Geom_Curve)& second, double tol,
                            std::vector<IwSolution>& all) {
    SpaceOverlaps(first, second, tol, all);
    // The copy holds only the overlaps, so the points appended below are never tested against each
    // other.
    const std::vector<IwSolution> stretches = all;
    auto inside = [&](double t) {
        for (const IwSolution& s : stretches)
            if (t >= s.thisStart - Precision::PConfusion() && t <= s.thisEnd + Precision::PConfusion()) return true;
        return false;
    };
    GeomAPI_ExtremaCurveCurve extrema(first, second);
    // For parallel curves the extrema give no isolated points, so the overlaps found above are the
    // whole answer.
    if (extrema.Extrema().IsParallel()) return IW_SUCCESS;
    for (int i = 1; i <= extrema.NbExtrema(); i++) {
        if (extrema.Distance(i) > tol) continue;
        IwSolution s;
        s.type = IW_SOLUTION_POINT;
        extrema.Parameters(i, s.thisStart, s.otherStart);
        // A closest approach within a stretch, widened by PConfusion at each end, is dropped as
        // part of that overlap.
        if (inside(s.thisStart)) continue;
        s.thisEnd = s.thisStart;
        s.otherEnd = s.otherStart;
        s.distance = extrema.Distance(i);
        all.push_back(s);
    }
    return IW_SUCCESS;
}

}  // namespace

IwStatus IwCurve::GlobalCurveIntersect(const IwExtent1d& interval, const IwCurve& other,
                                       const IwExtent1d& otherInterval, double tol,
                                       IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    // Tol must be positive and finite, and every interval end must be finite. Solutions are
    // emptied before any check, so a rejected call returns an empty array.
    if (!(tol > 0) || !std::isfinite(tol) || !std::isfinite(interval.min) || !std::isfinite(interval.max) ||
        !std::isfinite(otherInterval.min) || !std::isfinite(otherInterval.max))
        return IW_ERR_BAD_DATA;
    return Guarded([&] {
        std::vector<IwSolution> all;
        // Both paths end here: all results are sorted by their start on this curve before being
        // copied out.
        auto ordered = [&] {
            std::sort(all.begin(), all.end(),
                      [](const IwSolution& x, const IwSolution& y) { return x.thisStart < y.thisStart; });
            for (const IwSolution& s : all) solutions.Add(s);
            return IW_SUCCESS;
        };
        Handle(Geom_Curve) space = SpaceCurve(*this, interval);
        Handle(Geom_Curve) otherSpace = SpaceCurve(other, otherInterval);
        // The space path is used when both curves are space B-splines. Otherwise both must be
        // plane B-splines.
        if (!space.IsNull() && !otherSpace.IsNull()) {
            SpaceIntersections(space, otherSpace, tol, all);
            return ordered();
        }
        Handle(Geom2d_Curve) first = PlaneCurve(*this, interval);
        Handle(Geom2d_Curve) second = PlaneCurve(other, otherInterval);
        if (first.IsNull() || second.IsNull()) return IW_ERR_NOT_SUPPORTED;
        // The engine's plane intersector runs with tol as its tolerance. It reports isolated
        // points and segments, each with parameters on both curves.
        Geom2dAPI_InterCurveCurve intersection(first, second, tol);
        const Geom2dInt_GInter& found = intersection.Intersector();
        if (!found.IsDone()) return IW_ERR_KERNEL;
        for (int i = 1; i <= found.NbPoints(); i++) {
            const IntRes2d_IntersectionPoint& p = found.Point(i);
            IwSolution s;
            s.type = IW_SOLUTION_POINT;
            // A crossing has an empty range on each curve, and its distance is not set.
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
            // A segment's two ends may come in either parameter order, so each curve's range is
            // put in ascending order.
            s.thisStart = std::min(a.ParamOnFirst(), b.ParamOnFirst());
            s.thisEnd = std::max(a.ParamOnFirst(), b.ParamOnFirst());
            s.otherStart = std::min(a.ParamOnSecond(), b.ParamOnSecond());
            s.otherEnd = std::max(a.ParamOnSecond(), b.ParamOnSecond());
            all.push_back(s);
        }
        return ordered();
    });
}
