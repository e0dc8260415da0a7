// The decimation tool: its parameters, the input it hides while reducing it, and the reduction
// through the prepared kit B-rep.
#include "mesh/tools/MT_Decimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kits/gs/IwPolyBrep.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"
#include "mesh/tools/kglMeshToolStart.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolInput.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Text-table ids that MessageProc loads for the name and group answers; the name is also sent with
// the world's start event.
constexpr uint32_t kDecimatorName = 16214, kDecimatorGroup = 8004;
// The value answered to MT_MSG_START_MODE.
constexpr int32_t kDecimatorStartMode = 2;
// Reductions below this many percent give the input unchanged.
constexpr double kLeastReduction = 0.1;

// A hidden double with a lower bound of 0, and an upper bound of 1 only when upperOn is set;
// STORED_8 is the one record without it.
void SetDecimatorStored(kglMTParameter& p, uint32_t text, double* value, bool upperOn)
{
    kglSetDoubleParam(p, text, MTP_FLAG_HIDDEN, value, 0.1, 1.0);
    kglSetBounds(p, true, 0.0, upperOn, 1.0);
}

// A count shown on the page, from 0 up to the largest int32_t, with no slider.
void SetDecimatorCount(kglMTParameter& p, uint32_t text, int32_t* value)
{
    kglSetIntParam(p, text, value, 0, std::numeric_limits<int32_t>::max());
    p.flags |= MTP_FLAG_NO_SLIDER;
}

// Clamps the unsigned face count to int32_t so that a count above its maximum shows as that
// maximum instead of turning negative; a null mesh shows 0.
int32_t DecimatorShownCount(kglLKLD_PolyMesh* mesh)
{
    return mesh ? int32_t(std::min<uint32_t>(mesh->GetFaceCount(), std::numeric_limits<int32_t>::max())) : 0;
}

}  // namespace

MT_Decimator::MT_Decimator()
{
    // The server reads the tool's single input through inputNodes, so it must point at the member
    // that TakePick updates.
    inputNodes = &input;
    inputCount = 1;
    kglSetObjectParam(params[INPUT], 16204, MTP_FLAG_INPUT, &meshOnly);
    params[INPUT].prompt = kglLoadString(16205);
    SetDecimatorCount(params[INPUT_FACES], 16206, &inputFaces);
    SetDecimatorCount(params[RESULT_FACES], 16207, &resultFaces);
    // reduction is a percentage, bounded from 0 to 100 with steps of 1 and 10.
    kglSetDoubleParam(params[REDUCTION], 16208, 0, &reduction, 1.0, 10.0);
    kglSetBounds(params[REDUCTION], true, 0.0, true, 100.0);
    SetDecimatorStored(params[STORED_4], 16209, &stored4, true);
    SetDecimatorStored(params[STORED_5], 16210, &stored5, true);
    SetDecimatorStored(params[STORED_6], 16211, &stored6, true);
    methodTexts[0] = kglLoadString(16202);
    methodTexts[1] = kglLoadString(16203);
    // The two method entries fill method[0] and method[1]; Reduce passes method[1] to the kit.
    kglSetChoiceParam(params[METHOD], 16212, method, methodTexts, 2);
    SetDecimatorStored(params[STORED_8], 16213, &stored8, false);
}

MT_Decimator::~MT_Decimator()
{
    // Removes the tool from the input leaf's consumers so that the leaf keeps no pointer to the
    // deleted tool.
    if (auto* leaf = dynamic_cast<kglLeaf*>(input))
        leaf->consumers.RemoveEvery(this, 0);
}

intptr_t MT_Decimator::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kDecimatorName));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Changed(int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kDecimatorGroup));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Decimator));
        case MT_MSG_START_MODE: return kDecimatorStartMode;
        // When kglForgetDeletedInput reports that the deleted node was the input, a change of
        // INPUT is sent so that the result is rebuilt.
        case MT_MSG_INPUT_DELETED:
            if (kglForgetDeletedInput(params[INPUT], input, a))
                Send(MT_MSG_CHANGED, INPUT);
            return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoDecimator"));
        default: return DefaultProc(message, a, b);
    }
}

// Once the result leaf is adopted, the input, its record and the prepared B-rep are cleared, so
// the first recompute takes the pick afresh.
intptr_t MT_Decimator::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!kglAdoptMeshResult(*this, server, given))
        return 0;
    input = nullptr;
    params[INPUT].value = nullptr;
    prepared.reset();
    return StartRunning();
}

void MT_Decimator::TakePick(int index)
{
    // An unchanged pick returns here, which keeps the prepared B-rep for the next reduction.
    if (params[INPUT].value == input)
        return;
    // Only a polygon mesh is taken (and hidden); anything else leaves the tool without input.
    if (!kglPolyMeshOf(static_cast<kglNode*>(params[INPUT].value)))
        params[INPUT].value = nullptr;
    if (kglTakeToolInput(*server, *this, params[INPUT], input) && input) {
        // A pick (not a recompute) gives the result the input's renderer settings.
        if (auto* leaf = dynamic_cast<kglLeaf*>(input); leaf && index == INPUT)
            resultLeaf->rendererData.Assign(leaf->rendererData);
        // The new input is marked as consumed, which hides it while the tool uses it.
        kglSetInputConsumed(*server, *this, input, true);
    }
    // Any new or refused pick drops the B-rep, so Reduce prepares it again from the new source.
    prepared.reset();
    server->RedrawViews();
}

intptr_t MT_Decimator::Changed(int index)
{
    if (!server || !resultLeaf)
        return 0;
    // An index of -1 is treated like a change of the input: the pick is taken, and Reduce prepares
    // the B-rep again.
    const bool newInput = index == INPUT || index == -1;
    if (newInput)
        TakePick(index);
    kglWorld* world = server->GetWorld();
    if (world)
        world->NotifyEvent(0, kglMsgArg(kglLoadString(kDecimatorName)), 0);
    // The result's kernel is reset before its mesh is rewritten below.
    resultLeaf->SendKernel(LK_MSG_RESET);
    kglLKLD_PolyMesh* source = kglPolyMeshOf(input);
    kglLKLD_PolyMesh* result = kglPolyMeshOf(resultLeaf);
    // Without a source or a result mesh, nothing is built; the counts still refresh, and 1 is
    // returned.
    if (!source || !result) {
        prepared.reset();
        ShowCounts(source, result);
        NotifyChanged(resultLeaf, MT_MSG_CHANGED);
        return 1;
    }
    CopyInputPlacement();
    // A NaN reduction is set to 0 before clamping, and then takes the copy path.
    if (!std::isfinite(reduction))
        reduction = 0.0;
    params[REDUCTION].ClampDouble();
    // Worked case: a reduction of 0.05 copies the input unchanged, while 25 goes to Reduce and
    // reaches the kit as 0.25.
    if (reduction < kLeastReduction)
        result->Copy(source, nullptr);
    else
        Reduce(*source, *result, newInput);
    ShowCounts(source, result);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    if (world)
        world->NotifyEvent(2, 0, 0);
    NotifyChanged(resultLeaf, MT_MSG_CHANGED);
    return 1;
}

void MT_Decimator::Reduce(kglLKLD_PolyMesh& source, kglLKLD_PolyMesh& result, bool prepare)
{
    // If preparing failed, prepared stays null, so every later call tries again instead of reusing
    // nothing.
    if (prepare || !prepared) {
        prepared.reset(kglPMDecimationBrep(source));
        preparations++;
    }
    // When there is no B-rep or the kit fails, the result is a plain copy of the source, never a
    // partly reduced mesh.
    if (!prepared || !kglPMDecimateBrep(*prepared, reduction / 100.0, method[1], result))
        result.Copy(&source, nullptr);
}

void MT_Decimator::ShowCounts(kglLKLD_PolyMesh* source, kglLKLD_PolyMesh* result)
{
    inputFaces = DecimatorShownCount(source);
    // The result count shows 0 whenever there is no source, even if the result leaf still holds a
    // mesh.
    resultFaces = source ? DecimatorShownCount(result) : 0;
    // Refreshes the page so that the two read-only count fields show the new values.
    server->RefreshParams(0, 0);
}
