// The engine's pipe run directly for the pipe benchmark.
#include "kits/gs/bench/pipe_anchor.h"
#include "kits/gs/bench/occt_curve.h"

#include <GeomFill_Pipe.hxx>
#include <Geom_BSplineSurface.hxx>

namespace gs_pipe_anchor {

// Both curves are built once in MakePipe, so Sweep times only the pipe; owned by the caller until
// Free.
struct Pipe {
    Handle(Geom_BSplineCurve) path, section;
};

Pipe* MakePipe(const double* pathXyzw, int pathCount, const double* pathKnots, int pathOrder,
               const double* sectionXyzw, int sectionCount, const double* sectionKnots, int sectionOrder) {
    return new Pipe{gs_anchor::OcctCurve(pathXyzw, pathCount, pathKnots, pathOrder),
                    gs_anchor::OcctCurve(sectionXyzw, sectionCount, sectionKnots, sectionOrder)};
}

void Free(Pipe* pipe) {
    delete pipe;
}

int Sweep(const Pipe* pipe, double tolerance, int reps) {
    int poles = 0;
    for (int r = 0; r < reps; r++) {
        // A new pipe each rep, so no run reuses the previous result.
        GeomFill_Pipe sweep(pipe->path, pipe->section, GeomFill_IsCorrectedFrenet);
        // Standard_False lets the approximation be rational rather than forcing a polynomial
        // surface.
        sweep.Perform(tolerance, Standard_False);
        if (!sweep.IsDone()) continue;
        // A result that is not a B-spline surface downcasts to null and adds no poles.
        Handle(Geom_BSplineSurface) surface = Handle(Geom_BSplineSurface)::DownCast(sweep.Surface());
        if (!surface.IsNull()) poles += surface->NbUPoles() * surface->NbVPoles();
    }
    return poles;
}

}  // namespace gs_pipe_anchor
