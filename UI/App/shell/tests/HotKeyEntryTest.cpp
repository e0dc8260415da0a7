// The keyboard shortcut list: texts split at "|", the 69 text ids, and the sheet's rows, headings
// and the empty heading of a text without "|".
#include "UI/App/shell/HotKeyEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/kglTextTable.h"

namespace {

// Builds an owned u16string from the view, so EXPECT_EQ compares contents and prints both sides on
// a failure.
std::u16string Text(const kglString& s)
{
    return std::u16string(s.View());
}

// Each case gives the text before the first bar as left and the text between the first and second
// bar as right, and drops anything after a second bar. A text with no bar, an empty text and a
// null pointer all give two empty halves.
TEST(HotKeyEntry, SplitAtTheFirstTwoBars)
{
    struct Case {
        const char16_t* text;
        std::u16string left, right;
    } cases[] = {
        {u"A|B|C", u"A", u"B"},      {u"Ctrl+S|Save|", u"Ctrl+S", u"Save"}, {u"A|B", u"A", u""},
        {u"Heading", u"", u""},      {u"|x|", u"", u"x"},                     {u"", u"", u""},
        {nullptr, u"", u""},
    };
    for (const Case& c : cases) {
        const HotKeyEntry e = HotKeyEntry::Split(c.text);
        EXPECT_EQ(Text(e.left), c.left);
        EXPECT_EQ(Text(e.right), c.right);
    }
}

// Fake text loader: id 4001 is a heading (one bar), 4070 is a full entry with extra text after its
// second bar, and every other id is empty.
const char16_t* SheetText(uint32_t id)
{
    return id == 4001 ? u"Keys|" : id == 4070 ? u"F1|Help|x" : u"";
}

TEST(HotKeyEntry, FromTheResourceTexts)
{
    // The loader is reset at the end of the test so that later tests do not read these fake texts.
    kglSetTextLoader(SheetText);
    const std::vector<uint32_t> ids = HotKeyTextIds();
    // The ids run 4001 to 4070, which is 70 numbers; 4042 is skipped (ids[40] is 4041 and ids[41]
    // is 4043), which leaves 69.
    ASSERT_EQ(ids.size(), 69u);
    EXPECT_EQ(ids.front(), 4001u);
    EXPECT_EQ(ids[40], 4041u);
    EXPECT_EQ(ids[41], 4043u);
    EXPECT_EQ(ids.back(), 4070u);
    EXPECT_EQ(Text(HotKeyEntry::FromText(4001).left), u"Keys");
    EXPECT_TRUE(HotKeyEntry::FromText(4001).IsHeading());
    EXPECT_EQ(Text(HotKeyEntry::FromText(4070).right), u"Help");
    kglSetTextLoader(nullptr);
}

// Each full entry lays out as three texts (a right-aligned key from 2 to 200, a centred "=" from
// 200 to 225, and a left-aligned action from 225 to 388), and each heading lays out as one text.
// Two rows and two headings give 2×3+2 = 8.
TEST(HotKeyEntry, SheetRowsAndHeadings)
{
    const std::vector<HotKeyEntry> entries = {HotKeyEntry::Split(u"A|B|C"), HotKeyEntry::Split(u"H|I"),
                                              HotKeyEntry::Split(u"none"), HotKeyEntry::Split(u"D|E|")};
    const std::vector<HotKeyText> texts = LayoutHotKeySheet(entries);
    ASSERT_EQ(texts.size(), 8u);
    struct Expected {
        std::u16string text;
        int left, top, right, bottom;
        HotKeyText::Align align;
        bool heading;
    } expected[] = {
        {u"A", 2, 10, 200, 20, HotKeyText::Right, false},   // C is not shown
        {u"=", 200, 10, 225, 20, HotKeyText::Centre, false},
        {u"B", 225, 10, 388, 20, HotKeyText::Left, false},
        {u"H", 200, 30, 225, 32, HotKeyText::Centre, true},  // one "|": a heading, 8 lower
        {u"", 200, 52, 225, 54, HotKeyText::Centre, true},   // no "|": an empty heading still moves on
        {u"D", 2, 66, 200, 76, HotKeyText::Right, false},
        {u"=", 200, 66, 225, 76, HotKeyText::Centre, false},
        {u"E", 225, 66, 388, 76, HotKeyText::Left, false},
    };
    for (size_t i = 0; i < texts.size(); i++) {
        const HotKeyText& t = texts[i];
        const Expected& e = expected[i];
        EXPECT_EQ(Text(*t.text), e.text) << i;
        EXPECT_EQ(t.left, e.left) << i;
        EXPECT_EQ(t.top, e.top) << i;
        EXPECT_EQ(t.right, e.right) << i;
        EXPECT_EQ(t.bottom, e.bottom) << i;
        EXPECT_EQ(t.align, e.align) << i;
        EXPECT_EQ(t.heading, e.heading) << i;
    }
}

// Later headings are laid out 2 high at a lower position (30..32 above). A heading that comes
// first keeps the full row box, from 10 to 20.
TEST(HotKeyEntry, AFirstHeadingStaysAtTheTop)
{
    const std::vector<HotKeyEntry> entries = {HotKeyEntry::Split(u"Title|")};
    const std::vector<HotKeyText> texts = LayoutHotKeySheet(entries);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].top, 10);
    EXPECT_EQ(texts[0].bottom, 20);
}

}  // namespace
