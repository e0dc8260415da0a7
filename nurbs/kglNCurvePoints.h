// Conversions of single control points between the kglNCurve record and Cartesian form.
#pragma once

#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"

// The stored point in Cartesian form with its weight: a point without a usable weight (W0, or
// not above 1e-7) keeps its coordinates and gets weight 1; Z0 as z gives 0.
inline kglVector4 kglNCurveCartesian(const gwNLib::hpoint& q) {
    double z = q.z == gwNLib::NL_Z0 ? 0.0 : q.z;
    if (q.w == gwNLib::NL_W0 || !(q.w > 1e-7)) return {q.x, q.y, z, 1.0};
    return {q.x / q.w, q.y / q.w, q.z == gwNLib::NL_Z0 ? 0.0 : q.z / q.w, q.w};
}
