// The instance tool: a history object that carries a copy of another object's geometry and
// copies it again whenever that object changes, while keeping a placement of its own.
#pragma once

#include <cstdint>

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglModelingServer;

class MT_Instance final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 273;
    static constexpr uint32_t kTranslateToolId = 10;
    enum { SOURCE, PARAM_COUNT };

    MT_Instance();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    // The source followed now; the input array is this one slot, so a change of the source
    // reaches the tool through the history.
    kglNode* current = nullptr;

private:
    ~MT_Instance();
    intptr_t Attach(kglModelingServer* attachServer, kglNode* given);
    intptr_t Update(int index, uint32_t message);
    // Takes the picked source as the one followed, refusing one that is built from this tool's
    // own result.
    void Follow(kglLeaf* picked);
    // The result leaf given a new kernel of the source's kind; false when none can be made.
    bool TakeKind(const kglLeaf& source);
    intptr_t InputDeleted(kglNode* node);

    kglModelingServer* server = nullptr;
};
