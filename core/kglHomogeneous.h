// Numeric helpers of the geometry that stores points with weights: the hypotenuse without
// intermediate rounding, and the Cartesian form of a stored homogeneous point. A stored point
// marks a missing weight with the most negative double and a missing z with the largest one.
#pragma once

#include <cfloat>
#include <cmath>

#include "core/kglVector.h"

inline constexpr double kglNoWeight = -DBL_MAX;
inline constexpr double kglNoZ = DBL_MAX;

// sqrt(a² + b²), summed in extended precision.
inline double kglHypot(double a, double b)
{
    const long double x = a, y = b;
    return double(std::sqrt(x * x + y * y));
}

// x and y (and z) divided by a weight above 0.001; a weight of 0.001 or less counts as 1 and is
// stored as 1, a missing weight becomes 1 without dividing. A missing z becomes 0.
inline void kglDehomogenize(const kglVector4& p, kglVector4& out)
{
    const bool noZ = p.z == kglNoZ;
    out = p;
    if (p.w == kglNoWeight || p.w <= 0.001) {
        out.w = 1;
    } else {
        out.x = p.x / p.w;
        out.y = p.y / p.w;
        out.z = p.z / p.w;
    }
    if (noZ)
        out.z = 0;
}
