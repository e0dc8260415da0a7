// The extrusion tool's set-up: its parameter records and members as its message procedure
// works on them, and its release. The procedure itself comes with the extrusion's recompute;
// until then the tool answers only with its records and otherwise as every tool does.
#pragma once

#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_NurbsSurf;
class kglNode;

class MT_Extrusion final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 2;
    enum Param { CURVE, BASE, TIP, COUNT, ORDER, LENGTH, DIRECTION, START_CAP, START_CAP_DISTANCE, END_CAP,
                 END_CAP_DISTANCE, OPTIONS, DRAFT, BUTTON, PARAM_COUNT };

    MT_Extrusion();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglLKLD_NurbsSurf* data = nullptr;
    // Attach gives the values of the base, tip, direction, counts and length.
    int32_t order = 0;
    kglVector4 base, tip, direction, lastDirection;
    int32_t count = 0;
    double length = 0;
    kglNode* input = nullptr;
    // No cap, a flat cap or a pointed dome at either end.
    int32_t startCap[3] = {1, 0, 0};
    const char16_t* capTexts[3];
    int32_t capStates[3] = {1, 1, 1};
    double startCapDistance = 0;
    int32_t endCap[3] = {1, 0, 0};
    double endCapDistance = 0;
    // The second item extrudes with the draft.
    int32_t options[2] = {0, 0};
    const char16_t* optionTexts[2];
    int32_t optionStates[2] = {1, 1};
    double draft = 0;  // degrees
    int32_t planeFound = 0;
    int32_t reload = 0;

private:
    ~MT_Extrusion() = default;
};
