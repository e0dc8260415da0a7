// Angles of arcs and turns in degrees: an end below its start is moved forwards by whole turns,
// in one step however far apart the two are.
#pragma once

#include <cmath>

// The end angle plus the fewest whole turns that bring it to the start angle or past it.
inline double kglEndAngleNotBelow(double start, double end)
{
    if (end >= start) return end;
    end += 360 * std::ceil((start - end) / 360);
    // Rounding can leave it just short; where a turn is below the rounding step of the angles,
    // no turn shows and the end meets the start.
    return end < start ? std::fmax(end + 360, start) : end;
}
