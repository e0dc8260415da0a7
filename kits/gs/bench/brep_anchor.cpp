// The engine's face making and sewing, for the B-rep conversion benchmark.
#include "kits/gs/bench/brep_anchor.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>

namespace gs_brep_anchor {

int SewPatches(const double* xyz, int count, double tol, bool bspline) {
    // Knots 0 and 1, each of multiplicity 4, with degree 3 give a single span, so the B-spline has
    // exactly the 4 x 4 poles of the Bezier patch.
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(4);
    BRepBuilderAPI_Sewing sewing(tol);
    for (int p = 0; p < count; p++) {
        TColgp_Array2OfPnt poles(1, 4, 1, 4);
        for (int j = 0; j < 4; j++)
            for (int i = 0; i < 4; i++) {
                // Each patch takes 48 doubles (16 points of 3); point i of row j sits at 4 * j +
                // i, so i runs fastest and fills the first pole index.
                const double* q = xyz + 48 * p + 3 * (4 * j + i);
                poles(i + 1, j + 1) = gp_Pnt(q[0], q[1], q[2]);
            }
        Handle(Geom_Surface) s;
        if (bspline) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
        else s = new Geom_BezierSurface(poles);
        // The face covers the surface's whole parameter range, with the engine's confusion
        // tolerance.
        sewing.Add(BRepBuilderAPI_MakeFace(s, Precision::Confusion()).Face());
    }
    // All faces are added first and sewn in one pass within tol.
    sewing.Perform();
    int faces = 0;
    // Faces are counted on the sewn shape, so a patch the sewing drops is not counted.
    for (TopExp_Explorer ex(sewing.SewedShape(), TopAbs_FACE); ex.More(); ex.Next()) faces++;
    return faces;
}

}  // namespace gs_brep_anchor
