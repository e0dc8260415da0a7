// The solid-kernel tool base: a partition per tool, marks and rollback, what destroying a tool
// leaves of its partition, the release hook, and the entity-class filter.
#include "nurbs/kglMTActionPS.h"

#include <gtest/gtest.h>

#include <vector>

#include "kits/pk/pk.h"
#include "scene/kglLeaf.h"

namespace {

// Session-start callback for the frustum that reports success by writing a status of 0.
void NoStatus(int* status) { *status = 0; }

// Minimal tool: messages go to the default handler, and each release of entities bumps a shared
// counter that tests reset before use.
class PSTool : public kglMTActionPS {
public:
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override { return DefaultProc(message, a, b); }
    void ReleasePKEntities() override { ++released; }
    static inline int released = 0;
};

// PK_ENTITY_is tells whether the tag still names a live entity; the tests use it to see what was
// deleted.
bool Exists(PK_ENTITY_t tag)
{
    PK_LOGICAL_t is = 0;
    PK_ENTITY_is(tag, &is);
    return is != 0;
}

PK_PARTITION_t Current()
{
    PK_PARTITION_t current = 0;
    PK_SESSION_ask_curr_partition(&current);
    return current;
}

// Unit solid block, created in whichever partition is current at the time.
PK_BODY_t Block()
{
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &body), 0);
    return body;
}

class PSToolTest : public ::testing::Test {
protected:
    // Each test starts a fresh session with only the start callback registered, and first records
    // the partition the session begins in.
    void SetUp() override
    {
        PK_SESSION_frustrum_t f{};
        f.session_start = NoStatus;
        PK_SESSION_register_frustrum(&f);
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        ASSERT_EQ(PK_SESSION_start(&options), 0);
        first = Current();
    }
    // The session is stopped after every test, so partitions and tags do not carry over between
    // tests.
    void TearDown() override { PK_SESSION_stop(); }

    PK_PARTITION_t first = 0;
};

TEST_F(PSToolTest, EachToolHasAnEmptyPartitionOfItsOwn)
{
    PSTool a, b;
    EXPECT_NE(a.partition, 0);
    EXPECT_NE(a.partition, b.partition);
    for (PK_PARTITION_t p : {a.partition, b.partition}) {
        int n = -1;
        PK_BODY_t* bodies = nullptr;
        ASSERT_EQ(PK_PARTITION_ask_bodies(p, &n, &bodies), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(bodies, nullptr);
    }
    int n = 0;
    PK_PARTITION_t* partitions = nullptr;
    ASSERT_EQ(PK_SESSION_ask_partitions(&n, &partitions), 0);
    EXPECT_EQ(std::vector<PK_PARTITION_t>(partitions, partitions + n),
              (std::vector<PK_PARTITION_t>{first, a.partition, b.partition}));
    PK_MEMORY_free(partitions);
}

TEST_F(PSToolTest, ASecondMarkDeletesTheFirstAndRollbackRemovesLaterBodies)
{
    PSTool tool;
    tool.MakePartitionCurrent();
    EXPECT_EQ(Current(), tool.partition);
    PK_BODY_t kept = Block();
    tool.SetMark();
    const PK_PMARK_t firstMark = tool.mark;
    // A second mark must delete the first, so each tool holds at most one live mark.
    tool.SetMark();
    EXPECT_NE(tool.mark, firstMark);
    EXPECT_FALSE(Exists(firstMark));
    PK_BODY_t later = Block();
    tool.RollBackToMark();
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(Exists(later));

    // A tool without a mark rolls back nothing, so its body survives.
    PSTool unmarked;
    unmarked.MakePartitionCurrent();
    PK_BODY_t body = Block();
    unmarked.RollBackToMark();
    EXPECT_TRUE(Exists(body));
}

TEST_F(PSToolTest, DestroyingTheCurrentPartitionsToolMovesAwayAndDeletesOnlyAnEmptyPartition)
{
    PK_PARTITION_t emptyOne, withBody;
    {
        PSTool tool;
        emptyOne = tool.partition;
        // The partition is made current before destruction, so the destructor must switch the
        // session to another partition before deleting this empty one.
        tool.MakePartitionCurrent();
    }
    EXPECT_EQ(Current(), first);
    EXPECT_FALSE(Exists(emptyOne));
    {
        PSTool tool;
        withBody = tool.partition;
        tool.MakePartitionCurrent();
        // The block makes the partition non-empty, so the destructor only switches away from it
        // and keeps it.
        Block();
    }
    EXPECT_EQ(Current(), first);
    EXPECT_TRUE(Exists(withBody));
    // A tool's partition that is the only one is kept, and stays current.
    ASSERT_EQ(PK_PARTITION_set_current(withBody), 0);
    ASSERT_EQ(PK_PARTITION_delete(first), 0);
    PK_PARTITION_t alone;
    {
        PSTool tool;
        alone = tool.partition;
        tool.MakePartitionCurrent();
        // After first and withBody are deleted, the tool's partition is the only one left when its
        // destructor runs.
        ASSERT_EQ(PK_PARTITION_delete(withBody), 0);
    }
    EXPECT_TRUE(Exists(alone));
    EXPECT_EQ(Current(), alone);
}

TEST_F(PSToolTest, TheCurrentPartitionCannotBeDeleted)
{
    EXPECT_NE(PK_PARTITION_delete(first), 0);
    EXPECT_TRUE(Exists(first));
    // A body tag passed as a partition is refused as well.
    EXPECT_NE(PK_PARTITION_delete(Block()), 0);
}

TEST_F(PSToolTest, ReleaseFreesTheToolsEntitiesOnce)
{
    PSTool::released = 0;
    (new PSTool)->Release();
    EXPECT_EQ(PSTool::released, 1);
}

TEST_F(PSToolTest, EntityFiltersTellFacesFromEdges)
{
    PK_BODY_t body = Block();
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    ASSERT_EQ(PK_BODY_ask_edges(body, &n, &edges), 0);
    kglLeaf leaf;
    leaf.kindId = 1;
    // The second field is the leaf kind, where -1 accepts any kind, and the third is the entity
    // class: 0 accepts any class, 1 faces and 2 edges.
    const kglLeafFilter2 any{{0, -1, 0}}, facesOnly{{0, -1, 1}}, edgesOnly{{0, -1, 2}}, curves{{0, 0, 1}};
    EXPECT_EQ(any.Accept(&leaf, edges[0]), 1);
    EXPECT_EQ(facesOnly.Accept(&leaf, faces[0]), 1);
    EXPECT_EQ(facesOnly.Accept(&leaf, edges[0]), 0);
    EXPECT_EQ(edgesOnly.Accept(&leaf, edges[0]), 1);
    EXPECT_EQ(edgesOnly.Accept(&leaf, faces[0]), 0);
    EXPECT_EQ(curves.Accept(&leaf, faces[0]), 0);  // the leaf's kind is tested first
    // A null leaf is rejected whatever the entity.
    EXPECT_EQ(facesOnly.Accept(nullptr, faces[0]), 0);
    PK_MEMORY_free(faces);
    PK_MEMORY_free(edges);
}

}  // namespace
