// Tessellation presets: how finely curves and surfaces are cut into straight pieces for display,
// and the five ready-made detail levels the view-detail dialog offers.
#pragma once

#include <cstdint>

enum kglTessMode : int32_t
{
    TESS_MODE_LINEAR = 0,     // (spans - 1) x resolution
    TESS_MODE_LOG = 1,        // log10(spans) x resolution
    TESS_MODE_FIXED = 2,      // resolution, whatever the spans
    TESS_MODE_TOLERANCE = 3,  // the tessellation code works from the tolerance instead
};

// Copied by value; callers change the world's presets in place.
class kglTessInfo
{
public:
    int32_t mode = TESS_MODE_FIXED;
    uint32_t resolution = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;  // 0xFFFFFFFF: unbounded
    double tolerance = 0;  // model units; never below kglTessMinTolerance when given through Set

    static constexpr double kglTessMinTolerance = 0.0001;

    kglTessInfo() = default;
    kglTessInfo(int32_t m, uint32_t res, uint32_t lo, uint32_t hi, double tol) { Set(m, res, lo, hi, tol); }

    void Set(int32_t m, uint32_t res, uint32_t lo, uint32_t hi, double tol);
    // The step count for n spans, clamped to [minimum, maximum] with the minimum tested first.
    virtual uint32_t StepCount(uint32_t n) const;

    bool operator==(const kglTessInfo&) const = default;
};

// The five detail levels, each a wireframe, a shaded and a lines preset; level 4 is the user's
// custom level, which the view-detail dialog refills from the settings.
inline constexpr int kglTessLevelCount = 5;
struct kglTessLevel
{
    kglTessInfo wireframe, shaded, lines;
};
kglTessLevel* kglTessPresetTable();

// Whether two step rules count as the same: by tolerance and resolution alone (byTolerance), else
// by mode and then by tolerance for mode 3 or by resolution, minimum and maximum for the others.
bool kglTessInfoEqual(const kglTessInfo& current, const kglTessInfo& other, bool byTolerance);
// The level (1 to 5) that rules show as in use: the first of levels 1, 2, 3 and 5 whose wireframe,
// shaded (by tolerance) and lines rules all equal them, else the custom level 4.
int kglTessLevelShown(const kglTessInfo& wireframe, const kglTessInfo& shaded, const kglTessInfo& lines);
