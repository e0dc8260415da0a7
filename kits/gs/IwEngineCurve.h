// Kit sources only: the engine curve a kit B-spline curve builds from its record, and the guard
// that turns engine exceptions into kit statuses.
#pragma once

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>

#include "kits/gs/IwCurve.h"

struct IwBSplineCurve::Engine {
    Handle(Geom_BSplineCurve) c3;
    Handle(Geom2d_BSplineCurve) c2;
};

// Runs an engine call; an engine exception becomes IW_ERR_KERNEL.
template <class F>
IwStatus Guarded(F&& f) {
    try {
        return f();
    } catch (const Standard_Failure&) {
        return IW_ERR_KERNEL;
    }
}
