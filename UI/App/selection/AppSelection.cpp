// The selection and the current node: every change of selection passes through SetCurrentNode,
// which keeps the nodes' selected flags, the layers' marks, the browser, the material editor, the
// time line and the views in step and ends or re-enters the page's tool.
#include "UI/App/selection/AppSelection.h"

#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// The comparison depends on order, so the same nodes in another order count as a change.
bool SameSelection(const kglFastMesh<kglNode*>& a, const kglFastMesh<kglNode*>& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (uint32_t i = 0; i < a.GetCount(); i++) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

}  // namespace

kglLeaf* AppSelection::AsLeaf(kglNode* node)
{
    return node && !node->IsGroup() ? static_cast<kglLeaf*>(node) : nullptr;
}

bool AppSelection::IsSelected(kglNode* node) const
{
    // The node must not be null.
    return node->flags & NODE_FLAG_SELECTED;
}

void AppSelection::Select(kglNode* node)
{
    // No duplicate check is made here; every caller shown checks IsSelected first.
    app.selection.Append(node);
    node->flags |= NODE_FLAG_SELECTED;
    app.currentNode = node;
    windows.RedrawBrowserItem(node);
}

void AppSelection::Deselect(kglNode* node)
{
    // Every occurrence is removed, and the current node is cleared if it was this one.
    app.selection.RemoveEvery(node, 0);
    node->flags &= ~NODE_FLAG_SELECTED;
    if (app.currentNode == node)
        app.currentNode = nullptr;
    windows.RedrawBrowserItem(node);
}

void AppSelection::DeselectAll()
{
    // Flags and the list are cleared, but app.currentNode is left as it is.
    for (kglNode* node : app.selection) {
        node->flags &= ~NODE_FLAG_SELECTED;
        windows.RedrawBrowserItem(node);
    }
    app.selection.SetCount(0, 0);
}

void AppSelection::MarkSelectedLayers(int on)
{
    for (kglNode* node : app.selection) {
        kglLeaf* leaf = AsLeaf(node);
        if (leaf && leaf->layer)
            leaf->layer->holdsSelection = on;
    }
}

int AppSelection::SetCurrentNode(kglNode* node, uint32_t flags)
{
    // merging is added to the flags of every call.
    flags |= merging;
    MarkSelectedLayers(0);
    if (!(flags & SEL_NO_MATERIAL))
        windows.MaterialSelectionChanging();
    kglNode* oldCurrent = app.currentNode;
    // The current group is the node itself for a group, its parent for a leaf, and null for null.
    app.currentGroup = !node ? nullptr : node->IsGroup() ? node : node->GetParent();
    if (!(flags & SEL_KEEP_TOOL)) {
        kglModelingTool* tool = page.GetTool();
        // A tool that answers the right-click message is remembered so that StartEditTool restarts
        // it.
        if (tool && tool->Send(MT_MSG_RIGHT_CLICK_DONE))
            toolFromHistory = tool;
        page.EndTool();
    }

    const kglFastMesh<kglNode*> before(app.selection);
    bool untouched = false;
    if (flags & SEL_ADD) {
        if (!(flags & SEL_TOGGLE)) {
            // Walking backwards keeps the unvisited indices valid while Deselect removes entries.
            for (int i = int(app.selection.GetCount()) - 1; i >= 0; i--) {
                if (app.selection[uint32_t(i)] != node)
                    Deselect(app.selection[uint32_t(i)]);
            }
        }
        // A node that is already selected counts as untouched even when others were deselected, so
        // the time line, the browser buttons, the material editor and the redraw are skipped.
        if (node && !IsSelected(node))
            Select(node);
        else
            untouched = true;
    } else if (flags & (SEL_SUBTREE | SEL_TOGGLE)) {
        // SEL_SUBTREE always selects; toggle alone selects an unselected node's subtree and
        // otherwise deselects it.
        if (node)
            SelectSubtree(node, (flags & SEL_SUBTREE) || !IsSelected(node), flags);
        else
            untouched = true;
    } else {
        if (!(flags & SEL_KEEP_OTHERS))
            DeselectAll();
        if (node)
            SelectSubtree(node, 1, flags);
        // Select may have made a descendant current; the given node (even null) is made current
        // instead.
        app.currentNode = node;
    }
    const bool changed = !SameSelection(before, app.selection) || oldCurrent != app.currentNode;

    if (!(flags & SEL_NO_BROWSER_TREE))
        app.RebuildBrowser();
    if (changed) {
        SetNodeHighlight(oldCurrent, 0);
        // The highlight moves from the inputs of the old current node's tool to those of the new
        // one.
        SetNodeHighlight(app.currentNode, 1);
    }
    if (!untouched)
        app.RefreshTimeLine();
    if (!app.currentNode)
        windows.SelectBrowserItem(nullptr);
    else if (!(flags & SEL_NO_REENTER) && !page.IsBusy() && page.GetTool())
        page.StartTool(nullptr, 0);
    if (!(flags & SEL_NO_BROWSER_PAINT))
        app.InvalidateBrowser();
    if (changed && !untouched) {
        windows.UpdateBrowserButtons();
        if (!(flags & SEL_NO_MATERIAL))
            windows.MaterialSelectionChanged();
        if (!(flags & SEL_NO_REDRAW))
            app.RedrawViews(0, 2, 0);
    }
    // Marks are cleared at the start for the old selection and set here for the new one.
    MarkSelectedLayers(1);
    // The remembered tool is forgotten once nothing is selected.
    if (app.selection.GetCount() == 0)
        toolFromHistory = nullptr;
    return int(app.selection.GetCount());
}

void AppSelection::SelectSubtree(kglNode* node, int select, uint32_t flags)
{
    // With SEL_KEEP_OTHERS each node's own state flips.
    if (flags & SEL_KEEP_OTHERS)
        select = !IsSelected(node);
    if (node->IsGroup()) {
        // The root, and every group under SEL_LEAVES_ONLY, is deselected rather than selected.
        if (!select || (flags & SEL_LEAVES_ONLY) || (app.world && node == app.world->root))
            Deselect(node);
        else if (!IsSelected(node))
            Select(node);
        // Except under SEL_LEAVES_ONLY, the children follow the group's new state instead of each
        // flipping by itself.
        if (!(flags & SEL_LEAVES_ONLY))
            flags &= ~SEL_KEEP_OTHERS;
        for (kglNode* child : static_cast<kglGroup*>(node)->children)
            SelectSubtree(child, select, flags);
        return;
    }
    auto* leaf = static_cast<kglLeaf*>(node);
    const uint32_t skip[3] = {SEL_SKIP_CLASS_0, SEL_SKIP_CLASS_1, SEL_SKIP_CLASS_2};
    // Leaf classes 0 to 2 each have a skip flag; leaves of any other class are never skipped.
    if (leaf->leafClass >= 0 && leaf->leafClass < 3 && (flags & skip[leaf->leafClass]))
        return;
    if (!select) {
        Deselect(leaf);
        leaf->SendKernel(LK_MSG_SELECT_ALL, 0);
    } else if (!IsSelected(leaf)) {
        Select(leaf);
        leaf->SendKernel(LK_MSG_SELECT_ALL, 1);
        leaf->leafFlags |= LEAF_FLAG_CHANGED;
    }
}

void AppSelection::SetNodeHighlight(kglNode* node, int on)
{
    kglLeaf* leaf = AsLeaf(node);
    // Only a leaf with a producer has inputs to mark.
    if (!leaf || !leaf->producer)
        return;
    const kglModelingTool* tool = leaf->producer;
    for (uint32_t i = 0; i < tool->inputCount; i++) {
        kglNode* input = tool->inputNodes[i];
        if (!input)
            continue;
        if (on)
            input->flags |= NODE_FLAG_HIGHLIGHTED;
        else
            input->flags &= ~NODE_FLAG_HIGHLIGHTED;
        if (kglLeaf* inputLeaf = AsLeaf(input))
            inputLeaf->leafFlags |= LEAF_FLAG_CHANGED;
    }
}

void AppSelection::SelectLinked(kglNode* node, bool outputs)
{
    kglLeaf* leaf = AsLeaf(node);
    if (!leaf)
        return;
    // SEL_SUBTREE without SEL_KEEP_OTHERS adds each node to the selection, and each step ends the
    // tool and makes the node current, so the last node visited becomes current.
    const uint32_t flags = SEL_NO_BROWSER_TREE | SEL_NO_MATERIAL | SEL_SUBTREE;
    if (outputs) {
        for (kglModelingTool* tool : leaf->consumers) {
            kglLeaf* result = tool ? tool->resultLeaf : nullptr;
            // Only unselected nodes are visited, which also ends the recursion on cycles.
            if (result && !IsSelected(result)) {
                SetCurrentNode(result, flags);
                SelectLinked(result, true);
            }
        }
        return;
    }
    const kglModelingTool* tool = leaf->producer;
    for (uint32_t i = 0; tool && i < tool->inputCount; i++) {
        kglNode* input = tool->inputNodes[i];
        if (input && !IsSelected(input)) {
            SetCurrentNode(input, flags);
            SelectLinked(input, false);
        }
    }
}

void AppSelection::SelectOutputs(kglNode* node)
{
    SelectLinked(node, true);
}

void AppSelection::SelectInputs(kglNode* node)
{
    SelectLinked(node, false);
}

// The search goes depth first in child order; an empty group or null gives null.
kglLeaf* AppSelection::FindFirstLeaf(kglNode* node)
{
    if (!node || !node->IsGroup())
        return AsLeaf(node);
    for (kglNode* child : static_cast<kglGroup*>(node)->children) {
        if (kglLeaf* leaf = FindFirstLeaf(child))
            return leaf;
    }
    return nullptr;
}

// Selected nodes at any depth count, but the group itself does not.
bool AppSelection::HasSelectedDescendant(kglNode* group)
{
    if (!group || !group->IsGroup())
        return false;
    for (kglNode* child : static_cast<kglGroup*>(group)->children) {
        if ((child->flags & NODE_FLAG_SELECTED) || HasSelectedDescendant(child))
            return true;
    }
    return false;
}
