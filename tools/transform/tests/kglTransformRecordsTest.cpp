// The records keep copies, not shared buffers: a tool copies a record and then changes one of
// them while the other still holds the start state.
#include <gtest/gtest.h>

#include "tools/transform/kglTransformRecords.h"

TEST(kglTransformRecords, CopiesAreIndependent)
{
    kglSafeMesh<MatrixInfo> records;
    MatrixInfo* first = records.Grow(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mtxSpare, kglMatrix44());
    first->mshPoints.Append(kglVector4{1, 2, 3, 1});
    first->mshChildMatrices.Append(kglMatrix44());

    kglSafeMesh<MatrixInfo> copy = records;
    copy.pItems[0].mshPoints.pItems[0].x = 9;
    copy.pItems[0].mshChildMatrices.pItems[0].m[12] = 5;
    EXPECT_EQ(records.pItems[0].mshPoints.pItems[0].x, 1);
    EXPECT_EQ(records.pItems[0].mshChildMatrices.pItems[0].m[12], 0);
}
