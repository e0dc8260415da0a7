// The extrusion tool's records: the curve, the extrusion vector with its counts and length,
// the caps at both ends, the options and the draft.
#include "tools/surfaces/MT_Extrusion.h"

#include "scene/kglLeafFilter.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveTool.h"

namespace {

kglLeafFilter extrusionCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

// A double whose bounds are kept but not enforced.
void SetFreeDouble(kglMTParameter& p, uint32_t labelText, double* value, double lower, double upper)
{
    kglSetDoubleParam(p, labelText, 0, value, 0, 0);
    kglSetBounds(p, false, lower, false, upper);
}

}  // namespace

MT_Extrusion::MT_Extrusion()
{
    inputNodes = &input;
    inputCount = 1;
    running = 0;
    for (int k = 0; k < 3; k++)
        capTexts[k] = kglLoadString(17527 + uint32_t(k));
    optionTexts[0] = kglLoadString(17782);
    optionTexts[1] = kglLoadString(17975);
    kglSetObjectParam(params[CURVE], 15485, MTP_FLAG_INPUT, extrusionCurveKinds);
    params[CURVE].prompt = kglLoadString(15486);
    kglSetPointParam(params[BASE], 15487, 0, &base);
    kglSetPointParam(params[TIP], 15488, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &tip, LENGTH);
    kglSetIntParam(params[COUNT], 15489, &count, 2, 10);
    kglSetIntParam(params[ORDER], 15490, &order, 2, 7);
    params[ORDER].upperOn = 1;
    SetFreeDouble(params[LENGTH], 15491, &length, 0.001, 10.0);
    params[LENGTH].prompt = kglLoadString(15492);
    kglSetPointParam(params[DIRECTION], 15493, MTP_FLAG_HIDDEN, &direction);
    kglSetChoiceParam(params[START_CAP], 17532, startCap, capTexts, capStates, 3);
    SetFreeDouble(params[START_CAP_DISTANCE], 17533, &startCapDistance, -10.0, 10.0);
    kglSetChoiceParam(params[END_CAP], 17530, endCap, capTexts, capStates, 3);
    SetFreeDouble(params[END_CAP_DISTANCE], 17531, &endCapDistance, -10.0, 10.0);
    kglSetFlagsParam(params[OPTIONS], 17781, options, optionTexts, optionStates, 2);
    SetFreeDouble(params[DRAFT], 17534, &draft, -10.0, 10.0);
    params[DRAFT].smallStep = 0.1;
    params[DRAFT].largeStep = 1.0;
    kglSetButtonParam(params[BUTTON], 19055);
}

intptr_t MT_Extrusion::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_TOOL_ID: return kToolId;
        default: return DefaultProc(message, a, b);
    }
}
