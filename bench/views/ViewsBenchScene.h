// The scene of the view benchmark, built by native code (the NURBS headers are not for winelib
// files): a parallel camera looking down on a square of side x side cells holding 2,000 leaves,
// cubic curves and bicubic surfaces by turns.
#pragma once

class kglLeaf;
class kglWorld;

// The leaf kinds are set up, the leaves added to the world's root; the camera is answered.
kglLeaf* ViewsBenchScene(kglWorld& world, int side);
