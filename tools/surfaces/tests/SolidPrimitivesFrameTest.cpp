// What every primitive solid does alike: attach adds a new surface leaf to the document in the
// view frame with the tool as its producer, MT_MSG_BOUNDING_BOX puts the leaf back there, and a
// recompute hands the leaf's matrix to the world's input matrix.
#include "scene/kglGroup.h"
#include "tools/surfaces/MT_Prism.h"
#include "tools/surfaces/MT_SolidCube.h"
#include "tools/surfaces/MT_SolidCylinder.h"
#include "tools/surfaces/MT_SolidSphere.h"
#include "tools/surfaces/MT_SolidTorus.h"
#include "tools/surfaces/tests/kglPrimitiveTestWorld.h"

namespace {

using PrimitivesFrameTest = PrimitiveToolTest;

// A model file that names a curve leaf as a primitive's result does not get it taken for a
// surface.
TEST_F(PrimitivesFrameTest, AResultOfAnotherKindHandedInIsRefused)
{
    kglLeaf* curve = Segment({0, 0, 0, 1}, {1, 0, 0, 1});
    for (int toolId : {MT_SolidSphere::kToolId, MT_SolidCube::kToolId, MT_Prism::kToolId}) {
        SCOPED_TRACE(toolId);
        kglModelingTool* tool = kglToolRegistryNewById(toolId);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, curve), 0);
        EXPECT_EQ(curve->producer, nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 0);
        tool->Release();
    }
    EXPECT_EQ(curve->kindId, kglCurveToolCurveKind);
}

TEST_F(PrimitivesFrameTest, ANewLeafInTheViewFrameThatTheToolPlacesAgain)
{
    for (int toolId : {MT_SolidSphere::kToolId, MT_SolidTorus::kToolId, MT_SolidCylinder::kToolId, MT_SolidCube::kToolId,
                       MT_Prism::kToolId}) {
        SCOPED_TRACE(toolId);
        kglModelingTool* tool = kglToolRegistryNewById(toolId);
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        world.history.Append(tool);
        kglLeaf* leaf = tool->resultLeaf;
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->kindId, 1);
        EXPECT_EQ(leaf->parent, world.GetRootGroup());
        EXPECT_EQ(leaf->producer, tool);
        EXPECT_GT(Surfaces(tool).size(), 0u);

        leaf->matrix.Translate({1, 2, 3});
        ASSERT_NE(leaf->matrix, kglMatrix44());
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        if (toolId != MT_Prism::kToolId)
            EXPECT_EQ(*world.GetAuxMatrix(), leaf->matrix);
        EXPECT_EQ(tool->Send(MT_MSG_BOUNDING_BOX), 0);
        EXPECT_EQ(leaf->matrix, kglMatrix44());
    }
}

}  // namespace
