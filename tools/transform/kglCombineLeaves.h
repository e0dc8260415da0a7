// Copies of one leaf's geometry appended to a combined leaf of the same kind, placed through a
// matrix: the shared step of the combine and multi-combine tools.
#pragma once

class kglLeaf;
struct kglMatrix44;

// Whether leaves of the kind can be combined by kglAppendCombined.
bool kglIsCombinableKind(int kind);

// Appends a copy of every entity of source to result, its control points carried through
// placement: curves keep the end joins between entities of the same source, surfaces their
// trims. 0 when an entity cannot be copied or the kinds differ; a failed curve copy empties
// the result.
int kglAppendCombined(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement);
