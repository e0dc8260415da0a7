// Small operations on closed polygons of a parameter plane, shared by the trim-loop sampler of
// kglNURBS and the trimmed-domain triangulator.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

// Crossings of the ray from the point towards +u with the closed polygon of n points (the last
// joins the first); odd means inside. A vertex at the point's height counts as above it.
int kglPointInPolygon2D(kglVector2 point, const kglVector2* polygon, uint32_t n);
// True when u and v lie strictly inside the box (min u, min v, max u, max v).
bool kglBox2DContainsStrict(const double* box, double u, double v);
// Reverses n points in place.
void kglReverse2DPoints(kglVector2* points, uint32_t n);
