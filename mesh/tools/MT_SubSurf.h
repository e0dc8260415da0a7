// The subdivision tools: MT_SubSurf keeps a subdivided copy of a picked polygon mesh in the
// history, with crease weights set on the edges of a free input; MT_SubSurf1 subdivides the
// selected faces of the current polygon mesh in place, listing either the edges between them
// (for creasing) or the faces (for selection).
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "mesh/tools/kglMeshElementEdit.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeafFilter.h"

class kglLKLD_PM_WEdge;
class kglLKLD_PM_WFace;

class MT_SubSurf final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 118;
    enum { INPUT, SMOOTH, LEVEL, CREASE, EDGES, PARAM_COUNT };

    MT_SubSurf();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    int32_t smooth = 0;
    int32_t level = 1;
    double crease = 0.0;
    kglPMItems<kglLKLD_PM_WEdge> edges;

private:
    ~MT_SubSurf();
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Changed(int index);
    // The input when it is a polygon-mesh leaf made by no tool, else null.
    kglLKLD_PolyMesh* FreeMesh() const;
    // Lists the free input's edges again; empties the list for any other input.
    void Relist();
    void Draw();

    kglModelingServer* server = nullptr;
    kglNode* input = nullptr;
    const char16_t* smoothText[1] = {};
    int32_t smoothState[1] = {1};
    kglLeafFilter meshOnly = {0, 8, 0};
};

class MT_SubSurf1 final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 149;
    enum { APPLY, MODE, SMOOTH, LEVEL, CREASE, EDGES, FACES, PARAM_COUNT };

    MT_SubSurf1();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }
    // The mesh's edge-drawing hook while the tool runs: the listed edges are left to the tool's
    // feedback in wireframe while the page shows the tool.
    static int EdgeDrawHook(void* tool, int drawMode, void* edge);

    kglMTParameter params[PARAM_COUNT];
    int32_t mode[2] = {0, 1};  // edges, faces
    int32_t smooth = 0;
    int32_t level = 1;
    double crease = 0.0;
    kglPMItems<kglLKLD_PM_WEdge> edges;
    kglPMItems<kglLKLD_PM_WFace> faces;
    kglMeshEditTarget target;

private:
    ~MT_SubSurf1() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Changed(int index);
    bool FaceMode() const { return mode[1] != 0; }
    // Lists the edges between two selected faces and every face again, marking the listed edges'
    // tags, and sets the mesh's selection mode and hooks for the current mode.
    void Relist();
    void Draw();
    void End();

    kglModelingServer* server = nullptr;
    const char16_t* modeTexts[2] = {};
    int32_t modeStates[2] = {1, 1};
    const char16_t* smoothText[1] = {};
    int32_t smoothState[1] = {1};
};
