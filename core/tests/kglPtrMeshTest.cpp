// Owning pointer arrays: every non-null pointee removed, cut off, cleared or outlived is
// deleted exactly once; null items and detached pointees survive.
#include "core/kglPtrMesh.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>

namespace {

// Counts as live every Node whose constructor has run and whose destructor has not, so a test can
// tell a leaked pointee from a deleted one.
struct Node {
    static inline std::set<const Node*> live;
    static inline int doubleDeletes = 0;
    int id;
    explicit Node(int i) : id(i) { live.insert(this); }
    virtual ~Node() {
        // erase answers 0 for an address not in the set, so a second delete of one Node is counted
        // instead of passing unseen.
        if (!live.erase(this)) doubleDeletes++;
    }
};

// Before each test the record is emptied. After it, no Node may be left and none may have been
// deleted twice, so every test also proves that its arrays delete what they still hold when they
// are destroyed.
class PtrMeshOwnership : public ::testing::Test {
protected:
    void SetUp() override {
        Node::live.clear();
        Node::doubleDeletes = 0;
    }
    void TearDown() override {
        EXPECT_TRUE(Node::live.empty());
        EXPECT_EQ(Node::doubleDeletes, 0);
    }
};

// Returns the array by value, so it moves out; the nodes carry ids 0 to n-1 in order.
kglPtrMesh<Node*> Filled(int n) {
    kglPtrMesh<Node*> a;
    for (int i = 0; i < n; i++) a.Append(new Node(i));
    return a;
}

TEST_F(PtrMeshOwnership, ClearDeletesPointeesAndSkipsNull) {
    kglPtrMesh<Node*> a;
    a.nGrow = 64;
    a.Append(new Node(1));
    a.Append(nullptr);
    a.Append(new Node(2));
    a.Clear();
    EXPECT_TRUE(Node::live.empty());
    EXPECT_EQ(a.nCount, 0u);
    // Clear is expected to put the growth step back to 16, whereas SetCount(0, 0) below keeps the
    // 32 it was given.
    EXPECT_EQ(a.nGrow, 16u);
}

TEST_F(PtrMeshOwnership, SetCountCutsAndNullsNewItems) {
    kglPtrMesh<Node*> a = Filled(2);
    for (int zero : {0, 1}) {
        // Whatever the second argument, the three added items must read as null, so the later cut
        // back to 2 has nothing to delete.
        ASSERT_EQ(a.SetCount(5, zero), 1);
        EXPECT_EQ(a[2], nullptr);
        EXPECT_EQ(a[4], nullptr);
        a.SetCount(2, 0);
    }
    a.nGrow = 32;
    // Cutting to zero deletes both nodes from Filled and releases the item storage.
    a.SetCount(0, 0);
    EXPECT_TRUE(Node::live.empty());
    EXPECT_EQ(a.pItems, nullptr);
    EXPECT_EQ(a.nGrow, 32u);
}

TEST_F(PtrMeshOwnership, RemoveDeletesOnlyWhatItRemoves) {
    kglPtrMesh<Node*> a = Filled(3);
    // Index 3 equals the count, so nothing is removed or deleted, yet the call still answers 1.
    EXPECT_EQ(a.Remove(3, 1), 1);
    EXPECT_EQ(Node::live.size(), 3u);
    // A count of 10 from index 1 is clipped to the two items there: both nodes are deleted and
    // node 0 stays.
    EXPECT_EQ(a.Remove(1, 10), 1);
    EXPECT_EQ(Node::live.size(), 1u);
    EXPECT_EQ(a.nCount, 1u);

    Node* kept = a[0];
    *a.ItemPtr(0) = nullptr;  // detached: the array no longer owns it
    // The null item is removed without a delete, so the node stays live and the test deletes it
    // itself to satisfy TearDown.
    a.Remove(0, 1);
    EXPECT_EQ(Node::live.count(kept), 1u);
    delete kept;

    kglPtrMesh<Node*> b = Filled(4);
    Node* second = b[1];
    // Removes and deletes node 1; RemoveLast then deletes node 3, leaving nodes 0 and 2.
    EXPECT_EQ(b.FindAndRemove(second, 0), 1);
    b.RemoveLast();
    EXPECT_EQ(b.nCount, 2u);
    EXPECT_EQ(b[1]->id, 2);
}

TEST_F(PtrMeshOwnership, MovesTransferAndCopiesAreRefused) {
    kglPtrMesh<Node*> a = Filled(3);
    // The moved-from array is left empty, so its destructor cannot delete what b now owns.
    kglPtrMesh<Node*> b(std::move(a));
    EXPECT_EQ(a.nCount, 0u);
    kglPtrMesh<Node*> c = Filled(2);
    c = std::move(b);  // the two pointees c held go, b's three move over
    EXPECT_EQ(Node::live.size(), 3u);
    EXPECT_EQ(c.nCount, 3u);
    static_assert(!std::is_copy_constructible_v<kglPtrMesh<Node*>>);
    static_assert(!std::is_copy_assignable_v<kglPtrMesh<Node*>>);
}

TEST_F(PtrMeshOwnership, NamedByThePointedToType) {
    static_assert(std::is_same_v<kglPtrMesh2<Node>, kglPtrMesh<Node*>>);
    kglPtrMesh2<Node> a;
    a.Append(new Node(7));
    a.Insert(0, new Node(8));
    Node* pair[2] = {new Node(9), nullptr};
    a.InsertN(1, pair, 2);
    EXPECT_EQ(a[1]->id, 9);
    // After the inserts the items are 8, 9, null, 7. Removing the first two through a kglFastMesh
    // pointer must still delete nodes 8 and 9, leaving only node 7 live.
    kglFastMesh<Node*>* base = &a;
    base->Remove(0, 2);  // through the table
    EXPECT_EQ(Node::live.size(), 1u);
    // Destroying the array deletes what is left.
}

}  // namespace
