// The engine's B-spline curve made from our flat form (x, y, z, w per point, the full knot
// vector), shared by the benchmark anchors; included only by their sources.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <vector>

namespace gs_anchor {

inline Handle(Geom_BSplineCurve) OcctCurve(const double* xyzw, int count, const double* knots, int order) {
    TColgp_Array1OfPnt poles(1, count);
    TColStd_Array1OfReal weights(1, count);
    for (int i = 0; i < count; i++) {
        poles(i + 1) = gp_Pnt(xyzw[4 * i], xyzw[4 * i + 1], xyzw[4 * i + 2]);
        weights(i + 1) = xyzw[4 * i + 3];
    }
    // The engine holds distinct knots with multiplicities.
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
    return new Geom_BSplineCurve(poles, weights, k, m, order - 1);
}

}  // namespace gs_anchor
