// The construction tool frame: identity answers, attach, the recompute skeleton, handle
// drawing and pick names, private-data helpers and the parameter records' set-up.
#include "tools/curves/kglCurveTool.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglPointEditing.h"

namespace {

constexpr int32_t kStartEachTime = 2;
// The upper bound that CapCount enforces on a tool's point counts.
constexpr int32_t kMostPoints = 1000;

}  // namespace

void* kglFirstDesc(kglLeaf& leaf, bool* made)
{
    auto get = [&leaf] { return reinterpret_cast<void*>(leaf.SendKernel(LK_MSG_GET_DESC, 0)); };
    void* first = get();
    // made tells whether the leaf had no description, and it is set before one is requested.
    if (made)
        *made = !first;
    if (!first) {
        // The leaf is asked for a new description and then read again, so a kernel that makes none
        // still gives null.
        leaf.SendKernel(LK_MSG_NEW_DESC, nullptr);
        first = get();
    }
    return first;
}

kglCurveTool::kglCurveTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount)
    : toolClass(toolClass), params(params), paramCount(paramCount)
{
}

intptr_t kglCurveTool::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook sees every message before dispatch, including the ones answered below.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return toolClass.kind;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(toolClass.nameText));
        case MT_MSG_ATTACH:
            return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END:
            // running is cleared before Ended runs, so Ended sees the tool as already stopped.
            running = 0;
            Ended();
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, paramCount);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(message, int(a), reinterpret_cast<const kglVector4*>(b));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(toolClass.groupText));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(Clone()));
        case MT_MSG_START_MODE: return kStartEachTime;
        case MT_MSG_SUBGROUP:
            return toolClass.subgroupText ? kglMsgArg(kglLoadString(toolClass.subgroupText)) : 0;
        case MT_MSG_GET_POINT: return GetHandle(reinterpret_cast<const void*>(a), reinterpret_cast<kglVector4*>(b));
        case MT_MSG_TOOL_ID: return toolClass.toolId;
        case MT_MSG_SNAP_POINTS: return SnapPoints(reinterpret_cast<kglFastMesh<kglVector4>*>(a));
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap(toolClass.icon));
        case MT_MSG_BOUNDING_BOX:
            // Without placesInView, the bounding-box message falls through to point editing and
            // then to Answer, like any unhandled message.
            if (!toolClass.placesInView)
                break;
            PlaceInView();
            return 0;
        default: break;
    }
    // Messages the switch does not answer go to the point editor when the tool has one and the
    // message is a point-editing message; otherwise Answer handles them.
    if (kglPointEditing* points = EditablePoints(); points && kglPointEditing::IsPointEditing(message))
        return points->EditPoints(params, message, a, b);
    return Answer(message, a, b);
}

// A leaf the tool makes and cannot give a description is deleted again; a leaf the file reader
// hands in stays the reader's, and one of a kind the tool does not make is refused, its data
// being no description of the tool's.
intptr_t kglCurveTool::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    // server is kept even when the attach is refused.
    if (!server || (given && !MakesLeafKind(given->kindId)))
        return 0;
    kglLeaf* leaf = given ? given : kglNewLeafByKind(toolClass.leafKind);
    if (!leaf)
        return 0;
    // Tools that need a description at attach get the leaf's first one here; if none comes, a leaf
    // made here is deleted, while a leaf that was given is left alone.
    if (toolClass.descAtAttach && !TakeFirstDesc(*leaf)) {
        if (!given)
            leaf->Delete();
        return 0;
    }
    resultLeaf = leaf;
    // The producer is set before Introduce and the Leaf hooks, so they see the leaf already owned
    // by this tool.
    leaf->producer = this;
    if (!given) {
        Introduce(leaf);
        LeafMade();
    } else {
        LeafGiven();
    }
    return StartRunning();
}

void kglCurveTool::Introduce(kglLeaf* leaf)
{
    if (toolClass.leafNameText)
        server->NameNewObject(kglLoadString(toolClass.leafNameText), int(toolClass.counterToolId), leaf);
    else
        server->NameNewObjectByTool(this, leaf);
    // A negative addFlags means the choice is made at the time: holding Control places the new
    // object interactively.
    int flags = toolClass.addFlags >= 0 ? toolClass.addFlags : server->IsControlKeyDown() == 1 ? MS_ADD_PLACE_INTERACTIVELY : 0;
    // desc is set only when TakeFirstDesc ran at attach, so tools without descAtAttach never
    // rename here.
    if (toolClass.descNameText && desc)
        desc->strName.Set(kglLoadString(toolClass.descNameText));
    server->AddNode(leaf, flags);
    if (toolClass.alwaysInView || ViewPlacementOn())
        PlaceInView();
    else
        leaf->matrix.SetIdentity();
}

bool kglCurveTool::TakeFirstDesc(kglLeaf& leaf)
{
    desc = static_cast<kglLKLD_NurbsCurveDesc*>(kglFirstDesc(leaf));
    return desc != nullptr;
}

intptr_t kglCurveTool::Changed(uint32_t message, int index, const kglVector4* picked)
{
    if (!server || !resultLeaf)
        return 0;
    // The leaf's cached data is invalidated before Rebuild, so Rebuild starts from stale-free
    // state.
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    // changeMessage and pickedAt hold only for the span of Rebuild; afterwards they go back to a
    // plain change with no picked point.
    changeMessage = message;
    pickedAt = picked;
    kglRebuild done = Rebuild(index);
    changeMessage = MT_MSG_CHANGED;
    pickedAt = nullptr;
    // Only a real rebuild notifies the leaf's users; Refused answers 0, and any other outcome
    // answers 1 without notifying.
    if (done == kglRebuild::Rebuilt)
        NotifyChanged(resultLeaf, message);
    return done != kglRebuild::Refused;
}

intptr_t kglCurveTool::GetHandle(const void* hit, kglVector4* out) const
{
    if (!hit || !out)
        return 0;
    // The incoming value of out is the starting position that HandlePosition adjusts.
    kglVector4 position = *out;
    const auto* record = static_cast<const kglHitRecord*>(hit);
    if (!HandlePosition(record->GetParam(), record->GetItem(), position))
        return AnswersEveryHit() ? 1 : 0;
    *out = position;
    return 1;
}

intptr_t kglCurveTool::SnapPoints(kglFastMesh<kglVector4>* list) const
{
    if (!list)
        return 0;
    uint32_t before = list->GetCount();
    AddSnapPoints(*list);
    // The answer is the number of points AddSnapPoints appended past what the list already held.
    return list->GetCount() - before;
}

void kglCurveTool::Draw()
{
    kglDrawRunningToolOverlay(
        server, this, resultLeaf, [&](kglLorix& d, kglWorld& world) { DrawFeedback(d, world); },
        [&](kglLorix& d, kglWorld& world) { DrawHandles(d, world); });
}

uint32_t kglCurveTool::DrawSnapPoints() const
{
    kglFastMesh<kglVector4> points;
    AddSnapPoints(points);
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Without a display or world nothing is drawn, but the count of snap points is still returned.
    if (!display || !world)
        return points.GetCount();
    world->BeginHighlight(0);
    display->BeginPrimitive(kglLX_Points, points.GetCount());
    for (const kglVector4& p : points)
        display->AddVertex(p);
    display->EndPrimitive();
    world->EndHighlight();
    // The point size is set back to 1 after the snap points are drawn.
    display->SetPointSize(1.0f);
    return points.GetCount();
}

bool kglCurveTool::FreshDesc()
{
    // The leaf is reset before a new description is made, so desc is re-read and not kept from
    // before the reset.
    resultLeaf->SendKernel(LK_MSG_RESET);
    desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    return desc != nullptr;
}

void kglCurveTool::WriteCurve(const kglVector4* points, uint32_t pointCount, const double* knots,
                              uint32_t knotCount, int32_t order, int32_t flags)
{
    // The point, knot and flag arrays are sized before anything is copied; if any of them fails,
    // the description is cleared rather than left half written.
    if (!desc->mshPoints.SetCount(pointCount, 0) || !desc->mshKnots.SetCount(knotCount, 0) ||
        !kglClearPointFlags(*desc)) {
        desc->Clear();
        return;
    }
    std::copy(points, points + pointCount, desc->mshPoints.begin());
    std::copy(knots, knots + knotCount, desc->mshKnots.begin());
    desc->nOrder = order;
    desc->nFlags = flags;
}

void kglCurveTool::PlaceInView()
{
    if (resultLeaf && server)
        kglPlaceInView(*server, *resultLeaf);
}

void kglCurveTool::PlaceInClickedView(int& placed, bool onlyWithViewPlacement)
{
    // placed latches: once it is nonzero, later clicks leave the matrix alone.
    if (placed || !server || !resultLeaf)
        return;
    resultLeaf->matrix.SetIdentity();
    // The matrix stays identity unless view placement is on or not required; otherwise the clicked
    // view's frame is multiplied in with the third vector first.
    if (!onlyWithViewPlacement || ViewPlacementOn()) {
        kglVector4 frame[3];
        server->GetViewFrame(frame, 1);
        resultLeaf->matrix.MultiplyFrame(frame[2], frame[0], frame[1]);
    }
    placed = 1;
}

bool kglCurveTool::CopyMatrixToWorld()
{
    return resultLeaf && kglCopyLeafMatrixToWorld(server, resultLeaf);
}

void kglCurveTool::CapCount(int32_t& count)
{
    // Counts above the bound are cut to it and the page is refreshed so the field shows the new
    // value; for example, 1500 becomes 1000.
    if (count <= kMostPoints)
        return;
    count = kMostPoints;
    RefreshPage();
}

void kglCurveTool::RefreshPage()
{
    server->RefreshParams(0, 0);
}

bool kglCurveTool::ViewPlacementOn() const
{
    return server && kglViewPlacementOn(server->GetWorld());
}

bool kglViewPlacementOn(const kglWorld* world)
{
    // Placement needs both a work plane switched on and a current construction plane.
    return world && world->workPlaneOn && world->currentCPlane;
}

kglHandleName::kglHandleName(kglLorix& d, int param) : d(d)
{
    // The parameter name is pushed, then an item name of 0, which the hit record reads back as
    // param and item; the destructor pops both.
    d.PushName(unsigned(param));
    d.PushName(0);
}

kglHandleName::~kglHandleName()
{
    d.PopName();
    d.PopName();
}

void kglDrawHandlePoint(kglLorix& d, int param, const kglVector4& p)
{
    kglHandleName name(d, param);
    d.BeginPrimitive(kglLX_Points, 1);
    d.AddVertex(p);
    d.EndPrimitive();
}

void kglDrawHandlePoints(kglLorix& d, kglWorld& world, std::initializer_list<kglPointHandle> handles)
{
    world.BeginHighlight(1);
    for (const kglPointHandle& handle : handles)
        kglDrawHandlePoint(d, handle.param, *handle.point);
    world.EndHighlight();
}

void kglDrawGuideLine(kglLorix& d, kglWorld& world, const kglVector4& from, const kglVector4& to)
{
    d.VertexColor(*world.GetColor9());
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(from);
    d.AddVertex(to);
    d.EndPrimitive();
}

bool kglHandlePoint(std::initializer_list<kglPointHandle> handles, int param, kglVector4& position)
{
    for (const kglPointHandle& handle : handles)
        if (handle.param == param) {
            position = *handle.point;
            return true;
        }
    return false;
}

void kglDrawHandleLine(kglLorix& d, int param, const kglVector4& a, const kglVector4& b)
{
    kglHandleName name(d, param);
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(a);
    d.AddVertex(b);
    d.EndPrimitive();
}

void kglDrawPolyline(kglLorix& d, kglWorld& world, const kglFastMesh<kglVector4>& points, bool closed)
{
    if (points.GetCount() == 0)
        return;
    world.BeginHighlight(2);
    d.VertexColor(*world.GetColor13());
    d.BeginPrimitive(closed ? kglLX_LineLoop : kglLX_LineStrip, points.GetCount());
    for (const kglVector4& p : points)
        d.AddVertex(kglVector4{p.x, p.y, p.z, 1});
    d.EndPrimitive();
    world.EndHighlight();
}

void kglDrawPointHandles(kglLorix& d, kglWorld& world, int param, const kglFastMesh<kglVector4>& points,
                         const kglFastMesh<unsigned char>* marks)
{
    world.BeginHighlight(1);
    d.PushName(unsigned(param));
    d.PushName(0);
    for (uint32_t i = 0; i < points.GetCount(); i++) {
        // With marks given, a point is marked only if its index lies inside marks and its entry is
        // nonzero; without marks, a nonzero w marks the point.
        const bool marked = marks ? i < marks->GetCount() && (*marks)[i] : points[i].w != 0;
        d.VertexColor(marked ? *world.GetColor10() : *world.GetColor11());
        // LoadName replaces the item name with the point's index, so a hit on point i reports this
        // param and item i.
        d.LoadName(i);
        d.BeginPrimitive(kglLX_Points, 1);
        d.AddVertex(kglVector4{points[i].x, points[i].y, points[i].z, 1});
        d.EndPrimitive();
    }
    d.PopName();
    d.PopName();
    world.EndHighlight();
}

bool kglClearPointFlags(kglLKLD_NurbsCurveDesc& curve)
{
    if (!curve.mshPointFlags.SetCount(curve.mshPoints.GetCount(), 0))
        return false;
    std::fill(curve.mshPointFlags.begin(), curve.mshPointFlags.end(), 0);
    return true;
}

int kglWriteToolDoubles(kglStream* stream, const double* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        if (!kglStreamWriteDouble(stream, values[i]))
            return 0;
    return 1;
}

bool kglChunkHolds(const kglStream* stream, uint64_t bytes)
{
    const uint32_t limit = kglStreamGetLimit(stream);
    // The bytes fit when the stream has no limit or when the position plus bytes stays within it;
    // for example, at 100 with a limit of 116, two doubles (16 bytes) fit but three do not.
    return stream && (limit == KGL_STREAM_NO_LIMIT || kglStreamTell(stream) + bytes <= limit);
}

int kglReadToolDoubles(kglStream* stream, double* out, uint32_t count)
{
    // Values are read into a scratch array, so out is untouched unless every value reads and is
    // finite.
    kglFastMesh<double> read;
    if (!kglChunkHolds(stream, 8ull * count) || !read.SetCount(count, 1))
        return 0;
    for (double& value : read)
        if (!kglStreamReadDouble(stream, &value) || !std::isfinite(value))
            return 0;
    for (uint32_t i = 0; i < count; i++)
        out[i] = read[i];
    return 1;
}

const char16_t* kglRepresentationTexts[2];
const char16_t* kglConstructionLineTexts[2];

void kglLoadSharedChoiceTexts()
{
    // These must be loaded before any choice parameter reads the shared arrays.
    kglRepresentationTexts[0] = kglLoadString(9518);
    kglRepresentationTexts[1] = kglLoadString(9519);
    kglConstructionLineTexts[0] = kglLoadString(9520);
    kglConstructionLineTexts[1] = kglLoadString(9521);
}

void kglSetRepresentationParam(kglMTParameter& p, uint32_t labelText, int32_t* value)
{
    // The program's representation default: nothing changes it, so new tools take the second item.
    constexpr int32_t representationDefault = 0;
    // The choice reads kglRepresentationTexts, so kglLoadSharedChoiceTexts must have run first.
    kglSetChoiceParam(p, labelText, value, kglRepresentationTexts);
    value[0] = representationDefault;
    value[1] = !representationDefault;
}
