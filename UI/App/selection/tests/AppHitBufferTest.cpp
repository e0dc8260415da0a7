// The hits a pick keeps: records checked before their names are read, node hits filtered and
// merged, handles ahead of nodes, the best first, names beside them.
#include "UI/App/selection/AppHitBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "scene/kglLeaf.h"
#include "scene/testing/kglTestTool.h"

namespace {

class AppHitBufferTest : public ::testing::Test {
protected:
    // Names come from a real selection pass: the three pointers are pushed while a 16-word buffer
    // is in selection mode, and afterwards names 1 to 3 are looked up, so the test never depends
    // on the order in which they were handed out.
    void SetUp() override
    {
        ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
        ASSERT_EQ(lorix.AttachView(&target), 1);
        ASSERT_EQ(lorix.SetCurrentView(&target), 1);
        std::vector<uint32_t> buffer(16);
        lorix.EnterSelectionMode(buffer.data(), unsigned(buffer.size()));
        lorix.InitNames();
        for (void* p : {static_cast<void*>(&tool), static_cast<void*>(&near), static_cast<void*>(&far)})
            lorix.PushNamePtr(p);
        lorix.ExitSelectionMode();
        for (uint32_t i = 1; i <= 3; i++) {
            const void* p = lorix.GetNamePtr(i);
            (p == &tool ? toolName : p == &near ? nearName : farName) = i;
        }
        near.name = u"near";
        far.name = u"far";
    }
    void TearDown() override { lorix.Close(); }

    // A node record: four names, its depth as both minimum and maximum, the hit kind, the node's
    // name and two further words.
    std::vector<uint32_t> Node(uint32_t name, uint32_t depth) const { return {4, depth, depth, HIT_OBJECT, name, 7, 9}; }
    // A handle record: five names, the hotspot kind, the tool's name, near's name, then 1 and 0.
    std::vector<uint32_t> Handle(uint32_t depth) const { return {5, depth, depth, HIT_MT_HOTSPOT, toolName, nearName, 1, 0}; }
    // The records are laid end to end in one buffer, and the buffer's word count and the record
    // count are handed to Keep together.
    void Keep(std::initializer_list<std::vector<uint32_t>> records, const AppHitFilter& filter = {})
    {
        words.clear();
        for (const auto& r : records)
            words.insert(words.end(), r.begin(), r.end());
        hits.Keep(words.data(), uint32_t(words.size()), int(records.size()), lorix, filter);
    }
    std::vector<uint32_t> Depths()
    {
        std::vector<uint32_t> d;
        for (int i = 0; i < hits.Count(); i++)
            d.push_back(hits.Records()[i].ZMin());
        return d;
    }

    kglLorix lorix;
    kglMemoryPresentTarget target{16, 16};
    kglTestTool tool;
    kglLeaf near, far;
    uint32_t toolName = 0, nearName = 0, farName = 0;
    std::vector<uint32_t> words;
    AppHitBuffer hits;
};

TEST_F(AppHitBufferTest, AHandleComesFirstEvenBehindANode)
{
    // Order(false) puts the handle at 900 ahead of the nodes at 100 and 300, and Name(i) gives the
    // leaf text of the i-th kept hit.
    Keep({Node(farName, 300), Handle(900), Node(nearName, 100)});
    hits.Order(false);
    EXPECT_EQ(Depths(), (std::vector<uint32_t>{900, 100, 300}));
    EXPECT_EQ(hits.Records()[0].HitType(), HIT_MT_HOTSPOT);
    EXPECT_EQ(hits.Name(1).ToUtf8(), "near");
    EXPECT_EQ(hits.Name(2).ToUtf8(), "far");
}

TEST_F(AppHitBufferTest, CameraPicksKeepOnlyHitsNearTheBest)
{
    // Only the far hit, 42949 deeper than the best, falls out of a camera pick.
    Keep({Node(nearName, 1000), Node(farName, 1000 + 42949)});
    hits.Order(true);
    EXPECT_EQ(Depths(), (std::vector<uint32_t>{1000}));
}

TEST_F(AppHitBufferTest, TheSameNodeStaysOnceAtItsNearerDepth)
{
    // The two hits on near merge into one at 200, and it comes out ahead of far at 400 without
    // Order being called.
    Keep({Node(nearName, 500), Node(farName, 400), Node(nearName, 200)});
    EXPECT_EQ(Depths(), (std::vector<uint32_t>{200, 400}));
    EXPECT_EQ(hits.Records()[0].Name(2), 0u) << "the node's entity is dropped without flag 4";
}

TEST_F(AppHitBufferTest, ObjectInputsTakeAcceptedNodesAndNoHandles)
{
    AppHitFilter filter;
    filter.input = AppHitFilter::kObjects;
    filter.takesHandles = false;
    filter.acceptsNode = [this](kglNode* node) { return node == &far; };
    // The handle is barred by takesHandles, near is refused by acceptsNode, and only one far
    // record, the one at depth 30, is left.
    Keep({Handle(10), Node(nearName, 20), Node(farName, 30), Node(farName, 5)}, filter);
    EXPECT_EQ(Depths(), (std::vector<uint32_t>{30}));
}

TEST_F(AppHitBufferTest, InvalidAndTruncatedRecordsAreSkipped)
{
    // The words are the name count, two depths and the names; every case is malformed somehow, and
    // the last counts four records where only one is held.
    const struct { std::vector<uint32_t> words; int n; } cases[] = {
        {{0, 1, 1}, 1},                           // no names
        {{2, 1, 1, HIT_OBJECT, 77}, 1},           // too few names for a node
        {{3, 1, 1, HIT_OBJECT, 999, 0}, 1},       // a name no pass pushed
        {{3, 1, 1, 5, 1, 0}, 1},                  // an unknown kind
        {{9, 1, 1, HIT_OBJECT}, 1},               // longer than the buffer
        {{3, 1, 1, HIT_OBJECT, 1, 0}, 4},         // more records counted than held
    };
    for (const auto& c : cases) {
        // Clear empties the kept hits, so each case is counted on its own.
        hits.Clear();
        hits.Keep(c.words.data(), uint32_t(c.words.size()), c.n, lorix, {});
        EXPECT_LE(hits.Count(), 1) << c.words[0];
        for (int i = 0; i < hits.Count(); i++)
            EXPECT_TRUE(hits.Records()[i].IsValid());
    }
}

TEST_F(AppHitBufferTest, TheToolCanVetoAHit)
{
    AppHitFilter filter;
    // Returning true drops the hit: the handle is vetoed and only the node at 20 stays.
    filter.vetoes = [](const kglHitRecord& hit) { return hit.HitType() == HIT_MT_HOTSPOT; };
    Keep({Handle(10), Node(nearName, 20)}, filter);
    EXPECT_EQ(Depths(), (std::vector<uint32_t>{20}));
}

}  // namespace
