// The rotate tool's identity, parameters, attach and parameter changes.
#include "tools/transform/MT_Rotate.h"

#include <cmath>

#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglNode.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformDrag.h"

// Static, so every rotate tool shares these selections.
int32_t MT_Rotate::pivotChoice[4] = {0, 1, 0, 0};
int32_t MT_Rotate::axisChoice[5] = {0, 0, 0, 1, 0};
int32_t MT_Rotate::frameChoice[5] = {1, 0, 0, 0, 0};
int32_t MT_Rotate::axesChoice[2] = {1, 0};

namespace {

// Below this a typed axis choice leaves the selection where it is.
constexpr double kLeastAngle = 0.0001;

}  // namespace

// The transform base gets the pivot, frame and axes choices, the frame states, the parameter array
// and the indices of the pivot, frame and reference parameters.
MT_Rotate::MT_Rotate()
    : kglTransformTool({pivotChoice, frameChoice, axesChoice, frameStates, params, PIVOT, FRAME, REFERENCE})
{
    kglLoadTextIds(pivotTexts, {9513, 9514, 9515, 9516});
    kglLoadTextIds(axisTexts, {15327, 15328, 15329, 15330, 15331});
    kglLoadTextIds(frameTexts, {9503, 9504, 9505, 9528, 9506});
    kglLoadTextIds(axesTexts, {9511, 9512});

    kglSetDoubleParam(params[ANGLE], 16608, 0, &angle, 1.0, 5.0);
    // Typed angles are held to a full turn either way; AcceptTyped clamps 400 to 360.
    kglSetBounds(params[ANGLE], true, -360, true, 360);
    kglSetChoiceParam(params[PIVOT_MODE], 16609, pivotChoice, pivotTexts, pivotStates, 4);
    kglSetPointParam(params[PIVOT], 16610, kglFramePointFlag, &pivot);
    kglSetChoiceParam(params[AXIS_CHOICE], 16611, axisChoice, axisTexts, axisStates, 5);
    // The custom axis stays disabled until the custom choice is selected, in FollowAxisChoice or
    // by picking the custom ring.
    kglSetPointParam(params[AXIS], 16612, kglFramePointFlag | MTP_FLAG_DISABLED, &axis);
    kglSetChoiceParam(params[FRAME], 16613, frameChoice, frameTexts, frameStates, 5);
    // No filter and no value: the reference object starts empty.
    kglSetObjectParam(params[REFERENCE], 16614, 0, nullptr);
    params[REFERENCE].filterCount = 0;
    params[REFERENCE].value = nullptr;
    kglSetChoiceParam(params[AXES_ONLY], 16617, axesChoice, axesTexts, axesStates, 2);
    // One hidden point parameter per handle index from FIRST_HANDLE_PARAM to 12, with consecutive
    // text ids, all bound to handlePoint.
    for (int i = FIRST_HANDLE_PARAM; i < PARAM_COUNT; i++)
        kglSetPointParam(params[i], 17840 + uint32_t(i - FIRST_HANDLE_PARAM), MTP_FLAG_HIDDEN, &handlePoint);
}

intptr_t MT_Rotate::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    // Worked out before the common handling runs, against the reference object as it stands on
    // arrival.
    const bool referenceDeleted = message == MT_MSG_INPUT_DELETED && a && reinterpret_cast<kglNode*>(a) == ReferenceObject();
    bool handled = false;
    // Messages the transform base handles are answered there and skip the switch.
    intptr_t answer = CommonMessage(message, a, b, handled);
    if (handled)
        return answer;
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16618));
        case MT_MSG_ATTACH: return AttachRotate(reinterpret_cast<kglModelingServer*>(a), b);
        case MT_MSG_END: return End();
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // Live and final changes both go to Changed with the parameter index in a; index -1 runs
        // every index-dependent step.
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Rotate));
        case MT_MSG_GET_POINT: return HandlePoint(reinterpret_cast<const void*>(a), reinterpret_cast<kglVector4*>(b), PARAM_COUNT);
        case MT_MSG_INPUT_DELETED:
            // Losing the reference object recomputes the pivot through the REFERENCE branch of
            // Changed.
            if (referenceDeleted)
                MessageProc(MT_MSG_CHANGED, REFERENCE, 0);
            return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoTransfRotate"));
    }
    return DefaultProc(message, a, b);
}

void MT_Rotate::ResetChoices()
{
    kglWorld* world = server->GetWorld();
    kglSelectChoiceOption(pivotChoice, 4, PIVOT_BOX_CENTRE);
    kglSelectChoiceOption(axisChoice, 5, AXIS_VIEW);
    // The frame defaults to the object frame when the world uses a local frame.
    kglSelectChoiceOption(frameChoice, 5, world && world->localFrame ? FRAME_OBJECT : FRAME_WORLD);
    kglSelectChoiceOption(axesChoice, 2, AXES_MOVE_OBJECTS);
    params[AXES_ONLY].flags = 0;
    axis = goodAxis = {1, 0, 0, 1};
}

intptr_t MT_Rotate::AttachRotate(kglModelingServer* given, intptr_t second)
{
    // Drag state and angle reset before Attach; the good pivot and axis are then taken from what
    // Attach left.
    hot = 0;
    lastPicked = kglHandleNone;
    pivot = dragStart = dragCurrent = worldPivot = {0, 0, 0, 1};
    angle = goodAngle = 0;
    const intptr_t answer = Attach(given, second);
    goodPivot = pivot;
    goodAxis = axis;
    // Remembered so Apply can tell when the axes-only option has just been switched off.
    axesApplied = kglChoiceOption(axesChoice, 2);
    return answer;
}

kglVector4 MT_Rotate::FirstObjectOrigin() const
{
    kglMatrix44 frame;
    // The parent's global matrix with the first object's local matrix premultiplied on; its
    // translation row is the origin.
    if (kglNode* parent = firstObject ? firstObject->GetParent() : nullptr)
        parent->GetGlobalMatrix(&frame, 1);
    frame.PreMultiply(firstLocal);
    return {frame.m[12], frame.m[13], frame.m[14], 1};
}

kglVector4 MT_Rotate::InPlaneReference(const kglVector4& axis)
{
    // Axis Z gives Z x X = (0,1,0); axis X gives zero against X, so X x Y = (0,0,1) is used
    // instead.
    kglVector4 reference = kglVec3Cross(axis, {1, 0, 0, 1});
    if (kglLength3(reference) < 1e-7)
        reference = kglVec3Cross(axis, {0, 1, 0, 1});
    return kglUnitVector(reference);
}

kglVector4 MT_Rotate::AxisOfChoice(int32_t choice)
{
    switch (choice) {
        case AXIS_X: return {1, 0, 0, 1};
        // Y is negated, matching the Y ring the manipulator draws.
        case AXIS_Y: return {0, -1, 0, 1};
        case AXIS_Z: return {0, 0, 1, 1};
        case AXIS_VIEW: return kglViewDirectionInFrame(*this);
    }
    // AXIS_CUSTOM and any other value keep the current axis.
    return axis;
}

void MT_Rotate::FollowAxisChoice()
{
    const int32_t choice = kglChoiceOption(axisChoice, 5);
    axis = goodAxis = AxisOfChoice(choice);
    if (server)
        kglEnableToolParam(*server, this, params[AXIS], AXIS, choice == AXIS_CUSTOM);
}

bool MT_Rotate::AcceptTyped(int index)
{
    switch (index) {
        case ANGLE:
            if (!std::isfinite(angle)) {
                angle = goodAngle;
                return false;
            }
            // Clamped to [-360, 360] before it becomes the new good value.
            params[ANGLE].ClampDouble();
            goodAngle = angle;
            return true;
        case PIVOT:
            if (!kglIsFinitePoint(pivot)) {
                pivot = goodPivot;
                return false;
            }
            goodPivot = pivot;
            return true;
        case AXIS:
            if (!kglIsFinitePoint(axis)) {
                axis = goodAxis;
                return false;
            }
            goodAxis = axis;
            return true;
    }
    return true;
}

intptr_t MT_Rotate::Changed(uint32_t message, int index)
{
    // The rejected value has already been put back; refreshing shows it and nothing else runs.
    if (!AcceptTyped(index)) {
        server->RefreshParams(0, 0);
        return 0;
    }
    const int32_t axesOption = kglChoiceOption(axesChoice, 2);
    // Switching to axes-only on a final change moves the pivot to the first object's origin and
    // applies no rotation.
    if (index == AXES_ONLY && axesOption == AXES_ONLY && message == MT_MSG_CHANGED) {
        kglSelectChoiceOption(pivotChoice, 4, PIVOT_OBJECT_ORIGIN);
        worldPivot = FirstObjectOrigin();
        PivotToParam();
        goodPivot = pivot;
        server->RefreshParams(0, 0);
        return 0;
    }
    // A committed typed pivot switches the mode to keep that point; a live pivot change does
    // nothing yet.
    if (index == PIVOT) {
        if (message == MT_MSG_CHANGED) {
            kglSelectChoiceOption(pivotChoice, 4, PIVOT_KEEP);
            PivotFromParam();
            server->RefreshParams(0, 0);
        }
        return 0;
    }
    // A committed typed angle drops any ring drag and dims the rings, so ButtonDown ignores them
    // until the angle is edited live again.
    if (index == ANGLE && message == MT_MSG_CHANGED) {
        dragMode = kglHandleNone;
        dimmed = 1;
    } else if (index == ANGLE) {
        dimmed = 0;
        // The ring matching the axis choice: AXIS_Z (3) gives RING_X + 2 = RING_Z.
        dragMode = RING_X + kglChoiceOption(axisChoice, 5) - AXIS_X;
        if (dragMode == RING_VIEW)
            axis = goodAxis = AxisOfChoice(AXIS_VIEW);
    }
    if (index == AXIS_CHOICE || index == -1)
        FollowAxisChoice();
    // A live axis edit is normalised at once and the field refreshed.
    if (index == AXIS && message == MT_MSG_CHANGING) {
        axis = goodAxis = kglUnitVector(axis);
        server->RefreshParam(this, AXIS, 0);
    }
    if (index == PIVOT_MODE || index == FRAME || index == REFERENCE || index == -1)
        ComputePivot();
    // Angle edits always reapply; an axis choice change reapplies only when the angle exceeds
    // kLeastAngle.
    if (index == ANGLE || (index == AXIS_CHOICE && std::abs(angle) > kLeastAngle))
        Apply(message, false);
    // Recorded after Apply, so Apply compares against the option applied before this change.
    axesApplied = axesOption;
    return 0;
}
