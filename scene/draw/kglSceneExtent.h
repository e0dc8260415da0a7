// What the scene drawing adds to the scene box beyond the leaves' own boxes, so that the
// camera's depth range covers lights and marked objects too.
#pragma once

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"

#include <cstdint>

class kglNode;

// The boxes lights answer under the node united into box; 1 when any light answered.
int32_t kglUnionLightBounds(kglNode* node, kglBBox& box);
// The origins of the selected leaves under the node, with m the matrix above it.
void kglUnionMarkedOrigins(kglNode* node, kglBBox& box, const kglMatrix44& m);
