// Caps over one end of swept surfaces: the iso-curves at that end of each surface, joined into
// loops and closed by the cap worker.
#pragma once

#include <cstdint>

class kglLeaf;

// The iso-curves at v (0 the start, 1 the end, of each surface's v range taken as [0, 1]) of the
// leaf's surfaces first .. first + count - 1, joined within 0.001, capped into the leaf. A
// surface that is missing or not valid leaves the end without a cap.
void kglCapSurfaceEnds(kglLeaf& leaf, uint32_t first, uint32_t count, double v);
