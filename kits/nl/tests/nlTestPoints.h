// The distance the numerics tests compare points by.
#pragma once

#include <cmath>

#include "kits/nl/gwNLib.h"

inline double Gap(const gwNLib::point& a, const gwNLib::point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
