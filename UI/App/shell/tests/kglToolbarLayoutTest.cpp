// The tool bars' button sizes, the rows of the mode and snap bars and the snap buttons' state.
#include "UI/App/shell/kglToolbarLayout.h"

#include <gtest/gtest.h>

#include <set>

// Each case gives the two big-button switches and the six sizes expected when the libraries switch
// is off. The tool and mode sizes follow only the first switch: 36/40 and 24/30 when it is on, and
// 18/22 and 12/18 when it is off. The materials image is 76 or 40 when its own switch is on, and
// otherwise it takes the tool image's size. For example, {false, true} gives a tool image of 18
// and a materials image of 40.
TEST(ToolbarLayout, BigButtonSettingsChooseTheSizes)
{
    struct Case {
        bool toolbar, materials;
        kglButtonSizes sizes;
    } cases[] = {
        {true, false, {36, 40, 24, 30, 36, 36}},
        {true, true, {36, 40, 24, 30, 76, 36}},
        {false, true, {18, 22, 12, 18, 40, 18}},
        {false, false, {18, 22, 12, 18, 18, 18}},
    };
    for (const Case& c : cases) {
        const kglButtonSizes s = kglChooseButtonSizes(c.toolbar, c.materials, false);
        // Streaming the two switches into each expectation shows which case failed.
        EXPECT_EQ(s.toolImage, c.sizes.toolImage) << c.toolbar << c.materials;
        EXPECT_EQ(s.toolButton, c.sizes.toolButton) << c.toolbar << c.materials;
        EXPECT_EQ(s.modeImage, c.sizes.modeImage) << c.toolbar << c.materials;
        EXPECT_EQ(s.modeButton, c.sizes.modeButton) << c.toolbar << c.materials;
        EXPECT_EQ(s.materialsImage, c.sizes.materialsImage) << c.toolbar << c.materials;
        EXPECT_EQ(s.librariesImage, c.sizes.librariesImage) << c.toolbar << c.materials;
    }
    // The libraries panel follows its own switch the same way.
    EXPECT_EQ(kglChooseButtonSizes(true, false, true).librariesImage, 76);
    // With the toolbar switch off, the libraries image takes 40, the same as the materials image
    // in the same setting.
    EXPECT_EQ(kglChooseButtonSizes(false, false, true).librariesImage, 40);
}

// Gap rows split the bar into runs, and the rows marked pressed must be exactly these two
// commands, no more and no fewer.
TEST(ToolbarLayout, TheModeBarHasTwelveButtonsInFiveRunsAndTwoRadioGroupsStartPressed)
{
    int buttons = 0, gaps = 0;
    std::set<int> pressed;
    for (const kglBarRow& row : kglModeBarRows) {
        // The conditional expression stands as a statement, so each row counts as either a gap or
        // a button, never both.
        row.IsGap() ? ++gaps : ++buttons;
        if (row.pressed)
            pressed.insert(row.command);
    }
    EXPECT_EQ(buttons, 12);
    EXPECT_EQ(gaps, 4);
    // Comparing sets ignores the order of the rows, so the check holds however the pressed rows
    // are arranged.
    EXPECT_EQ(pressed, (std::set<int>{50003, 50013}));
}

// Every row must be a toggle button. As long as no image index is negative, having as many
// distinct images as rows, with the largest one equal to the row count minus one, means the images
// are exactly 0 through count-1, each used once.
TEST(ToolbarLayout, TheSnapBarUsesEveryImageOfItsStripOnce)
{
    std::set<int> images;
    for (const kglBarRow& row : kglSnapBarRows) {
        images.insert(row.image);
        EXPECT_EQ(row.kind, KGL_BUTTON_TOGGLE) << row.command;
    }
    EXPECT_EQ(images.size(), size_t(kglSnapBarRowCount));
    EXPECT_EQ(*images.rbegin(), kglSnapBarRowCount - 1);
}

// The state holds the snap flags, the active grid and two switches. For each case, the set of
// snap-bar commands reported pressed must equal the expected set exactly. For example, flag 0x1
// presses 40133 only while grid 2 is active, so the same flag with grid 4 presses nothing.
TEST(ToolbarLayout, SnapButtonsShowTheGridTheFlagsAndTheSwitches)
{
    struct Case {
        kglSnapButtonState state;
        std::set<int> pressed;
    } cases[] = {
        // Grid snapping off: no grid button, whichever grid is active.
        {{0x0, 2, false, false}, {}},
        {{0x1, 2, false, false}, {40133}},
        {{0x1, 4, false, false}, {}},
        {{0x4 | 0x80, 0, false, false}, {40137, 40169}},
        {{0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100, 0, false, false}, {40135, 40138, 40136, 40167, 40168, 40170}},
        {{0x0, 0, true, true}, {40174, 40175}},
    };
    for (const Case& c : cases) {
        std::set<int> pressed;
        for (const kglBarRow& row : kglSnapBarRows)
            if (kglSnapButtonPressed(row.command, c.state))
                pressed.insert(row.command);
        // std::hex stays set on the stream, so the grid number that follows is printed in hex as
        // well.
        EXPECT_EQ(pressed, c.pressed) << std::hex << c.state.flags << " grid " << c.state.activeGrid;
    }
    // A command from the mode bar is never reported pressed, even with all nine flags and both
    // switches on.
    EXPECT_FALSE(kglSnapButtonPressed(50003, {0x1ff, 0, true, true}));
}
