// Queries of kit B-spline curves on the engine: tessellation by turning, closest points, arc
// length and the parameter at an arc length. Space curves only.
#include <Extrema_LocateExtPC.hxx>
#include <Extrema_POnCurv.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Precision.hxx>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kits/gs/IwEngineCurve.h"

namespace {

// The engine curve over the interval, or null for a curve without one or a bad interval.
bool Adaptor(const IwBSplineCurve& curve, const IwExtent1d& interval, GeomAdaptor_Curve& out) {
    // Only the space engine curve is loaded, so a plane spline fails here and callers return
    // IW_ERR_BAD_DATA.
    IwBSplineCurve::Engine* e = curve.GetEngine();
    // The interval must be finite and strictly increasing. It is not clamped to the natural
    // interval.
    if (!e || !e->c3 || !std::isfinite(interval.min) || !std::isfinite(interval.max) ||
        !(interval.max > interval.min))
        return false;
    out.Load(e->c3, interval.min, interval.max);
    return true;
}

}  // namespace

IwStatus IwBSplineCurve::Tessellate(const IwExtent1d& interval, double chordTol, double angleTol,
                                    ULONG segments, IwTA<double>* params,
                                    IwTA<IwPoint3d>* points) const {
    GeomAdaptor_Curve c;
    // The cap on segments keeps the count within int range for the conversion below.
    if (!Adaptor(*this, interval, c) || !(chordTol >= 0) || !(angleTol >= 0) || segments > 1000000)
        return IW_ERR_BAD_DATA;
    // The engine throws on an angle of 0 and on a chord of 0: both mean "no such test".
    double angle = angleTol > 0 ? std::min(angleTol, M_PI) : M_PI;
    // An infinite chord makes the chord test never bind.
    double chord = chordTol > 0 ? chordTol : Precision::Infinite();
    return Guarded([&] {
        // The last argument is the least number of points: segments+1, and at least 2.
        GCPnts_TangentialDeflection td(c, interval.min, interval.max, angle, chord,
                                       int(std::max<ULONG>(segments, 1) + 1));
        // The engine numbers its points from 1. Sorting indices by parameter makes the output
        // ascend, and the stable sort keeps equal parameters in the engine's order.
        std::vector<int> order(size_t(td.NbPoints()));
        std::iota(order.begin(), order.end(), 1);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return td.Parameter(a) < td.Parameter(b); });
        // The outputs are cleared only once the tessellation has been built.
        if (params) params->RemoveAll();
        if (points) points->RemoveAll();
        for (int i : order) {
            if (params) params->Add(td.Parameter(i));
            if (points) {
                gp_Pnt p = td.Value(i);
                points->Add({p.X(), p.Y(), p.Z()});
            }
        }
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineCurve::LocalPointSolve(const IwExtent1d& interval, const IwPoint3d& point,
                                         double start, int type, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    GeomAdaptor_Curve c;
    if (type != IW_SO_MINIMIZE) return IW_ERR_NOT_SUPPORTED;
    if (!Adaptor(*this, interval, c) || !point.IsFinite() || !std::isfinite(start)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        // The start is clamped into the interval: with [0,1], a start of 1.5 searches from 1.
        double u0 = std::clamp(start, interval.min, interval.max);
        // This is a local search near u0 with tolerance 1e-10, so it may return an extremum that
        // is not the global nearest. If it is not done, the call succeeds with no solutions.
        Extrema_LocateExtPC ext(gp_Pnt(point.x, point.y, point.z), c, u0, 1e-10);
        if (ext.IsDone()) solutions.Add({ext.Point().Parameter(), std::sqrt(ext.SquareDistance())});
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineCurve::GlobalPointSolve(const IwExtent1d& interval, const IwPoint3d& point,
                                          double tol, int type, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    GeomAdaptor_Curve c;
    if (type != IW_SO_MINIMIZE) return IW_ERR_NOT_SUPPORTED;
    if (!Adaptor(*this, interval, c) || !point.IsFinite()) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        gp_Pnt p(point.x, point.y, point.z);
        std::vector<IwSolution> found;
        // The projection is bounded to the interval on the engine curve itself.
        GeomAPI_ProjectPointOnCurve proj(p, GetEngine()->c3, interval.min, interval.max);
        for (int i = 1; i <= proj.NbPoints(); i++) found.push_back({proj.Parameter(i), proj.Distance(i)});
        // The projection finds only points where the curve is perpendicular; an end may be nearer.
        for (double t : {interval.min, interval.max}) found.push_back({t, c.Value(t).Distance(p)});
        // Both ends are always added, so found is never empty and front() is valid.
        std::stable_sort(found.begin(), found.end(),
                         [](const IwSolution& a, const IwSolution& b) { return a.distance < b.distance; });
        // Each candidate within best+slack is kept. Slack is |tol| with a floor of 1e-12. With
        // best 0.5 and tol 0.01, a candidate at 0.505 is kept and one at 0.52 is not.
        double best = found.front().distance, slack = std::max(std::fabs(tol), 1e-12);
        for (const IwSolution& s : found)
            if (s.distance <= best + slack) solutions.Add(s);
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineCurve::Length(const IwExtent1d& interval, double tol, double& length) const {
    GeomAdaptor_Curve c;
    if (!Adaptor(*this, interval, c)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        length = GCPnts_AbscissaPoint::Length(c, interval.min, interval.max,
                                              std::max(std::fabs(tol), 1e-12));
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineCurve::FindEndParameterByLength(double start, double length, double& end,
                                                  double tol) const {
    GeomAdaptor_Curve c;
    // The natural interval is loaded here, but start is only checked for being finite, not for
    // lying inside it.
    if (!Adaptor(*this, GetNaturalInterval(), c) || !std::isfinite(start) || !std::isfinite(length))
        return IW_ERR_BAD_DATA;
    return Guarded([&] {
        GCPnts_AbscissaPoint ap(std::max(std::fabs(tol), 1e-12), c, length, start);
        // If the engine cannot reach the length from start, the result is IW_ERR_OUT_OF_RANGE and
        // end is left unchanged.
        if (!ap.IsDone()) return IW_ERR_OUT_OF_RANGE;
        end = ap.Parameter();
        return IW_SUCCESS;
    });
}
