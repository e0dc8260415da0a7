// The random shift, turn and scale that the align tools can add to every object they place,
// for scattering copies.
#pragma once

#include "core/kglMatrix44.h"
#include "core/kglRand15.h"

// Three successive draws r1, r2, r3 mapped to [-1, 1]; one draw serves all three components of
// a range. In the object's own coordinates it is scaled by 1 + r3 * scale, then turned by
// r2 * turn degrees about X, Y and Z, then shifted by r1 * shift, before its placement m.
void kglAddRandomPlacement(kglMatrix44& m, const kglVector4& shift, const kglVector4& turn, const kglVector4& scale,
                           kglRand15& random);

// Whether any of the three ranges is in use (its squared length above 1e-5).
bool kglRandomRangesUsed(const kglVector4& shift, const kglVector4& turn, const kglVector4& scale);
