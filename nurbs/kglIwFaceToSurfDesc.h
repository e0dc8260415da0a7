// Kit faces back into NURBS surface descriptions with parameter-plane trim curves.
#pragma once

class IwFace;
class kglLKLD_NurbsSurfDesc;

// Writes the face's B-spline surface into the description and appends the face's trim boundary,
// loop after loop, as trim curves (x = u, y = v, flags word or 2) unless every boundary curve
// only runs along an edge of the surface's domain from corner to corner. 1 on success; 0 for a
// face that is not on a kit B-spline surface (the description untouched), or a kit or memory
// failure after the surface was written (trims appended before it stay).
int kglIwFaceToSurfDesc(IwFace* face, kglLKLD_NurbsSurfDesc* desc);
