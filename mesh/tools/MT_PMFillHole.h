// The fill-hole tool: shows the border edges of the current polygon mesh as pickable lines and
// closes the border loop of each edge picked with one new face, in place.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_PM_WEdge;

class MT_PMFillHole final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 123;

    MT_PMFillHole();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter param;
    kglMeshEditTarget target;
    // The border edges in ring order, listed again from the mesh before every use; the picks
    // name an edge by its place here.
    kglFastMesh<kglLKLD_PM_WEdge*> borders;
    // The border edge picked and not yet filled, -1 none.
    int32_t picked = -1;

private:
    ~MT_PMFillHole() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Pick();
    intptr_t Fill();
    bool Relist();
    void Draw();

    kglModelingServer* server = nullptr;
};
