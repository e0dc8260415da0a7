// The placement inspector: the position, rotation angles and uniform scale of one selected
// object as editable values, written back into the placement matrices of the nodes that carry
// that object's placement.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "tools/transform/kglTransformRecords.h"

class kglModelingServer;
class kglWorld;

class MT_Inspector final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 79;
    enum { OBJECT, POSITION, ROTATION, SCALE, PARAM_COUNT };

    MT_Inspector();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglVector4 position{0, 0, 0, 1};
    kglVector4 rotation{0, 0, 0, 1};  // degrees about X, Y and Z
    double scale = 1.0;

    kglNode* inspected = nullptr;
    kglSafeMesh<MatrixInfo> records;  // one per working node; the first gives the values shown

private:
    ~MT_Inspector() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Update(uint32_t message, int index);
    int CollectRecords();
    intptr_t Decompose();
    intptr_t Recompose(uint32_t message);
    kglWorld* World() const;

    kglModelingServer* server = nullptr;
};
