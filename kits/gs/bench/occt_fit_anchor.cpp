// The engine's point interpolation run directly for the fitting benchmarks.
#include "kits/gs/bench/occt_fit_anchor.h"

#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>

namespace gs_fit_anchor {

int Interpolate(const double* xyz, int count, int reps) {
    // The point array is built once and shared through its handle by every rep.
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, count);
    for (int i = 0; i < count; i++) points->SetValue(i + 1, gp_Pnt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    int poles = 0;
    for (int r = 0; r < reps; r++) {
        // Standard_False makes the curve not periodic; 1e-9 is the tolerance under which points
        // count as coinciding.
        GeomAPI_Interpolate fit(points, Standard_False, 1e-9);
        fit.Perform();
        // A failed fit keeps the previous rep's pole count.
        if (fit.IsDone()) poles = fit.Curve()->NbPoles();
    }
    return poles;
}

}  // namespace gs_fit_anchor
