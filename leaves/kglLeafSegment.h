// The first span of a curve leaf's curve as the tools that work on straight inputs read it: its
// first two control points with their pending point offsets, carried into another node's frame.
#pragma once

#include "core/kglVector.h"

class kglLeaf;
class kglNode;

// b becomes control point 0 and a control point 1 of the leaf's curve of that index, each moved
// by its pending offset, both carried from the leaf's global frame into the target's when a
// target is given. 0, with both (0, 0, 0, 1), when the leaf is not a curve leaf or the curve is
// missing or has fewer than 2 control points.
int kglGetLeafSegment(kglVector4* a, kglLeaf* leaf, int curve, kglNode* target, kglVector4* b);
