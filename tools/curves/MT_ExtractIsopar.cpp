// Extraction of isoparametric curves: straight from the numerics library for an untrimmed
// surface; for a trimmed one the line is built in the parameter plane, cut where it crosses the
// trims, and the pieces between crossings in pairs are mapped onto the surface.
#include "tools/curves/MT_ExtractIsopar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "kits/gs/IwCurve.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/draw/kglDrawHooks.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"

namespace {

constexpr uint32_t kIsoparNameText = 16678;
constexpr uint32_t kNoSurfaceText = 9523;
// Eleven samples at t = 0, 0.1, …, 1 cover the whole parameter line in steps of one tenth.
constexpr int kLineSamples = 11;
// Serves both as the intersection tolerance and as the gap under which two crossings count as one.
constexpr double kCrossingTolerance = 0.00001;
// Crossings closer than this are exact duplicates and are removed before pairing.
constexpr double kSameParameter = 1e-14;

}  // namespace

MT_ExtractIsopar::MT_ExtractIsopar()
{
    kglSetButtonParam(params[EXTRACT], 16675);
    // The array is static, so every instance shares it and each construction reloads both texts.
    static const char16_t* directionTexts[2];
    directionTexts[0] = kglLoadString(16673);
    directionTexts[1] = kglLoadString(16674);
    // The direction array holds the choice: a second entry of 0 selects the line of constant v.
    kglSetChoiceParam(params[DIRECTION], 16676, direction, directionTexts);
    kglSetDoubleParam(params[FRACTION], 16677, 0, &fraction, 0.01, 0.1);
    // The fraction is bounded to the range 0 to 1, a share of the parameter range.
    kglSetBounds(params[FRACTION], true, 0, true, 1);
}

intptr_t MT_ExtractIsopar::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook sees every message before the switch answers it.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_CURVE;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kIsoparNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END:
            // Ending the tool resets it to a fraction of 0 along constant v, with an empty
            // preview.
            fraction = 0;
            direction[0] = 1;
            direction[1] = 0;
            preview.Reset();
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // Only the extract button makes a curve; other parameter changes just answer 1.
        case MT_MSG_CHANGED: return a == EXTRACT ? Extract() : 1;
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8002));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_ExtractIsopar));
        case MT_MSG_START_MODE: return kglEditToolStart;
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(9028));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoExtractIsopar"));
        default: return DefaultProc(message, a, b);
    }
}

kglLKLD_NurbsSurfDesc* MT_ExtractIsopar::Surface(int* index) const
{
    auto* data = surfaceLeaf ? reinterpret_cast<kglLKLD_NurbsSurf*>(surfaceLeaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data || data->mshpSurfs.GetCount() == 0)
        return nullptr;
    int found = 0;
    // The first description the kernel reports as selected wins; when none is selected, index 0
    // stays.
    for (uint32_t i = 0; i < data->mshpSurfs.GetCount(); i++)
        if (surfaceLeaf->SendKernel(LK_MSG_IS_DESC_SELECTED, data->mshpSurfs[i])) {
            found = int(i);
            break;
        }
    if (index)
        *index = found;
    return data->mshpSurfs[uint32_t(found)];
}

bool MT_ExtractIsopar::SetSurface(kglNSurface& surface) const
{
    int index = 0;
    kglLKLD_NurbsSurfDesc* desc = Surface(&index);
    if (!desc)
        return false;
    // The offsets are fetched for the same description index that Surface found.
    auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(surfaceLeaf->SendKernel(LK_MSG_GET_DESC_OFFSETS, index));
    return surface.SetFromSurfDescEx(desc, offsets) && surface.IsValid();
}

intptr_t MT_ExtractIsopar::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server)
        return 0;
    auto* leaf = dynamic_cast<kglLeaf*>(server->GetCurrentNode());
    // Only a current leaf of the surface kind is taken. Anything else leaves surfaceLeaf null, so
    // Surface fails and the tool reports that it has no surface.
    surfaceLeaf = leaf && leaf->kindId == kglCurveToolSurfaceKind ? leaf : nullptr;
    if (!Surface(nullptr)) {
        surfaceLeaf = nullptr;
        server->MessageBox(kToolId, kglLoadString(kNoSurfaceText), int(0x80040000));
        return 0;
    }
    kglNSurface surface;
    preview.Reset();
    // When the surface cannot be set up, the preview stays empty and Draw shows nothing.
    if (SetSurface(surface))
        surface.ToNURBS(&preview);
    inputNodes = nullptr;
    inputCount = 0;
    resultLeaf = nullptr;
    return StartRunning();
}

intptr_t MT_ExtractIsopar::Extract()
{
    if (!server || !Surface(nullptr))
        return 0;
    newLeaf = kglNewLeafByKind(kglCurveToolCurveKind);
    if (!newLeaf)
        return 0;
    // The curves are built in the surface's local space, so the new leaf copies its matrix to sit
    // on it.
    newLeaf->matrix = surfaceLeaf->matrix;
    server->NameNewObjectByTool(this, newLeaf);
    server->AddNode(newLeaf, MS_ADD_KEEP_CURRENT);
    kglNSurface surface;
    if (!SetSurface(surface))
        return 0;
    double u0, u1, v0, v1;
    surface.GetDomain(&u0, &u1, &v0, &v1);
    const bool constantV = direction[1] == 0;
    double line[2][2];
    if (constantV) {
        // For v0 = 0, v1 = 2 and a fraction of 0.25, v is 0.5 and the line runs from (u0, 0.5) to
        // (u1, 0.5).
        const double v = v0 + fraction * (v1 - v0);
        line[0][0] = u0, line[0][1] = v, line[1][0] = u1, line[1][1] = v;
    } else {
        const double u = u0 + fraction * (u1 - u0);
        line[0][0] = u, line[0][1] = v0, line[1][0] = u, line[1][1] = v1;
    }
    const kglLKLD_NurbsCurve& trims = Surface(nullptr)->lkldTrims;
    if (trims.mshpCurves.GetCount() > 0)
        return ExtractTrimmed(surface, trims, line);
    kglNCurve iso;
    // The library takes the fixed parameter and a code of 1 for constant v or 2 for constant u. A
    // nonzero status ends with 1 and no description.
    if (N_tooscx(&surface, constantV ? line[0][1] : line[0][0], constantV ? 1 : 2, &iso, &iso.ctx) != 0)
        return 1;
    return AppendCurve(iso);
}

bool MT_ExtractIsopar::AppendCurve(kglNCurve& curve)
{
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(newLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!desc)
        return false;
    int order = 0;
    // A description whose arrays cannot be read, come back empty or keep their point flags is
    // removed again, so no empty description stays on the leaf.
    if (!curve.GetArrays(&desc->mshPoints, &desc->mshKnots, &order) || desc->mshPoints.GetCount() == 0 ||
        !kglClearPointFlags(*desc)) {
        newLeaf->SendKernel(LK_MSG_REMOVE_DESC, desc);
        return false;
    }
    desc->nOrder = order;
    desc->nFlags &= ~NURBS_DESC_PERIODIC;
    return true;
}

bool MT_ExtractIsopar::ExtractTrimmed(kglNSurface& surface, const kglLKLD_NurbsCurve& trims, double line[2][2])
{
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    for (int i = 0; i < kLineSamples; i++) {
        const double t = 0.1 * i;
        // The points run along the line in the (u, v) plane with z = 0.
        points.Append({line[0][0] + t * (line[1][0] - line[0][0]), line[0][1] + t * (line[1][1] - line[0][1]), 0, 1});
        knots.Append(i);
    }
    // The knots become 0,0,1,…,9,10,10: thirteen knots for eleven points of order 2. The straight
    // line's own parameter therefore runs from 0 to 10, and every crossing is measured in that
    // range.
    knots.Insert(0, 0.0);
    knots.Append(kLineSamples - 1);
    kglNCurve straight;
    if (!straight.SetFromArrays(&points, &knots, 2, 0) || !straight.ElevateDegree(2))
        return false;
    std::vector<double> crossings;
    IwBSplineCurve lineKit(iwContext(), &straight, 2);
    for (uint32_t i = 0; i < trims.mshpCurves.GetCount(); i++) {
        kglNCurve trim;
        // A trim that cannot be converted is skipped, but a failed intersection ends the
        // extraction before any piece is added.
        if (!trim.SetFromCurveDesc(trims.mshpCurves[i]))
            continue;
        IwBSplineCurve trimKit(iwContext(), &trim, 2);
        IwSolutionArray solutions;
        if (lineKit.GlobalCurveIntersect(lineKit.GetNaturalInterval(), trimKit, trimKit.GetNaturalInterval(),
                                         kCrossingTolerance, solutions) != IW_SUCCESS)
            return false;
        for (ULONG k = 0; k < solutions.GetSize(); k++) {
            // Each crossing records its parameter on the line; an overlap adds both of its ends.
            crossings.push_back(solutions[k].thisStart);
            if (solutions[k].type == IW_SOLUTION_OVERLAP)
                crossings.push_back(solutions[k].thisEnd);
        }
    }
    std::sort(crossings.begin(), crossings.end());
    crossings.erase(std::unique(crossings.begin(), crossings.end(),
                                [](double a, double b) { return b - a <= kSameParameter; }),
                    crossings.end());
    const double tolerance = kglGetMain()->GetTolerance();
    // The crossings are taken in pairs as the pieces inside the trims: 2, 5, 7, 9 give the pieces
    // 2–5 and 7–9. For 2, 2.000004, 5, the first is passed over and 2.000004–5 is kept. An
    // unpaired last crossing is left out.
    for (size_t i = 0; i + 1 < crossings.size();) {
        // Crossings this close are one crossing met twice, such as a corner of the trims.
        if (crossings[i + 1] - crossings[i] <= kCrossingTolerance) {
            i++;
            continue;
        }
        kglNCurve piece, onSurface;
        if (!piece.Copy(straight) || !piece.Trim(crossings[i], crossings[i + 1]) ||
            !onSurface.MakeCurveOnSurface(&piece, &surface, 4, tolerance) || !AppendCurve(onSurface))
            return false;
        i += 2;
    }
    return true;
}

void MT_ExtractIsopar::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !surfaceLeaf || preview.IsEmpty())
        return;
    const bool constantV = direction[1] == 0;
    kglFastMesh<double>* knots = constantV ? preview.pVKnots : preview.pUKnots;
    const uint32_t order = constantV ? preview.GetVOrder() : preview.GetUOrder();
    // Fewer than twice the order of knots leaves no usable range, so nothing is drawn.
    if (!knots || order == 0 || knots->GetCount() < 2 * order)
        return;
    // For order 4 and knots 0,0,0,0,1,1,1,1, first is the knot at index 3 (0) and last the knot at
    // index 4 (1), so a fraction of 0.25 draws the line at 0.25.
    const double first = (*knots)[order - 1], last = (*knots)[knots->GetCount() - order];
    kglLorix& d = *display;
    kglMatrix44 global;
    surfaceLeaf->GetGlobalMatrix(&global, 1);
    d.PushMatrix();
    d.MultMatrix(global);
    d.PushAndEnableService(kglLX_Lighting, 0);
    // The depth offset lifts the preview line off the surface it lies on.
    world->PushDepthOffset(1);
    world->BeginHighlight(5);
    d.VertexColor(*world->GetColor13());
    preview.Prepare();
    // Direction code 0 draws the line of constant v, and 1 the line of constant u.
    preview.DrawIsoLine(first + (last - first) * fraction, constantV ? 0 : 1);
    preview.Unprepare();
    world->EndHighlight();
    world->PushDepthOffset(0);
    d.PopService(kglLX_Lighting);
    d.PopMatrix();
}
