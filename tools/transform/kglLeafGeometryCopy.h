// Copying the geometry of one leaf into another of the same kind, point offsets of point
// editing included, so that the copy shows what the source shows.
#pragma once

class kglLeaf;

// Appends copies of the source's entities to the target, whose kind must be the source's: NURBS
// curves (with the joins between copied curves pointing at the copies), NURBS surfaces and
// polygon meshes. Each copied entity carries the offsets stored on the source. 1 when copied or
// when the kind has nothing to copy; 0 after a failed copy, the target then emptied.
int kglCopyLeafGeometry(kglLeaf& source, kglLeaf& target);
