// The engine's arcs of circle called directly, as the yardstick of the arc tools.
#pragma once

namespace gs_arc_anchor {

// reps times: the engine's arc from each start point, leaving along its tangent, to its end
// point (x, y, z each, count of each), converted to a B-spline curve when asked; the sum of the
// arcs' parameter lengths of the last run, so that nothing is optimised away.
double ArcsFromTangents(const double* starts, const double* tangents, const double* ends, int count, bool toBSpline,
                        int reps);

}  // namespace gs_arc_anchor
