// The engine's B-spline curve called directly, as the benchmarks' yardstick for evaluating and
// editing our own curves.
#pragma once

namespace gs_anchor {

struct Curve;
// count points of x, y, z, w and count + order knots (a full, clamped vector).
Curve* MakeCurve(const double* xyzw, int count, const double* knots, int order);
void Free(Curve* curve);

// Evaluates n rising parameters over the domain with the point (order 0) or the derivatives up
// to order 1 or 2; the sum of the x values, so that nothing is optimised away.
double EvaluateMany(const Curve* curve, int n, int order);

int PoleCount(const Curve* curve);
// reps times: a copy of the curve, into which the values are inserted one by one (multiplicity 1).
void InsertKnots(const Curve* curve, const double* values, int n, int reps);
// reps times: a copy of the curve into which the n rising values go in one call (multiplicity 1).
void RefineKnots(const Curve* curve, const double* values, int n, int reps);
// reps times: a copy of the curve raised by one degree.
void IncreaseDegree(const Curve* curve, int reps);

// reps times: the curve cut by the engine's tangential deflection with the chord tolerance (no
// angle test); the point count of the last cut.
int TangentialDeflection(const Curve* curve, double chord, int reps);

}  // namespace gs_anchor
