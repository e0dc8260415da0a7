// The object alignment tool: its identity, parameters and the frame read from the target.
#include "tools/transform/MT_AA_Object.h"

#include "scene/history/kglModelingServer.h"
#include "scene/kglNode.h"
#include "scene/kglTextTable.h"
#include "tools/transform/kglTransformDrag.h"

MT_AA_Object::MT_AA_Object()
{
    kglLoadTextIds(applyTexts, {16358, 16359});
    kglLoadTextIds(referenceTexts, {19863, 19864});
    kglSetObjectParam(params[TARGET], 16354, MTP_FLAG_INPUT, nullptr);
    params[TARGET].filterCount = 0;
    params[TARGET].value = nullptr;
    params[TARGET].prompt = kglLoadString(16355);
    kglSetFlagsParam(params[APPLY], 16356, apply, applyTexts, applyStates, 2);
    kglSetChoiceParam(params[REFERENCE], 19862, reference, referenceTexts);
}

intptr_t MT_AA_Object::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16357));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(message);
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_AA_Object));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoAA_Object"));
        case MT_MSG_INPUT_DELETED:
            ForgetObject(reinterpret_cast<kglNode*>(a));
            // A deleted target leaves the objects on the world frame rather than on a dangling one.
            if (a && reinterpret_cast<kglNode*>(a) == Target()) {
                params[TARGET].value = nullptr;
                Changed(MT_MSG_CHANGED);
            }
            return 0;
        default: return FrameAlignProc(message, a, b);
    }
}

intptr_t MT_AA_Object::Attach(kglModelingServer* attachServer)
{
    params[TARGET].value = nullptr;
    apply[0] = 0;
    apply[1] = 1;
    return AttachObjects(attachServer, int(kToolId));
}

intptr_t MT_AA_Object::Changed(uint32_t message)
{
    if (!running)
        return 0;
    // The target may be one of the objects: its placement is read once all are back in place.
    Restore();
    kglAlignFrame frame;
    if (kglNode* target = Target()) {
        kglMatrix44 global;
        target->GetGlobalMatrix(&global, 1);
        kglCarryFrame(frame, global);
    }
    AlignTo(frame, kglAlignChoices(apply, reference));
    Propagate(message);
    return 1;
}
