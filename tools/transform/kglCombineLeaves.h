// Copies of one leaf's geometry (NURBS entities, triangle and polygon meshes, points) appended to a combined leaf of the same kind, placed through a
// matrix: the shared step of the combine and multi-combine tools.
#pragma once

class kglLeaf;
struct kglMatrix44;

// Whether leaves of the kind can be combined by kglAppendCombined.
bool kglIsCombinableKind(int kind);

// Appends a copy of every entity of source to result, its control points carried through
// placement: curves keep the end joins between entities of the same source, surfaces their
// trims; meshes are appended with their indices moved past the result's. 0 when a copy cannot
// be made or the kinds differ; a failed copy of NURBS entities or a polygon mesh empties the
// result.
int kglAppendCombined(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement);

// The last step of a combine: a triangle-mesh result welds the coincident border vertices of
// its pieces. Other kinds are left as they are (1).
int kglWeldCombined(kglLeaf* result);
