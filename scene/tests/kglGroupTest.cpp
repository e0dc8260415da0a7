// Groups: the child list, its change notices to the world, links kept consistent through moves,
// replacements and refusals, cloning, boxes, deletion.
#include "scene/kglGroup.h"

#include <gtest/gtest.h>

#include "core/kglBBox.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestWorldLog.h"

namespace {

using Broadcast = kglTestWorldLog::Broadcast;

// Builds a world event in field order: code, group, node, index. In these tests code 1 is a
// removal and 0 an addition.
kglWorldEvent Event(int32_t code, kglNode* group, kglNode* node, int32_t index)
{
    return {code, group, node, index};
}

class GroupTest : public ::testing::Test {
protected:
    // The test leaf kinds must be registered before TestLeaf can make a leaf of kglTestKindIndex.
    void SetUp() override { kglInitTestLeafKinds(); }

    kglLeaf* TestLeaf()
    {
        kglLeaf* leaf = kglNewLeafByIndex(kglTestKindIndex);
        EXPECT_NE(leaf, nullptr);
        return leaf;
    }
    // The test kernel records the messages a leaf receives and carries the box and clone-failure
    // settings used below.
    static kglTestKernel* KernelOf(kglLeaf* leaf) { return static_cast<kglTestKernel*>(leaf->kernel); }

    kglWorld world;
};

}  // namespace

TEST_F(GroupTest, MovingALeafReportsTheRemovalThenTheAddition)
{
    auto* g1 = new kglGroup;
    auto* g2 = new kglGroup;
    world.root->AddChild(g1);
    world.root->AddChild(g2);
    // g2 gets a child first, so l lands at index 1 there.
    g2->AddChild(new kglGroup);
    kglLeaf* l = TestLeaf();
    // A plain leaf goes first, so l sits at index 1 in g1.
    g1->AddChild(new kglLeaf);
    g1->AddChild(l);

    // The log is attached after the setup, so only the move itself is recorded.
    kglTestWorldLog log(&world);
    // Adding a node that sits in another group moves it: the removal from g1 at its old index 1
    // comes first, then the addition at its new index 1 in g2, and the broadcasts follow the same
    // order.
    EXPECT_EQ(g2->AddChild(l), 1);
    const kglWorldEvent expected[] = {Event(1, g1, l, 1), Event(0, g2, l, 1)};
    EXPECT_EQ(log.events, std::vector<kglWorldEvent>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(log.broadcasts, (std::vector<Broadcast>{{1, l}, {0, l}}));
    EXPECT_EQ(l->parent, g2);
    EXPECT_EQ(l->world, &world);
    EXPECT_EQ(g1->GetChildCount(), 1);
    // A node no longer in the group gives index -1.
    EXPECT_EQ(g1->GetChildIndex(l), -1);
}

TEST_F(GroupTest, RemovalWithFlagBitZeroSkipsOnlyTheCallBack)
{
    auto* g = new kglGroup;
    world.root->AddChild(g);
    kglLeaf* a = TestLeaf();
    kglLeaf* b = TestLeaf();
    g->AddChild(a);
    g->AddChild(b);
    kglTestWorldLog log(&world);

    // Flag bit 0 suppresses the world event but not the broadcast. The leaf is detached from
    // parent and world and handed back to the caller.
    EXPECT_EQ(g->RemoveChildAt(0, 1), a);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(log.broadcasts, (std::vector<Broadcast>{{1, a}}));
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->world, nullptr);

    // With a already gone, b is reported at index 0.
    EXPECT_EQ(g->Send(NODE_MSG_REMOVE_CHILD, b, 0), 1);
    EXPECT_EQ(log.events, std::vector<kglWorldEvent>{Event(1, g, b, 0)});
    // Removing b again answers 0, and an empty group gives null for index 0.
    EXPECT_EQ(g->Send(NODE_MSG_REMOVE_CHILD, b, 0), 0);
    EXPECT_EQ(g->RemoveChildAt(0, 0), nullptr);
    // Removed nodes belong to the caller, who deletes them.
    delete a;
    delete b;
}

TEST_F(GroupTest, ReplacingRaisesRemovalThenAdditionAtTheIndex)
{
    auto* g = new kglGroup;
    world.root->AddChild(g);
    kglLeaf* old = TestLeaf();
    g->AddChild(TestLeaf());
    g->AddChild(old);
    kglLeaf* fresh = TestLeaf();
    kglTestWorldLog log(&world);

    // The old node comes back as an integer. Removal and addition both carry index 1, so the new
    // node takes the old one's place.
    EXPECT_EQ(reinterpret_cast<kglNode*>(g->Send(NODE_MSG_REPLACE_CHILD, 1, fresh)), old);
    const kglWorldEvent expected[] = {Event(1, g, old, 1), Event(0, g, fresh, 1)};
    EXPECT_EQ(log.events, std::vector<kglWorldEvent>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(log.broadcasts, (std::vector<Broadcast>{{1, old}, {0, fresh}}));
    EXPECT_EQ(old->parent, nullptr);
    EXPECT_EQ(old->world, nullptr);
    EXPECT_EQ(fresh->parent, g);
    EXPECT_EQ(fresh->world, &world);
    // The replace path sends no after-insert message to the new leaf.
    EXPECT_EQ(KernelOf(fresh)->Count(LK_MSG_AFTER_INSERT), 0);
    delete old;
}

TEST_F(GroupTest, RefusedAdditionsChangeNothing)
{
    auto* outer = new kglGroup;
    auto* inner = new kglGroup;
    world.root->AddChild(outer);
    outer->AddChild(inner);
    kglLeaf* leaf = TestLeaf();
    inner->AddChild(leaf);
    auto* other = new kglGroup;
    world.root->AddChild(other);
    kglLeaf* placed = TestLeaf();
    other->AddChild(placed);
    kglTestWorldLog log(&world);

    // Into itself or its own subtree: the tree would become a cycle.
    EXPECT_EQ(outer->AddChild(outer), 0);
    EXPECT_EQ(inner->AddChild(outer), 0);
    EXPECT_EQ(inner->InsertChild(0, world.root), 0);
    // A null child is refused as well.
    EXPECT_EQ(inner->AddChild(nullptr), 0);
    // Replacing with a node that sits in a group (here or elsewhere), or with an ancestor.
    EXPECT_EQ(inner->Send(NODE_MSG_REPLACE_CHILD, 0, placed), 0);
    // leaf is already inner's own child.
    EXPECT_EQ(inner->Send(NODE_MSG_REPLACE_CHILD, 0, leaf), 0);
    EXPECT_EQ(inner->Send(NODE_MSG_REPLACE_CHILD, 0, outer), 0);
    EXPECT_EQ(inner->Send(NODE_MSG_REPLACE_CHILD, 0, nullptr), 0);
    kglLeaf* free = TestLeaf();
    // An index past the end is refused even for an unparented leaf, which stays unparented.
    EXPECT_EQ(inner->Send(NODE_MSG_REPLACE_CHILD, 5, free), 0);  // past the end
    EXPECT_EQ(free->parent, nullptr);
    delete free;

    // None of the refusals raised an event or a broadcast, and the tree is exactly as before.
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(log.broadcasts.empty());
    EXPECT_EQ(outer->parent, world.root);
    EXPECT_EQ(inner->parent, outer);
    EXPECT_EQ(placed->parent, other);
    EXPECT_EQ(other->GetChild(0), placed);
    EXPECT_EQ(inner->GetChild(0), leaf);
    EXPECT_EQ(inner->GetChildCount(), 1);
}

TEST_F(GroupTest, AddingTellsEveryLeafOfTheSubtreeInsertingOnlyTheNode)
{
    auto* sub = new kglGroup;
    auto* nested = new kglGroup;
    kglLeaf* leaves[3] = {TestLeaf(), TestLeaf(), TestLeaf()};
    sub->AddChild(leaves[0]);
    sub->AddChild(nested);
    nested->AddChild(leaves[1]);
    nested->AddChild(leaves[2]);
    // Building sub outside the world may already send messages, so the counts start from zero
    // before the addition.
    for (kglLeaf* l : leaves)
        KernelOf(l)->messages.clear();

    // Adding sub gives every leaf of its subtree one after-insert message, at any depth, and binds
    // each leaf to the world.
    world.root->AddChild(sub);
    for (kglLeaf* l : leaves)
        EXPECT_EQ(KernelOf(l)->Count(LK_MSG_AFTER_INSERT), 1);
    EXPECT_EQ(leaves[2]->world, &world);

    // Moving sub to index 0 under the same root leaves every count at 1.
    world.root->InsertChild(0, sub);
    for (kglLeaf* l : leaves)
        EXPECT_EQ(KernelOf(l)->Count(LK_MSG_AFTER_INSERT), 1);
    kglLeaf* single = TestLeaf();
    world.root->InsertChild(0, single);
    EXPECT_EQ(KernelOf(single)->Count(LK_MSG_AFTER_INSERT), 1);
}

TEST_F(GroupTest, InsertPlacesOrAppendsAndReportsThePosition)
{
    kglTestWorldLog log(&world);
    kglLeaf* a = TestLeaf();
    kglLeaf* b = TestLeaf();
    kglLeaf* c = TestLeaf();
    world.root->AddChild(a);
    world.root->InsertChild(0, b);
    // 99 is past the end, so c is appended at index 2.
    world.root->InsertChild(99, c);
    EXPECT_EQ(world.root->GetChild(0), b);
    EXPECT_EQ(world.root->GetChild(1), a);
    EXPECT_EQ(world.root->GetChild(2), c);
    EXPECT_EQ(world.root->GetChild(3), nullptr);
    ASSERT_EQ(log.events.size(), 3u);
    // The events report the final position: 0 for b and 2 for c rather than the requested 99.
    EXPECT_EQ(log.events[1].index, 0);
    EXPECT_EQ(log.events[2].index, 2);
}

TEST_F(GroupTest, GroupsOutsideAWorldRaiseNoEvents)
{
    kglTestWorldLog log(&world);
    kglGroup loose;
    loose.AddChild(TestLeaf());
    // A group in no world raises neither events nor broadcasts. The removed leaf is deleted
    // through Delete.
    loose.RemoveChildAt(0, 0)->Delete();
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(log.broadcasts.empty());
}

TEST_F(GroupTest, LeavesKeepTheirLayerWhenTheyMove)
{
    auto* layer = new kglLayer;
    world.layers.Append(layer);
    auto* g = new kglGroup;
    world.root->AddChild(g);
    kglLeaf* leaf = TestLeaf();
    g->AddChild(leaf);
    // The layer is set while the leaf is inside g.
    leaf->layer = layer;
    world.root->AddChild(leaf);
    EXPECT_EQ(leaf->layer, layer);
    // The root holds g at 0 and the leaf at 1. Taking the leaf back into g keeps its layer as
    // well.
    g->AddChild(world.root->RemoveChildAt(1, 0));
    EXPECT_EQ(leaf->layer, layer);
    // Binding the leaf itself to another world drops the layer.
    kglWorld other;
    // Binding to a different world clears the layer, since the layer is listed in the first world.
    leaf->SetWorld(&other);
    EXPECT_EQ(leaf->layer, nullptr);
}

TEST_F(GroupTest, CloneCopiesNamesAndMatricesDeeplyButNotIdentity)
{
    auto* g = new kglGroup;
    world.root->AddChild(g);
    g->name = u"Outer";
    g->matrix.Translate(kglVector4(1, 2, 3));
    g->nodeId = 17;
    g->flags = NODE_FLAG_SELECTED;
    g->pivot = kglVector4(5, 5, 5);
    g->anim.FindTrack(u"Translation\\Y", 0)->AddKeyDefault(4, 2.0);
    auto* inner = new kglGroup;
    inner->name = u"Inner";
    inner->matrix.Scale(kglVector4(2, 2, 2));
    g->AddChild(inner);
    kglLeaf* leaf = TestLeaf();
    leaf->name = u"Leaf";
    inner->AddChild(leaf);

    // Clone copies name, matrix and animation through the whole subtree, but nodeId, flags and
    // pivot go back to defaults (pivot 0,0,0,1) and the copy has no parent or world until it is
    // added.
    auto* copy = static_cast<kglGroup*>(g->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, g->name);
    EXPECT_EQ(copy->matrix, g->matrix);
    EXPECT_EQ(copy->nodeId, 0);
    EXPECT_EQ(copy->flags, 0u);
    EXPECT_EQ(copy->pivot, kglVector4(0, 0, 0, 1));
    // The one key added at frame 4 is carried into the copy's animation.
    EXPECT_EQ(copy->anim.GetTrack(1)->GetKeyCount(), 1);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->world, nullptr);
    ASSERT_EQ(copy->GetChildCount(), 1);
    auto* innerCopy = static_cast<kglGroup*>(copy->GetChild(0));
    // The child groups are new objects whose parent is the copy.
    EXPECT_NE(innerCopy, inner);
    EXPECT_EQ(innerCopy->name, kglString(u"Inner"));
    EXPECT_EQ(innerCopy->matrix, inner->matrix);
    EXPECT_EQ(innerCopy->parent, copy);
    auto* leafCopy = static_cast<kglLeaf*>(innerCopy->GetChild(0));
    EXPECT_EQ(leafCopy->name, kglString(u"Leaf"));
    EXPECT_EQ(leafCopy->parent, innerCopy);
    // Adding the copy to the root gives the world to its whole subtree, down to the copied leaf.
    world.root->AddChild(copy);
    EXPECT_EQ(leafCopy->world, &world);
}

TEST_F(GroupTest, CloneFailsWholeWhenAChildCannotBeCloned)
{
    kglGroup g;
    g.AddChild(TestLeaf());
    g.AddChild(TestLeaf());
    // Only the second child refuses to clone, yet the whole Clone answers null and no partial copy
    // is returned.
    KernelOf(static_cast<kglLeaf*>(g.GetChild(1)))->failClone = true;
    EXPECT_EQ(g.Clone(), nullptr);
}

TEST_F(GroupTest, BoxUnitesTheChildrenWithoutTheirMatrices)
{
    kglGroup g;
    kglLeaf* a = TestLeaf();
    kglLeaf* b = TestLeaf();
    KernelOf(a)->box.Set(kglVector4(0, 0, 0), kglVector4(1, 1, 1));
    KernelOf(b)->box.Set(kglVector4(-2, 3, 0), kglVector4(-1, 4, 5));
    // b's translation of 100 is ignored by the group's box.
    b->matrix.Translate(kglVector4(100, 100, 100));
    g.AddChild(a);
    g.AddChild(b);
    kglBBox box;
    g.Send(NODE_MSG_BOUNDING_BOX, &box);
    // The union of a (0..1 on each axis) and b (x -2..-1, y 3..4, z 0..5) gives min (-2,0,0) and
    // max (1,4,5).
    EXPECT_EQ(box.vMin, kglVector4(-2, 0, 0));
    EXPECT_EQ(box.vMax, kglVector4(1, 4, 5));
}

TEST_F(GroupTest, CollectListsTheGroupAndEveryDescendant)
{
    auto* g = new kglGroup;
    kglLeaf* a = TestLeaf();
    kglLeaf* b = TestLeaf();
    world.root->AddChild(g);
    g->AddChild(a);
    world.root->AddChild(b);
    kglFastMesh<kglNode*> list;
    // The list starts with the root and goes depth first: g, then g's child a, then b.
    world.root->Collect(&list, 1);
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list[0], world.root);
    EXPECT_EQ(list[1], g);
    EXPECT_EQ(list[2], a);
    EXPECT_EQ(list[3], b);
    // Each collected leaf also receives one select-all message.
    EXPECT_EQ(KernelOf(a)->Count(LK_MSG_SELECT_ALL), 1);
}

TEST_F(GroupTest, ResetAndDeletionRemoveChildrenBottomUp)
{
    auto* g = new kglGroup;
    world.root->AddChild(g);
    auto* inner = new kglGroup;
    g->AddChild(inner);
    kglLeaf* a = TestLeaf();
    kglLeaf* b = TestLeaf();
    inner->AddChild(a);
    g->AddChild(b);
    g->properties.Add(kglString(u"p"));
    g->flags = NODE_FLAG_SELECTED;
    kglTestWorldLog log(&world);

    // RESET removes the deepest children first: a from inner, then inner from g, then b at index 0
    // because inner's removal shifted it. It also clears the properties and flags.
    EXPECT_EQ(g->Send(NODE_MSG_RESET), 1);
    const kglWorldEvent expected[] = {Event(1, inner, a, 0), Event(1, g, inner, 0), Event(1, g, b, 0)};
    EXPECT_EQ(log.events, std::vector<kglWorldEvent>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(g->GetChildCount(), 0);
    EXPECT_EQ(g->properties.GetCount(), 0u);
    EXPECT_EQ(g->flags, 0u);

    log.Clear();
    // Delete then raises a single removal for g, as its children are already gone.
    g->Delete();
    EXPECT_EQ(log.events, std::vector<kglWorldEvent>{Event(1, world.root, g, 0)});
    EXPECT_EQ(world.root->GetChildCount(), 0);
}

TEST_F(GroupTest, DeepChainsAreBuiltAndDeletedWithoutDeepRecursion)
{
    kglGroup* deepest = world.root;
    // A chain 20000 groups deep, where one call per level would risk exhausting the stack.
    for (int i = 0; i < 20000; i++) {
        auto* g = new kglGroup;
        deepest->AddChild(g);
        deepest = g;
    }
    deepest->AddChild(TestLeaf());
    kglMatrix44 m;
    // The walk goes up through every ancestor. No matrix was set, so the result is identity.
    deepest->GetChild(0)->GetGlobalMatrix(&m, 1);
    EXPECT_EQ(m, kglMatrix44());
    // Resetting the root has to take the whole chain down.
    world.root->Send(NODE_MSG_RESET);
    EXPECT_EQ(world.root->GetChildCount(), 0);
}
