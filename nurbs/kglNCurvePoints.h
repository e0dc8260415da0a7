// Conversions of control points between the numerics records and Cartesian form.
#pragma once

#include <cstdint>

#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"

// The stored point in Cartesian form with its weight: a point without a usable weight (W0, or
// not above 1e-7) keeps its coordinates and gets weight 1; Z0 as z gives 0.
inline kglVector4 kglNCurveCartesian(const gwNLib::hpoint& q) {
    double z = q.z == gwNLib::NL_Z0 ? 0.0 : q.z;
    if (q.w == gwNLib::NL_W0 || !(q.w > 1e-7)) return {q.x, q.y, z, 1.0};
    return {q.x / q.w, q.y / q.w, q.z == gwNLib::NL_Z0 ? 0.0 : q.z / q.w, q.w};
}

// Points count as rational when the first has a weight and some other weight differs from it
// by more than 1e-7.
inline int kglIsRationalVaried(const kglVector4* pts, uint32_t count) {
    if (!pts || !count || pts[0].w == gwNLib::NL_W0) return 0;
    for (uint32_t i = 1; i < count; i++)
        if (pts[i].w - pts[0].w > 1e-7 || pts[0].w - pts[i].w > 1e-7) return 1;
    return 0;
}
