// The path cast: its answers, the links to the curve and surface leaves, the direction of each
// option, the casts surface by surface and curve by curve, and the direction handles.
#include "tools/surfaces/MT_SurfPathCast.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglProjectCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglCurvePlaneNormal.h"
#include "tools/surfaces/kglLongestCoincidentRun.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

// Text-table ids of the tool's name, group and subgroup.
constexpr uint32_t kCastNameText = 15583, kCastGroupText = 8002, kCastSubgroupText = 9026;
// Text-table ids of the two information messages, for a collapsed surface net and for coincident
// curve points.
constexpr uint32_t kCollapsedNetText = 16684, kCoincidentPointsText = 16681;
// An information box with a beep.
constexpr int kCastInformation = int(0x80040000);
constexpr int32_t kCastStartsEachTime = 2;
// Distance under which two points count as one; also the floor on the squared length of a usable
// cast direction.
constexpr double kCastSamePoint = 1e-7;
// Gap within which FindJoinsDefault links the cast curves once every surface is done.
constexpr double kCastJoinTolerance = 0.001;

kglLeafFilter castCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};
kglLeafFilter castSurfaceKinds[1] = {{0, kglCurveToolSurfaceKind, 0}};

// The longest run of coincident neighbours among the points, the run at the start and the run
// that ends at the last point.
struct CastRuns {
    // A lone point is a run of one, so every count starts at 1, also for an empty or one-point
    // list.
    uint32_t longest = 1, first = 1, last = 1;
};

// Example: points A, A, B, C, C, C give first 2 from the opening pair, a run of 1 at B, then 2 and
// 3 over the Cs, so longest 3 and last 3.
CastRuns MeasureCastRuns(const kglFastMesh<kglVector4>& points)
{
    CastRuns runs;
    uint32_t run = 1;
    // opening stays true only while every pair so far coincided, so first stops growing at the
    // first gap.
    bool opening = true;
    for (uint32_t k = 1; k < points.GetCount(); k++) {
        if (points[k - 1].Distance(points[k]) < kCastSamePoint) {
            run++;
        } else {
            opening = false;
            run = 1;
        }
        if (opening)
            runs.first = run;
        runs.longest = std::max(runs.longest, run);
    }
    runs.last = run;
    return runs;
}

}  // namespace

MT_SurfPathCast::MT_SurfPathCast()
{
    kglSetObjectParam(params[CURVES], 15576, MTP_FLAG_INPUT, castCurveKinds);
    params[CURVES].prompt = kglLoadString(15577);
    kglSetObjectParam(params[SURFACES], 15578, MTP_FLAG_INPUT, castSurfaceKinds);
    params[SURFACES].prompt = kglLoadString(15579);
    for (int k = 0; k < OPTION_COUNT; k++)
        optionTexts[k] = kglLoadString(15569 + uint32_t(k));
    kglSetChoiceParam(params[DIRECTION], 15580, options, optionTexts, optionStates, OPTION_COUNT);
    kglSetPointParam(params[FROM], 15581, 0, &from);
    kglSetPointParam(params[TO], 15582, 0, &to);
    // The two input slots are exposed as this tool's inputs, curves then surfaces.
    inputNodes = slots;
    inputCount = 2;
}

MT_SurfPathCast::~MT_SurfPathCast()
{
    // This tool is taken off the users list of each input leaf still held.
    for (kglNode* node : slots)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
}

intptr_t MT_SurfPathCast::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kCastNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        // Ending clears the running flag that Attach set.
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Recompute(int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kCastGroupText));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kCastSubgroupText));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_SurfPathCast));
        case MT_MSG_START_MODE: return kCastStartsEachTime;
        case MT_MSG_COPY_MATRIX: kglCopyLeafMatrixToWorld(server, resultLeaf); return 0;
        case MT_MSG_CODE_21:
        case MT_MSG_CODE_51:
        case MT_MSG_NO_MENU: return 1;
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_EDIT_POINTS:
            // The addresses of from and to are handed out so dragged handles change them directly;
            // a null list is ignored.
            if (auto* list = reinterpret_cast<kglFastMesh<kglVector4*>*>(a)) {
                list->Append(&from);
                list->Append(&to);
            }
            return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoSurfPathCast"));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_SurfPathCast::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    kglLeaf* leaf = given ? given : kglNewLeafByKind(kglCurveToolCurveKind);
    if (!leaf)
        return 0;
    data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data) {
        // Only a leaf this call created is deleted when it has no curve data.
        if (!given)
            leaf->Delete();
        return 0;
    }
    // Inputs start empty so the first recompute takes them afresh; -1 below recomputes for every
    // parameter.
    slots[0] = slots[1] = nullptr;
    params[CURVES].value = params[SURFACES].value = nullptr;
    AdoptResult(*server, leaf, !given);
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

kglLeaf* MT_SurfPathCast::Input(int param, int32_t kind) const
{
    auto* leaf = dynamic_cast<kglLeaf*>(slots[param]);
    // A slot holding a leaf of another kind counts as empty.
    return leaf && leaf->kindId == kind ? leaf : nullptr;
}

void MT_SurfPathCast::InputDeleted(kglNode* node)
{
    for (int param : {CURVES, SURFACES}) {
        // Only a parameter holding the deleted node is cleared and recomputed; a null node matches
        // none.
        if (!node || params[param].value != node)
            continue;
        // The leaf is going and drops its own list of users.
        params[param].value = slots[param] = nullptr;
        Send(MT_MSG_CHANGED, param);
    }
}

intptr_t MT_SurfPathCast::Recompute(int index)
{
    if (!server || !resultLeaf || !data)
        return 0;
    // Inputs are taken again only for the changed parameter, or for both on -1.
    for (int param : {CURVES, SURFACES})
        if (index == param || index == -1)
            kglTakeToolInput(*server, *this, params[param], slots[param]);
    kglLeaf* curves = Input(CURVES, kglCurveToolCurveKind);
    kglLeaf* surfaces = Input(SURFACES, kglCurveToolSurfaceKind);
    // Without both inputs the result is reset and the call still returns 1.
    if (!curves || !surfaces) {
        resultLeaf->SendKernel(LK_MSG_RESET);
        return 1;
    }
    kglMatrix44 placement, m;
    // The result sits where the surfaces leaf is; m combines the inverse of the result's global
    // matrix with the curves leaf's global matrix to bring curve points into result space.
    surfaces->GetGlobalMatrix(&placement, 0);
    kglPlaceAtGlobal(resultLeaf, placement);
    resultLeaf->GetGlobalMatrix(&m, 0);
    m.InvertInPlace();
    kglMatrix44 curvesGlobal;
    curves->GetGlobalMatrix(&curvesGlobal, 0);
    m.PreMultiply(curvesGlobal);

    kglVector4 d = Direction(index, *curves, m);
    // A direction that is not finite or has squared length under 1e-7 falls back to +z.
    if (!kglFinite3(d) || kglVec3Dot(d, d) < kCastSamePoint)
        d = {0, 0, 1, 1};
    // The TO handle is moved to match, so it always shows the cast direction from FROM.
    to = from + d;

    server->RefreshParams(0, 0);
    resultLeaf->SendKernel(LK_MSG_RESET);
    kglWorld* world = server->GetWorld();
    if (world)
        world->NotifyEvent(0, kglMsgArg(kglLoadString(kCastNameText)), 0);
    auto* surfaceData = reinterpret_cast<kglLKLD_NurbsSurf*>(surfaces->SendKernel(LK_MSG_GET_DATA));
    // A surface whose net is collapsed stops the recompute with 0, leaving whatever was cast
    // before it.
    for (uint32_t s = 0; surfaceData && s < surfaceData->mshpSurfs.GetCount(); s++)
        if (!CastOnto(*surfaces, s, *curves, m, d))
            return 0;
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    if (world)
        world->NotifyEvent(2, 0, 0);
    data->FindJoinsDefault(kCastJoinTolerance);
    // The dependants rebuild as after any finished change, whichever parameter this one was.
    kglPropagateUpdate(resultLeaf, MT_MSG_CHANGED);
    return 1;
}

kglVector4 MT_SurfPathCast::Direction(int index, kglLeaf& curves, const kglMatrix44& m)
{
    // Editing a handle clears every option, so the handles' own vector becomes the direction.
    if (index == FROM || index == TO) {
        std::fill(std::begin(options), std::end(options), 0);
        return to - from;
    }
    // chosen is the first option set to 1, or OPTION_COUNT when none is, which ends at the handle
    // vector below.
    const int chosen = int(std::find(std::begin(options), std::end(options), 1) - std::begin(options));
    static const kglVector4 axes[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    if (chosen <= Z_AXIS)
        return axes[chosen];
    if (chosen == VIEW) {
        kglVector4 frame[3];
        server->GetViewFrame(frame, 0);
        // The cross of the view frame's first two vectors from the origin; transforming both ends
        // and subtracting cancels the translation of the result's inverse matrix.
        kglVector4 ends[2] = {{0, 0, 0, 1}, kglVector4Cross(frame[0], frame[1])};
        kglMatrix44 toResult;
        resultLeaf->GetGlobalMatrix(&toResult, 0);
        toResult.InvertInPlace();
        toResult.TransformPointsInPlace(ends, 2);
        return ends[1] - ends[0];
    }
    if (chosen < OPTION_COUNT) {
        // A normal not found leaves base and tip together: the cast then runs along z.
        kglVector4 ends[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
        kglCurvePlaneNormal(&curves, &ends[0], &ends[1], 1.0, nullptr);
        // m carries the normal's ends from the curves leaf into result space.
        m.TransformPointsInPlace(ends, 2);
        return chosen == NORMAL_REVERSED ? ends[0] - ends[1] : ends[1] - ends[0];
    }
    return to - from;
}

bool MT_SurfPathCast::CastOnto(kglLeaf& surfaces, uint32_t s, kglLeaf& curves, const kglMatrix44& m,
                               const kglVector4& d)
{
    auto* surfaceData = reinterpret_cast<kglLKLD_NurbsSurf*>(surfaces.SendKernel(LK_MSG_GET_DATA));
    kglLKLD_NurbsSurfDesc& desc = *surfaceData->mshpSurfs[s];
    // The offset points are asked for by the surface's index s.
    kglOffsetPoints work{int32_t(s)};
    auto* points = reinterpret_cast<const kglFastMesh<kglVector4>*>(surfaces.SendKernel(LK_MSG_GET_OFFSET_POINTS, &work));
    kglNURBS surface;
    // A surface with no offset points, an empty or invalid record, or a net that cannot be set is
    // skipped, and the cast goes on to the next one.
    if (!points || points->GetCount() == 0 || desc.nPointsU == 0 || desc.nPointsV == 0 || !desc.IsValid(0) ||
        !surface.Set(points->begin(), desc.mshKnotsU.begin(), uint32_t(desc.nOrderU), desc.nPointsU, desc.nPointsV,
                     desc.mshKnotsV.begin(), uint32_t(desc.nOrderV)))
        return true;
    if (desc.nFlags & NURBS_DESC_PERIODIC_U)
        surface.MakePeriodic(0);
    if (desc.nFlags & NURBS_DESC_PERIODIC_V)
        surface.MakePeriodic(1);
    const kglFastMesh<kglVector4>& net = *surface.GetPoints();
    const uint32_t orderU = surface.GetUOrder(), orderV = surface.GetVOrder();
    // A run of coincident control points longer than order minus one along either direction, such
    // as 3 in a row at order 3, means a collapsed net: the user is told, the tool ends if its
    // input loop runs, and false stops every later surface.
    if (kglLongestCoincidentRun(net.begin(), net.GetCount(), surface.GetNumU(), 0, int(orderV) - 1) > orderU - 1 ||
        kglLongestCoincidentRun(net.begin(), net.GetCount(), surface.GetNumV(), 1, int(orderU) - 1) > orderV - 1) {
        server->MessageBox(int(kToolId), kglLoadString(kCollapsedNetText), kCastInformation);
        if (server->IsInputLoopRunning())
            server->ToolDone();
        return false;
    }
    auto* curveData = reinterpret_cast<kglLKLD_NurbsCurve*>(curves.SendKernel(LK_MSG_GET_DATA));
    for (uint32_t i = 0; curveData && i < curveData->mshpCurves.GetCount(); i++) {
        const kglLKLD_NurbsCurveDesc& source = *curveData->GetDesc(int(i));
        kglNURBS curve;
        if (!kglLeafCurveRecord(curves, source, i, curve))
            continue;
        kglFastMesh<kglVector4>& cp = *curve.GetPoints();
        // Control points go into result space before casting, to match the surface.
        m.TransformPointsInPlace(cp.begin(), cp.GetCount());
        CastCurve(desc, surface, curve, source.nFlags & NURBS_DESC_PERIODIC, d);
    }
    return true;
}

void MT_SurfPathCast::CastCurve(kglLKLD_NurbsSurfDesc& desc, kglNURBS& surface, kglNURBS& curve, bool periodic,
                                const kglVector4& d)
{
    const kglFastMesh<kglVector4>& points = *curve.GetPoints();
    const uint32_t n = points.GetCount();
    // An order-2 curve is cast segment by segment, each as its own two-point line; a periodic one
    // adds the segment from the last point back to the first. Example: four points give three
    // segments, or four when periodic.
    if (curve.GetUOrder() == 2) {
        static const double knots[4] = {0, 0, 1, 1};
        for (uint32_t k = 0; k + 1 < n + (periodic ? 1 : 0); k++) {
            const kglVector4 ends[2] = {points[k], points[(k + 1) % n]};
            kglNURBS segment;
            if (segment.Set(ends, knots, 2, 2, 1, nullptr, 0))
                Cast(desc, surface, segment, d);
        }
        return;
    }
    if (periodic) {
        curve.MakePeriodic(0);
        double t0 = 0, t1 = 0;
        if (curve.GetUDomain(&t0, &t1) == 1)
            curve.ExtractDomain(t0, t1, 0, 0);
    }
    const kglFastMesh<kglVector4>& now = *curve.GetPoints();
    const CastRuns runs = MeasureCastRuns(now);
    // Closed here means the first and last control points coincide.
    const bool closed = now.GetCount() > 0 && now[0].Distance(now[now.GetCount() - 1]) < kCastSamePoint;
    // The warning is information only and the cast still runs; it shows when a coincident run
    // exceeds order minus one, or on a closed curve when the start and end runs together reach 3.
    if (runs.longest > curve.GetUOrder() - 1 || (closed && runs.first + runs.last >= 3))
        server->MessageBox(int(kToolId), kglLoadString(kCoincidentPointsText), kCastInformation);
    Cast(desc, surface, curve, d);
}

void MT_SurfPathCast::Cast(kglLKLD_NurbsSurfDesc& desc, kglNURBS& surface, kglNURBS& curve, const kglVector4& d)
{
    const double tolerance = kglGetMain()->GetTolerance();
    kglProjectCurveOnSurface(&desc, &curve, d, resultLeaf, &surface, tolerance);
    // Axis options and NORMAL_BOTH also cast along -d; every other choice, and the handles' own
    // vector, casts along d only.
    if (options[X_AXIS] || options[Y_AXIS] || options[Z_AXIS] || options[NORMAL_BOTH])
        kglProjectCurveOnSurface(&desc, &curve, -d, resultLeaf, &surface, tolerance);
}

void MT_SurfPathCast::Draw()
{
    // The direction line from FROM to TO, in highlight 5.
    auto line = [&](kglLorix& d, kglWorld& world) {
        world.BeginHighlight(5);
        d.BeginPrimitive(kglLX_Lines, 2);
        d.AddVertex(from);
        d.AddVertex(to);
        d.EndPrimitive();
        world.EndHighlight();
    };
    // Both handles in highlight 1, each tagged by its parameter index.
    auto handles = [&](kglLorix& d, kglWorld& world) {
        world.BeginHighlight(1);
        kglDrawHandlePoint(d, FROM, from);
        kglDrawHandlePoint(d, TO, to);
        world.EndHighlight();
    };
    kglDrawRunningToolOverlay(server, this, resultLeaf, line, handles);
}
