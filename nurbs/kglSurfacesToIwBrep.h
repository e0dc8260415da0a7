// NURBS surface descriptions into one sewn kit B-rep, for the tools that join, intersect, trim
// and fillet surfaces through the kit.
#pragma once

#include "core/kglPtrMesh.h"

class IwBrep;
class kglLKLD_NurbsSurfDesc;

// Adds to the caller's B-rep the faces of every valid description (one or more per trim region;
// untrimmed regions are cut where a knot line's continuity rating is below 3), sews them within
// sewTol unless it is 1e-24 or less, and gives every face its trim curves. Outside legacy mode
// (kglMain's legacy flag 0) the B-rep's tolerance becomes 1e-5 of the diagonal of the box of all
// control points and the segment (0, 0, 0)-(10, 0, 0). A region no builder takes is passed over,
// except in legacy mode without robust, where it ends the call with 0. 1 on success; 0 for an
// empty list, a kit failure of a continuity query or of a face's trim curves. A failing or
// interrupted sewing leaves the faces unsewn and is not a failure.
int kglSurfacesToIwBrep(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* surfaces, double sewTol, IwBrep* brep,
                        int robust);
