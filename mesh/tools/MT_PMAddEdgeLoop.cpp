// The add-edge-loop tool: its start on the current mesh with the private working copy, the pick
// of the start edge, the walk across the strip of quadrilaterals and the loop's insertion.
#include "mesh/tools/MT_PMAddEdgeLoop.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"

namespace {

// The error icon of the application's message box.
constexpr uint32_t kErrorIcon = 0x10;
// The loop keeps this far from either end of the start edge.
constexpr double kMinPosition = 0.05;
// Together with kMinPosition this bounds the parameter s in Rebuild. A ray nearest the edge beyond
// its tail, at s = 1.3, is clamped to 0.95, so the new vertices never land on an existing corner.
constexpr double kMaxPosition = 0.95;

// Only x, y and z are checked; w is never read.
bool Finite(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A w of 1 makes the result a point. The difference of two such points has w 0 and serves as a
// direction.
kglVector4 Position(const kglLKLD_PM_WVert* v)
{
    return {v->vPos[0], v->vPos[1], v->vPos[2], 1};
}

// The face's sides in ring order; empty on a broken or overlong ring.
std::vector<kglLKLD_PM_WEdge*> Sides(kglLKLD_PM_WFace* face)
{
    // Walks pNext for at most nLinks links.
    std::vector<kglLKLD_PM_WEdge*> sides;
    kglLKLD_PM_WLink* link = face->pLinks;
    for (uint32_t i = 0; link && i < face->nLinks; i++, link = link->pNext)
        sides.push_back(link->pEdge);
    // A proper ring returns to pLinks after exactly nLinks steps. With nLinks 4 and a ring of five
    // links, the walk stops on the fifth link and the list is emptied. A null link before nLinks
    // also empties it.
    if (link != face->pLinks)
        sides.clear();
    return sides;
}

// A quadrilateral a loop can cross: four distinct sides, each with the face on one side only,
// round four distinct corners.
bool IsLoopQuad(kglLKLD_PM_WFace* face)
{
    if (!face || face->nLinks != 4)
        return false;
    std::vector<kglLKLD_PM_WEdge*> sides = Sides(face);
    if (sides.size() != 4)
        return false;
    std::vector<kglLKLD_PM_WVert*> corners;
    for (kglLKLD_PM_WEdge* e : sides) {
        // The face must lie on exactly one side of each edge; one that has it on both sides or on
        // neither rejects the face.
        if (!e || (e->pLeftFace == face) == (e->pRightFace == face))
            return false;
        corners.push_back(e->pHeadVert);
        corners.push_back(e->pTailVert);
    }
    // Sorted so that adjacent_find at the end catches a side listed twice.
    std::sort(sides.begin(), sides.end());
    std::sort(corners.begin(), corners.end());
    // Four sides round four corners name every corner exactly twice.
    for (size_t i = 0; i < corners.size(); i += 2)
        if (corners[i] != corners[i + 1] || (i && corners[i] == corners[i - 1]))
            return false;
    // By now the eight corner entries have formed four pairs of distinct vertices.
    return std::adjacent_find(sides.begin(), sides.end()) == sides.end();
}

// An edge a loop can start on: no face of it other than a loop quadrilateral.
bool IsCandidate(kglLKLD_PM_WEdge* e)
{
    // This also rejects an edge with no face on either side. A border edge with one null face
    // passes when its other face is a loop quadrilateral.
    if (e->pLeftFace == e->pRightFace)
        return false;
    for (kglLKLD_PM_WFace* face : {e->pRightFace, e->pLeftFace})
        if (face && !IsLoopQuad(face))
            return false;
    return true;
}

// The first side of the face in ring order that touches neither end of the edge; null when the
// face has none.
kglLKLD_PM_WEdge* Opposite(kglLKLD_PM_WFace* face, kglLKLD_PM_WEdge* edge)
{
    // In a loop quadrilateral that has the edge as one side, exactly one other side shares no
    // vertex with it.
    for (kglLKLD_PM_WEdge* side : Sides(face)) {
        if (side->pHeadVert != edge->pHeadVert && side->pHeadVert != edge->pTailVert &&
            side->pTailVert != edge->pHeadVert && side->pTailVert != edge->pTailVert)
            return side;
    }
    return nullptr;
}

// The point at s along the edge, counted from the end that the reference direction leaves.
kglVector4 SplitPoint(kglLKLD_PM_WEdge* e, double s, const kglVector4& reference)
{
    kglVector4 from = Position(e->pHeadVert), to = Position(e->pTailVert);
    const kglVector4 d = to - from;
    // Sides along the strip may point either way. The swap measures s from the end matching the
    // start edge's direction. Example: with reference +x and s = 0.3, a side stored pointing −x is
    // reversed, so the point sits 0.3 along from its −x end.
    if (d.x * reference.x + d.y * reference.y + d.z * reference.z < 0)
        std::swap(from, to);
    kglVector4 point = from + (to - from) * s;
    point.w = 1;
    return point;
}

}  // namespace

// The single parameter is a hidden pick input; Draw's pick names fill its currentIndex.
MT_PMAddEdgeLoop::MT_PMAddEdgeLoop()
{
    param.label = kglLoadString(19751);
    param.prompt = kglLoadString(19752);
    param.flags = MTP_FLAG_HIDDEN | MTP_FLAG_INPUT;
    param.type = MTP_PICK;
}

MT_PMAddEdgeLoop::~MT_PMAddEdgeLoop()
{
    // The world handler is removed before the copy leaf goes, so no event reaches a half-destroyed
    // tool.
    watcher.Watch(nullptr);
    if (copyLeaf)
        copyLeaf->Delete();
}

intptr_t MT_PMAddEdgeLoop::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(19750));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoEdgeLoop"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMAddEdgeLoop));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END: return End();
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, &param, paramCount);
        case MT_MSG_CHANGING:
        // Both messages rebuild; b carries the pick ray for the loop position.
        case MT_MSG_CHANGED: return Rebuild(message, reinterpret_cast<const kglPickRay*>(b));
        case MT_MSG_SELECT_ITEM: return Pick();
        case MT_MSG_DESELECT_ITEM: return Unpick();
        case MT_MSG_DRAW: Draw(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_PMAddEdgeLoop::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    kglMeshEditTarget target;
    if (!server || !target.Start(*server, *this, kglMeshEditCopyText))
        return 0;
    // The copy leaf is made once and reused by later attaches.
    if (!copyLeaf)
        copyLeaf = kglNewLeafByKind(MT_KIND_POLYMESH);
    workingCopy = kglPolyMeshOf(copyLeaf);
    // before keeps the untouched mesh for Fail; any copy failure undoes the edit start.
    if (!workingCopy || !workingCopy->Copy(target.mesh, nullptr) || !before.Copy(target.mesh, nullptr)) {
        target.Undo();
        return 0;
    }
    leaf = target.leaf;
    mesh = target.mesh;
    workingCopy->nSelMode = 1;
    watcher.Watch(server->GetWorld());

    param.currentIndex = 0;
    startEdge = nullptr;
    loopPoint = {0, 0, 0, 1};
    // The previous mode is kept so End can restore it.
    savedEditMode = server->SetPickMode(1);

    candidates.Clear();
    // Every edge is deselected, and candidates is built in ring order. A candidate's index is both
    // its pick name in Draw and the index Pick reads.
    kglRingForEach(workingCopy->pEdges, [&](kglLKLD_PM_WEdge* e) {
        workingCopy->DeselectEdge(e);
        if (IsCandidate(e))
            candidates.Append(e);
    });
    return StartInPlace();
}

intptr_t MT_PMAddEdgeLoop::End()
{
    // savedEditMode of −1 marks the mode as restored, so a second End does not set it again.
    running = 0;
    if (server && savedEditMode >= 0)
        server->SetPickMode(savedEditMode);
    savedEditMode = -1;
    watcher.Watch(nullptr);
    return 1;
}

intptr_t MT_PMAddEdgeLoop::Pick()
{
    const int32_t at = param.currentIndex;
    // Only the first pick counts; further picks are ignored until Unpick clears startEdge.
    if (!startEdge && workingCopy && at >= 0 && uint32_t(at) < candidates.GetCount()) {
        startEdge = candidates[uint32_t(at)];
        workingCopy->SelectEdge(startEdge);
    }
    return 0;
}

intptr_t MT_PMAddEdgeLoop::Unpick()
{
    if (startEdge)
        workingCopy->DeselectEdge(startEdge);
    startEdge = nullptr;
    return 0;
}

intptr_t MT_PMAddEdgeLoop::Rebuild(uint32_t message, const kglPickRay* ray)
{
    if (!server || !leaf)
        return 0;
    // A ray that is not a number is no ray at all.
    if (!startEdge || !ray || !Finite(ray->origin) || !Finite(ray->direction)) {
        NotifyChanged(leaf, message);
        return 1;
    }
    // The mesh is rebuilt from the working copy on each change, so repeated moves never stack
    // loops.
    if (!mesh->Copy(workingCopy, nullptr))
        return Fail();
    // Edge pointers of the working copy do not belong to mesh, so the start is found again by its
    // selection flag.
    kglLKLD_PM_WEdge* start = nullptr;
    kglRingForEach(mesh->pEdges, [&](kglLKLD_PM_WEdge* e) {
        if (!start && (e->nFlags & PM_SELECTED))
            start = e;
    });
    kglMatrix44 global, inverse;
    leaf->GetGlobalMatrix(&global, 0);
    if (!start || !global.Invert(inverse))
        return Fail();
    kglVector4 origin, direction;
    // The ray goes into the leaf's own frame, where the vertex positions lie.
    inverse.TransformPoints(&ray->origin, &origin, 1);
    inverse.TransformVectors(&ray->direction, &direction, 1);
    const kglVector4 head = Position(start->pHeadVert), along = Position(start->pTailVert) - head;
    double s = 0, t = 0;
    // s runs along the start edge, 0 at its head and 1 at its tail.
    kglLineLineClosest(&head, &along, &origin, &direction, &s, &t, nullptr);
    // A non-finite s, as with a ray parallel to the edge, falls back to the lower bound.
    s = std::isfinite(s) ? std::clamp(s, kMinPosition, kMaxPosition) : kMinPosition;
    loopPoint = head + along * s;
    loopPoint.w = 1;

    kglFastMesh<EdgeLoopData> records;
    bool closed = false;
    if (!Walk(start, s, records, closed) || !Insert(records, closed))
        return Fail();
    leaf->SendKernel(LK_MSG_INVALIDATE);
    server->RedrawViews();
    NotifyChanged(leaf, message);
    return 1;
}

bool MT_PMAddEdgeLoop::Walk(kglLKLD_PM_WEdge* start, double s, kglFastMesh<EdgeLoopData>& records, bool& closed)
{
    const kglVector4 reference = Position(start->pTailVert) - Position(start->pHeadVert);
    // The first record is the start edge. Its face is the left face, which lies between it and the
    // first crossing on that side.
    if (!records.Append({start, start->pLeftFace, loopPoint}))
        return false;
    // An edge met twice ends the walk: a strip that runs into itself, or back to the start from
    // its other side.
    std::unordered_set<kglLKLD_PM_WEdge*> met{start};
    // Crosses quadrilaterals from the start edge, handing each crossing and the face crossed to
    // add; false when memory fails.
    auto cross = [&](kglLKLD_PM_WFace* face, bool mayClose, auto add) {
        // The walk ends at a border, where face is null, or at any face that is not a loop
        // quadrilateral.
        for (kglLKLD_PM_WEdge* current = start; IsLoopQuad(face);) {
            kglLKLD_PM_WEdge* opposite = Opposite(face, current);
            // Only the left walk may close. On the right, start is already in met, so reaching it
            // just stops the walk.
            closed = mayClose && opposite == start;
            if (!opposite || (!closed && !met.insert(opposite).second))
                return true;
            kglLKLD_PM_WFace* next = opposite->OtherFace(face);
            if (!add(EdgeLoopData{opposite, next, SplitPoint(opposite, s, reference)}, face))
                return false;
            if (closed)
                return true;
            face = next;
            current = opposite;
        }
        return true;
    };
    // Left crossings are appended; each record's face is the face beyond its edge.
    if (!cross(start->pLeftFace, true, [&](const EdgeLoopData& r, kglLKLD_PM_WFace*) { return records.Append(r); }))
        return false;
    // Right crossings go in front, each with the face just crossed. Every records[i].face then
    // lies between records[i] and records[i + 1].
    return closed || cross(start->pRightFace, false, [&](EdgeLoopData r, kglLKLD_PM_WFace* face) {
        r.face = face;
        return records.Insert(0, r);
    });
}

bool MT_PMAddEdgeLoop::Insert(kglFastMesh<EdgeLoopData>& records, bool closed)
{
    const uint32_t n = records.GetCount();
    std::vector<kglLKLD_PM_WVert*> made(n, nullptr);
    for (uint32_t i = 0; i < n; i++) {
        kglLKLD_PM_WEdge* piece = nullptr;
        // A closed loop repeats the start as its last record. The vertex made on the first split
        // is reused, so the start is not split twice. Example: round a ring of four quadrilaterals
        // there are five records, four splits and four joining edges.
        if (closed && i == n - 1)
            made[i] = made[0];
        else if (!mesh->SplitEdge(records[i].edge, records[i].point, &piece, &made[i]))
            return false;
        kglLKLD_PM_WEdge* joint = nullptr;
        kglLKLD_PM_WFace* part = nullptr;
        // Each new vertex is joined to the one before across the face between their records,
        // splitting that face.
        if (i > 0 && !mesh->MakeEdgeFace(made[i - 1], made[i], records[i - 1].face, &joint, &part, 0))
            return false;
    }
    return true;
}

intptr_t MT_PMAddEdgeLoop::Fail()
{
    kglApplication* app = kglGetApplication();
    if (app && !app->unattended)
        app->MessageBox(kglLoadString(19755), kglLoadString(1322), kErrorIcon);
    // The mesh returns to its state at attach, not to the last successful loop.
    mesh->Copy(&before, nullptr);
    leaf->SendKernel(LK_MSG_INVALIDATE);
    server->RedrawViews();
    return 0;
}

void MT_PMAddEdgeLoop::DropLeaf()
{
    // Called by the watcher. With leaf null, Rebuild answers 0 and Draw shows nothing.
    leaf = nullptr;
    mesh = nullptr;
}

void MT_PMAddEdgeLoop::Watcher::Watch(kglWorld* watched)
{
    // The handler is removed from the old world first, so it stays registered with at most one
    // world.
    if (world)
        world->RemoveEventHandler(this);
    world = watched;
    if (world)
        world->AddEventHandler(this);
}

intptr_t MT_PMAddEdgeLoop::Watcher::Proc(int32_t code, va_list args)
{
    if (code != WORLD_EVENT_NODE_REMOVED)
        return 0;
    kglNode* removed = va_arg(args, kglNode*);
    // The leaf is dropped when it, or any of its ancestors, is the node removed.
    for (kglNode* node = tool.leaf; node; node = node->parent)
        if (node == removed) {
            tool.DropLeaf();
            break;
        }
    return 0;
}

void MT_PMAddEdgeLoop::Draw()
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!d || !world || !leaf || !server->IsToolInteractive(this))
        return;
    kglMeshFeedback feedback(*d, *world, this, leaf, 1, {0, 0});
    for (uint32_t i = 0; i < candidates.GetCount(); i++) {
        kglLKLD_PM_WEdge* e = candidates[i];
        // The pick name is the candidate's index, which becomes param.currentIndex for Pick.
        d->LoadName(i);
        // Candidates are drawn from the working copy, with their selected flag passed on.
        feedback.Line(e->pHeadVert->vPos, e->pTailVert->vPos, e->nFlags & PM_SELECTED);
    }
    if (!startEdge)
        return;
    // The loop position is drawn as a single point only once a start edge is picked.
    d->VertexColor(*world->GetColor10());
    d->BeginPrimitive(kglLX_Points, 1);
    d->AddVertex(loopPoint);
    d->EndPrimitive();
}
