// The engine's primitive solids called directly, as the yardstick of the NURBS sphere: a sphere
// (BRepPrimAPI_MakeSphere) turned into B-spline faces (BRepBuilderAPI_NurbsConvert); of the
// polygon sphere: the same sphere meshed (BRepMesh_IncrementalMesh); and of the extrusion: a cubic B-spline edge swept along a vector (BRepPrimAPI_MakePrism).
#pragma once

namespace gs_primitive_anchor {

// reps spheres of the radius, each converted to B-spline faces; the control points of the last
// sphere's faces.
int NurbsSpheres(double radius, int reps);

// reps spheres of the radius made and meshed by BRepMesh_IncrementalMesh within the linear
// deflection (angular deflection 0.5); the triangles of the last sphere's mesh.
int MeshedSpheres(double radius, double deflection, int reps);

// reps prisms of the clamped uniform cubic through the count poles (x, y, z each), swept by
// height along z, the curve and its edge made anew each time; the faces of the last prism.
int CubicPrisms(const double* poles, int count, double height, int reps);

}  // namespace gs_primitive_anchor
