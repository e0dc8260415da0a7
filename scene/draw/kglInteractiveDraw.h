// Whether a 3D view is redrawing during mouse interaction: the views set it while they drag and
// clear it around the final redraw; drawing that can be coarse meanwhile reads it.
#pragma once

#include <cstdint>

extern int32_t kglInteractiveDrawFlag;
