// The layers the layer commands work on and what they do to them: their display states, deleting
// them with the objects on them, and new leaves going onto the current layer. A layer is marked
// (kglLayer::holdsSelection) while a selected leaf lies on it; the layer list marks the layers
// clicked in it the same way.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "scene/kglWorld.h"

class AppSelection;
class kglApplication;
class kglLayer;

// The marked layers in list order.
kglFastMesh<kglLayer*> AppMarkedLayers(kglWorld& world);

// The first layer of the world that is not listed; null when every one is.
kglLayer* AppFirstLayerNotIn(kglWorld& world, const kglFastMesh<kglLayer*>& layers);

// Gives every listed layer the state (0 shown, 1 hidden, 2 drawn but not pickable); a state other
// than 0 that every one already has takes them back to 0. The number of layers changed.
int AppSetLayerStates(const kglFastMesh<kglLayer*>& layers, int32_t state);

// Clears the selection, deletes every node other than a group that lies on a listed layer, then
// the layers themselves; a leaf kept outside the tree (a view's camera) on one of them goes onto
// the current layer. The number of nodes deleted.
int AppDeleteLayers(AppSelection& selection, kglApplication& app, const kglFastMesh<kglLayer*>& layers);

// A leaf put into the watched world without a layer goes onto the current layer, as one put
// there inside a group does.
class AppLayerWatch final : public kglWorld_EventHandler {
public:
    ~AppLayerWatch();
    void Watch(kglWorld* world);
    intptr_t Proc(int32_t code, va_list args) override;

private:
    kglWorld* watched = nullptr;
};
