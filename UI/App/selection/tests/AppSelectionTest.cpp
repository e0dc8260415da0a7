// The selection and the current node, the editing tool a selection starts, and deleting nodes
// with their construction history, on a world of plain leaves and logging test tools.
#include "UI/App/selection/AppSelection.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Counts redraw requests so the tests can see which selection changes cause a redraw.
class TestApp final : public kglApplication {
public:
    void RedrawViews(uintptr_t skip, int level, int force) override { redraws++; }
    int redraws = 0;
};

// The page as the selection sees it: the tool it holds until it ends, what started and how
// often a tool ended.
class TestPage final : public kglParamPage {
public:
    void EndTool() override
    {
        tool = nullptr;
        ended++;
    }
    // Records every start, null included, but keeps only a non-null tool, and always reports
    // success.
    int StartTool(kglModelingTool* started, int attach) override
    {
        if (started)
            tool = started;
        starts.push_back(started);
        return 1;
    }
    kglModelingTool* GetTool() override { return tool; }

    kglModelingTool* tool = nullptr;
    std::vector<kglModelingTool*> starts;
    int ended = 0;
};

class NoWindows final : public AppSelectionWindows {};

class AppSelectionTest : public ::testing::Test {
protected:
    // The selection watches the world, so a node leaving the tree also leaves the selection, as
    // ANodeLeavingTheTreeLeavesTheSelection checks.
    AppSelectionTest()
    {
        app.world = &world;
        selection.Watch(&world);
    }

    // Makes a leaf with the given class and kind id, under parent or, when parent is null, under
    // the root.
    kglLeaf* NewLeaf(kglNode* parent = nullptr, int32_t leafClass = 0, int32_t kind = 0)
    {
        auto* leaf = new kglLeaf;
        leaf->leafClass = leafClass;
        leaf->kindId = kind;
        static_cast<kglGroup*>(parent ? parent : world.root)->AddChild(leaf);
        return leaf;
    }
    kglGroup* NewGroup(kglNode* parent = nullptr)
    {
        auto* group = new kglGroup;
        static_cast<kglGroup*>(parent ? parent : world.root)->AddChild(group);
        return group;
    }
    // A tool of the history reading the inputs and making a new leaf.
    kglTestTool* NewHistoryTool(std::initializer_list<kglNode*> inputs)
    {
        auto* tool = new kglTestTool;
        tool->SetInputs(inputs);
        tool->SetResult(NewLeaf());
        // The world's history keeps the tool, and the tests follow its freeing through
        // kglTestTool::live.
        world.history.Append(tool);
        return tool;
    }
    // A standing tool the world finds by id.
    kglTestTool* NewEditingTool(int32_t id)
    {
        // standing owns the tool; world.editingTools only points at it.
        standing.push_back(std::make_unique<kglTestTool>(id));
        world.editingTools.Append(standing.back().get());
        return standing.back().get();
    }
    // A set, so comparisons ignore the order of app.selection.
    std::set<kglNode*> Selected() const { return {app.selection.begin(), app.selection.end()}; }
    // Compares addresses only: the node may be gone.
    bool InWorld(const kglNode* node, kglNode* from = nullptr)
    {
        // Goes depth first, descending only into groups.
        for (kglNode* child : static_cast<kglGroup*>(from ? from : world.root)->children) {
            if (child == node || (child->IsGroup() && InWorld(node, child)))
                return true;
        }
        return false;
    }

    void TearDown() override
    {
        // standing is declared last, so it is destroyed before world; emptying editingTools first
        // leaves the world with no pointers to the freed tools.
        world.editingTools.Clear();
        world.Reset();
    }

    TestApp app;
    kglWorld world;
    TestPage page;
    NoWindows windows;
    // Built after app, page and windows, which it is built from.
    AppSelection selection{app, page, windows};
    std::vector<std::unique_ptr<kglTestTool>> standing;
};

TEST_F(AppSelectionTest, SetCurrentNodeFollowsItsFlags)
{
    // Tree: group holds a (class 0), b (class 2) and inner, and inner holds deep (class 1); loose
    // sits under the root.
    kglGroup* group = NewGroup();
    kglLeaf* a = NewLeaf(group, 0);
    kglLeaf* b = NewLeaf(group, 2);
    kglGroup* inner = NewGroup(group);
    kglLeaf* deep = NewLeaf(inner, 1);
    kglLeaf* loose = NewLeaf();
    const struct {
        const char* what;
        kglNode* before;
        kglNode* node;
        uint32_t flags;
        std::set<kglNode*> selected;
        kglNode* current;
        int redraws;
    } cases[] = {
        {"null clears", a, nullptr, 0, {}, nullptr, 1},
        {"a plain node", a, loose, 0, {loose}, loose, 1},
        {"a whole subtree", nullptr, group, SEL_SUBTREE, {group, a, b, inner, deep}, deep, 1},
        {"leaves only, no class 2", nullptr, group, SEL_LEAVES_ONLY | SEL_SKIP_CLASS_2, {a, deep}, group, 1},
        {"added while selected", a, a, SEL_ADD, {a}, a, 0},
        {"added", a, loose, SEL_ADD | SEL_TOGGLE, {a, loose}, loose, 1},
        {"toggled off", a, a, SEL_TOGGLE, {}, nullptr, 1},
    };
    // Traced rows: a subtree selects group and everything below it and makes deep current. Leaves
    // only, with class 2 skipped, keeps a and deep while group stays current. Adding a node that
    // is already selected changes nothing and skips the redraw, and toggling the selected a
    // empties the selection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selection.SetCurrentNode(c.before, SEL_NO_REDRAW);
        app.redraws = 0;
        page.ended = 0;
        EXPECT_EQ(selection.SetCurrentNode(c.node, c.flags), int(c.selected.size()));
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(app.currentNode, c.current);
        EXPECT_EQ(app.redraws, c.redraws);
        // Every call ends the page's tool exactly once, even a call that changes nothing.
        EXPECT_EQ(page.ended, 1);
        // The selected flag must match membership in app.selection for every node, selected or
        // not.
        for (kglNode* node : std::vector<kglNode*>{group, a, b, inner, deep, loose})
            EXPECT_EQ(bool(node->flags & NODE_FLAG_SELECTED), c.selected.count(node) == 1);
    }
}

TEST_F(AppSelectionTest, SelectionMarksTheLayersOfSelectedLeaves)
{
    kglLayer first, second;
    kglLeaf* a = NewLeaf();
    kglLeaf* b = NewLeaf();
    a->layer = &first;
    b->layer = &second;
    selection.SetCurrentNode(a, 0);
    // Selecting a sets holdsSelection on its layer; selecting b alone then clears it there and
    // sets it on b's layer.
    EXPECT_EQ(first.holdsSelection, 1);
    selection.SetCurrentNode(b, 0);
    EXPECT_EQ(first.holdsSelection, 0);
    EXPECT_EQ(second.holdsSelection, 1);
    // first and second are locals that end with the test, so the leaves stop pointing at them
    // before the world is reset.
    a->layer = b->layer = nullptr;
}

TEST_F(AppSelectionTest, EditToolByLeafKindIsLookedUpAndCached)
{
    // Each row pairs a leaf kind with the id of the standing tool its leaf should get; kind 5 has
    // no tool, and its leaf records -1.
    const struct { int32_t kind, toolId; } cases[] = {{0, 0},    {1, 1},    {6, 17},   {8, 83},   {9, 109}, {11, 150},
                                                      {12, 153}, {13, 176}, {14, 177}, {16, 251}, {5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each row adds a fresh standing tool with that id, so the lookup must find the one that
        // matches the kind.
        kglTestTool* tool = c.toolId >= 0 ? NewEditingTool(c.toolId) : nullptr;
        kglLeaf* leaf = NewLeaf(nullptr, 0, c.kind);
        EXPECT_EQ(selection.GetEditToolForNode(leaf), tool);
        // The id found stays on the leaf in editTool.
        EXPECT_EQ(leaf->editTool, c.toolId);
    }
    kglTestTool* history = NewHistoryTool({NewLeaf()});
    // A leaf that a history tool made gets that tool instead of a standing one.
    EXPECT_EQ(selection.GetEditToolForNode(history->resultLeaf), history);
}

TEST_F(AppSelectionTest, StartEditToolChoosesByTheSelection)
{
    kglTestTool* pointEditor = NewEditingTool(81);
    kglTestTool* keyFrames = NewEditingTool(213);
    kglTestTool* curveEditor = NewEditingTool(0);
    // Without animation, one leaf starts its kind's tool, id 0, three to nine leaves start tool
    // 81, and ten start nothing. In animation mode tool 213 starts for one leaf and for ten.
    const struct { int leaves; int animation; kglModelingTool* started; } cases[] = {
        {1, 0, curveEditor}, {3, 0, pointEditor}, {9, 0, pointEditor}, {10, 0, nullptr}, {1, 1, keyFrames}, {10, 1, keyFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leaves << " leaves, animation " << c.animation);
        world.animationMode = c.animation;
        // Each row empties the selection and adds new leaves; the leaves of earlier rows stay in
        // the world, unselected.
        selection.SetCurrentNode(nullptr, 0);
        for (int i = 0; i < c.leaves; i++)
            selection.SetCurrentNode(NewLeaf(), SEL_ADD | SEL_TOGGLE);
        page.tool = nullptr;
        page.starts.clear();
        selection.StartEditTool();
        EXPECT_EQ(page.tool, c.started);
        // When nothing fits, no start call is made at all.
        EXPECT_EQ(page.starts.size(), c.started ? 1u : 0u);
    }
}

TEST_F(AppSelectionTest, DeletingAResultWithItsInputRemovesTheTool)
{
    kglLeaf* input = NewLeaf();
    kglTestTool* tool = NewHistoryTool({input});
    kglLeaf* result = tool->resultLeaf;
    selection.SetCurrentNode(result, 0);
    selection.SetCurrentNode(input, SEL_ADD | SEL_TOGGLE);
    // The count of live test tools taken before the delete, to check that exactly one tool is
    // freed.
    const int live = kglTestTool::live;
    kglFastMesh<kglNode*> nodes;
    nodes.Append(input);
    nodes.Append(result);
    // Both the input and the result go, so the tool has nothing left and leaves the history.
    selection.DeleteNodes(nodes, 0);
    EXPECT_FALSE(InWorld(input));
    EXPECT_FALSE(InWorld(result));
    EXPECT_EQ(kglTestTool::live, live - 1);
    EXPECT_EQ(world.history.GetCount(), 0u);
    EXPECT_EQ(app.selection.GetCount(), 0u);
    EXPECT_EQ(app.currentNode, nullptr);
}

TEST_F(AppSelectionTest, DeletingAnInputAloneKeepsTheResultAndTellsItsTool)
{
    kglLeaf* input = NewLeaf();
    kglLeaf* other = NewLeaf();
    kglTestTool* tool = NewHistoryTool({input, other});
    selection.SetCurrentNode(input, 0);
    kglFastMesh<kglNode*> nodes;
    nodes.Append(input);
    selection.DeleteNodes(nodes, 0);
    EXPECT_FALSE(InWorld(input));
    EXPECT_TRUE(InWorld(tool->resultLeaf));
    // The tool keeps its result and is told once: the deleted input's slot becomes null, while the
    // other input stays in its place.
    ASSERT_EQ(tool->Count(MT_MSG_INPUT_DELETED), 1);
    EXPECT_EQ(tool->inputNodes[0], nullptr);
    EXPECT_EQ(tool->inputNodes[1], other);
    EXPECT_EQ(app.selection.GetCount(), 0u);
    EXPECT_EQ(app.currentNode, nullptr);
}

TEST_F(AppSelectionTest, NothingKeepsADeletedNodeOrTool)
{
    kglGroup* group = NewGroup();
    kglLeaf* inside = NewLeaf(group);
    kglTestTool* tool = NewHistoryTool({NewLeaf()});
    kglLeaf* result = tool->resultLeaf;
    selection.SetCurrentNode(group, SEL_SUBTREE);
    // Every holder that can point at what is deleted is filled here: toolFromHistory, the page's
    // tool, pendingObject and currentCPlane.
    selection.toolFromHistory = tool;
    page.tool = tool;
    app.pendingObject = inside;
    world.currentCPlane = result;
    kglFastMesh<kglNode*> nodes;
    nodes.Append(result);
    nodes.Append(group);
    // The group is listed twice and must still be deleted only once.
    nodes.Append(group);
    selection.DeleteNodes(nodes, 0);
    EXPECT_FALSE(InWorld(group));
    EXPECT_EQ(app.selection.GetCount(), 0u);
    EXPECT_EQ(app.currentNode, nullptr);
    EXPECT_EQ(app.pendingObject, nullptr);
    EXPECT_EQ(world.currentCPlane, nullptr);
    EXPECT_EQ(selection.toolFromHistory, nullptr);
    EXPECT_EQ(page.tool, nullptr);
}

TEST_F(AppSelectionTest, TheRunningToolLetsGoOfWhatIsDeleted)
{
    kglGroup* group = NewGroup();
    NewLeaf(group);
    kglLeaf* used = NewLeaf();
    // A stack tool held by the page and listed among used's consumers, but never put in the
    // history.
    kglTestTool running(10);
    page.tool = &running;
    used->consumers.Append(&running);
    kglFastMesh<kglNode*> nodes;
    nodes.Append(group);
    selection.DeleteNodes(nodes, 0);
    // Told of the group and of what it held, before either was freed.
    EXPECT_GE(running.Count(MT_MSG_INPUT_DELETED), 2);
    const int before = running.Count(MT_MSG_INPUT_DELETED);
    nodes.Clear();
    nodes.Append(used);
    selection.DeleteNodes(nodes, 0);
    // A tool among the leaf's users hears it from the leaf itself, once.
    EXPECT_EQ(running.Count(MT_MSG_INPUT_DELETED), before + 1);
    // running ends with the test, so the page lets go of it first.
    page.tool = nullptr;
}

TEST_F(AppSelectionTest, ANodeLeavingTheTreeLeavesTheSelection)
{
    kglGroup* group = NewGroup();
    kglLeaf* inside = NewLeaf(group);
    kglLeaf* loose = NewLeaf();
    selection.SetCurrentNode(group, SEL_SUBTREE);
    // Taking group out from under the root, without deleting it, drops group and inside from the
    // selection and clears inside's selected flag.
    static_cast<kglGroup*>(world.root)->RemoveChildAt(0, 0);
    EXPECT_EQ(app.selection.GetCount(), 0u);
    EXPECT_EQ(inside->flags & NODE_FLAG_SELECTED, 0u);
    // Freed only after it has left both the tree and the selection.
    group->Delete();
    selection.SetCurrentNode(loose, 0);
    // Resetting the world also empties the selection and clears the current node.
    world.Reset();
    EXPECT_EQ(app.selection.GetCount(), 0u);
    EXPECT_EQ(app.currentNode, nullptr);
    // Nothing of the old tree is touched again.
    selection.SetCurrentNode(nullptr, 0);
}

TEST_F(AppSelectionTest, DeleteWithDependentsTakesTheWholeChain)
{
    kglLeaf* first = NewLeaf();
    kglTestTool* second = NewHistoryTool({first});
    // A chain: first feeds second's tool, whose result feeds third's tool.
    kglTestTool* third = NewHistoryTool({second->resultLeaf});
    kglLeaf* last = third->resultLeaf;
    kglLeaf* bystander = NewLeaf();
    // Both history tools go with their results, while bystander, linked to nothing, stays.
    selection.DeleteWithDependents(first);
    EXPECT_FALSE(InWorld(first));
    EXPECT_FALSE(InWorld(last));
    EXPECT_TRUE(InWorld(bystander));
    EXPECT_EQ(world.history.GetCount(), 0u);
}

TEST_F(AppSelectionTest, OutputsAndInputsJoinTheSelection)
{
    kglLeaf* first = NewLeaf();
    kglTestTool* second = NewHistoryTool({first});
    kglTestTool* third = NewHistoryTool({second->resultLeaf});
    selection.SetCurrentNode(first, 0);
    // Outputs are followed through both tools, down to third's result.
    selection.SelectOutputs(first);
    EXPECT_EQ(Selected(), (std::set<kglNode*>{first, second->resultLeaf, third->resultLeaf}));
    selection.SetCurrentNode(third->resultLeaf, 0);
    // Inputs are followed back through both tools, up to first.
    selection.SelectInputs(third->resultLeaf);
    EXPECT_EQ(Selected(), (std::set<kglNode*>{first, second->resultLeaf, third->resultLeaf}));
}

TEST_F(AppSelectionTest, FirstLeafAndSelectedDescendantLookDepthFirst)
{
    kglGroup* group = NewGroup();
    // group's first child is an empty group and its second holds leaf, so the search has to pass
    // an empty branch.
    NewGroup(group);
    kglGroup* second = NewGroup(group);
    kglLeaf* leaf = NewLeaf(second);
    EXPECT_EQ(AppSelection::FindFirstLeaf(group), leaf);
    // A leaf is its own first leaf, and an empty group has none.
    EXPECT_EQ(AppSelection::FindFirstLeaf(leaf), leaf);
    EXPECT_EQ(AppSelection::FindFirstLeaf(second->GetParent()->GetChild(0)), nullptr);
    EXPECT_FALSE(AppSelection::HasSelectedDescendant(group));
    // Only the leaf is flagged, two levels below group.
    leaf->flags |= NODE_FLAG_SELECTED;
    EXPECT_TRUE(AppSelection::HasSelectedDescendant(group));
}

TEST_F(AppSelectionTest, DeletingInputsOfAKeptResultAsksOnce)
{
    kglLeaf* first = NewLeaf();
    kglLeaf* second = NewLeaf();
    kglTestTool* tool = NewHistoryTool({first, second});
    // Deleting both inputs of a result that stays needs confirmation: a refusal keeps both and
    // returns 0, while a yes deletes both and returns 1.
    const struct { bool answer; bool deleted; } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        selection.SetCurrentNode(first, 0);
        selection.SetCurrentNode(second, SEL_ADD | SEL_TOGGLE);
        int asked = 0;
        // asked counts the calls, so a second question would show up.
        EXPECT_EQ(selection.DeleteSelection(false, [&] { return ++asked, c.answer; }), int(c.deleted));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(InWorld(first), !c.deleted);
        EXPECT_EQ(InWorld(second), !c.deleted);
        EXPECT_TRUE(InWorld(tool->resultLeaf));
        // The selection is emptied whatever the answer.
        EXPECT_EQ(app.selection.GetCount(), 0u);
    }
}

TEST_F(AppSelectionTest, DeletingAResultCanBringBackTheInputItHid)
{
    kglLeaf* input = NewLeaf();
    // input starts hidden and consumed by the tool made next.
    input->leafFlags = LEAF_FLAG_HIDDEN | LEAF_FLAG_CONSUMED;
    kglTestTool* editor = NewEditingTool(0);
    kglTestTool* tool = NewHistoryTool({input});
    selection.SetCurrentNode(tool->resultLeaf, 0);
    // Only the result is deleted, with the flag set to true; the callback fails the test if it is
    // ever asked.
    EXPECT_EQ(selection.DeleteSelection(true, [] { return ADD_FAILURE(), false; }), 1);
    // The input loses its hiding and consumed flags, becomes the selection, and its kind's editing
    // tool, id 0, is started.
    EXPECT_EQ(input->leafFlags & ~LEAF_FLAG_CHANGED, 0u);
    EXPECT_EQ(Selected(), std::set<kglNode*>{input});
    EXPECT_EQ(page.tool, editor);
}

TEST_F(AppSelectionTest, FlagTogglesFollowTheFirstSelectedLeaf)
{
    kglLeaf* a = NewLeaf();
    kglLeaf* b = NewLeaf();
    // Each row gives a's and b's flags, the bits to toggle, the protecting bit, the flags after,
    // and the count of kept leaves.
    const struct { uint32_t a, b, bits, protect; uint32_t afterA, afterB; int kept; } cases[] = {
        {0x8, 0x0, 0x8, 0, 0x0, 0x0, 0},
        {0x0, 0x8, 0x8, 0, 0x8, 0x8, 0},
        {0x1, 0x2, 0x3, 0x200, 0x0, 0x0, 0},
        {0x2, 0x0, 0x3, 0x200, 0x3, 0x3, 0},
        {0x0, 0x200, 0x3, 0x200, 0x3, 0x200, 1},
    };
    // Traced rows: in the third and fourth rows a's 0x1 decides. With it both leaves lose 0x3, and
    // without it both gain 0x3, whatever their 0x2. In the last row b holds the protecting 0x200,
    // so it keeps its flags and is counted once.
    for (const auto& c : cases) {
        a->leafFlags = c.a;
        b->leafFlags = c.b;
        selection.SetCurrentNode(a, 0);
        selection.SetCurrentNode(b, SEL_ADD | SEL_TOGGLE);
        EXPECT_EQ(selection.ToggleLeafFlags(c.bits, c.protect), c.kept);
        EXPECT_EQ(a->leafFlags & ~LEAF_FLAG_CHANGED, c.afterA) << c.bits;
        EXPECT_EQ(b->leafFlags & ~LEAF_FLAG_CHANGED, c.afterB) << c.bits;
    }
}

TEST_F(AppSelectionTest, GroupingNeedsOneParent)
{
    kglGroup* group = NewGroup();
    kglLeaf* inside = NewLeaf(group);
    kglLeaf* outside = NewLeaf();
    kglLeaf* other = NewLeaf();
    selection.SetCurrentNode(inside, 0);
    selection.SetCurrentNode(outside, SEL_ADD | SEL_TOGGLE);
    // With leaves under different parents the call returns 1550 and moves nothing.
    EXPECT_EQ(selection.GroupSelection(), 1550u);
    EXPECT_EQ(inside->parent, group);
    EXPECT_EQ(outside->parent, world.root);

    // Now group and outside are both under the root, while inside, selected with the subtree,
    // still sits in group.
    selection.SetCurrentNode(group, SEL_SUBTREE);
    selection.SetCurrentNode(outside, SEL_ADD | SEL_TOGGLE);
    EXPECT_EQ(selection.GroupSelection(), 0u);
    // The new group is outside's new parent: it sits under the root and holds group, while other,
    // unselected, stays where it was.
    kglNode* made = outside->parent;
    EXPECT_NE(made, world.root);
    EXPECT_EQ(group->parent, made);
    EXPECT_EQ(inside->parent, group);
    EXPECT_EQ(made->parent, world.root);
    EXPECT_EQ(other->parent, world.root);
}

TEST_F(AppSelectionTest, DeletingHistoryFreesTheResultAndShowsItsHiddenInputs)
{
    // In each row the input is consumed, with or without its shown mark, and is either kept or
    // deleted along with the history.
    const struct { bool withInputs; uint32_t shown; bool inputStays; } cases[] = {
        {false, LEAF_FLAG_CONSUMED, true},
        {false, LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED, true},
        {true, LEAF_FLAG_CONSUMED, false},
    };
    for (const auto& c : cases) {
        kglLeaf* input = NewLeaf();
        input->leafFlags = c.shown;
        kglTestTool* tool = NewHistoryTool({input});
        kglLeaf* result = tool->resultLeaf;
        const int live = kglTestTool::live;
        selection.SetCurrentNode(result, 0);
        // Deleting the history of the selected result returns 1 and frees its tool; the result
        // stays, without a producer.
        EXPECT_EQ(selection.DeleteHistory(c.withInputs), 1);
        EXPECT_EQ(kglTestTool::live, live - 1);
        EXPECT_EQ(result->producer, nullptr);
        EXPECT_TRUE(InWorld(result));
        EXPECT_EQ(InWorld(input), c.inputStays);
        if (c.inputStays) {
            // A consumed input without the shown mark ends hidden and ghosted, and one with it
            // ends with no flags; either way it loses its consumers.
            const uint32_t hidden = c.shown & LEAF_FLAG_SHOWN_CONSUMED ? 0 : LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED;
            EXPECT_EQ(input->leafFlags & ~LEAF_FLAG_CHANGED, hidden);
            EXPECT_EQ(input->consumers.GetCount(), 0u);
        }
    }
    EXPECT_EQ(world.history.GetCount(), 0u);
    // The last result now has no producer, so a second call finds nothing and returns 0.
    EXPECT_EQ(selection.DeleteHistory(true), 0);
}

TEST_F(AppSelectionTest, UngroupingKeepsEachChildWhereItWas)
{
    kglGroup* group = NewGroup();
    // The group is offset by 5 in m[12], and the leaf by 2 in its own m[13].
    group->matrix.m[12] = 5;
    kglLeaf* leaf = NewLeaf(group);
    leaf->matrix.m[13] = 2;
    selection.SetCurrentNode(leaf, 0);
    EXPECT_EQ(selection.Ungroup(), 1);
    EXPECT_EQ(leaf->parent, world.root);
    // After ungrouping, the leaf's matrix carries both offsets, so it stays where the group had
    // placed it.
    EXPECT_EQ(leaf->matrix.m[12], 5);
    EXPECT_EQ(leaf->matrix.m[13], 2);
    // The emptied group is gone and the selection is cleared.
    EXPECT_FALSE(InWorld(group));
    EXPECT_EQ(app.selection.GetCount(), 0u);
    selection.SetCurrentNode(leaf, 0);
    EXPECT_EQ(selection.Ungroup(), 0);  // the root stays
}

TEST_F(AppSelectionTest, InputMarksFollowTheToolsUsingEachLeaf)
{
    kglLeaf* used = NewLeaf();
    kglLeaf* free = NewLeaf();
    // used is read by a history tool; free is read by none.
    NewHistoryTool({used});
    const uint32_t marks = LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED;
    used->leafFlags = LEAF_FLAG_CONSUMED;
    free->leafFlags = marks;
    selection.SetCurrentNode(used, 0);
    selection.SetCurrentNode(free, SEL_ADD | SEL_TOGGLE);
    // With true, leaves that a tool reads get both marks, and leaves that none reads lose both.
    selection.MarkInputs(true);
    EXPECT_EQ(used->leafFlags & marks, marks);
    EXPECT_EQ(free->leafFlags & marks, 0u);
    selection.SetCurrentNode(used, 0);
    // The toggle flips only the current leaf's shown mark and keeps its consumed mark.
    selection.ToggleInputMark();
    EXPECT_EQ(used->leafFlags & marks, uint32_t(LEAF_FLAG_CONSUMED));
    selection.ToggleInputMark();
    EXPECT_EQ(used->leafFlags & marks, marks);
}

TEST_F(AppSelectionTest, NewLayersAreNumberedInTurnAndBecomeCurrent)
{
    // Each name takes the counter as it stands and then raises it by one, so 4 gives "Layer 4" and
    // leaves 5 for the next layer.
    world.nameCounters.layerCounter = 4;
    kglLayer* first = selection.NewLayer(u"Layer ");
    kglLayer* second = selection.NewLayer(u"Layer ");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name.ToUtf8(), "Layer 4");
    EXPECT_EQ(second->name.ToUtf8(), "Layer 5");
    EXPECT_EQ(world.currentLayer, second);
    // Only these two layers are counted, so the world began with none.
    EXPECT_EQ(world.GetLayerCount(), 2);
    EXPECT_EQ(world.nameCounters.layerCounter, 6);
}

}  // namespace

// A tool command's tool interrupted by the next tool command: the instance the command created
// goes with its result (whose kind gets its name number back), ended by the page that holds it or
// told to end; else the nodes the tool made go. Either way the leaves it hid come back.
TEST_F(AppSelectionTest, AnInterruptedToolLeavesNothingBehind)
{
    kglLeaf* input = NewLeaf();
    kglLeaf* hidden = NewLeaf();
    // The flags that an interrupted tool's hiding leaves on a leaf listed in app.inputOutputs.
    const uint32_t hiding = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED;
    app.inputOutputs.Append(hidden);
    // Runs once with the tool held by the page and once without.
    for (bool onPage : {true, false}) {
        SCOPED_TRACE(onPage);
        hidden->leafFlags |= hiding;
        std::vector<kglTestTool::Message> journal;
        auto* created = new kglTestTool;  // the removal releases it
        created->journal = &journal;
        created->SetInputs({input});
        kglLeaf* result = NewLeaf(nullptr, 0, 3);
        created->SetResult(result);
        world.history.Append(created);
        // Kind 3's counter at 5 must drop back to 4 when the result is removed.
        world.nameCounters.kindCounters[3] = 5;
        input->flags |= NODE_FLAG_HIGHLIGHTED;
        // The result is selected, and the removal must empty the selection again.
        selection.SetCurrentNode(result, SEL_KEEP_TOOL);
        page.tool = onPage ? created : nullptr;
        // Read first, so only this removal's ends are counted.
        const int ended = page.ended;

        selection.RemoveInterruptedTool(created);
        EXPECT_FALSE(InWorld(result));
        EXPECT_TRUE(InWorld(input));
        EXPECT_EQ(input->consumers.GetCount(), 0u);
        EXPECT_FALSE(input->flags & NODE_FLAG_HIGHLIGHTED);
        EXPECT_EQ(world.history.GetCount(), 0u);
        EXPECT_EQ(world.nameCounters.kindCounters[3], 4);
        // Only a tool on the page is ended through the page; otherwise the tool is sent
        // MT_MSG_END. page.tool is null either way.
        EXPECT_EQ(page.ended, ended + (onPage ? 1 : 0));
        EXPECT_EQ(page.tool, nullptr);
        int ends = 0;
        for (const auto& m : journal)
            ends += m.code == MT_MSG_END;
        EXPECT_EQ(ends, onPage ? 0 : 1);  // the page's end tells the tool itself
        EXPECT_EQ(app.selection.GetCount(), 0u);
        // The hidden leaf loses all three hiding flags in both runs.
        EXPECT_EQ(hidden->leafFlags & hiding, 0u);
    }

    // With no tool, the nodes listed in app.commandNodes are deleted and the list is emptied,
    // while the input is untouched.
    kglLeaf* made = NewLeaf();
    app.commandNodes.Append(made);
    hidden->leafFlags |= hiding;
    selection.RemoveInterruptedTool(nullptr);
    EXPECT_FALSE(InWorld(made));
    EXPECT_TRUE(InWorld(input));
    EXPECT_EQ(app.commandNodes.GetCount(), 0u);
    EXPECT_EQ(hidden->leafFlags & hiding, 0u);
}

// Isolating hides every other shown leaf but lights for a while; ending it shows exactly those.
TEST_F(AppSelectionTest, IsolatingTheSelectionHidesTheOthersForAWhile)
{
    // The three flags that isolation sets on each leaf it hides.
    const uint32_t isolated = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_TRANSIENT;
    kglLeaf* picked = NewLeaf();
    kglLeaf* other = NewLeaf(NewGroup());
    // A light, which isolation does not hide.
    kglLeaf* light = NewLeaf(nullptr, LEAF_CLASS_LIGHT);
    kglLeaf* ghosted = NewLeaf();
    // Already ghosted, so not counted as shown.
    ghosted->leafFlags = LEAF_FLAG_GHOSTED;
    const auto marks = [&](kglLeaf* leaf) { return leaf->leafFlags & isolated; };
    EXPECT_FALSE(selection.IsolateSelection(true));  // nothing selected
    EXPECT_EQ(marks(other), 0u);

    selection.SetCurrentNode(picked, SEL_NO_REDRAW);
    // Only other, inside a group, gets all three flags; picked, the light and the ghosted leaf
    // keep what they had.
    EXPECT_TRUE(selection.IsolateSelection(true));
    EXPECT_EQ(marks(picked), 0u);
    EXPECT_EQ(marks(other), isolated);
    EXPECT_EQ(marks(light), 0u);
    EXPECT_EQ(marks(ghosted), uint32_t(LEAF_FLAG_GHOSTED));
    // Ending clears the flags that isolation set and leaves the ghosted leaf's own flag alone.
    EXPECT_TRUE(selection.IsolateSelection(false));
    for (kglLeaf* leaf : {picked, other, light})
        EXPECT_EQ(marks(leaf), 0u);
    EXPECT_EQ(marks(ghosted), uint32_t(LEAF_FLAG_GHOSTED));
}

// Reference leaves show the selected leaf's kernel, or the kernel a selected reference shows.
TEST_F(AppSelectionTest, ReferenceLeavesShowTheirSourcesKernel)
{
    // Registers the test leaf kinds that kglNewLeafByKind builds from.
    kglInitTestLeafKinds();
    kglGroup* group = NewGroup();
    kglLeaf* source = kglNewLeafByKind(kglTestKind);
    group->AddChild(source);
    selection.SetCurrentNode(source, SEL_NO_REDRAW);
    // One reference is made and added after its source in the same group.
    ASSERT_EQ(selection.NewReferenceLeaves(), 1);
    ASSERT_EQ(group->children.GetCount(), 2u);
    auto* reference = static_cast<kglLeaf*>(group->children[1]);
    EXPECT_EQ(reference->name, kglString(u"Reference"));
    // The reference has no kernel of its own; it points at the source and shares its kind and
    // class.
    EXPECT_EQ(reference->kernel, nullptr);
    EXPECT_EQ(reference->instanceSource, source);
    EXPECT_EQ(reference->kindId, source->kindId);
    EXPECT_EQ(reference->leafClass, source->leafClass);

    // A reference of a reference shows the first source; a group and a leaf without a kernel
    // make none.
    kglLeaf* empty = NewLeaf(group);
    selection.SetCurrentNode(reference, SEL_NO_REDRAW);
    selection.SetCurrentNode(empty, SEL_NO_REDRAW | SEL_ADD | SEL_TOGGLE);
    selection.SetCurrentNode(NewGroup(), SEL_NO_REDRAW | SEL_ADD | SEL_TOGGLE);
    // Three nodes are selected but only one reference is made: the selected reference's source is
    // used, and neither the empty leaf nor the group adds one.
    EXPECT_EQ(selection.NewReferenceLeaves(), 1);
    // The source now has two instances, and the second points at source, not at the reference.
    EXPECT_EQ(source->instances.GetCount(), 2u);
    EXPECT_EQ(static_cast<kglLeaf*>(source->instances[1])->instanceSource, source);
}

// Each deleted leaf gives its kind's default-name number back, never below the first.
TEST_F(AppSelectionTest, DeletedLeavesGiveTheirNameNumbersBack)
{
    kglGroup* group = NewGroup();
    // Two leaves of kind 3 and one of kind 4, all under group.
    NewLeaf(group, 0, 3);
    NewLeaf(group, 0, 3);
    NewLeaf(group, 0, 4);
    world.nameCounters.kindCounters[3] = 5;
    world.nameCounters.kindCounters[4] = 1;
    selection.SetCurrentNode(group, SEL_NO_REDRAW);
    // Deleting the selected group deletes its three leaves with it.
    EXPECT_EQ(selection.DeleteSelection(false, [] { return true; }), 1);
    EXPECT_FALSE(InWorld(group));
    // Kind 3 goes back by two, from 5 to 3; kind 4 is already at 1 and stays there.
    EXPECT_EQ(world.nameCounters.kindCounters[3], 3);
    EXPECT_EQ(world.nameCounters.kindCounters[4], 1);
}

// The point editor of several objects counts only the selected leaves no tool made: two to
// nine of them start it, and so does the point-editing selection mode with at most nine;
// otherwise the current leaf's own editing tool starts.
TEST_F(AppSelectionTest, ThePointEditorStartsForTwoToNineFreeLeavesOrInPointEditingMode)
{
    kglTestTool* pointEditor = NewEditingTool(81);
    kglTestTool* curveEditor = NewEditingTool(0);
    // Each row gives the free leaves, the leaves a history tool made, the pick mode, and the tool
    // expected.
    const struct {
        int freeLeaves;
        int madeLeaves;
        int pickMode;
        kglModelingTool* started;
    } cases[] = {
        {2, 0, 0, pointEditor}, {9, 3, 0, pointEditor}, {1, 1, 0, curveEditor}, {1, 0, 0, curveEditor},
        {1, 0, 2, pointEditor}, {0, 12, 2, pointEditor}, {9, 0, 2, pointEditor}, {10, 0, 2, nullptr},
        {10, 0, 1, nullptr},
    };
    // Traced rows: 9 free leaves with 3 made still start the point editor, since made leaves are
    // not counted, and 1 free with 1 made starts tool 0. In mode 2 one free leaf is enough, and so
    // are none beside 12 made, but 10 free is too many; mode 1 acts like no mode.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freeLeaves << " free, " << c.madeLeaves << " made, mode " << c.pickMode);
        app.pickMode = c.pickMode;
        selection.SetCurrentNode(nullptr, 0);
        for (int i = 0; i < c.madeLeaves; i++)
            selection.SetCurrentNode(NewHistoryTool({NewLeaf()})->resultLeaf, SEL_ADD | SEL_TOGGLE);
        for (int i = 0; i < c.freeLeaves; i++)
            selection.SetCurrentNode(NewLeaf(), SEL_ADD | SEL_TOGGLE);
        page.tool = nullptr;
        page.starts.clear();
        selection.StartEditTool();
        EXPECT_EQ(page.tool, c.started);
        // Started once; a second call while it runs starts nothing more.
        selection.StartEditTool();
        EXPECT_EQ(page.starts.size(), c.started ? 1u : 0u);
    }
    app.pickMode = 0;
}

// The material editor hears of each change of the selection, but not of those a merge makes.
TEST(AppSelectionMergeTest, AMergeLeavesTheMaterialEditorAlone)
{
    // Counts the material editor's notices that the selection is changing.
    class MaterialWindows final : public AppSelectionWindows {
    public:
        void MaterialSelectionChanging() override { told++; }
        int told = 0;
    };
    TestApp app;
    kglWorld world;
    TestPage page;
    MaterialWindows windows;
    app.world = &world;
    AppSelection selection(app, page, windows);
    selection.Watch(&world);
    auto* leaf = new kglLeaf;
    static_cast<kglGroup*>(world.root)->AddChild(leaf);
    const struct {
        uint32_t merging;
        int told;
    } cases[] = {{0, 1}, {SEL_NO_MATERIAL, 0}};
    for (const auto& c : cases) {
        windows.told = 0;
        // With merging holding SEL_NO_MATERIAL the change still happens, as the current node
        // shows, but no notice is sent.
        selection.merging = c.merging;
        selection.SetCurrentNode(leaf, SEL_NO_REDRAW);
        EXPECT_EQ(windows.told, c.told) << c.merging;
        EXPECT_EQ(app.currentNode, leaf);
        selection.SetCurrentNode(nullptr, SEL_NO_REDRAW | SEL_NO_MATERIAL);
    }
    world.Reset();
}

// Deleting the last child of a group takes the browser's caret over the siblings that stay;
// deleting another child leaves the browser's tree alone.
TEST(AppSelectionDeleteTest, DeletingTheLastChildSelectsTheLastSiblingLeftInTheBrowser)
{
    // Records each non-null node the browser is asked to select.
    class BrowserWindows final : public AppSelectionWindows {
    public:
        void SelectBrowserItem(kglNode* node) override
        {
            if (node)
                caret.push_back(node);
        }
        std::vector<kglNode*> caret;
    };
    TestApp app;
    kglWorld world;
    TestPage page;
    BrowserWindows windows;
    app.world = &world;
    AppSelection selection(app, page, windows);
    selection.Watch(&world);
    std::vector<kglLeaf*> leaves;
    // Four leaves, numbered 0 to 3, under the root.
    for (int i = 0; i < 4; i++) {
        leaves.push_back(new kglLeaf);
        static_cast<kglGroup*>(world.root)->AddChild(leaves.back());
    }
    const auto confirm = [] { return true; };
    selection.SetCurrentNode(leaves[1], SEL_NO_REDRAW);
    // leaves[1] is not the last child, so the browser's caret is not moved.
    selection.DeleteSelection(false, confirm);
    EXPECT_TRUE(windows.caret.empty());
    selection.SetCurrentNode(leaves[2], SEL_NO_REDRAW);
    selection.SetCurrentNode(leaves[3], SEL_NO_REDRAW | SEL_ADD | SEL_TOGGLE);
    // leaves[2] and leaves[3] are the last children together, so the caret goes to leaves[0], the
    // last of those left.
    selection.DeleteSelection(false, confirm);
    EXPECT_EQ(windows.caret, std::vector<kglNode*>{leaves[0]});
    world.Reset();
}
