// The engine's B-spline curve called directly, as the benchmarks' yardstick for the evaluation
// of the numerics curve.
#pragma once

namespace gs_anchor {

struct Curve;
// count points of x, y, z, w and count + order knots (a full, clamped vector).
Curve* MakeCurve(const double* xyzw, int count, const double* knots, int order);
void Free(Curve* curve);

// Evaluates n rising parameters over the domain with the point (order 0) or the derivatives up
// to order 1 or 2; the sum of the x values, so that nothing is optimised away.
double EvaluateMany(const Curve* curve, int n, int order);

}  // namespace gs_anchor
