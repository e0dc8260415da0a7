// Separating a body into its lumps: one new body per solid or free shell, the body itself left
// alone, and nothing left behind on failure or after the caller deletes what it got.
#include <gtest/gtest.h>

#include "kits/pk/pk.h"
#include "kits/pk/testing/pk_entity_testing.h"
#include "kits/pk/testing/pk_shape_testing.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

using pkDisjoinTest = pk_testing::PkTestSession;

TEST_F(pkDisjoinTest, EachLumpBecomesABodyAndTheBodyStays)
{
    // Three blocks give three solids, one block gives one lump, and a five-sided sheet gives one
    // sheet lump.
    const struct { PK_BODY_t body; int lumps; PK_TOKEN_t type; } cases[] = {
        {pk_testing::DisjointBlocks(3), 3, PK_BODY_type_solid_c},
        {pk_testing::DisjointBlocks(1), 1, PK_BODY_type_solid_c},
        {pk_testing::PolygonSheet(5), 1, PK_BODY_type_sheet_c},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.body, 0);
        int faces = 0;
        // A null array asks only for the count, which is kept to compare with the lumps' faces.
        ASSERT_EQ(PK_BODY_ask_faces(c.body, &faces, nullptr), PK_ERROR_no_errors);
        int n = 0;
        PK_BODY_t* lumps = nullptr;
        ASSERT_EQ(PK_BODY_disjoin(c.body, &n, &lumps), PK_ERROR_no_errors);
        ASSERT_EQ(n, c.lumps);
        int lumpFaces = 0;
        for (int i = 0; i < n; ++i) {
            PK_TOKEN_t type = 0;
            int f = 0;
            EXPECT_EQ(PK_BODY_ask_type(lumps[i], &type), PK_ERROR_no_errors);
            EXPECT_EQ(type, c.type);
            PK_BODY_ask_faces(lumps[i], &f, nullptr);
            lumpFaces += f;
        }
        // The lumps share out the body's faces with none added or lost, and the body still has all
        // of its own.
        EXPECT_EQ(lumpFaces, faces);
        int facesAfter = 0;
        PK_BODY_ask_faces(c.body, &facesAfter, nullptr);
        EXPECT_EQ(facesAfter, faces);
        // The lumps are deleted first; only then is the array holding their tags freed.
        EXPECT_EQ(PK_ENTITY_delete(n, lumps), PK_ERROR_no_errors);
        PK_MEMORY_free(lumps);
        PK_ENTITY_delete(1, &c.body);
    }
}

TEST_F(pkDisjoinTest, DeletingTheLumpsLeavesTheEntityCountAsBefore)
{
    PK_BODY_t body = pk_testing::DisjointBlocks(3);
    // The count is taken while the source body is alive, so once the lumps are deleted it must
    // come back to exactly this.
    const int before = pk_testing::LiveEntitiesAfter(0);
    int n = 0;
    PK_BODY_t* lumps = nullptr;
    ASSERT_EQ(PK_BODY_disjoin(body, &n, &lumps), PK_ERROR_no_errors);
    EXPECT_GT(pk_testing::LiveEntitiesAfter(0), before);
    PK_ENTITY_delete(n, lumps);
    PK_MEMORY_free(lumps);
    EXPECT_EQ(pk_testing::LiveEntitiesAfter(0), before);
    PK_ENTITY_delete(1, &body);
}

TEST_F(pkDisjoinTest, ANonBodyIsRefusedWithNothingMade)
{
    const int before = pk_testing::LiveEntitiesAfter(0);
    // Both outputs start as junk so the check that a refusal zeroes them means something; 999999
    // is expected to name no body.
    int n = 7;
    PK_BODY_t* lumps = reinterpret_cast<PK_BODY_t*>(&n);
    EXPECT_EQ(PK_BODY_disjoin(999999, &n, &lumps), PK_ERROR_wrong_class);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lumps, nullptr);
    EXPECT_EQ(pk_testing::LiveEntitiesAfter(0), before);
}

}  // namespace
