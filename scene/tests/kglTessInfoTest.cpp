// Step counts of the presets, the tolerance floor and the detail levels.
#include "scene/kglTessInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// One row gives the mode, resolution, minimum and maximum passed to the constructor, the input n
// passed to StepCount, and the count that must come back.
struct StepCase
{
    int32_t mode;
    uint32_t res, lo, hi, n, expected;
};

TEST(TessInfo, StepCountsByModeAndClamp)
{
    // Linear rows give (n - 1) x resolution: n 3 at resolution 4 gives 8, and n 30 gives 116,
    // which is cut to the maximum 75. Log rows give resolution x log10 n: 1000 gives 30. Fixed
    // rows ignore n, the tolerance mode yields its minimum, and mode 42 yields 1. The last row
    // shows (0xFFFFFFFF - 1) x 1, at the top of the uint32 range, coming through unclamped.
    const StepCase cases[] = {
        {TESS_MODE_FIXED, 4, 1, 100, 0, 4},
        {TESS_MODE_FIXED, 4, 1, 100, 1000000, 4},
        {TESS_MODE_LINEAR, 4, 1, 100, 3, 8},
        {TESS_MODE_LINEAR, 4, 1, 75, 30, 75},
        {TESS_MODE_LINEAR, 4, 1, 75, 1, 1},           // 0 steps, raised to the minimum
        {TESS_MODE_LINEAR, 4, 1, 75, 0, 75},          // (0 - 1) x 4 wraps, so the maximum
        {TESS_MODE_LOG, 10, 1, 100, 1000, 30},
        {TESS_MODE_LOG, 10, 1, 100, 50, 16},          // 16.98 truncated
        {TESS_MODE_LOG, 10, 1, 100, 1, 1},
        {TESS_MODE_LOG, 10, 3, 100, 0, 3},            // no logarithm of 0: nothing, so the minimum
        {TESS_MODE_TOLERANCE, 4, 1, 50, 7, 1},
        {TESS_MODE_TOLERANCE, 4, 5, 50, 7, 5},
        {42, 4, 0, 50, 7, 1},
        {TESS_MODE_FIXED, 10, 20, 5, 0, 20},          // minimum above maximum: below the minimum
        {TESS_MODE_FIXED, 30, 20, 5, 0, 5},           // otherwise the maximum
        {TESS_MODE_LINEAR, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu},
    };
    for (const StepCase& c : cases) {
        // Every row uses the same tolerance, 0.01; the streamed message names the row that failed.
        kglTessInfo t(c.mode, c.res, c.lo, c.hi, 0.01);
        EXPECT_EQ(t.StepCount(c.n), c.expected)
            << "mode " << c.mode << " res " << c.res << " [" << c.lo << ", " << c.hi << "] n " << c.n;
    }
}

TEST(TessInfo, SetKeepsToleranceAboveFloor)
{
    // Zero, negative and NaN tolerances all end at the floor 0.0001, while the floor itself and
    // larger values are kept. NaN needs its own row because every ordered comparison with NaN is
    // false, so a lone below-the-floor test would let it through.
    const double cases[][2] = {{0, 0.0001}, {0.01, 0.01}, {-1, 0.0001}, {0.0001, 0.0001},
                               {std::numeric_limits<double>::quiet_NaN(), 0.0001}};
    for (auto& c : cases) {
        kglTessInfo t;
        t.Set(TESS_MODE_FIXED, 4, 1, 100, c[0]);
        EXPECT_EQ(t.tolerance, c[1]) << c[0];
    }
}

TEST(TessInfo, PresetTableHoldsTheFiveLevels)
{
    const kglTessLevel* levels = kglTessPresetTable();
    // The constructor takes mode, resolution, minimum, maximum and tolerance, in the same order as
    // StepCase. Index 3 is the custom level that the settings reader overwrites.
    EXPECT_EQ(levels[0].wireframe, kglTessInfo(2, 2, 1, 50, 0.0001));
    EXPECT_EQ(levels[0].shaded, kglTessInfo(3, 0, 1, 50, 0.1));
    EXPECT_EQ(levels[3].wireframe, kglTessInfo(2, 4, 1, 1000, 0.0001));
    EXPECT_EQ(levels[4].shaded, kglTessInfo(3, 50, 1, 100, 0.0001));
    EXPECT_EQ(levels[4].lines, kglTessInfo(0, 8, 1, 200, 0.001));
    for (int i = 0; i < kglTessLevelCount; i++)
        EXPECT_GE(levels[i].wireframe.tolerance, kglTessInfo::kglTessMinTolerance);
}

TEST(TessInfo, ARuleBuiltWithToleranceZeroReportsTheFloor)
{
    // The constructor applies the same floor as Set.
    EXPECT_EQ(kglTessInfo(TESS_MODE_TOLERANCE, 4, 1, 20, 0).tolerance, 0.0001);
}

TEST(TessInfo, LevelShownIsTheFirstMatchingFixedLevelElseCustom)
{
    const kglTessLevel* levels = kglTessPresetTable();
    // The table is global and later tests read it, so entry 3 is saved here and put back after it
    // has been overwritten.
    const kglTessLevel saved = levels[3];
    const kglTessLevel& two = levels[1];
    // Level numbers are table indices plus one; level 4, at index 3, is the custom level.
    EXPECT_EQ(kglTessLevelShown(two.wireframe, two.shaded, two.lines), 2);
    for (int level : {1, 3, 5})
        EXPECT_EQ(kglTessLevelShown(levels[level - 1].wireframe, levels[level - 1].shaded, levels[level - 1].lines), level);
    EXPECT_EQ(kglTessLevelShown(levels[3].wireframe, levels[3].shaded, levels[3].lines), 4);

    // The custom level equal to level 2 still shows 2.
    kglTessPresetTable()[3] = two;
    // Even with the custom entry equal to level 2, the answer stays 2, because the fixed level
    // matches first.
    EXPECT_EQ(kglTessLevelShown(two.wireframe, two.shaded, two.lines), 2);
    kglTessPresetTable()[3] = saved;

    // A shaded rule matches by resolution and tolerance, whatever its mode and bounds.
    kglTessInfo shaded(TESS_MODE_FIXED, 4, 7, 9, 0.01);
    // This shaded rule differs from level 2's only in mode and bounds, and it still matches.
    EXPECT_EQ(kglTessLevelShown(two.wireframe, shaded, two.lines), 2);
    kglTessInfo lines = two.lines;
    lines.maximum = 99;
    // Changing only the lines maximum leaves no fixed level matching, so the custom level 4 is
    // shown. Lines rules are therefore compared on more than resolution and tolerance.
    EXPECT_EQ(kglTessLevelShown(two.wireframe, two.shaded, lines), 4);
}

TEST(TessInfo, RulesCompareByTheirModesFields)
{
    // With byTolerance set, only resolution and tolerance decide, as the last two rows show:
    // different modes and bounds still match, but a different resolution does not.
    struct Case {
        kglTessInfo a, b;
        bool byTolerance, equal;
    } cases[] = {
        {{3, 4, 1, 20, 0.01}, {3, 9, 5, 50, 0.01}, false, true},   // mode 3: the tolerance alone
        {{3, 4, 1, 20, 0.01}, {3, 4, 1, 20, 0.02}, false, false},
        {{2, 4, 1, 50, 0.01}, {2, 4, 1, 50, 0.5}, false, true},    // others: steps, not the tolerance
        {{2, 4, 1, 50, 0.01}, {2, 4, 2, 50, 0.01}, false, false},
        {{2, 4, 1, 50, 0.01}, {0, 4, 1, 50, 0.01}, false, false},
        {{2, 4, 1, 50, 0.01}, {0, 4, 3, 9, 0.01}, true, true},
        {{2, 4, 1, 50, 0.01}, {2, 5, 1, 50, 0.01}, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kglTessInfoEqual(c.a, c.b, c.byTolerance), c.equal) << c.a.mode << " " << c.b.resolution;
}
