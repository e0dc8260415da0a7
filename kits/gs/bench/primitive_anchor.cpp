// The engine's sphere and NURBS conversion, and its prism of a B-spline edge, run directly for
// the primitive benchmarks.
#include "kits/gs/bench/primitive_anchor.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

namespace gs_primitive_anchor {

int NurbsSpheres(double radius, int reps) {
    int points = 0;
    for (int r = 0; r < reps; r++) {
        // Each repetition builds a fresh sphere and converts it, so the whole make-and-convert
        // path is repeated every time.
        BRepBuilderAPI_NurbsConvert convert(BRepPrimAPI_MakeSphere(radius).Shape());
        // Resetting here makes the result the pole count of the last sphere only, the same for any
        // reps of at least one; with reps 0 it stays 0.
        points = 0;
        for (TopExp_Explorer it(convert.Shape(), TopAbs_FACE); it.More(); it.Next()) {
            Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(it.Current())));
            // A face whose surface is not a B-spline after conversion adds nothing instead of
            // being used through a null handle.
            if (!s.IsNull()) points += s->NbUPoles() * s->NbVPoles();
        }
    }
    return points;
}

int MeshedSpheres(double radius, double deflection, int reps) {
    int triangles = 0;
    for (int r = 0; r < reps; r++) {
        TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(radius).Shape();
        // The constructor meshes at once, with an absolute linear deflection, angular deflection
        // 0.5 and no parallel run; the triangulations land on the sphere's own faces, which the
        // loop below reads back.
        BRepMesh_IncrementalMesh mesher(sphere, deflection, Standard_False, 0.5, Standard_False);
        triangles = 0;
        for (TopExp_Explorer it(sphere, TopAbs_FACE); it.More(); it.Next()) {
            TopLoc_Location where;
            Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), where);
            if (!mesh.IsNull()) triangles += mesh->NbTriangles();
        }
    }
    return triangles;
}

int CubicPrisms(const double* poles, int count, double height, int reps) {
    constexpr int degree = 3;
    int faces = 0;
    for (int r = 0; r < reps; r++) {
        TColgp_Array1OfPnt points(1, count);
        for (int i = 0; i < count; i++)
            points.SetValue(i + 1, gp_Pnt(poles[3 * i], poles[3 * i + 1], poles[3 * i + 2]));
        // For count = 5: spans = 2, knots 0, 1, 2 with multiplicities 4, 1, 4, summing to 9 =
        // count + degree + 1, the clamped uniform cubic; a count below 4 leaves no span.
        const int spans = count - degree;
        TColStd_Array1OfReal knots(1, spans + 1);
        TColStd_Array1OfInteger mults(1, spans + 1);
        for (int k = 0; k <= spans; k++) {
            knots.SetValue(k + 1, k);
            mults.SetValue(k + 1, k == 0 || k == spans ? degree + 1 : 1);
        }
        Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(points, knots, mults, degree);
        // The curve, its edge and the prism are all rebuilt each repetition, and only the faces of
        // the last prism are counted.
        BRepPrimAPI_MakePrism prism(BRepBuilderAPI_MakeEdge(curve).Edge(), gp_Vec(0, 0, height));
        faces = 0;
        for (TopExp_Explorer it(prism.Shape(), TopAbs_FACE); it.More(); it.Next())
            faces++;
    }
    return faces;
}

}  // namespace gs_primitive_anchor
