// The node lists of the transform tools.
#include "tools/transform/kglTransformNodes.h"

#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglTextTable.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglNode.h"

namespace {

bool IsDimension(kglNode* node)
{
    // The cast is reached only for non-groups, which this file takes to be leaves.
    return !node->IsGroup() && static_cast<kglLeaf*>(node)->SendKernel(LK_MSG_GET_CLASS) == LEAF_CLASS_DIMENSION;
}

void Deselect(kglNode* node)
{
    node->flags &= ~uint32_t(NODE_FLAG_SELECTED);
}

// Keeps the nodes the predicate keeps, in order; those dropped go to `dropped`.
template <class Keep, class Dropped>
void KeepIf(kglFastMesh<kglNode*>& list, Keep&& keep, Dropped&& dropped)
{
    // This is a stable in-place compaction: kept never passes i, so a kept node only moves into a
    // slot already read. For example, dropping B from [A,B,C] writes C into slot 1, and SetCount
    // trims the list to 2.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        kglNode* node = list[i];
        if (keep(node))
            list[kept++] = node;
        else
            dropped(node);
    }
    list.SetCount(kept, 0);
}

bool HasSelectedAncestor(kglNode* node)
{
    // The search starts at the parent, so the node's own selected flag does not count.
    for (kglNode* up = node->GetParent(); up; up = up->GetParent())
        if (up->flags & NODE_FLAG_SELECTED)
            return true;
    return false;
}

}  // namespace

int kglCollectTransformLeaves(kglNode* node, kglFastMesh<kglNode*>& list)
{
    if (!node)
        return 1;
    // The recursion stops at the first failure, so the caller sees 0; nodes appended before that
    // point stay in the list.
    if (node->IsGroup()) {
        for (intptr_t i = 0, n = node->GetChildCount(); i < n; i++)
            if (!kglCollectTransformLeaves(node->GetChild(uint32_t(i)), list))
                return 0;
        return 1;
    }
    kglModelingTool* tool = static_cast<kglLeaf*>(node)->producer;
    // A producing tool with inputs that answers 0 to MT_MSG_POINTS_MOVABLE is replaced by its
    // inputs, recursively, so the inputs are moved instead of the result.
    if (tool && tool->inputCount > 0 && tool->Send(MT_MSG_POINTS_MOVABLE) == 0) {
        for (uint32_t i = 0; i < tool->inputCount; i++)
            if (!kglCollectTransformLeaves(tool->inputNodes[i], list))
                return 0;
        return 1;
    }
    // A dimension counts as success without being appended; any other leaf returns whatever Append
    // returns.
    return IsDimension(node) || list.Append(node);
}

void kglRemoveDuplicateNodes(kglFastMesh<kglNode*>& list)
{
    if (list.GetCount() <= 1)
        return;
    uint32_t kept = 0;
    // Each node is compared only with the kept prefix, so the first occurrence wins and the order
    // holds. The cost grows with the square of the count.
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        kglNode* node = list[i];
        bool repeated = false;
        for (uint32_t j = 0; j < kept && !repeated; j++)
            repeated = list[j] == node;
        if (node->GetParent() && !repeated)
            list[kept++] = node;
    }
    list.SetCount(kept, 0);
}

void kglPropagateTransform(kglNode* node, uint32_t message)
{
    if (!node)
        return;
    if (auto* leaf = dynamic_cast<kglLeaf*>(node)) {
        // Only the tools using a leaf lead downstream: a leaf nobody uses has nothing to tell.
        if (leaf->consumers.GetCount())
            kglPropagateUpdate(leaf, message);
        return;
    }
    for (intptr_t i = 0, n = node->GetChildCount(); i < n; i++)
        kglPropagateTransform(node->GetChild(uint32_t(i)), message);
}

void kglDropDetachedNodes(kglFastMesh<kglNode*>& list)
{
    KeepIf(list, [](kglNode* node) { return node->GetParent() != nullptr; }, Deselect);
}

void kglDropNodesUnderSelected(kglFastMesh<kglNode*>& list)
{
    KeepIf(list, [](kglNode* node) { return !HasSelectedAncestor(node); }, [](kglNode*) {});
}

void kglDropDimensions(kglFastMesh<kglNode*>& list)
{
    KeepIf(list, [](kglNode* node) { return !IsDimension(node); }, Deselect);
}

void kglFilterTransformSelection(kglFastMesh<kglNode*>& list)
{
    // Order matters because only the first and third filters clear flags. A selected dimension
    // under a selected group is dropped by the second filter, so it leaves the list with its flag
    // still set.
    kglDropDetachedNodes(list);
    kglDropNodesUnderSelected(list);
    kglDropDimensions(list);
}

int kglCollectHandPlacedLeaves(kglModelingServer* server, int32_t toolId, kglFastMesh<kglNode*>& objects)
{
    constexpr uint32_t kNothingSelectedText = 9501, kPlacedByHistoryText = 17045;
    constexpr int kInformationBox = int(0x80040000u);
    kglFastMesh<kglNode*>* selection = server->GetSelection();
    if (!selection || !selection->GetCount()) {
        server->MessageBox(toolId, kglLoadString(kNothingSelectedText), kInformationBox);
        return 0;
    }
    for (kglNode* node : *selection) {
        if (!node || node->IsGroup())
            continue;
        kglModelingTool* producer = static_cast<kglLeaf*>(node)->producer;
        // One history-placed leaf rejects the whole selection: objects is emptied, including nodes
        // appended by earlier iterations or before the call.
        if (producer && producer->inputCount) {
            objects.Clear();
            server->MessageBox(toolId, kglLoadString(kPlacedByHistoryText), kInformationBox);
            return 0;
        }
        // A failed append empties objects too, but shows no box.
        if (!objects.Append(node)) {
            objects.Clear();
            return 0;
        }
    }
    return 1;
}
