// The control-point surface tool: the point list over every surface of the leaf, the list of
// the current surface's knots, the recompute that writes moved points back and follows typed
// orders, and the buttons that insert, remove and reduce knots, reverse a direction, weigh
// points, remove trims and redundant knots, and separate coincident control points.
#include "tools/curves/MT_NurbsSurf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "core/kglString.h"
#include "kits/nl/gwNLib.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_NurbsCurve.h"
#include "tools/curves/kglCurveTool.h"

namespace {

// Passed as the message-box kind for the warning that RemoveSelectedKnot shows when a selected
// knot cannot be removed.
constexpr int kWarnKind = int(0x80020000);  // beep, warning, OK
// In Recompute an edited point is written back only when it lies farther than this from the stored
// point. In CleanSelected it is compared with squared distances, so there points within 0.001 of
// each other count as coinciding.
constexpr double kMoved = 1e-6;
// A knot value that InsertBetweenSelected would add is skipped when it lies within this of a knot
// the direction already has.
constexpr double kSameKnot = 1e-7;
// Pushed ahead of the surface index and the line when the net lines are drawn for picking;
// PickNetLine reads the two names that follow it.
constexpr uint32_t kNetLineName = 20;

// Uniform clamped knots for the order and count, mapped onto the old knot range.
void UniformKnots(kglFastMesh<double>& knots, int32_t order, int32_t count)
{
    // With no old knots, the range falls back to 0 to 1.
    const double first = knots.GetCount() ? knots[0] : 0, last = knots.GetCount() ? knots[knots.GetCount() - 1] : 1;
    // There are never fewer spans than the order, so the result always has span + order knots. For
    // example, order 3 with 5 points gives 8 knots, and order 4 with 2 points gives 8 knots.
    const int32_t span = std::max(order, count);
    // If the resize fails, the knots are left as they are; FollowOrder catches this by checking
    // the knot count.
    if (!knots.SetCount(uint32_t(span + order), 0))
        return;
    // This is the number of spans over the range. Each knot takes clamp(j - order + 1, 0, top) /
    // top of it. For order 3 and count 5, top is 3 and the eight knots are 0, 0, 0, 1/3, 2/3, 1,
    // 1, 1 of the range.
    const double top = span - order + 1;
    for (int32_t j = 0; j < span + order; j++)
        knots[uint32_t(j)] = first + (last - first) * std::clamp(j - order + 1, 0, span - order + 1) / top;
}

}  // namespace

// Shared by every surface tool: the number of knots InsertBetweenSelected puts between the first
// and last selected knot.
int32_t MT_NurbsSurf::knotCount = 1;
// Item 0 turns on drawing an iso line at each knot in the knot list.
int32_t MT_NurbsSurf::showKnots[1] = {0};

MT_NurbsSurf::MT_NurbsSurf()
{
    // The point list shows the points copy; Recompute writes edits made in it back to the
    // surfaces.
    kglSetPointParam(params[POINTS], 16654, 0, nullptr);
    params[POINTS].isArray = 1;
    params[POINTS].value = &points;
    params[KNOTS].label = kglLoadString(16655);
    params[KNOTS].type = MTP_LIST;
    params[KNOTS].value = &knotList;
    kglSetIntParam(params[KNOT_COUNT], 16656, &knotCount, 1, 10);
    kglSetButtonParam(params[INSERT_KNOTS], 16657);
    // The two buttons with this flag are the ones MT_MSG_LIST_CHANGED enables only while a knot is
    // selected.
    params[INSERT_KNOTS].flags = 0x10;
    // The tolerance starts from the main object's tolerance when there is one; otherwise it keeps
    // its initial value.
    if (kglMain* main = kglGetMain())
        tolerance = main->GetTolerance();
    kglSetDoubleParam(params[TOLERANCE], 16658, 0, &tolerance, 0.01, 0.1);
    kglSetBounds(params[TOLERANCE], true, 0.00001, false, 0.1);
    kglSetButtonParam(params[REMOVE_KNOT], 16659);
    params[REMOVE_KNOT].flags = 0x10;
    kglSetButtonParam(params[REDUCE_KNOTS], 16660);
    // The per-direction parameters are laid out in pairs. Fraction and insert alternate by
    // direction (U_FRACTION, INSERT_U, V_FRACTION, INSERT_V), while order and reverse sit next to
    // each other for U and V. The string ids follow the same pattern.
    for (int d = 0; d < 2; d++) {
        kglSetDoubleParam(params[U_FRACTION + 2 * d], 16661 + 2 * d, 0, &fractions[d], 0.01, 0.1);
        kglSetBounds(params[U_FRACTION + 2 * d], true, 0, true, 1);
        kglSetButtonParam(params[INSERT_U + 2 * d], 16662 + 2 * d);
        // Typed orders are bounded to 2..7, and FollowOrder clamps them further to the point
        // count.
        kglSetIntParam(params[U_ORDER + d], 16665 + d, &orders[d], 2, 7);
        kglSetButtonParam(params[REVERSE_U + d], 16667 + d);
    }
    // The array is static because the parameter keeps a pointer to it after construction. Each new
    // instance reloads the same slot.
    static const char16_t* showTexts[1];
    showTexts[0] = kglLoadString(16653);
    params[SHOW_KNOTS].label = kglLoadString(16669);
    params[SHOW_KNOTS].type = MTP_FLAGS;
    params[SHOW_KNOTS].value = showKnots;
    params[SHOW_KNOTS].itemTexts = showTexts;
    params[SHOW_KNOTS].itemCount = 1;
    // The weight shown here is the curve tool's static weight, so both tools display and set one
    // shared value.
    kglSetDoubleParam(params[WEIGHT], 16670, 0, &MT_NurbsCurve::weight, 0.01, 0.1);
    kglSetBounds(params[WEIGHT], true, 0.01, true, 10);
    kglSetButtonParam(params[REMOVE_TRIMS], 17060);
    kglSetButtonParam(params[REMOVE_REDUNDANT], 17061);
    kglSetButtonParam(params[SEPARATE_POINTS], 17062);
    params[NET_LINES].label = kglLoadString(19056);
    params[NET_LINES].type = MTP_PICK;
    // A hidden pick parameter. Clicks on named net lines return as MT_MSG_HANDLE_PICKED with this
    // index.
    params[NET_LINES].flags = MTP_FLAG_HIDDEN;
}

intptr_t MT_NurbsSurf::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook sees every message before it is handled here.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND:
        case MT_MSG_START_MODE:
        case MT_MSG_TOOL_ID: return 1;
        case MT_MSG_CODE_21:
        case MT_MSG_COMMAND_SELECTION_LIST: return 0;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16671));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8003));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoNurbsSurf"));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        // Ending drops the knot list, the point copy and the entries. The leaf's own data is left
        // as it was.
        case MT_MSG_END:
            knotList.Clear();
            points.SetCount(0, 0);
            entries.SetCount(0, 0);
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // a is the index of the parameter that changed; -1 asks for a full refresh.
        case MT_MSG_CHANGED: return Recompute(message, int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_NurbsSurf));
        // Insert and remove both work on the knot selection, so they are enabled only while at
        // least one knot item is selected.
        case MT_MSG_LIST_CHANGED: {
            const bool any = knotList.GetSelectedCount() > 0;
            if (server) {
                server->SetParamState(this, INSERT_KNOTS, any);
                server->SetParamState(this, REMOVE_KNOT, any);
            }
            return 1;
        }
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(16672));
        case MT_MSG_DRAW: Draw(a != 0); return 0;
        case MT_MSG_HANDLE_PICKED: return a == NET_LINES && PickNetLine();
        // Selection, hit and other item messages go to Select, which passes anything it does not
        // handle to DefaultProc.
        default: return Select(message, a, b);
    }
}

// Edits the current node in place. It must be a leaf of the curve tool's surface kind with at
// least one surface.
intptr_t MT_NurbsSurf::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server)
        return 0;
    auto* target = dynamic_cast<kglLeaf*>(server->GetCurrentNode());
    if (!target || target->kindId != kglCurveToolSurfaceKind)
        return 0;
    bool copied = false;
    // A leaf produced by a history step is swapped for an editable copy, and the tool works on
    // that copy.
    if (target->producer) {
        target = kglEditableCopy(*server, this, target, 16651, true);
        if (!target)
            return 0;
        copied = true;
    }
    auto* surfaces = reinterpret_cast<kglLKLD_NurbsSurf*>(target->SendKernel(LK_MSG_GET_DATA));
    if (!surfaces || surfaces->mshpSurfs.GetCount() == 0) {
        // A copy that turns out to have no surface data is deleted again.
        if (copied && !surfaces)
            target->Delete();
        return 0;
    }
    leaf = target;
    data = surfaces;
    // The first surface is the default; the first surface already selected in the leaf takes its
    // place.
    current = data->mshpSurfs[0];
    for (kglLKLD_NurbsSurfDesc* surface : data->mshpSurfs)
        if (leaf->SendKernel(LK_MSG_IS_DESC_SELECTED, surface)) {
            current = surface;
            break;
        }
    // The current surface is selected in the leaf, so Draw highlights its net.
    leaf->SendKernel(LK_MSG_SELECT_DESC, current, 1);
    RebuildEntries();
    params[POINTS].currentIndex = 0;
    orders[0] = current->nOrderU;
    orders[1] = current->nOrderV;
    // Marks the leaf as edited by this tool.
    leaf->editTool = int32_t(kToolId);
    // The tool has no input nodes and no result leaf; every change is made to the attached leaf.
    inputNodes = nullptr;
    inputCount = 0;
    resultLeaf = nullptr;
    return StartRunning();
}

// Lists every control point of every surface in surface order. For each one it adds an entry (its
// index, its surface, its mark) and a copy of the point at the same position in points.
void MT_NurbsSurf::RebuildEntries()
{
    points.SetCount(0, 0);
    entries.SetCount(0, 0);
    for (kglLKLD_NurbsSurfDesc* surface : data->mshpSurfs) {
        const uint32_t n = surface->mshPoints.GetCount();
        // The flags are resized to the point count first, so each entry's mark can be read from
        // them.
        if (!surface->mshPointFlags.SetCount(n, 1))
            return;
        for (uint32_t i = 0; i < n; i++) {
            if (!entries.Append({int32_t(i), surface, nullptr, surface->mshPointFlags[i]}))
                return;
            // If a point cannot be added, the matching entry is removed, so points and entries
            // always keep the same length.
            if (!points.Append(surface->mshPoints[i])) {
                entries.RemoveLast();
                return;
            }
        }
    }
}

// For order 4, item 0 is knot 3, the start of the parameter range.
uint32_t MT_NurbsSurf::KnotIndex(int direction, uint32_t item) const
{
    return uint32_t((direction ? current->nOrderV : current->nOrderU) - 1) + item;
}

// Item k of a direction stands for the knot at order - 1 + k; items run to the point count.
void MT_NurbsSurf::RebuildKnotList()
{
    // Lists U items first and then V items; uItemCount marks where the V items begin. With order 4
    // and 5 points, k runs 3..5: the range start, one inner knot and the range end, labelled 1 to
    // 3.
    knotList.Clear();
    uItemCount = 0;
    for (int d = 0; d < 2; d++) {
        const kglFastMesh<double>& knots = d ? current->mshKnotsV : current->mshKnotsU;
        const int32_t p = d ? current->nOrderV : current->nOrderU;
        const int32_t n = int32_t(d ? current->nPointsV : current->nPointsU);
        for (int32_t k = p - 1, item = 1; k <= n && k < int32_t(knots.GetCount()); k++, item++) {
            char text[64];
            std::snprintf(text, sizeof text, "%c #%03d (%g)", d ? 'V' : 'U', item, knots[uint32_t(k)]);
            knotList.Insert(kglUtf8ToWide(text).Get(), knotList.GetCount());
            if (!d)
                uItemCount++;
        }
    }
    if (server)
        server->RefreshParams(0, 0);
}

// Returns true when there are fewer than 2·order knots. Otherwise the first and last order knots
// must each be equal, and every span in between must have the same width within a relative 1e-6.
// For example, 0,0,0,1,2,3,3,3 at order 3 passes.
bool MT_NurbsSurf::HasUniformKnots(int direction) const
{
    const kglFastMesh<double>& U = direction ? current->mshKnotsV : current->mshKnotsU;
    const uint32_t p = uint32_t(direction ? current->nOrderV : current->nOrderU);
    const uint32_t m = U.GetCount();
    if (m < 2 * p || p == 0)
        return true;
    for (uint32_t j = 1; j < p; j++)
        if (U[j] != U[0] || U[m - 1 - j] != U[m - 1])
            return false;
    // With exactly 2·order knots there are no inner knots, so only the clamped ends need checking.
    if (m == 2 * p)
        return true;
    const double step = U[p] - U[p - 1];
    for (uint32_t j = p; j <= m - p; j++)
        if (std::fabs(U[j] - U[j - 1] - step) > 1e-6 * std::fabs(step))
            return false;
    return true;
}

// Brings the current surface's order in a direction to the typed order by replacing its knots with
// uniform clamped ones. Returns false only when building the knots fails.
bool MT_NurbsSurf::FollowOrder(int direction)
{
    const int32_t have = direction ? current->nOrderV : current->nOrderU;
    // Nothing is done while a message box is already open, so a second question never stacks on
    // the first.
    if (orders[direction] == have || server->IsMessageBoxOpen())
        return true;
    if (!HasUniformKnots(direction) &&
        server->MessageBox(int(kToolId), kglLoadString(16650), kglEditToolAskStyle) != MS_ANSWER_YES) {
        // Answering No restores the displayed order. It still returns true, so the rest of the
        // recompute goes on.
        orders[direction] = have;
        server->RefreshParams(0, 0);
        return true;
    }
    const int32_t count = int32_t(direction ? current->nPointsV : current->nPointsU);
    // The order cannot exceed the point count; a typed 6 with 3 points becomes 3.
    const int32_t wanted = std::clamp(orders[direction], 2, std::max(count, 2));
    orders[direction] = wanted;
    if (wanted == have)
        return true;
    kglFastMesh<double> knots;
    // The new knots are built in a copy and swapped in only when it has the expected count, so a
    // failed allocation leaves the surface unchanged.
    if (!knots.Assign(direction ? current->mshKnotsV : current->mshKnotsU))
        return false;
    UniformKnots(knots, wanted, count);
    if (knots.GetCount() != uint32_t(wanted + std::max(wanted, count)))
        return false;
    std::swap(direction ? current->mshKnotsV : current->mshKnotsU, knots);
    (direction ? current->nOrderV : current->nOrderU) = wanted;
    leaf->SendKernel(LK_MSG_INVALIDATE);
    return true;
}

// Changes travel down the history only when propagation is on and the last parameter actually
// changed the surface.
void MT_NurbsSurf::Propagate(uint32_t message)
{
    if (propagate && propagateChange)
        kglPropagateUpdate(leaf, message);
}

intptr_t MT_NurbsSurf::Recompute(uint32_t message, int index)
{
    if (!server || !leaf || !current)
        return 0;
    // These parameters change only the selection, view settings or operation settings, not the
    // surface, so they are not propagated.
    propagateChange = !(index == KNOTS || index == KNOT_COUNT || index == TOLERANCE || index == U_FRACTION ||
                        index == V_FRACTION || index == SHOW_KNOTS);
    // A full refresh rebuilds the knot list, since the knots or orders may have changed.
    if (index == -1)
        RebuildKnotList();
    // A moved point is written back with its new x, y and z but keeps its stored weight. Weights
    // change only through WEIGHT.
    if (index == POINTS) {
        const int32_t item = params[POINTS].currentIndex;
        if (item >= 0 && uint32_t(item) < entries.GetCount()) {
            const NS_PointInfo& entry = entries[uint32_t(item)];
            kglVector4& stored = entry.surface->mshPoints[uint32_t(entry.index)];
            const kglVector4& p = points[uint32_t(item)];
            if (stored.Distance(p) > kMoved) {
                stored = {p.x, p.y, p.z, stored.w};
                leaf->SendKernel(LK_MSG_INVALIDATE);
            }
        }
    }
    // Orders are followed only when the change is committed, not on every step while the value is
    // still changing.
    if (message == MT_MSG_CHANGED)
        for (int d = 0; d < 2; d++)
            if ((index == U_ORDER + d || index == -1) && !FollowOrder(d))
                return 0;
    if (!Act(index))
        return 0;
    UpdateWeight();
    Propagate(message);
    // The propagation flag is reset, so a change made outside Recompute propagates by default.
    propagateChange = true;
    // The world's aux matrix is reset to identity and then given the leaf's global matrix.
    if (kglWorld* world = server->GetWorld()) {
        kglMatrix44* input = world->GetAuxMatrix();
        input->SetIdentity();
        leaf->GetGlobalMatrix(input, 0);
    }
    return 1;
}

// Performs the parameter's button or value action. Returns false only when an insert or a
// reduction fails.
bool MT_NurbsSurf::Act(int index)
{
    switch (index) {
        case KNOTS: Send(MT_MSG_LIST_CHANGED); return true;
        case INSERT_KNOTS: return InsertBetweenSelected();
        case REMOVE_KNOT: RemoveSelectedKnot(); return true;
        case REDUCE_KNOTS: return ReduceKnots();
        case INSERT_U: return InsertAtFraction(0);
        case INSERT_V: return InsertAtFraction(1);
        case REVERSE_U: Reverse(0); return true;
        case REVERSE_V: Reverse(1); return true;
        case WEIGHT:
            // A weight outside the allowed range is clamped and the field refreshed before it is
            // applied.
            if (MT_NurbsCurve::weight < kglLightestWeight || MT_NurbsCurve::weight > kglHeaviestWeight) {
                MT_NurbsCurve::weight = std::clamp(MT_NurbsCurve::weight, kglLightestWeight, kglHeaviestWeight);
                server->RefreshParam(this, WEIGHT, 0);
            }
            // The weight goes to every marked point, in the point copy and in the surface it
            // belongs to.
            for (uint32_t i = 0; i < entries.GetCount(); i++)
                if (entries[i].mark) {
                    points[i].w = MT_NurbsCurve::weight;
                    entries[i].surface->mshPoints[uint32_t(entries[i].index)].w = MT_NurbsCurve::weight;
                }
            leaf->SendKernel(LK_MSG_INVALIDATE);
            return true;
        case REMOVE_TRIMS: RemoveTrims(); return true;
        case REMOVE_REDUNDANT: CleanSelected(false); return true;
        case SEPARATE_POINTS: CleanSelected(true); return true;
        default: return true;
    }
}

// After any change of the knots: the counts, marks, entries and knot list follow.
void MT_NurbsSurf::KnotsChanged()
{
    // Marks are cleared before the rebuild because the point grid has changed, so old flags would
    // land on the wrong points. RebuildEntries then reads the zeroed flags.
    std::fill(current->mshPointFlags.begin(), current->mshPointFlags.end(), 0);
    RebuildEntries();
    knotList.SelectAll(0);
    // The -1 message rebuilds the knot list and follows both orders through Recompute.
    Send(MT_MSG_CHANGED, -1);
    leaf->SendKernel(LK_MSG_INVALIDATE);
    server->RedrawViews();
}

// Adds knotCount evenly spaced knots between the first and last selected knot of each direction.
// For example, from 0 to 1 with knotCount 3 it adds 0.25, 0.5 and 0.75.
bool MT_NurbsSurf::InsertBetweenSelected()
{
    std::vector<double> inserted[2];
    for (int d = 0; d < 2; d++) {
        // U items run from 0 to uItemCount and V items from there to the end of the list. first
        // and last are counted from the start of their direction.
        const uint32_t from = d ? uint32_t(uItemCount) : 0, to = d ? knotList.GetCount() : uint32_t(uItemCount);
        int32_t first = -1, last = -1;
        for (uint32_t item = from; item < to; item++)
            if (knotList.IsSelected(item)) {
                first = first < 0 ? int32_t(item - from) : first;
                last = int32_t(item - from);
            }
        const kglFastMesh<double>& U = d ? current->mshKnotsV : current->mshKnotsU;
        if (first < 0 || U.GetCount() < 2)
            continue;
        const double a = U[KnotIndex(d, uint32_t(first))], b = U[KnotIndex(d, uint32_t(last))];
        // A single selected knot, or two selected knots with the same value, leaves no interval to
        // fill.
        if (!(b > a))
            continue;
        // Each list is framed by the ends of the knot range, so a list longer than 2 holds at
        // least one new knot.
        inserted[d].push_back(U[0]);
        for (int32_t k = 1; a + k * (b - a) / (knotCount + 1) < b; k++) {
            const double value = a + k * (b - a) / (knotCount + 1);
            if (std::none_of(U.begin(), U.end(), [&](double u) { return std::fabs(u - value) <= kSameKnot; }))
                inserted[d].push_back(value);
        }
        inserted[d].push_back(U[U.GetCount() - 1]);
    }
    // With nothing new in either direction, the surface is left untouched.
    if (inserted[0].size() < 3 && inserted[1].size() < 3)
        return true;
    kglNURBS surface;
    if (!surface.SetFromSurfDesc(current, 1))
        return false;
    for (int d = 0; d < 2; d++)
        if (inserted[d].size() > 2 &&
            !surface.RefineKnots(inserted[d].data(), uint32_t(inserted[d].size()), d, 0))
            return false;
    // After refinement, the point counts of the current surface are read back from the refined
    // surface.
    current->nPointsU = surface.GetNumU();
    current->nPointsV = surface.GetNumV();
    KnotsChanged();
    return true;
}

// The first and last items of a direction are the ends of its knot range and stay.
void MT_NurbsSurf::RemoveSelectedKnot()
{
    bool removed = false;
    for (int d = 0; d < 2; d++) {
        const uint32_t from = d ? uint32_t(uItemCount) : 0, to = d ? knotList.GetCount() : uint32_t(uItemCount);
        for (uint32_t item = from + 1; item + 1 < to; item++) {
            if (!knotList.IsSelected(item))
                continue;
            kglNURBS surface;
            // Removal fails when the knot cannot go without moving the surface more than the
            // tolerance; a warning is shown instead.
            if (!surface.SetFromSurfDesc(current, 1) || !surface.RemoveKnot(KnotIndex(d, item - from), tolerance, d)) {
                server->MessageBox(int(kToolId), kglLoadString(16652), kWarnKind);
                break;
            }
            current->nPointsU = surface.GetNumU();
            current->nPointsV = surface.GetNumV();
            removed = true;
            break;
        }
    }
    if (removed)
        KnotsChanged();
}

// The surface is reduced in the numerics library's form and written into a copy, which
// replaces the surface's net and knots only when everything succeeded.
bool MT_NurbsSurf::ReduceKnots()
{
    kglNSurface surface;
    kglLKLD_NurbsSurfDesc reduced;
    if (!surface.SetFromSurfDesc(current) || N_toosra(&surface, tolerance, 3, &surface, &surface.ctx) != 0 ||
        !surface.GetSurfDesc(&reduced) || reduced.mshPoints.GetCount() == 0)
        return false;
    std::swap(current->mshPoints, reduced.mshPoints);
    std::swap(current->mshKnotsU, reduced.mshKnotsU);
    std::swap(current->mshKnotsV, reduced.mshKnotsV);
    current->nOrderU = reduced.nOrderU;
    current->nOrderV = reduced.nOrderV;
    current->nPointsU = reduced.nPointsU;
    current->nPointsV = reduced.nPointsV;
    // The reduced surface is no longer marked periodic in either direction.
    current->nFlags &= ~(NURBS_DESC_PERIODIC_U | NURBS_DESC_PERIODIC_V);
    KnotsChanged();
    return true;
}

bool MT_NurbsSurf::InsertAtFraction(int direction)
{
    const kglFastMesh<double>& U = direction ? current->mshKnotsV : current->mshKnotsU;
    if (U.GetCount() < 2)
        return true;
    const double first = U[0], last = U[U.GetCount() - 1];
    // The new value is framed by the range ends, as RefineKnots takes them here.
    double values[3] = {first, first + (last - first) * fractions[direction], last};
    kglNURBS surface;
    if (!surface.SetFromSurfDesc(current, 1) || !surface.RefineKnots(values, 3, direction, 0))
        return false;
    current->nPointsU = surface.GetNumU();
    current->nPointsV = surface.GetNumV();
    KnotsChanged();
    return true;
}

// The trims follow the reversed parametrisation: each trim point mirrored in the knot range.
void MT_NurbsSurf::Reverse(int direction)
{
    kglNURBS surface;
    if (!surface.SetFromSurfDesc(current, 1) || !surface.ReverseSurface(direction))
        return;
    const kglFastMesh<double>& U = direction ? current->mshKnotsV : current->mshKnotsU;
    if (U.GetCount()) {
        // A trim coordinate u becomes first + last − u. With range 0 to 1, x 0.3 becomes 0.7.
        const double sum = U[0] + U[U.GetCount() - 1];
        for (kglLKLD_NurbsCurveDesc* trim : current->lkldTrims.mshpCurves)
            for (kglVector4& p : trim->mshPoints) {
                double& coordinate = direction ? p.y : p.x;
                // Trim points may be stored weighted; the mirror works on the plain coordinate.
                const double w = p.w != 0 ? p.w : 1;
                coordinate = (sum - coordinate / w) * w;
            }
    }
    KnotsChanged();
}

// Clears the trim curves of every selected surface. Views are redrawn only when some trim was
// removed.
void MT_NurbsSurf::RemoveTrims()
{
    bool changed = false;
    for (kglLKLD_NurbsSurfDesc* surface : data->mshpSurfs) {
        if (!leaf->SendKernel(LK_MSG_IS_DESC_SELECTED, surface) || surface->lkldTrims.mshpCurves.GetCount() == 0)
            continue;
        // Whoever follows the leaf's entities hears of each trim before it goes.
        for (kglLKLD_NurbsCurveDesc* trim : surface->lkldTrims.mshpCurves)
            leaf->Send(NODE_MSG_NOTIFY, int32_t(WORLD_EVENT_ENTITY_REMOVED), leaf, trim, data->GetEntityIndex(trim));
        surface->lkldTrims.Clear();
        changed = true;
    }
    leaf->SendKernel(LK_MSG_INVALIDATE);
    if (changed)
        server->RedrawViews();
}

// Redundant knots of every selected surface go; with separate, control points that coincide
// along an inner column or row are first moved apart along it.
void MT_NurbsSurf::CleanSelected(bool separate)
{
    for (kglLKLD_NurbsSurfDesc* surface : data->mshpSurfs) {
        if (!leaf->SendKernel(LK_MSG_IS_DESC_SELECTED, surface))
            continue;
        const uint32_t columns = surface->nPointsU, rows = surface->nPointsV;
        // Separation needs the point count to match the grid.
        if (separate && columns * rows == surface->mshPoints.GetCount()) {
            kglFastMesh<kglVector4>& P = surface->mshPoints;
            // Walks one line of the grid. It finds the first point not coinciding with the line's
            // start; if every point coincides, it returns false and the surface is skipped. Each
            // point that coincides with the next is pulled back by a step that starts at 1% of
            // that gap and shrinks to 0.8 of itself after each move, so consecutive points end up
            // apart.
            auto walk = [&](uint32_t count, auto at) {
                kglVector4 step{};
                uint32_t k = 1;
                while (k < count && P[at(k)].DistanceSquared(P[at(0)]) <= kMoved)
                    k++;
                if (k == count)
                    return false;
                step = 0.01 * (P[at(k)] - P[at(0)]);
                for (uint32_t i = 0; i + 1 < count; i++) {
                    kglVector4& p = P[at(i)];
                    const kglVector4& next = P[at(i + 1)];
                    if (p.DistanceSquared(next) < kMoved) {
                        p = {p.x - step.x, p.y - step.y, p.z - step.z, p.w};
                        step = 0.8 * step;
                    } else {
                        step = 0.01 * (next - p);
                    }
                }
                return true;
            };
            bool ok = true;
            // Only inner columns are walked, then inner rows; the first and last column and row
            // keep their points.
            for (uint32_t c = 1; ok && c + 1 < columns; c++)
                ok = walk(rows, [&](uint32_t r) { return r * columns + c; });
            for (uint32_t r = 1; ok && r + 1 < rows; r++)
                ok = walk(columns, [&](uint32_t c) { return r * columns + c; });
            if (!ok)
                continue;
        }
        kglNSurface nurbs;
        kglLKLD_NurbsSurfDesc cleaned;
        if (nurbs.SetFromSurfDesc(surface) && nurbs.RemoveKnots(1e-9, 1e-7) && nurbs.GetSurfDesc(&cleaned) &&
            cleaned.mshPoints.GetCount()) {
            std::swap(surface->mshPoints, cleaned.mshPoints);
            std::swap(surface->mshKnotsU, cleaned.mshKnotsU);
            std::swap(surface->mshKnotsV, cleaned.mshKnotsV);
            surface->nPointsU = cleaned.nPointsU;
            surface->nPointsV = cleaned.nPointsV;
        }
    }
    RebuildEntries();
    knotList.SelectAll(0);
    Send(MT_MSG_CHANGED, -1);
    server->RedrawViews();
}

// Shows the mean weight of the marked points, for example 1.5 for weights 1 and 2. With no marked
// point the field keeps its value.
void MT_NurbsSurf::UpdateWeight()
{
    double sum = 0;
    int count = 0;
    for (uint32_t i = 0; i < entries.GetCount(); i++)
        if (entries[i].mark) {
            sum += points[i].w;
            count++;
        }
    if (count && sum / count != MT_NurbsCurve::weight) {
        MT_NurbsCurve::weight = sum / count;
        server->RefreshParam(this, WEIGHT, 0);
    }
}

// Stores the mark in the entry and in the matching point flag. When second is set, the flag goes
// to that surface instead of the entry's own.
void MT_NurbsSurf::SetMark(uint32_t entry, int32_t mark)
{
    NS_PointInfo& e = entries[entry];
    e.mark = mark;
    kglLKLD_NurbsSurfDesc* flagged = e.second ? e.second : e.surface;
    if (uint32_t(e.index) < flagged->mshPointFlags.GetCount())
        flagged->mshPointFlags[uint32_t(e.index)] = (unsigned char)mark;
}

// A line of 0 or more is a column. A negative line is ~row, so -3 stands for row 2.
void MT_NurbsSurf::ToggleNetLine(uint32_t surfaceIndex, int32_t line, bool ctrl)
{
    if (!data || surfaceIndex >= data->mshpSurfs.GetCount())
        return;
    kglLKLD_NurbsSurfDesc* surface = data->mshpSurfs[surfaceIndex];
    const uint32_t columns = surface->nPointsU, rows = surface->nPointsV;
    const bool column = line >= 0;
    const uint32_t at = uint32_t(column ? line : ~line);
    if (column ? at >= columns : at >= rows)
        return;
    // Without Ctrl, every other mark is cleared first.
    if (!ctrl)
        for (uint32_t i = 0; i < entries.GetCount(); i++)
            SetMark(i, 0);
    std::vector<uint32_t> line_entries;
    for (uint32_t i = 0; i < entries.GetCount(); i++) {
        if (entries[i].surface != surface)
            continue;
        const uint32_t index = uint32_t(entries[i].index);
        if (column ? index % columns == at : index / columns == at)
            line_entries.push_back(i);
    }
    const size_t marked = std::count_if(line_entries.begin(), line_entries.end(),
                                        [&](uint32_t i) { return entries[i].mark != 0; });
    // The line is marked when fewer than half its points are marked, and unmarked otherwise. With
    // 5 points, 2 marked marks the whole line; 3 marked clears it.
    const int32_t mark = marked * 2 < line_entries.size() ? 1 : 0;
    for (uint32_t i : line_entries)
        SetMark(i, mark);
    UpdateWeight();
}

// The hot spot names the picked line from the leaf on: leaf, parameter, surface, line.
bool MT_NurbsSurf::PickNetLine()
{
    const MTHotSpot* spot = server ? server->GetHotSpot() : nullptr;
    // The names must reach past the line, so more than three are needed.
    if (!spot || spot->count <= 3)
        return false;
    // Casting through uint32_t brings back the negative ~row values that Draw pushed.
    ToggleNetLine(uint32_t(spot->names[2]), int32_t(uint32_t(spot->names[3])), server->IsControlKeyDown() != 0);
    return true;
}

// Marks the grid rectangle spanned by two entries of the same surface; every other mark is
// cleared. With 4 columns, indices 1 and 10 give rows 0..2 and columns 1..2.
void MT_NurbsSurf::SelectRange(uint32_t from, uint32_t to)
{
    for (uint32_t i = 0; i < entries.GetCount(); i++)
        SetMark(i, 0);
    if (from >= entries.GetCount() || to >= entries.GetCount() || entries[from].surface != entries[to].surface)
        return;
    kglLKLD_NurbsSurfDesc* surface = entries[from].surface;
    // At least one column, so the divisions below never divide by zero.
    const uint32_t columns = std::max(surface->nPointsU, 1u);
    const uint32_t a = uint32_t(entries[from].index), b = uint32_t(entries[to].index);
    const uint32_t r0 = std::min(a / columns, b / columns), r1 = std::max(a / columns, b / columns);
    const uint32_t c0 = std::min(a % columns, b % columns), c1 = std::max(a % columns, b % columns);
    for (uint32_t i = 0; i < entries.GetCount(); i++) {
        const uint32_t index = uint32_t(entries[i].index);
        if (entries[i].surface == surface && index / columns >= r0 && index / columns <= r1 &&
            index % columns >= c0 && index % columns <= c1)
            SetMark(i, 1);
    }
}

// The selection messages: a = 0 the control points, a = 1 the knot list.
intptr_t MT_NurbsSurf::Select(uint32_t message, intptr_t a, intptr_t b)
{
    const bool onPoints = a == POINTS, onKnots = a == KNOTS;
    // The item comes from the current index of the list that a names.
    const int32_t item = params[a == KNOTS ? KNOTS : POINTS].currentIndex;
    // A change to the knot selection refreshes the list and sends CHANGED for KNOTS. Recompute
    // turns that into MT_MSG_LIST_CHANGED and does not propagate it.
    auto knotsChanged = [&] {
        if (server)
            server->RefreshParam(this, KNOTS, 0);
        Send(MT_MSG_CHANGED, KNOTS);
        return 1;
    };
    switch (message) {
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_TOGGLE_ITEM:
            if (onPoints && item >= 0 && uint32_t(item) < entries.GetCount()) {
                const int32_t was = entries[uint32_t(item)].mark;
                SetMark(uint32_t(item), message == MT_MSG_SELECT_ITEM ? 1 : message == MT_MSG_DESELECT_ITEM ? 0 : !was);
                UpdateWeight();
                return 1;
            }
            if (onKnots && item >= 0 && uint32_t(item) < knotList.GetCount()) {
                const uint8_t was = knotList.IsSelected(uint32_t(item));
                knotList.SetSelected(uint32_t(item), message == MT_MSG_SELECT_ITEM ? 1 : message == MT_MSG_DESELECT_ITEM ? 0 : !was);
                return knotsChanged();
            }
            return 0;
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
            if (onPoints) {
                for (uint32_t i = 0; i < entries.GetCount(); i++)
                    SetMark(i, message == MT_MSG_SELECT_ALL_ITEMS);
                UpdateWeight();
                return 1;
            }
            if (onKnots) {
                knotList.SelectAll(message == MT_MSG_SELECT_ALL_ITEMS);
                return knotsChanged();
            }
            return 0;
        case MT_MSG_TOGGLE_ALL_ITEMS:
            if (!onPoints)
                return 0;
            for (uint32_t i = 0; i < entries.GetCount(); i++)
                SetMark(i, !entries[i].mark);
            UpdateWeight();
            return 0;
        case MT_MSG_SELECT_ITEM_RANGE:
            if (onPoints) {
                // For points, the range runs from the current item to b within one surface's grid.
                SelectRange(uint32_t(std::max(item, 0)), uint32_t(std::max<intptr_t>(b, 0)));
                UpdateWeight();
                return 1;
            }
            if (onKnots) {
                knotList.SelectAll(0);
                const uint32_t from = uint32_t(std::max(item, 0)), to = uint32_t(std::max<intptr_t>(b, 0));
                // For knots, the selection becomes exactly the items between the current item and
                // b.
                for (uint32_t i = std::min(from, to); i <= std::max(from, to) && i < knotList.GetCount(); i++)
                    knotList.SetSelected(i, 1);
                return knotsChanged();
            }
            return 0;
        case MT_MSG_IS_ITEM_SELECTED:
            if (onKnots)
                return knotList.IsSelected(uint32_t(b));
            return onPoints && b >= 0 && uint32_t(b) < entries.GetCount() && entries[uint32_t(b)].mark;
        case MT_MSG_SELECTED_ITEM_COUNT:
            // Counts marked points whatever list a names.
            return std::count_if(entries.begin(), entries.end(), [](const NS_PointInfo& e) { return e.mark != 0; });
        case MT_MSG_IS_ITEM_INDEX: return a >= 0 && uint32_t(a) < entries.GetCount();
        case MT_MSG_GET_POINT: {
            const auto* hit = reinterpret_cast<const kglHitRecord*>(a);
            auto* out = reinterpret_cast<kglVector4*>(b);
            // Only hits on the point list answer with a point: the copy shown in the list.
            if (!hit || !out || hit->GetParam() != POINTS || uint32_t(hit->GetItem()) >= points.GetCount())
                return 0;
            *out = points[uint32_t(hit->GetItem())];
            return 1;
        }
        default: return DefaultProc(message, a, b);
    }
}

// Draws nothing unless the tool is interactive and has a world, a leaf and data. The current
// surface is prepared once so iso lines can be drawn on it, and released at the end.
void MT_NurbsSurf::Draw(bool picking)
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !leaf || !data || !server->IsToolInteractive(this))
        return;
    kglLorix& d = *display;
    kglNURBS shown;
    if (current && shown.SetFromSurfDesc(current, 0))
        shown.Prepare();
    // Draws a surface's control net: first each column through all rows, then each row through all
    // columns. When named, each line carries kNetLineName, the surface index and the column, or
    // ~row for rows.
    auto net = [&](kglLKLD_NurbsSurfDesc& surface, uint32_t surfaceIndex, bool named) {
        const uint32_t columns = surface.nPointsU, rows = surface.nPointsV;
        // A net whose point count does not match its grid is skipped.
        if (columns * rows != surface.mshPoints.GetCount())
            return;
        for (int across = 0; across < 2; across++)
            for (uint32_t line = 0; line < (across ? rows : columns); line++) {
                if (named) {
                    d.PushName(kNetLineName);
                    d.PushName(surfaceIndex);
                    d.PushName(across ? ~line : line);
                }
                const uint32_t count = across ? columns : rows;
                d.BeginPrimitive(kglLX_LineStrip, count);
                for (uint32_t k = 0; k < count; k++) {
                    const kglVector4& p = surface.mshPoints[across ? line * columns + k : k * columns + line];
                    d.AddVertex(kglVector4{p.x, p.y, p.z, 1});
                }
                d.EndPrimitive();
                if (named)
                    for (int n = 0; n < 3; n++)
                        d.PopName();
            }
    };
    kglDrawToolOverlay(
        d, this, *leaf,
        [&] {
            // The first pass is skipped while picking. It highlights the nets of the selected
            // surfaces and the iso lines where the fraction buttons would insert knots.
            if (picking)
                return;
            world->BeginHighlight(2);
            for (uint32_t s = 0; s < data->mshpSurfs.GetCount(); s++)
                if (leaf->SendKernel(LK_MSG_IS_DESC_SELECTED, data->mshpSurfs[s]))
                    net(*data->mshpSurfs[s], s, false);
            world->EndHighlight();
            // The fraction lines need a prepared surface and at least two knots in each direction.
            if (current->mshKnotsU.GetCount() < 2 || current->mshKnotsV.GetCount() < 2 || !shown.bPrepared)
                return;
            // Where the insertion buttons would put their knots.
            world->PushDepthOffset(1);
            world->BeginHighlight(5);
            for (int dir = 0; dir < 2; dir++) {
                const kglFastMesh<double>& U = dir ? current->mshKnotsV : current->mshKnotsU;
                shown.DrawIsoLine(U[0] + (U[U.GetCount() - 1] - U[0]) * fractions[dir], dir ? 0 : 1);
            }
            world->EndHighlight();
            world->PushDepthOffset(0);
        },
        [&] {
            // While picking, the nets of all surfaces are drawn with names, so any net line can be
            // picked.
            if (picking)
                for (uint32_t s = 0; s < data->mshpSurfs.GetCount(); s++)
                    net(*data->mshpSurfs[s], s, true);
            world->BeginHighlight(1);
            // Control points are named by their index in the point list and coloured by their
            // mark.
            d.PushName(0x10000);
            d.PushName(0);
            for (uint32_t i = 0; i < points.GetCount(); i++) {
                d.LoadName(i);
                d.VertexColor(entries[i].mark ? *world->GetColor10() : *world->GetColor11());
                d.BeginPrimitive(kglLX_Points, 1);
                d.AddVertex(kglVector4{points[i].x, points[i].y, points[i].z, 1});
                d.EndPrimitive();
            }
            d.PopName();
            d.PopName();
            world->EndHighlight();
            // Knot iso lines are drawn only while show knots is on. They are named KNOTS and the
            // list item, and coloured by whether that item is selected.
            if (!showKnots[0] || !shown.bPrepared)
                return;
            world->BeginHighlight(3);
            d.PushName(KNOTS);
            d.PushName(0);
            for (uint32_t item = 0; item < knotList.GetCount(); item++) {
                const int dir = item >= uint32_t(uItemCount);
                const uint32_t k = KnotIndex(dir, dir ? item - uint32_t(uItemCount) : item);
                const kglFastMesh<double>& U = dir ? current->mshKnotsV : current->mshKnotsU;
                // Items whose knot index lies past the knot array are skipped.
                if (k >= U.GetCount())
                    continue;
                d.LoadName(item);
                d.VertexColor(knotList.IsSelected(item) ? *world->GetColor10() : *world->GetColor11());
                shown.DrawIsoLine(U[k], dir ? 0 : 1);
            }
            d.PopName();
            d.PopName();
            world->EndHighlight();
        });
    shown.Unprepare();
}
