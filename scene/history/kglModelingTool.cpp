// The default answers of every tool, its message hook, the last step of attaching an in-place
// tool, and the helpers concrete tools call after they rebuilt their result.
#include "scene/history/kglModelingTool.h"

#include "scene/history/kglHistory.h"
#include "scene/kglLeaf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"

// Three messages (code 21, save data, load data) answer 1 and the three list and tool-id queries
// answer -1. Every other message answers 0, so a tool that handles none of these reports nothing.
intptr_t kglModelingTool::DefaultProc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
    case MT_MSG_CODE_21:
    case MT_MSG_SAVE_DATA:
    case MT_MSG_LOAD_DATA:
        return 1;
    case MT_MSG_SELECTION_LIST:
    case MT_MSG_TOOL_ID:
    case MT_MSG_COMMAND_SELECTION_LIST:
        return -1;
    default:
        return 0;
    }
}

intptr_t kglModelingTool::MessageHook(kglModelingTool* tool, uint32_t message, intptr_t a, intptr_t b)
{
    return 0;
}

// Inputs and result are cleared before running is set. The MT_MSG_CHANGED sent last, with -1,
// therefore computes with no inputs. Unlike kglMTAction::StartRunning there is no propagate flag
// to clear here.
intptr_t kglModelingTool::StartInPlace()
{
    inputNodes = nullptr;
    inputCount = 0;
    resultLeaf = nullptr;
    running = 1;
    Send(MT_MSG_CHANGED, -1);
    return 1;
}

intptr_t kglMTAction::StartRunning()
{
    // The propagate flag is cleared only while the first MT_MSG_CHANGED runs, so NotifyChanged
    // calls made inside it reach nothing downstream. Afterwards it is set to 1 whatever it held
    // before.
    running = 1;
    propagate = 0;
    Send(MT_MSG_CHANGED, -1);
    propagate = 1;
    return 1;
}

void kglMTAction::AdoptResult(kglModelingServer& server, kglLeaf* leaf, bool made, bool named, int addFlags)
{
    // The back link is set even for a leaf a file reader handed in. Only a made leaf is named and
    // added, and it is named first, so AddNode receives it already named.
    resultLeaf = leaf;
    leaf->producer = this;
    if (!made)
        return;
    if (named)
        server.NameNewObjectByTool(this, leaf);
    server.AddNode(leaf, addFlags);
}

bool kglCopyLeafMatrixToWorld(kglModelingServer* server, kglLeaf* leaf)
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!world)
        return false;
    // The auxiliary matrix is reset before the leaf writes into it, so a null leaf leaves the
    // identity.
    world->GetAuxMatrix()->SetIdentity();
    if (leaf)
        leaf->GetGlobalMatrix(world->GetAuxMatrix(), 0);
    return true;
}

void kglMTAction::NotifyChanged(kglNode* node, uint32_t message)
{
    if (propagate)
        kglPropagateUpdate(node, message);
}

int kglMTAction::ResultChanged(uint32_t message, int propagateChange)
{
    // Answers 0 with or without a result. The mark is set before propagating, so downstream nodes
    // see the leaf already modified.
    if (!resultLeaf)
        return 0;
    kglMarkLeafModified(resultLeaf, 1);
    if (propagateChange)
        NotifyChanged(resultLeaf, message);
    return 0;
}

int kglMTAction::CopyInputPlacement()
{
    if (!resultLeaf)
        return 0;
    // Only the first input counts. An empty list or a null first slot leaves the result at the
    // identity.
    kglNode* input = inputCount ? inputNodes[0] : nullptr;
    if (!input) {
        resultLeaf->matrix.SetIdentity();
        return 1;
    }
    kglMatrix44 global;
    input->GetGlobalMatrix(&global, 0);
    // Placing by the global matrix, rather than copying the local one, keeps the result over the
    // input even when their parents differ.
    kglPlaceAtGlobal(resultLeaf, global);
    return 1;
}

void kglMarkLeafModified(kglLeaf* leaf, int on)
{
    leaf->Send(NODE_MSG_SET_MODIFIED, on);
}
