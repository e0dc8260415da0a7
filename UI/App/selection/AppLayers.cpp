// The layer commands' work on the world: the marked layers, their states, deleting them with what
// lies on them, and the current layer for leaves put into the world without one.
#include "UI/App/selection/AppLayers.h"

#include "UI/App/selection/AppSelection.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTreeWalker.h"

namespace {

// Null for a null node or a group.
kglLeaf* AsLeaf(kglNode* node) { return node && !node->IsGroup() ? static_cast<kglLeaf*>(node) : nullptr; }

bool Listed(const kglFastMesh<kglLayer*>& layers, kglLayer* layer) { return layers.IndexOf(layer, 0) >= 0; }

}  // namespace

kglFastMesh<kglLayer*> AppMarkedLayers(kglWorld& world)
{
    kglFastMesh<kglLayer*> marked;
    for (kglLayer* layer : world.layers) {
        if (layer->holdsSelection)
            marked.Append(layer);
    }
    return marked;
}

kglLayer* AppFirstLayerNotIn(kglWorld& world, const kglFastMesh<kglLayer*>& layers)
{
    for (kglLayer* layer : world.layers) {
        if (!Listed(layers, layer))
            return layer;
    }
    return nullptr;
}

// For state 0 allHaveIt starts false, so 0 is always applied; for {1,1} with state 1 both go to 0
// and 2 is returned, for {0,1} only the first changes and 1 is returned; an empty list changes
// nothing.
int AppSetLayerStates(const kglFastMesh<kglLayer*>& layers, int32_t state)
{
    bool allHaveIt = state != 0;
    for (const kglLayer* layer : layers)
        allHaveIt = allHaveIt && layer->hidden == state;
    const int32_t next = allHaveIt ? 0 : state;
    int changed = 0;
    for (kglLayer* layer : layers) {
        if (layer->hidden != next) {
            layer->hidden = next;
            changed++;
        }
    }
    return changed;
}

int AppDeleteLayers(AppSelection& selection, kglApplication& app, const kglFastMesh<kglLayer*>& layers)
{
    // The world is dereferenced unchecked, so app.world must be set.
    kglWorld& world = *app.world;
    // Clearing the current node first empties the selection before its nodes are deleted.
    selection.SetCurrentNode(nullptr, 0);
    kglFastMesh<kglNode*> nodes;
    for (kglLayer* layer : layers) {
        kglTreeWalker walk;
        walk.Start(world.root);
        // The whole tree is walked once per layer, and a node is listed once even when more layers
        // would list it.
        for (kglNode* node = walk.Current(); node; node = walk.Next()) {
            const kglLeaf* leaf = AsLeaf(node);
            if (leaf && leaf->layer == layer && nodes.IndexOf(node, 0) < 0)
                nodes.Append(node);
        }
    }
    const int deleted = int(nodes.GetCount());
    if (deleted)
        selection.DeleteNodes(nodes, 1);
    kglFastMesh<kglLayer*> removed;
    // Only layers the world actually removed are deleted; a listed layer it did not hold is left
    // alone.
    for (kglLayer* layer : layers) {
        if (world.RemoveLayerByPointer(layer) >= 0)
            removed.Append(layer);
    }
    // The world keeps a current layer among those left.
    for (kglLeaf* camera : app.cameras) {
        // Cameras are moved before the layers are freed, so none keeps a pointer to a deleted
        // layer.
        if (camera && Listed(removed, camera->layer))
            camera->layer = world.currentLayer;
    }
    for (kglLayer* layer : removed)
        delete layer;
    return deleted;
}

AppLayerWatch::~AppLayerWatch()
{
    Watch(nullptr);
}

// The handler leaves the old world before joining the new one, so it sits in at most one world;
// null only detaches, as the destructor does.
void AppLayerWatch::Watch(kglWorld* world)
{
    if (watched)
        watched->RemoveEventHandler(this);
    watched = world;
    if (watched)
        watched->AddEventHandler(this);
}

intptr_t AppLayerWatch::Proc(int32_t code, va_list args)
{
    // The walk covers the added node's whole subtree, and a leaf that already has a layer keeps
    // it.
    if (code != WORLD_EVENT_NODE_ADDED || !watched->currentLayer)
        return 0;
    kglTreeWalker walk;
    walk.Start(va_arg(args, kglNode*));
    for (kglNode* node = walk.Current(); node; node = walk.Next()) {
        if (kglLeaf* leaf = AsLeaf(node); leaf && !leaf->layer)
            leaf->layer = watched->currentLayer;
    }
    return 0;
}
