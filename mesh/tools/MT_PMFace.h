// The face edit tool: the faces of the current polygon mesh as pickable points at their
// centroids, their selection kept in the mesh, buttons that select, flip, unify, delete, collapse,
// extrude, split and detach them, and a live move of the selected faces along their normals and
// within their planes.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/kglMeshElementEdit.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

struct MTHotSpot;

class MT_PMFace final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 100;
    enum {
        FACES, SELECT_ALL, SHOW_NORMALS, FLIP, UNUSED, UNIFY, REMOVE, COLLAPSE, OFFSET, INSET, TOGETHER,
        EXTRUDE, DETACH, SPLIT_TYPE, SPLIT, PARAM_COUNT
    };

    MT_PMFace();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    int32_t showNormals = 0;
    int32_t together = 1;
    double offset = 0.0;
    double inset = 0.0;
    int32_t splitType[4] = {1, 0, 0, 0};
    kglMeshElementEdit edit;
    // The move of the selected faces, taken when the offset or inset first changes: their
    // vertices, the vertices' positions then, their normal directions and inset directions.
    kglFastMesh<kglLKLD_PM_WVert*> moveVerts;
    kglFastMesh<kglVector4> moveStarts;
    kglFastMesh<kglVector4> moveNormals;
    kglFastMesh<kglVector4> moveInsets;
    // What each step of the move puts out of date, for the mesh's kernel.
    kglPMMoveSpread moveSpread;

private:
    ~MT_PMFace();
    intptr_t Attach(kglModelingServer* attachServer, kglNode* given);
    void End();
    // The edited mesh while it is still the one the tool started on, else null with the mesh and
    // the move let go: a new mesh in its place (an undo, a load) holds none of the move's records.
    kglLKLD_PolyMesh* Mesh();
    intptr_t Changed(uint32_t message, int index);
    bool BeginMove(kglLKLD_PolyMesh& mesh);
    void ClearMove();
    void Move();
    void Extrude(kglLKLD_PolyMesh& mesh);
    bool Detach(kglLKLD_PolyMesh& mesh);
    intptr_t Select(uint32_t message);
    // The face at the place in the face ring, when the tool offers it.
    kglLKLD_PM_WFace* FaceAt(int64_t place);
    void Draw(intptr_t flags);
    void DrawHotFace(const MTHotSpot* spot);

    uint64_t meshSerial = 0;
    // The offset and inset the vertices were last moved by.
    double movedOffset = 0.0;
    double movedInset = 0.0;
    const char16_t* normalsText[1] = {};
    int32_t normalsState[1] = {1};
    const char16_t* togetherText[1] = {};
    int32_t togetherState[1] = {1};
    const char16_t* splitTexts[4] = {};
    int32_t splitStates[4] = {1, 1, 1, 1};
};
