// The face-to-face weld tool: two picked faces of the current polygon mesh with as many corners
// each are joined, the first face's corners moved onto the second's, both faces removed with
// the faces that then lie on top of each other, and the seam welded, in place.
#pragma once

#include <cstdint>
#include <map>

#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_PM_WFace;

class MT_PMFaceExtend final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 249;
    enum Param { FIRST, SECOND, PARAM_COUNT };
    // Faces whose centroids lie this close after the move are taken for one another.
    static constexpr double kCoincidence = 1e-6;

    MT_PMFaceExtend();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    // Whether the face may be picked now: a face of at least three corners, once the first face
    // is chosen another face with as many corners.
    bool Offered(kglLKLD_PM_WFace* face) const;

    kglMTParameter params[PARAM_COUNT];
    kglMeshEditTarget target;
    kglLKLD_PM_WFace* first = nullptr;
    kglLKLD_PM_WFace* second = nullptr;
    // The faces by their place in the face ring, the item names of their hot spots; built again
    // whenever the mesh is rebuilt.
    std::map<uint32_t, kglLKLD_PM_WFace*> faces;
    // Set after a weld, cleared by the next attach: no hot spot is drawn in between.
    static int32_t drawOff;

private:
    ~MT_PMFaceExtend() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    void End();
    void IndexFaces();
    intptr_t Picked();
    intptr_t Changed(intptr_t index);
    // The weld of the two faces; false, with the mesh as before, when a step fails.
    bool Weld();
    const char16_t* HotSpotText(const uint32_t* names, intptr_t count);
    void Draw();

    kglModelingServer* server = nullptr;
};
