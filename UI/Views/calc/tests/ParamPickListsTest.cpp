// Where a point list's input begins, the point drop-down lines, and the name texts of the
// object and entity controls.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "UI/Views/calc/ParamPickLists.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglGroup.h"
#include "scene/kglTextTable.h"

namespace {

TEST(ParamListInputItem, Table)
{
    struct Case {
        int count;
        std::set<int> selected;
        std::set<int> missing;  // items the tool says do not exist
        int item;
    } cases[] = {
        {5, {}, {}, kParamListKeepItem},
        {5, {0}, {}, 0},                 // before the first
        {5, {4}, {}, 5},                 // appended
        {5, {2}, {}, kParamListRefused}, // one point in the middle
        {5, {1, 2}, {}, 2},              // between neighbours
        {5, {0, 1}, {}, 1},
        {5, {3}, {4}, 4},                // the gap the tool holds at the end
        {5, {3}, {}, kParamListRefused},
        {5, {1, 3}, {2}, 3},             // the gap between two selected points
        {5, {1, 3}, {}, kParamListRefused},
        {5, {0, 3}, {}, 0},
        {1, {0}, {}, 1},
        {0, {}, {}, kParamListKeepItem},
    };
    for (const Case& c : cases) {
        int item = ParamListInputItem(
            c.count, [&](int i) { return c.selected.count(i) != 0; }, [&](int i) { return c.missing.count(i) == 0; });
        EXPECT_EQ(item, c.item) << c.count << " items, first selected "
                                << (c.selected.empty() ? -1 : *c.selected.begin());
    }
}

TEST(ParamPointLine, NumberAndCoordinates)
{
    EXPECT_EQ(ParamPointLine(0, 3, {1.5, -2, 0, 1}), u"#01   1.500   -2.000   0.000");
    EXPECT_EQ(ParamPointLine(11, 0, {1.5, 2.5, -0.4, 1}), u"#12   2   2   -0");
    EXPECT_EQ(ParamPointLine(99, 1, {1e300, 0, 0, 1}).size(), 322u);  // a huge coordinate is written whole
    EXPECT_EQ(ParamPointLine(0, -5, {1.25, 0, 0, 1}), u"#01   1   0   0");
}

const char16_t* NameTexts(uint32_t id)
{
    return id == 1302 ? u"Unnamed" : id == 1327 ? u"None" : nullptr;
}

struct Names : ::testing::Test {
    void SetUp() override { kglSetTextLoader(NameTexts); }
    void TearDown() override
    {
        kglSetTextLoader(nullptr);
        delete node;
    }
    kglGroup* node = new kglGroup;
    kglEntityRef ref;
};

TEST_F(Names, NodeNamesAndTheirAbsence)
{
    EXPECT_EQ(ParamObjectName(nullptr), u"None");
    EXPECT_EQ(ParamObjectName(node), u"Unnamed");
    node->name.Set(u"Name");
    EXPECT_EQ(ParamObjectName(node), u"Name");
    EXPECT_EQ(ParamEntityName(nullptr), u"None");
    EXPECT_EQ(ParamEntityName(&ref), u"None");
}

TEST_F(Names, EntityIdsInBraces)
{
    node->name.Set(u"Name");
    ref.node = node;
    ref.ids.Append(3);
    ref.ids.Append(7);
    EXPECT_EQ(ParamEntityName(&ref), u"Name");  // entity index 0: the node alone
    ref.entity = 2;
    EXPECT_EQ(ParamEntityName(&ref), u"Name{3,7}");
    ref.ids.Clear();
    EXPECT_EQ(ParamEntityName(&ref), u"Name{}");
}

TEST_F(Names, LongEntityNamesKeepWholeIdsAndTheClosingBrace)
{
    node->name.Set(u"Name");
    ref.node = node;
    ref.entity = 1;
    for (uint32_t id = 100000; id < 100300; id++)
        ref.ids.Append(id);  // 300 ids of 6 digits: far past the capacity
    std::u16string text = ParamEntityName(&ref);
    ASSERT_LE(text.size(), kParamNameCapacity);
    EXPECT_EQ(text.substr(0, 12), u"Name{100000,");
    EXPECT_EQ(text.back(), u'}');
    // "Name", the braces and 145 ids with their commas: 7 x 145 + 5 = 1020; one more is 1027.
    EXPECT_EQ(text.size(), 1020u);
    EXPECT_EQ(text.substr(text.size() - 8), u",100144}");

    std::u16string longName(2000, u'n');
    node->name.Set(longName.c_str());
    EXPECT_EQ(ParamEntityName(&ref), longName.substr(0, kParamNameCapacity));
}

}  // namespace
