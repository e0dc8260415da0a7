// The vertex edit tool, the editing tool of polygon-mesh objects: the current mesh's vertices as
// pickable points and as its point list, their selection kept in the mesh, and buttons that
// select, delete the faces round, dissolve, weld and smooth the selected vertices in place.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "mesh/tools/kglMeshElementEdit.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_PM_WVert;
struct MTHotSpot;

class MT_PMVert final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 83;
    enum {
        POINTS, SELECT_ALL, SELECT_BORDER, DELETE_FACES, DISSOLVE, WELD_DISTANCE, WELD, NORMALS,
        FACTOR, COUNTER_FACTOR, ITERATIONS, KEEP_BORDER, SMOOTH, PARAM_COUNT
    };
    // More smoothing passes than this are taken as this many: a typed count must not hang the
    // program.
    static constexpr int32_t kMostIterations = 1000;

    MT_PMVert();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglMeshElementEdit edit;
    // The vertices in ring order, and the address of each one's position (x, y, z, then its
    // first flag word): the value of the point list. Both listed again before every use.
    kglPMItems<kglLKLD_PM_WVert> verts;
    kglFastMesh<kglVector4*> positions;
    double weldDistance = 0.01;
    double factor = 0.5;
    double counterFactor = 0.51;
    int32_t iterations = 1;
    int32_t normals = 0;
    int32_t keepBorder = 1;

private:
    ~MT_PMVert() = default;
    intptr_t Attach(kglModelingServer* attachServer, kglNode* given);
    intptr_t Changed(int32_t index);
    // Lists the mesh's vertices again; false, with empty lists, without a mesh.
    bool Relist();
    void DeleteFacesAround();
    void Dissolve();
    void Smooth();
    intptr_t GetPoint(intptr_t hit, intptr_t out);
    void Draw(intptr_t flags);
    void DrawNormals(kglLorix& d, kglWorld& world);
    intptr_t Highlight(const MTHotSpot* spot);
    void End();

    const char16_t* normalsText[1] = {};
    int32_t normalsState[1] = {1};
    const char16_t* keepBorderText[1] = {};
    int32_t keepBorderState[1] = {1};
};
