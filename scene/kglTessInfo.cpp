// Step rules of the tessellation presets and the table of detail levels.
#include "scene/kglTessInfo.h"

#include <cmath>
#include <initializer_list>

// Only the tolerance is changed on the way in: a tolerance of 0, which several table entries give,
// is stored as 0.0001.
void kglTessInfo::Set(int32_t m, uint32_t res, uint32_t lo, uint32_t hi, double tol)
{
    mode = m;
    resolution = res;
    minimum = lo;
    maximum = hi;
    // Written so that a NaN tolerance also ends at the floor.
    tolerance = tol > kglTessMinTolerance ? tol : kglTessMinTolerance;
}

static uint32_t LogSteps(uint32_t n, uint32_t resolution)
{
    // No spans has no logarithm; the truncation of minus infinity leaves zero low bits.
    if (n == 0)
        return 0;
    // Steps grow with the decimal logarithm of the span count. For example, 100 spans at
    // resolution 4 give 2 x 4 = 8 steps, one span gives 0, and fractions are cut toward zero.
    double s = std::log10(double(n)) * double(resolution);
    return uint32_t(int64_t(s));
}

uint32_t kglTessInfo::StepCount(uint32_t n) const
{
    uint32_t s;
    // Mode 3 and any unknown mode take one step before clamping. A linear n of 0 wraps to a huge
    // count that the maximum then caps. For example, linear mode with 5 spans at resolution 2
    // gives 4 x 2 = 8.
    switch (mode) {
    case TESS_MODE_LINEAR: s = (n - 1) * resolution; break;  // n = 0 wraps on purpose
    case TESS_MODE_LOG: s = LogSteps(n, resolution); break;
    case TESS_MODE_FIXED: s = resolution; break;
    default: s = 1; break;
    }
    if (s < minimum)
        return minimum;
    return s > maximum ? maximum : s;
}

kglTessLevel* kglTessPresetTable()
{
    // Built once on the first call and handed out as a mutable array, so changes to level 4 made
    // through the settings last for the process. Row k-1 is level k, and each row holds wireframe,
    // shaded and lines in that order.
    static kglTessLevel levels[kglTessLevelCount] = {
        {{2, 2, 1, 50, 0}, {3, 0, 1, 50, 0.1}, {0, 2, 1, 20, 0.1}},
        {{2, 4, 1, 50, 0.01}, {3, 4, 1, 20, 0.01}, {0, 8, 1, 100, 0.01}},
        {{2, 4, 1, 50, 0}, {3, 10, 1, 100, 0.001}, {0, 8, 1, 200, 0.001}},
        {{2, 4, 1, 1000, 0}, {3, 4, 1, 50, 0.01}, {0, 4, 1, 100, 0.01}},
        {{2, 4, 1, 50, 0}, {3, 50, 1, 100, 0.0001}, {0, 8, 1, 200, 0.001}},
    };
    return levels;
}

bool kglTessInfoEqual(const kglTessInfo& current, const kglTessInfo& other, bool byTolerance)
{
    if (byTolerance)
        return current.tolerance == other.tolerance && current.resolution == other.resolution;
    if (current.mode != other.mode)
        return false;
    if (current.mode == TESS_MODE_TOLERANCE)
        return current.tolerance == other.tolerance;
    return current.resolution == other.resolution && current.minimum == other.minimum &&
           current.maximum == other.maximum;
}

int kglTessLevelShown(const kglTessInfo& wireframe, const kglTessInfo& shaded, const kglTessInfo& lines)
{
    constexpr int customLevel = 4;
    const kglTessLevel* levels = kglTessPresetTable();
    // Level 4 is skipped because it is the custom level, which is reported when no other level
    // matches.
    for (int level : {1, 2, 3, 5}) {
        const kglTessLevel& preset = levels[level - 1];
        if (kglTessInfoEqual(wireframe, preset.wireframe, false) && kglTessInfoEqual(shaded, preset.shaded, true) &&
            kglTessInfoEqual(lines, preset.lines, false))
            return level;
    }
    return customLevel;
}
