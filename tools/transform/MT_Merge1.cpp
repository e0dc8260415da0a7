// The multi-combine tool: one object per kind made from the selection at attach, filled with
// copies of the selected objects in world placement; no history links them to their sources.
#include "tools/transform/MT_Merge1.h"

#include "core/kglMatrix44.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "tools/transform/kglCombineLeaves.h"
#include "tools/transform/kglCombineTools.h"

namespace {

constexpr uint32_t kMerge1NameText = 16451;
constexpr int kMerge1StartMode = 2;
constexpr uint32_t kMerge1SourceHidden = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED;

// The index of the kind in MT_Merge1::kKinds, -1 for a kind the tool leaves alone.
int SlotOf(int kind)
{
    // The lookup walks kKinds in order, and a listed kind still counts only when
    // kglIsCombinableKind accepts it. The slot it returns indexes both results and the per-kind
    // array in MakeResults.
    for (int i = 0; i < MT_Merge1::kKindCount; i++)
        if (MT_Merge1::kKinds[i] == kind && kglIsCombinableKind(kind))
            return i;
    return -1;
}

kglLeaf* CombinedLeaf(kglNode* node)
{
    // Groups are ruled out before the cast. Only a non-group leaf whose kind has a slot comes
    // back; a null node gives null.
    auto* leaf = node && !node->IsGroup() ? dynamic_cast<kglLeaf*>(node) : nullptr;
    return leaf && SlotOf(leaf->kindId) >= 0 ? leaf : nullptr;
}

}  // namespace

intptr_t MT_Merge1::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kMerge1NameText));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kglCombineGroupText));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kglCombineSubgroupText));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoMultiCombine"));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_START_MODE: return kMerge1StartMode;
        // The server comes in the first message argument. Attach copies its selection at once.
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, nullptr, 0);
        // Each change notice walks the stored selection again and appends the sources into the
        // results made at attach.
        case MT_MSG_CHANGED: return Combine();
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Merge1));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_Merge1::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    // The selection is copied into selected, so later changes to the server's selection do not
    // change which objects Combine walks.
    kglFastMesh<kglNode*>* selection = server ? server->GetSelection() : nullptr;
    selected.Clear();
    if (selection)
        selected.Assign(*selection);
    // With no server, or an empty copy, the attach fails. The nothing-selected notice needs a
    // server, so it is only given when one exists.
    if (!server || selected.GetCount() == 0) {
        if (server)
            kglTellNothingSelected(*server, int(kToolId));
        return 0;
    }
    if (!MakeResults()) {
        // Nothing made so far has reached the model: it goes with the failure.
        for (kglLeaf*& result : results)
            if (result) {
                result->Delete();
                result = nullptr;
            }
        return 0;
    }
    for (kglLeaf* result : results)
        if (result) {
            // Results are named and added in kKinds order with empty slots skipped. For example, a
            // selection holding objects of two listed kinds adds two new root objects.
            server->NameNewObjectByTool(this, result);
            server->AddNode(result, MS_ADD_TO_ROOT | MS_ADD_KEEP_CURRENT);
        }
    // The results are filled through the tool's own change message, which reaches Combine, after
    // they are already in the model.
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

// A new object per kind found, coloured like the last selected leaf of that kind.
bool MT_Merge1::MakeResults()
{
    // Per slot, last ends up holding the latest selected leaf of that kind. For example, two
    // selected leaves of kind 1 leave the second one in slot 0.
    kglLeaf* last[kKindCount] = {};
    // Clearing the slots first matters because Attach deletes every non-null slot when this
    // returns false.
    for (kglLeaf*& result : results)
        result = nullptr;
    for (kglNode* node : selected)
        if (kglLeaf* leaf = CombinedLeaf(node))
            last[SlotOf(leaf->kindId)] = leaf;
    for (int i = 0; i < kKindCount; i++) {
        if (!last[i])
            continue;
        results[i] = kglNewLeafByKind(kKinds[i]);
        // A failed creation returns with earlier slots still filled, and Attach deletes those.
        if (!results[i])
            return false;
        // Only the appearance comes from that leaf; the geometry is appended later by Combine.
        results[i]->Send(NODE_MSG_COPY_FROM, last[i], kglCopyAppearance);
    }
    return true;
}

kglLeaf* MT_Merge1::ResultFor(int kind) const
{
    const int slot = SlotOf(kind);
    return slot >= 0 ? results[slot] : nullptr;
}

intptr_t MT_Merge1::Combine()
{
    for (kglNode* node : selected) {
        kglLeaf* leaf = CombinedLeaf(node);
        kglLeaf* result = leaf ? ResultFor(leaf->kindId) : nullptr;
        if (!result)
            continue;
        kglMatrix44 global;
        // The world placement is read before the source is hidden and is passed to
        // kglAppendCombined, so the copy sits where the source is.
        leaf->GetGlobalMatrix(&global, 0);
        // The source gets both the hidden and the ghosted flag and is then registered with the
        // server as a hidden original of this tool.
        leaf->leafFlags |= kMerge1SourceHidden;
        server->RegisterHiddenOriginal(this, leaf);
        // A failed append stops the walk, leaves later sources untouched and skips the
        // invalidation below.
        if (!kglAppendCombined(result, leaf, global))
            return 0;
    }
    for (kglLeaf* result : results)
        if (result)
            result->SendKernel(LK_MSG_INVALIDATE);
    return 1;
}
