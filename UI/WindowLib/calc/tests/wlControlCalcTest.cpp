// Arithmetic of the own controls: item markup, label edit layout, button titles, tool bar flow
// layout and the extended tool bar's scrolling.
#include <gtest/gtest.h>

#include "UI/WindowLib/calc/wlControlCalc.h"

namespace {

// The image run covers its opening tilde through its closing one, positions 1 to 6, so the last
// text run starts at 7.
TEST(wlMarkup, TextAndImageRuns) {
    auto runs = wlParseMarkup(u"A~12/2~B");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].image);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].length, 1);
    EXPECT_TRUE(runs[1].image);
    EXPECT_EQ(runs[1].strip, 12u);
    EXPECT_EQ(runs[1].index, 2);
    EXPECT_EQ(runs[2].start, 7);
    EXPECT_EQ(runs[2].length, 1);
}

TEST(wlMarkup, EdgeCases) {
    struct Case {
        std::u16string item;
        size_t count;
        bool lastImage;
        uint32_t strip;
        int index;
    } cases[] = {
        {u"plain text", 1, false, 0, 0},
        {u"~7~", 1, true, 7, 0},          // no slash: image 0
        {u"x~7/3", 2, true, 7, 3},        // closing tilde missing at the end
        {u"~99999999999/4~", 1, true, UINT32_MAX, 4},  // saturates, names no strip
        {u"a\nb", 2, false, 0, 0},        // the line feed ends a run and is skipped
        {u"", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto runs = wlParseMarkup(c.item);
        ASSERT_EQ(runs.size(), c.count);
        // An empty item yields no runs, so back() must not be reached.
        if (c.count == 0) continue;
        EXPECT_EQ(runs.back().image, c.lastImage);
        EXPECT_EQ(runs.back().strip, c.strip);
        EXPECT_EQ(runs.back().index, c.index);
    }
}

TEST(wlLabelEditLayout, WithAndWithoutLabel) {
    // With a 30 pixel label the edit starts 4 pixels past it, at 34, and is 200 - 34 = 166 wide; y
    // 1 and height 19 are the same either way.
    EXPECT_EQ(wlLabelEditPlace(200, 20, -1), wlRect(0, 1, 200, 19));
    EXPECT_EQ(wlLabelEditPlace(200, 20, 30), wlRect(34, 1, 166, 19));
}

TEST(wlButtonTitles, Tokens) {
    // The leading tilde makes an empty first token, which is skipped; the unknown letter X is
    // ignored, and with no H token the handle stays 0.
    wlButtonTitle t = wlParseButtonTitle(u"~Bname~I3~Tcaption~Xignored");
    EXPECT_EQ(t.bitmapName, u"name");
    EXPECT_EQ(t.image, 3);
    EXPECT_EQ(t.text, u"caption");
    EXPECT_EQ(t.bitmapHandle, 0);
    EXPECT_EQ(wlParseButtonTitle(u"~H123456789012").bitmapHandle, 123456789012);
    // A token letter with no digits leaves the image at -1, as does an empty title.
    EXPECT_EQ(wlParseButtonTitle(u"~I").image, -1);
    EXPECT_EQ(wlParseButtonTitle(u"").image, -1);
}

// A, B, separator, C, D of 24 x 24.
std::vector<wlFlowItem> FiveItems() {
    return {{false, false, 24, 24}, {false, false, 24, 24}, {true, false, 0, 0},
            {false, false, 24, 24}, {false, false, 24, 24}};
}

TEST(wlToolbarFlow, WrapsAtTheSeparator) {
    std::vector<wlRect> r;
    std::vector<bool> shown;
    for (int width : {85, 79}) {
        // At 85 the row A, B, separator, C is 80 wide and D makes it 104, so the row wraps and
        // restarts after the separator, moving C down to 24 + 4 = 28; at 79 it is C that
        // overflows, with the same result.
        EXPECT_EQ(wlFlowLayout(FiveItems(), width, r, shown), 52);
        EXPECT_EQ(r[0], wlRect(0, 0, 24, 24));
        EXPECT_EQ(r[1], wlRect(24, 0, 48, 24));
        EXPECT_EQ(r[3], wlRect(0, 28, 24, 52));
        EXPECT_EQ(r[4], wlRect(24, 28, 48, 52));
    }
    // At 104 the full row of 104 does not exceed the width, so all of it stays on one row.
    EXPECT_EQ(wlFlowLayout(FiveItems(), 104, r, shown), 24);
    EXPECT_EQ(r[4], wlRect(80, 0, 104, 24));
}

TEST(wlToolbarFlow, NarrowBarTakesOneButtonPerRow) {
    std::vector<wlRect> r;
    std::vector<bool> shown;
    // Each button after the first in a row overflows 10; the separator also overflows the row
    // holding B and adds the 4 pixel gap, so C sits at 24 + 24 + 4 = 52, D at 76, and the height
    // is 100.
    EXPECT_EQ(wlFlowLayout(FiveItems(), 10, r, shown), 100);
    const int tops[] = {0, 24, 0, 52, 76};
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(r[i].top, tops[i]);
        EXPECT_EQ(r[i].left, 0);
    }
}

TEST(wlToolbarFlow, LeadingSeparatorsAndHiddenItems) {
    std::vector<wlFlowItem> items = {{true, false, 0, 0}, {false, true, 24, 24},
                                     {false, false, 24, 24}, {false, true, 24, 24},
                                     {false, false, 30, 20}};
    std::vector<wlRect> r;
    std::vector<bool> shown;
    // The leading separator and hidden item are skipped, hidden items stay unshown, and the row
    // height is the taller window, 24.
    EXPECT_EQ(wlFlowLayout(items, 100, r, shown), 24);
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(r[2], wlRect(0, 0, 24, 24));
    EXPECT_EQ(r[4], wlRect(24, 0, 54, 20));
    EXPECT_EQ(wlFlowLayout({}, 100, r, shown), 0);
}

TEST(wlXToolbarScroll, ClampAndWheel) {
    EXPECT_EQ(wlWheelScroll(120), 64);
    // Adding 0.5 and truncating toward zero turns -63.5 into -63 but 64.5 into 64.
    EXPECT_EQ(wlWheelScroll(-120), -63);
    EXPECT_EQ(wlClampScroll(-63, 300, 500), -63);
    EXPECT_EQ(wlClampScroll(1, 300, 500), 0);
    // The lowest offset is 300 - 500 = -200.
    EXPECT_EQ(wlClampScroll(-252, 300, 500), -200);
    EXPECT_EQ(wlClampScroll(-30, 300, 200), 0);  // all content fits
}

}  // namespace
