// Layout of the view toolbar: areas, button rectangles, sub-images and opacity.
#include <gtest/gtest.h>

#include <span>

#include "UI/Views/calc/ViewToolbarLayout.h"

namespace {

// A 640 x 480 client area shared by every layout here.
const wlRect kToolbarClient{0, 0, 640, 480};

// The rectangles of the buttons placed from the cursor, by button index.
void PlaceButtons(std::span<const int> buttons, ViewToolbarCursor& at, bool row, wlRect* rects)
{
    // Each button is 20 pixels square except the expand button, which is 18. rects is indexed by
    // button number, so it must hold kViewToolbarButtons entries.
    for (int b : buttons) {
        const int size = b == kViewToolbarExpand ? 18 : 20;
        rects[b] = row ? ViewPlaceInRow(at, size, size) : ViewPlaceInColumn(at, size, size);
    }
}

TEST(ViewToolbarLayout, RowAndColumn)
{
    wlRect r[kViewToolbarButtons] = {};
    ViewToolbarCursor row = ViewToolbarRowStart(kToolbarClient);
    PlaceButtons(kViewToolbarRowRight, row, true, r);
    // Adds an extra 8 pixels between the two groups: the gap between 556 and 568 is 12, against
    // the usual 4.
    row.x -= 8;
    PlaceButtons(kViewToolbarRowLeft, row, true, r);
    // Buttons 0 to 6 sit 24 pixels apart and 2 pixels below the top, and the last ends 4 pixels
    // from the right edge.
    const wlRect rowExpected[7] = {{464, 2, 484, 22}, {488, 2, 508, 22}, {512, 2, 532, 22}, {536, 2, 556, 22},
                                   {568, 2, 588, 22}, {592, 2, 612, 22}, {616, 2, 636, 22}};
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(rowExpected[b], r[b]) << b;

    ViewToolbarCursor column = ViewToolbarColumnStart(kToolbarClient);
    PlaceButtons(kViewToolbarColumnTop, column, false, r);
    EXPECT_EQ((wlRect{616, 32, 636, 52}), r[15]);
    EXPECT_EQ((wlRect{616, 56, 636, 76}), r[14]);
    // The 18-pixel expand button is right-aligned with the 20-pixel buttons, from 618 to 636.
    EXPECT_EQ((wlRect{618, 78, 636, 96}), r[17]);
    ViewToolbarCursor collapsed = column;
    // The collapsed shift moves the parallel group 100 pixels to the right, out of the client
    // area.
    collapsed.x += kViewToolbarCollapsedShift;
    PlaceButtons(kViewToolbarColumnParallel, collapsed, false, r);
    EXPECT_EQ((wlRect{716, 102, 736, 122}), r[13]);
    EXPECT_FALSE(kToolbarClient.Contains(726, 110));
    // Placed from the unshifted cursor, button 13 lands 100 pixels left of its collapsed place.
    PlaceButtons(kViewToolbarColumnPerspective, column, false, r);
    EXPECT_EQ((wlRect{616, 102, 636, 122}), r[13]);
    EXPECT_EQ((wlRect{616, 126, 636, 146}), r[12]);
    EXPECT_EQ((wlRect{616, 246, 636, 266}), r[7]);
}

TEST(ViewToolbarLayout, Areas)
{
    // A 37 x 13 text gives a 46 x 19 label, 9 pixels wider and 6 taller.
    const wlRect label = ViewToolbarLabelRect(kToolbarClient, 37, 13);
    EXPECT_EQ((wlRect{0, 0, 46, 19}), label);
    const ViewToolbarAreas a = ViewLayoutToolbar(kToolbarClient, label, 20, 20, 20, 20, 20, 18, false, true);
    EXPECT_EQ((wlRect{454, 0, 640, 26}), a.modeBar);
    // Corner 2 x (26 - 19) = 14: the column's panel grows by half of it.
    EXPECT_EQ((wlRect{614, 25, 640, 25 + 14 + 40 + 18 + 7}), a.navBar);
    EXPECT_EQ((wlRect{45, 0, 454, 19}), a.titleStrip);
    const ViewToolbarAreas open = ViewLayoutToolbar(kToolbarClient, label, 20, 20, 20, 20, 20, 18, true, false);
    // The other pair of flags lengthens the column panel by three 20-pixel buttons plus 12 pixels.
    EXPECT_EQ(a.navBar.bottom + 3 * 20 + 12, open.navBar.bottom);
}

TEST(ViewButtonSubImage, States)
{
    struct Case {
        int button;
        ViewButtonFacts facts;
        int image;
    } cases[] = {
        {2, {.displayMode = 0, .zebraDirection = 1, .hot = true}, 11},
        {2, {.displayMode = 2}, 0},
        {0, {.displayMode = 0, .hot = true}, 4},
        {6, {.solidStyle = 3}, 0},
        {5, {.solidStyle = 3}, 1},
        {9, {.navMode = 3}, 0},
        {17, {.marked = true}, 0},
        {17, {}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.image, ViewButtonSubImage(c.button, c.facts)) << c.button;
}

TEST(ViewToolbarLayout, OpacityAndNavigationButtons)
{
    // Buttons are at 0.2 opacity with both flags clear and fully opaque with the first flag set.
    // The panels are at 0.7 with the second flag set.
    EXPECT_FLOAT_EQ(0.2f, ViewToolbarOpacityOf(false, false).buttons);
    EXPECT_FLOAT_EQ(1.0f, ViewToolbarOpacityOf(true, false).buttons);
    EXPECT_FLOAT_EQ(0.7f, ViewToolbarOpacityOf(false, true).panels);
    // Button 7 gives mode 1 or 0 depending on the flag, 9 and 11 give 3 and 5, and 12 gives 0 even
    // with the flag set.
    EXPECT_EQ(1, ViewNavModeOfButton(7, true));
    EXPECT_EQ(0, ViewNavModeOfButton(7, false));
    EXPECT_EQ(3, ViewNavModeOfButton(9, false));
    EXPECT_EQ(5, ViewNavModeOfButton(11, false));
    EXPECT_EQ(0, ViewNavModeOfButton(12, true));
}

}  // namespace
