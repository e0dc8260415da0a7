// The engine's pipe called directly, as the yardstick of the pipe tool: a section curve swept
// along a path curve (GeomFill_Pipe with the corrected Frenet frame) and approximated into one
// B-spline surface.
#pragma once

namespace gs_pipe_anchor {

struct Pipe;
// The path and the section, each a B-spline curve of n points (x, y, z, w each) and n + order
// knots.
Pipe* MakePipe(const double* pathXyzw, int pathCount, const double* pathKnots, int pathOrder,
               const double* sectionXyzw, int sectionCount, const double* sectionKnots, int sectionOrder);
void Free(Pipe* pipe);

// reps sweeps approximated within the tolerance; the sum of the surfaces' pole counts, so that
// nothing is optimised away (0 for a sweep that failed).
int Sweep(const Pipe* pipe, double tolerance, int reps);

}  // namespace gs_pipe_anchor
