// The engine's B-spline curve for the NURBS benchmarks: built once from our arrays, copied and
// edited with its own knot insertion and degree elevation.
#include "kits/bench/occt_nurbs_anchor.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <vector>

namespace nurbs_anchor {

// Holds the engine's curve handle; Free deletes the wrapper and with it this handle.
struct Curve {
    Handle(Geom_BSplineCurve) curve;
};

Curve* MakeCurve(const double* xyzw, int n, const double* knots, int degree) {
    // The engine's arrays are 1-based; point i takes xyzw[4i] to xyzw[4i+2] as its position and
    // xyzw[4i+3] as its weight.
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; i++) {
        poles.SetValue(i + 1, gp_Pnt(xyzw[4 * i], xyzw[4 * i + 1], xyzw[4 * i + 2]));
        weights.SetValue(i + 1, xyzw[4 * i + 3]);
    }
    std::vector<double> values;
    std::vector<int> mults;
    // The full knot vector of n + degree + 1 values becomes distinct values with multiplicities:
    // degree 2, n 3 and knots 0 0 0 1 1 1 give values 0 and 1 with multiplicities 3 and 3. Only
    // exactly equal neighbours merge.
    for (int i = 0; i < n + degree + 1; i++) {
        if (!values.empty() && knots[i] == values.back())
            mults.back()++;
        else
            values.push_back(knots[i]), mults.push_back(1);
    }
    TColStd_Array1OfReal k(1, int(values.size()));
    TColStd_Array1OfInteger m(1, int(values.size()));
    for (size_t i = 0; i < values.size(); i++) {
        k.SetValue(int(i) + 1, values[i]);
        m.SetValue(int(i) + 1, mults[i]);
    }
    return new Curve{new Geom_BSplineCurve(poles, weights, k, m, degree)};
}

void Free(Curve* curve) {
    delete curve;
}

int PoleCount(const Curve* curve) {
    return curve->curve->NbPoles();
}

void InsertKnots(const Curve* curve, const double* values, int n, int reps) {
    for (int r = 0; r < reps; r++) {
        // Each pass edits a fresh copy, so the given curve never changes and every pass does the
        // same work; the copy goes when the handle leaves scope.
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->curve->Copy());
        // Each value is inserted once, with tolerance 0.
        for (int i = 0; i < n; i++) c->InsertKnot(values[i], 1, 0.0);
    }
}

void IncreaseDegree(const Curve* curve, int reps) {
    for (int r = 0; r < reps; r++) {
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->curve->Copy());
        c->IncreaseDegree(c->Degree() + 1);
    }
}

}  // namespace nurbs_anchor
