// A batch record of a mesh leaf: the leaf, its global matrix and a colour, at the end of one
// of the world's lists.
#pragma once

#include "scene/draw/kglDrawBatches.h"

class kglLeaf;
class kglWorld;

// World display flag: the mesh kinds draw nothing.
inline constexpr uint32_t kglDrawNoMeshes = 0x4;

// Null when the list cannot grow.
kglAsyncDraw* kglQueueMeshRecord(kglWorld& world, kglBatchList list, kglLeaf* leaf, const kglVector4& colour);
