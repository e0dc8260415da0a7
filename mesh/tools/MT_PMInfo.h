// The polygon mesh information tool: the current mesh's counts, selected counts, border edges
// and box size as read-only parameters, and a switch that draws the border edges in red.
#pragma once

#include <cstdint>

#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_PolyMesh;
class kglModelingServer;

class MT_PMInfo final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 105;
    enum { VERTICES, EDGES, FACES, BORDERS, SHOW_BORDERS, SEL_VERTICES, SEL_EDGES, SEL_FACES, BOX, PARAM_COUNT };

    MT_PMInfo();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    int32_t showBorders = 0;
    int32_t borderCount = 0;
    kglVector4 boxSize{0, 0, 0, 0};

private:
    ~MT_PMInfo() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    void Draw();

    kglModelingServer* server = nullptr;
    kglLeaf* leaf = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;
    const char16_t* showText[1] = {};
    int32_t showState[1] = {1};
};
