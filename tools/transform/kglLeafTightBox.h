// The box a leaf's visible geometry fills, rather than the box of its control points: NURBS
// curves and surfaces are tessellated to the model tolerance, surfaces inside their trim loops.
#pragma once

class kglLeaf;
struct kglBBox;
struct kglMatrix44;

// box: the leaf's geometry in its own coordinates, emptied first. transformed: the same points
// carried through matrix and added to it, or a copy of box without a matrix; a kind without
// geometry (lights, cameras) gets the point box at the origin and leaves transformed alone.
// 1 when measured (meshes by their kind's own box); 0 when the geometry could not be
// tessellated and both boxes are the kind's own; 0 for a null leaf, nothing written.
int kglGetLeafTightBox(kglBBox* box, kglBBox* transformed, kglLeaf* leaf, const kglMatrix44* matrix);
