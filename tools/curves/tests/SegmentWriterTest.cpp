// The segment writer: the straight line every segment tool writes, and the ends it refuses.
#include <gtest/gtest.h>

#include <limits>

#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/kglLeafKernel.h"
#include "tools/curves/kglSegmentWriter.h"

namespace {

// Writing replaces whatever points the curve held: the three points put in first are gone, and the
// result has exactly two points, knots {0, 0, 1, 1}, order 2 and cleared point flags.
TEST(SegmentWriterTest, WritesTwoPointsOfOrderTwoOverTheUnitKnots)
{
    kglLKLD_NurbsCurveDesc curve;
    curve.mshPoints.Append({9, 9, 9, 1});
    curve.mshPoints.Append({8, 8, 8, 1});
    curve.mshPoints.Append({7, 7, 7, 1});
    // The second end carries weight 0.5, and its y of 6 and w of 0.5 come back unchanged, so the
    // writer stores each end exactly as given, with no division or multiplication by the weight.
    ASSERT_TRUE(kglWriteSegment(curve, {1, 2, 3, 1}, {4, 6, 3, 0.5}));
    ASSERT_EQ(curve.mshPoints.GetCount(), 2u);
    EXPECT_EQ(curve.mshPoints[0].x, 1);
    EXPECT_EQ(curve.mshPoints[1].y, 6);
    EXPECT_EQ(curve.mshPoints[1].w, 0.5);
    EXPECT_EQ(std::vector<double>(curve.mshKnots.begin(), curve.mshKnots.end()), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(curve.nOrder, 2);
    ASSERT_EQ(curve.mshPointFlags.GetCount(), 2u);
    // The OR of both flags is zero only when each flag is zero.
    EXPECT_EQ(curve.mshPointFlags[0] | curve.mshPointFlags[1], 0);
}

TEST(SegmentWriterTest, AnEndThatIsNotFiniteLeavesTheCurveEmpty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The three bad ends put the bad value in x, in y and in the weight, so a non-finite weight is
    // refused as well as a non-finite position.
    for (kglVector4 bad : {kglVector4{nan, 0, 0, 1}, kglVector4{0, inf, 0, 1}, kglVector4{0, 0, 0, nan}}) {
        kglLKLD_NurbsCurveDesc curve;
        // The curve is filled first so the refusal below is seen to empty a curve that held a
        // segment.
        ASSERT_TRUE(kglWriteSegment(curve, {0, 0, 0, 1}, {1, 0, 0, 1}));
        EXPECT_FALSE(kglWriteSegment(curve, {0, 0, 0, 1}, bad));
        EXPECT_EQ(curve.mshPoints.GetCount(), 0u);
        EXPECT_EQ(curve.mshKnots.GetCount(), 0u);
    }
}

TEST(SegmentWriterTest, AppendingAddsACurveOnlyWhenTheSegmentIsWritten)
{
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglLeaf* leaf = kglNewLeafByKind(0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_NE(kglAppendSegment(*leaf, {0, 0, 0, 1}, {1, 0, 0, 1}), nullptr);
    EXPECT_EQ(kglAppendSegment(*leaf, {0, 0, 0, 1}, {std::numeric_limits<double>::infinity(), 0, 0, 1}), nullptr);
    EXPECT_NE(leaf->SendKernel(LK_MSG_GET_DESC, 0), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_DESC, 1), 0);
    leaf->Delete();
}

}  // namespace
