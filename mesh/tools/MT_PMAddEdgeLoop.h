// The add-edge-loop tool: offers the edges between quadrilaterals of the current polygon mesh,
// and once one is picked inserts a loop of edges across its strip of quadrilaterals at the spot
// nearest the mouse ray, rebuilt from a copy of the mesh on every move.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglWorld.h"

class MT_PMAddEdgeLoop final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 268;

    // What the views pass with a move for a pick parameter: the mouse in pixels and the pick ray
    // in world coordinates.
    // One crossing of the loop: the edge split, the quadrilateral between this edge and the next
    // record's, and the split point.
    struct EdgeLoopData {
        kglLKLD_PM_WEdge* edge;
        kglLKLD_PM_WFace* face;
        kglVector4 point;
    };

    MT_PMAddEdgeLoop();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter param;
    int32_t paramCount = 1;
    // The object edited in place; both null again once the leaf leaves the document.
    kglLeaf* leaf = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;
    // The picked start edge, in the working copy; null until picked.
    kglLKLD_PM_WEdge* startEdge = nullptr;
    kglVector4 loopPoint{0, 0, 0, 1};
    // The mesh as the tool found it, start edge marked, on a leaf that never joins the scene.
    kglLKLD_PolyMesh* workingCopy = nullptr;
    // The application's edit mode before the tool; -1 while none is saved.
    int32_t savedEditMode = -1;
    // The edges offered, in the working copy's ring order; picks name them by their place here.
    kglFastMesh<kglLKLD_PM_WEdge*> candidates;

private:
    ~MT_PMAddEdgeLoop();
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t End();
    intptr_t Pick();
    intptr_t Unpick();
    intptr_t Rebuild(uint32_t message, const kglPickRay* ray);
    // The loop's records across the object's mesh from its start edge; closed tells whether the
    // last record is the start edge again.
    bool Walk(kglLKLD_PM_WEdge* start, double s, kglFastMesh<EdgeLoopData>& records, bool& closed);
    bool Insert(kglFastMesh<EdgeLoopData>& records, bool closed);
    // The error box, and the object back as it was before the tool; answers 0.
    intptr_t Fail();
    void DropLeaf();
    void Draw();

    // Tells the tool when its object leaves the document (deleted, a new document, an undo
    // step), so that it never reaches a freed leaf.
    class Watcher final : public kglWorld_EventHandler {
    public:
        explicit Watcher(MT_PMAddEdgeLoop& tool) : tool(tool) {}
        // Watches the world, or none with null.
        void Watch(kglWorld* watched);
        intptr_t Proc(int32_t code, va_list args) override;

    private:
        MT_PMAddEdgeLoop& tool;
        kglWorld* world = nullptr;
    };

    kglModelingServer* server = nullptr;
    kglLeaf* copyLeaf = nullptr;
    // The object's mesh before the tool, to go back to when a rebuild fails.
    kglLKLD_PolyMesh before;
    Watcher watcher{*this};
};
