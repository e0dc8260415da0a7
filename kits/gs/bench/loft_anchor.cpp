// The engine's lofts run directly for the loft benchmark.
#include "kits/gs/bench/loft_anchor.h"
#include "kits/gs/bench/occt_curve.h"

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

using gs_anchor::OcctCurve;

// The curves feed NSections and the wires feed ThruSections; both are made once in MakeSections
// and kept in step, one of each per section.
struct Sections {
    std::vector<Handle(Geom_BSplineCurve)> curves;
    std::vector<TopoDS_Wire> wires;
};

Sections* MakeSections(const double* xyzw, int count, int n, const double* knots, int order) {
    auto* s = new Sections;
    for (int c = 0; c < count; c++) {
        // Section c's points start 4 * c * n doubles in; size_t keeps the offset from overflowing
        // int. Every section shares the same knots and order.
        Handle(Geom_BSplineCurve) curve = OcctCurve(xyzw + 4 * size_t(c) * n, n, knots, order);
        s->curves.push_back(curve);
        s->wires.push_back(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(curve).Edge()).Wire());
    }
    return s;
}

void Free(Sections* sections) {
    delete sections;
}

// params is read once per section, so it must hold at least as many values as there are sections.
int NSections(const Sections* sections, const double* params, int reps) {
    int poles = 0;
    for (int r = 0; r < reps; r++) {
        // The sequences are rebuilt each rep, so filling them is part of the timed work.
        TColGeom_SequenceOfCurve curves;
        TColStd_SequenceOfReal t;
        for (size_t i = 0; i < sections->curves.size(); i++) {
            curves.Append(sections->curves[i]);
            t.Append(params[i]);
        }
        GeomFill_NSections fill(curves, t);
        fill.ComputeSurface();
        // A null surface adds nothing to the pole sum.
        Handle(Geom_BSplineSurface) s = fill.BSplineSurface();
        if (!s.IsNull()) poles += s->NbUPoles() * s->NbVPoles();
    }
    return poles;
}

int ThruSections(const Sections* sections, int reps) {
    int faces = 0;
    for (int r = 0; r < reps; r++) {
        // Standard_False twice: a shell rather than a solid, and smooth rather than ruled.
        BRepOffsetAPI_ThruSections skin(Standard_False, Standard_False);
        for (const TopoDS_Wire& w : sections->wires) skin.AddWire(w);
        // With the compatibility check off, the wires are used as given.
        skin.CheckCompatibility(Standard_False);
        skin.Build();
        // A failed skin adds no faces; the count runs over all reps.
        if (!skin.IsDone()) continue;
        for (TopExp_Explorer e(skin.Shape(), TopAbs_FACE); e.More(); e.Next()) faces++;
    }
    return faces;
}

}  // namespace gs_loft_anchor
