// The pipe: its parameters and answers, the recompute that follows the profile and the path,
// cleans and rebuilds the path, and the simplification of the result kept beside a copy of
// every surface as it was swept.
#include "tools/surfaces/MT_SurfPipe.h"

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/kglPipePath.h"
#include "tools/surfaces/kglSimplifySurface.h"

namespace {

constexpr uint32_t kPipeNameText = 15545, kPipeSubgroupText = 9031;
// Path ends this close count as met when the chains cannot be merged at the model tolerance.
constexpr double kPipeSamePoint = 1e-7;
// Lower bounds of the tessellation and simplify-tolerance parameters; SimplifyTolerance also
// raises any stored simplify tolerance below the second one up to it.
constexpr double kPipeLowestTessellation = 0.001, kPipeLowestSimplify = 1e-8;

const kglCurveToolClass pipeClass{MT_SurfPipe::kToolId, kPipeNameText, kPipeSubgroupText, "icoSurfPipe", 0,
                                  MT_SurfPipe::kToolId, 0, false, false, false, 0, kglCurveToolSurfaceKind,
                                  MT_KIND_SURFACE, kglSurfacesGroupText};

kglLeafFilter pipeCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

// Read afresh at each call, so the three constructor uses take the model tolerance current when
// the tool is made.
double PipeModelTolerance()
{
    return kglGetMain()->GetTolerance();
}

}  // namespace

// With a model tolerance of 0.01, tessellation and the simplify tolerance start at 0.01, and the
// fixed default simplify tolerance is 0.001 for the tool's whole life.
MT_SurfPipe::MT_SurfPipe()
    : kglSurfaceTool(pipeClass, params, PARAM_COUNT), tessellation(PipeModelTolerance()),
      simplifyTolerance(PipeModelTolerance()), defaultSimplifyTolerance(PipeModelTolerance() * 0.1),
      unsimplified(std::make_unique<kglLKLD_NurbsSurf>())
{
    kglSetObjectParam(params[PROFILE], 15534, MTP_FLAG_INPUT, pipeCurveKinds);
    params[PROFILE].prompt = kglLoadString(15535);
    kglSetObjectParam(params[PATH], 15536, MTP_FLAG_INPUT, pipeCurveKinds);
    params[PATH].prompt = kglLoadString(15537);
    for (int k = 0; k < kKeptCount; k++)
        keptTexts[k] = kglLoadString(15522 + uint32_t(k));
    kglSetChoiceParam(params[KEPT], 15538, kept, keptTexts, keptStates, kKeptCount);
    params[KEPT].flags = MTP_FLAG_HIDDEN;
    for (int k = 0; k < ANCHOR_COUNT; k++)
        anchorTexts[k] = kglLoadString(15525 + uint32_t(k));
    kglSetChoiceParam(params[ANCHOR], 15539, anchor, anchorTexts, anchorStates, ANCHOR_COUNT);
    for (int k = 0; k < kRebuildCount; k++)
        rebuildTexts[k] = kglLoadString(15529 + uint32_t(k));
    kglSetChoiceParam(params[REBUILD], 15540, rebuild, rebuildTexts, rebuildStates, kRebuildCount);
    kglSetIntParam(params[SUBDIVISIONS], 15529, &subdivisions, 1, 10);
    kglSetIntParam(params[SAMPLES], 15530, &samples, 2, 10);
    // Samples and tessellation start greyed to match the default rebuild choice {1,0,0,0};
    // ShowRebuildParameters greys them by the actual choice on every recompute.
    params[SAMPLES].flags = MTP_FLAG_DISABLED;
    kglSetDoubleParam(params[TESSELLATION], 15532, MTP_FLAG_DISABLED, &tessellation, 0.001, 0.01);
    kglSetBounds(params[TESSELLATION], true, kPipeLowestTessellation, false, 1.0);
    for (int k = 0; k < OPTION_COUNT; k++)
        optionTexts[k] = kglLoadString(k == 0 ? 15533 : 17524 + uint32_t(k));
    kglSetFlagsParam(params[OPTIONS], 15544, options, optionTexts, optionStates, OPTION_COUNT);
    simplifyText = kglLoadString(17675);
    kglSetFlagsParam(params[SIMPLIFY], 0, &simplify, &simplifyText, &simplifyState, 1);
    params[SIMPLIFY].label = nullptr;
    kglSetDoubleParam(params[SIMPLIFY_TOLERANCE], 17676, MTP_FLAG_DISABLED, &simplifyTolerance, 0.0001, 0.001);
    kglSetBounds(params[SIMPLIFY_TOLERANCE], true, kPipeLowestSimplify, false, 0.1);
    // Hands the two slots to the base class; PROFILE and PATH are 0 and 1, so params[param] and
    // slots[param] pair up wherever the code indexes both with the same param.
    inputNodes = slots;
    inputCount = 2;
}

// Takes this tool out of the consumer list of each slot that holds a leaf, so no input leaf keeps
// a pointer to the destroyed tool.
MT_SurfPipe::~MT_SurfPipe()
{
    for (kglNode* node : slots)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
}

// Only a deleted input is handled here: each of the two parameters for which kglForgetDeletedInput
// reports the node forgotten is announced as changed, so the next recompute sees that input gone;
// other messages go to the default handler.
intptr_t MT_SurfPipe::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_CODE_51: return 1;
        case MT_MSG_INPUT_DELETED:
            // The leaf is going and drops its own list of users.
            for (int param : {PROFILE, PATH})
                if (kglForgetDeletedInput(params[param], slots[param], a))
                    Send(MT_MSG_CHANGED, param);
            return 0;
        default: return DefaultProc(message, a, b);
    }
}

// A slot that is empty, not a leaf, or a leaf of another kind gives null, which Rebuild treats as
// a missing input.
kglLeaf* MT_SurfPipe::Input(int param) const
{
    auto* leaf = dynamic_cast<kglLeaf*>(slots[param]);
    return leaf && leaf->kindId == kglCurveToolCurveKind ? leaf : nullptr;
}

// Index of the first nonzero item, e.g. 2 for {0,0,1,0}; an all-zero choice reads as item 0.
int MT_SurfPipe::Chosen(const int32_t* items, int count)
{
    for (int k = 0; k < count; k++)
        if (items[k])
            return k;
    return 0;
}

// With the option off every surface is still simplified, at the default tolerance; with it on, a
// stored 1e-10 is used as 1e-8.
double MT_SurfPipe::SimplifyTolerance() const
{
    if (!simplify)
        return defaultSimplifyTolerance;
    // A tolerance read from a file below the bound, or not a number, is taken at the bound.
    return simplifyTolerance >= kPipeLowestSimplify ? simplifyTolerance : kPipeLowestSimplify;
}

void MT_SurfPipe::EmptyResult()
{
    EmptyLeaf();
    unsimplified->Clear();
}

// Invalidation and the change notice carry the emptied leaf onward even though the recompute is
// refused.
kglRebuild MT_SurfPipe::Fail()
{
    EmptyResult();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    NotifyChanged(resultLeaf, changeMessage);
    return kglRebuild::Refused;
}

// Each surface is restored from its unsimplified copy and simplified from there, so a tighter
// tolerance after a looser one works on the swept net rather than an already reduced one. Progress
// events 0 (with the count), 1 per surface and 2 at the end reach the world only while simplify is
// on.
void MT_SurfPipe::SimplifyAgain()
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
    const uint32_t n = data ? data->mshpSurfs.GetCount() : 0;
    // A count mismatch means the copies do not line up with the current surfaces, so nothing is
    // touched.
    if (!data || n != unsimplified->mshpSurfs.GetCount())
        return;
    kglWorld* world = simplify ? server->GetWorld() : nullptr;
    if (world)
        world->NotifyEvent(0, kglMsgArg(u"Simplify"), int32_t(n));
    const double tolerance = SimplifyTolerance();
    for (uint32_t i = 0; i < n; i++) {
        if (world)
            world->NotifyEvent(1, intptr_t(i), 0);
        kglLKLD_NurbsSurfDesc* surface = data->mshpSurfs[i];
        const kglLKLD_NurbsSurfDesc* copy = unsimplified->mshpSurfs[i];
        if (!surface || !copy || !surface->IsValid(0) || !copy->IsValid(0) || !surface->Copy(*copy, nullptr))
            continue;
        kglSimplifySurface(*surface, tolerance);
    }
    if (world)
        world->NotifyEvent(2, 0, 0);
}

// Each of the three parameters is free only under its own rebuild mode; the model-tessellation
// mode greys all three, since PreparePath then uses the model tolerance.
void MT_SurfPipe::ShowRebuildParameters()
{
    const int mode = Chosen(rebuild, kRebuildCount);
    kglSetParamGreyed(*server, *this, params[SUBDIVISIONS], SUBDIVISIONS, mode != kglPathRebuild::REFINE_KNOTS);
    kglSetParamGreyed(*server, *this, params[SAMPLES], SAMPLES, mode != kglPathRebuild::RESAMPLE);
    kglSetParamGreyed(*server, *this, params[TESSELLATION], TESSELLATION, mode != kglPathRebuild::TESSELLATE_OWN);
}

// index names the parameter that changed, or is -1 for a full recompute, in which case both inputs
// are taken up again.
kglRebuild MT_SurfPipe::Rebuild(int index)
{
    kglSetParamGreyed(*server, *this, params[SIMPLIFY_TOLERANCE], SIMPLIFY_TOLERANCE, !simplify);
    if (index == SAMPLES)
        CapCount(samples);
    if (index == SIMPLIFY || index == SIMPLIFY_TOLERANCE)
        SimplifyAgain();
    ShowRebuildParameters();
    for (int param : {PROFILE, PATH})
        if (index == param || index == -1)
            kglTakeToolInput(*server, *this, params[param], slots[param]);
    // The result's own matrix is reset first, so the global matrix read below carries no leftover
    // transform of its own.
    resultLeaf->matrix.SetIdentity();
    EmptyResult();
    kglLeaf* profile = Input(PROFILE);
    kglLeaf* path = Input(PATH);
    auto* profileData = profile ? reinterpret_cast<kglLKLD_NurbsCurve*>(profile->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    auto* pathData = path ? reinterpret_cast<kglLKLD_NurbsCurve*>(path->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    // A missing input, or one with no curves, leaves the result empty without counting as a
    // failure.
    if (!profileData || !pathData || profileData->mshpCurves.GetCount() == 0 || pathData->mshpCurves.GetCount() == 0)
        return kglRebuild::Rebuilt;

    // Both inputs into the result's frame.
    kglMatrix44 toResult, onPath, onProfile, global;
    // Inverting the result's global matrix and combining each input's global matrix with it gives
    // the matrices that carry profile and path points into the result's frame.
    resultLeaf->GetGlobalMatrix(&toResult, 0);
    toResult.InvertInPlace();
    onPath = onProfile = toResult;
    path->GetGlobalMatrix(&global, 0);
    onPath.PreMultiply(global);
    profile->GetGlobalMatrix(&global, 0);
    onProfile.PreMultiply(global);

    kglLKLD_NurbsCurve curves;
    kglLKLD_NurbsCurveLoops loops;
    // The sweep runs only on a prepared path; either failing empties the result, dropping any
    // surfaces the sweep had already added.
    if (!PreparePath(*pathData, onPath, curves, loops) || !SweepPath(*profile, onProfile, curves, loops))
        return Fail();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

bool MT_SurfPipe::PreparePath(kglLKLD_NurbsCurve& data, const kglMatrix44& m, kglLKLD_NurbsCurve& curves,
                              kglLKLD_NurbsCurveLoops& loops)
{
    const double tolerance = PipeModelTolerance();
    if (!curves.Copy(&data))
        return false;
    // Curves with points or knots that are not numbers take no part in the path.
    for (uint32_t i = curves.mshpCurves.GetCount(); i-- > 0;)
        if (!curves.mshpCurves[i] || !kglFiniteCurve(*curves.mshpCurves[i]))
            curves.mshpCurves.Remove(i, 1);
    curves.RemoveDegenerate();
    curves.Transform(&m);
    if (!curves.BuildChains(tolerance, 0, 1, nullptr) || !curves.FindJoins(tolerance, 0))
        return false;
    if (!curves.MergeChains(1, tolerance) && !curves.MergeChains(1, kPipeSamePoint))
        return false;
    if (!curves.BuildLoops(&loops, 0))
        return false;
    kglPathRebuild how;
    how.mode = Chosen(rebuild, kRebuildCount);
    how.subdivisions = subdivisions;
    how.samples = samples;
    // The tolerance is the model's under TESSELLATE_MODEL and the tessellation parameter
    // otherwise.
    how.tolerance = how.mode == kglPathRebuild::TESSELLATE_MODEL ? tolerance : tessellation;
    // Every curve a loop lists must exist and rebuild; one bad index or failed rebuild fails the
    // whole path.
    for (unsigned int c : loops.mshLoopCurves)
        if (c >= curves.mshpCurves.GetCount() || !curves.GetDesc(int(c)) ||
            !kglRebuildPathCurve(*curves.GetDesc(int(c)), how))
            return false;
    return true;
}
