// The scale tool: scales the selected objects, or the selected control points, about the pivot
// by one factor on the enabled axes of the reference frame. Its manipulator has three arrows
// with cube heads, three plane squares with corner brackets and a ring for uniform scaling;
// the distance of the mouse from the pivot gives the factor, which can also be typed. Groups
// and objects of the history only ever scale uniformly, in their placement.
#pragma once

#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglTransformTool.h"

struct kglPickRay;

class MT_Scale final : public kglTransformTool {
public:
    static constexpr uint32_t kToolId = 12;
    enum Param { FACTOR, AXIS_SWITCHES, PIVOT_MODE, PIVOT, FRAME, REFERENCE, FIRST_HANDLE_PARAM, PARAM_COUNT = 13 };
    // Handle codes: the arrows, the plane squares (XY, YZ, XZ) and the uniform ring; the pivot
    // is its parameter's index.
    enum Handle { HANDLE_PIVOT = PIVOT, ARROW_X = 6, ARROW_Y, ARROW_Z, SQUARE_XY, SQUARE_YZ, SQUARE_XZ, RING };
    static constexpr double kLeastFactor = 0.001;

    MT_Scale();

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;

    // The selections of the axis switches and the choices, kept for the next run of the tool.
    static int32_t axisSwitches[3];
    static int32_t pivotChoice[4];
    static int32_t frameChoice[5];

    kglMTParameter params[PARAM_COUNT];
    double factor = 1.0;
    kglVector4 pivot{0, 0, 0, 1};  // frame coordinates
    kglVector4 dragStart{1, 0, 0, 1}, dragCurrent{1, 0, 0, 1};  // frame coordinates
    int32_t hot = 0;
    int32_t lastPicked = kglHandleNone;
    int32_t handleMask = 7;  // bit 0 X, 1 Y, 2 Z
    kglVector4 handleDirection{1, 0, 0, 1};  // an axis or a plane's normal, frame coordinates
    int32_t animation = 0;  // the world's animation mode at attach

    // Objects only, none edited through its control points (or animation mode): every handle
    // then scales uniformly.
    bool UniformOnly() const;
    // The factor of a drag: the current distance from the pivot over the start distance, each
    // at least the least factor.
    double DragFactor() const;
    // The axes the factor acts on: all three while an arrow or square is dragged, else the
    // switches, restricted to the first held key of X, Y, Z among them.
    int32_t Mask() const;

private:
    ~MT_Scale() override = default;
    void ResetChoices() override;
    void Attached() override;

    intptr_t AttachScale(kglModelingServer* server, intptr_t second);
    intptr_t Changed(uint32_t message, int index);
    bool AcceptTyped(int index);
    void WorkPlane(kglMatrix44* out);

    // The scale of the records by the factor (MT_MSG_CHANGING or MT_MSG_CHANGED).
    void Apply(uint32_t message);
    void SnapFactor();

    void Pick(intptr_t code) override;
    void ButtonDown(const kglPickRay& ray) override;
    void MouseMove(const kglPickRay& ray) override;
    void ButtonUp() override;
    bool PointUnderMouse(const kglPickRay& ray, kglVector4& point);

    void Draw(intptr_t useCache, intptr_t b) override;

    double goodFactor = 1.0;
    kglVector4 goodPivot{0, 0, 0, 1};
    int32_t switchStates[3] = {1, 1, 1};
    int32_t pivotStates[4] = {1, 1, 1, 1};
    int32_t frameStates[5] = {1, 1, 1, 0, 1};
    const char16_t* switchTexts[3];
    const char16_t* pivotTexts[4];
    const char16_t* frameTexts[5];
};
