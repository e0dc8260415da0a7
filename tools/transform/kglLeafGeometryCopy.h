// Copying the geometry of one leaf into another of the same kind: the one copy step of the
// instance, combine and mirror tools, each adding what is its own around it.
#pragma once

class kglLeaf;
struct kglMatrix44;

// Appends copies of the source's entities to the target, whose kind must be the source's: NURBS
// curves (joins between copied curves pointing at the copies), NURBS surfaces and polygon
// meshes. With offsets, the point-editing offsets kept on the source are added to each copied
// entity; then a placement, when given, carries the copied points. True when copied or when the
// kind has nothing to copy here; false when a copy could not be made (the target keeps what was
// appended before, for the caller to empty or keep).
bool kglAppendLeafEntities(kglLeaf& source, kglLeaf& target, const kglMatrix44* placement, bool withOffsets);

// Appends copies of the source's entities, offsets included, so that the copy shows what the
// source shows. 1 when copied or when the kind has nothing to copy; 0 after a failed copy, the
// target then emptied.
int kglCopyLeafGeometry(kglLeaf& source, kglLeaf& target);
