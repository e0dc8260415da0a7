// The split polygon tool: a chain of clicks on edges of the current polygon mesh, each splitting
// its edge (or taking the end vertex near an end) and, from the second on, cutting the face the
// click shares with the previous one, in place.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_PM_WEdge;
class kglLKLD_PM_WFace;
class kglLKLD_PM_WVert;
struct kglStream;

class MT_PMSplitPoly final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 107;
    enum Param { EDGES, CLICK, NEW_CHAIN, PARAM_COUNT };
    // Within this fraction of an edge's length from an end a click takes the end vertex.
    static constexpr double kEndZone = 0.01;

    MT_PMSplitPoly();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglMeshEditTarget target;
    kglVector4 click{0, 0, 0, 1};
    // The edge clicked last.
    kglLKLD_PM_WEdge* current = nullptr;
    // The edges that may be clicked next, picked by their place here; an edge may repeat.
    kglFastMesh<kglLKLD_PM_WEdge*> candidates;
    // The chain: the edge clicked before the current one; the edge the last click cut (the
    // clicked edge after the first click, null after a click on a vertex); the chain's first
    // edge and the piece its split made; the vertex the last click reached and the first one.
    kglLKLD_PM_WEdge* previous = nullptr;
    kglLKLD_PM_WEdge* previousCut = nullptr;
    kglLKLD_PM_WEdge* firstEdge = nullptr;
    kglLKLD_PM_WEdge* firstPiece = nullptr;
    kglLKLD_PM_WVert* previousVert = nullptr;
    kglLKLD_PM_WVert* firstVert = nullptr;

private:
    ~MT_PMSplitPoly() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    void End();
    // Clears the chain and offers every edge.
    void NewChain();
    // Offers every edge that has a face: a dangling edge has no face to cut.
    void OfferAll();
    intptr_t Clicked(intptr_t point);
    intptr_t Changed(intptr_t index, intptr_t isClick);
    // Extends the chain by the click on the current edge at parameter t.
    void Extend(double t);
    // The face of this click's cut, for a click that is not the chain's first.
    kglLKLD_PM_WFace* FaceToCut() const;
    void OfferAroundVertex(kglLKLD_PM_WVert* vert);
    void OfferAfterSplit(kglLKLD_PM_WFace* chosen, kglLKLD_PM_WEdge* cut, kglLKLD_PM_WEdge* piece);
    intptr_t HandlePoint(intptr_t hit, intptr_t out) const;
    // The chain's references as ring indices, and back against the mesh edited now.
    intptr_t SaveChain(kglStream* stream);
    intptr_t LoadChain(kglStream* stream);
    void Draw();

    kglModelingServer* server = nullptr;
    // Set by a click on an offered edge until the change it sends.
    bool clickPending = false;
};
