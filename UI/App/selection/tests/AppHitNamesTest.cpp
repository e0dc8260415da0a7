// The nearest of a pick's hits and the names of handle hits, with the tool and the leaf named
// through a real selection pass of the display object.
#include "UI/App/selection/AppHitNames.h"

#include <gtest/gtest.h>

#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "UI/App/selection/AppSelection.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Subclasses with nothing overridden, there only so the fixture can build an AppSelection from an
// application, a page and windows.
class HitApp final : public kglApplication {};
class HitPage final : public kglParamPage {};
class HitWindows final : public AppSelectionWindows {};

class AppHitNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
        ASSERT_EQ(lorix.AttachView(&target), 1);
        ASSERT_EQ(lorix.SetCurrentView(&target), 1);
        // The selection pass pushes the tool's and the leaf's addresses as names, so GetNamePtr
        // can later turn a name number read from a hit record back into the object.
        std::vector<uint32_t> buffer(16);
        lorix.EnterSelectionMode(buffer.data(), unsigned(buffer.size()));
        lorix.InitNames();
        lorix.PushNamePtr(&tool);
        lorix.PushNamePtr(&leaf);
        lorix.ExitSelectionMode();
        // The numbers the two pointers got are read back, not assumed: they are 1 and 2 in either
        // order, so leafName is whichever number toolName is not.
        toolName = lorix.GetNamePtr(1) == &tool ? 1 : 2;
        leafName = 3 - toolName;
        ASSERT_EQ(lorix.GetNamePtr(leafName), &leaf);
        // The expected handle names below are built from this array-valued point parameter and
        // this two-entry list, "first" at 0 and "second" at 1.
        tool.params[MTP_POINT].isArray = 1;
        tool.list.Insert(u"first", 0);
        tool.list.Insert(u"second", 1);
    }
    void TearDown() override { lorix.Close(); }

    // One hit record of eight words: a count of five names, the same depth twice, then the hotspot
    // tag, the tool's and the leaf's name numbers, the parameter and the item index.
    std::vector<uint32_t> Handle(uint32_t depth, uint32_t param, uint32_t item) const
    {
        return {5, depth, depth, HIT_MT_HOTSPOT, toolName, leafName, param, item};
    }
    // A node hit is six words: a count of three names, the depth twice, the object tag, the leaf's
    // name and a zero.
    std::vector<uint32_t> Node(uint32_t depth) const { return {3, depth, depth, HIT_OBJECT, leafName, 0}; }
    static std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> records)
    {
        std::vector<uint32_t> words;
        for (const auto& r : records)
            words.insert(words.end(), r.begin(), r.end());
        return words;
    }

    kglLorix lorix;
    kglMemoryPresentTarget target{16, 16};
    kglTestTool tool;
    kglLeaf leaf;
    uint32_t toolName = 0, leafName = 0;
    HitApp app;
    HitPage page;
    HitWindows windows;
    // Declared after app, page and windows, so those exist before the selection that is built from
    // them.
    AppSelection selection{app, page, windows};
};

TEST_F(AppHitNamesTest, HandleNamesFollowTheParameterKind)
{
    // A point item shows its index plus one, so 4 gives "Point #5". A list item inside the two
    // entries shows its text, and one beyond them shows only "List". A parameter number the code
    // does not know gives no name.
    const struct { uint32_t param, item; const char* name; } cases[] = {
        {MTP_POINT, 0, "Point #1"}, {MTP_POINT, 4, "Point #5"}, {MTP_LIST, 1, "List second"},
        {MTP_LIST, 7, "List"},      {MTP_INT, 0, "Integer"},    {99, 0, ""},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> words = Handle(1, c.param, c.item);
        EXPECT_EQ(AppHandleName(kglHitRecord(words.data(), lorix)).ToUtf8(), c.name) << c.param << " " << c.item;
    }
}

TEST_F(AppHitNamesTest, NamesOfTwoPointItemsAreOneLineEach)
{
    // The records start at words 0, 8 and 14; the node between the two handles adds no line.
    const std::vector<uint32_t> words = Join({Handle(7, MTP_POINT, 0), Node(1), Handle(5, MTP_POINT, 1)});
    kglString names;
    EXPECT_EQ(selection.PickFromHits(words.data(), uint32_t(words.size()), 3, PICK_HANDLES | PICK_NODES, &names, lorix),
              nullptr);
    // The two handle names are joined by a carriage return, and selection.hits keeps only those
    // two hits.
    EXPECT_EQ(names.ToUtf8(), "Point #1\rPoint #2");
    EXPECT_EQ(selection.hits.GetCount(), 2u);
}

TEST_F(AppHitNamesTest, TheNearestWantedHitWinsAndHandlesComeFirst)
{
    // The records start at word 0 (a node at depth 9), 6 (a handle at depth 7), 14 (a node at
    // depth 2) and 20 (a handle at depth 5).
    const std::vector<uint32_t> words = Join({Node(9), Handle(7, MTP_POINT, 0), Node(2), Handle(5, MTP_POINT, 1)});
    const uint32_t n = uint32_t(words.size());
    const uint32_t* nearHandle = words.data() + 6 + 8 + 6;
    const uint32_t* nearNode = words.data() + 6 + 8;
    // When both kinds are wanted, the handle at depth 5 beats the nearer node at depth 2, and when
    // only nodes are wanted the depth-2 node wins. A count of 1 walks only the first record, which
    // is a node, so a handles-only pick finds nothing, and neither does a negative count.
    const struct { uint32_t flags; int count; const uint32_t* result; } cases[] = {
        {PICK_HANDLES | PICK_NODES, 4, nearHandle},
        {PICK_NODES, 4, nearNode},
        {PICK_HANDLES | PICK_NODES, 1, words.data()},
        {PICK_HANDLES, 1, nullptr},
        {PICK_HANDLES, -1, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selection.PickFromHits(words.data(), n, c.count, c.flags, nullptr, lorix), c.result) << c.flags << " " << c.count;
}

TEST_F(AppHitNamesTest, ARecordRunningPastTheFilledWordsEndsTheWalk)
{
    std::vector<uint32_t> words = Join({Node(9), Handle(1, MTP_POINT, 0)});
    // The handle's record claims more names than the pick filled.
    words[6] = 1000;
    // The node at word 0 is still returned: the walk stops at the broken handle instead of reading
    // past the buffer.
    EXPECT_EQ(selection.PickFromHits(words.data(), uint32_t(words.size()), 2, PICK_HANDLES | PICK_NODES, nullptr, lorix),
              words.data());
    // With a size of 2, not even the first six-word record fits, so nothing is found.
    EXPECT_EQ(selection.PickFromHits(words.data(), 2, 2, PICK_HANDLES | PICK_NODES, nullptr, lorix), nullptr);
}

}  // namespace
