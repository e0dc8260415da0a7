// The engine's nearest-point search on a B-spline surface called directly, as the yardstick of
// the surface's closest-point query.
#pragma once

namespace closest_anchor {

struct Surface;
// nu x nv points of x, y, z, w (u index fastest) and clamped full knot vectors of nu + uOrder
// and nv + vOrder values.
Surface* MakeSurface(const double* xyzw, int nu, int nv, const double* uKnots, int uOrder,
                     const double* vKnots, int vOrder);
void Free(Surface* surface);

// The nearest surface point of each of the count points (x, y, z) with a projector made per
// point (perQuery) or one projector set up once; the sum of the distances.
double ProjectAll(const Surface* surface, const double* xyz, int count, bool perQuery);

}  // namespace closest_anchor
