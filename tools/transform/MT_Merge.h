// The combine tool: one history result holding copies of every picked object of one kind, each
// where its source is, rebuilt whenever a source changes.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglModelingServer;

class MT_Merge final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 57;

    MT_Merge();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[1];
    // The picked objects, and the copy of them the history follows.
    kglFastMesh<kglNode*> objects, inputs;
    // The kind the result was last built as.
    int32_t outputKind = -1;

private:
    ~MT_Merge();
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t FollowUp(uint32_t message, int index);
    intptr_t Recompute(uint32_t message);
    void UpdateAcceptedKinds();
    void FollowObjects();
    void LeaveInputs();
    bool TakeOutputKind(int kind);
    intptr_t Insert(kglNode* node);
    intptr_t Remove();
    void InputDeleted(kglNode* node);

    kglModelingServer* server = nullptr;
};
