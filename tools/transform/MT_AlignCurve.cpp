// The placement-along-a-curve tool: its parameters, gathering the objects, and the path's
// highlight. The placing itself is in MT_AlignCurveApply.cpp.
#include "tools/transform/MT_AlignCurve.h"

#include <cmath>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformNodes.h"

namespace {

kglLeafFilter pathKinds[] = {{0, 0, 0}};

constexpr uint32_t kAlignCurveNameText = 16896;
constexpr int kLinesHighlight = 2;
constexpr double kDefaultSpacing = 1.0;

bool FiniteRange(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Texts and enable states shared by every instance of the class.
template <int N>
void SetChoice(kglMTParameter& p, uint32_t label, int32_t* value, const uint32_t (&ids)[N])
{
    static const char16_t* texts[N];
    static int32_t states[N];
    for (int i = 0; i < N; i++) {
        texts[i] = kglLoadString(ids[i]);
        states[i] = 1;
    }
    kglSetChoiceParam(p, label, value, texts, states, N);
}

}  // namespace

MT_AlignCurve::MT_AlignCurve()
{
    kglSetButtonParam(params[APPLY], 17108);
    kglSetObjectParam(params[PATH], 16887, MTP_FLAG_INPUT, pathKinds);
    // The count matches the one entry of pathKinds.
    params[PATH].filterCount = 1;
    // Reference and box each have two options.
    SetChoice(params[REFERENCE], 16888, reference, {16875, 16877});
    SetChoice(params[BOX], 17097, box, {17095, 17096});
    SetChoice(params[ORIENTATION], 16890, orientation, {16880, 16881, 16882, 16883});
    SetChoice(params[PLACEMENT], 16891, placement, {16884, 16885, 16886});
    kglSetDoubleParam(params[SPACING], 16892, 0, &spacing, 0.1, 1.0);
    kglSetBounds(params[SPACING], false, 0, false, 10.0);
    kglSetPointParam(params[SHIFT], 16893, 0, &shift);
    kglSetPointParam(params[TURN], 16894, 0, &turn);
    kglSetPointParam(params[SCATTER], 16895, 0, &scatter);
}

intptr_t MT_AlignCurve::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kAlignCurveNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Changed(int(a));
        // With nothrow, a failed allocation answers a null clone.
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new (std::nothrow) MT_AlignCurve));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoAlignCurve"));
        default: return ObjectAlignProc(message, a, b);
    }
}

intptr_t MT_AlignCurve::Attach(kglModelingServer* attachServer)
{
    // The server and the cleared lists are set even when attach fails below.
    server = attachServer;
    objects.Clear();
    ClearCaches();
    if (!server || !kglCollectHandPlacedLeaves(server, int32_t(kToolId), objects))
        return 0;
    // Each attach starts without a path.
    params[PATH].value = nullptr;
    running = 1;
    // Changed(−1) sets the spacing parameter's enable state from the current placement choice.
    Send(MT_MSG_CHANGED, -1);
    return 1;
}

intptr_t MT_AlignCurve::Changed(int index)
{
    // Every change, apply included, first replaces non-finite values. If any was replaced, nothing
    // else happens for that change.
    if (!RefuseNonNumbers())
        return 0;
    if (index == PLACEMENT || index == -1) {
        // Spacing can be edited only when placing by spacing.
        const bool enabled = Chosen(placement, 3) == BY_SPACING;
        params[SPACING].flags = enabled ? params[SPACING].flags & ~MTP_FLAG_DISABLED
                                        : params[SPACING].flags | MTP_FLAG_DISABLED;
        if (server)
            server->SetParamState(this, SPACING, enabled);
    }
    return index == APPLY ? Apply() : 1;
}

bool MT_AlignCurve::RefuseNonNumbers()
{
    bool numbers = true;
    if (!std::isfinite(spacing)) {
        // A non-finite spacing goes back to 1.0, and any non-finite range goes back to a zero
        // range.
        spacing = kDefaultSpacing;
        numbers = false;
    }
    for (kglVector4* range : {&shift, &turn, &scatter})
        if (!FiniteRange(*range)) {
            *range = {0, 0, 0, 1};
            numbers = false;
        }
    // The shown values are refreshed only when something was replaced.
    if (!numbers && server)
        server->RefreshParams(0, 0);
    return numbers;
}

int MT_AlignCurve::Chosen(const int32_t* flags, int count)
{
    // This gives the index of the first set flag, for example 2 for {0, 0, 1}. No set flag reads
    // as 0.
    for (int i = 0; i < count; i++)
        if (flags[i])
            return i;
    return 0;
}

void MT_AlignCurve::InputDeleted(kglNode* node)
{
    // A deleted path is forgotten, and the parameters are refreshed to show it empty.
    if (node && node == static_cast<kglNode*>(params[PATH].value)) {
        params[PATH].value = nullptr;
        if (server)
            server->RefreshParams(0, 0);
    }
    // The caches run parallel to the objects: they fill again at the next apply.
    if (objects.RemoveEvery(node, 0))
        ClearCaches();
}

kglLeaf* MT_AlignCurve::PathLeaf() const
{
    // This is null when there is no path or the path is not a leaf.
    return dynamic_cast<kglLeaf*>(static_cast<kglNode*>(params[PATH].value));
}

void MT_AlignCurve::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    kglLeaf* path = PathLeaf();
    if (!display || !world || !path)
        return;
    // The description may be null; it is checked before its display list is run.
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(path->SendKernel(LK_MSG_GET_DESC, 0));
    kglMatrix44 global;
    path->GetGlobalMatrix(&global, 1);
    // The path's display list is in the leaf's own coordinates, so its global matrix is applied
    // first.
    display->MultMatrix(global);
    // Lighting is pushed off and the highlight is begun inside it. Both end in reverse order, so
    // the display state after drawing is as before.
    display->PushAndEnableService(kglLX_Lighting, 0);
    world->BeginHighlight(kLinesHighlight);
    if (desc && desc->pDisplayList)
        display->ExecuteDisplayList(desc->pDisplayList);
    world->EndHighlight();
    display->PopService(kglLX_Lighting);
}
