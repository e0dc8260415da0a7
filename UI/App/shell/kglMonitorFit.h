// Keeping remembered window places on the display: a rectangle is moved, never resized, onto the
// monitor nearest to its centre.
#pragma once

#include <vector>

#include "UI/WindowLib/calc/wlGeometry.h"

// The monitor holding r's centre, else the one at the smallest distance to it (the larger of the
// horizontal and vertical distances outside it; the first of equals). r is shifted left, up,
// right and down in that order until it lies on that monitor, so a rectangle larger than the
// monitor ends at its left and top edges. True when r moved; with no monitor nothing moves.
bool kglFitRectToMonitor(wlRect& r, const std::vector<wlRect>& monitors);
