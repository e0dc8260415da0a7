// The engine's pipe shell called directly, as the yardstick of the one-rail sweep: a profile
// curve swept along a spine curve (BRepOffsetAPI_MakePipeShell, corrected Frenet frame).
#pragma once

namespace gs_pipe_shell_anchor {

struct Pipe;
// The profile and spine curves, each of n points (x, y, z, w), n + order knots and the order.
Pipe* Make(const double* profileXyzw, int profileCount, const double* profileKnots, int profileOrder,
           const double* spineXyzw, int spineCount, const double* spineKnots, int spineOrder);
void Free(Pipe* pipe);
// reps sweeps of the profile along the spine; the number of faces made.
int Sweep(const Pipe* pipe, int reps);

}  // namespace gs_pipe_shell_anchor
