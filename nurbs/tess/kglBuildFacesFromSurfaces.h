// Kit faces from NURBS surface descriptions for the kit tessellation: untrimmed surfaces cut
// into smooth patches, trimmed ones bounded by their trim loops, coincident neighbouring
// control points pushed apart first so the kit never meets collapsed edges inside a net or a
// trim curve.
#pragma once

#include "core/kglPtrMesh.h"

class IwBrep;
class kglLKLD_NurbsSurfDesc;
class kglNCurve;
class kglNSurface;

// Adds the faces of every valid description to the body and sews them within sewTol. The
// descriptions' knot vectors are remapped to [0, 1] and snapped to 0.001 in place, so callers
// hand over descriptions of their own. An invalid description or one whose net collapses is
// passed over; a kit failure ends the build with 0, the faces made so far staying in the body.
// 1 when every step succeeded.
int kglBuildFacesFromSurfaces(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list, double sewTol, IwBrep* body);
// Moves apart coincident neighbours along every interior row and column of the control net
// (the border rows and columns may collapse to a pole); 0 when an interior row or column has no
// two distinct points.
int kglSeparateCoincidentNetPoints(kglNSurface* surface);
// The same along the control polygon; 0 when all its points coincide.
int kglSeparateCoincidentCurvePoints(kglNCurve* curve);
