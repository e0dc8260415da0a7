// The scale tool's identity, parameters, attach and parameter changes.
#include "tools/transform/MT_Scale.h"

#include <cmath>

#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformDrag.h"

// Static, so every instance and every later run of the tool share the same axis switches.
// ResetChoices sets all three back to 1, and Mask reads them.
int32_t MT_Scale::axisSwitches[3] = {1, 1, 1};
// The entry set to 1 marks the selected pivot option. kglSelectChoiceOption rewrites it, and the
// array is static, so the choice carries over between runs.
int32_t MT_Scale::pivotChoice[4] = {0, 1, 0, 0};
// The entry set to 1 marks the selected frame option. WorkPlane reads it to enable REFERENCE only
// when FRAME_REFERENCE is selected.
int32_t MT_Scale::frameChoice[5] = {1, 0, 0, 0, 0};

namespace {

// The scale tool has no axes-only choice: its nodes always move with their geometry.
int32_t objectsMove[2] = {1, 0};

// Upper value passed to kglSetBounds for the factor. It is passed with a false flag, while the
// lower bound kLeastFactor is passed with true.
constexpr double kScaleSliderTop = 10;

}  // namespace

// The base class gets the choice arrays, frameStates, params and the PIVOT, FRAME and REFERENCE
// indices, so the shared transform code works on these same arrays. Each parameter is bound by
// pointer to a member (factor, pivot, handlePoint), so an edited value lands directly in that
// member.
MT_Scale::MT_Scale()
    : kglTransformTool({pivotChoice, frameChoice, objectsMove, frameStates, params, PIVOT, FRAME, REFERENCE})
{
    kglLoadTextIds(switchTexts, {15327, 15328, 15329});
    kglLoadTextIds(pivotTexts, {9513, 9514, 9515, 9516});
    kglLoadTextIds(frameTexts, {9503, 9504, 9505, 9528, 9506});

    kglSetDoubleParam(params[FACTOR], 16619, 0, &factor, 0.1, 1.0);
    kglSetBounds(params[FACTOR], true, kLeastFactor, false, kScaleSliderTop);
    kglSetFlagsParam(params[AXIS_SWITCHES], 16601, axisSwitches, switchTexts, switchStates, 3);
    kglSetChoiceParam(params[PIVOT_MODE], 16620, pivotChoice, pivotTexts, pivotStates, 4);
    kglSetPointParam(params[PIVOT], 16621, kglFramePointFlag, &pivot);
    kglSetChoiceParam(params[FRAME], 16622, frameChoice, frameTexts, frameStates, 5);
    // The reference parameter starts with no filters and no object, and both are set explicitly
    // after kglSetObjectParam.
    kglSetObjectParam(params[REFERENCE], 16623, 0, nullptr);
    params[REFERENCE].filterCount = 0;
    params[REFERENCE].value = nullptr;
    // Indices 6 to 12 equal the handle codes ARROW_X to RING, so each of the seven handles owns a
    // hidden parameter slot with the same number. All of them point at handlePoint and use
    // consecutive text ids starting at 17845.
    for (int i = FIRST_HANDLE_PARAM; i < PARAM_COUNT; i++)
        kglSetPointParam(params[i], 17845 + uint32_t(i - FIRST_HANDLE_PARAM), MTP_FLAG_HIDDEN, &handlePoint);
}

intptr_t MT_Scale::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    if (message == MT_MSG_WORK_PLANE) {
        WorkPlane(reinterpret_cast<kglMatrix44*>(a));
        return 1;
    }
    // Computed before CommonMessage runs, so the comparison uses the reference as it stood when
    // the deletion message arrived.
    const bool referenceDeleted = message == MT_MSG_INPUT_DELETED && a && reinterpret_cast<kglNode*>(a) == ReferenceObject();
    bool handled = false;
    // When CommonMessage reports the message as handled, its answer wins and the switch below is
    // skipped.
    intptr_t answer = CommonMessage(message, a, b, handled);
    if (handled)
        return answer;
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16626));
        case MT_MSG_ATTACH: return AttachScale(reinterpret_cast<kglModelingServer*>(a), b);
        case MT_MSG_END: return End();
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // Both messages go to Changed with the parameter index in a. Changed switches the pivot
        // mode only on MT_MSG_CHANGED.
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Scale));
        case MT_MSG_GET_POINT: return HandlePoint(reinterpret_cast<const void*>(a), reinterpret_cast<kglVector4*>(b), PARAM_COUNT);
        case MT_MSG_INPUT_DELETED:
            // Losing the reference is replayed as a committed FRAME change. That re-derives the
            // pivot parameter and applies the scale again, and the deletion itself still answers
            // 0.
            if (referenceDeleted)
                MessageProc(MT_MSG_CHANGED, FRAME, 0);
            return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoTransfScale"));
    }
    return DefaultProc(message, a, b);
}

// Fills out only when it is non-null. REFERENCE is enabled only while the frame choice is
// FRAME_REFERENCE.
void MT_Scale::WorkPlane(kglMatrix44* out)
{
    if (out)
        ReferenceFrame(*out);
    if (server)
        kglEnableToolParam(*server, this, params[REFERENCE], REFERENCE,
                           kglChoiceOption(frameChoice, 5) == FRAME_REFERENCE);
}

// Expects server to be set. The frame resets to the object frame when the world has localFrame and
// to the world frame otherwise.
void MT_Scale::ResetChoices()
{
    kglWorld* world = server->GetWorld();
    kglSelectChoiceOption(pivotChoice, 4, PIVOT_BOX_CENTRE);
    kglSelectChoiceOption(frameChoice, 5, world && world->localFrame ? FRAME_OBJECT : FRAME_WORLD);
    for (int i = 0; i < 3; i++)
        axisSwitches[i] = switchStates[i] = 1;
}

// Drag state, pivot and factor go back to identity values before Attach. goodPivot is copied after
// Attach, so a rejected typed pivot falls back to the pivot that Attach left.
intptr_t MT_Scale::AttachScale(kglModelingServer* given, intptr_t second)
{
    hot = 0;
    lastPicked = kglHandleNone;
    handleMask = 7;
    dragStart = dragCurrent = {1, 0, 0, 1};
    pivot = {0, 0, 0, 1};
    factor = goodFactor = 1.0;
    kglWorld* world = given ? given->GetWorld() : nullptr;
    animation = world && world->GetAnimationMode();
    const intptr_t answer = Attach(given, second);
    goodPivot = pivot;
    return answer;
}

// Point mode never forces uniform scaling, and animation mode always does. Otherwise any moved
// record carrying control points allows per-axis scaling; an empty mshMoved gives true.
bool MT_Scale::UniformOnly() const
{
    if (pointMode)
        return false;
    if (animation)
        return true;
    for (const MatrixInfo& record : mshMoved)
        if (record.mshpPoints.GetCount())
            return false;
    return true;
}

// When every handle scales uniformly, the axis switches are hidden and disabled and their state is
// off; otherwise both flags are cleared.
void MT_Scale::Attached()
{
    const bool uniform = UniformOnly();
    const uint32_t hiddenAndDisabled = MTP_FLAG_HIDDEN | MTP_FLAG_DISABLED;
    kglMTParameter& switches = params[AXIS_SWITCHES];
    switches.flags = uniform ? switches.flags | hiddenAndDisabled : switches.flags & ~hiddenAndDisabled;
    server->SetParamState(this, AXIS_SWITCHES, !uniform);
    server->UpdateParamLayout(this);
}

// A typed value that is not finite is rolled back to the last good value and refused. For example,
// NaN in FACTOR restores goodFactor. Indices other than FACTOR and PIVOT are always accepted.
bool MT_Scale::AcceptTyped(int index)
{
    switch (index) {
        case FACTOR:
            if (!std::isfinite(factor)) {
                factor = goodFactor;
                return false;
            }
            goodFactor = factor;
            return true;
        case PIVOT:
            if (!kglIsFinitePoint(pivot)) {
                pivot = goodPivot;
                return false;
            }
            goodPivot = pivot;
            return true;
    }
    return true;
}

// A typed pivot switches the mode to PIVOT_KEEP on commit and returns without scaling. A FACTOR
// change sets dimmed, which makes ButtonDown ignore drags. Only FACTOR, FRAME, REFERENCE and -1
// reach Apply; -1 also recomputes the pivot, and AXIS_SWITCHES alone only refreshes the pivot and
// the parameters.
intptr_t MT_Scale::Changed(uint32_t message, int index)
{
    if (!AcceptTyped(index)) {
        server->RefreshParams(0, 0);
        return 0;
    }
    if (index == PIVOT) {
        if (message == MT_MSG_CHANGED) {
            kglSelectChoiceOption(pivotChoice, 4, PIVOT_KEEP);
            PivotFromParam();
            server->RefreshParam(this, PIVOT_MODE, 0);
        }
        return 0;
    }
    if (index == FACTOR)
        dimmed = 1;
    // A new frame keeps the pivot where it is in space; the parameter follows it.
    if (index != FRAME && index != REFERENCE)
        PivotFromParam();
    if (index == PIVOT_MODE || index == -1)
        ComputePivot();
    PivotToParam();
    goodPivot = pivot;
    server->RefreshParams(0, 0);
    if (index == FACTOR || index == FRAME || index == REFERENCE || index == -1)
        Apply(message);
    return 0;
}
