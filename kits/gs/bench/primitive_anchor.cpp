// The engine's sphere and NURBS conversion run directly for the primitive benchmark.
#include "kits/gs/bench/primitive_anchor.h"

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

namespace gs_primitive_anchor {

int NurbsSpheres(double radius, int reps) {
    int points = 0;
    for (int r = 0; r < reps; r++) {
        BRepBuilderAPI_NurbsConvert convert(BRepPrimAPI_MakeSphere(radius).Shape());
        points = 0;
        for (TopExp_Explorer it(convert.Shape(), TopAbs_FACE); it.More(); it.Next()) {
            Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(it.Current())));
            if (!s.IsNull()) points += s->NbUPoles() * s->NbVPoles();
        }
    }
    return points;
}

}  // namespace gs_primitive_anchor
