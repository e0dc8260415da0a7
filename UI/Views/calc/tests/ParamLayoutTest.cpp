// Layout of the tool parameter page: number controls, rows and buttons, Alt+letter entries and
// the display order.
#include <gtest/gtest.h>

#include "UI/Views/calc/ParamLayout.h"
#include "scene/history/kglMTParameter.h"

namespace {

// Edits are packed from the right with 2-pixel gaps, and the slider gets what remains minus 2. At
// width 400 a float's edits are 100 wide (a quarter), and at 600 an int's are too (a sixth). With
// only the upper bound on, upper takes 300..400 and value 198..298, leaving the slider 0..196.
TEST(LayoutParamNumber, EditsFromTheRight)
{
    struct Case {
        int width;
        bool isInt, readOnly, altLower, altUpper;
        wlRect value, lower, upper, slider;
    } cases[] = {
        {400, false, false, true, true, {96, 0, 196, 20}, {198, 0, 298, 20}, {300, 0, 400, 20}, {0, 0, 94, 20}},
        {600, true, false, true, true, {296, 0, 396, 20}, {398, 0, 498, 20}, {500, 0, 600, 20}, {0, 0, 294, 20}},  // sixths
        {400, false, false, false, false, {300, 0, 400, 20}, {}, {}, {0, 0, 298, 20}},
        {400, false, false, false, true, {198, 0, 298, 20}, {}, {300, 0, 400, 20}, {0, 0, 196, 20}},
        {400, false, true, true, true, {0, 0, 400, 20}, {}, {}, {}},  // read-only: one edit
    };
    for (const Case& c : cases) {
        ParamNumberLayout l = LayoutParamNumber(c.width, 20, c.isInt, c.readOnly, c.altLower, c.altUpper);
        EXPECT_EQ(l.value, c.value) << c.width;
        EXPECT_EQ(l.lower, c.lower);
        EXPECT_EQ(l.upper, c.upper);
        EXPECT_EQ(l.slider, c.slider);
        // A lower edit exists only when its alternate bound is on and the control is editable.
        EXPECT_EQ(l.lower.IsEmpty(), !c.altLower || c.readOnly);
    }
}

TEST(ParamEditHeight, FontAndEdges)
{
    // The height is the font height plus twice the edge, 16 + 2 x 2 = 20, and a negative sum such
    // as -3 + 2 comes out as 0.
    EXPECT_EQ(ParamEditHeight(16, 2), 20);
    EXPECT_EQ(ParamEditHeight(0, 0), 0);
    EXPECT_EQ(ParamEditHeight(-3, 1), 0);
}

TEST(ParamRowOf, CaptionAndVisibility)
{
    struct Case {
        int type;
        uint32_t flags;
        bool visible, hasCaption;
    } cases[] = {
        {MTP_DOUBLE, 0, true, true},
        {MTP_DOUBLE, MTP_FLAG_HIDDEN, false, true},
        {MTP_BUTTON, 0, true, false},
        {MTP_INT, 0x1000, true, false},
    };
    // Hidden rows stay in the list but are not visible. Buttons and rows with the 0x1000 flag bit
    // carry no caption, while indent and control height pass through unchanged.
    for (const Case& c : cases) {
        kglMTParameter p;
        p.type = c.type;
        p.flags = c.flags;
        p.indent = 2;
        ParamRow r = ParamRowOf(p, 20);
        EXPECT_EQ(r.visible, c.visible);
        EXPECT_EQ(r.hasCaption, c.hasCaption);
        EXPECT_EQ(r.indent, 2);
        EXPECT_EQ(r.controlHeight, 20);
    }
}

// Font height h = 13, control height c = 20, unit 24, client width 300.
const int h = 13;
const int c = 20;

TEST(LayoutParamPage, RowsAndButtons)
{
    std::vector<ParamRow> rows = {
        {0, c, true, true},
        {0, c, false, true},   // hidden: placed, takes no room
        {1, c, true, true},
        {0, 24, true, false},  // a button: no caption
    };
    // With unit 24, each captioned row takes 24 + 20 + 13 = 57: caption, a gap of 8, the control,
    // then 16. An indent of one moves both caption and control right by 24 without narrowing them.
    ParamPageLayout l = LayoutParamPage({300, 24, h, 4, false}, rows, true, true);
    ASSERT_EQ(l.controls.size(), 4u);
    EXPECT_EQ(l.captions[0], wlRect(4, 4, 296, 4 + h));
    EXPECT_EQ(l.controls[0], wlRect(8, 4 + h + 8, 292, 4 + h + 8 + c));
    int second = 4 + 24 + c + h;
    EXPECT_EQ(l.captions[1].top, second);
    EXPECT_EQ(l.captions[2], wlRect(28, second, 320, second + h));  // indented one unit
    EXPECT_EQ(l.controls[2], wlRect(32, second + h + 8, 316, second + h + 8 + c));
    int third = second + 24 + c + h;
    EXPECT_EQ(l.controls[3], wlRect(8, third, 292, third + 24));
    int y = third + 24 + h;
    // Worked through, rows start at 4, 61 and 118, and the button row ends at y = 155. Done spans
    // 171..195 inset 16, restart spans 207..231, and the content ends 8 below that, at 235.
    EXPECT_EQ(l.done, wlRect(16, y + 16, 284, y + 16 + 24));
    EXPECT_EQ(l.restart, wlRect(16, y + 36 + 16, 284, y + 36 + 16 + 24));
    EXPECT_EQ(l.contentHeight, y + 72 + 8);
}

TEST(LayoutParamPage, RestackFollowsTheScrollOffsetWithoutButtons)
{
    std::vector<ParamRow> rows = {{0, c, true, true}};
    // The page is laid out 96 pixels up, and the true flag pulls the caption's right edge in from
    // 296 to 288. With no buttons the content ends 8 under the last row: -96 + 57 + 8 = -31, or 4
    // + 8 = 12 with no rows.
    ParamPageLayout l = LayoutParamPage({300, 24, h, -96, true}, rows, false, false);
    EXPECT_EQ(l.captions[0], wlRect(4, -96, 288, -96 + h));
    EXPECT_TRUE(l.done.IsEmpty());
    EXPECT_TRUE(l.restart.IsEmpty());
    EXPECT_EQ(l.contentHeight, -96 + 24 + c + h + 8);
    EXPECT_EQ(LayoutParamPage({300, 24, h, 4, false}, {}, false, false).contentHeight, 12);
}

TEST(ParamMnemonicEntry, Names)
{
    struct Case {
        const char16_t* name;
        bool found;
        char16_t key;
    } cases[] = {
        {u"&Radius", true, u'R'},
        {u"Sp&an", true, u'A'},
        {u"&2 sides", true, u'2'},
        {u"Radius", false, 0},
        {u"Radius&", false, 0},  // nothing after the mark
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        ParamAccelEntry e{};
        // The '&' marks the key, which is upper-cased if it is a letter. A missing mark, a mark at
        // the end or a null name yields no entry, and index 5 gives command 0x8005.
        ASSERT_EQ(ParamMnemonicEntry(c.name, 5, &e), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(e.flags, 0x13);  // FALT | FVIRTKEY | FNOINVERT
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.command, 0x8005);
    }
}

TEST(ParamDisplayIndex, OrderAndFallback)
{
    const int32_t order[] = {4, 1, 0, 2, 3};
    const int expected[] = {4, 1, 0, 2, 3};
    for (int j = 0; j < 5; j++) {
        EXPECT_EQ(ParamDisplayIndex(order, 5, j), expected[j]);
        EXPECT_EQ(ParamDisplayIndex(nullptr, 5, j), j);
    }
    // Entries naming no parameter show the position's own.
    const int32_t bad[] = {9, -1, 5, 1};
    // The entries 9, -1 and 5 all lie outside 0..4, so those positions show their own parameter;
    // only position 3's entry, 1, is used.
    EXPECT_EQ(ParamDisplayIndex(bad, 5, 0), 0);
    EXPECT_EQ(ParamDisplayIndex(bad, 5, 1), 1);
    EXPECT_EQ(ParamDisplayIndex(bad, 5, 2), 2);
    EXPECT_EQ(ParamDisplayIndex(bad, 5, 3), 1);
}

}  // namespace
