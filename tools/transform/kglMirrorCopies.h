// Mirrored copies of a leaf's geometry appended to a result leaf of the same kind: NURBS
// entities copied with their nets, knots and trims and their points moved, polygon meshes
// appended transformed.
#pragma once

#include "core/kglMatrix44.h"

class kglLeaf;

// The kind that a result of these inputs takes: the first of curve, surface or polygon mesh
// among them, -1 when none is.
int kglMirrorOutputKind(kglLeaf* const* inputs, unsigned count);

// Makes the result a leaf of the kind, keeping its node, name and colour; false when a leaf of
// that kind cannot be made.
bool kglSetResultKind(kglLeaf* result, int kind);

// Appends the input's geometry, moved by the matrix, to the result of the same kind; false
// when a copy could not be made.
bool kglAppendTransformedCopy(kglLeaf* result, kglLeaf* input, const kglMatrix44& transform);
