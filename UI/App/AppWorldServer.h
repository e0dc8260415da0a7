// What the document asks of the user interface: WorldServer selects the nodes a load collected,
// names the active view's camera and reads the render settings and the window background;
// UndoCallback_World keeps, beside the world in every undo snapshot, each view's camera, the
// current node and the current layer.
#pragma once

#include "core/kglFastMesh.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorldServer.h"

class kglNode;

class WorldServer : public kglWorldServer {
public:
    void Clear() override { nodes.SetCount(0, 0); }
    void CollectNode(kglNode* node) override { nodes.Append(node); }
    // 0 when nothing was collected, else what making the last node current answered.
    int SelectListed() override;
    kglNode* GetCurrentViewObject() override;
    kglRenderSettings* GetRenderSettings(kglRenderSettings* out) override;
    void GetBackgroundColours(uintptr_t deviceContext, kglVector4* top, kglVector4* bottom) override;

    kglFastMesh<kglNode*> nodes;
};

class UndoCallback_World : public kglUndoCallback {
public:
    int BeforeRead(kglStream* stream) override;
    // The view count, then per view its index in the view list and its camera's node id (0 for
    // none), then the current node's id and the current layer's index. A view is known by its
    // index: an address would mean nothing to a snapshot read by a later run.
    int AfterWrite(kglStream* stream) override;
    int AfterRead(kglStream* stream) override;
};
