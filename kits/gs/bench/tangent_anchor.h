// The engine's lines tangent to two plane curves called directly, as the yardstick of the
// segment tangent to two curves.
#pragma once

namespace gs_tangent_anchor {

// A curve of the plane z = 0 in our flat form: x, y, z, w per point and the full knot vector.
struct Curve {
    const double* xyzw;
    int count;
    const double* knots;
    int order;
};

// reps times: the line touching both curves found from the start parameters on each; the
// number of lines of the last run, so that nothing is optimised away, and the touching
// parameters of its first line.
int TangentLines(const Curve& first, const Curve& second, double start1, double start2, int reps, double& on1,
                 double& on2);

}  // namespace gs_tangent_anchor
