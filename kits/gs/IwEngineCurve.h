// Kit sources only: the engine curve a kit B-spline curve builds from its record, new kit
// objects read back from engine ones, and the guard that turns engine exceptions into kit
// statuses.
#pragma once

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>

#include "kits/gs/IwSurface.h"

struct IwBSplineCurve::Engine {
    Handle(Geom_BSplineCurve) c3;
    Handle(Geom2d_BSplineCurve) c2;
};

// New kit curves made in ctx from engine curves.
IwStatus NewCurveFrom(IwContext& ctx, const Handle(Geom_BSplineCurve)& c, IwBSplineCurve*& out);
IwStatus NewCurveFrom(IwContext& ctx, const Handle(Geom2d_BSplineCurve)& c, IwBSplineCurve*& out);
// A numerics record in scratch with the engine surface's data.
IwStatus SurfaceRecord(gwNLib::context& scratch, const Handle(Geom_BSplineSurface)& s,
                       gwNLib::surface& out);

// The nearest approach of two B-spline curves over their intervals (GlobalCurveSolve's
// IW_SO_MINIMIZE).
IwStatus IwNearestCurvePoints(const IwCurve& a, const IwExtent1d& ia, const IwCurve& b, const IwExtent1d& ib,
                              IwSolutionArray& solutions);

// Runs an engine call; an engine exception becomes IW_ERR_KERNEL.
template <class F>
IwStatus Guarded(F&& f) {
    try {
        return f();
    } catch (const Standard_Failure&) {
        return IW_ERR_KERNEL;
    }
}
