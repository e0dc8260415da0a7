// Leaves: the kernel link, copying and cloning, the construction-history queries, instance and
// history links that must not outlive the leaf, page drawing, and the "leaf" chunk.
#include "scene/kglLeaf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kglBBox.h"
#include "core/kglVersion.h"
#include "core/kglPtrMesh.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglFFError.h"
#include "scene/kglLayer.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglNodeChunks.h"
#include "scene/kglWorld.h"

// Each new leaf starts with this colour.
kglVector4 kglDefaultLeafColor{0, 0, 0, 0};

namespace {

// Only leaves of this kind keep the colour that LoadInfoTail reads from the info chunk.
constexpr int32_t kSecondTriangleMeshKind = 15;
// Files from this build on wrap the kernel's data in its own chunk inside the info chunk.
constexpr uint32_t kFirstBuildWithKernelChunk = 213;
// Files from this build on store the layer's name after the flags word.
constexpr uint32_t kFirstBuildWithLayerName = 542;
// A box beyond this on any axis is taken for a broken one and replaced by the origin.
constexpr double kMaxBoxCoordinate = 1000000.0;
// The overlay bits handed to the browser call-back: the mask of bits it replaces, and the bit that
// marks a modified leaf.
constexpr uint32_t kOverlayMask = 0x0F00;
constexpr uint32_t kModifiedOverlay = 0x0100;

// Set by kglSetBrowserItemStateProc; while it is null, SetModifiedMsg tells nobody.
kglBrowserItemStateProc browserItemState;

// Whether a consuming object or entity parameter of the tool holds the leaf.
bool ConsumesLeaf(const kglMTParameter& p, const kglLeaf* leaf)
{
    // Only a consuming parameter with a value can hold the leaf.
    if (!(p.flags & MTP_FLAG_CONSUMES) || !p.value)
        return false;
    if (p.type == MTP_OBJECT) {
        if (!p.isArray)
            return p.value == leaf;
        // An object array parameter's value is a kglFastMesh of nodes; a single one is the node
        // itself.
        for (kglNode* node : *static_cast<kglFastMesh<kglNode*>*>(p.value)) {
            if (node == leaf)
                return true;
        }
    } else if (p.type == MTP_ENTITY) {
        // An entity parameter's value is a kglEntityRef, or a kglSafeMesh of them for an array;
        // the leaf is matched by ref.node.
        if (!p.isArray)
            return static_cast<kglEntityRef*>(p.value)->node == leaf;
        for (const kglEntityRef& ref : *static_cast<kglSafeMesh<kglEntityRef>*>(p.value)) {
            if (ref.node == leaf)
                return true;
        }
    }
    return false;
}

bool ToolConsumes(kglModelingTool* tool, const kglLeaf* leaf)
{
    // The tool fills the array through MT_MSG_PARAMETERS; the first count items are then scanned.
    kglMTParamArray params;
    tool->Send(MT_MSG_PARAMETERS, kglMsgArg(&params));
    for (int32_t i = 0; i < params.count; i++) {
        if (ConsumesLeaf(params.items[i], leaf))
            return true;
    }
    return false;
}

kglLeaf* AsLeaf(kglNode* node)
{
    // Null for a null node or for a group.
    return node && !node->IsGroup() ? static_cast<kglLeaf*>(node) : nullptr;
}

}  // namespace

void kglSetBrowserItemStateProc(kglBrowserItemStateProc proc)
{
    browserItemState = proc;
}

kglLeaf::kglLeaf() : color(kglDefaultLeafColor)
{
    // A new leaf gets a fresh GUID; the ReadFromFile constructor leaves it zero for LoadMsg to
    // fill.
    kglUuidCreate(&guid);
}

kglLeaf::kglLeaf(ReadFromFile) : color(kglDefaultLeafColor), guid{} {}

kglLeaf::~kglLeaf()
{
    if (kernel)
        kernel->Send(LK_MSG_RELEASE);
    kernel = nullptr;  // the removal below is broadcast; nobody may reach the released kernel
    // The leaf leaves its parent through RemoveChildAt with flags 0, and only if the parent still
    // lists it.
    if (parent) {
        intptr_t index = parent->GetChildIndex(this);
        if (index >= 0)
            parent->RemoveChildAt(uint32_t(index), 0);
    }
    UnlinkReferences();
}

// Nothing that outlives the leaf may keep pointing at it: its instances lose their source, its
// source forgets it, its producing tool loses its result, and the tools using it lose the input.
void kglLeaf::UnlinkReferences()
{
    // Only instances that still point here lose their source.
    for (kglLeaf* instance : instances) {
        if (instance->instanceSource == this)
            instance->instanceSource = nullptr;
    }
    // RemoveEvery drops every occurrence of this leaf from the source's list.
    if (instanceSource)
        instanceSource->instances.RemoveEvery(this, 0);
    // The producer's result is cleared only when it is this leaf.
    if (producer && producer->resultLeaf == this)
        producer->resultLeaf = nullptr;
    // Null entries are skipped. Each tool is first told of the deletion, then any of its input
    // slots still pointing here is nulled.
    for (kglModelingTool* tool : consumers) {
        if (!tool)
            continue;
        tool->Send(MT_MSG_INPUT_DELETED, kglMsgArg(this));
        for (uint32_t i = 0; i < tool->inputCount; i++) {
            if (tool->inputNodes && tool->inputNodes[i] == this)
                tool->inputNodes[i] = nullptr;
        }
    }
}

kglLeafKernel* kglLeaf::ShownKernel() const
{
    // An instance shows its source's kernel when the source has one; otherwise it shows its own,
    // which may be null.
    if (instanceSource && instanceSource->kernel)
        return instanceSource->kernel;
    return kernel;
}

intptr_t kglLeaf::KernelProc(uint32_t message, intptr_t a, intptr_t b)
{
    kglLeafKernel* k = ShownKernel();
    // Answers 0 when neither the source nor the leaf has a kernel.
    return k ? k->Proc(message, a, b) : 0;
}

int kglLeaf::IsVisible(int checkLayer)
{
    // Only layer state 1 hides; a layer in state 2 (drawn, not pickable) still leaves the leaf
    // visible.
    if (checkLayer && layer && layer->hidden == 1)
        return 0;
    if (leafFlags & LEAF_FLAG_HIDDEN)
        return 0;
    // A consumed leaf is invisible unless it is also flagged to be shown while consumed.
    return !(leafFlags & LEAF_FLAG_CONSUMED) || (leafFlags & LEAF_FLAG_SHOWN_CONSUMED);
}

uint32_t* kglNodeFlagsPtr(kglNode* node)
{
    // The address comes from the node's NODE_MSG_LEAF_FLAGS_PTR answer; a null node gives null.
    return node ? reinterpret_cast<uint32_t*>(node->Send(NODE_MSG_LEAF_FLAGS_PTR)) : nullptr;
}

void kglLeaf::UpdateInputFlag()
{
    // Every non-null tool overwrites the flag, so the last non-null tool in consumers decides it.
    // With no such tool the flags are left as they are.
    for (kglModelingTool* tool : consumers) {
        if (!tool)
            continue;
        if (ToolConsumes(tool, this))
            leafFlags |= LEAF_FLAG_CONSUMED;
        else
            leafFlags &= ~(LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED);
    }
}

intptr_t kglLeaf::Proc(uint32_t message, ...)
{
    kglNodeArgs args;
    // The variadic arguments are gathered into args for LeafProc, and va_end closes them after the
    // message is handled.
    va_start(args.list, message);
    intptr_t result = LeafProc(message, args);
    va_end(args.list);
    return result;
}

intptr_t kglLeaf::LeafProc(uint32_t message, kglNodeArgs& args)
{
    switch (message) {
        case NODE_MSG_SET_WORLD: return SetWorldMsg(args.Next<kglWorld*>());
        case NODE_MSG_CLONE: return kglMsgArg(CloneMsg());
        case NODE_MSG_RESET: return ResetMsg();
        case NODE_MSG_IS_GROUP: return 0;
        case NODE_MSG_COLLECT: {
            // Each Next takes the following argument, so the first is bound to a variable before
            // the second call; the evaluation order of function arguments is unspecified in C++.
            auto* list = args.Next<kglFastMesh<kglNode*>*>();
            return CollectMsg(list, args.Next<uint32_t>());
        }
        case NODE_MSG_DRAW: {
            uint32_t drawFlags = args.Next<uint32_t>();
            return DrawMsg(drawFlags, args.Next<int32_t*>());
        }
        case NODE_MSG_BOUNDING_BOX: return BoundingBoxMsg(args.Next<kglBBox*>());
        case NODE_MSG_TYPE_CODE: return kglChunkLeaf;
        case NODE_MSG_LOAD: return LoadMsg(args.Next<kglStream*>());
        case NODE_MSG_SAVE: return SaveMsg(args.Next<kglStream*>());
        // Validation always answers 0, whatever the kernel does.
        case NODE_MSG_VALIDATE: SendKernel(LK_MSG_VALIDATE); return 0;
        case NODE_MSG_DRAW_GDI: {
            auto* info = args.Next<kglDrawGDIInfo*>();
            return DrawGdiMsg(info, args.Next<int32_t*>());
        }
        case NODE_MSG_KERNEL: {
            uint32_t kernelMessage = args.Next<uint32_t>();
            // a is read before b for the same reason: the arguments come in the order they were
            // passed.
            intptr_t a = args.Next();
            return KernelProc(kernelMessage, a, args.Next());
        }
        case NODE_MSG_NOTIFY: return NotifyMsg(args);
        case NODE_MSG_COPY_FROM: {
            auto* source = args.Next<kglLeaf*>();
            return CopyFromMsg(source, args.Next<uint32_t>());
        }
        // These messages hand out the addresses of the leaf's own fields, so callers read and
        // change them in place.
        case NODE_MSG_CLASS_PTR: return kglFieldAddress(&leafClass);
        case NODE_MSG_KIND_PTR: return kglFieldAddress(&kindId);
        case NODE_MSG_LAYER_PTR: return kglFieldAddress(&layer);
        case NODE_MSG_TOOL_PTR: return kglFieldAddress(&producer);
        case NODE_MSG_CONSUMERS_PTR: return kglFieldAddress(&consumers);
        case NODE_MSG_EDIT_TOOL_PTR: return kglFieldAddress(&editTool);
        // Lock hands out the renderer records' storage; unlock does nothing.
        case NODE_MSG_LOCK_RENDER_DATA: return kglFieldAddress(rendererData.GetItems());
        case NODE_MSG_FIND_RENDER_DATA: return FindRendererDataMsg(args.Next<int32_t>());
        case NODE_MSG_GET_RENDER_DATA: return kglFieldAddress(rendererData.ItemPtr(args.Next<uint32_t>()));
        case NODE_MSG_UNLOCK_RENDER_DATA: return 0;
        case NODE_MSG_COLLECT_INPUTS: return CollectInputsMsg(args.Next<kglFastMesh<kglLeaf*>*>());
        case NODE_MSG_LEAF_FLAGS_PTR: return kglFieldAddress(&leafFlags);
        case NODE_MSG_DEPENDS_ON: return DependsOnMsg(args.Next<kglNode*>());
        case NODE_MSG_COLOR_PTR: return kglFieldAddress(ColorPtr());
        case NODE_MSG_LAYER_COLOR_FLAG_PTR: return kglFieldAddress(&colorByLayer);
        case NODE_MSG_SET_MODIFIED: return SetModifiedMsg(args.Next<int>());
        case NODE_MSG_GUID_PTR: return kglFieldAddress(&guid);
        default:
            // Codes from NODE_MSG_CHILD_COUNT up answer 0; lower ones not handled here go to the
            // base node handler.
            if (message >= NODE_MSG_CHILD_COUNT)
                return 0;  // group messages and unused leaf codes
            return kglNodeBaseProc(this, message, args);
    }
}

intptr_t kglLeaf::SetWorldMsg(kglWorld* newWorld)
{
    // A layer belongs to one world's layer list, so moving to another world drops it; setting the
    // same world keeps it.
    if (newWorld != world)
        layer = nullptr;
    world = newWorld;
    return 0;
}

kglNode* kglLeaf::CloneMsg()
{
    // The copy comes from the default constructor, so it gets its own GUID. Layer, producer,
    // consumers, instances and instance source are not copied. If copying the properties fails,
    // the copy is deleted and null returned.
    kglLeaf* copy = new kglLeaf;
    if (!copy->properties.Copy(properties)) {
        delete copy;
        return nullptr;
    }
    copy->editTool = editTool;
    copy->name = name;
    copy->matrix = matrix;
    copy->leafFlags = leafFlags;
    copy->leafClass = leafClass;
    copy->kindId = kindId;
    if (kernel) {
        // If the kernel cannot be cloned, the copy is deleted while its kernel is still null, so
        // its destructor releases nothing. A clone is then told that the copy is its leaf.
        copy->kernel = reinterpret_cast<kglLeafKernel*>(kernel->Send(LK_MSG_CLONE));
        if (!copy->kernel) {
            delete copy;
            return nullptr;
        }
        copy->kernel->Send(LK_MSG_SET_LEAF, copy);
    }
    copy->CopyAppearance(*this);
    copy->anim.CopyFrom(&anim);
    return copy;
}

void kglLeaf::CopyAppearance(const kglLeaf& source)
{
    // Copies the colour mode, colour, material values and renderer records; the layer is not part
    // of the appearance.
    colorByLayer = source.colorByLayer;
    color = source.color;
    materialValue = source.materialValue;
    reflection = source.reflection;
    transparency = source.transparency;
    rendererData.Assign(source.rendererData);
}

intptr_t kglLeaf::ResetMsg()
{
    name.Empty();
    matrix.SetIdentity();
    flags = 0;
    rendererData.Clear();
    // This must come before leafFlags is zeroed: SetModifiedMsg clears the modified bit and tells
    // the browser. With the flags already 0 it would see no change and skip the call-back.
    SetModifiedMsg(0);
    leafFlags = 0;
    colorByLayer = 1;
    if (kernel)
        kernel->Send(LK_MSG_RESET);
    return 0;
}

intptr_t kglLeaf::CollectMsg(kglFastMesh<kglNode*>* list, uint32_t collectFlags)
{
    list->Append(this);
    // Bit 0 of the flags also has the kernel select all its entities.
    if (collectFlags & 1)
        SendKernel(LK_MSG_SELECT_ALL, 1);
    return 0;
}

// Kinds report boxes far out of any model (or none) when their data is broken; the origin then
// stands in, so that one bad leaf does not blow up the scene's box.
intptr_t kglLeaf::BoundingBoxMsg(kglBBox* box)
{
    // The box is reset before the kernel fills it, so an empty box afterwards means the kernel
    // reported nothing.
    box->Reset();
    SendKernel(LK_MSG_BOUNDING_BOX, box, nullptr);
    bool broken = box->IsEmpty();
    const kglVector4* corners[2] = {&box->vMin, &box->vMax};
    for (const kglVector4* c : corners) {
        for (double v : {c->x, c->y, c->z})
            broken = broken || !(std::fabs(v) <= kMaxBoxCoordinate);
    }
    if (broken)
        box->Set(kglVector4(0, 0, 0, 1), kglVector4(0, 0, 0, 1));
    return 0;
}

// Instances draw nothing on pages: only a leaf with its own kernel does.
intptr_t kglLeaf::DrawGdiMsg(kglDrawGDIInfo* info, int32_t* counter)
{
    // No world, or no kernel of its own (an instance), answers 0 and draws nothing.
    if (!world || !kernel)
        return 0;
    const kglFastMesh<uint32_t>& filter = world->kindFilter;
    // An empty kind filter lets every kind through; otherwise only listed kinds draw. Consumed or
    // ghosted leaves, like filtered ones, answer 1 without drawing.
    if ((filter.GetCount() && filter.IndexOf(uint32_t(kindId), 0) < 0) ||
        (leafFlags & (LEAF_FLAG_CONSUMED | LEAF_FLAG_GHOSTED)))
        return 1;
    if (counter) {
        // With a counter, world event 1 reports the current count before the leaf draws, and the
        // count rises by one for each leaf drawn.
        world->NotifyEvent(1, *counter, 0);
        ++*counter;
    }
    return SendKernel(LK_MSG_DRAW_GDI, info);
}

intptr_t kglLeaf::NotifyMsg(kglNodeArgs& args)
{
    // The four arguments are read in their passed order (code, object, object2, index) and
    // forwarded; without a world nothing happens.
    int32_t code = args.Next<int32_t>();
    void* object = args.Next<void*>();
    void* object2 = args.Next<void*>();
    int32_t index = args.Next<int32_t>();
    if (world)
        world->RaiseEvent(code, object, object2, index);
    return 0;
}

// Bit 0 copies the geometry (changing the kernel's kind when needed), bit 1 the appearance.
intptr_t kglLeaf::CopyFromMsg(kglLeaf* source, uint32_t copyFlags)
{
    if (copyFlags & 1) {
        // A different kind needs a new kernel: the old one is released first. If no kernel can be
        // made for the source's kind, the leaf is left without one and 0 is answered.
        if (kindId != source->kindId) {
            if (kernel)
                kernel->Send(LK_MSG_RELEASE);
            kernel = kglCreateKernelByKind(source->kindId);
            if (!kernel)
                return 0;
            kernel->Send(LK_MSG_SET_LEAF, this);
        }
        // The copy is taken from the source's shown kernel, so copying an instance copies its
        // source's geometry. Class and kind are then taken from the kernel.
        if (!kernel || !kernel->Send(LK_MSG_COPY_FROM, source->ShownKernel()))
            return 0;
        leafClass = int32_t(kernel->Send(LK_MSG_GET_CLASS));
        kindId = int32_t(kernel->Send(LK_MSG_GET_KIND));
    }
    if (copyFlags & 2)
        CopyAppearance(*source);
    return 1;
}

intptr_t kglLeaf::FindRendererDataMsg(int32_t id)
{
    // A linear search by renderer id; -1 when no record matches.
    for (uint32_t i = 0; i < rendererData.GetCount(); i++) {
        if (rendererData[i].rendererId == id)
            return i;
    }
    return -1;
}

// Depth first, inputs in each tool's order: the inputs only this leaf's history uses. A leaf
// met twice (a cycle or a shared path) is taken once.
intptr_t kglLeaf::CollectInputsMsg(kglFastMesh<kglLeaf*>* list)
{
    // An explicit stack in place of recursion: next is the index of the next input of that leaf's
    // producer to look at.
    struct Step {
        kglLeaf* leaf;
        uint32_t next;
    };
    std::vector<Step> stack{{this, 0}};
    while (!stack.empty()) {
        // step refers into the vector and is used only before the push_back below, which may
        // reallocate.
        Step& step = stack.back();
        kglModelingTool* tool = step.leaf->producer;
        if (!tool || step.next >= tool->inputCount || !tool->inputNodes) {
            stack.pop_back();
            continue;
        }
        kglLeaf* input = AsLeaf(tool->inputNodes[step.next++]);
        // Nulls, groups, inputs with other than exactly one consumer, and leaves already in the
        // list are skipped, along with their own inputs. The list is not cleared first, so
        // anything the caller put in it is also skipped.
        if (!input || input->consumers.GetCount() != 1 || list->Find(input, 0) >= 0)
            continue;
        list->Append(input);
        stack.push_back({input, 0});
    }
    return 0;
}

// 1 when the node is this leaf or lies downstream of it in the history; each leaf is looked at
// once, so cyclic links end.
intptr_t kglLeaf::DependsOnMsg(kglNode* node)
{
    // Downstream means the result leaves of the tools consuming a leaf, followed transitively.
    // seen holds every leaf ever queued and is searched linearly.
    std::vector<kglLeaf*> pending{this};
    std::vector<kglLeaf*> seen{this};
    while (!pending.empty()) {
        kglLeaf* leaf = pending.back();
        pending.pop_back();
        // The leaf itself also counts, so a node equal to this answers 1.
        if (leaf == node)
            return 1;
        for (kglModelingTool* tool : leaf->consumers) {
            kglLeaf* result = tool ? tool->resultLeaf : nullptr;
            if (result && std::find(seen.begin(), seen.end(), result) == seen.end()) {
                seen.push_back(result);
                pending.push_back(result);
            }
        }
    }
    return 0;
}

intptr_t kglLeaf::SetModifiedMsg(int on)
{
    bool isOn = leafFlags & LEAF_FLAG_MODIFIED;
    // No change answers 0 without calling the browser.
    if (bool(on) == isOn)
        return 0;
    if (on)
        leafFlags |= LEAF_FLAG_MODIFIED;
    else
        leafFlags &= ~LEAF_FLAG_MODIFIED;
    if (browserItemState)
        browserItemState(browserItem, on ? kModifiedOverlay : 0, kOverlayMask);
    return 0;
}

kglVector4* kglLeaf::ColorPtr()
{
    // With colour by layer and a layer set, the layer's colour is handed out, so writes through
    // the pointer change the layer for every leaf on it.
    return colorByLayer && layer ? &layer->color : &color;
}

// ---------------------------------------------------------------------------------------------
// The "leaf" chunk

intptr_t kglLeaf::SaveMsg(kglStream* stream)
{
    // Without a world the flags are 0 and the leaf is always written.
    uint32_t saveFlags = world ? world->saveFlags : 0;
    // A leaf left out of a filtered save answers 1 with nothing written, so the caller goes on
    // saving the rest.
    if ((saveFlags & WORLD_SAVE_SELECTED_ONLY) && !kglAnyAncestorSelected(this))
        return 1;
    if (((saveFlags & WORLD_SAVE_NO_CAMERAS) && leafClass == LEAF_CLASS_CAMERA) ||
        ((saveFlags & WORLD_SAVE_NO_LIGHTS) && leafClass == LEAF_CLASS_LIGHT) ||
        ((saveFlags & WORLD_SAVE_NO_DIMENSIONS) && leafClass == LEAF_CLASS_DIMENSION))
        return 1;

    // Layout: the "leaf" chunk holds the info chunk, an optional clipboard chunk, the material
    // chunk, then the properties and the animation.
    kglChunk leafChunk(kglChunkLeaf), info(kglChunkInfo), material(kglChunkMaterial);
    if (!leafChunk.BeginWrite(stream) || !info.BeginWrite(stream) || !SaveInfo(stream, saveFlags) ||
        !info.EndWrite(stream))
        return 0;
    // The clipboard chunk is written only in clipboard saves; LoadMsg reads it only when pasting.
    if ((saveFlags & WORLD_SAVE_CLIPBOARD) && !kglWriteClipChunk(stream)) {
        kglFFErrorReport();
        return 0;
    }
    // Seven doubles and then the colour-by-layer word, in the order LoadMaterial reads them.
    const double appearance[7] = {color.x, color.y, color.z, color.w, materialValue, reflection, transparency};
    if (!material.BeginWrite(stream) || !kglWriteDoubles(stream, appearance, 7) ||
        !kglStreamWriteInt32(stream, colorByLayer) || !material.EndWrite(stream))
        return 0;
    if (!properties.Write(stream) || !anim.Write(stream) || !leafChunk.EndWrite(stream))
        return 0;
    return 1;
}

int kglLeaf::SaveInfo(kglStream* stream, uint32_t saveFlags)
{
    // The node id is renumbered on every save before it is written.
    nodeId = kglNextNodeId(this);
    if (!kglStreamWriteInt32(stream, nodeId) || !kglStreamWriteInt32(stream, editTool))
        return 0;
    kglStreamWriteString(stream, name, 1, 4);
    // The matrix written is the one kglSavedMatrix gives for these save flags.
    kglMatrix44 m = kglSavedMatrix(this, saveFlags);
    if (!kglWriteDoubles(stream, m.m, 16) || !kglStreamWriteInt32(stream, kindId))
        return 0;

    // The kernel chunk is written even without a kernel, empty then, since readers of builds from
    // 213 on open it.
    kglChunk kernelChunk(kglChunkKernel);
    if (!kernelChunk.BeginWrite(stream) || (kernel && !kernel->Send(LK_MSG_SAVE, stream)) ||
        !kernelChunk.EndWrite(stream))
        return 0;

    // The record count, then each record as its own chunk; LoadRendererData reads them back.
    if (!kglStreamWriteInt32(stream, int32_t(rendererData.GetCount())))
        return 0;
    for (const kglLeaf_RendererData& record : rendererData)
        record.Write(stream);

    // -1 when there is no layer, no world, or the layer is not in the world's list.
    int32_t layerIndex = layer && world ? world->layers.IndexOf(layer, 0) : -1;
    // The transient bit is never saved, and a transient leaf also drops hidden and ghosted; for
    // example, HIDDEN | TRANSIENT is saved with neither bit.
    uint32_t savedFlags = leafFlags & ~LEAF_FLAG_TRANSIENT;
    if (leafFlags & LEAF_FLAG_TRANSIENT)
        savedFlags &= ~(LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED);
    if (!kglStreamWriteInt32(stream, layerIndex) || !kglStreamWriteInt32(stream, int32_t(savedFlags)))
        return 0;
    // With no layer index the text is null; from build 542 on, loaders read it to match layers by
    // name when merging.
    kglStreamWriteText(stream, layerIndex >= 0 ? layer->name.GetBuffer() : nullptr, 1);

    // The colour is written again after the pivot; LoadInfoTail keeps it only for kind 15.
    const double colorValues[4] = {color.x, color.y, color.z, color.w};
    return kglWritePivot(stream, this) && kglWriteDoubles(stream, colorValues, 4) &&
           kglStreamWrite(stream, &guid, sizeof guid, 0);
}

intptr_t kglLeaf::LoadMsg(kglStream* stream)
{
    // Fields the file lacks keep their reset values.
    ResetMsg();
    colorByLayer = 1;
    // The build is the low 16 bits of the file version; without a world it is 0, the oldest
    // layout.
    uint32_t build = world ? world->fileVersion & 0xFFFF : 0;
    uint32_t loadFlags = world ? world->loadFlags : 0;
    bool infoRead = false;
    // Sub-chunks are read until the stream's limit. EndRead after each one moves to the chunk's
    // end whatever the reader took, so unknown ids are skipped.
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream))
            return 0;
        int ok = 1;
        switch (chunk.id) {
            case kglChunkInfo:
                ok = LoadInfo(stream, build);
                infoRead = true;
                break;
            case kglChunkAnim: ok = anim.Read(stream, int(chunk.size)); break;
            case kglChunkClip:
                // Outside a paste the clipboard chunk is skipped.
                if (loadFlags & WORLD_LOAD_PASTE)
                    kglReadClipChunk(stream, chunk, this);
                break;
            case kglChunkMaterial: ok = LoadMaterial(stream); break;
            case kglChunkPropertyList: ok = properties.Read(stream, chunk.size); break;
            default: break;
        }
        chunk.EndRead(stream);
        if (!ok)
            return 0;
    }
    // A leaf made for reading waits for the file's GUID.
    if (!infoRead && guid == kglGuid{})
        kglUuidCreate(&guid);
    return 1;
}

// Files before build 190 kept three pairs of words in place of the flags word.
void kglLeaf::SetLegacyFlags(bool first, uint32_t firstFlag, bool second, uint32_t secondFlag)
{
    // The caller chooses which flag each legacy word sets; a false condition leaves the flags
    // unchanged.
    if (first)
        leafFlags |= firstFlag;
    if (second)
        leafFlags |= secondFlag;
}

int kglLeaf::LoadInfo(kglStream* stream, uint32_t build)
{
    int32_t legacy[2];
    auto readLegacy = [&] {
        return kglStreamReadInt32(stream, &legacy[0]) && kglStreamReadInt32(stream, &legacy[1]);
    };
    // Old files carry three pairs of legacy words: after the matrix (ghosted, hidden), after the
    // renderer data (inverted, zero sets the bit) and in place of the flags word (box, not
    // pickable).
    bool old = build < kglFirstBuildWithoutLegacyPairs;
    if (!kglStreamReadInt32(stream, &nodeId) || !kglStreamReadInt32(stream, &editTool) ||
        !kglStreamReadString(stream, name, 1, 4) || !kglReadDoubles(stream, matrix.m, 16))
        return 0;
    if (old) {
        if (!readLegacy())
            return 0;
        SetLegacyFlags(legacy[0] != 0, LEAF_FLAG_GHOSTED, legacy[1] != 0, LEAF_FLAG_HIDDEN);
    }

    if (!kglStreamReadInt32(stream, &kindId))
        return 0;
    // The old kernel is released before a new one is made for the file's kind. With no kernel for
    // the kind, nothing is read inside the kernel chunk and EndRead skips it.
    if (kernel)
        kernel->Send(LK_MSG_RELEASE);
    kernel = kglCreateKernelByKind(kindId);
    kglChunk kernelChunk;
    bool wrapped = build >= kFirstBuildWithKernelChunk;
    if (wrapped && !kernelChunk.BeginRead(stream))
        return 0;
    if (kernel) {
        kernel->Send(LK_MSG_SET_LEAF, this);
        leafClass = int32_t(kernel->Send(LK_MSG_GET_CLASS));
        // The kernel gets the full file version, not just the build.
        if (!kernel->Send(LK_MSG_LOAD, stream, world ? world->fileVersion : 0))
            return 0;
    }
    if (wrapped)
        kernelChunk.EndRead(stream);

    if (!LoadRendererData(stream))
        return 0;
    if (old) {
        if (!readLegacy())
            return 0;
        // Inverted: a zero word sets the flag.
        SetLegacyFlags(legacy[0] == 0, LEAF_FLAG_LEGACY_8, legacy[1] == 0, LEAF_FLAG_LEGACY_4);
    }
    return LoadInfoTail(stream, build);
}

// The count is checked against the chunk before anything is made: each record is at least a
// chunk header.
int kglLeaf::LoadRendererData(kglStream* stream)
{
    int32_t n = 0;
    if (!kglStreamReadInt32(stream, &n))
        return 0;
    // Each record takes at least an 8-byte chunk header, so the count may not exceed the bytes
    // left divided by 8; for example, 80 bytes allow at most 10 records. A negative count is
    // refused.
    uint32_t room = kglStreamGetLimit(stream) - kglStreamTell(stream);
    if (n < 0 || uint32_t(n) > room / 8 || !rendererData.SetCount(uint32_t(n), 0))
        return 0;
    uint32_t fileVersion = world ? world->fileVersion : 0;
    for (kglLeaf_RendererData& record : rendererData) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream) || chunk.id != kglChunkRendererData ||
            !record.Read(stream, chunk.size, fileVersion))
            return 0;
        // Records from older files are converted after they are read.
        if (fileVersion < KGL_VERSION_WORD)
            kglConvertRendererRecord(record, RENDERER_LIST_LEAF);
        if (!chunk.EndRead(stream))
            return 0;
    }
    return 1;
}

// Layer, flags, layer name, pivot, colour and GUID.
int kglLeaf::LoadInfoTail(kglStream* stream, uint32_t build)
{
    uint32_t loadFlags = world ? world->loadFlags : 0;
    int32_t index = -1;
    // The layer stays null without a world or with an empty layer list.
    layer = nullptr;
    if (!kglStreamReadInt32(stream, &index))
        return 0;
    if (world) {
        // When merging, the saved index gives way to the current layer's index.
        if (loadFlags & WORLD_LOAD_MERGE)
            index = world->layers.IndexOf(world->currentLayer, 0);
        uint32_t count = world->layers.GetCount();
        if (count)
            layer = world->layers[uint32_t(index) < count ? uint32_t(index) : 0];
    }

    if (build < kglFirstBuildWithoutLegacyPairs) {
        int32_t legacy[2];
        if (!kglStreamReadInt32(stream, &legacy[0]) || !kglStreamReadInt32(stream, &legacy[1]))
            return 0;
        SetLegacyFlags(legacy[0] != 0, LEAF_FLAG_BOX, legacy[1] != 0, LEAF_FLAG_NOT_PICKABLE);
    } else if (!kglStreamReadInt32(stream, reinterpret_cast<int32_t*>(&leafFlags))) {
        return 0;
    }

    if (build >= kFirstBuildWithLayerName) {
        // A model's leaves repeat a few layer names: the text read last is kept, and an equal
        // one is not made again.
        static thread_local kglString layerName;
        if (!kglStreamReadString(stream, layerName, 1))
            return 0;
        bool byName = (loadFlags & WORLD_LOAD_MERGE) && !(loadFlags & WORLD_LOAD_IGNORE_LAYER_NAMES);
        // Names are matched only when merging without ignoring layer names, case-insensitively;
        // the first match wins, and a layer with no name buffer compares as empty. Otherwise the
        // layer chosen by index stands.
        if (!layerName.IsEmpty() && byName && world) {
            for (kglLayer* candidate : world->layers) {
                if (kglWcsICmp(candidate->name.GetBuffer() ? candidate->name.GetBuffer() : u"", layerName.GetBuffer()) == 0) {
                    layer = candidate;
                    break;
                }
            }
        }
    }

    // The array starts from the current colour and takes the file's values, but only kind 15 keeps
    // them.
    double colorValues[4] = {color.x, color.y, color.z, color.w};
    if (!kglReadPivot(stream, this) || !kglReadDoubles(stream, colorValues, 4))
        return 0;
    if (kindId == kSecondTriangleMeshKind)
        color = kglVector4(colorValues[0], colorValues[1], colorValues[2], colorValues[3]);
    // The fast read is tried first and the plain read is the fallback; either success answers
    // nonzero.
    return kglStreamFastRead(stream, &guid, sizeof guid) || kglStreamRead(stream, &guid, sizeof guid, 0);
}

int kglLeaf::LoadMaterial(kglStream* stream)
{
    // The array is seeded with the current values before the seven doubles are read over it.
    double values[7] = {color.x, color.y, color.z, color.w, materialValue, reflection, transparency};
    if (!kglReadDoubles(stream, values, 7))
        return 0;
    color = kglVector4(values[0], values[1], values[2], values[3]);
    materialValue = values[4];
    reflection = values[5];
    transparency = values[6];
    // Colour by layer is set to 1 as the starting value of the final word's read.
    colorByLayer = 1;
    return kglStreamReadInt32(stream, &colorByLayer);
}

void kglLeafDisplayChanged(kglLeaf* leaf)
{
    // Without a world only the flag is set; with one, the tools are also told that the leaf
    // changed.
    leaf->leafFlags |= LEAF_FLAG_CHANGED;
    if (kglWorld* world = leaf->world)
        world->BroadcastToolEvent(WORLD_BROADCAST_LEAF_CHANGED, leaf);
}
