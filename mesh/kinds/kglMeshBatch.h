// The check every mesh kind makes before it draws, and the world's flag that hides them.
#pragma once

#include <cstdint>
#include <optional>

class kglLeaf;
class kglLorix;
class kglWorld;

// World display flag: the mesh kinds draw nothing.
inline constexpr uint32_t kglDrawNoMeshes = 0x4;

// The first step of a mesh kind's Draw: finds the leaf's world and the display. Answers what
// Draw answers without drawing -- 0 when either is missing, 1 while the world hides the mesh
// kinds -- or nothing when the mesh is to be drawn.
std::optional<int> kglMeshSkipDraw(kglLeaf* leaf, kglWorld*& world, kglLorix*& display);
