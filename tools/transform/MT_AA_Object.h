// Alignment to another object's placement: the selected objects take the target's origin and
// axes (the world's without a target), by moving, turning or both.
#pragma once

#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglFrameAlignTool.h"

class MT_AA_Object final : public kglFrameAlignTool {
public:
    static constexpr uint32_t kToolId = 116;
    enum Param { TARGET, APPLY, REFERENCE, PARAM_COUNT };

    MT_AA_Object();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglNode* Target() const { return static_cast<kglNode*>(params[TARGET].value); }

    kglMTParameter params[PARAM_COUNT];
    int32_t apply[2] = {0, 1};      // move, turn
    int32_t reference[2] = {0, 1};  // object origin, centre of the tight box

private:
    ~MT_AA_Object() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Changed(uint32_t message);

    const char16_t* applyTexts[2];
    const char16_t* referenceTexts[2];
    int32_t applyStates[2] = {1, 1};
};
