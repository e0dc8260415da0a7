// Applying shaders: classifying them by the current renderer and storing them in the
// renderer records of the leaves and the world.
#include "UI/App/selection/AppShaders.h"

#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeaf_RendererData.h"
#include "scene/kglShaderList.h"
#include "scene/kglWorld.h"

namespace {

// The current renderer's shader classes: leaves of class 0, the world's "rndi", leaves of
// class 1, then "rndp", "rndo" and "rndg".
enum : int { CLASS_LEAF_0, CLASS_WORLD_I, CLASS_LEAF_1, CLASS_WORLD_P, CLASS_WORLD_O, CLASS_WORLD_G, CLASS_COUNT };

// The leaf kernel's message telling that its renderer data changed.
constexpr uint32_t kKernelRendererDataChanged = 102;

using ShaderClass = kglFastMesh<const kglShaderInfo*>;

// One application's inputs, passed by reference through the whole tree walk: the renderer id, the
// two texts every filled record takes, the caller's flags, and an array of CLASS_COUNT shader
// lists indexed by the renderer's class answer.
struct Application {
    int32_t rendererId;
    const char16_t* name;
    const char16_t* second;
    uint32_t flags;
    const ShaderClass* classes;
};

// Gets the list's record for this renderer, matched by rendererId; when there is none, the list
// grows by one and the new record is given the id. The result is null only when Grow gives null.
kglLeaf_RendererData* RecordOf(kglSafeMesh<kglLeaf_RendererData>& list, int32_t rendererId)
{
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        if (list[i].rendererId == rendererId)
            return list.ItemPtr(i);
    }
    kglLeaf_RendererData* record = list.Grow(1);
    if (record)
        record->rendererId = rendererId;
    return record;
}

// With replace the record's old shaders are cleared first; without it the shaders are added after
// those already there. An empty list with replace therefore leaves the record with no shaders of
// its own.
void Fill(kglLeaf_RendererData& record, const Application& a, const ShaderClass& shaders, bool replace)
{
    record.materialName = a.name;
    record.libraryName = a.second;
    if (replace)
        record.shaders.Clear();
    for (const kglShaderInfo* shader : shaders)
        record.shaders.Add(*shader);
    // A record naming a library material takes that material's shaders, as a read one does.
    record.ResolveShader();
}

// 0 when a leaf's record could not be made; the update stops there.
int UpdateNode(kglNode* node, const Application& a)
{
    // A group is never filled itself; a failing child ends the walk, so the siblings after it keep
    // their old records.
    if (node->IsGroup()) {
        for (kglNode* child : static_cast<kglGroup*>(node)->children) {
            if (!UpdateNode(child, a))
                return 0;
        }
        return 1;
    }
    auto* leaf = static_cast<kglLeaf*>(node);
    // A leaf qualifies by its class and either shaders of that class or the forcing flag. For
    // example, with SHADERS_LEAVES_0 and no class-0 shaders, a class-0 leaf is still filled with
    // an empty list, which clears its shaders unless SHADERS_APPEND is set. Leaves of any other
    // class are skipped but count as success.
    const bool class0 = leaf->leafClass == 0 && (a.classes[CLASS_LEAF_0].GetCount() || (a.flags & SHADERS_LEAVES_0));
    const bool class1 = leaf->leafClass == 1 && (a.classes[CLASS_LEAF_1].GetCount() || (a.flags & SHADERS_LEAVES_1));
    if (!class0 && !class1)
        return 1;
    kglLeaf_RendererData* record = RecordOf(leaf->rendererData, a.rendererId);
    if (!record)
        return 0;
    Fill(*record, a, a.classes[class0 ? CLASS_LEAF_0 : CLASS_LEAF_1], !(a.flags & SHADERS_APPEND));
    // The kernel is told only after the record holds its new shaders.
    leaf->SendKernel(kKernelRendererDataChanged, a.rendererId);
    return 1;
}

}  // namespace

int AppApplyShaders(kglApplication& app, const kglShaderList& shaders, const char16_t* name, const char16_t* second,
                    uint32_t flags, kglNode* node)
{
    const int32_t rendererId = app.CurrentRendererId();
    ShaderClass classes[CLASS_COUNT];
    for (const kglShaderInfo* shader : shaders.infos) {
        const intptr_t shaderClass =
            kglRendererDispatch(rendererId, kRendererMsgShaderClass, shader->id, kglMsgArg(shader->name.GetBuffer()));
        if (shaderClass >= 0 && shaderClass < CLASS_COUNT)
            classes[shaderClass].Append(shader);
    }
    // Null texts become empty strings, so Fill never stores a null.
    const Application a{rendererId, name ? name : u"", second ? second : u"", flags, classes};
    const bool objectShaders = classes[CLASS_LEAF_0].GetCount() || classes[CLASS_LEAF_1].GetCount();
    // The leaf flags alone start the leaf walk only when no "rndi" shaders came: SHADERS_LEAVES_0
    // together with one rndi shader updates the world but no leaf.
    if (objectShaders || ((flags & (SHADERS_LEAVES_0 | SHADERS_LEAVES_1)) && !classes[CLASS_WORLD_I].GetCount())) {
        if (node) {
            UpdateNode(node, a);
        } else {
            // A failing selected node stops the walk over the rest of the selection, but the
            // world's lists below are still updated and the result can still be 1.
            for (kglNode* selected : app.selection) {
                if (!UpdateNode(selected, a))
                    break;
            }
        }
    }
    if (!app.world)
        return 1;
    kglWorld& world = *app.world;
    const struct { int shaderClass; uint32_t flag; kglSafeMesh<kglLeaf_RendererData>& list; } worldLists[] = {
        {CLASS_WORLD_I, SHADERS_WORLD_I, world.rndi}, {CLASS_WORLD_P, SHADERS_WORLD_P, world.rndp},
        {CLASS_WORLD_O, SHADERS_WORLD_O, world.rndo}, {CLASS_WORLD_G, SHADERS_WORLD_G, world.rndg},
    };
    for (const auto& w : worldLists) {
        // A world list is touched only when it has shaders of its class or its flag forces it.
        if (!classes[w.shaderClass].GetCount() && !(flags & w.flag))
            continue;
        kglLeaf_RendererData* record = RecordOf(w.list, rendererId);
        if (!record)
            return 0;
        // When object shaders were also applied, world records keep their shaders and gain the new
        // ones even without SHADERS_APPEND.
        Fill(*record, a, classes[w.shaderClass], !(flags & SHADERS_APPEND) && !objectShaders);
    }
    return 1;
}
