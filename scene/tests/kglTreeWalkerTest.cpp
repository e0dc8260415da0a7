// The non-recursive pre-order walk: order, ends, restarts, continuing from a node, depth.
#include "scene/kglTreeWalker.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"

namespace {

// Starts from Current so the start node is included, then follows Next until it returns null.
std::vector<kglNode*> Walk(kglTreeWalker& walker)
{
    std::vector<kglNode*> seen;
    for (kglNode* n = walker.Current(); n; n = walker.Next())
        seen.push_back(n);
    return seen;
}

}  // namespace

TEST(TreeWalker, VisitsGroupsBeforeChildrenInOrderAndEnds)
{
    kglGroup root;
    auto* empty = new kglGroup;
    auto* leaf = new kglLeaf;
    root.AddChild(empty);
    root.AddChild(leaf);
    kglTreeWalker walker;
    // Next before any Start returns null.
    EXPECT_EQ(walker.Next(), nullptr);  // not started
    walker.Start(&root);
    EXPECT_EQ(Walk(walker), (std::vector<kglNode*>{&root, empty, leaf}));
    // Once the walk has ended, both Next and Current stay null until Restart, which walks again
    // from the same start node.
    EXPECT_EQ(walker.Next(), nullptr);
    EXPECT_EQ(walker.Current(), nullptr);
    walker.Restart();
    EXPECT_EQ(Walk(walker), (std::vector<kglNode*>{&root, empty, leaf}));
}

TEST(TreeWalker, StaysInsideTheStartNodesSubtree)
{
    kglGroup root;
    auto* g = new kglGroup;
    auto* inside = new kglLeaf;
    auto* outside = new kglLeaf;
    root.AddChild(g);
    g->AddChild(inside);
    root.AddChild(outside);
    kglTreeWalker walker;
    walker.Start(g);
    // Starting at g yields g and inside but never outside, g's sibling; starting at a leaf yields
    // only that leaf.
    EXPECT_EQ(Walk(walker), (std::vector<kglNode*>{g, inside}));
    walker.Start(inside);
    EXPECT_EQ(Walk(walker), (std::vector<kglNode*>{inside}));
}

TEST(TreeWalker, StartAtContinuesAsIfReachedFromTheTop)
{
    kglGroup root;
    auto* g = new kglGroup;
    auto* l1 = new kglLeaf;
    auto* l2 = new kglLeaf;
    auto* l3 = new kglLeaf;
    root.AddChild(g);
    g->AddChild(l1);
    g->AddChild(l2);
    root.AddChild(l3);
    kglTreeWalker walker;
    walker.Start(&root);
    // StartAt keeps root as the top of the walk, so from l1 it goes on to l2 and then leaves g for
    // l3.
    walker.StartAt(l1);
    EXPECT_EQ(Walk(walker), (std::vector<kglNode*>{l1, l2, l3}));
    walker.StartAt(g);  // a group goes into its children first
    EXPECT_EQ(Walk(walker), (std::vector<kglNode*>{g, l1, l2, l3}));
    // l3 is the last node under root, so nothing follows it.
    walker.StartAt(l3);
    EXPECT_EQ(Walk(walker), (std::vector<kglNode*>{l3}));
}

TEST(TreeWalker, DeepChainsWalkWithoutRecursion)
{
    kglGroup root;
    kglGroup* deepest = &root;
    const int depth = 10000;
    for (int i = 0; i < depth; i++) {
        auto* g = new kglGroup;
        deepest->AddChild(g);
        deepest = g;
    }
    auto* leaf = new kglLeaf;
    deepest->AddChild(leaf);
    kglTreeWalker walker;
    walker.Start(&root);
    std::vector<kglNode*> seen = Walk(walker);
    // The root, 10000 groups and the leaf make depth + 2 nodes, with the leaf last.
    ASSERT_EQ(seen.size(), size_t(depth + 2));
    EXPECT_EQ(seen.back(), leaf);
    // The deepest leaf is last in pre-order, so Next after StartAt finds nothing.
    walker.StartAt(leaf);
    EXPECT_EQ(walker.Next(), nullptr);
}

TEST(TreeWalker, FactoryWalkersFreeThemselves)
{
    kglGroup root;
    // A walker made with new is freed by its own Destroy, not by delete. With an empty root, Next
    // after Start already returns null.
    auto* walker = new kglTreeWalker;
    walker->Start(&root);
    EXPECT_EQ(walker->Next(), nullptr);
    walker->Destroy();
}
