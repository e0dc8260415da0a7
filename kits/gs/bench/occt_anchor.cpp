// The engine's B-spline curve evaluated and edited directly for the benchmarks.
#include "kits/gs/bench/occt_anchor.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <vector>

namespace gs_anchor {

struct Curve {
    Handle(Geom_BSplineCurve) c;
};

Curve* MakeCurve(const double* xyzw, int count, const double* knots, int order) {
    TColgp_Array1OfPnt poles(1, count);
    TColStd_Array1OfReal weights(1, count);
    for (int i = 0; i < count; i++) {
        poles(i + 1) = gp_Pnt(xyzw[4 * i], xyzw[4 * i + 1], xyzw[4 * i + 2]);
        weights(i + 1) = xyzw[4 * i + 3];
    }
    std::vector<double> values;
    std::vector<int> mults;
    for (int i = 0; i < count + order; i++) {
        if (!values.empty() && knots[i] == values.back())
            mults.back()++;
        else
            values.push_back(knots[i]), mults.push_back(1);
    }
    TColStd_Array1OfReal k(1, int(values.size()));
    TColStd_Array1OfInteger m(1, int(values.size()));
    for (size_t i = 0; i < values.size(); i++) k(int(i) + 1) = values[i], m(int(i) + 1) = mults[i];
    return new Curve{new Geom_BSplineCurve(poles, weights, k, m, order - 1)};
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
        double t = a + (b - a) * i / (n - 1);
        if (order == 0) {
            c.D0(t, p);
        } else if (order == 1) {
            c.D1(t, p, d1);
        } else {
            c.D2(t, p, d1, d2);
        }
        sum += p.X() + d1.X() + d2.X();
    }
    return sum;
}

int PoleCount(const Curve* curve) {
    return curve->c->NbPoles();
}

void InsertKnots(const Curve* curve, const double* values, int n, int reps) {
    for (int r = 0; r < reps; r++) {
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->c->Copy());
        for (int i = 0; i < n; i++) c->InsertKnot(values[i], 1, 0.0);
    }
}

void IncreaseDegree(const Curve* curve, int reps) {
    for (int r = 0; r < reps; r++) {
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->c->Copy());
        c->IncreaseDegree(c->Degree() + 1);
    }
}

}  // namespace gs_anchor
