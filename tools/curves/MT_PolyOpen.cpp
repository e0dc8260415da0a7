// The open polyline tool: attach to a new or given curve leaf, knots on every change, the
// description's control points as the point list, and the drawn polyline.
#include "tools/curves/MT_PolyOpen.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_NurbsCurve.h"
#include "tools/curves/kglCurveTool.h"

namespace {

// Every curve this tool builds has order 2, so each span is a straight segment between two
// neighbouring vertices.
constexpr int32_t kOrder = 2;

}  // namespace

MT_PolyOpen::MT_PolyOpen()
{
    // The vertex list is an array parameter; the page's point editing, picks and GET_POINT all
    // address it through the POINTS index.
    kglSetPointParam(params[POINTS], 15936, 0, nullptr);
    params[POINTS].prompt = kglLoadString(15937);
    params[POINTS].isArray = 1;
}

intptr_t MT_PolyOpen::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_CURVE;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(15938));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(message);
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8002));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(9004));
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(15939));
        case MT_MSG_TOOLTIP: return kglMsgArg(kglLoadString(17869));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoPolyOpen"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PolyOpen));
        case MT_MSG_START_MODE: return kglEditToolStart;
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_GET_POINT: {
            const auto* hit = reinterpret_cast<const kglHitRecord*>(a);
            auto* out = reinterpret_cast<kglVector4*>(b);
            // A hit is answered only for the POINTS parameter and an item inside the current
            // vertex count; anything else returns 0 and leaves the output untouched.
            if (!hit || !out || !desc || hit->GetParam() != POINTS || uint32_t(hit->GetItem()) >= EntryCount())
                return 0;
            *out = desc->mshPoints[uint32_t(hit->GetItem())];
            return 1;
        }
        case MT_MSG_DELETE_ITEM:
            // The vertex goes as in any point list, but the polyline answers its deletions with 0.
            if (desc)
                EditPoints(params, message, a, b);
            return 0;
        default: break;
    }
    // Any other point-editing message goes to the shared point editing, which calls back through
    // EntryCount, Marked, SetMark, InsertPoint, DeletePoint, DeleteMarked and MovablePoint below.
    if (desc && IsPointEditing(message))
        return EditPoints(params, message, a, b);
    return DefaultProc(message, a, b);
}

// The leaf stays a plain curve: no producing tool, and later edits go to the control-point
// curve tool.
intptr_t MT_PolyOpen::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    // Without a given leaf a fresh curve leaf is made; the given one is reused as it is.
    leaf = given ? given : kglNewLeafByKind(kglCurveToolCurveKind);
    if (!server || !leaf)
        return 0;
    desc = static_cast<kglLKLD_NurbsCurveDesc*>(kglFirstDesc(*leaf));
    if (!desc) {
        leaf->Delete();
        leaf = nullptr;
        return 0;
    }
    desc->nOrder = kOrder;
    leaf->editTool = int32_t(MT_NurbsCurve::kToolId);
    // The parameter points straight at the description's control points, so editing the list edits
    // the curve in place.
    params[POINTS].value = &desc->mshPoints;
    params[POINTS].currentIndex = 0;
    if (!given) {
        params[POINTS].flags |= MTP_FLAG_INPUT;
        server->NameNewObjectByTool(this, leaf);
        // With Ctrl held the new node is placed interactively; otherwise it is added with no
        // placement flag.
        server->AddNode(leaf, server->IsControlKeyDown() == 1 ? MS_ADD_PLACE_INTERACTIVELY : 0);
        leaf->matrix.SetIdentity();
        // With view placement on, the identity matrix is replaced by the current view frame, so
        // the curve is drawn in the view's plane.
        if (kglViewPlacementOn(server->GetWorld())) {
            kglVector4 frame[3];
            server->GetViewFrame(frame, 0);
            leaf->matrix.MultiplyFrame(frame[2], frame[0], frame[1]);
        }
    }
    // Builds the knots for whatever points the description already has, before the tool reports
    // itself running.
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

intptr_t MT_PolyOpen::Changed(uint32_t message)
{
    if (!server || !leaf || !desc)
        return 0;
    // The kernel is invalidated first so it does not keep results from the old points or knots.
    leaf->SendKernel(LK_MSG_INVALIDATE);
    if (kglWorld* world = server->GetWorld()) {
        // The auxiliary matrix is reset and then filled with the leaf's global matrix.
        world->GetAuxMatrix()->SetIdentity();
        leaf->GetGlobalMatrix(world->GetAuxMatrix(), 0);
    }
    const uint32_t n = desc->mshPoints.GetCount(), k = kOrder;
    // The knot count is order plus vertex count, with at least two vertices counted; if resizing
    // fails, nothing is propagated.
    if (!desc->mshKnots.SetCount(k + std::max(k, n), 0))
        return 0;
    double* knots = desc->mshKnots.GetItems();
    for (uint32_t i = 0; i < desc->mshKnots.GetCount(); i++)
        knots[i] = i < k ? 0 : std::min<double>(i - k + 1, double(std::max(n, k)) - k + 1);
    kglPropagateUpdate(leaf, message);
    return 1;
}

void MT_PolyOpen::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !leaf || !desc || !server->IsToolInteractive(this))
        return;
    // The polyline is drawn open (false), and the vertex handles show the point flags as marks.
    kglDrawToolOverlay(
        *display, this, *leaf, [&] { kglDrawPolyline(*display, *world, desc->mshPoints, false); },
        [&] { kglDrawPointHandles(*display, *world, POINTS, desc->mshPoints, &desc->mshPointFlags); });
}

uint32_t MT_PolyOpen::EntryCount() const
{
    return desc ? desc->mshPoints.GetCount() : 0;
}

bool MT_PolyOpen::Marked(uint32_t entry) const
{
    // Flags shorter than the point list read as unmarked rather than being indexed past their end.
    return entry < desc->mshPointFlags.GetCount() && desc->mshPointFlags[entry];
}

void MT_PolyOpen::SetMark(uint32_t entry, bool mark)
{
    // Flags are cleared to match the point count only when the two counts differ; if clearing
    // fails, the mark is dropped.
    if (desc->mshPointFlags.GetCount() == desc->mshPoints.GetCount() || kglClearPointFlags(*desc))
        desc->mshPointFlags[entry] = mark;
}

// A copy of the last vertex, unmarked.
bool MT_PolyOpen::InsertPoint(uint32_t at)
{
    kglFastMesh<kglVector4>& points = desc->mshPoints;
    const kglVector4 copy = points.GetCount() ? points[points.GetCount() - 1] : kglVector4{0, 0, 0, 1};
    // Flags are brought to the point count before the insert, so both lists grow in step.
    if (desc->mshPointFlags.GetCount() != points.GetCount() && !kglClearPointFlags(*desc))
        return false;
    if (!points.Insert(at, copy))
        return false;
    // If the flag insert fails, the point insert is undone, so points and flags keep the same
    // count.
    if (!desc->mshPointFlags.Insert(at, 0)) {
        points.Remove(at, 1);
        return false;
    }
    Send(MT_MSG_CHANGED, POINTS);
    return true;
}

void MT_PolyOpen::DeletePoint(uint32_t entry)
{
    desc->mshPoints.Remove(entry, 1);
    if (entry < desc->mshPointFlags.GetCount())
        desc->mshPointFlags.Remove(entry, 1);
    Send(MT_MSG_CHANGED, POINTS);
}

void MT_PolyOpen::DeleteMarked()
{
    // Walks from the end so each removal leaves the indices still to visit unchanged.
    for (uint32_t i = desc->mshPoints.GetCount(); i-- > 0;)
        if (Marked(i)) {
            desc->mshPoints.Remove(i, 1);
            desc->mshPointFlags.Remove(i, 1);
        }
    Send(MT_MSG_CHANGED, POINTS);
}

kglVector4* MT_PolyOpen::MovablePoint(uint32_t entry)
{
    return &desc->mshPoints[entry];
}
