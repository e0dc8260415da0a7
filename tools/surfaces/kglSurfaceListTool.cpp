// The shared answers of the surface tools on a list of curve leaves: identity, attach, the list's
// insertions and removals, the deleted input, and the inputs and placement of each recompute.
#include "tools/surfaces/kglSurfaceListTool.h"

#include <algorithm>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

// Answered as is to MT_MSG_START_MODE.
constexpr int32_t kListToolStartMode = 2;

}  // namespace

kglSurfaceListTool::kglSurfaceListTool(const kglSurfaceListToolClass& cls, kglMTParameter* records, int32_t count)
    : toolClass(cls), params(records), paramCount(count)
{
}

kglSurfaceListTool::~kglSurfaceListTool()
{
    // The tool leaves the user list of every input leaf it joined, so no leaf keeps a pointer to a
    // destroyed tool.
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
}

intptr_t kglSurfaceListTool::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook sees every message before it is answered.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND:
        case MT_MSG_CODE_21: return 1;
        case MT_MSG_NO_MENU: return toolClass.outOfMenus;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(toolClass.nameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, paramCount);
        case MT_MSG_CHANGING:
        // a carries the index of the changed parameter; Attach sends -1.
        case MT_MSG_CHANGED: return Recompute(message, int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kglSurfacesGroupText));
        case MT_MSG_INSERT_ITEM: return Insert();
        case MT_MSG_DELETE_ITEM: return Remove();
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(Clone()));
        case MT_MSG_START_MODE: return kListToolStartMode;
        case MT_MSG_COPY_MATRIX: return kglCopyLeafMatrixToWorld(server, resultLeaf);
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_TOOL_ID: return toolClass.toolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap(toolClass.icon));
        // Any other message goes to the concrete tool's Answer.
        default: return Answer(message, a, b);
    }
}

intptr_t kglSurfaceListTool::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    // Without a server nothing is attached and 0 is returned.
    if (!server)
        return 0;
    kglLeaf* leaf = kglSurfaceResultLeaf(given, data);
    if (!leaf)
        return 0;
    // !given tells AdoptResult that the leaf was made here, not brought by a model.
    AdoptResult(*server, leaf, !given, toolClass.namesLeaf);
    // With fewer entries than the class needs, the list parameter is asked for as input.
    if (list.GetCount() < toolClass.fewest)
        params[0].flags |= MTP_FLAG_INPUT;
    // The first recompute takes the list as the inputs and joins their users.
    for (kglNode* node : inputs)
        if (auto* input = dynamic_cast<kglLeaf*>(node))
            input->consumers.RemoveEvery(this, 0);
    // With inputs empty, InputsCurrent fails on the first recompute, so TakeInputs follows the
    // list then.
    inputs.Clear();
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

intptr_t kglSurfaceListTool::Insert()
{
    // A negative current index inserts at the front; an index equal to the length appends.
    const uint32_t at = uint32_t(std::max(0, params[0].currentIndex));
    if (at > list.GetCount() || !list.Insert(at, nullptr))
        return 0;
    if (EntryInserted(at))
        return 1;
    // When the tool cannot grow its own per-entry lists, the new entry is taken back so every list
    // keeps the list's length.
    list.Remove(at, 1);
    return 0;
}

intptr_t kglSurfaceListTool::Remove()
{
    const int at = Current();
    if (at < 0)
        return 0;
    // The list entry goes first, then the tool's per-entry lists at the same index.
    list.Remove(uint32_t(at), 1);
    EntryRemoved(uint32_t(at));
    Redraw();
    return 1;
}

void kglSurfaceListTool::InputDeleted(kglNode* node)
{
    if (!node)
        return;
    bool removed = false;
    // Walking backwards keeps the lower indices valid while a node listed several times is removed
    // each time.
    for (uint32_t i = list.GetCount(); i-- > 0;)
        if (list[i] == node) {
            list.Remove(i, 1);
            EntryRemoved(i);
            removed = true;
        }
    // The leaf is going and drops its own list of users; the inputs only forget it.
    for (kglNode*& input : inputs)
        if (input == node)
            input = nullptr;
    // Only the followed node's own deletion is handed to FollowedDeleted.
    const bool wasFollowed = followed && followed == node;
    if (wasFollowed) {
        followed = nullptr;
        FollowedDeleted();
    }
    Redraw();
    // When only the followed node went, FollowedDeleted alone answers it and no recompute is sent
    // here.
    if (removed || !wasFollowed)
        Send(MT_MSG_CHANGED, 0);
}

bool kglSurfaceListTool::Refused(kglNode* node) const
{
    // A null entry is never refused; the result leaf itself and any node it reports through
    // DependsOn are.
    return node && (node == resultLeaf || resultLeaf->DependsOn(node));
}

bool kglSurfaceListTool::TakeInputs(int index)
{
    // Refused entries become null rather than being removed, so indices and per-entry lists stay
    // aligned.
    for (kglNode*& entry : list)
        if (Refused(entry))
            entry = nullptr;
    // Indices other than 0 (the list) and -1 (the first recompute) keep the inputs as they are and
    // go on.
    if (index != 0 && index != -1)
        return true;
    // For a list change that changed nothing the recompute ends; for -1 it goes on with the inputs
    // as they are.
    if (InputsCurrent())
        return index != 0;
    FollowInputs();
    return true;
}

void kglSurfaceListTool::TakeFollowed(kglNode* node)
{
    followed = Refused(node) ? nullptr : node;
    FollowInputs();
}

bool kglSurfaceListTool::InputsCurrent() const
{
    const uint32_t n = list.GetCount();
    // For a list [A, B] followed by F, inputs must be exactly [A, B, F].
    return inputs.GetCount() == n + (followed ? 1 : 0) && std::equal(list.begin(), list.end(), inputs.begin()) &&
           (!followed || inputs[n] == followed);
}

void kglSurfaceListTool::FollowInputs()
{
    // The tool leaves every old input's user list before the new set is registered.
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
    inputs.Assign(list);
    if (followed)
        inputs.Append(followed);
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node); leaf && leaf->consumers.IndexOf(this, 0) < 0)
            leaf->consumers.Append(this);
    // The raw pointer and count are refreshed after every change, since Assign and Append may move
    // the array.
    inputNodes = inputs.GetItems();
    inputCount = inputs.GetCount();
    server->RefreshBrowser(-1);
}

void kglSurfaceListTool::PlaceLikeFirst()
{
    kglMatrix44 placement;
    // A missing or null first entry leaves placement as constructed.
    if (list.GetCount() > 0 && list[0])
        list[0]->GetGlobalMatrix(&placement, 0);
    kglPlaceAtGlobal(resultLeaf, placement);
}

int kglSurfaceListTool::Current() const
{
    const int at = params[0].currentIndex;
    // An index outside the list gives -1.
    return at >= 0 && uint32_t(at) < list.GetCount() ? at : -1;
}

void kglSurfaceListTool::Redraw()
{
    // Views are redrawn only while the tool is interactive.
    if (server && server->IsToolInteractive(this))
        server->RedrawViews();
}

void kglSurfaceListTool::EmptyLeaf()
{
    // The result leaf's kernel is reset, emptying what earlier recomputes built.
    resultLeaf->SendKernel(LK_MSG_RESET);
}
