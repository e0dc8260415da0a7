// Kit faces back into NURBS surface descriptions with parameter-plane trim curves, and the steps
// of that conversion that the surface leaves' own face conversion shares.
#pragma once

#include "core/kglPtrMesh.h"
#include "kits/gs/IwKit.h"

class IwBSplineSurface;
class IwFace;
class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;
class kglNCurve;

// Writes the face's B-spline surface into the description and appends the face's trim boundary,
// loop after loop, as trim curves (x = u, y = v, flags word or 2) unless every boundary curve
// only runs along an edge of the surface's domain from corner to corner. 1 on success; 0 for a
// face that is not on a kit B-spline surface (the description untouched), or a kit or memory
// failure after the surface was written (trims appended before it stay).
int kglIwFaceToSurfDesc(IwFace* face, kglLKLD_NurbsSurfDesc* desc);

// The face's surface when it is a kit B-spline surface, else null (also for no face).
IwBSplineSurface* kglIwFaceBSplineSurface(IwFace* face);
// The face's oriented trim boundary in the parameter plane as numerics curves in the kit's
// order, with the number of curves of each loop. The kit's curves are freed on every path.
// 1, or 0 when the kit gives no boundary or a curve cannot be converted.
int kglIwFaceTrimCurves(IwFace* face, IwTA<ULONG>& loopSizes, kglPtrMesh<kglNCurve*>& curves);
// A new description of the curve carrying the trim mark, its point marks cleared, or null.
kglLKLD_NurbsCurveDesc* kglNewTrimDesc(kglNCurve* curve);
