// The engine's B-spline curve evaluated and edited directly for the benchmarks.
#include "kits/gs/bench/occt_anchor.h"
#include "kits/gs/bench/occt_curve.h"

#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <vector>

namespace gs_anchor {

// Holds the engine's curve handle; owned by the caller until Free.
struct Curve {
    Handle(Geom_BSplineCurve) c;
};

Curve* MakeCurve(const double* xyzw, int count, const double* knots, int order) {
    return new Curve{OcctCurve(xyzw, count, knots, order)};
}

void Free(Curve* curve) {
    delete curve;
}

double EvaluateMany(const Curve* curve, int n, int order) {
    const Geom_BSplineCurve& c = *curve->c;
    const double a = c.FirstParameter(), b = c.LastParameter();
    double sum = 0;
    gp_Pnt p;
    gp_Vec d1, d2;
    for (int i = 0; i < n; i++) {
        // The parameters run evenly from a to b inclusive: with n = 3 they are a, (a + b) / 2 and
        // b.
        double t = a + (b - a) * i / (n - 1);
        // Any order other than 0 or 1 evaluates up to the second derivative.
        if (order == 0) {
            c.D0(t, p);
        } else if (order == 1) {
            c.D1(t, p, d1);
        } else {
            c.D2(t, p, d1, d2);
        }
        // Adding the derivatives' x values keeps their results in use.
        sum += p.X() + d1.X() + d2.X();
    }
    return sum;
}

int PoleCount(const Curve* curve) {
    return curve->c->NbPoles();
}

void InsertKnots(const Curve* curve, const double* values, int n, int reps) {
    for (int r = 0; r < reps; r++) {
        // Each rep works on a fresh copy, so the shared curve is left unchanged and every rep
        // starts from the same knots.
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->c->Copy());
        // With parametric tolerance 0.0, only an exactly equal existing knot counts as the same
        // knot.
        for (int i = 0; i < n; i++) c->InsertKnot(values[i], 1, 0.0);
    }
}

void RefineKnots(const Curve* curve, const double* values, int n, int reps) {
    TColStd_Array1OfReal knots(1, n);
    TColStd_Array1OfInteger mults(1, n);
    for (int i = 0; i < n; i++) knots(i + 1) = values[i], mults(i + 1) = 1;
    for (int r = 0; r < reps; r++) {
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->c->Copy());
        // Standard_True adds the multiplicity to a knot already present instead of replacing it.
        c->InsertKnots(knots, mults, 0.0, Standard_True);
    }
}

void IncreaseDegree(const Curve* curve, int reps) {
    for (int r = 0; r < reps; r++) {
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->c->Copy());
        // Each copy is raised one degree from its own current degree.
        c->IncreaseDegree(c->Degree() + 1);
    }
}

int TangentialDeflection(const Curve* curve, double chord, int reps) {
    int count = 0;
    for (int r = 0; r < reps; r++) {
        GeomAdaptor_Curve adaptor(curve->c);
        // An angular deflection of pi leaves the angle practically unconstrained, so the chord
        // tolerance decides the points.
        GCPnts_TangentialDeflection td(adaptor, M_PI, chord);
        count = td.NbPoints();
    }
    return count;
}

}  // namespace gs_anchor
