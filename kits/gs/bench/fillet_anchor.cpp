// The engine's plane fillet: both curves become edges, the fillet algorithm is set up on them
// and the plane, and the fillet nearest the point is taken with the edges cut to it.
#include "kits/gs/bench/fillet_anchor.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pln.hxx>

#include <vector>

namespace gs_fillet_anchor {

namespace {

TopoDS_Edge Edge(const Spline& s) {
    TColgp_Array1OfPnt poles(1, s.count);
    for (int i = 0; i < s.count; i++)
        poles(i + 1) = gp_Pnt(s.poles[3 * i], s.poles[3 * i + 1], s.poles[3 * i + 2]);
    std::vector<double> values;
    std::vector<int> mults;
    for (int i = 0; i < s.count + 4; i++) {
        if (!values.empty() && s.knots[i] == values.back()) {
            mults.back()++;
        } else {
            values.push_back(s.knots[i]);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal knots(1, int(values.size()));
    TColStd_Array1OfInteger m(1, int(values.size()));
    for (size_t i = 0; i < values.size(); i++) {
        knots(int(i) + 1) = values[i];
        m(int(i) + 1) = mults[i];
    }
    return BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, m, 3));
}

}  // namespace

int Fillet(const Spline& first, const Spline& second, double radius, const double near[3], int reps) {
    const TopoDS_Edge a = Edge(first), b = Edge(second);
    const gp_Pnt point(near[0], near[1], near[2]);
    int found = 0;
    for (int r = 0; r < reps; r++) {
        ChFi2d_FilletAPI fillet;
        fillet.Init(a, b, gp_Pln(gp::XOY()));
        fillet.Perform(radius);
        found = fillet.NbResults(point);
        TopoDS_Edge cutA, cutB;
        if (found) fillet.Result(point, cutA, cutB);
    }
    return found;
}

}  // namespace gs_fillet_anchor
