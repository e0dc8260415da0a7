// The engine's B-spline curve called directly, as the NURBS benchmarks' yardstick for our own
// knot tools.
#pragma once

namespace nurbs_anchor {

struct Curve;
// A rational curve of n points (x, y, z, w each), the full knot vector and the degree.
Curve* MakeCurve(const double* xyzw, int n, const double* knots, int degree);
void Free(Curve* curve);
int PoleCount(const Curve* curve);

// reps times: a copy of the curve, into which the values are inserted one by one (multiplicity 1).
void InsertKnots(const Curve* curve, const double* values, int n, int reps);
// reps times: a copy of the curve raised by one degree.
void IncreaseDegree(const Curve* curve, int reps);

}  // namespace nurbs_anchor
