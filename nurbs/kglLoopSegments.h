// Trim curves of a surface from loops of parameter-plane curves, gaps bridged by straight
// segments; host service 20.
#pragma once

#include "core/kglFastMesh.h"

class kglLeaf;
class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;

// Loops of curve descriptions in loop order, each a curve in the (u, v) plane.
using kglCurveLoops = kglSafeMesh<kglFastMesh<kglLKLD_NurbsCurveDesc*>>;

// Appends the loops' curves to the surface's trims (which take them), inserting a straight
// segment wherever a curve's end lies more than du / 20 or dv / 20 from the next curve's start,
// announces each to the leaf, joins the trims and shrinks the surface to them. 1 done (also for
// no loops), 0 without a leaf, its surface data or the surface, or when a segment cannot be made.
int kglBuildLoopSegments(kglCurveLoops* loops, double du, double dv, kglLeaf* leaf,
                         kglLKLD_NurbsSurfDesc* desc);
