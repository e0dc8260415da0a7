// The engine's face making and sewing called directly, as the yardstick of the conversion of
// surface descriptions into a sewn kit B-rep: one face per Bezier patch of its whole surface
// (BRepBuilderAPI_MakeFace), then one sewing of them all (BRepBuilderAPI_Sewing).
#pragma once

namespace gs_brep_anchor {

// count bicubic patches, 16 points (x, y, z) each with the first parameter fastest, made
// into faces and sewn within tol; the number of faces of the sewn shape. The patches are the
// engine's Bezier surfaces, or with bspline its single-span B-spline surfaces, as the surface
// descriptions are: the engine evaluates the two kinds at different costs along their borders.
int SewPatches(const double* xyz, int count, double tol, bool bspline);

}  // namespace gs_brep_anchor
