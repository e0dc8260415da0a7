// The instance tool: linking to the picked source, placing a new instance on it, and copying its
// geometry into the instance after every change of either.
#include "tools/transform/MT_Instance.h"

#include <iterator>
#include <new>

#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglLeafGeometryCopy.h"

namespace {

// These are the same five kinds that Copyable lets through.
kglLeafFilter instanceSourceKinds[] = {{0, 1, 0}, {0, 0, 0}, {0, 7, 0}, {0, 8, 0}, {0, 16, 0}};

constexpr uint32_t kInstanceNameText = 19900;
// This is the kind of a freshly made result; Update later gives it the source's kind through
// TakeKind.
constexpr int kInstanceNewKind = 1;

bool Copyable(int kind)
{
    // A source of any other kind leaves the result reset and empty after Update.
    return kind == 0 || kind == 1 || kind == 7 || kind == 8 || kind == 16;
}

bool Loading(kglModelingServer* server)
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // While the world loads, Follow still links the source but copies neither its data nor its
    // placement.
    return world && *world->GetLoadingFlag();
}

// The main frame starts the move tool, with which the new instance is moved off its source.
void StartTranslateTool()
{
    // If the move tool is not registered, nothing is posted. Otherwise the command is the first
    // tool command plus its registry index.
    const int index = kglToolRegistryIndexOf(int(MT_Instance::kTranslateToolId));
    if (index >= 0)
        kglGetApplication()->PostCommand(KGL_TOOL_COMMAND_FIRST + uint32_t(index));
}

}  // namespace

MT_Instance::MT_Instance()
{
    kglSetObjectParam(params[SOURCE], 19901, MTP_FLAG_INPUT, instanceSourceKinds);
    params[SOURCE].filterCount = int32_t(std::size(instanceSourceKinds));
    params[SOURCE].prompt = kglLoadString(19902);
}

MT_Instance::~MT_Instance()
{
    // The followed source forgets this tool, so it does not notify a deleted one.
    if (auto* source = dynamic_cast<kglLeaf*>(current))
        source->consumers.RemoveEvery(this, 0);
}

intptr_t MT_Instance::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_NONE;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kInstanceNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglNode*>(b));
        case MT_MSG_END:
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Update(int(a), message);
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8000));
        // A failed allocation answers null instead of throwing.
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new (std::nothrow) MT_Instance));
        case MT_MSG_START_MODE: return 2;
        case MT_MSG_COPY_MATRIX:
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_INPUT_DELETED: return InputDeleted(reinterpret_cast<kglNode*>(a));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_DRAW: return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoInstance"));
        // Answering 1 here makes the inspector's PlacedByInputs treat the result as a node with
        // its own placement.
        case MT_MSG_POINTS_MOVABLE: return 1;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_Instance::Attach(kglModelingServer* attachServer, kglNode* given)
{
    server = attachServer;
    if (!server)
        return 0;
    // A damaged file may name a group as the result; an instance is always a leaf.
    auto* leaf = given ? dynamic_cast<kglLeaf*>(given) : kglNewLeafByKind(kInstanceNewKind);
    if (!leaf)
        return 0;
    // The one input slot is the `current` member itself, so the history always sees the source
    // followed now, or null.
    inputNodes = &current;
    inputCount = 1;
    params[SOURCE].value = nullptr;
    // Any source is linked later by Update once the parameter holds one.
    current = nullptr;
    AdoptResult(*server, leaf, given == nullptr);
    return StartRunning();
}

void MT_Instance::Follow(kglLeaf* picked)
{
    // The old source is left first, so a refused pick ends with nothing followed.
    if (auto* old = dynamic_cast<kglLeaf*>(current))
        old->consumers.RemoveEvery(this, 0);
    // Following the own result, or anything built from it, would make the history a loop.
    if (picked && (picked->producer == this || resultLeaf->DependsOn(picked))) {
        params[SOURCE].value = nullptr;
        picked = nullptr;
    }
    // This is true only when nothing was followed before, so the placement is copied on the first
    // link but not when the source is swapped.
    const bool first = current == nullptr;
    current = picked;
    if (picked) {
        picked->consumers.Append(this);
        if (!Loading(server)) {
            resultLeaf->Send(NODE_MSG_COPY_FROM, picked, 2);
            if (first)
                CopyInputPlacement();
        }
    }
    server->RefreshBrowser(0);
}

bool MT_Instance::TakeKind(const kglLeaf& source)
{
    // The old kernel is released before a new one is made. On failure the result has no kernel,
    // and the next Update retries because of the `!resultLeaf->kernel` test.
    if (resultLeaf->kernel) {
        resultLeaf->SendKernel(LK_MSG_RELEASE);
        resultLeaf->kernel = nullptr;
    }
    kglLeafKernel* kernel = kglCreateKernelByKind(source.kindId);
    if (!kernel)
        return false;
    resultLeaf->kernel = kernel;
    // The kernel is told its leaf before the kind and class are taken from the source.
    resultLeaf->SendKernel(LK_MSG_SET_LEAF, resultLeaf);
    resultLeaf->kindId = source.kindId;
    resultLeaf->leafClass = source.leafClass;
    return true;
}

intptr_t MT_Instance::Update(int index, uint32_t message)
{
    if (!resultLeaf || !server)
        return 0;
    // A parameter that is empty or holds a non-leaf gives null here.
    auto* picked = dynamic_cast<kglLeaf*>(static_cast<kglNode*>(params[SOURCE].value));
    // Only a change of the source parameter (0) or a general change (-1) can switch the source;
    // other indexes only copy again.
    if ((index == 0 || index == -1) && picked != current)
        Follow(picked);
    server->RefreshParams(0, 0);
    // The result is reset before anything else, so a missing or uncopyable source leaves it empty
    // yet answers 1.
    resultLeaf->SendKernel(LK_MSG_RESET);
    auto* source = dynamic_cast<kglLeaf*>(current);
    if (!source || !Copyable(source->kindId))
        return 1;
    // A new kernel is made only when the kinds differ or the result has none.
    if ((resultLeaf->kindId != source->kindId || !resultLeaf->kernel) && !TakeKind(*source))
        return 0;
    kglCopyLeafGeometry(*source, *resultLeaf);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    NotifyChanged(resultLeaf, message);
    // Index 0 is the user's pick of a source, after which the move tool is started.
    if (index == 0)
        StartTranslateTool();
    return 1;
}

intptr_t MT_Instance::InputDeleted(kglNode* node)
{
    if (node && node == params[SOURCE].value) {
        // The dying leaf is walking its list of users, which must stay as it is.
        if (node == current) {
            current = nullptr;
            server->RefreshBrowser(0);
        }
        params[SOURCE].value = nullptr;
        // Update then finds no source and no change of it, resets the result and leaves the
        // instance empty.
        Send(MT_MSG_CHANGED, 0);
    }
    return 0;
}
