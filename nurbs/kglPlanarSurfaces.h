// Whether two NURBS surfaces are flat and lie in one plane: the surface intersection asks it
// first and leaves such a pair alone.
#pragma once

#include <cstdint>

class kglNSurface;

// 1 when the test ran: coincide is then 1 when both surfaces are flat within the first model
// tolerance, their control nets' corner normals agree (nets facing opposite ways do not
// coincide) and a's first corner lies closer than tolerance to b's plane. 0, coincide 0, when
// the numerics kit fails or a net's corners give no direction longer than 1e-7.
int kglPlanarSurfacesCoincide(kglNSurface* a, kglNSurface* b, double tolerance, uint32_t* coincide);
