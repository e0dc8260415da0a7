// Arrays of kglNURBS records, the form in which lofts, sweeps and birails take and hand out their
// section curves (the caller of a handed-out array deletes it as an array).
#pragma once

#include <cstdint>
#include <memory>

#include "nurbs/kglNURBS.h"

using kglNURBSArray = std::unique_ptr<kglNURBS[]>;

// count empty records, or null when memory fails.
kglNURBSArray kglNewNURBSArray(uint32_t count);
