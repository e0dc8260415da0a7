// Trim curves from loops of parameter-plane curves, and the host services this library fills.
#include <gtest/gtest.h>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglLoopSegments.h"
#include "nurbs/tests/kglCurveTestData.h"
#include "scene/kglHostService.h"
#include "scene/kglLeafKernel.h"

namespace {

// A surface kernel that holds the data and makes new curve descriptions.
class SurfaceKernel final : public kglLeafKernel {
public:
    // The data request returns the held surface data unless withData is off. Description creation
    // answers only kind 0, and every other message goes to the default handler.
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override {
        switch (message) {
            case LK_MSG_GET_DATA: return withData ? reinterpret_cast<intptr_t>(&data) : 0;
            case LK_MSG_CREATE_DESC: return a == 0 ? reinterpret_cast<intptr_t>(new kglLKLD_NurbsCurveDesc) : 0;
            default: return DefaultProc(message, a, b);
        }
    }
    kglLKLD_NurbsSurf data;
    bool withData = true;
};

// Binds the leaf to this kernel and gives the kernel one empty surface to receive the trims;
// TearDown unbinds the kernel before either is destroyed.
struct LeafWithSurface : ::testing::Test {
    void SetUp() override {
        leaf.kernel = &kernel;
        kernel.data.mshpSurfs.Append(desc = new kglLKLD_NurbsSurfDesc);
    }
    void TearDown() override { leaf.kernel = nullptr; }
    SurfaceKernel kernel;
    kglLeaf leaf;
    kglLKLD_NurbsSurfDesc* desc = nullptr;
};

TEST(kglLoopSegments, ServicesAreFilledWhenTheLibraryStarts) {
    // The library fills these services when it starts, so each lookup must return the very
    // function address.
    EXPECT_EQ(kglHostService(KGL_HS_BUILD_LOOP_SEGMENTS), reinterpret_cast<kglHostFunction>(&kglBuildLoopSegments));
    EXPECT_EQ(kglHostService(KGL_HS_FREE_PK_ENTITIES), reinterpret_cast<kglHostFunction>(&kglFreePKEntities));
}

TEST_F(LeafWithSurface, GapsWiderThanATwentiethAreBridgedBySegments) {
    kglCurveLoops loops;
    loops.SetCount(1, 1);
    // A triangle whose last side stops 0.2 short of the start, and a gap of 0.01 that is accepted.
    loops[0].Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    loops[0].Append(kglTestLine({1, 0.01, 0}, {0, 1, 0}));
    loops[0].Append(kglTestLine({0, 1, 0}, {0, 0.2, 0}));
    ASSERT_EQ(kglBuildLoopSegments(&loops, 1, 1, &leaf, desc), 1);
    kglLKLD_NurbsCurve& trims = desc->lkldTrims;
    // Three lines plus one bridging segment. The 0.2 gap exceeds a twentieth and is bridged, while
    // the 0.01 gap is accepted as it is.
    ASSERT_EQ(trims.mshpCurves.GetCount(), 4u);
    kglLKLD_NurbsCurveDesc* segment = trims.mshpCurves[3];
    // The segment runs from the last line's end at y = 0.2 back to the loop start at y = 0, as an
    // order-two straight line.
    EXPECT_EQ(segment->mshPoints[0].y, 0.2);
    EXPECT_EQ(segment->mshPoints[1].y, 0);
    EXPECT_EQ(segment->nOrder, 2);
    for (kglLKLD_NurbsCurveDesc* c : trims.mshpCurves) EXPECT_TRUE(c->nFlags & NURBS_DESC_CLOSING);
    EXPECT_TRUE(desc->nFlags & NURBS_DESC_SHRINK);
    // Joined within 1.1 x the accepted gap: the 0.01 step closes the loop.
    EXPECT_EQ(trims.mshpCurves[0]->rgJoin[1].pCurve, trims.mshpCurves[1]);
    EXPECT_EQ(trims.mshpCurves[3]->rgJoin[1].pCurve, trims.mshpCurves[0]);
    // The segment is surface 0's fourth trim, so its entity index is 1 + 3 = 4.
    EXPECT_EQ(kernel.data.GetEntityIndex(segment), 4);
}

TEST_F(LeafWithSurface, NothingToDoAndMissingPartners) {
    kglCurveLoops none;
    // An empty loop list succeeds. A null leaf, a null surface or a kernel returning no data each
    // fail, and no trim is added.
    EXPECT_EQ(kglBuildLoopSegments(&none, 1, 1, &leaf, desc), 1);
    EXPECT_EQ(kglBuildLoopSegments(&none, 1, 1, nullptr, desc), 0);
    EXPECT_EQ(kglBuildLoopSegments(&none, 1, 1, &leaf, nullptr), 0);
    kernel.withData = false;
    EXPECT_EQ(kglBuildLoopSegments(&none, 1, 1, &leaf, desc), 0);
    EXPECT_EQ(desc->lkldTrims.mshpCurves.GetCount(), 0u);
}

}  // namespace
