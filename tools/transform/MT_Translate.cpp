// The move tool's identity, parameters, attach and parameter changes.
#include "tools/transform/MT_Translate.h"

#include <cmath>

#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

// Static, so every instance shares these selections and the next run starts from the last one.
// ResetChoices overwrites all but the nudge choice.
int32_t MT_Translate::pivotChoice[4] = {0, 1, 0, 0};
int32_t MT_Translate::frameChoice[5] = {1, 0, 0, 0, 0};
int32_t MT_Translate::falloffChoice[4] = {1, 0, 0, 0};
int32_t MT_Translate::nudgeChoice[2] = {1, 0};
int32_t MT_Translate::axesChoice[2] = {1, 0};

namespace {

// The pivot parameter's names while objects move and while only their axes move.
constexpr uint32_t kPivotText = 16772;
constexpr uint32_t kAxesPivotText = 16773;
// Cleared from the pivot parameter's flags whenever its label goes back to kPivotText.
constexpr uint32_t kPivotNameFlag = 0x800;
constexpr uint32_t kReferenceFlags = 0x1000;
// A translation whose 3D length does not exceed this counts as no move, so FRAME and AXES_MODE
// changes do not reapply it.
constexpr double kLeastTranslation = 0.0001;

// Loads N consecutive string ids from first. For example, pivotTexts with 9513 gets 9513 to 9516.
template <int N>
void LoadTexts(const char16_t* (&texts)[N], uint32_t first)
{
    for (int i = 0; i < N; i++)
        texts[i] = kglLoadString(first + uint32_t(i));
}

// Only x, y and z are tested; w is ignored.
bool IsFinite(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The base class receives the choice arrays, the parameter array and the indices of the pivot,
// frame and reference parameters.
MT_Translate::MT_Translate()
    : kglTransformTool({pivotChoice, frameChoice, axesChoice, frameStates, params, PIVOT, FRAME, REFERENCE})
{
    LoadTexts(pivotTexts, 9513);
    // The frame texts' ids are not consecutive, so they are loaded from a list instead of
    // LoadTexts.
    const uint32_t frameIds[5] = {9503, 9504, 9505, 9528, 9506};
    for (int i = 0; i < 5; i++)
        frameTexts[i] = kglLoadString(frameIds[i]);
    LoadTexts(falloffTexts, 9507);
    LoadTexts(nudgeTexts, 15297);
    LoadTexts(axesTexts, 9511);

    kglSetPointParam(params[GRAB], 16599, MTP_FLAG_HIDDEN, &grab);
    kglSetPointParam(params[TRANSLATION], 16600, 0, &translation);
    kglSetChoiceParam(params[PIVOT_MODE], 16771, pivotChoice, pivotTexts, pivotStates, 4);
    kglSetPointParam(params[PIVOT], kPivotText, 0, &pivot);
    kglSetChoiceParam(params[FRAME], 16601, frameChoice, frameTexts, frameStates, 5);
    kglSetObjectParam(params[REFERENCE], 16602, kReferenceFlags, nullptr);
    // The reference parameter starts with no filters and no object.
    params[REFERENCE].filterCount = 0;
    params[REFERENCE].value = nullptr;
    kglSetDoubleParam(params[DISTANCE], 16603, MTP_FLAG_NO_SLIDER, &distance, 0.1, 1.0);
    kglSetChoiceParam(params[FALLOFF], 16604, falloffChoice, falloffTexts, falloffStates, 4);
    kglSetDoubleParam(params[RADIUS], 16605, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0, false, 30);
    kglSetChoiceParam(params[NUDGE_MODE], 16774, nudgeChoice, nudgeTexts, nudgeStates, 2);
    kglSetDoubleParam(params[NUDGE_STEP], 15299, 0, &nudgeStep, 0.1, 1.0);
    kglSetBounds(params[NUDGE_STEP], true, 0, false, 10);
    kglSetChoiceParam(params[AXES_MODE], 16606, axesChoice, axesTexts, axesStates, 2);
    kglSetButtonParam(params[RECENTRE], 17016);
    // Indices 13 to 19 give seven hidden point parameters with ids 17833 to 17839. All of them
    // show the one handlePoint.
    for (int i = FIRST_HANDLE_PARAM; i < PARAM_COUNT; i++)
        kglSetPointParam(params[i], 17833 + uint32_t(i - FIRST_HANDLE_PARAM), MTP_FLAG_HIDDEN, &handlePoint);
}

intptr_t MT_Translate::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    // Tested before CommonMessage runs, so the comparison uses the reference as it stood when the
    // message arrived.
    const bool referenceDeleted = message == MT_MSG_INPUT_DELETED && a && reinterpret_cast<kglNode*>(a) == ReferenceObject();
    bool handled = false;
    intptr_t answer = CommonMessage(message, a, b, handled);
    if (handled)
        return answer;
    // Changes and keys reach only a running tool: before Attach there is nothing to move.
    const bool input = message == MT_MSG_CHANGING || message == MT_MSG_CHANGED || message == MT_MSG_KEY;
    if (input && !running)
        return 0;
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16607));
        case MT_MSG_ATTACH: return AttachTranslate(reinterpret_cast<kglModelingServer*>(a), b);
        case MT_MSG_END: return End();
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Translate));
        case MT_MSG_INPUT_DELETED:
            // A deleted reference is handled as a REFERENCE change, which reapplies the move.
            // Through the running check it does nothing before Attach.
            if (referenceDeleted)
                MessageProc(MT_MSG_CHANGED, REFERENCE, 0);
            return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoTransfTranslate"));
        case MT_MSG_KEY: Nudge(a, b); return 0;
    }
    return DefaultProc(message, a, b);
}

// The frame defaults to object or world, following the world's localFrame. Clearing AXES_MODE's
// flags both shows and enables it. startReset makes the next distance count from the next grab.
void MT_Translate::ResetChoices()
{
    kglWorld* world = server->GetWorld();
    kglSelectChoiceOption(pivotChoice, 4, PIVOT_BOX_CENTRE);
    kglSelectChoiceOption(frameChoice, 5, world && world->localFrame ? FRAME_OBJECT : FRAME_WORLD);
    kglSelectChoiceOption(falloffChoice, 4, FALLOFF_NONE);
    kglSelectChoiceOption(axesChoice, 2, AXES_MOVE_OBJECTS);
    params[AXES_MODE].flags = 0;
    startReset = 1;
    previousDirection = {0, 0, 0, 1};
    distance = 0;
}

// The vectors are zeroed before Attach. Then whatever Attach leaves in translation and pivot
// becomes the accepted values that refused input falls back to.
intptr_t MT_Translate::AttachTranslate(kglModelingServer* given, intptr_t second)
{
    grab = translation = pivot = grabToPivot = {0, 0, 0, 1};
    params[PIVOT].label = kglLoadString(kPivotText);
    params[PIVOT].flags &= ~kPivotNameFlag;
    const intptr_t answer = Attach(given, second);
    goodTranslation = translation;
    goodPivot = pivot;
    axesApplied = kglChoiceOption(axesChoice, 2);
    return answer;
}

void MT_Translate::ShowParam(int index, bool shown)
{
    // Changes only the local flag, while EnableParam also tells the server.
    params[index].flags = shown ? params[index].flags & ~MTP_FLAG_HIDDEN : params[index].flags | MTP_FLAG_HIDDEN;
}

void MT_Translate::EnableParam(int index, bool enabled)
{
    params[index].flags = enabled ? params[index].flags & ~MTP_FLAG_DISABLED : params[index].flags | MTP_FLAG_DISABLED;
    server->SetParamState(this, index, enabled);
}

// Point editing shows falloff and radius. Object moves show frame and reference. Axes mode and
// recentring work on objects only, and axes mode additionally requires that no history was met.
void MT_Translate::Attached()
{
    ShowParam(FALLOFF, pointMode);
    ShowParam(RADIUS, pointMode);
    ShowParam(FRAME, !pointMode);
    ShowParam(REFERENCE, !pointMode);
    ShowParam(NUDGE_STEP, kglChoiceOption(nudgeChoice, 2) == NUDGE_STEP_LENGTH);
    EnableParam(AXES_MODE, !pointMode && !historyMet);
    EnableParam(RECENTRE, !pointMode);
}

void MT_Translate::NothingToMove()
{
    server->ToolDone();
}

// Indices not listed are always accepted. For example, a typed radius of -1 puts back the last
// accepted radius, 5 at first, and returns false.
bool MT_Translate::AcceptTyped(int index)
{
    switch (index) {
        case TRANSLATION:
            if (!IsFinite(translation)) {
                translation = goodTranslation;
                return false;
            }
            goodTranslation = translation;
            return true;
        case PIVOT:
            if (!IsFinite(pivot)) {
                pivot = goodPivot;
                return false;
            }
            goodPivot = pivot;
            return true;
        case RADIUS:
            if (!std::isfinite(radius) || radius < 0) {
                radius = goodRadius;
                return false;
            }
            goodRadius = radius;
            return true;
        case NUDGE_STEP:
            if (!std::isfinite(nudgeStep) || nudgeStep < 0) {
                nudgeStep = goodStep;
                return false;
            }
            goodStep = nudgeStep;
            return true;
    }
    return true;
}

intptr_t MT_Translate::Changed(uint32_t message, int index)
{
    // A refused value has already been put back; refreshing shows it again without applying
    // anything.
    if (!AcceptTyped(index)) {
        server->RefreshParams(0, 0);
        return 0;
    }
    const int32_t axesOption = kglChoiceOption(axesChoice, 2);
    // Switching axes mode renames the pivot and moves it to the object origin, with its world
    // position recomputed to match.
    if (index == AXES_MODE) {
        params[PIVOT].label = kglLoadString(axesOption == AXES_ONLY ? kAxesPivotText : kPivotText);
        if (axesOption != AXES_ONLY)
            params[PIVOT].flags &= ~kPivotNameFlag;
        kglSelectChoiceOption(pivotChoice, 4, PIVOT_OBJECT_ORIGIN);
        pivot = {0, 0, 0, 1};
        worldPivot = ToWorld(pivot);
        server->RefreshParams(0, 0);
    }
    // Typing the pivot while objects move only relocates the pivot: the translation is zeroed and
    // nothing is applied. Only the final CHANGED fixes the pivot choice at PIVOT_KEEP and restarts
    // the distance display.
    if (index == PIVOT && axesOption == AXES_MOVE_OBJECTS) {
        if (message == MT_MSG_CHANGED) {
            kglSelectChoiceOption(pivotChoice, 4, PIVOT_KEEP);
            PivotFromParam();
            startReset = 1;
            previousDirection = {0, 0, 0, 1};
        }
        grab = translation = goodTranslation = {0, 0, 0, 1};
        server->RefreshParams(0, 0);
        return 0;
    }
    // Returns early when there are no point records or moved objects, whichever the mode uses.
    if (pointMode ? !mshPointInfo.GetCount() : !mshMoved.GetCount())
        return 0;
    if (index == RECENTRE && !pointMode && !historyMet) {
        Recentre(message);
        return 1;
    }
    PivotToParam();
    goodPivot = pivot;
    // Index -1 takes every branch below that names -1, including the full apply.
    if (index == -1 || index == NUDGE_MODE) {
        ShowParam(NUDGE_STEP, kglChoiceOption(nudgeChoice, 2) == NUDGE_STEP_LENGTH);
        server->UpdateParamLayout(this);
    }
    if (index == -1 || index == PIVOT_MODE)
        ComputePivot();
    server->RefreshParams(0, 0);
    if (message == MT_MSG_CHANGED)
        NotifyTranslation();
    const bool moved = kglLength3(translation) > kLeastTranslation;
    switch (index) {
        case TRANSLATION:
            // Setting dimmed makes the next button-down end the tool instead of starting a drag.
            dimmed = 1;
            Apply(message);
            break;
        case FRAME:
            if (moved)
                Apply(message);
            break;
        case REFERENCE:
        case FALLOFF:
        case RADIUS:
        case -1: Apply(message); break;
        case AXES_MODE:
            // Reapplied only when the option differs from the one applied last and there is a move
            // to redo.
            if (axesOption != axesApplied && moved)
                Apply(message);
            break;
    }
    // Updated only after applying, so Apply still sees the old option. A switch from axes-only
    // back to moving objects then restores the geometry first.
    axesApplied = axesOption;
    return 0;
}
