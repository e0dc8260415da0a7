// Alignment to a frame of three points: the user places an origin and two handles in the views
// (or types the handles as directions from the origin), and the selected objects are moved
// onto the origin and turned so that their x axis runs towards the first handle and their xy
// plane holds the second.
#pragma once

#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglFrameAlignTool.h"

class MT_AA_3Points final : public kglFrameAlignTool {
public:
    static constexpr uint32_t kToolId = 115;
    enum Param { ORIGIN, FIRST_DIRECTION, SECOND_DIRECTION, APPLY, FIRST_POINT, SECOND_POINT, REFERENCE, PARAM_COUNT };

    MT_AA_3Points();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    // Indexed by parameter: the origin, the two directions relative to it, and the two handles.
    kglVector4 points[SECOND_POINT + 1];
    int32_t apply[2] = {1, 1};      // move, turn
    int32_t reference[2] = {0, 1};  // object origin, centre of the tight box

private:
    ~MT_AA_3Points() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Changed(uint32_t message, int index);
    // The directions and handles kept in step after the parameter at index changed.
    void Synchronise(int index);
    void Draw();

    kglVector4 goodPoints[SECOND_POINT + 1];  // the last values typed that were numbers
    const char16_t* applyTexts[2];
    const char16_t* referenceTexts[2];
    int32_t applyStates[2] = {1, 1};
};
