// How the views build the pick ray they hand to tools.
#pragma once

#include <cstdint>

#include "core/kglVector.h"
#include "scene/history/kglPickRay.h"

// The ray of the cursor (x, y), y downwards in a client area clientHeight high, given the pixel
// unprojected to the far plane (farPoint), the camera's eye and target in world coordinates and
// the world's bounding-box diagonal. The cursor is stored whatever happens; false as
// kglLineThrough.
bool BuildPickRay(kglPickRay& ray, int32_t x, int32_t y, int32_t clientHeight, const kglVector4& farPoint,
                  bool perspective, const kglVector4& eye, const kglVector4& target, double diagonal);
