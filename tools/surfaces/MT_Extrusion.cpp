// The extrusion of a curve object: the vector's bookkeeping (plane normal, Shift, flip, axis snap,
// typed length), then a strip per curve or per polyline segment, the caps from the strips' edges,
// or the kit's draft sweep.
#include "tools/surfaces/MT_Extrusion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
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
#include "tools/surfaces/kglBuildCapSurfaces.h"
#include "tools/surfaces/kglCurvePlaneNormal.h"
#include "tools/surfaces/kglDraftExtrudeCurves.h"

// Extrudes the picked curve object along the straight vector from the base handle to the tip
// handle. Rebuild drives each recompute: it refuses non-finite values, lets a negative typed
// length turn the vector round, and follows a newly picked curve and its plane. It then applies
// the Shift and flip-button rules to the direction and moves the tip. Finally it empties the
// result leaf and either hands the curves to the draft sweep or builds strips and caps itself.
// BuildSurfaces gives AddStrip one strip per higher-order curve or per polyline segment, and
// gathers edge curves that AddCaps joins into loops. freeDirectionDefault is static, so every
// extrusion shares it.
int32_t MT_Extrusion::freeDirectionDefault = 0;

namespace {

constexpr uint32_t kExtrusionNameText = 15494;
// Shorter extrusions and segments build no strip; thinner curves are passed over.
constexpr double kNoExtrusion = 1e-6, kShortestSegment2 = 1e-6, kThinnestCurve = 1e-6;
// Returned for MT_MSG_PARAM_ORDER; it lists each of the 14 indices once and moves BUTTON (13) up
// to follow DIRECTION (6), ahead of the cap parameters.
const int32_t kExtrusionDisplayOrder[MT_Extrusion::PARAM_COUNT] = {0, 1, 2, 3, 4, 5, 6, 13, 7, 8, 9, 10, 11, 12};

const kglCurveToolClass extrusionClass{MT_Extrusion::kToolId, kExtrusionNameText, 0, "icoExtrusion", 0,
                                       MT_Extrusion::kToolId, 0, false, false, false, 0, kglCurveToolSurfaceKind,
                                       MT_KIND_SURFACE, kglSurfacesGroupText};

// Only curve-kind leaves pass this filter for the CURVE parameter.
kglLeafFilter extrusionCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

// A double whose bounds are kept but not enforced.
void SetUnboundDouble(kglMTParameter& p, uint32_t labelText, double* value, double lower, double upper)
{
    kglSetDoubleParam(p, labelText, 0, value, 0, 0);
    // The false flags keep lower and upper stored but switched off; for LENGTH, MT_MSG_INPUT_END
    // later switches the lower bound on.
    kglSetBounds(p, false, lower, false, upper);
}

bool SetKnotList(kglFastMesh<double>& list, const double* knots, uint32_t count)
{
    // A list that cannot be sized is left uncopied, and the caller treats false as a failed build.
    if (!list.SetCount(count, 0))
        return false;
    std::copy_n(knots, count, list.GetItems());
    return true;
}

// The cap a choice asks for: 0 none, 1 flat, 2 domed; a choice with no item set asks for none.
int CapMode(const int32_t (&choice)[3])
{
    // Item 1 is tested before item 2, so {1,0,0} gives 0, {0,1,0} gives 1 and {0,0,1} gives 2.
    return choice[1] ? 1 : choice[2] ? 2 : 0;
}

// A two-point curve of the segment for the caps.
std::unique_ptr<kglLKLD_NurbsCurveDesc> SegmentCurve(const kglVector4& a, const kglVector4& b, int32_t order)
{
    auto edge = std::make_unique<kglLKLD_NurbsCurveDesc>();
    // Two points over knots 0,0,1,1 make one linear span; the only caller passes the polyline's
    // own order, which is 2 in that branch.
    const double knots[4] = {0, 0, 1, 1};
    // On any failed step the unique_ptr frees the half-built curve and null is returned, which
    // keepEdge ignores.
    if (!edge->mshPoints.Append(a) || !edge->mshPoints.Append(b) || !SetKnotList(edge->mshKnots, knots, 4) ||
        !kglClearPointFlags(*edge))
        return nullptr;
    edge->nOrder = order;
    return edge;
}

}  // namespace

MT_Extrusion::MT_Extrusion() : kglSurfaceTool(extrusionClass, params, PARAM_COUNT)
{
    inputNodes = &input;
    inputCount = 1;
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
    // Only ORDER has its upper bound switched on here, so order stays at 7 or below.
    params[ORDER].upperOn = 1;
    SetUnboundDouble(params[LENGTH], 15491, &length, 0.001, 10.0);
    params[LENGTH].prompt = kglLoadString(15492);
    kglSetPointParam(params[DIRECTION], 15493, MTP_FLAG_HIDDEN, &direction);
    kglSetChoiceParam(params[START_CAP], 17532, startCap, capTexts, capStates, 3);
    SetUnboundDouble(params[START_CAP_DISTANCE], 17533, &startCapDistance, -10.0, 10.0);
    kglSetChoiceParam(params[END_CAP], 17530, endCap, capTexts, capStates, 3);
    SetUnboundDouble(params[END_CAP_DISTANCE], 17531, &endCapDistance, -10.0, 10.0);
    kglSetFlagsParam(params[OPTIONS], 17781, options, optionTexts, optionStates, 2);
    SetUnboundDouble(params[DRAFT], 17534, &draft, -10.0, 10.0);
    params[DRAFT].smallStep = 0.1;
    params[DRAFT].largeStep = 1.0;
    kglSetButtonParam(params[BUTTON], 19055);
}

kglLeaf* MT_Extrusion::CurveInput() const
{
    auto* leaf = dynamic_cast<kglLeaf*>(input);
    return leaf && leaf->kindId == kglCurveToolCurveKind ? leaf : nullptr;
}

kglRebuild MT_Extrusion::Rebuild(int index)
{
    // A value that is not a number builds nothing and moves no handle.
    if (!std::isfinite(length) || !std::isfinite(draft) || !std::isfinite(startCapDistance) ||
        !std::isfinite(endCapDistance) || !kglFinite3(base) || !kglFinite3(tip) || !kglFinite3(direction)) {
        EmptyLeaf();
        NotifyChanged(resultLeaf, changeMessage);
        return kglRebuild::Refused;
    }
    // A negative typed length turns the vector round about the base: base (0,0,0), tip (0,0,2),
    // length -2 gives direction (0,0,-1), tip (0,0,-2) and length 2; w is reset because point
    // arithmetic changes it.
    if (length < 0) {
        direction = kglUnitOrSame(base - tip);
        direction.w = 1;
        tip = base * 2 - tip;
        tip.w = 1;
        length = -length;
    }
    // FollowInput must run first, because FollowPlane reads the input it may have just taken.
    const bool first = FollowInput(index);
    kglVector4 planeBase = base, planeTip = tip;
    FollowPlane(index, first, planeBase, planeTip);
    const bool shift = server->IsShiftKeyDown() != 0;
    // While the tip is dragged, Shift frees the direction for that drag; otherwise the shared
    // default is restored, and OPTIONS is refreshed only when the value changed.
    if (index == TIP) {
        const int32_t was = options[FREE_DIRECTION];
        options[FREE_DIRECTION] = shift ? 1 : freeDirectionDefault;
        if (options[FREE_DIRECTION] != was)
            server->RefreshParam(this, OPTIONS, 0);
    }
    // The direction is tied to the curve's plane normal only when it is not freed, a plane was
    // found and Shift is up.
    bool normalMode = !options[FREE_DIRECTION] && planeFound && !shift;
    // The handles jump to the plane only on the first recompute for a curve or after an option
    // change; other edits keep the user's handles.
    if (normalMode && input && (first || index == OPTIONS)) {
        base = planeBase;
        tip = planeTip;
        direction = planeNormal;
        server->RedrawViews();
    }
    // The flip button reverses the direction and keeps the base and the length.
    if (index == BUTTON) {
        direction = kglUnitOrSame(-direction);
        direction.w = 1;
        tip = base + direction * length;
    }
    const kglVector4 axis = normalMode ? kglUnitOrSame(direction) : kglVector4{0, 0, 0, 1};
    // TIP's first three reserved values get the unit axis in normal mode and zeros otherwise.
    std::copy_n(&axis.x, 3, params[TIP].reserved);
    draft = std::clamp(draft, -kglSteepestDraft, kglSteepestDraft);
    ShowParamStates();
    // The handles settle before the result is emptied and built, so the strips use the final
    // direction and length.
    MoveTip(index, normalMode, shift);

    EmptyLeaf();
    kglLeaf* curve = CurveInput();
    if (!curve) {
        NotifyChanged(resultLeaf, changeMessage);
        return kglRebuild::Refused;
    }
    CopyInputPlacement();
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(curve->SendKernel(LK_MSG_GET_DATA));
    // A curve that returns no data leaves the result empty but still counts as rebuilt.
    if (!data)
        return kglRebuild::Rebuilt;
    // With draft on, the kit sweep builds the whole result, and count, order and caps play no
    // part. Invalidation then happens only in legacy mode, while the strip path always
    // invalidates.
    if (options[WITH_DRAFT]) {
        const double along[3] = {direction.x, direction.y, direction.z};
        kglDraftExtrudeCurves(data, length, along, draft, resultLeaf);
        kglMain* main = kglGetMain();
        if (main && main->legacy)
            resultLeaf->SendKernel(LK_MSG_INVALIDATE);
        return kglRebuild::Rebuilt;
    }
    BuildSurfaces(*data);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

bool MT_Extrusion::FollowInput(int index)
{
    // Choosing a cap resets its distance to 0; index + 1 is the distance parameter that follows
    // each choice (7 gives 8, 9 gives 10).
    if (index == START_CAP || index == END_CAP) {
        const int height = index + 1;
        (index == START_CAP ? startCapDistance : endCapDistance) = 0;
        server->RefreshParam(this, height, 0);
        return false;
    }
    // There is nothing to follow unless CURVE changed or the call is general (-1), and the picked
    // value differs from the stored input.
    if ((index != CURVE && index != -1) || params[CURVE].value == input)
        return false;
    // The first time after a leaf is given from a file, the old draft rule is applied once.
    if (attachedFromFile) {
        attachedFromFile = false;
        kglApplyOldDraftRule(*server, draft, options[WITH_DRAFT]);
    }
    kglTakeToolInput(*server, *this, params[CURVE], input);
    // Only an actual pick through CURVE that yields an input counts as the first recompute for a
    // curve.
    return index == CURVE && input;
}

bool MT_Extrusion::FollowPlane(int index, bool first, kglVector4& planeBase, kglVector4& planeTip)
{
    kglLeaf* curve = CurveInput();
    // The plane is looked at only when the direction is tied to it, a curve is present, and the
    // recompute is the first one, a general one or an option change.
    if (options[FREE_DIRECTION] || !curve || !(first || index == -1 || index == OPTIONS))
        return false;
    kglBBox box;
    curve->SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr);
    planeBase = box.GetCenter();
    planeBase.w = 1;
    // The previous normal is the seed kglCurvePlaneNormal starts from, and it starts from the
    // bounding-box centre as the base.
    kglVector4 normal = planeNormal;
    planeFound = kglCurvePlaneNormal(curve, &planeBase, &planeTip, length, &normal);
    // A curve with a point that is not a number gives no plane and moves no handle.
    if (!kglFinite3(planeBase) || !kglFinite3(planeTip) || !kglFinite3(normal)) {
        planeFound = 0;
        planeBase = base;
        planeTip = tip;
        return false;
    }
    planeNormal = normal;
    // Later recomputes keep the normal on the side the handles point to: with tip - base (0,0,-1)
    // and normal (0,0,1), the dot is -1, so the normal becomes (0,0,-1) and planeTip lies length
    // below planeBase.
    if (!first && kglVec3Dot(planeNormal, tip - base) < 0) {
        planeNormal = -planeNormal;
        planeNormal.w = 1;
        planeTip = planeBase + planeNormal * length;
        planeTip.w = 1;
    }
    // On the first recompute the base moves to the plane base and the tip sits one direction
    // vector away; Rebuild then replaces both with the plane's points in normal mode.
    if (first) {
        base = planeBase;
        tip = base + direction;
        tip.w = 1;
        server->RedrawViews();
    }
    return true;
}

void MT_Extrusion::ShowParamStates()
{
    const bool withDraft = options[WITH_DRAFT] != 0;
    // Draft mode hands the build to the sweep, so the strip and cap settings are greyed; a cap
    // distance is also greyed while its cap is none.
    for (int index : {COUNT, ORDER, START_CAP, END_CAP})
        kglSetParamGreyed(*server, *this, params[index], index, withDraft);
    kglSetParamGreyed(*server, *this, params[START_CAP_DISTANCE], START_CAP_DISTANCE,
                      withDraft || !CapMode(startCap));
    kglSetParamGreyed(*server, *this, params[END_CAP_DISTANCE], END_CAP_DISTANCE, withDraft || !CapMode(endCap));
    kglSetParamGreyed(*server, *this, params[DRAFT], DRAFT, !withDraft);
}

void MT_Extrusion::MoveTip(int index, bool normalMode, bool shift)
{
    // A typed length moves the tip along the current direction and leaves the direction unchanged.
    if (index == LENGTH) {
        tip = base + direction * length;
        tip.w = 1;
        server->RefreshParam(this, LENGTH, 0);
        return;
    }
    // Shift snaps the tip to an axis of the curve's global matrix before the projection below.
    if (index == TIP && shift) {
        kglMatrix44 global;
        if (kglLeaf* curve = CurveInput())
            curve->GetGlobalMatrix(&global, 0);
        tip = kglSnapToAxis(global, base, tip);
        server->RefreshParam(this, TIP, 0);
    }
    kglVector4 v = tip - base;
    // In normal mode the handle vector is projected onto the plane normal: normal (0,0,1) and v
    // (3,0,4) give v (0,0,4), so the length becomes 4.
    if (normalMode) {
        v = planeNormal * kglVec3Dot(planeNormal, v);
        tip = base + v;
        tip.w = 1;
    }
    const double along = kglLength3(v);
    // The length is replaced only when it differs by more than 1e-7, so a typed value survives
    // rounding.
    if (std::abs(std::abs(length) - along) > 1e-7)
        length = along;
    // A vector shorter than 1e-5 keeps the previous direction instead of dividing by almost
    // nothing.
    if (std::abs(length) > 1e-5) {
        direction = v * (1 / std::abs(length));
        direction.w = 1;
    }
    server->RefreshParam(this, LENGTH, 0);
}

void MT_Extrusion::BuildSurfaces(kglLKLD_NurbsCurve& curves)
{
    const bool caps = CapMode(startCap) || CapMode(endCap);
    kglLKLD_NurbsCurve edges;
    // Without strips, the edges still reach AddCaps, so caps can be built at zero length.
    const bool strips = std::abs(length) > kNoExtrusion;
    auto keepEdge = [&](std::unique_ptr<kglLKLD_NurbsCurveDesc> edge) {
        if (caps && edge && edges.Append(edge.get()))
            edge.release();
    };
    for (kglLKLD_NurbsCurveDesc* c : curves.mshpCurves) {
        // Null, invalid, degenerate and non-finite curves are skipped without ending the loop.
        if (!c || !c->IsValid(0) || c->IsDegenerate(kThinnestCurve) || !kglFiniteCurve(*c))
            continue;
        const uint32_t n = c->mshPoints.GetCount();
        if (c->nOrder != 2) {
            // A failed strip has already emptied the result, and this break ends the curve loop.
            if (strips && !AddStrip(c->mshPoints.GetItems(), n, c->mshKnots.GetItems(), c->mshKnots.GetCount(),
                                    c->nOrder, c->nFlags & 1))
                break;
            auto copy = std::make_unique<kglLKLD_NurbsCurveDesc>();
            // The whole curve is copied as a cap edge only when some cap is asked for.
            keepEdge(caps && copy->Copy(c) ? std::move(copy) : nullptr);
            continue;
        }
        const double segmentKnots[4] = {0, 0, 1, 1};
        // When bit 0 of the flags is set, the last point is joined back to the first: 4 points
        // give 4 segments instead of 3.
        const uint32_t segments = (c->nFlags & 1) ? n : n - 1;
        for (uint32_t i = 0; i < segments; i++) {
            const kglVector4 ends[2] = {c->mshPoints[i], c->mshPoints[(i + 1) % n]};
            // Squared lengths are compared, so segments shorter than 0.001 are skipped; 0.0005
            // gives 2.5e-7 < 1e-6.
            if (kglVec3Dot(ends[1] - ends[0], ends[1] - ends[0]) < kShortestSegment2)
                continue;
            // This break ends only this curve's segments; later curves are still visited.
            if (strips && !AddStrip(ends, 2, segmentKnots, 4, 2, 0))
                break;
            keepEdge(caps ? SegmentCurve(ends[0], ends[1], c->nOrder) : nullptr);
        }
    }
    if (caps)
        AddCaps(edges);
}

bool MT_Extrusion::AddStrip(const kglVector4* points, uint32_t pointCount, const double* knots, uint32_t knotCount,
                            int32_t orderU, int32_t flags)
{
    auto* strip = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    // Rows are held between 2 and kglMostNetPoints, and the order across them is no more than the
    // rows and within 2 to 7: count 2 with order 4 gives orderV 2.
    const uint32_t rows = uint32_t(std::clamp(count, 2, int32_t(kglMostNetPoints)));
    const uint32_t orderV = uint32_t(std::clamp(std::min(order, int32_t(rows)), 2, 7));
    if (!strip || !strip->mshPoints.SetCount(pointCount * rows, 0) ||
        !SetKnotList(strip->mshKnotsU, knots, knotCount) || !kglSetClampedKnots(strip->mshKnotsV, rows, orderV) ||
        !kglClearPointFlags(*strip)) {
        // A failed strip empties the whole result, not just this strip.
        EmptyLeaf();
        return false;
    }
    const kglVector4 offset = direction * length;
    for (uint32_t j = 0; j < rows; j++)
        for (uint32_t i = 0; i < pointCount; i++) {
            // Row j lies j/(rows-1) of the way along the offset, so 3 rows give 0, half and full;
            // each point's w is kept, so rational weights carry over.
            kglVector4 p = points[i] + offset * (double(j) / (rows - 1));
            p.w = points[i].w;
            // U runs along the curve and V along the extrusion, row-major by V.
            strip->mshPoints[i + j * pointCount] = p;
        }
    strip->nOrderU = orderU;
    strip->nOrderV = int32_t(orderV);
    strip->nPointsU = pointCount;
    strip->nPointsV = rows;
    strip->nFlags = flags;
    return true;
}

void MT_Extrusion::AddCaps(kglLKLD_NurbsCurve& edges)
{
    kglMain* main = kglGetMain();
    // Without a main object, the tolerance falls back to 0.001.
    const double tolerance = main ? main->tolerance : 0.001;
    // The edges are chained, joined and merged before BuildLoops can find closed loops; without
    // loops no cap is built.
    edges.BuildChains(tolerance, 0, 0, nullptr);
    edges.FindJoins(tolerance, 0);
    edges.MergeChains(1, tolerance);
    kglLKLD_NurbsCurveLoops loops;
    loops.Init();
    if (edges.BuildLoops(&loops, 0)) {
        const double sign = length < 0 ? -1 : 1;
        // Each start cap faces against the extrusion and each end cap faces along it.
        const double down[3] = {-direction.x * sign, -direction.y * sign, -direction.z * sign};
        const double up[3] = {-down[0], -down[1], -down[2]};
        if (CapMode(startCap))
            kglBuildCapSurfaces(edges, loops, CapMode(startCap), down, startCapDistance, *resultLeaf);
        // The end cap moves the edges in place by the extrusion, keeping the weights, so it must
        // come after the start cap.
        if (CapMode(endCap)) {
            const kglVector4 offset = direction * length;
            for (kglLKLD_NurbsCurveDesc* edge : edges.mshpCurves)
                for (kglVector4& p : edge->mshPoints) {
                    const double w = p.w;
                    p = p + offset;
                    p.w = w;
                }
            kglBuildCapSurfaces(edges, loops, CapMode(endCap), up, endCapDistance, *resultLeaf);
        }
    }
    // The loops are released whether or not they were built.
    loops.Done();
}

bool MT_Extrusion::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{BASE, &base}, {TIP, &tip}}, param, position);
}

void MT_Extrusion::DrawFeedback(kglLorix& d, kglWorld& world)
{
    kglDrawGuideLine(d, world, base, tip);
}

void MT_Extrusion::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{BASE, &base}, {TIP, &tip}});
}

intptr_t MT_Extrusion::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX:
            // When a is 2, the current free-direction choice becomes the shared default.
            if (a == 2)
                freeDirectionDefault = options[FREE_DIRECTION];
            if (!input || !server)
                return 0;
            CopyInputPlacement();
            return CopyMatrixToWorld() ? 1 : 0;
        case MT_MSG_INPUT_DELETED:
            // Only when the deleted node was the input is a CURVE change sent, so the next
            // recompute empties the result.
            if (kglForgetDeletedInput(params[CURVE], input, a))
                Send(MT_MSG_CHANGED, CURVE);
            return 0;
        case MT_MSG_EDIT_POINTS:
            // The base and tip are exposed by address, so point edits change the handles directly.
            if (auto* list = reinterpret_cast<kglFastMesh<kglVector4*>*>(a)) {
                list->Append(&base);
                list->Append(&tip);
            }
            return 0;
        case MT_MSG_PARAM_ORDER: return intptr_t(kExtrusionDisplayOrder);
        // The end of input switches on LENGTH's stored lower bound of 0.001.
        case MT_MSG_INPUT_END: params[LENGTH].lowerOn = 1; return 0;
        default: return DefaultProc(message, a, b);
    }
}
