// The frame's editing commands on the selection: deleting objects with the construction-history
// question, the leaf flag toggles, grouping, new layers, isolating the selection and reference
// leaves.
#include "UI/App/selection/AppSelection.h"

#include <algorithm>
#include <vector>

#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTreeWalker.h"
#include "scene/kglWorld.h"

namespace {

// Hidden, ghosted and consumed: what a tool does to the inputs it hides.
constexpr uint32_t kHiddenInputFlags = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED;
// Returned by GroupSelection instead of 0 when the top selected nodes have different parents.
constexpr uint32_t kTextDifferentParents = 1550;
// Leaves of this class stay where they are when the selection is grouped.
constexpr int32_t kUngroupedClass = 3;

// Membership by pointer; the cast only suits Find, which takes a non-const element.
bool Listed(const kglFastMesh<kglNode*>& nodes, const kglNode* node)
{
    return nodes.Find(const_cast<kglNode*>(node), 0) >= 0;
}

// The inputs of the listed results' tools that those tools hid and that stay.
kglFastMesh<kglLeaf*> HiddenInputs(const kglFastMesh<kglNode*>& nodes)
{
    kglFastMesh<kglLeaf*> inputs;
    for (kglNode* node : nodes) {
        const kglModelingTool* tool = node->IsGroup() ? nullptr : static_cast<kglLeaf*>(node)->producer;
        for (uint32_t i = 0; tool && i < tool->inputCount; i++) {
            kglNode* input = tool->inputNodes[i];
            // Inputs also being deleted, groups and empty input slots are skipped; a leaf with any
            // of the three flags counts once however many listed tools share it.
            if (!input || input->IsGroup() || Listed(nodes, input))
                continue;
            auto* leaf = static_cast<kglLeaf*>(input);
            if ((leaf->leafFlags & kHiddenInputFlags) && inputs.Find(leaf, 0) < 0)
                inputs.Append(leaf);
        }
    }
    return inputs;
}

// Whether a listed leaf feeds a tool whose result is not listed.
bool FeedsAKeptResult(const kglFastMesh<kglNode*>& nodes)
{
    // Stops at the first listed leaf with a tool whose result survives the deletion;
    // DeleteSelection asks before going on in that case.
    for (kglNode* node : nodes) {
        if (node->IsGroup())
            continue;
        for (const kglModelingTool* tool : static_cast<kglLeaf*>(node)->consumers) {
            if (tool && tool->resultLeaf && !Listed(nodes, tool->resultLeaf))
                return true;
        }
    }
    return false;
}

}  // namespace

// Gathers what each selected node's Collect adds, then drops duplicates so each node is listed
// once however many selected nodes add it.
kglFastMesh<kglNode*> AppSelection::CollectSelection()
{
    kglFastMesh<kglNode*> nodes;
    for (kglNode* node : app.selection)
        node->Collect(&nodes, 0);
    nodes.RemoveDuplicates();
    return nodes;
}

void AppSelection::SelectLastSiblingInBrowser(kglNode* current, const kglFastMesh<kglNode*>& nodes)
{
    auto* parent = current ? static_cast<kglGroup*>(current->GetParent()) : nullptr;
    // Acts only when current is its parent's last child; then each sibling not about to be deleted
    // is selected in the browser.
    if (!parent || !parent->children.GetCount() || parent->children[parent->children.GetCount() - 1] != current)
        return;
    for (kglNode* sibling : parent->children)
        if (!Listed(nodes, sibling))
            windows.SelectBrowserItem(sibling);
}

int AppSelection::DeleteSelection(bool restoreInputs, const std::function<bool()>& confirm)
{
    kglFastMesh<kglNode*> nodes = CollectSelection();
    kglNode* root = app.world ? app.world->root : nullptr;
    // The current node is taken before anything changes; the root never counts as current here and
    // is never deleted.
    kglNode* current = app.currentNode != root ? app.currentNode : nullptr;
    nodes.RemoveEvery(root, 0);
    if (!nodes.GetCount())
        return 0;
    // Gathered before DeleteNodes, which detaches and releases the producing tools whose input
    // lists this reads.
    const kglFastMesh<kglLeaf*> inputs = restoreInputs ? HiddenInputs(nodes) : kglFastMesh<kglLeaf*>();
    // When a listed leaf feeds a result that stays, confirm decides; a no clears the current node
    // and deletes nothing.
    if (FeedsAKeptResult(nodes) && !confirm()) {
        SetCurrentNode(nullptr, 0);
        return 0;
    }
    SelectLastSiblingInBrowser(current, nodes);
    SetCurrentNode(nullptr, SEL_NO_REDRAW);
    std::vector<int32_t> kinds;  // of the leaves about to go; those that stay come off below
    for (kglNode* node : nodes)
        if (const kglLeaf* leaf = AsLeaf(node))
            kinds.push_back(leaf->kindId);
    DeleteNodes(nodes, 0);
    // DeleteNodes leaves in nodes only what it did not delete, and each such leaf takes one entry
    // of its kind back. E.g. kinds {4, 4, 7} with one kind-4 leaf left gives {4, 7}, so the
    // counters of kinds 4 and 7 drop by one each.
    for (kglNode* node : nodes) {
        const kglLeaf* leaf = AsLeaf(node);
        const auto kept = leaf ? std::find(kinds.begin(), kinds.end(), leaf->kindId) : kinds.end();
        if (kept != kinds.end())
            kinds.erase(kept);
    }
    for (int32_t kind : kinds)
        LowerNameCounter(kind);
    // With several restored inputs each is added to the selection; with one it becomes the current
    // node alone and the edit tool starts on it.
    for (kglLeaf* input : inputs) {
        input->leafFlags &= ~kHiddenInputFlags;
        SetCurrentNode(input, inputs.GetCount() > 1 ? SEL_ADD | SEL_TOGGLE : 0);
    }
    if (inputs.GetCount() == 1)
        StartEditTool();
    return 1;
}

int AppSelection::ToggleLeafFlags(uint32_t bits, uint32_t protect)
{
    kglFastMesh<kglLeaf*> leaves;
    for (kglNode* node : CollectSelection()) {
        if (!node->IsGroup())
            leaves.Append(static_cast<kglLeaf*>(node));
    }
    if (!leaves.GetCount())
        return 0;
    // The lowest set bit of bits: for 0b0110, ~bits + 1 ends in ...1010 and the AND leaves 0b0010.
    const uint32_t lowest = bits & (~bits + 1);
    // The first leaf's state of that bit decides for all: if set, every bit in bits is cleared,
    // otherwise every one is set, so a mixed selection comes out uniform.
    const uint32_t value = (leaves[0]->leafFlags & lowest) ? 0 : bits;
    int kept = 0;
    for (kglLeaf* leaf : leaves) {
        // A leaf with any protect bit is left as it is and counted; the count is the result.
        if (leaf->leafFlags & protect) {
            kept++;
            continue;
        }
        leaf->leafFlags = (leaf->leafFlags & ~bits) | value | LEAF_FLAG_CHANGED;
    }
    return kept;
}

uint32_t AppSelection::GroupSelection()
{
    if (!app.world || !app.selection.GetCount())
        return 0;
    kglNode* root = app.world->root;
    kglFastMesh<kglNode*> tops;
    // Each selected node climbs to its highest selected ancestor below the root, so a selected
    // group and its selected children give one top.
    for (kglNode* node : app.selection) {
        if (node == root)
            continue;
        while (node->parent && node->parent != root && IsSelected(node->parent))
            node = node->parent;
        if (tops.Find(node, 0) < 0)
            tops.Append(node);
    }
    if (!tops.GetCount())
        return 0;
    // All tops must share this parent; otherwise nothing moves and the caller gets
    // kTextDifferentParents.
    kglNode* parent = tops[0]->parent;
    for (kglNode* node : tops) {
        if (node->parent != parent)
            return kTextDifferentParents;
    }
    auto* group = new kglGroup;
    // While set, Proc ignores node-removed events, so moving nodes does not clear their selection
    // or the current node.
    regrouping = 1;
    for (kglNode* node : tops) {
        // Leaves of kUngroupedClass are left where they are; the new group is still added below.
        if (!node->IsGroup() && static_cast<kglLeaf*>(node)->leafClass == kUngroupedClass)
            continue;
        const intptr_t index = node->parent ? node->parent->GetChildIndex(node) : -1;
        if (index >= 0)
            node->parent->RemoveChildAt(uint32_t(index), 0);
        group->AddChild(node);
    }
    static_cast<kglGroup*>(parent ? parent : root)->AddChild(group);
    regrouping = 0;
    return 0;
}

int AppSelection::DeleteHistory(bool withInputs)
{
    if (!app.selection.GetCount())
        return 0;
    const kglFastMesh<kglNode*> nodes = CollectSelection();
    SetCurrentNode(nullptr, 0);
    kglFastMesh<kglLeaf*> inputs;
    for (kglNode* node : nodes) {
        kglLeaf* leaf = AsLeaf(node);
        if (!leaf)
            continue;
        // Inputs are collected before DetachProducer, which clears the producer and the inputs'
        // links to it.
        if (withInputs)
            leaf->CollectInputs(&inputs);
        const kglModelingTool* tool = leaf->producer;
        if (!tool)
            continue;
        for (uint32_t i = 0; i < tool->inputCount; i++) {
            kglLeaf* input = AsLeaf(tool->inputNodes[i]);
            if (!input || !(input->leafFlags & LEAF_FLAG_CONSUMED))
                continue;
            // A consumed input not marked as shown goes back to hidden and ghosted; one marked
            // shown stays visible. Either way both consumed marks come off.
            if (!(input->leafFlags & LEAF_FLAG_SHOWN_CONSUMED))
                input->leafFlags |= LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED;
            input->leafFlags &= ~(LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED);
        }
        DetachProducer(leaf);
        leaf->SendKernel(LK_MSG_UNPRODUCED);
    }
    // With withInputs, the collected inputs are deleted unless they are themselves selected.
    for (kglLeaf* input : inputs) {
        if (nodes.Find(input, 0) < 0)
            DeleteNode(input);
    }
    return 1;
}

int AppSelection::Ungroup()
{
    kglNode* group = app.currentGroup;
    if (!group || !app.world || group == app.world->root || !group->parent)
        return 0;
    SetCurrentNode(nullptr, 0);
    auto* parent = static_cast<kglGroup*>(group->parent);
    regrouping = 1;
    // Takes child 0 until the group is empty; regrouping keeps the removal events from clearing
    // selection state.
    while (kglNode* child = group->GetChildCount() ? group->RemoveChildAt(0, 0) : nullptr) {
        // The group's transform is folded into each child, since the child no longer sits under
        // it.
        child->matrix.PreMultiply(group->matrix);
        parent->AddChild(child);
    }
    regrouping = 0;
    const intptr_t index = parent->GetChildIndex(group);
    if (index >= 0)
        parent->RemoveChildAt(uint32_t(index), 0);
    group->Delete();
    return 1;
}

void AppSelection::MarkInputs(bool mark)
{
    for (kglNode* node : app.selection) {
        kglLeaf* leaf = AsLeaf(node);
        if (!leaf)
            continue;
        const bool used = leaf->consumers.GetCount() > 0;
        // Marking gives used leaves the shown mark and strips both marks from unused ones;
        // unmarking drops the shown mark and sets consumed exactly when the leaf has a user.
        if (mark)
            leaf->leafFlags = used ? leaf->leafFlags | LEAF_FLAG_SHOWN_CONSUMED
                                   : leaf->leafFlags & ~(LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED);
        else
            leaf->leafFlags = (leaf->leafFlags & ~LEAF_FLAG_SHOWN_CONSUMED) | (used ? LEAF_FLAG_CONSUMED : 0);
        leaf->leafFlags |= LEAF_FLAG_CHANGED;
    }
}

void AppSelection::ToggleInputMark()
{
    // The current node's shown mark decides the direction for the whole selection.
    if (kglLeaf* leaf = AsLeaf(app.currentNode))
        MarkInputs(!(leaf->leafFlags & LEAF_FLAG_SHOWN_CONSUMED));
}

kglLayer* AppSelection::NewLayer(const char16_t* prefix)
{
    if (!app.world)
        return nullptr;
    kglWorld& world = *app.world;
    int32_t& number = world.nameCounters.layerCounter;
    auto* layer = new kglLayer;
    // E.g. prefix u"Layer " and counter 3 give "Layer 3" and palette entry 3 %
    // kglLayerPaletteSize; the counter advances even if AddLayer then fails.
    layer->name = kglFormatWide(u"%s%d", prefix, number).c_str();
    layer->color = world.layerPalette[uint32_t(number) % kglLayerPaletteSize];
    number++;
    if (world.AddLayer(layer) < 0) {
        delete layer;
        return nullptr;
    }
    world.SetCurrentLayer(layer);
    return layer;
}

bool AppSelection::IsolateSelection(bool on)
{
    // kShown is the two flags that already keep a leaf out of view; isolation adds TRANSIENT so
    // only leaves it hid come back.
    constexpr uint32_t kShown = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED;
    constexpr uint32_t kIsolated = kShown | LEAF_FLAG_TRANSIENT;
    if (!app.world || (on && !app.selection.GetCount()))
        return false;
    kglTreeWalker walk;
    walk.Start(app.world->root);
    for (kglNode* node = walk.Current(); node; node = walk.Next()) {
        kglLeaf* leaf = AsLeaf(node);
        if (!leaf)
            continue;
        // Turning off clears all three flags only on transient leaves; turning on hides every
        // unselected non-light leaf not already hidden or ghosted.
        if (!on && (leaf->leafFlags & LEAF_FLAG_TRANSIENT))
            leaf->leafFlags &= ~kIsolated;
        else if (on && !IsSelected(leaf) && leaf->leafClass != LEAF_CLASS_LIGHT && !(leaf->leafFlags & kShown))
            leaf->leafFlags |= kIsolated;
    }
    return true;
}

int AppSelection::NewReferenceLeaves()
{
    // The target group is the current group, a current leaf's parent or, without a current node,
    // the root.
    kglNode* target = app.currentNode;
    if (target && !target->IsGroup())
        target = target->parent;
    if (!target && app.world)
        target = app.world->root;
    if (!target)
        return 0;
    int made = 0;
    const std::vector<kglNode*> selected(app.selection.begin(), app.selection.end());
    for (kglNode* node : selected) {
        kglLeaf* leaf = AsLeaf(node);
        // A leaf without a kernel is already a reference, so its source is used; each reference
        // made thus points at a leaf with a kernel.
        kglLeaf* source = leaf && !leaf->kernel ? leaf->instanceSource : leaf;
        if (!source || !source->kernel)
            continue;
        // The reference takes the source's class and kind and is listed among the source's
        // instances.
        auto* reference = new kglLeaf;
        static_cast<kglGroup*>(target)->AddChild(reference);
        reference->name = u"Reference";
        reference->leafClass = source->leafClass;
        reference->kindId = source->kindId;
        reference->instanceSource = source;
        source->instances.Append(reference);
        made++;
    }
    return made;
}
