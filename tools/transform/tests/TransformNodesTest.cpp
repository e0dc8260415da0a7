// Which nodes the transform tools move: selection filters, history results replaced by their
// inputs, detached and repeated nodes dropped, and the history told of the move.
#include <gtest/gtest.h>

#include "scene/testing/kglTestTool.h"
#include "tools/transform/kglTransformNodes.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

namespace {

using TransformNodesTest = TransformToolTest;

// A leaf of the first built-in kind whose class is dimension.
kglLeaf* NewDimension()
{
    for (int kind = 0; kind < 64; kind++)
        if (kglLeaf* leaf = kglNewLeafByKind(kind)) {
            if (leaf->SendKernel(LK_MSG_GET_CLASS) == LEAF_CLASS_DIMENSION)
                return leaf;
            leaf->Delete();
        }
    return nullptr;
}

}  // namespace

TEST_F(TransformNodesTest, AGroupAndItsOwnChildMoveAsTheGroup)
{
    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    kglLeaf* child = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 0, 1}, group);
    Select({group, child});
    MT_Translate* tool = Start();
    ASSERT_EQ(tool->mshMoved.GetCount(), 1u);
    EXPECT_EQ(tool->mshMoved[0].pnode, group);
    tool->translation = {0, 4, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    ExpectNear(Origin(group), {0, 4, 0, 1});
    ExpectNear(Origin(child), {0, 0, 0, 1});
}

TEST_F(TransformNodesTest, OnlyDimensionsSelectedGiveNothingToMove)
{
    kglLeaf* dimension = NewDimension();
    ASSERT_NE(dimension, nullptr);
    world.GetRootGroup()->AddChild(dimension);
    Select({dimension});
    intptr_t attached = -1;
    Start(&attached);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(dimension->flags & NODE_FLAG_SELECTED, 0u);
}

TEST_F(TransformNodesTest, DetachedAndRepeatedNodesAreDropped)
{
    kglLeaf* a = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* b = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* loose = kglNewLeafByKind(0);
    kglFastMesh<kglNode*> list;
    for (kglNode* node : {static_cast<kglNode*>(a), static_cast<kglNode*>(loose), static_cast<kglNode*>(b),
                          static_cast<kglNode*>(a)})
        list.Append(node);
    kglRemoveDuplicateNodes(list);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    kglFastMesh<kglNode*> one;
    one.Append(loose);
    kglRemoveDuplicateNodes(one);
    EXPECT_EQ(one.GetCount(), 1u);
    loose->Delete();
}

// The surface's tool has an input and does not follow its output: the input curve moves and the
// surface is rebuilt through the history, once while dragging and once at the end.
TEST_F(TransformNodesTest, AHistorySurfaceMovesItsInputCurves)
{
    kglLeaf* curve = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* surface = kglNewLeafByKind(1);
    world.GetRootGroup()->AddChild(surface);
    auto* maker = new kglTestTool;
    maker->answers[MT_MSG_POINTS_MOVABLE] = 0;
    maker->SetInputs({curve});
    maker->SetResult(surface);
    Select({surface});
    MT_Translate* tool = Start();
    ASSERT_EQ(tool->mshMoved.GetCount(), 1u);
    EXPECT_EQ(tool->mshMoved[0].pnode, curve);
    tool->translation = {2, 0, 0, 1};
    tool->Send(MT_MSG_CHANGING, MT_Translate::TRANSLATION);
    EXPECT_EQ(maker->Count(MT_MSG_CHANGING), 1);
    tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    EXPECT_EQ(maker->Count(MT_MSG_CHANGED), 1);
    ExpectNear(Origin(curve), {2, 0, 0, 1});
    ExpectNear(Origin(surface), {0, 0, 0, 1});
    tool->Send(MT_MSG_END);
    maker->SetInputs({});
    surface->producer = nullptr;
    maker->Release();
}
