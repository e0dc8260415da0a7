// The engine's fillet of two edges in a plane called directly, as the yardstick of the curve
// fillet tool.
#pragma once

namespace gs_fillet_anchor {

// A cubic curve of count poles (x, y, z each, weights 1) on the clamped knot vector of
// count + 4 values.
struct Spline {
    const double* poles;
    int count;
    const double* knots;
};

// reps times: the fillet of the radius between the two curves as edges in the plane z = 0,
// the one nearest the point chosen; the number of fillets of the last run, so that nothing is
// optimised away.
int Fillet(const Spline& first, const Spline& second, double radius, const double near[3], int reps);

}  // namespace gs_fillet_anchor
