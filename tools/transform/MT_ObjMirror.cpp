// The object mirror's identity, records and result: every input of the output kind copied into
// the result through the mirror, in the first input's frame.
#include "tools/transform/MT_ObjMirror.h"

#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "tools/transform/kglMirrorCopies.h"

namespace {

constexpr uint32_t kObjMirrorName = 16008;
constexpr uint32_t kObjMirrorGroup = 8000;
constexpr uint32_t kObjMirrorSubgroup = 9085;
// Six texts for the common parameters and four for the presets, passed together to
// SetCommonParams.
constexpr uint32_t kObjMirrorTexts[6] = {16002, 16003, 17762, 17763, 17764, 17765};
constexpr uint32_t kObjMirrorPresetTexts[4] = {17758, 17759, 17760, 17761};
// Label, prompt and first of five consecutive option texts for the hidden choice that only keeps
// the saved record layout.
constexpr uint32_t kObjMirrorUnusedLabel = 16004;
constexpr uint32_t kObjMirrorUnusedPrompt = 16005;
constexpr uint32_t kObjMirrorUnusedTexts = 15997;

}  // namespace

MT_ObjMirror::MT_ObjMirror() : kglMirrorTool({ORIGIN, kglMirrorNormalTolerance})
{
    // Static, so the arrays handed to the choice parameter outlive the constructor; each new tool
    // reloads the same five texts into them.
    static const char16_t* unusedNames[5];
    static int32_t unusedStates[5] = {1, 1, 1, 1, 1};
    for (uint32_t i = 0; i < 5; i++)
        unusedNames[i] = kglLoadString(kObjMirrorUnusedTexts + i);
    SetCommonParams(kObjMirrorTexts, kObjMirrorPresetTexts);
    kglSetChoiceParam(params[UNUSED_CHOICE], kObjMirrorUnusedLabel, unusedChoice, unusedNames, unusedStates, 5);
    params[UNUSED_CHOICE].prompt = kglLoadString(kObjMirrorUnusedPrompt);
    // The choice stays registered at index 1, so the parameters after it keep their indices, but
    // it is never shown.
    params[UNUSED_CHOICE].flags = MTP_FLAG_HIDDEN;
}

intptr_t MT_ObjMirror::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kObjMirrorName));
        // Only clears the running flag; the result is left as last built.
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kObjMirrorGroup));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kObjMirrorSubgroup));
        case MT_MSG_COPY_MATRIX: kglCopyLeafMatrixToWorld(server, resultLeaf); return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoObjMirror"));
        case MT_MSG_NO_MENU: return 1;
        default: return DefaultProc(message, a, b);
    }
}

void MT_ObjMirror::PlaceResult()
{
    // The result takes the inputs' placement; Build reads that placement back to express every
    // copy relative to it.
    CopyInputPlacement();
}

intptr_t MT_ObjMirror::Build(uint32_t message, int, const kglMatrix44& mirror)
{
    // The input list holds leaf pointers; null entries are skipped below.
    auto* const* leaves = reinterpret_cast<kglLeaf* const*>(inputs.GetItems());
    // A negative kind means the inputs give no single output kind: nothing is copied, but the
    // result is still invalidated and reported.
    const int kind = kglMirrorOutputKind(leaves, inputs.GetCount());
    if (kind >= 0) {
        if (!kglSetResultKind(resultLeaf, kind))
            return 0;
        // Each copy goes from its input's world frame into the result's frame through the inverse
        // of the result's placement, then through the mirror.
        kglMatrix44 placement, inverse;
        resultLeaf->GetGlobalMatrix(&placement, 0);
        placement.Invert(inverse);
        for (uint32_t i = 0; i < inputs.GetCount(); i++) {
            // Inputs of another kind are skipped, so a mixed pick mirrors only those matching the
            // chosen kind.
            if (!leaves[i] || leaves[i]->kindId != kind)
                continue;
            kglMatrix44 global;
            leaves[i]->GetGlobalMatrix(&global, 0);
            kglAppendTransformedCopy(resultLeaf, leaves[i], kglMatrixThen(kglMatrixThen(global, inverse), mirror));
        }
    }
    // Reached also when nothing was copied, so the change is reported either way.
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    NotifyChanged(resultLeaf, message);
    return 1;
}
