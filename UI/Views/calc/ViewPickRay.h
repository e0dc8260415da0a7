// How the views build the pick ray they hand to tools, and the line a point drag follows.
#pragma once

#include <cstdint>

#include "core/kglVector.h"
#include "scene/history/kglPickRay.h"

// x, y and z are finite numbers.
bool ViewFinitePoint(const kglVector4& v);

// The line through a world point as the camera sees it: from the eye through the point in a
// perspective view; in a parallel view along the view direction towards the viewer, starting
// reach behind the point. False, with the line untouched, when it has no direction or is not
// finite (the point on the eye, a camera looking nowhere, a broken transform).
bool ViewLineThrough(const kglVector4& point, bool perspective, const kglVector4& eye, const kglVector4& target,
                     double reach, kglVector4& origin, kglVector4& direction);

// The ray of the cursor (x, y), y downwards in a client area clientHeight high, given the pixel
// unprojected to the far plane (farPoint), the camera's eye and target in world coordinates and
// the world's bounding-box diagonal. The cursor is stored whatever happens; false as
// ViewLineThrough.
bool BuildPickRay(kglPickRay& ray, int32_t x, int32_t y, int32_t clientHeight, const kglVector4& farPoint,
                  bool perspective, const kglVector4& eye, const kglVector4& target, double diagonal);
