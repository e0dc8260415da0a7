// The world's chunk "QMWD": the writer puts every part of the document in its fixed order; the
// reader takes the children back, with the rules older files need, into a fresh world that
// replaces the document only when every chunk was read.
#include "scene/kglWorldFile.h"

#include "core/kglDebug.h"
#include "core/kglStream.h"
#include "core/kglVersion.h"
#include "scene/kglFFError.h"
#include "scene/kglAnimChannel.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr uint32_t kOldStringsBelow = 0x09500000;
// Save and load flags this file acts on besides the node writers' and readers'.
constexpr uint32_t kSaveNoRendererData = 0x10;
constexpr uint32_t kLoadNoHistory = 0x2;
constexpr uint32_t kLoadKeepNodeIds = 0x40;
// Besides the world's read modes: a newer record never replaces an earlier one.
constexpr int32_t kReadModeKeep = 4;
constexpr int32_t kKindConstructionPlane = 10;
constexpr uint32_t kKernelEntityCount = 13;
constexpr uint32_t kKernelSelectedEntityCount = 22;

kglWorld* loadingWorld = nullptr;
kglWorldLoadedProc worldLoaded = nullptr;
bool perfLogging = false;
double toolLoadTime = 0;

// Writes one chunk whose payload fill() writes; 0 at the first failure.
template <class Fill>
int WriteChunk(kglStream* stream, const char (&id)[5], Fill fill) {
    kglChunk chunk(kglChunkId(id));
    return chunk.BeginWrite(stream) && fill() && chunk.EndWrite(stream);
}

// --- Writing -------------------------------------------------------------------------------------

bool IsSelectedOrUnderSelection(kglNode* node) {
    for (; node; node = node->GetParent())
        if (node->flags & NODE_FLAG_SELECTED) return true;
    return false;
}

// A selected-only save keeps a tool when its whole result and every input it reads are selected.
bool PassesSelectionTest(kglModelingTool* tool) {
    kglLeaf* result = tool->resultLeaf;
    if (!result || !(result->flags & NODE_FLAG_SELECTED)) return false;
    if (result->SendKernel(kKernelSelectedEntityCount, 1) !=
        result->SendKernel(kKernelEntityCount, 1))
        return false;
    for (uint32_t i = 0; i < tool->inputCount; i++)
        if (tool->inputNodes[i] && !IsSelectedOrUnderSelection(tool->inputNodes[i])) return false;
    return true;
}

int WriteAction(kglWorld& world, kglStream* stream, kglModelingTool* tool) {
    return WriteChunk(stream, "act ", [&] {
        int ok = WriteChunk(stream, "info", [&] {
            tool->sequenceNumber = ++world.saveCounter;
            return kglStreamWriteInt32(stream, int32_t(tool->Send(MT_MSG_TOOL_ID))) &&
                   kglStreamWriteInt32(stream, tool->resultLeaf ? tool->resultLeaf->nodeId : 0) &&
                   kglStreamWriteInt32(stream, tool->sequenceNumber);
        });
        ok = ok &&
             WriteChunk(stream, "ldat", [&] { return tool->Send(MT_MSG_SAVE_DATA, stream) != 0; });
        kglMTParamArray params;
        tool->Send(MT_MSG_PARAMETERS, &params);
        for (int32_t i = 0; ok && params.items && i < params.count; i++)
            ok = params.items[i].Write(stream);
        return ok;
    });
}

int WriteRendererList(kglStream* stream, const char (&id)[5],
                      const kglSafeMesh<kglLeaf_RendererData>& list) {
    return WriteChunk(stream, id, [&] {
        for (const kglLeaf_RendererData& record : list)
            if (!record.Write(stream)) return false;
        return true;
    });
}

int32_t CurrentLayerPosition(kglWorld& world) {
    int32_t position = 0;
    for (uint32_t i = 0; i < world.layers.GetCount(); i++)
        if (world.currentLayer && world.layers[i] == world.currentLayer) position = int32_t(i);
    return position;
}

int WriteModel(kglWorld& world, kglStream* stream) {
    bool selectedOnly = world.saveFlags & WORLD_SAVE_SELECTED_ONLY;
    bool rendererData = !(world.saveFlags & kSaveNoRendererData);
    int ok = WriteChunk(stream, "VNFO",
                        [&] { return kglStreamWriteDwords(stream, &world.fileVersion, 1); }) &&
             WriteChunk(stream, "unit",
                        [&] {
                            return kglStreamWriteInt32(stream, world.unit) &&
                                   kglStreamWriteDouble(stream, world.customUnitFactor) &&
                                   kglStreamWriteString(stream, world.customUnitName, 1, 4);
                        }) &&
             WriteChunk(stream, "info", [&] { return kglStreamWriteInt32(stream, 0); });
    if (ok && !selectedOnly)
        ok = WriteChunk(stream, "lyrs", [&] {
            for (kglLayer* layer : world.layers)
                if (!layer->Write(stream)) return false;
            return true;
        });
    ok = ok && world.nameCounters.Write(stream) && world.root->Send(NODE_MSG_SAVE, stream);
    if (ok && !selectedOnly)
        ok = WriteChunk(stream, "cpln", [&] {
            return kglStreamWriteInt32(stream,
                                       world.currentCPlane ? world.currentCPlane->nodeId : 0);
        });
    for (uint32_t i = 0; ok && i < world.history.GetCount(); i++)
        if (!selectedOnly || PassesSelectionTest(world.history[i]))
            ok = WriteAction(world, stream, world.history[i]);
    if (ok && rendererData)
        ok = WriteRendererList(stream, "rndi", world.rndi) &&
             WriteRendererList(stream, "rndp", world.rndp) &&
             WriteRendererList(stream, "rndo", world.rndo) &&
             WriteRendererList(stream, "rndg", world.rndg);
    if (ok && !selectedOnly)
        ok = world.drawing.Write(stream) && WriteChunk(stream, "wani", [&] {
                 int32_t values[5] = {world.lastFrame, world.renderFrameStart, world.renderFrameEnd,
                                      world.frameRate, world.keepFrameImages};
                 return kglStreamWriteDwords(stream, reinterpret_cast<uint32_t*>(values), 5);
             });
    return ok && WriteChunk(stream, "pnfo", [&] {
               return kglStreamWriteInt32(stream, CurrentLayerPosition(world));
           });
}

// --- Reading -------------------------------------------------------------------------------------

// Tools that older builds wrote in a form this build no longer reads.
bool DroppedByBuild(int32_t toolId, uint32_t build) {
    static const struct {
        uint32_t below;
        int32_t ids[7];
    } rules[] = {
        {357, {37, 59}},
        {381, {134}},
        {401, {29}},
        {405, {6}},
        {442, {150, 151, 153, 155, 157, 176, 177}},
    };
    for (const auto& rule : rules)
        if (build < rule.below)
            for (int32_t id : rule.ids)
                if (id && id == toolId) return true;
    return false;
}

// The int32 values a parameter holds, when it holds at least n of them; null otherwise.
int32_t* IntValues(kglMTParameter& p, int32_t n) {
    if (!p.value) return nullptr;
    if (p.type == MTP_INT && !p.isArray) return n <= 1 ? static_cast<int32_t*>(p.value) : nullptr;
    if (p.type == MTP_INT && p.isArray) {
        auto* list = static_cast<kglFastMesh<int32_t>*>(p.value);
        return int32_t(list->GetCount()) >= n ? list->GetItems() : nullptr;
    }
    if (p.type == MTP_FLAGS || p.type == MTP_CHOICE)
        return p.itemCount >= n ? static_cast<int32_t*>(p.value) : nullptr;
    return nullptr;
}

double* DoubleValue(kglMTParameter& p) {
    return (p.type == MTP_DOUBLE || p.type == MTP_DOUBLE_INPUT) && !p.isArray
               ? static_cast<double*>(p.value)
               : nullptr;
}

// Values older builds stored differently, corrected after parameter `read` was read. Every
// parameter written is looked up by index and type first: a tool of a newer kind may have
// fewer or other parameters.
void FixParameters(int32_t toolId, uint32_t build, kglMTParamArray& params, int32_t read) {
    auto param = [&](int32_t i) { return i < params.count ? &params.items[i] : nullptr; };
    if (build < 376 && toolId == 50 && read == 1) {
        kglMTParameter* p1 = param(1);
        kglMTParameter* p14 = param(14);
        auto* node = p1 && p1->type == MTP_OBJECT && !p1->isArray ? static_cast<kglNode*>(p1->value)
                                                                  : nullptr;
        int32_t* values = p14 ? IntValues(*p14, 3) : nullptr;
        if (node && !node->IsGroup() && static_cast<kglLeaf*>(node)->kindId == 0 && values) {
            values[0] = 1;
            values[1] = 0;
            values[2] = 0;
        }
    }
    if (build < 615 && toolId == 2)
        if (int32_t* values = param(11) ? IntValues(*param(11), 1) : nullptr) values[0] = 1;
    if (build <= 625 && toolId == 179)
        if (int32_t* values = param(3) ? IntValues(*param(3), 3) : nullptr) values[2] = 1;
    if (build <= 915 && toolId == 234 && read == 5)
        for (int32_t i : {2, 5})
            if (double* value = param(i) ? DoubleValue(*param(i)) : nullptr) *value /= 0.4;
}

// One "act " chunk: the tool it names, attached to its saved result, its data and parameters.
class ActionReader {
public:
    ActionReader(kglWorld& world, kglStream* stream) : world(world), stream(stream) {}
    ~ActionReader() {
        if (tool && !attached) tool->Release();
    }
    int Read();

private:
    int ReadInfo();
    void Attach(kglNode* node);
    void Recompute();

    kglWorld& world;
    kglStream* stream;
    kglModelingTool* tool = nullptr;
    int32_t toolId = 0;
    bool attached = false;
    bool dropped = false;
    kglMTParamArray params;
    int32_t nextParam = 0;
};

int ActionReader::Read() {
    uint32_t build = world.fileVersion & 0xFFFF;
    while (!dropped && !kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        int ok = 1;
        if (chunk.id == kglChunkId("info") && !tool) {
            ok = ReadInfo();
        } else if (chunk.id == kglChunkId("parm") && attached && nextParam < params.count) {
            ok = params.items[nextParam].Read(stream, chunk.size, &world);
            FixParameters(toolId, build, params, nextParam++);
        } else if (chunk.id == kglChunkId("ldat") && tool) {
            ok = tool->Send(MT_MSG_LOAD_DATA, stream, intptr_t(world.fileVersion)) != 0;
        }
        if (!ok || !chunk.EndRead(stream)) return 0;
    }
    if (attached) Recompute();
    return 1;
}

int ActionReader::ReadInfo() {
    if (!kglStreamReadInt32(stream, &toolId)) return 0;
    if (DroppedByBuild(toolId, world.fileVersion & 0xFFFF)) {
        world.droppedTools = 1;
        dropped = true;
        return 1;
    }
    tool = kglToolRegistryNewById(toolId);
    if (!tool) return 1;
    int32_t nodeId = 0;
    if (!kglStreamReadInt32(stream, &nodeId) || !kglStreamReadInt32(stream, &tool->sequenceNumber))
        return 0;
    kglNode* node = world.FindNodeById(nodeId, nullptr);
    if (!node) return 1;
    // A tool that makes an object takes the node as its result leaf: a file naming a group there
    // would hand the tool a group for a leaf.
    if (node->IsGroup() && tool->Send(MT_MSG_KIND) != -1) {
        kglDebugPrintf("[FF_Native] tool %d names a group as its result and was dropped\n", toolId);
        return 1;
    }
    if (node->IsGroup() || !static_cast<kglLeaf*>(node)->producer) Attach(node);
    return 1;
}

// A tool that refuses its saved result is left out of the history, so no half-started tool
// stays in the document.
void ActionReader::Attach(kglNode* node) {
    world.history.Append(tool);
    intptr_t answer = tool->Send(MT_MSG_ATTACH, world.modelingServer, node);
    if (answer != 1) {
        world.history.FindAndRemove(tool, 0);
        if (!node->IsGroup() && static_cast<kglLeaf*>(node)->producer == tool)
            static_cast<kglLeaf*>(node)->producer = nullptr;
        kglDebugPrintf("[FF_Native] tool %d refused its saved result (%ld) and was dropped\n",
                       toolId, long(answer));
        return;
    }
    attached = true;
    tool->Send(MT_MSG_PARAMETERS, &params);
    if (params.count < 0 || !params.items) params = kglMTParamArray();
}

void ActionReader::Recompute() {
    double start = perfLogging ? kglTimerNow() : 0;
    tool->Send(MT_MSG_AFTER_LOAD);
    tool->Send(MT_MSG_CHANGED, -1);
    if (!perfLogging) return;
    double elapsed = kglTimerNow() - start;
    toolLoadTime += elapsed;
    auto* name = reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_NAME));
    kglPerfLogPrintf(u"%s ; %f\n", name ? name : u"", elapsed);
}

// Gives the earlier records of the new record's renderer the shader entries they lack; false
// when there was none and the new record stays.
bool MergeIntoEarlier(kglSafeMesh<kglLeaf_RendererData>& list, uint32_t added) {
    bool found = false;
    kglLeaf_RendererData& record = list[added];
    for (uint32_t i = 0; i < added; i++) {
        if (list[i].rendererId != record.rendererId) continue;
        found = true;
        for (kglShaderInfo* info : record.shaders.infos)
            if (!list[i].shaders.Find(info->id)) list[i].shaders.Add(*info);
    }
    return found;
}

int FirstWithKey(kglSafeMesh<kglLeaf_RendererData>& list, int32_t key, uint32_t before) {
    for (uint32_t i = 0; i < before; i++)
        if (list[i].rendererId == key) return int(i);
    return -1;
}

int ReadRendererList(kglWorld& world, kglStream* stream, uint32_t listSize,
                     kglSafeMesh<kglLeaf_RendererData>& list, int32_t listKind) {
    int32_t mode = world.GetRendererReadMode();
    if (mode == RENDERER_READ_SKIP) return 1;
    if (mode == RENDERER_READ_REPLACE) list.Clear();
    bool oldFile = world.fileVersion < KGL_VERSION_WORD;
    bool converted = false;
    while (!kglStreamAtLimit(stream)) {
        world.NotifyEvent(1, int32_t(kglStreamTell(stream)), 0);
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kglChunkId("rdat")) {
            if (!list.Grow(1, 0)) return 0;
            uint32_t added = list.GetCount() - 1;
            if (!list[added].Read(stream, listSize, world.fileVersion)) return 0;
            if (oldFile) {
                kglConvertRendererRecord(list[added], listKind);
                converted = converted || list[added].rendererId == 0;
            }
            if (list[added].shaders.infos.GetCount() == 0) {
                list.Remove(added, 1);
            } else if (mode == RENDERER_READ_MERGE) {
                if (MergeIntoEarlier(list, added)) list.Remove(added, 1);
            } else if (mode == RENDERER_READ_REPLACE || mode == kReadModeKeep) {
                int earlier = FirstWithKey(list, list[added].rendererId, added);
                if (earlier >= 0)
                    list.Remove(mode == RENDERER_READ_REPLACE ? uint32_t(earlier) : added, 1);
            } else {
                return 0;
            }
        }
        if (!chunk.EndRead(stream)) return 0;
    }
    if (!converted && oldFile) {
        int first = FirstWithKey(list, 0, list.GetCount());
        if (first < 0) {
            if (!list.Grow(1, 0)) return 0;
            first = int(list.GetCount() - 1);
        }
        kglConvertRendererRecord(list[uint32_t(first)], listKind);
    }
    return 1;
}

int ReadLayers(kglWorld& world, kglStream* stream, const kglFastMesh<kglLayer*>& before) {
    world.NotifyEvent(1, int32_t(kglStreamTell(stream)), 0);
    bool merge = world.loadFlags & WORLD_LOAD_MERGE;
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kglLayer::ChunkId()) {
            auto layer = std::make_unique<kglLayer>();
            layer->Init();
            if (!layer->Read(stream, chunk.size)) return 0;
            bool known = false;
            for (kglLayer* old : before)
                known = known || (merge && old->name.CompareNoCase(layer->name) == 0);
            if (!known) {
                if (world.AddLayer(layer.get()) < 0) return 0;
                layer.release();
            }
        }
        if (!chunk.EndRead(stream)) return 0;
    }
    return 1;
}

int ReadUnit(kglWorld& world, kglStream* stream) {
    int32_t index = 1;
    double factor = 1.0;
    kglString name;
    if (!kglStreamReadInt32(stream, &index) || !kglStreamReadDouble(stream, &factor) ||
        !kglStreamReadString(stream, name, 1, 4))
        return 0;
    // Only the unit table's indices mean anything, and a custom unit needs a usable scale.
    if (index < UNIT_CUSTOM || index > UNIT_MICROINCH ||
        (index == UNIT_CUSTOM && !(std::isfinite(factor) && factor > 0)))
        return 0;
    if (index != UNIT_CUSTOM) factor = world.ToUnits(1.0, index);
    world.fileUnit = index;
    world.fileUnitFactor = factor;
    world.fileUnitName = name;
    if (!(world.loadFlags & WORLD_LOAD_MERGE)) {
        world.unit = index;
        world.customUnitFactor = factor;
        world.customUnitName = name;
    }
    return 1;
}

int ReadAnimation(kglWorld& world, kglStream* stream) {
    // Fields an older writer left out keep these defaults.
    struct {
        int32_t* field;
        int32_t preset;
    } fields[] = {{&world.renderFrameStart, 0},
                  {&world.renderFrameEnd, 0},
                  {&world.frameRate, 25},
                  {&world.keepFrameImages, 0}};
    if (!kglStreamReadInt32(stream, &world.lastFrame)) return 0;
    for (auto& f : fields) {
        *f.field = f.preset;
        if (!kglStreamReadInt32(stream, f.field)) return 0;
    }
    return 1;
}

int ReadChild(kglWorld& world, kglStream* stream, const kglChunk& chunk,
              const kglFastMesh<kglLayer*>& layersBefore) {
    uint32_t id = chunk.id;
    uint32_t flags = world.loadFlags;
    if (id == kglChunkId("grp "))
        return world.root->Send(NODE_MSG_LOAD, stream, chunk.size, 0) != 0;
    if (id == world.drawing.ChunkId()) return world.drawing.Read(stream);
    if (id == kglChunkId("wani")) return ReadAnimation(world, stream);
    if (id == kglChunkId("act "))
        return (flags & kLoadNoHistory) || ActionReader(world, stream).Read();
    const struct {
        uint32_t id;
        kglSafeMesh<kglLeaf_RendererData>* list;
        int32_t kind;
    } rendererLists[] = {{kglChunkId("rndi"), &world.rndi, RENDERER_LIST_WORLD_I},
                         {kglChunkId("rndp"), &world.rndp, RENDERER_LIST_WORLD_P},
                         {kglChunkId("rndo"), &world.rndo, RENDERER_LIST_WORLD_O},
                         {kglChunkId("rndg"), &world.rndg, RENDERER_LIST_WORLD_G}};
    for (const auto& r : rendererLists)
        if (id == r.id) return ReadRendererList(world, stream, chunk.size, *r.list, r.kind);
    if (id == kglChunkId("lyrs"))
        return (flags & WORLD_LOAD_IGNORE_LAYER_NAMES) || ReadLayers(world, stream, layersBefore);
    if (id == kglNameCounters::ChunkId()) return world.nameCounters.Read(stream);
    if (id == kglChunkId("VNFO")) {
        if (!kglStreamReadDwords(stream, &world.fileVersion, 1)) return 0;
        if (world.fileVersion < kOldStringsBelow) kglSetStreamCodePage(KGL_CP_ANSI);
        return 1;
    }
    if (id == kglChunkId("unit")) return ReadUnit(world, stream);
    if (id == kglChunkId("cpln")) {
        int32_t nodeId = 0;
        if (!kglStreamReadInt32(stream, &nodeId)) return 0;
        kglNode* node = world.FindNodeById(nodeId, nullptr);
        world.currentCPlane = node && !node->IsGroup() &&
                                      static_cast<kglLeaf*>(node)->kindId == kKindConstructionPlane
                                  ? static_cast<kglLeaf*>(node)
                                  : nullptr;
        return 1;
    }
    if (id == kglChunkId("info")) {
        int32_t unused;
        return kglStreamReadInt32(stream, &unused);
    }
    if (id == kglChunkId("pnfo")) {
        int32_t index = 0;
        if (!kglStreamReadInt32(stream, &index)) return 0;
        if (!(flags & WORLD_LOAD_IGNORE_LAYER_NAMES)) {
            world.currentLayer = nullptr;
            world.SetCurrentLayerIndex(
                uint32_t(index) < uint32_t(world.GetLayerCount()) ? uint32_t(index) : 0);
        }
        return 1;
    }
    return 1;
}

// What a load does to every node of the document, in one pass over the tree: each node belongs
// to the world (a model read into a staging world arrives with its layers); ids are cleared
// unless kept; a leaf no tool produced is told so; a leaf hidden as the input of a tool that the
// file did not bring back becomes a plain hidden leaf, and a leaf no tool uses is no tool's input
// any more.
int32_t SettleNode(kglNode* node, void* data) {
    auto& world = *static_cast<kglWorld*>(data);
    node->world = &world;
    if (!(world.loadFlags & kLoadKeepNodeIds)) node->nodeId = 0;
    if (node->IsGroup()) return 1;
    auto* leaf = static_cast<kglLeaf*>(node);
    if (!leaf->producer) leaf->SendKernel(LK_MSG_UNPRODUCED, 0, 0);
    if (leaf->consumers.GetCount() != 0) return 1;
    if ((leaf->leafFlags & LEAF_FLAG_CONSUMED) && !(leaf->leafFlags & LEAF_FLAG_SHOWN_CONSUMED))
        leaf->leafFlags |= LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED;
    leaf->leafFlags &= ~(LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED);
    return 1;
}

void AfterLoad(kglWorld& world) {
    world.ForEachNode(nullptr, SettleNode, &world);
    if (world.worldServer) world.worldServer->SelectListed();
    if (world.modelingServer) world.modelingServer->RedrawBrowser();
}

// The children of "QMWD" up to the chunk's end, without the passes over the loaded tree.
int ReadChildren(kglWorld& world, kglStream* stream) {
    world.fileVersion = 0;
    world.loading = 1;
    loadingWorld = &world;
    world.droppedTools = 0;
    if (world.worldServer) world.worldServer->Clear();
    kglFastMesh<kglLayer*> layersBefore;
    if (world.loadFlags & WORLD_LOAD_MERGE)
        layersBefore.SetFrom(world.layers.GetItems(), world.layers.GetCount());
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream) || !ReadChild(world, stream, chunk, layersBefore) ||
            !chunk.EndRead(stream)) {
            kglFFErrorReport();
            world.loading = 0;
            return 0;
        }
    }
    return 1;
}

// The wrapper's steps around a read: strings of every file start as UTF-8, and the renderer
// read mode asked for one file does not carry over to the next.
template <class Body>
int WithReadSettings(kglWorld& world, Body body) {
    kglSetStreamCodePage(KGL_CP_UTF8);
    int result = body();
    kglSetStreamCodePage(KGL_CP_UTF8);
    world.lastReadMode = world.rendererReadMode;
    world.rendererReadMode = RENDERER_READ_REPLACE;
    world.fileKindSet = 0;
    return result;
}

// Nothing a load would add to or combine with.
bool HoldsNoModel(kglWorld& world) {
    return world.root->children.GetCount() == 0 && world.root->properties.GetCount() == 0 &&
           world.layers.GetCount() == 0 && world.history.GetCount() == 0 &&
           world.rndi.GetCount() == 0 && world.rndp.GetCount() == 0 && world.rndo.GetCount() == 0 &&
           world.rndg.GetCount() == 0 && world.drawing.pages.GetCount() == 0;
}

// Gives the children of one root group to another. Their subtrees join the new world in the
// pass after the load (SettleNode); each leaf keeps its layer, as the layers change worlds too.
void Adopt(kglGroup* root) {
    for (kglNode* child : root->children) child->parent = root;
}

void SwapRoots(kglWorld& a, kglWorld& b) {
    std::swap(a.root->children, b.root->children);
    Adopt(a.root);
    Adopt(b.root);
    b.ForEachNode(nullptr, [](kglNode* node, void* world) {
        node->world = static_cast<kglWorld*>(world);
        return int32_t(1);
    }, &b);
    std::swap(a.root->name, b.root->name);
    std::swap(a.root->matrix, b.root->matrix);
    std::swap(a.root->pivot, b.root->pivot);
    std::swap(a.root->pivotAngles, b.root->pivotAngles);
    std::swap(a.root->nodeId, b.root->nodeId);
    kglPropertyList properties(a.root->properties);
    a.root->properties = b.root->properties;
    b.root->properties = properties;
    kglAnimChannel anim;
    anim.CopyFrom(&a.root->anim);
    a.root->anim.CopyFrom(&b.root->anim);
    b.root->anim.CopyFrom(&anim);
}

// Gives the target what the staging world read. The target holds no model (it held none, or was
// just reset), so what it gives in return is only left to the staging world to discard; each
// world keeps its root group object, its settings and its call-backs, which others hold on to.
void TakeDocument(kglWorld& target, kglWorld& staging) {
    kglWorld& a = target;
    kglWorld& b = staging;
    SwapRoots(a, b);
    std::swap(a.layers, b.layers);
    std::swap(a.currentLayer, b.currentLayer);
    std::swap(a.history, b.history);
    std::swap(a.rndi, b.rndi);
    std::swap(a.rndp, b.rndp);
    std::swap(a.rndo, b.rndo);
    std::swap(a.rndg, b.rndg);
    std::swap(a.drawing.pages, b.drawing.pages);
    std::swap(a.drawing.currentPage, b.drawing.currentPage);
    std::swap(a.drawing.paperWidth, b.drawing.paperWidth);
    std::swap(a.drawing.paperHeight, b.drawing.paperHeight);
    std::swap(a.drawing.orientation, b.drawing.orientation);
    std::swap(a.unit, b.unit);
    std::swap(a.customUnitFactor, b.customUnitFactor);
    std::swap(a.customUnitName, b.customUnitName);
    std::swap(a.fileUnit, b.fileUnit);
    std::swap(a.fileUnitFactor, b.fileUnitFactor);
    std::swap(a.fileUnitName, b.fileUnitName);
    std::swap(a.currentCPlane, b.currentCPlane);
    std::swap(a.nameCounters, b.nameCounters);
    std::swap(a.fileVersion, b.fileVersion);
    std::swap(a.droppedTools, b.droppedTools);
    std::swap(a.lastReadMode, b.lastReadMode);
    std::swap(a.rendererReadMode, b.rendererReadMode);
    std::swap(a.fileKindSet, b.fileKindSet);
    std::swap(a.lastFrame, b.lastFrame);
    std::swap(a.renderFrameStart, b.renderFrameStart);
    std::swap(a.renderFrameEnd, b.renderFrameEnd);
    std::swap(a.frameRate, b.frameRate);
    std::swap(a.keepFrameImages, b.keepFrameImages);
}

// A world to read into before the document is touched reads as the target would: with its
// settings, and the values a file may leave as they were (the ones a reset keeps, and with an
// added model also the ones a reset would have set).
void PrepareStaging(kglWorld& staging, const kglWorld& target, bool replace) {
    staging.Reset();
    staging.loadFlags = target.loadFlags;
    staging.rendererReadMode = target.rendererReadMode;
    staging.fileKindSet = target.fileKindSet;
    staging.worldServer = target.worldServer;
    staging.modelingServer = target.modelingServer;
    staging.progressCallback = target.progressCallback;
    staging.drawing.callback = target.drawing.callback;
    staging.unit = target.unit;
    staging.customUnitFactor = target.customUnitFactor;
    staging.customUnitName = target.customUnitName;
    staging.fileUnit = target.fileUnit;
    staging.fileUnitFactor = target.fileUnitFactor;
    staging.fileUnitName = target.fileUnitName;
    staging.lastFrame = target.lastFrame;
    staging.renderFrameStart = target.renderFrameStart;
    staging.renderFrameEnd = target.renderFrameEnd;
    staging.frameRate = target.frameRate;
    staging.keepFrameImages = target.keepFrameImages;
    staging.drawing.paperWidth = target.drawing.paperWidth;
    staging.drawing.paperHeight = target.drawing.paperHeight;
    staging.drawing.orientation = target.drawing.orientation;
    if (!replace) {
        staging.nameCounters = target.nameCounters;
        staging.drawing.currentPage = target.drawing.currentPage;
    }
}

// Reads the model into a staging world and, when every chunk was read, makes it the target's:
// replacing resets the target first, as undo does; otherwise the target holds no model yet.
int ReadStaged(kglWorld& target, kglStream* stream, bool replace) {
    kglWorld staging;
    PrepareStaging(staging, target, replace);
    target.loading = 1;
    int read = WithReadSettings(staging, [&] {
        int result = ReadChildren(staging, stream);
        staging.loading = 0;
        return result;
    });
    target.loading = 0;
    loadingWorld = &target;
    if (read) {
        if (replace) {
            uint32_t loadFlags = target.loadFlags;
            target.Reset();
            target.loadFlags = loadFlags;
        }
        TakeDocument(target, staging);
        target.loading = 1;
        AfterLoad(target);
        target.loading = 0;
    } else if (target.worldServer) {
        // It collected nodes of the model read in vain.
        target.worldServer->Clear();
    }
    // The staging world holds what was read in vain, or what the target gave for the model.
    staging.Reset();
    return read;
}

// Adding to a document that already holds a model: the file is first read into a staging world
// that nobody sees, and only a file that reads to its end is read again into the document.
int ReadAdding(kglWorld& target, kglStream* stream, uint32_t payloadStart) {
    static MyFakeModelingServer quietServer;
    int valid;
    {
        kglWorld staging;
        PrepareStaging(staging, target, false);
        staging.worldServer = nullptr;
        staging.modelingServer = &quietServer;
        staging.progressCallback = nullptr;
        bool logging = perfLogging;
        perfLogging = false;
        valid = staging.Read(stream, 0);
        perfLogging = logging;
        if (target.rendererReadMode == RENDERER_READ_ASK)
            target.rendererReadMode = staging.lastReadMode;
        staging.Reset();
    }
    loadingWorld = &target;
    if (!valid || kglStreamSeek(stream, int32_t(payloadStart), KGL_FILE_BEGIN) != payloadStart)
        return 0;
    return target.Read(stream, 0);
}

}  // namespace

kglWorld* kglGetLoadingWorld() {
    return loadingWorld;
}

void kglSetToolLoadLogging(int on) {
    perfLogging = on != 0;
}

double kglToolLoadTime() {
    return toolLoadTime;
}

void kglResetToolLoadTime() {
    toolLoadTime = 0;
}

int kglWorld::Write(kglStream* stream) {
    saveCounter = 0;
    // Ids of nodes this save does not write must not reach the references it writes.
    ClearNodeIds();
    fileVersion = KGL_VERSION_WORD;
    kglChunk chunk(ChunkId());
    if (chunk.BeginWrite(stream) && WriteModel(*this, stream) && chunk.EndWrite(stream)) return 1;
    kglFFErrorReport();
    return 0;
}

int kglWorld::Read(kglStream* stream, uint32_t size) {
    return WithReadSettings(*this, [&] { return ReadChunks(stream); });
}

int kglWorld::ReadChunks(kglStream* stream) {
    if (!ReadChildren(*this, stream)) return 0;
    AfterLoad(*this);
    loading = 0;
    return 1;
}

int kglLoadWorld(kglWorld* world, kglStream* stream, int replace) {
    // The writer's "QMWD" always holds "VNFO" and the rest: a size of 0 with bytes after the
    // header is a size that was never written, and a size past the file's end a file cut short.
    kglChunk chunk;
    if (!world || !chunk.BeginRead(stream) || chunk.id != kglWorld::ChunkId() ||
        (chunk.size == 0 && !kglStreamAtEnd(stream))) {
        kglFFErrorReport();
        return 0;
    }
    int read = replace || HoldsNoModel(*world) ? ReadStaged(*world, stream, replace)
                                               : ReadAdding(*world, stream, chunk.start + 8);
    if (!read || !chunk.EndRead(stream))
        return 0;
    if (worldLoaded)
        worldLoaded(world);
    return 1;
}

void kglSetWorldLoadedProc(kglWorldLoadedProc proc) {
    worldLoaded = proc;
}
