// Circular arcs as kit curves: the exact rational arc from the engine's circle, and the
// non-rational quadratic whose inner points sit where the tangents of equal steps meet.
#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kits/gs/IwAxis2Placement.h"
#include "kits/gs/IwEngineCurve.h"

namespace {

// Start and sweep in radians: an end below the start goes on past a full turn, and no arc
// turns more than once. False for values that make no arc.
bool ArcAngles(double radius, double startDeg, double endDeg, double& start, double& sweep) {
    if (!std::isfinite(radius) || !(radius > 0) || !std::isfinite(startDeg) || !std::isfinite(endDeg))
        return false;
    double sweepDeg = endDeg - startDeg;
    if (sweepDeg < 0) sweepDeg += 360;
    sweepDeg = std::min(sweepDeg, 360.0);
    if (!(sweepDeg > 0)) return false;
    start = startDeg * M_PI / 180;
    sweep = sweepDeg * M_PI / 180;
    return true;
}

IwPoint3d OnPlacement(const IwAxis2Placement& at, double x, double y) {
    const IwPoint3d& o = at.GetOrigin();
    const IwVector3d &u = at.GetXAxis(), &v = at.GetYAxis();
    return {o.x + x * u.x + y * v.x, o.y + x * u.y + y * v.y, o.z + x * u.z + y * v.z};
}

}  // namespace

IwStatus IwBSplineCurve::CreateCircleSegment(IwContext& ctx, ULONG dim, const IwAxis2Placement& at, double radius,
                                             double startDeg, double endDeg, int, IwBSplineCurve*& out) {
    out = nullptr;
    double start = 0, sweep = 0;
    if (dim != 3 || !ArcAngles(radius, startDeg, endDeg, start, sweep)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        const IwPoint3d& o = at.GetOrigin();
        const IwVector3d &x = at.GetXAxis(), &z = at.GetZAxis();
        gp_Circ circle(gp_Ax2(gp_Pnt(o.x, o.y, o.z), gp_Dir(z.x, z.y, z.z), gp_Dir(x.x, x.y, x.z)), radius);
        Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(circle, start, start + sweep, true).Value();
        return NewCurveFrom(ctx, GeomConvert::CurveToBSplineCurve(arc), out);
    });
}

IwStatus IwBSplineCurve::ApproximateArc(IwContext& ctx, ULONG dim, ULONG count, const IwAxis2Placement& at,
                                        double radius, double startDeg, double endDeg, double tol,
                                        IwBSplineCurve*& out) {
    out = nullptr;
    double start = 0, sweep = 0;
    if (dim != 3 || count < 3 || count > 100000 || !(tol > 0) || !ArcAngles(radius, startDeg, endDeg, start, sweep))
        return IW_ERR_BAD_DATA;
    // count - 2 equal steps, but no step above a quarter turn, so that the tangents at its ends
    // meet close by; each inner point lies where they meet.
    const ULONG steps = std::max<ULONG>(count - 2, ULONG(std::ceil(sweep / (M_PI / 2) - 1e-9)));
    const double step = sweep / double(steps), reach = radius / std::cos(step / 2);
    std::vector<double> points, knots{0, 0, 0};
    auto add = [&](double r, double angle) {
        IwPoint3d p = OnPlacement(at, r * std::cos(angle), r * std::sin(angle));
        points.insert(points.end(), {p.x, p.y, p.z, 1});
    };
    add(radius, start);
    for (ULONG j = 0; j < steps; j++) add(reach, start + (j + 0.5) * step);
    add(radius, start + sweep);
    for (ULONG j = 1; j < steps; j++) knots.push_back(double(j));
    knots.insert(knots.end(), 3, double(steps));
    auto curve = std::make_unique<IwBSplineCurve>(ctx, 3);
    IwStatus status = curve->SetExpert(3, 2, 0, 0, ULONG(knots.size()), knots.data(), IW_POINTS_EUCLIDEAN_WEIGHTED,
                                       4, points.data());
    if (status == IW_SUCCESS) out = curve.release();
    return status;
}
