// The engine's lofts run directly for the loft benchmark.
#include "kits/gs/bench/loft_anchor.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <GeomFill_NSections.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColGeom_SequenceOfCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_SequenceOfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

namespace gs_loft_anchor {

struct Sections {
    std::vector<Handle(Geom_BSplineCurve)> curves;
    std::vector<TopoDS_Wire> wires;
};

Sections* MakeSections(const double* xyzw, int count, int n, const double* knots, int order) {
    std::vector<double> values;
    std::vector<int> mults;
    for (int i = 0; i < n + order; i++) {
        if (!values.empty() && knots[i] == values.back())
            mults.back()++;
        else
            values.push_back(knots[i]), mults.push_back(1);
    }
    TColStd_Array1OfReal k(1, int(values.size()));
    TColStd_Array1OfInteger m(1, int(values.size()));
    for (size_t i = 0; i < values.size(); i++) k(int(i) + 1) = values[i], m(int(i) + 1) = mults[i];
    auto* s = new Sections;
    for (int c = 0; c < count; c++) {
        TColgp_Array1OfPnt poles(1, n);
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; i++) {
            const double* p = xyzw + 4 * (size_t(c) * n + i);
            poles(i + 1) = gp_Pnt(p[0], p[1], p[2]);
            weights(i + 1) = p[3];
        }
        Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, weights, k, m, order - 1);
        s->curves.push_back(curve);
        s->wires.push_back(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(curve).Edge()).Wire());
    }
    return s;
}

void Free(Sections* sections) {
    delete sections;
}

int NSections(const Sections* sections, const double* params, int reps) {
    int poles = 0;
    for (int r = 0; r < reps; r++) {
        TColGeom_SequenceOfCurve curves;
        TColStd_SequenceOfReal t;
        for (size_t i = 0; i < sections->curves.size(); i++) {
            curves.Append(sections->curves[i]);
            t.Append(params[i]);
        }
        GeomFill_NSections fill(curves, t);
        fill.ComputeSurface();
        Handle(Geom_BSplineSurface) s = fill.BSplineSurface();
        if (!s.IsNull()) poles += s->NbUPoles() * s->NbVPoles();
    }
    return poles;
}

int ThruSections(const Sections* sections, int reps) {
    int faces = 0;
    for (int r = 0; r < reps; r++) {
        BRepOffsetAPI_ThruSections skin(Standard_False, Standard_False);
        for (const TopoDS_Wire& w : sections->wires) skin.AddWire(w);
        skin.CheckCompatibility(Standard_False);
        skin.Build();
        if (!skin.IsDone()) continue;
        for (TopExp_Explorer e(skin.Shape(), TopAbs_FACE); e.More(); e.Next()) faces++;
    }
    return faces;
}

}  // namespace gs_loft_anchor
