// The NURBS test kinds answer as the operations on curve and surface leaves expect.
#include <gtest/gtest.h>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"

// With argument 0 the message creates a curve description, with 1 a surface one. Neither is added
// to the kernel's lists, as no notice is sent, so the test must delete both.
TEST(TestNurbsLeaves, SurfaceLeafHandsOutDescriptionsThatBelongToNobody)
{
    kglTestNurbsLeaf surface(kglTestNurbsSurfKind);
    auto* curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(surface.leaf->SendKernel(LK_MSG_CREATE_DESC, 0));
    auto* surf = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(surface.leaf->SendKernel(LK_MSG_CREATE_DESC, 1));
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(curve->GetPoints()->GetCount(), 0u);
    EXPECT_TRUE(surface.Notices().empty());
    delete curve;
    delete surf;

    // With failNewDesc set, creation answers 0 instead of a description.
    surface.Kernel()->failNewDesc = true;
    EXPECT_EQ(surface.leaf->SendKernel(LK_MSG_CREATE_DESC, 0), 0);
}

TEST(TestNurbsLeaves, CurveLeafInsertsNewDescriptionsAndAnnouncesTheirPositions)
{
    kglTestNurbsLeaf curve(kglTestNurbsCurveKind);
    // LK_MSG_NEW_DESC inserts before the given description, or at the end when it is null.
    auto newDesc = [&](kglLKLD_NurbsCurveDesc* before) {
        return reinterpret_cast<kglLKLD_NurbsCurveDesc*>(curve.leaf->SendKernel(LK_MSG_NEW_DESC, before));
    };
    kglLKLD_NurbsCurveDesc* last = newDesc(nullptr);
    kglLKLD_NurbsCurveDesc* first = newDesc(last);
    ASSERT_NE(first, nullptr);
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& descs = *curve.Kernel()->curves.GetList();
    ASSERT_EQ(descs.GetCount(), 2u);
    EXPECT_EQ(descs[0], first);
    EXPECT_EQ(descs[1], last);
    // Each insertion announces its description with its position: both land at index 0.
    EXPECT_EQ(curve.Notices(), (std::vector<kglTestNotice>{{WORLD_EVENT_ENTITY_ADDED, last, 0},
                                                           {WORLD_EVENT_ENTITY_ADDED, first, 0}}));

    // A removal notice sent through the leaf is recorded once.
    curve.leaf->Send(NODE_MSG_NOTIFY, WORLD_EVENT_ENTITY_REMOVED, curve.leaf, first, 0);
    EXPECT_EQ(curve.CountNotices(WORLD_EVENT_ENTITY_REMOVED), 1);

    // A failed insertion answers null and leaves the list at two descriptions.
    curve.Kernel()->failNewDesc = true;
    EXPECT_EQ(newDesc(nullptr), nullptr);
    EXPECT_EQ(descs.GetCount(), 2u);
}
