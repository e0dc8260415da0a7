// A batch record of a mesh leaf: the leaf, its global matrix and a colour, at the end of one
// of the world's lists; and the check every mesh kind makes before it draws.
#pragma once

#include <optional>

#include "scene/draw/kglDrawBatches.h"

class kglLeaf;
class kglLorix;
class kglWorld;

// World display flag: the mesh kinds draw nothing.
inline constexpr uint32_t kglDrawNoMeshes = 0x4;

// Null when the list cannot grow.
kglAsyncDraw* kglQueueMeshRecord(kglWorld& world, kglBatchList list, kglLeaf* leaf, const kglVector4& colour);

// The first step of a mesh kind's Draw: finds the leaf's world and the display. Answers what
// Draw answers without drawing -- 0 when either is missing, 1 while the world hides the mesh
// kinds -- or nothing when the mesh is to be drawn.
std::optional<int> kglMeshSkipDraw(kglLeaf* leaf, kglWorld*& world, kglLorix*& display);
