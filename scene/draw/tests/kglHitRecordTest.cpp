// Hit records read from a selection buffer, with pointer names registered by a real selection
// pass of the display object.
#include "scene/draw/kglHitRecord.h"

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "scene/kglLeaf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a display opened on a 16 by 16 memory target and the leaf's pointer registered as
// a selection name, so hit words can refer to the leaf by number the way a real pick would.
class kglHitRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
        ASSERT_EQ(lorix.AttachView(&target), 1);
        ASSERT_EQ(lorix.SetCurrentView(&target), 1);
        // The pass that gives the leaf its id: the first pointer pushed after entering.
        std::vector<uint32_t> buffer(16);
        // The buffer only has to exist while selection mode is on; it is dropped at the end of
        // SetUp and no hit in it is read.
        lorix.EnterSelectionMode(buffer.data(), unsigned(buffer.size()));
        lorix.InitNames();
        lorix.PushNamePtr(&leaf);
        lorix.PopName();
        lorix.ExitSelectionMode();
        leafId = 1;
        // Checking the lookup here means every test below can rely on leafId; if the pass numbered
        // names differently, SetUp stops before any test runs.
        ASSERT_EQ(lorix.GetNamePtr(leafId), &leaf);
    }
    void TearDown() override { lorix.Close(); }

    kglLorix lorix;
    kglMemoryPresentTarget target{16, 16};
    kglLeaf leaf;
    uint32_t leafId = 0;
};

TEST_F(kglHitRecordTest, ValidityFollowsTypeAndNameCount)
{
    // Each record is a name count, two depth words, then that many names starting with the hit
    // type. Objects need at least three names (type, node, entity) and hotspots four; an unknown
    // type, node id 0 or an id never registered makes the record invalid.
    const struct { std::vector<uint32_t> words; bool valid; } cases[] = {
        {{3, 0, 0, HIT_MT_HOTSPOT, leafId, 0}, false},
        {{4, 0, 0, HIT_OBJECT, leafId, 0, 7}, true},
        {{3, 0, 0, HIT_OBJECT, leafId, 0}, true},
        {{2, 0, 0, HIT_OBJECT, leafId}, false},
        {{4, 0, 0, HIT_MT_HOTSPOT, leafId, 0, 2}, true},
        {{3, 0, 0, 2, leafId, 0}, false},
        {{3, 0, 0, HIT_OBJECT, 0, 0}, false},
        {{3, 0, 0, HIT_OBJECT, 999, 0}, false},  // an id the pass never gave
        {{0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        kglHitRecord hit(c.words.data(), lorix);
        // A record with a count of zero has only three words, so its type word is not read.
        EXPECT_EQ(hit.IsValid(), c.valid) << c.words[0] << " names of type " << (c.words[0] ? c.words[3] : -1);
    }
}

TEST_F(kglHitRecordTest, AccessorsAnswerPointersAndRecordsFollowEachOther)
{
    const uint32_t words[] = {4, 10, 20, HIT_OBJECT, leafId, 0, 77,
                              5, 1, 2, HIT_MT_HOTSPOT, 0, leafId, 0x30005, 9};
    kglHitRecord first(words, lorix);
    // The size is in bytes: three header words plus four names is seven words of four bytes, 28.
    EXPECT_EQ(first.Size(), 28u);
    EXPECT_EQ(first.GetNode(), &leaf);
    EXPECT_EQ(first.GetEntity(), nullptr);
    EXPECT_TRUE(first.HasSubEntity());
    EXPECT_EQ(first.GetEntityPS(), 77u);
    // The next record begins right after the first one's 28 bytes, at word 7.
    kglHitRecord second = first.Next();
    EXPECT_EQ(second.HitType(), HIT_MT_HOTSPOT);
    EXPECT_EQ(second.GetTool(), nullptr);
    EXPECT_EQ(second.GetToolNode(), &leaf);
    // The packed parameter word 0x30005 answers 5.
    EXPECT_EQ(second.GetParam(), 5);
    EXPECT_EQ(second.GetItem(), 9);
}

TEST_F(kglHitRecordTest, DumpNeverReadsAnEntity)
{
    leaf.name.SetUtf8("Curve 1");
    // The entity word names the leaf itself, a pointer no leaf lists as one of its entities.
    const uint32_t words[] = {4, 1, 2, HIT_OBJECT, leafId, leafId, 3};
    // Dumping must print the node's name yet report the entity word as invalid rather than follow
    // it, since that pointer is not one of the leaf's entities.
    std::string text = kglHitRecord(words, lorix).DumpText();
    EXPECT_NE(text.find("kglHitRecord::Dump]\n   nNames     = 4\n   zMin, zMax = 1 - 2\n   iHitType   = 0\n"),
              std::string::npos);
    EXPECT_NE(text.find("(\"Curve 1\")\n"), std::string::npos);
    EXPECT_NE(text.find(" <INVALID POINTER>\n      Object.hEntityPS = 3\n"), std::string::npos);

    const uint32_t noEntity[] = {3, 1, 2, HIT_OBJECT, leafId, 0};
    // With only three names there is no entity word, so nothing is flagged.
    EXPECT_EQ(kglHitRecord(noEntity, lorix).DumpText().find("INVALID"), std::string::npos);
}

}  // namespace
