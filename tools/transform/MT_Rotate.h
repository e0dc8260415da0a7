// The rotate tool: turns the selected objects, or the selected control points, about an axis
// through the pivot. Its manipulator is a ring per frame axis, one facing the viewer and one
// about a custom axis; dragging a ring turns about its axis and shows the swept angle, and the
// angle can also be typed.
#pragma once

#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglTransformTool.h"

struct kglPickRay;

class MT_Rotate final : public kglTransformTool {
public:
    static constexpr uint32_t kToolId = 11;
    enum Param {
        ANGLE,
        PIVOT_MODE,
        PIVOT,
        AXIS_CHOICE,
        AXIS,
        FRAME,
        REFERENCE,
        AXES_ONLY,
        FIRST_HANDLE_PARAM,
        PARAM_COUNT = 13
    };
    // Handle codes: the pivot and the custom axis' tip are their parameters' indices.
    enum Handle { HANDLE_PIVOT = PIVOT, HANDLE_AXIS_TIP = AXIS, RING_X = 8, RING_Y, RING_Z, RING_VIEW, RING_CUSTOM };
    enum AxisChoice { AXIS_X = 1, AXIS_Y, AXIS_Z, AXIS_VIEW, AXIS_CUSTOM };

    MT_Rotate();

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;

    // The choices' selections, kept for the next run of the tool.
    static int32_t pivotChoice[4];
    static int32_t axisChoice[5];
    static int32_t frameChoice[5];
    static int32_t axesChoice[2];

    kglMTParameter params[PARAM_COUNT];
    double angle = 0;                  // degrees
    kglVector4 pivot{0, 0, 0, 1};      // frame coordinates
    kglVector4 axis{1, 0, 0, 1};       // frame coordinates
    kglVector4 dragStart{0, 0, 0, 1};  // on the rotation plane, frame coordinates
    kglVector4 dragCurrent{0, 0, 0, 1};
    int32_t hot = 0;
    int32_t lastPicked = kglHandleNone;

    // The axis a choice stands for: X, -Y, Z, the view direction, or the custom axis as it is.
    kglVector4 AxisOfChoice(int32_t choice);
    // The direction of angle 0 in the plane across an axis: axis x X, or axis x Y when that is
    // too short.
    static kglVector4 InPlaneReference(const kglVector4& axis);
    // The angle from the drag start to the current point about the axis, in [0, 360).
    double DragAngle() const;

private:
    ~MT_Rotate() override = default;
    void ResetChoices() override;

    intptr_t AttachRotate(kglModelingServer* server, intptr_t second);
    intptr_t Changed(uint32_t message, int index);
    // False, with the value put back, when a typed value is not a finite number.
    bool AcceptTyped(int index);
    void FollowAxisChoice();
    // The origin of the first object's start frame, world coordinates.
    kglVector4 FirstObjectOrigin() const;

    // The rotation of the records by the angle (MT_MSG_CHANGING or MT_MSG_CHANGED).
    void Apply(uint32_t message, bool snap);
    kglMatrix44 WorldRotation();

    void Pick(intptr_t code) override;
    void ButtonDown(const kglPickRay& ray) override;
    void MouseMove(const kglPickRay& ray) override;
    void ButtonUp() override;

    void Draw(intptr_t useCache, intptr_t b) override;
    void DrawRings(kglLorix& display, const kglManipulatorView& view, double s);

    int32_t axesApplied = AXES_MOVE_OBJECTS;  // the axes-only option applied last
    double goodAngle = 0;
    kglVector4 goodPivot{0, 0, 0, 1}, goodAxis{1, 0, 0, 1};
    int32_t pivotStates[4] = {1, 1, 1, 1};
    int32_t axisStates[5] = {1, 1, 1, 1, 1};
    int32_t frameStates[5] = {1, 1, 1, 0, 1};
    int32_t axesStates[2] = {1, 1};
    const char16_t* pivotTexts[4];
    const char16_t* axisTexts[5];
    const char16_t* frameTexts[5];
    const char16_t* axesTexts[2];
};
