// The edge edit tool: the current polygon mesh's edges as pickable lines, drawn by the tool in
// place of the mesh while it runs, their selection kept in the mesh, and buttons that select,
// mark smooth or sharp, delete faces, zip, merge flat faces, split and turn the selected edges.
#pragma once

#include <cstdint>

#include "mesh/tools/kglMeshElementEdit.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_PM_WEdge;
struct MTHotSpot;

class MT_PMEdge final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 98;
    enum {
        EDGES, SELECT_ALL, SELECT_BORDER, SMOOTH, SHARP, SMOOTHNESS, SMOOTH_ANGLE, MESH_OPTION, DELETE_FACES,
        ZIP_DISTANCE, ZIP_ANGLE, ZIP, MERGE_ANGLE, MERGE, UNUSED, JITTER, SPLIT, TURN, PARAM_COUNT
    };

    MT_PMEdge();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }
    // The mesh's edge-drawing hook while the tool runs: in wireframe the edges are left to the
    // tool's feedback while the page shows the tool.
    static int EdgeDrawHook(void* tool, int drawMode, void* edge);

    kglMTParameter params[PARAM_COUNT];
    kglMeshElementEdit edit;
    // The edges in ring order, listed again before every use; picks name an edge by its place.
    kglPMItems<kglLKLD_PM_WEdge> edges;
    double smoothAngle = 0.0;  // degrees
    double mergeAngle = 0.0;   // degrees
    double jitter = 0.0;
    double zipDistance = 0.01;
    double zipAngle = 3.0;  // degrees
    int32_t smoothness[2] = {1, 0};  // all smooth, by angle
    int32_t meshOption = 0;

private:
    ~MT_PMEdge();
    intptr_t Attach(kglModelingServer* attachServer, kglNode* given);
    intptr_t Changed(int32_t index);
    // Lists the mesh's edges again; false, with an empty list, without a mesh.
    bool Relist();
    intptr_t Select(uint32_t message);
    void MakeSharp();
    void ChooseSmoothness();
    void DeleteFaces();
    void Draw(intptr_t flags);
    intptr_t Highlight(const MTHotSpot* spot);
    static intptr_t HandleText(const uint32_t* names, intptr_t count);
    void End();

    const char16_t* smoothnessTexts[2] = {};
    int32_t smoothnessStates[2] = {1, 1};
    const char16_t* meshOptionText[1] = {};
    int32_t meshOptionState[1] = {1};
};
