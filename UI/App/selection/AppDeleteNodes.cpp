// Deleting nodes with the construction history: a leaf made by a tool takes its tool along, the
// tools using a deleted leaf hear of it, and nothing the application or the world keeps may point
// at a deleted node or tool afterwards.
#include "UI/App/selection/AppSelection.h"

#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// The construction history is a graph the user built; a cycle must not recurse forever.
constexpr int kMaxHistoryDepth = 4096;

bool HasListedAncestor(kglNode* node, const kglFastMesh<kglNode*>& nodes, kglNode* root)
{
    for (kglNode* up = node->parent; up && up != root; up = up->parent) {
        if (nodes.Find(up, 0) >= 0)
            return true;
    }
    return false;
}

void CollectDependents(kglLeaf* leaf, kglFastMesh<kglNode*>& nodes, int depth)
{
    if (depth > kMaxHistoryDepth)
        return;
    for (kglModelingTool* tool : leaf->consumers) {
        kglLeaf* result = tool ? tool->resultLeaf : nullptr;
        if (result && nodes.Find(result, 0) < 0) {
            nodes.Append(result);
            CollectDependents(result, nodes, depth + 1);
        }
    }
}

}  // namespace

bool AppSelection::AnyOutputListed(kglLeaf* leaf, const kglFastMesh<kglNode*>& nodes, int depth) const
{
    if (depth > kMaxHistoryDepth)
        return false;
    for (kglModelingTool* tool : leaf->consumers) {
        kglLeaf* result = tool ? tool->resultLeaf : nullptr;
        if (result && (nodes.Find(result, 0) >= 0 || AnyOutputListed(result, nodes, depth + 1)))
            return true;
    }
    return false;
}

void AppSelection::ForgetTool(kglModelingTool* tool)
{
    if (toolFromHistory == tool)
        toolFromHistory = nullptr;
    if (page.GetTool() == tool)
        page.EndTool();
    if (app.commandTool == tool)
        app.commandTool = nullptr;
    if (app.world) {
        app.world->history.RemoveEvery(tool, 0);
        app.world->RemoveAnimationTool(tool);
    }
}

void AppSelection::DetachProducer(kglLeaf* leaf)
{
    kglModelingTool* tool = leaf->producer;
    if (!tool)
        return;
    for (uint32_t i = 0; i < tool->inputCount; i++) {
        if (kglLeaf* input = AsLeaf(tool->inputNodes[i]))
            input->consumers.RemoveEvery(tool, 0);
    }
    ForgetTool(tool);
    leaf->producer = nullptr;
    tool->resultLeaf = nullptr;
    tool->Send(MT_MSG_END);
    tool->Release();
}

// Everything outside the node tree that may hold a node of the subtree lets go of it. The
// nodes are still alive: the tree reports a node before it deletes it.
void AppSelection::ForgetSubtree(kglNode* node)
{
    // Hit records name nodes and tools through the display's name table, which cannot tell a
    // deleted one: the last pick's hits go with any node.
    hits.SetCount(0, 0);
    app.lastHits = nullptr;
    app.lastHitCount = 0;
    if (node->IsGroup()) {
        for (kglNode* child : static_cast<kglGroup*>(node)->children)
            ForgetSubtree(child);
    }
    // The running tool may hold the node without being one of its users (the move, align and
    // point-editing tools gather the selection): it lets the node go before the node is gone.
    kglModelingTool* running = page.GetTool();
    if (running && !(AsLeaf(node) && AsLeaf(node)->consumers.IndexOf(running, 0) >= 0))
        running->Send(MT_MSG_INPUT_DELETED, node);
    node->flags &= ~NODE_FLAG_SELECTED;
    app.selection.RemoveEvery(node, 0);
    app.commandNodes.RemoveEvery(node, 0);
    if (app.currentNode == node)
        app.currentNode = nullptr;
    if (app.currentGroup == node)
        app.currentGroup = app.world ? app.world->root : nullptr;
    if (app.pendingObject == node)
        app.pendingObject = nullptr;
    if (kglLeaf* leaf = AsLeaf(node)) {
        app.inputOutputs.RemoveEvery(leaf, 0);
        app.hiddenOriginals.RemoveEvery(leaf, 0);
        if (app.world) {
            if (app.world->currentCPlane == leaf)
                app.world->currentCPlane = nullptr;
            app.world->curvatureLeaves.RemoveEvery(leaf, 0);
            app.world->curvaturePlotLeaves.RemoveEvery(leaf, 0);
        }
    }
}

AppSelection::~AppSelection()
{
    Watch(nullptr);
}

void AppSelection::Watch(kglWorld* world)
{
    if (watched)
        watched->RemoveEventHandler(this);
    watched = world;
    if (watched)
        watched->AddEventHandler(this);
}

intptr_t AppSelection::Proc(int32_t code, va_list args)
{
    if (code == WORLD_EVENT_NODE_REMOVED && !regrouping)
        ForgetSubtree(va_arg(args, kglNode*));
    return 0;
}

void AppSelection::DeleteNode(kglNode* node)
{
    if (kglLeaf* leaf = AsLeaf(node))
        DetachProducer(leaf);
    ForgetSubtree(node);
    // The leaf tells every tool using it and takes itself out of their input lists.
    node->Delete();
}

void AppSelection::RemoveEntities(kglLeaf* leaf)
{
    kglFastMesh<intptr_t> entities;
    leaf->SendKernel(LK_MSG_COLLECT_ENTITIES, &entities);
    for (intptr_t entity : entities)
        leaf->SendKernel(LK_MSG_REMOVE_DESC, entity);
    if (!leaf->SendKernel(LK_MSG_IS_EMPTY))
        return;
    leaf->flags &= ~NODE_FLAG_SELECTED;
    windows.RedrawBrowserItem(leaf);
    leaf->leafFlags |= LEAF_FLAG_CHANGED;
    for (kglModelingTool* tool : leaf->consumers) {
        if (tool)
            tool->Send(MT_MSG_CHANGED, -1);
    }
}

void AppSelection::DeleteNodes(kglFastMesh<kglNode*>& nodes, int keepData)
{
    nodes.RemoveDuplicates();
    // Results go before their inputs: a leaf waits while something built from it is listed. A
    // round that deletes nothing ends the wait, so a cycle in the history cannot hang here.
    for (bool again = true, progress = true; again && progress;) {
        again = progress = false;
        for (int i = int(nodes.GetCount()) - 1; i >= 0; i--) {
            kglLeaf* leaf = AsLeaf(nodes[uint32_t(i)]);
            if (!leaf || !leaf->producer)
                continue;
            if (AnyOutputListed(leaf, nodes, 0)) {
                again = true;
                continue;
            }
            nodes.Remove(uint32_t(i), 1);
            DeleteNode(leaf);
            progress = true;
        }
    }
    if (!keepData) {
        for (kglNode* node : nodes) {
            kglLeaf* leaf = AsLeaf(node);
            if (leaf && !leaf->producer)
                RemoveEntities(leaf);
        }
    }
    for (int i = int(nodes.GetCount()) - 1; i >= 0; i--) {
        kglLeaf* leaf = AsLeaf(nodes[uint32_t(i)]);
        if (!leaf || (leaf->SendKernel(LK_MSG_IS_EMPTY) && !leaf->producer && !keepData))
            continue;
        nodes.Remove(uint32_t(i), 1);
        DeleteNode(leaf);
    }
    kglNode* root = app.world ? app.world->root : nullptr;
    for (int i = int(nodes.GetCount()) - 1; i >= 0; i--) {
        if (HasListedAncestor(nodes[uint32_t(i)], nodes, root))
            nodes.Remove(uint32_t(i), 1);
    }
    for (int i = int(nodes.GetCount()) - 1; i >= 0; i--) {
        kglNode* node = nodes[uint32_t(i)];
        if (node->IsGroup() && node != root) {
            nodes.Remove(uint32_t(i), 1);
            DeleteNode(node);
        }
    }
}

void AppSelection::DeleteWithDependents(kglNode* node)
{
    kglLeaf* leaf = AsLeaf(node);
    if (!leaf)
        return;
    kglFastMesh<kglNode*> nodes;
    nodes.Append(leaf);
    CollectDependents(leaf, nodes, 0);
    DeleteNodes(nodes, 0);
}

void AppSelection::RemoveInterruptedTool(kglModelingTool* created)
{
    if (created) {
        DeselectAll();
        for (uint32_t i = 0; i < created->inputCount; i++) {
            kglNode* input = created->inputNodes[i];
            if (kglLeaf* leaf = input ? AsLeaf(input) : nullptr)
                leaf->consumers.RemoveEvery(created, 0);
            if (input)
                input->flags &= ~NODE_FLAG_HIGHLIGHTED;
        }
        kglLeaf* output = created->resultLeaf;
        if (output) {
            output->producer = nullptr;
            created->resultLeaf = nullptr;
        }
        // The page ends its own tool, which then has no result to keep it from the end message.
        if (page.GetTool() == created)
            page.EndTool();
        else
            created->Send(MT_MSG_END);
        ForgetTool(created);
        created->Release();
        if (output) {
            LowerNameCounter(output->kindId);
            kglFastMesh<kglNode*> nodes;
            nodes.Append(output);
            DeleteNodes(nodes, 0);
        }
    } else if (app.commandNodes.GetCount()) {
        DeselectAll();
        kglFastMesh<kglNode*> nodes;
        for (kglNode* node : app.commandNodes)
            nodes.Append(node);
        DeleteNodes(nodes, 0);
    }
    for (kglLeaf* leaf : app.inputOutputs)
        leaf->leafFlags &= ~uint32_t(LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED);
    StartEditTool();
}

void AppSelection::LowerNameCounter(int32_t kind)
{
    if (!app.world || kind < 0 || kind >= kglNameCounterKinds)
        return;
    int32_t& counter = app.world->nameCounters.kindCounters[kind];
    counter = counter > 1 ? counter - 1 : 1;
}
