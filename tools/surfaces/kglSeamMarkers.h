// The seam markers the skinning tools draw while interactive: where each closed section starts.
#pragma once

#include <vector>

#include "core/kglVector.h"

class kglLeaf;
class kglLorix;
class kglWorld;

// The seam points as yellow markers in the leaf's frame: the points in highlight style 1, the
// line through them in style 2.
void kglDrawSeamMarkers(kglLorix& d, kglWorld& world, kglLeaf& leaf, const std::vector<kglVector4>& points);
