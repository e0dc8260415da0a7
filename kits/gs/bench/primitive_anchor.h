// The engine's primitive solids called directly, as the yardstick of the NURBS sphere: a sphere
// (BRepPrimAPI_MakeSphere) turned into B-spline faces (BRepBuilderAPI_NurbsConvert).
#pragma once

namespace gs_primitive_anchor {

// reps spheres of the radius, each converted to B-spline faces; the control points of the last
// sphere's faces.
int NurbsSpheres(double radius, int reps);

}  // namespace gs_primitive_anchor
