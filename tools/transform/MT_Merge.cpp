// The combine tool: its object list with the kinds it accepts, the inputs it follows and hides,
// and the rebuild of its result from copies of the inputs placed in the result's frame.
#include "tools/transform/MT_Merge.h"

#include <algorithm>
#include <iterator>

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglCombineLeaves.h"
#include "tools/transform/kglCombineTools.h"

namespace {

constexpr uint32_t kMergeNameText = 16450;
constexpr uint32_t kMergeObjectsText = 16448;
constexpr uint32_t kMergeObjectsPromptText = 16449;
constexpr int kMergeStartMode = 2;
constexpr uint32_t kMergeObjectsFlags = 0x2004;
constexpr uint32_t kMergeCopyAllButAppearance = uint32_t(-3);

// Shared by every combine tool instance: the first entry narrows to the first object's kind.
kglLeafFilter combineKinds[] = {{0, 1, 0}, {0, 0, 0}, {0, 7, 0}, {0, 8, 0}, {0, 9, 0}, {0, 16, 0}};
// These are the kinds a result may take; Recompute uses the first input whose kind is listed here.
constexpr int kMergeResultKinds[] = {1, 0, 8, 7, 9, 16};

kglLeaf* LeafOf(kglNode* node)
{
    return dynamic_cast<kglLeaf*>(node);
}

bool IsResultKind(int kind)
{
    return std::find(std::begin(kMergeResultKinds), std::end(kMergeResultKinds), kind) != std::end(kMergeResultKinds);
}

kglMatrix44 GlobalPlacement(kglNode* node)
{
    kglMatrix44 global;
    node->GetGlobalMatrix(&global, 0);
    return global;
}

}  // namespace

MT_Merge::MT_Merge()
{
    kglSetObjectParam(params[0], kMergeObjectsText, kMergeObjectsFlags, combineKinds);
    params[0].prompt = kglLoadString(kMergeObjectsPromptText);
    params[0].filterCount = int32_t(std::size(combineKinds));
    params[0].isArray = 1;
    // The array parameter points at `objects`, so picks, inserts and removals edit that list
    // directly.
    params[0].value = &objects;
}

MT_Merge::~MT_Merge()
{
    // The destructor leaves every followed input, which clears its mark and this tool's entry in
    // its users.
    LeaveInputs();
}

intptr_t MT_Merge::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kMergeNameText));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kglCombineGroupText));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kglCombineSubgroupText));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoMerge"));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_START_MODE: return kMergeStartMode;
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, 1);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return FollowUp(message, int(a));
        // The result's matrix is copied here, and the message still answers 0.
        case MT_MSG_COPY_MATRIX: kglCopyLeafMatrixToWorld(server, resultLeaf); return 0;
        case MT_MSG_INSERT_ITEM: return Insert(reinterpret_cast<kglNode*>(a));
        case MT_MSG_DELETE_ITEM: return Remove();
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Merge));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_Merge::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    kglLeaf* leaf = given ? given : kglNewLeafByKind(kglNurbsSurfaceKind);
    if (!leaf)
        return 0;
    // A leaf whose kernel gives no data is refused. One made here is deleted, while a given one is
    // left as it was.
    if (!leaf->SendKernel(LK_MSG_GET_DATA)) {
        if (!given)
            leaf->Delete();
        return 0;
    }
    AdoptResult(*server, leaf, !given);
    return StartRunning();
}

void MT_Merge::UpdateAcceptedKinds()
{
    // `combineKinds` is shared, so this narrowing reaches every combine tool. For example, a first
    // object of kind 7 makes only kind 7 pickable. The full list comes back only when both lists
    // are empty; a non-leaf first object changes nothing.
    if (objects.GetCount() > 0 && LeafOf(objects[0])) {
        combineKinds[0].kind = LeafOf(objects[0])->kindId;
        params[0].filterCount = 1;
    } else if (objects.GetCount() == 0 && inputs.GetCount() == 0) {
        combineKinds[0].kind = kglNurbsSurfaceKind;
        params[0].filterCount = int32_t(std::size(combineKinds));
    }
}

intptr_t MT_Merge::FollowUp(uint32_t message, int index)
{
    if (index == 0 || index == -1)
        UpdateAcceptedKinds();
    // This compares the picked list with the followed inputs, entry by entry.
    const bool same = objects.GetCount() == inputs.GetCount() &&
                      std::equal(objects.begin(), objects.end(), inputs.begin());
    // An unchanged list on a parameter change needs no rebuild. Other indexes, such as changes
    // arriving from inputs, always recompute.
    if (same && index == 0)
        return 1;
    if (!same)
        FollowObjects();
    return Recompute(message);
}

void MT_Merge::LeaveInputs()
{
    for (kglNode* node : inputs)
        if (kglLeaf* leaf = LeafOf(node)) {
            leaf->consumers.RemoveEvery(this, 0);
            leaf->leafFlags &= ~uint32_t(LEAF_FLAG_CONSUMED);
        }
    inputs.Clear();
    // The input array pointed into `inputs`, so it is dropped together with that list.
    inputNodes = nullptr;
    inputCount = 0;
}

void MT_Merge::FollowObjects()
{
    LeaveInputs();
    for (kglNode* node : objects) {
        kglLeaf* leaf = LeafOf(node);
        // The tool's own result, or anything made from it, would feed itself.
        if (!leaf || leaf->producer == this || leaf == resultLeaf || resultLeaf->DependsOn(leaf) ||
            !inputs.Append(node))
            continue;
        leaf->leafFlags |= LEAF_FLAG_CONSUMED;
        server->RegisterHiddenOriginal(this, leaf);
    }
    // This points into the storage of `inputs`, which stays valid until that list changes again.
    inputNodes = inputs.GetItems();
    inputCount = inputs.GetCount();
    // The check keeps a leaf listed twice among the objects from being given this tool twice as a
    // user.
    for (kglNode* node : inputs)
        if (LeafOf(node)->consumers.IndexOf(this, 0) < 0)
            LeafOf(node)->consumers.Append(this);
    server->RefreshBrowser(-1);
    kglWorld* world = server->GetWorld();
    // Unless the world is loading, the result takes its appearance from the first input.
    if (inputs.GetCount() > 0 && !(world && *world->GetLoadingFlag()))
        resultLeaf->Send(NODE_MSG_COPY_FROM, LeafOf(inputs[0]), kglCopyAppearance);
}

// The result becomes a leaf of the kind, keeping its node, name and colour.
bool MT_Merge::TakeOutputKind(int kind)
{
    // `outputKind` is recorded even when the kind cannot be taken.
    outputKind = kind;
    resultLeaf->editTool = -1;
    if (resultLeaf->kindId == kind)
        return true;
    kglLeaf* made = kglNewLeafByKind(kind);
    if (!made)
        return false;
    // Everything but appearance is copied from a temporary leaf of the wanted kind, which changes
    // the result's kind while keeping its node. Success is judged by the kind the result ends
    // with.
    resultLeaf->Send(NODE_MSG_COPY_FROM, made, kMergeCopyAllButAppearance);
    made->Delete();
    return resultLeaf->kindId == kind;
}

intptr_t MT_Merge::Recompute(uint32_t message)
{
    // The result is placed at the first input's global matrix, or at a default matrix when there
    // are no inputs.
    kglLeaf* first = inputs.GetCount() > 0 ? LeafOf(inputs[0]) : nullptr;
    kglMatrix44 placement;
    if (first)
        placement = GlobalPlacement(first);
    kglPlaceAtGlobal(resultLeaf, placement);
    kglMatrix44 resultInverse;
    // Each input's global matrix followed by this inverse gives that input in the result's own
    // coordinates.
    GlobalPlacement(resultLeaf).Invert(resultInverse);
    resultLeaf->SendKernel(LK_MSG_RESET);

    // The first input with a result kind decides the kind. For example, inputs of kinds 9, 1 and 9
    // give kind 9, and the kind-1 input is left out below.
    int kind = -1;
    for (kglNode* node : inputs)
        if (kglLeaf* leaf = LeafOf(node); leaf && IsResultKind(leaf->kindId)) {
            kind = leaf->kindId;
            break;
        }
    // With no input of a result kind, `kind` stays -1: the result keeps its kind, stays reset, and
    // the loop adds nothing.
    if (kind >= 0 && !TakeOutputKind(kind))
        return 0;
    for (kglNode* node : inputs) {
        kglLeaf* leaf = LeafOf(node);
        if (!leaf || leaf->kindId != kind || !kglIsCombinableKind(kind))
            continue;
        kglMatrix44 toResult = resultInverse;
        toResult.PreMultiply(GlobalPlacement(leaf));
        if (!kglAppendCombined(resultLeaf, leaf, toResult))
            return 0;
    }
    // Welding runs once, after every input has been appended.
    kglWeldCombined(resultLeaf);
    resultLeaf->SendKernel(LK_MSG_SELECT_ALL_DESCS, 1, 0);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    NotifyChanged(resultLeaf, message);
    return 1;
}

intptr_t MT_Merge::Insert(kglNode* node)
{
    // A negative current index inserts at the front; an index equal to the count appends.
    const uint32_t at = uint32_t(std::max(0, params[0].currentIndex));
    return at <= objects.GetCount() && objects.Insert(at, node) ? 1 : 0;
}

intptr_t MT_Merge::Remove()
{
    const int at = params[0].currentIndex;
    if (at >= 0 && uint32_t(at) < objects.GetCount())
        objects.Remove(uint32_t(at), 1);
    // Remove always answers 0.
    return 0;
}

void MT_Merge::InputDeleted(kglNode* node)
{
    // Walking backwards lets every entry equal to the node be removed without skipping the next
    // one.
    for (uint32_t i = objects.GetCount(); i-- > 0;)
        if (objects[i] == node)
            objects.Remove(i, 1);
    // The leaf is going and drops its own list of users; the inputs only forget it.
    for (kglNode*& input : inputs)
        if (input == node)
            input = nullptr;
    // With `objects` now differing from `inputs`, FollowUp follows the remaining objects again and
    // rebuilds the result.
    Send(MT_MSG_CHANGED, 0);
}
