// The point editor of several objects at once: the control points (or mesh vertices) of every
// selected leaf in one world-space point list that the parameter page and the views edit, with
// a selection mark per point kept in step with the objects' own marks. A moved point goes back
// into its object: written into a free leaf's control point, or kept as a per-point offset on a
// leaf a history tool made, so that it survives the tool's recomputation.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLeaf;
class kglLorix;
class kglModelingServer;
class kglNode;

class MT_MulObjPtEdit final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 81;
    // The point list, the two reset buttons and the pick target of the surfaces' net lines.
    enum { POINTS, RESET_SELECTED, RESET_ALL, NET_LINES, PARAM_COUNT };

    MT_MulObjPtEdit();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglFastMesh<kglLeaf*> objects;  // borrowed, in selection order
    // One past each object's last point in the point list: object j owns end[j-1] .. end[j]-1.
    kglFastMesh<uint32_t> ends;
    kglFastMesh<kglVector4> points;    // world coordinates; the value of POINTS
    kglFastMesh<unsigned char> marks;  // 1 selected, one per point
    // Per object, one record per control point of a leaf a history tool made; else empty.
    kglSafeMesh<kglFastMesh<kglPointOffset>> pointData;
    int32_t pointEditMode = 0;  // history objects take part
    // The current point in its object's coordinates when the page began to edit it.
    kglVector4 reference{0, 0, 0, 1};

    // The object owning a global point index and the index within it; false when none does.
    bool Owner(intptr_t global, uint32_t& object, uint32_t& local) const;

private:
    ~MT_MulObjPtEdit() = default;

    // Fills every list from the server's selection; 1, or 0 with all lists empty.
    intptr_t Gather();
    bool GatherLeaf(kglLeaf* leaf);
    void Clear();
    // A deleted object leaves the object list with its points, marks and offsets.
    void InputDeleted(kglNode* node);
    // The page wrote a new world position at the current index of the point list.
    intptr_t WriteBack(uint32_t message);
    // Button 1 zeroes the offsets of the selected points, button 2 every offset.
    intptr_t ResetOffsets(uint32_t message, bool selectedOnly);
    void PropagateAll(uint32_t message);
    intptr_t StoreReference();
    void Mark(uint32_t message);
    void MarkAll(unsigned char flag);
    void MarkRange(intptr_t otherEnd);
    // A click on a surface's net line selects or deselects the whole row or column.
    void ToggleNetLine();
    void Draw(intptr_t pass);
    void DrawSurfaceNets(kglLorix& display);

    kglModelingServer* server = nullptr;
};
