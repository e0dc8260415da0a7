// The plane of a curve leaf's control points: the default direction the extrusion, path cast,
// pipe and surface trim tools give their curves.
#pragma once

#include "core/kglVector.h"

class kglLeaf;

// From the control points of the leaf's curves as the leaf reports them (pending offsets
// applied), in order across the curves: the first point as base, the unit normal of the plane
// of the first three points that span one, and tip = base + length x normal; answers 1. For
// points on one straight line, the normal is taken across the line away from the coordinate
// axis the line runs least along (tip written too), answering 0. Fewer than two distinct
// points answer 0 with only the base written, a leaf without curves 0 with nothing written.
int kglCurvePlaneNormal(kglLeaf* curveLeaf, kglVector4* base, kglVector4* tip, double length, kglVector4* normal);
