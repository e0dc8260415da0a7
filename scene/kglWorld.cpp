// The world document: construction and destruction, emptying the document, renderer-data lists,
// event handlers, frames and animation tools, the file-kind rules of renderer data, and the
// operations that belong to the scene drawing.
#include "scene/kglWorld.h"

#include "scene/kglCameraData.h"
#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglTreeWalker.h"

#include <unordered_set>

intptr_t kglWorld_EventHandler::Notify(int32_t code, ...)
{
    va_list args;
    va_start(args, code);
    intptr_t result = Proc(code, args);
    va_end(args);
    return result;
}

kglWorld::kglWorld()
{
    root = new kglGroup;
    root->SetWorld(this);
    static const uint32_t gridColors[kglSnap::kglGridLevels] = {0x00BD828C, 0x00A66C68, 0x00696969, 0x004B3636};
    for (int i = 0; i < kglSnap::kglGridLevels; i++)
        snap.levels[i].color = kglColorFromRGB(gridColors[i]);
    // The writer saves the counters and the palette, so a document never read or reset must
    // hold the values a reset gives them.
    nameCounters.Reset();
    kglResetLayerPalette(layerPalette);
}

kglWorkerPool& kglWorld::Workers() const
{
    std::call_once(poolStarted, [this] { pool = std::make_unique<kglWorkerPool>(); });
    return *pool;
}

kglWorld::~kglWorld()
{
    // No worker may still run while the document goes.
    pool.reset();
    ReleaseHistory();
    delete root;
}

namespace {

void Unlink(kglLeaf* leaf, const std::unordered_set<kglModelingTool*>& tools)
{
    if (tools.count(leaf->producer))
        leaf->producer = nullptr;
    for (uint32_t i = leaf->consumers.GetCount(); i-- > 0;)
        if (tools.count(leaf->consumers[i]))
            leaf->consumers.Remove(i, 1);
}

// Cuts every link between leaves and the tools about to be released, in the tree and from the
// tools' own ends, so that neither side reaches the other once it is freed, whichever goes first.
void UnlinkLeaves(kglGroup* root, const kglFastMesh<kglModelingTool*>& released)
{
    std::unordered_set<kglModelingTool*> tools(released.begin(), released.end());
    tools.erase(nullptr);
    kglTreeWalker walk;
    walk.Start(root);
    for (kglNode* node = root; node; node = walk.Next())
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            Unlink(leaf, tools);
    for (kglModelingTool* tool : tools) {
        if (tool->resultLeaf)
            Unlink(tool->resultLeaf, tools);
        for (uint32_t i = 0; tool->inputNodes && i < tool->inputCount; i++)
            if (auto* leaf = dynamic_cast<kglLeaf*>(tool->inputNodes[i]))
                Unlink(leaf, tools);
    }
}

} // namespace

// Each tool once, even when listed twice; a tool gone is no longer told of frame changes.
void kglWorld::ReleaseHistory()
{
    kglFastMesh<kglModelingTool*> tools(history);
    history.Clear();
    tools.RemoveDuplicates();
    UnlinkLeaves(root, tools);
    for (kglModelingTool* tool : tools) {
        if (!tool)
            continue;
        while (RemoveAnimationTool(tool) >= 0) {
        }
        tool->Release();
    }
}

void kglWorld::Reset()
{
    ReleaseHistory();
    editingTools.Clear();
    if (standingTools)
        editingTools = *standingTools;
    rndi.Clear();
    rndp.Clear();
    rndo.Clear();
    rndg.Clear();
    // The camera background belongs to the document being emptied; a display that has gone
    // took its textures with it.
    if (drawState.backgroundTexture)
        if (kglLorix* display = kglGetLorix())
            display->DeleteTexture(drawState.backgroundTexture);
    drawState.backgroundTexture = nullptr;

    if (!root) {
        root = new kglGroup;
        root->SetWorld(this);
    }
    root->Send(NODE_MSG_RESET);
    currentCPlane = nullptr;
    root->flags |= NODE_FLAG_DRAWN;
    viewInfo = kglWorldViewInfo();

    RemoveLayers();

    UpdateSnapCandidates();

    fileVersion = 0;
    loadFlags = 0;
    saveFlags = 0;
    adaptiveRedraw = 0;
    droppedTools = 0;
    drawing.RemoveAllPages();
    curvatureLeaves.Clear();
    curvaturePlotLeaves.Clear();
    planeSettings = kglPlaneSettings();
    nameCounters.Reset();
    kglResetLayerPalette(layerPalette);
}

kglGroup* kglWorld::GetRootGroup()
{
    return root;
}

int32_t kglWorld::NotifyEvent(int32_t a, intptr_t b, intptr_t c)
{
    return progressCallback ? progressCallback(a, b, c) : 0;
}

uint32_t kglWorld::GetLoadFlags()
{
    return loadFlags;
}

uint32_t kglWorld::GetSaveFlags()
{
    return saveFlags;
}

kglWorldServer* kglWorld::GetWorldServer()
{
    return worldServer;
}

uint32_t kglWorld::FindRendererRecord(const kglSafeMesh<kglLeaf_RendererData>& list, int32_t key)
{
    for (uint32_t i = 0; i < list.GetCount(); i++)
        if (list[i].rendererId == key)
            return i;
    return 0xFFFFFFFFu;
}

int32_t kglWorld::AddEventHandler(kglWorld_EventHandler* handler)
{
    return eventHandlers.Append(handler);
}

int32_t kglWorld::RemoveEventHandler(kglWorld_EventHandler* handler)
{
    int i = eventHandlers.IndexOf(handler, 0);
    if (i >= 0)
        eventHandlers.Remove(i, 1);
    return i;
}

void kglWorld::Broadcast(int32_t code, ...)
{
    va_list args;
    va_start(args, code);
    // By index: a handler may unregister itself while it is told.
    for (uint32_t i = 0; i < eventHandlers.GetCount(); i++) {
        va_list each;
        va_copy(each, args);
        eventHandlers[i]->Proc(code, each);
        va_end(each);
    }
    va_end(args);
}

void kglWorld::BroadcastToolEvent(int32_t event, kglLeaf* leaf)
{
    Broadcast(event, static_cast<kglNode*>(leaf));
}

void kglWorld::RaiseEvent(int32_t code, void* object, void* object2, int32_t index)
{
    if (!eventCallback)
        return;
    kglWorldEvent event{code, object, object2, index};
    eventCallback(&event);
}

// ---------------------------------------------------------------------------------------------
// Frames and animation tools

static int32_t SendAnimEvaluate(kglNode* node, void*)
{
    node->Send(NODE_MSG_EVAL_ANIM);
    return 1;
}

void kglWorld::SetCurrentFrame(uint32_t frame)
{
    if (int32_t(frame) == currentFrame)
        return;
    currentFrame = int32_t(frame);
    ForEachNode(nullptr, SendAnimEvaluate, nullptr);
    // The count is asked anew each time: a tool told may leave the list.
    for (uint32_t i = 0; i < animationTools.GetCount(); i++)
        animationTools[i]->MessageProc(MT_MSG_CHANGED, intptr_t(animationItems[i]), 0);
}

void kglWorld::NotifyAnimatedTools(int32_t, kglNode*)
{
    // The count is asked anew each time: a tool told may leave the list.
    for (uint32_t i = 0; i < animationTools.GetCount(); i++)
        animationTools[i]->MessageProc(MT_MSG_CHANGED, intptr_t(animationItems[i]), 0);
}

int32_t kglWorld::GetCurrentFrame()
{
    return currentFrame;
}

void kglWorld::SetLastFrame(uint32_t frame)
{
    lastFrame = int32_t(frame);
    if (uint32_t(currentFrame) > frame)
        SetCurrentFrame(frame);
}

int32_t kglWorld::GetAnimationMode()
{
    return animationMode;
}

int32_t kglWorld::AddAnimationTool(kglModelingTool* tool, uint32_t item)
{
    if (animationTools.IndexOf(tool, 0) >= 0)
        return 1;
    if (!animationTools.Append(tool))
        return 0;
    if (!animationItems.Append(item)) {
        animationTools.RemoveLast();
        return 0;
    }
    return 1;
}

int32_t kglWorld::RemoveAnimationTool(kglModelingTool* tool)
{
    int i = animationTools.IndexOf(tool, 0);
    if (i >= 0) {
        animationTools.Remove(uint32_t(i), 1);
        animationItems.Remove(uint32_t(i), 1);
    }
    return i;
}

static int32_t SyncCamera(kglNode* node, void* data)
{
    node->Send(NODE_MSG_EVAL_ANIM);
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    if (!leaf || leaf->kindId != 6)
        return 1;
    auto* camera = reinterpret_cast<kglCameraData*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!camera)
        return 1;
    if (static_cast<kglWorld*>(data)->animationMode) {
        camera->baseEye = camera->eye;
        camera->baseTarget = camera->target;
        camera->baseUp = camera->up;
    } else {
        camera->eye = camera->baseEye;
        camera->target = camera->baseTarget;
        camera->up = camera->baseUp;
    }
    return 1;
}

void kglWorld::SyncCameraAnimation()
{
    ForEachNode(nullptr, SyncCamera, this);
}

int32_t kglWorld::AppendPoints(const kglVector4* points, int32_t n, const kglMatrix44* m)
{
    if (n < 0)
        return 0;
    kglVector4* added = snap.points.Grow(uint32_t(n), 0);
    if (!added)
        return n == 0;
    if (m)
        m->TransformPoints(points, added, uint32_t(n));
    else
        std::copy(points, points + n, added);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Renderer data of files

static kglRendererDataChooser rendererDataChooser;

void kglWorld::SetRendererDataChooser(kglRendererDataChooser chooser)
{
    rendererDataChooser = chooser;
}

void kglWorld::SetFileKind(const char16_t* path)
{
    fileKindSet = 1;
    uint32_t n = path ? kglWcsLen(path) : 0;
    if (n >= 4 && kglWcsICmp(path + n - 4, u".qmm") == 0) {
        loadFlags &= ~1u;
        rendererReadMode = RENDERER_READ_ASK;
    } else {
        rendererReadMode = RENDERER_READ_SKIP;
    }
}

int32_t kglWorld::GetRendererReadMode()
{
    if (rendererReadMode == RENDERER_READ_ASK) {
        // Without a user interface the question gets its first answer: skip.
        int32_t answer = rendererDataChooser ? rendererDataChooser(this) : 0;
        if (answer >= 0 && answer <= 2)
            rendererReadMode = answer + 1;
    }
    return rendererReadMode;
}
