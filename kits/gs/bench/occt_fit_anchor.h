// The engine's point interpolation called directly, as the yardstick of our curve fits.
#pragma once

namespace gs_fit_anchor {

// reps times: the cubic through the count points (x, y, z each) with chord-length parameters;
// the pole count of the last one, so that nothing is optimised away.
int Interpolate(const double* xyz, int count, int reps);

}  // namespace gs_fit_anchor
