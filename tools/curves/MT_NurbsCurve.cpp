// The control-point curve tool: the point list over all curves of the leaf (a curve end joined
// to another curve is listed once, by the curve that owns the shared point), the recompute that
// writes moved points back and keeps each curve's order within its points, the buttons (new
// curve, join, separate, reverse, weight, knot removal and insertion) and point editing.
#include "tools/curves/MT_NurbsCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "kits/nl/gwNLib.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/draw/kglDrawHooks.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"

namespace {

// Edits the control points of every curve in one curve leaf through a single list parameter. The
// points and entries arrays run in step, with one line per listed point and a separator line
// (index -1, with a dummy point) after each curve's lines. A joined end that its curve does not
// own is left out of that curve's lines. Point edits and buttons arrive as CHANGING and CHANGED
// messages, and Recompute applies a pending insertion, the order, the moved point and then the
// button before invalidating the leaf. SetMark keeps each line's mark equal to its curve's point
// flag, and any change to a curve's structure rebuilds the list.
constexpr uint32_t kNurbsCurveNameText = 16648;
constexpr int kNewCurveOrder = 4;
constexpr int kTellKind = int(0x80040000);  // beep, information, OK

// True for an end joined to another curve that this curve does not own; that end point is listed
// and moved through its partner, so the list skips it here.
bool IsJoinedShared(const kglLKLD_NurbsCurveDesc* curve, int end)
{
    return curve->rgJoin[end].pCurve && curve->rgJoin[end].bMaster == 0;
}

}  // namespace

// Static, so all instances of the tool share one weight value.
double MT_NurbsCurve::weight = 0;

MT_NurbsCurve::MT_NurbsCurve()
{
    // The point list is backed directly by the tool's own points array.
    kglSetPointParam(params[POINTS], 16635, 0, nullptr, -1);
    params[POINTS].isArray = 1;
    params[POINTS].value = &points;
    kglSetIntParam(params[ORDER], 16637, &order, 2, 7);
    kglSetButtonParam(params[NEW_CURVE], 16638);
    kglSetButtonParam(params[JOIN], 16639);
    kglSetButtonParam(params[SEPARATE], 16640);
    static const char16_t* closedTexts[2];
    closedTexts[0] = kglLoadString(16633);
    closedTexts[1] = kglLoadString(16634);
    kglSetChoiceParam(params[CLOSED], 16641, closed, closedTexts);
    kglSetButtonParam(params[REVERSE], 16642);
    kglSetDoubleParam(params[WEIGHT], 16643, 0, &weight, 0.01, 0.1);
    kglSetBounds(params[WEIGHT], true, 0.01, true, 10);
    // The knot removal tolerance starts from the scene tolerance when there is one.
    if (kglMain* main = kglGetMain())
        tolerance = main->GetTolerance();
    kglSetDoubleParam(params[TOLERANCE], 16644, 0, &tolerance, 0.01, 0.1);
    kglSetBounds(params[TOLERANCE], true, 0.00001, false, 0.1);
    kglSetButtonParam(params[REMOVE_KNOTS], 16645);
    kglSetIntParam(params[KNOT_COUNT], 16646, &knotCount, 1, 10);
    kglSetButtonParam(params[INSERT_KNOTS], 16647);
}

intptr_t MT_NurbsCurve::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_CURVE;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kNurbsCurveNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END:
            // Ending the tool empties both lists together so they stay the same length.
            points.SetCount(0, 0);
            entries.SetCount(0, 0);
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // Drag steps and the final change both go through Recompute, which tells them apart to
        // collect the changes made during a drag.
        case MT_MSG_CHANGED: return Recompute(message, int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8002));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(9011));
        case MT_MSG_TOOLTIP: return kglMsgArg(kglLoadString(17867));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoNurbsCurve"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_NurbsCurve));
        case MT_MSG_START_MODE: return kglEditToolStart;
        case MT_MSG_CODE_21:
        case MT_MSG_CLEARS_SELECTION: return 1;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_COMMAND_SELECTION_LIST: return POINTS;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_BUTTON_PRESSED:
            // The first press after a new leaf was made puts it into the clicked view's frame.
            if (leaf && newLeaf) {
                PlaceNewLeaf();
                newLeaf = 0;
            }
            return 0;
        case MT_MSG_INPUT_END:
            UpdateControlStates();
            if (current)
                order = current->nOrder;
            if (server)
                server->RefreshParam(this, ORDER, 0);
            return 0;
        case MT_MSG_PAGE_BUILT:
        case MT_MSG_PICK_MODE_CHANGED: UpdateControlStates(); return 0;
        case MT_MSG_GET_POINT: {
            const auto* hit = reinterpret_cast<const kglHitRecord*>(a);
            auto* out = reinterpret_cast<kglVector4*>(b);
            // The hit's item is an entry index; separator lines and hits on other parameters give
            // no point.
            if (!hit || !out || hit->GetParam() != POINTS || !IsPoint(uint32_t(hit->GetItem())))
                return 0;
            *out = points[uint32_t(hit->GetItem())];
            return 1;
        }
        default: break;
    }
    // Messages not handled above go to point editing, which answers -2 for those it does not take.
    if (intptr_t answer = EditPoints(message, a, b); answer != -2)
        return answer;
    return DefaultProc(message, a, b);
}

int MT_NurbsCurve::Box(uint32_t text, int kind)
{
    return server->MessageBox(int(kToolId), kglLoadString(text), kind);
}

intptr_t MT_NurbsCurve::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server)
        return 0;
    pendingInsert = -1;
    newLeaf = 0;
    // The current node is edited only when it is a leaf of the curve tool's kind; any other node
    // leads to a new leaf.
    auto* target = dynamic_cast<kglLeaf*>(server->GetCurrentNode());
    if (target && target->kindId != kglCurveToolCurveKind)
        target = nullptr;
    bool fresh = false;
    // A leaf that has a producer is edited through an editable copy; if no copy is made, the
    // attach fails.
    if (target && target->producer) {
        target = kglEditableCopy(*server, this, target, 16631, false);
        if (!target)
            return 0;
        fresh = true;
    }
    // An existing leaf's point list takes no point input, while a new leaf's list takes it right
    // away.
    if (target) {
        params[POINTS].flags &= ~MTP_FLAG_INPUT;
    } else {
        target = kglNewLeafByKind(kglCurveToolCurveKind);
        if (!target)
            return 0;
        server->NameNewObjectByTool(this, target);
        server->AddNode(target, server->IsControlKeyDown() == 1 ? MS_ADD_PLACE_INTERACTIVELY : 0);
        params[POINTS].flags |= MTP_FLAG_INPUT;
        // leaf must be set before PlaceNewLeaf, which writes its matrix; newLeaf makes the first
        // button press place it again in the view clicked.
        leaf = target;
        PlaceNewLeaf();
        newLeaf = 1;
        fresh = true;
    }
    leaf = target;
    data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    // A leaf without curves gets one new curve record; if there is still none, a leaf made here is
    // deleted again and the attach fails.
    if (data && data->mshpCurves.GetCount() == 0)
        leaf->SendKernel(LK_MSG_NEW_DESC, nullptr);
    if (!data || data->mshpCurves.GetCount() == 0) {
        if (newLeaf)
            leaf->Delete();
        leaf = nullptr;
        return 0;
    }
    // The first selected curve becomes current, else the first curve; the closed choice mirrors
    // its periodic flag.
    current = data->mshpCurves[0];
    for (kglLKLD_NurbsCurveDesc* curve : data->mshpCurves)
        if (leaf->SendKernel(LK_MSG_IS_DESC_SELECTED, curve)) {
            current = curve;
            break;
        }
    closed[1] = (current->nFlags & NURBS_DESC_PERIODIC) != 0;
    closed[0] = !closed[1];
    leaf->SendKernel(LK_MSG_SELECT_DESC, current, 1);
    RebuildEntries();
    params[POINTS].currentIndex = 0;
    // The list cursor starts on the first marked line, else on the first line.
    for (uint32_t i = 0; i < entries.GetCount(); i++)
        if (entries[i].mark) {
            params[POINTS].currentIndex = int32_t(i);
            break;
        }
    // A fresh or copied curve is switched to order 4 with uniform knots.
    if (fresh && current->nOrder != kNewCurveOrder) {
        current->nOrder = kNewCurveOrder;
        MakeUniformKnots();
    }
    order = current->nOrder;
    leaf->editTool = int32_t(kToolId);
    // Editing happens in place on the leaf, so the tool has no input nodes and no separate result
    // leaf.
    inputNodes = nullptr;
    inputCount = 0;
    resultLeaf = nullptr;
    knotCount = 1;
    UpdateWeight();
    return StartRunning();
}

void MT_NurbsCurve::PlaceNewLeaf()
{
    // The matrix starts from identity; with view placement on, it is multiplied by the current
    // view's frame.
    leaf->matrix.SetIdentity();
    if (!kglViewPlacementOn(server->GetWorld()))
        return;
    kglVector4 frame[3];
    server->GetViewFrame(frame, 0);
    leaf->matrix.MultiplyFrame(frame[2], frame[0], frame[1]);
}

void MT_NurbsCurve::RebuildEntries()
{
    points.SetCount(0, 0);
    entries.SetCount(0, 0);
    // Adds a line and its point together; if the point cannot be added the line is taken back, so
    // the two arrays keep the same length.
    auto append = [this](const NC_PointInfo& entry, const kglVector4& p) {
        if (!entries.Append(entry))
            return false;
        if (points.Append(p))
            return true;
        entries.RemoveLast();
        return false;
    };
    // Without curves, a single separator line for the current curve keeps the list from being
    // empty.
    if (!data || data->mshpCurves.GetCount() == 0) {
        append({-1, current, 0}, {0, 0, 0, 1});
        return;
    }
    for (kglLKLD_NurbsCurveDesc* curve : data->mshpCurves) {
        const uint32_t n = curve->mshPoints.GetCount();
        // The flags are sized to the points, so each listed point has a mark to read.
        curve->mshPointFlags.SetCount(n, 1);
        for (uint32_t i = 0; i < n; i++) {
            // Example: curve A of 3 points and curve B of 2, whose start is a joined end B does
            // not own, give the lines A0, A1, A2, separator, B1, separator.
            if ((i == 0 && IsJoinedShared(curve, 0)) || (i + 1 == n && IsJoinedShared(curve, 1)))
                continue;
            if (!append({int32_t(i), curve, curve->mshPointFlags[i]}, curve->mshPoints[i]))
                return;
        }
        if (!append({-1, curve, 0}, {0, 0, 0, 1}))
            return;
    }
}

void MT_NurbsCurve::MakeUniformKnots()
{
    if (!current)
        return;
    // Builds a clamped uniform knot vector of span + p knots, where span is the point count but at
    // least the order p: knot j is j - p + 1 held within 0..span - p + 1. Five points of order 4
    // give 0 0 0 0 1 2 2 2 2, and two points of order 4 give 0 0 0 0 1 1 1 1. An order below 1
    // counts as 1.
    const int32_t n = int32_t(current->mshPoints.GetCount()), p = std::max(current->nOrder, 1);
    const int32_t span = std::max(n, p);
    // If the knots cannot be resized, the old knots stay.
    if (!current->mshKnots.SetCount(uint32_t(span + p), 0))
        return;
    for (int32_t j = 0; j < span + p; j++)
        current->mshKnots[uint32_t(j)] = std::clamp(j - p + 1, 0, span - p + 1);
}

bool MT_NurbsCurve::HasUniformKnots() const
{
    // Curves shorter than their order, or of order 1 or less, count as uniform, so no question is
    // asked for them.
    if (!current || current->nOrder <= 1 || int32_t(current->mshPoints.GetCount()) < current->nOrder)
        return true;
    const int32_t n = int32_t(current->mshPoints.GetCount()), p = current->nOrder;
    const kglFastMesh<double>& U = current->mshKnots;
    if (int32_t(U.GetCount()) != n + p)
        return false;
    const double k0 = U[0];
    for (int32_t j = 0; j < n + p; j++) {
        // This is the same clamped pattern as MakeUniformKnots, shifted to start at the first
        // knot: with k0 = 5, five points of order 4 must read 5 5 5 5 6 7 7 7 7. Any other value
        // or knot count is not uniform.
        const double want = j < p ? k0 : j < n ? k0 + j - p + 1 : k0 + n - p + 1;
        if (U[uint32_t(j)] != want)
            return false;
    }
    return true;
}

bool MT_NurbsCurve::MayMakeKnotsUniform()
{
    // Only non-uniform knots need the question; any answer but yes stops the edit that would
    // replace them.
    return HasUniformKnots() || Box(16630, kglEditToolAskStyle) == MS_ANSWER_YES;
}

bool MT_NurbsCurve::IsPoint(uint32_t entry) const
{
    // Separators (index -1) and out-of-range entries are not points.
    return entry < entries.GetCount() && entries[entry].index >= 0;
}

bool MT_NurbsCurve::IsJoinedEnd(uint32_t entry) const
{
    if (!IsPoint(entry))
        return false;
    const kglLKLD_NurbsCurveDesc* curve = entries[entry].curve;
    const int32_t index = entries[entry].index, last = int32_t(curve->mshPoints.GetCount()) - 1;
    // A joined end counts here whether or not this curve owns it, unlike IsJoinedShared.
    return (index == 0 && curve->rgJoin[0].pCurve) || (index == last && curve->rgJoin[1].pCurve);
}

// The entry's position goes into its curve with the curve's weight; a shared end moves the
// joined curve's end with it.
bool MT_NurbsCurve::WritePoint(uint32_t entry)
{
    if (!IsPoint(entry))
        return false;
    kglLKLD_NurbsCurveDesc* curve = entries[entry].curve;
    const uint32_t i = uint32_t(entries[entry].index);
    // An index beyond the curve's points is not written.
    if (i >= curve->mshPoints.GetCount())
        return false;
    kglVector4& stored = curve->mshPoints[i];
    const kglVector4& p = points[entry];
    // An unchanged position returns false, so a drag step that did not move counts as no change;
    // the stored weight w is always kept.
    if (stored.x == p.x && stored.y == p.y && stored.z == p.z)
        return false;
    stored = {p.x, p.y, p.z, stored.w};
    const uint32_t last = curve->mshPoints.GetCount() - 1;
    // A moved first or last point carries the partner's joined end along; the join's end number
    // picks which end of the partner.
    for (int end : {0, 1}) {
        if (i != (end ? last : 0) || !curve->rgJoin[end].pCurve)
            continue;
        kglLKLD_NurbsCurveDesc* partner = curve->rgJoin[end].pCurve;
        if (partner->mshPoints.GetCount() == 0)
            continue;
        kglVector4& shared = partner->EndPoint(curve->rgJoin[end].nEnd == 1);
        shared = {p.x, p.y, p.z, shared.w};
    }
    return true;
}

void MT_NurbsCurve::Propagate(uint32_t message)
{
    leaf->SendKernel(LK_MSG_INVALIDATE);
    // The leaf is always invalidated; the update is passed on only when propagate is set.
    if (propagate)
        kglPropagateUpdate(leaf, message);
}

intptr_t MT_NurbsCurve::Recompute(uint32_t message, int index)
{
    if (!server || !current || !leaf)
        return 0;
    bool changed = false;
    // InsertPoint only lists the new line. The curve gets the point here, at the pending index
    // clamped to the point count, with weight 1, unmarked, and with uniform knots.
    if (pendingInsert >= 0) {
        const uint32_t at = std::min(uint32_t(pendingInsert), current->mshPoints.GetCount());
        const int32_t entry = params[POINTS].currentIndex;
        const kglVector4 p = IsPoint(uint32_t(entry)) ? points[uint32_t(entry)] : kglVector4{0, 0, 0, 1};
        if (current->mshPoints.Insert(at, {p.x, p.y, p.z, 1}) && current->mshPointFlags.Insert(at, 0)) {
            MakeUniformKnots();
            changed = true;
        }
        leaf->SendKernel(LK_MSG_INVALIDATE);
        pendingInsert = -1;
    }
    // The order is held between 2 and the point count, with 2 as the floor: order 5 on three
    // points gives 3, and a single point still gets 2.
    const int32_t wanted = std::max(std::min(order, int32_t(current->mshPoints.GetCount())), 2);
    // A typed order that would replace non-uniform knots asks first; declining returns before any
    // further change.
    if (index == ORDER && wanted != current->nOrder && !MayMakeKnotsUniform())
        return 0;
    if (wanted != current->nOrder) {
        current->nOrder = wanted;
        MakeUniformKnots();
        server->RefreshParam(this, ORDER, 0);
        changed = true;
    }
    // Only a full recompute or a point edit writes the cursor's point; the write counts as a
    // change only in the full case or while point input is active.
    if (index == -1 || index == POINTS) {
        const bool moved = WritePoint(uint32_t(std::max(params[POINTS].currentIndex, 0)));
        if (moved && (index == -1 || server->IsPointInputActive()))
            changed = true;
    }
    // During a drag the changes collect in dragChanges; the final CHANGED takes them over and
    // clears them, so a drag that moved at any step is propagated at its end.
    if (message == MT_MSG_CHANGING) {
        dragChanges |= changed;
    } else {
        changed |= dragChanges != 0;
        dragChanges = 0;
    }
    // A failed button action stops here without propagating; a new curve has set up its own state
    // and returns here too.
    if (!Act(index, changed))
        return 0;
    if (index == NEW_CURVE)
        return 0;
    // The closed choice sets or clears the current curve's periodic flag on each recompute that
    // gets this far.
    current->nFlags = closed[1] ? current->nFlags | NURBS_DESC_PERIODIC : current->nFlags & ~NURBS_DESC_PERIODIC;
    if (changed) {
        // A weight edit has just set the weight itself, so the weight is not recomputed from the
        // marks.
        if (index != WEIGHT)
            UpdateWeight();
        Propagate(message);
    }
    if (kglWorld* world = server->GetWorld()) {
        // The world's auxiliary matrix is set to the leaf's global matrix.
        kglMatrix44* input = world->GetAuxMatrix();
        input->SetIdentity();
        leaf->GetGlobalMatrix(input, 0);
    }
    UpdateControlStates();
    return 0;
}

bool MT_NurbsCurve::Act(int index, bool& changed)
{
    switch (index) {
        case NEW_CURVE: return NewCurve();
        case JOIN: Join(); break;
        case SEPARATE: Separate(); break;
        case REVERSE: ReverseCurrent(); break;
        case WEIGHT:
            // An out-of-range weight is clamped and shown again, then written into every marked
            // point, both in the list and in its curve.
            if (weight < kglLightestWeight || weight > kglHeaviestWeight) {
                weight = std::clamp(weight, kglLightestWeight, kglHeaviestWeight);
                server->RefreshParam(this, WEIGHT, 0);
            }
            for (uint32_t i = 0; i < entries.GetCount(); i++)
                if (IsPoint(i) && entries[i].mark) {
                    points[i].w = weight;
                    entries[i].curve->mshPoints[uint32_t(entries[i].index)].w = weight;
                }
            changed = true;
            break;
        // A failed knot edit ends the recompute without a change.
        case REMOVE_KNOTS:
            if (!RemoveKnots())
                return false;
            changed = true;
            break;
        case INSERT_KNOTS:
            if (!InsertKnots())
                return false;
            changed = true;
            break;
        default: break;
    }
    return true;
}

// After any change to the curves' structure, the list is rebuilt and the page and views refreshed.
void MT_NurbsCurve::EntriesChanged()
{
    RebuildEntries();
    server->RefreshParams(0, 0);
    leaf->SendKernel(LK_MSG_INVALIDATE);
    server->RedrawViews();
}

// The new curve's separator goes in after the current curve's lines, every other line keeping
// its place, so the page's list is not rebuilt under it.
bool MT_NurbsCurve::NewCurve()
{
    // An active point input on the list is finished first.
    if (server->GetCurrentInputParam() == POINTS)
        server->FinishTool(1);
    const int32_t item = params[POINTS].currentIndex;
    kglLKLD_NurbsCurveDesc* from = IsPoint(uint32_t(item)) ? entries[uint32_t(item)].curve : nullptr;
    const int32_t fromIndex = from ? entries[uint32_t(item)].index : -1;
    // Only the current curve's last point stays marked, so only that end can be continued.
    auto clearFlags = [this] {
        for (kglLKLD_NurbsCurveDesc* c : data->mshpCurves)
            std::fill(c->mshPointFlags.begin(), c->mshPointFlags.end(), 0);
    };
    clearFlags();
    if (const uint32_t n = current->mshPointFlags.GetCount())
        current->mshPointFlags[n - 1] = 1;
    // fromSelected therefore holds only when the cursor line is the current curve's last point.
    const bool fromSelected = from && uint32_t(fromIndex) < from->mshPointFlags.GetCount() &&
                              from->mshPointFlags[uint32_t(fromIndex)];
    auto* curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!curve)
        return false;
    curve->nOrder = current->nOrder;
    // The separator goes right after the current curve's separator, or at the end of the list when
    // there is none.
    uint32_t at = entries.GetCount();
    for (uint32_t i = 0; i < entries.GetCount(); i++)
        if (entries[i].curve == current && entries[i].index < 0)
            at = i + 1;
    // If only the point went in, it is removed again and the new curve record taken back, so the
    // lists stay in step.
    if (!points.Insert(at, {0, 0, 0, 1}) || !entries.Insert(at, {-1, curve, 0})) {
        if (points.GetCount() > entries.GetCount())
            points.Remove(at, 1);
        leaf->SendKernel(LK_MSG_REMOVE_DESC, curve);
        return false;
    }
    // end is the picked end of from (0 first, 1 last) when from has at least two points and the
    // picked point is marked, else -1.
    const int end = !from || from->mshPoints.GetCount() < 2 || !fromSelected ? -1
                    : fromIndex == 0                                     ? 0
                    : fromIndex == int32_t(from->mshPoints.GetCount()) - 1 ? 1
                                                                           : -1;
    // An end not yet joined gives the new curve its first point, a copy of that end, and the two
    // join records name each other.
    if (end >= 0 && !from->rgJoin[end].pCurve) {
        if (!curve->mshPoints.Append(from->EndPoint(end)) || !curve->mshPointFlags.Append(0)) {
            points.Remove(at, 1);
            entries.Remove(at, 1);
            leaf->SendKernel(LK_MSG_REMOVE_DESC, curve);
            return false;
        }
        from->rgJoin[end].Set(curve, 0, 1);
        curve->rgJoin[0].Set(from, end, 0);
    }
    // All marks are cleared again, on curves and lines, so the new curve starts with nothing
    // selected.
    clearFlags();
    for (NC_PointInfo& entry : entries)
        entry.mark = 0;
    MakeCurrent(curve);
    params[POINTS].currentIndex = int32_t(at);
    server->RefreshParams(0, 0);
    server->ActivateParam(POINTS);
    // The order is clamped to the new curve's points as in Recompute, then the knots are made
    // uniform.
    current->nOrder = std::max(std::min(order, int32_t(current->mshPoints.GetCount())), 2);
    MakeUniformKnots();
    return true;
}

// The first two selected end points are joined, the first moving onto the second.
void MT_NurbsCurve::Join()
{
    kglLKLD_NurbsCurveDesc* curves[2] = {};
    int ends[2] = {};
    int found = 0;
    // Interior marked points are skipped, and the search stops at the second end found.
    for (uint32_t i = 0; i < entries.GetCount() && found < 2; i++) {
        if (!IsPoint(i) || !entries[i].mark)
            continue;
        kglLKLD_NurbsCurveDesc* curve = entries[i].curve;
        const int32_t last = int32_t(curve->mshPoints.GetCount()) - 1;
        if (entries[i].index != 0 && entries[i].index != last)
            continue;
        curves[found] = curve;
        ends[found++] = entries[i].index == 0 ? 0 : 1;
    }
    // With fewer than two marked ends, nothing is joined.
    if (found < 2)
        return;
    // Each curve's join record at its end names the other; the first end's position then moves
    // onto the second, keeping its own weight.
    curves[0]->rgJoin[ends[0]].Set(curves[1], ends[1], 0);
    curves[1]->rgJoin[ends[1]].Set(curves[0], ends[0], 1);
    kglVector4& moved = curves[0]->EndPoint(ends[0]);
    const kglVector4& target = curves[1]->EndPoint(ends[1]);
    moved = {target.x, target.y, target.z, moved.w};
    EntriesChanged();
}

void MT_NurbsCurve::Separate()
{
    for (uint32_t i = 0; i < entries.GetCount(); i++) {
        if (!IsPoint(i) || !entries[i].mark)
            continue;
        kglLKLD_NurbsCurveDesc* curve = entries[i].curve;
        const int32_t last = int32_t(curve->mshPoints.GetCount()) - 1;
        for (int end : {0, 1}) {
            if (entries[i].index != (end ? last : 0) || !curve->rgJoin[end].pCurve)
                continue;
            // This is the partner's record at the joined end. It is cleared only when it still
            // names this curve, and this curve's own record is cleared either way.
            kglLKLD_NurbsCurveJoin& other = curve->rgJoin[end].pCurve->rgJoin[curve->rgJoin[end].nEnd == 1];
            if (other.pCurve == curve)
                other.Init();
            curve->rgJoin[end].Init();
        }
    }
    EntriesChanged();
}

// Points and knots reversed in place; the partners of both ends are told of their new ends.
void MT_NurbsCurve::ReverseCurrent()
{
    std::reverse(current->mshPoints.begin(), current->mshPoints.end());
    std::reverse(current->mshPointFlags.begin(), current->mshPointFlags.end());
    kglFastMesh<double>& U = current->mshKnots;
    if (U.GetCount()) {
        // The knots are mirrored, reversed and subtracted from first + last, so 0 0 1 3 3 becomes
        // 0 0 2 3 3.
        const double sum = U[0] + U[U.GetCount() - 1];
        std::reverse(U.begin(), U.end());
        for (double& k : U)
            k = sum - k;
    }
    // The join records change ends with the points, and each partner's record is given the new end
    // number.
    std::swap(current->rgJoin[0], current->rgJoin[1]);
    for (int end : {0, 1}) {
        kglLKLD_NurbsCurveJoin& join = current->rgJoin[end];
        if (join.pCurve)
            join.pCurve->rgJoin[join.nEnd == 1].nEnd = end;
    }
    EntriesChanged();
}

// The curve is rebuilt in the numerics library's form and written back only when both steps
// succeed, so a failure leaves it as it was.
bool MT_NurbsCurve::RemoveKnots()
{
    // A curve without points has nothing to remove and succeeds.
    if (current->mshPoints.GetCount() == 0)
        return true;
    kglNCurve curve;
    // The numerics-library call works on the converted copy with the removal tolerance.
    if (!curve.SetFromCurveDesc(current) || N_toocra(&curve, tolerance, &curve, &curve.ctx) != gwNLib::NL_OK)
        return false;
    kglFastMesh<kglVector4> newPoints;
    kglFastMesh<double> newKnots;
    int newOrder = 0;
    // If no points come back or the flags cannot be resized, the curve stays unchanged.
    if (!curve.GetArrays(&newPoints, &newKnots, &newOrder) || newPoints.GetCount() == 0 ||
        !current->mshPointFlags.SetCount(newPoints.GetCount(), 1))
        return false;
    // Swapping moves the new arrays in without copying them.
    std::swap(current->mshPoints, newPoints);
    std::swap(current->mshKnots, newKnots);
    current->nOrder = newOrder;
    EntriesChanged();
    return true;
}

bool MT_NurbsCurve::InsertKnots()
{
    int32_t first = -1, last = -1;
    const int32_t n = int32_t(current->mshPoints.GetCount());
    // The first and last marked points of the current curve, in list order.
    for (uint32_t i = 0; i < entries.GetCount(); i++)
        if (IsPoint(i) && entries[i].curve == current && entries[i].mark) {
            if (first < 0)
                first = entries[i].index;
            last = entries[i].index;
        }
    // The shared last point is listed by the partner; its mark there counts here.
    const kglLKLD_NurbsCurveJoin& endJoin = current->rgJoin[1];
    // The shared last point is treated as marked when its flag is set at the partner's end.
    if (first >= 0 && IsJoinedShared(current, 1) && endJoin.pCurve->mshPointFlags.GetCount() &&
        endJoin.pCurve->mshPointFlags[endJoin.nEnd == 1 ? endJoin.pCurve->mshPointFlags.GetCount() - 1 : 0])
        last = n - 1;
    const int32_t p = current->nOrder;
    // Two different marked points and a full knot vector are needed; otherwise the user is told
    // and nothing changes.
    if (first < 0 || last <= first || int32_t(current->mshKnots.GetCount()) < n + p) {
        Box(16632, kTellKind);
        return false;
    }
    // The Greville abscissa of control point k: the mean of the p - 1 knots after knot k.
    auto spanMean = [&](int32_t k) {
        double sum = 0;
        for (int32_t j = k + 1; j <= k + p - 1; j++)
            sum += current->mshKnots[uint32_t(j)];
        return p > 1 ? sum / (p - 1) : current->mshKnots[uint32_t(k)];
    };
    // Example: knots 0 0 0 0 1 2 2 2 2 of order 4 with marks on points 1 and 3 give a = 1/3 and b
    // = 5/3. With one knot the list is 0, 1, 2: the end knots frame new values spaced evenly
    // between a and b.
    const double a = spanMean(first), b = spanMean(last);
    std::vector<double> values{current->mshKnots[0]};
    for (int32_t j = 1; j <= knotCount; j++)
        values.push_back(a + (b - a) * j / (knotCount + 1));
    values.push_back(current->mshKnots[current->mshKnots.GetCount() - 1]);
    kglNURBS curve;
    if (!curve.SetFromCurveDesc(current, 1) || !curve.RefineKnots(values.data(), uint32_t(values.size()), 0, 0) ||
        !kglClearPointFlags(*current))
        return false;
    EntriesChanged();
    return true;
}

void MT_NurbsCurve::UpdateWeight()
{
    // The weight field shows the mean weight of the marked points, so weights 1 and 2 show 1.5;
    // without marks it keeps its value.
    double sum = 0;
    int count = 0;
    for (uint32_t i = 0; i < entries.GetCount(); i++)
        if (IsPoint(i) && entries[i].mark) {
            sum += points[i].w;
            count++;
        }
    if (count == 0)
        return;
    const double mean = sum / count;
    if (mean != weight) {
        weight = mean;
        if (server)
            server->RefreshParam(this, WEIGHT, 0);
    }
}

void MT_NurbsCurve::UpdateControlStates()
{
    if (!server)
        return;
    // Joins, knot insertion and weights act on marked points, which the user marks in the
    // point pick mode.
    const bool pointMode = server->GetPickMode() == 1;
    bool selected = false;
    for (const NC_PointInfo& entry : entries)
        selected = selected || (entry.index >= 0 && entry.mark);
    // Joining, separating and knot insertion are enabled only in point pick mode; the weight also
    // needs at least one marked point.
    for (int index : {JOIN, SEPARATE, KNOT_COUNT, INSERT_KNOTS})
        server->SetParamState(this, index, pointMode);
    server->SetParamState(this, WEIGHT, pointMode && selected);
}

void MT_NurbsCurve::MakeCurrent(kglLKLD_NurbsCurveDesc* curve)
{
    // Only one curve is selected at a time: all are deselected before the new current one is
    // selected, and its order and closed state fill the page.
    if (!curve || curve == current)
        return;
    leaf->SendKernel(LK_MSG_SELECT_ALL_DESCS, 0);
    current = curve;
    // An order below 2 shows as 2.
    order = std::max(current->nOrder, 2);
    leaf->SendKernel(LK_MSG_SELECT_DESC, current, 1);
    closed[1] = (current->nFlags & NURBS_DESC_PERIODIC) != 0;
    closed[0] = !closed[1];
    server->RefreshParams(0, 0);
    server->RedrawViews();
}

void MT_NurbsCurve::SetMark(uint32_t entry, int32_t mark)
{
    if (!IsPoint(entry))
        return;
    // The line's mark and the curve's point flag are set together; separators are ignored.
    entries[entry].mark = mark;
    kglLKLD_NurbsCurveDesc* curve = entries[entry].curve;
    if (uint32_t(entries[entry].index) < curve->mshPointFlags.GetCount())
        curve->mshPointFlags[uint32_t(entries[entry].index)] = (unsigned char)mark;
}

// -2 for the messages that are not point editing.
intptr_t MT_NurbsCurve::EditPoints(uint32_t message, intptr_t a, intptr_t b)
{
    // The cursor line, where a negative cursor means the first line.
    const uint32_t item = uint32_t(std::max(params[POINTS].currentIndex, 0));
    switch (message) {
        case MT_MSG_INSERT_ITEM: return current && InsertPoint();
        case MT_MSG_DELETE_ITEM: return current && DeletePoint();
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
            if (!IsPoint(item))
                return 0;
            // Selecting a point makes its curve current, then marks or unmarks it and refreshes
            // the weight.
            MakeCurrent(entries[item].curve);
            SetMark(item, message == MT_MSG_SELECT_ITEM);
            UpdateWeight();
            return 1;
        case MT_MSG_TOGGLE_ITEM:
            if (!IsPoint(item))
                return 0;
            SetMark(item, !entries[item].mark);
            UpdateWeight();
            return 1;
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ALL_ITEMS:
            // The curve flags are set first, which also covers shared ends that have no line of
            // their own. The lines are then selected, cleared, or each toggled from its own mark.
            if (data)
                for (kglLKLD_NurbsCurveDesc* curve : data->mshpCurves)
                    std::fill(curve->mshPointFlags.begin(), curve->mshPointFlags.end(),
                              message == MT_MSG_SELECT_ALL_ITEMS ? 1 : 0);
            for (uint32_t i = 0; i < entries.GetCount(); i++)
                SetMark(i, message == MT_MSG_SELECT_ALL_ITEMS ? 1 : message == MT_MSG_DESELECT_ALL_ITEMS ? 0 : !entries[i].mark);
            UpdateWeight();
            return message == MT_MSG_TOGGLE_ALL_ITEMS ? 0 : 1;
        case MT_MSG_SELECT_ITEM_RANGE: {
            for (uint32_t i = 0; i < entries.GetCount(); i++)
                SetMark(i, 0);
            if (entries.GetCount() == 0)
                return 1;
            const uint32_t lastEntry = entries.GetCount() - 1;
            const uint32_t from = std::min(item, lastEntry);
            const uint32_t to = std::min(uint32_t(std::max<intptr_t>(b, 0)), lastEntry);
            const uint32_t low = std::min(from, to), high = std::max(from, to);
            for (uint32_t i = low; i <= high; i++)
                SetMark(i, 1);
            UpdateWeight();
            return 1;
        }
        case MT_MSG_IS_ITEM_SELECTED: return IsPoint(uint32_t(b)) && entries[uint32_t(b)].mark;
        case MT_MSG_SELECTED_ITEM_COUNT:
            // Only point lines count, never separators.
            return std::count_if(entries.begin(), entries.end(), [](const NC_PointInfo& e) { return e.index >= 0 && e.mark; });
        case MT_MSG_IS_ITEM_INDEX: return a >= 0 && IsPoint(uint32_t(a));
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(16649));
        case MT_MSG_DELETE_SELECTED_ITEMS: DeleteSelected(); return 1;
        default: return -2;
    }
}

bool MT_NurbsCurve::InsertPoint()
{
    // Inserting rebuilds the knots as uniform, so non-uniform knots ask first.
    if (!MayMakeKnotsUniform())
        return false;
    const uint32_t at = std::min(uint32_t(std::max(params[POINTS].currentIndex, 0)), entries.GetCount());
    if (at >= entries.GetCount())
        return false;
    kglLKLD_NurbsCurveDesc* curve = entries[at].curve;
    MakeCurrent(curve);
    const uint32_t n = curve->mshPoints.GetCount();
    const bool separator = entries[at].index < 0;
    // On a point line, a copy of that point is inserted before it. On a separator, the point goes
    // after the curve's last point, or at index n - 1 when that last point is a shared end the
    // curve does not own, so the shared end stays last.
    const kglVector4 p = !separator ? points[at] : n ? curve->mshPoints[n - 1] : kglVector4{0, 0, 0, 1};
    int32_t index = separator ? int32_t(n) : entries[at].index;
    if (separator && IsJoinedShared(curve, 1))
        index = int32_t(n) - 1;
    if (!points.Insert(at, p))
        return false;
    if (!entries.Insert(at, {index, curve, 0})) {
        points.Remove(at, 1);
        return false;
    }
    // The curve itself is not changed yet, since the next Recompute inserts at this index. The
    // following lines of the same curve move up one index now to match.
    pendingInsert = index;
    for (uint32_t i = at + 1; i < entries.GetCount() && entries[i].curve == curve && entries[i].index >= 0; i++)
        entries[i].index++;
    // After an insertion past the start, only the line before the new one is marked.
    if (index > 0 && at > 0) {
        for (uint32_t i = 0; i < entries.GetCount(); i++)
            SetMark(i, 0);
        SetMark(at - 1, 1);
    }
    UpdateWeight();
    UpdateControlStates();
    return true;
}

bool MT_NurbsCurve::DeletePoint()
{
    // Deleting rebuilds the knots, so non-uniform knots ask first.
    if (!MayMakeKnotsUniform())
        return false;
    const uint32_t at = uint32_t(std::max(params[POINTS].currentIndex, 0));
    if (!IsPoint(at))
        return false;
    kglLKLD_NurbsCurveDesc* curve = entries[at].curve;
    const uint32_t index = uint32_t(entries[at].index);
    entries.Remove(at, 1);
    points.Remove(at, 1);
    // While an insertion is pending, only the lines go. Otherwise the point and its flag are
    // removed, the later lines of that curve move down one index, and that curve's knots are
    // rebuilt by making it current for the call.
    if (pendingInsert < 0 && index < curve->mshPoints.GetCount()) {
        curve->mshPoints.Remove(index, 1);
        if (index < curve->mshPointFlags.GetCount())
            curve->mshPointFlags.Remove(index, 1);
        for (uint32_t i = at; i < entries.GetCount() && entries[i].curve == curve && entries[i].index >= 0; i++)
            entries[i].index--;
        kglLKLD_NurbsCurveDesc* was = current;
        current = curve;
        MakeUniformKnots();
        current = was;
        leaf->SendKernel(LK_MSG_INVALIDATE);
        Send(MT_MSG_CHANGED, -1);
    }
    // A cursor left on a separator steps back to the line before it.
    if (at > 0 && at < entries.GetCount() && entries[at].index < 0)
        params[POINTS].currentIndex = int32_t(at) - 1;
    // Any pending insertion is dropped.
    pendingInsert = -1;
    return true;
}

// Marked points go with their flags; a shared end goes from both curves, and curves left
// without points leave the leaf.
void MT_NurbsCurve::DeleteSelected()
{
    if (!data || !MayMakeKnotsUniform())
        return;
    // A marked joined end marks the partner's end too, so both copies of the shared point go, and
    // the join is undone on both sides. Curves whose flags do not match their points are left out.
    for (kglLKLD_NurbsCurveDesc* curve : data->mshpCurves) {
        const uint32_t n = curve->mshPoints.GetCount();
        if (curve->mshPointFlags.GetCount() != n)
            continue;
        for (int end : {0, 1}) {
            kglLKLD_NurbsCurveJoin& join = curve->rgJoin[end];
            if (!n || !join.pCurve || !curve->mshPointFlags[end ? n - 1 : 0])
                continue;
            kglLKLD_NurbsCurveDesc* partner = join.pCurve;
            const uint32_t m = partner->mshPoints.GetCount();
            if (m && partner->mshPointFlags.GetCount() == m)
                partner->mshPointFlags[join.nEnd == 1 ? m - 1 : 0] = 1;
            partner->rgJoin[join.nEnd == 1].Init();
            join.Init();
        }
    }
    kglFastMesh<kglLKLD_NurbsCurveDesc*> emptied;
    for (kglLKLD_NurbsCurveDesc* curve : data->mshpCurves) {
        // Points are removed from the back so the remaining indices stay valid.
        for (uint32_t i = curve->mshPoints.GetCount(); i-- > 0;)
            if (i < curve->mshPointFlags.GetCount() && curve->mshPointFlags[i]) {
                curve->mshPoints.Remove(i, 1);
                curve->mshPointFlags.Remove(i, 1);
            }
        if (curve->mshPoints.GetCount() == 0)
            emptied.Append(curve);
    }
    // Emptied curves leave the leaf while more than one curve remains; the last curve stays even
    // without points.
    for (kglLKLD_NurbsCurveDesc* curve : emptied) {
        if (data->mshpCurves.GetCount() == 1)
            break;
        leaf->SendKernel(LK_MSG_REMOVE_DESC, curve);
        if (curve == current)
            current = nullptr;
    }
    // If the current curve left the leaf, the first curve takes its place. Each curve's knots are
    // then rebuilt through current, which is restored afterwards.
    if (!current)
        current = data->mshpCurves[0];
    kglLKLD_NurbsCurveDesc* was = current;
    for (kglLKLD_NurbsCurveDesc* curve : data->mshpCurves) {
        current = curve;
        MakeUniformKnots();
    }
    current = was;
    RebuildEntries();
    leaf->SendKernel(LK_MSG_INVALIDATE);
    Send(MT_MSG_CHANGED, ORDER);
    server->RefreshParams(0, 0);
}

void MT_NurbsCurve::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Nothing is drawn unless the tool is interactive and has a leaf and its curve data.
    if (!display || !world || !leaf || !data || !server->IsToolInteractive(this))
        return;
    kglLorix& d = *display;
    kglDrawToolOverlay(
        d, this, *leaf,
        [&] {
            // The control polygon of every curve is drawn as a line strip in highlight 2.
            world->BeginHighlight(2);
            for (kglLKLD_NurbsCurveDesc* curve : data->mshpCurves) {
                d.BeginPrimitive(kglLX_LineStrip, curve->mshPoints.GetCount());
                for (const kglVector4& p : curve->mshPoints)
                    d.AddVertex(kglVector4{p.x, p.y, p.z, 1});
                d.EndPrimitive();
            }
            world->EndHighlight();
        },
        [&] {
            world->BeginHighlight(1);
            const float size = float(world->colors.overlayPointSize[1]);
            auto point = [&](uint32_t i, const kglVector4& colour) {
                d.VertexColor(colour);
                d.BeginPrimitive(kglLX_Points, 1);
                d.AddVertex(kglVector4{points[i].x, points[i].y, points[i].z, 1});
                d.EndPrimitive();
            };
            // Points are named POINTS and then by their entry index, the numbers a hit record
            // gives back to GET_POINT.
            d.PushName(POINTS);
            d.PushName(0);
            for (uint32_t i = 0; i < entries.GetCount(); i++) {
                if (!IsPoint(i))
                    continue;
                d.LoadName(i);
                // A joined end shows as a larger dot in the join colour behind the point.
                if (IsJoinedEnd(i)) {
                    d.SetPointSize(size + 4);
                    point(i, *world->GetColor6());
                    d.SetPointSize(size);
                }
                // Marked and unmarked points take different world colours.
                point(i, entries[i].mark ? *world->GetColor10() : *world->GetColor11());
            }
            d.PopName();
            d.PopName();
            world->EndHighlight();
        });
}
