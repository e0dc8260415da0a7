// Caps over one end of swept surfaces: the iso-curves at that end of each surface, joined into
// loops and closed by the cap worker.
#pragma once

#include <vector>

class kglLeaf;
class kglLKLD_NurbsSurfDesc;

// The iso-curves at one end (0 the start, 1 the end of each surface's v range) of the surfaces,
// joined within 0.001, capped flat into the leaf. A surface that is missing or not valid leaves
// the end without a cap.
void kglCapSurfaceEnds(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces, int end, kglLeaf& leaf);
