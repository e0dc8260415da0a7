// The split polygon tool: attach on the current mesh, clicks on the offered edges, the split and
// cut each click makes, the edges offered next, the chain kept in the model file and the feedback.
#include "mesh/tools/MT_PMSplitPoly.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "core/kglStream.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Every edge of the face into the list but those given.
void OfferFaceEdges(kglFastMesh<kglLKLD_PM_WEdge*>& list, kglLKLD_PM_WFace* face,
                    std::initializer_list<const kglLKLD_PM_WEdge*> left)
{
    // A null face offers nothing. Callers pass null when there is no chosen face or when the cut
    // lacks a face on one side.
    if (!face)
        return;
    kglRingForEach(face->pLinks, [&](kglLKLD_PM_WLink* link) {
        // This return ends only the lambda call for this link, so the skipped edge is left out and
        // the ring walk goes on.
        for (const kglLKLD_PM_WEdge* skip : left)
            if (link->pEdge == skip)
                return;
        if (link->pEdge)
            list.Append(link->pEdge);
    });
}

// The left face is preferred. The result is null only for an edge with neither face, and OfferAll
// never offers such an edge.
kglLKLD_PM_WFace* AFace(kglLKLD_PM_WEdge* edge)
{
    return edge->pLeftFace ? edge->pLeftFace : edge->pRightFace;
}

}  // namespace

MT_PMSplitPoly::MT_PMSplitPoly()
{
    params[EDGES].label = kglLoadString(16274);
    params[EDGES].prompt = kglLoadString(16275);
    params[EDGES].promptSource = CLICK;
    params[EDGES].type = MTP_PICK;
    // Hidden, with two of the page's layout options.
    params[EDGES].flags = MTP_FLAG_HIDDEN | 0xC0;
    params[CLICK].label = kglLoadString(16276);
    params[CLICK].type = MTP_POINT;
    params[CLICK].flags = MTP_FLAG_NO_SLIDER;
    // CLICK shows click, the last click point after it is snapped onto the current edge.
    params[CLICK].value = &click;
    params[NEW_CHAIN].label = kglLoadString(16277);
    params[NEW_CHAIN].type = MTP_BUTTON;
    // Pressing this button reaches Changed with NEW_CHAIN and starts a new chain.
    params[NEW_CHAIN].flags = 0;
}

intptr_t MT_PMSplitPoly::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16278));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE: return 2;
        case MT_MSG_CODE_21:
        case MT_MSG_COMMAND_SELECTION_LIST: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoSplitPoly"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMSplitPoly));
        // The tool keeps nothing in the history: a model file naming it with a result is refused.
        case MT_MSG_ATTACH: return b ? 0 : Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END: End(); return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        // Here b carries the click position as a pointer.
        case MT_MSG_SELECT_ITEM: return Clicked(b);
        case MT_MSG_GET_POINT: return HandlePoint(a, b);
        case MT_MSG_CHANGING:
        // Both messages run the projection, but only the change sent by Clicked, with its nonzero
        // b and clickPending set, extends the chain.
        case MT_MSG_CHANGED: return Changed(a, b);
        case MT_MSG_SAVE_DATA: return SaveChain(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return LoadChain(reinterpret_cast<kglStream*>(a));
        case MT_MSG_DRAW: Draw(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_PMSplitPoly::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server || !target.Start(*server, *this, kglMeshEditCopyText))
        return 0;
    // The tool begins with no chain, every edge that has a face offered, and the click at the
    // origin.
    NewChain();
    click = kglVector4{0, 0, 0, 1};
    return StartInPlace();
}

// The mesh is not this tool's once it ends: no reference into it is kept.
void MT_PMSplitPoly::End()
{
    running = 0;
    target = kglMeshEditTarget();
    // With the target reset, the OfferAll call inside NewChain finds no mesh and leaves candidates
    // empty.
    NewChain();
}

void MT_PMSplitPoly::NewChain()
{
    current = previous = previousCut = firstEdge = firstPiece = nullptr;
    previousVert = firstVert = nullptr;
    OfferAll();
}

void MT_PMSplitPoly::OfferAll()
{
    // The list is emptied before the mesh check, so without a mesh nothing can be picked.
    candidates.SetCount(0, 0);
    if (!target.mesh)
        return;
    kglRingForEach(target.mesh->pEdges, [&](kglLKLD_PM_WEdge* e) {
        if (AFace(e))
            candidates.Append(e);
    });
}

intptr_t MT_PMSplitPoly::Clicked(intptr_t point)
{
    // The item of an offered edge is its place in the list.
    const kglHitRecord* hit = kglMeshFeedbackHit(server, this, target.leaf);
    const auto* at = reinterpret_cast<const kglVector4*>(point);
    // A missing or non-finite click point is ignored, and the chain stays as it was.
    if (!hit || !at || !kglPMFinite(*at))
        return 0;
    const uint32_t item = uint32_t(hit->GetItem());
    // An item outside the current list is ignored.
    if (item >= candidates.GetCount())
        return 0;
    // The chain shifts by one. On the first click of a chain, current is still null, and the
    // clicked edge is recorded as firstEdge.
    previous = current;
    if (!current)
        firstEdge = candidates[item];
    current = candidates[item];
    click = kglVector4{at->x, at->y, at->z, 1};
    // clickPending is set before the Send, so the Changed call that this Send triggers sees it and
    // extends.
    clickPending = true;
    Send(MT_MSG_CHANGED, -1, point);
    return 0;
}

intptr_t MT_PMSplitPoly::Changed(intptr_t index, intptr_t isClick)
{
    if (!server)
        return 0;
    // Only the click's own change extends the chain: the page's changes with a pick record
    // would split the same edge again.
    const bool extend = isClick && clickPending;
    // The flag is cleared on every change, so only the first change after a click can extend.
    clickPending = false;
    kglLKLD_PolyMesh* mesh = target.mesh;
    // A mesh with fewer than 3 edges or no face takes no action, yet the change still answers 1.
    if (!mesh || mesh->nEdges < 3 || mesh->nFaces < 1)
        return 1;
    if (index == NEW_CHAIN) {
        NewChain();
        return 1;
    }
    if (!current)
        return 1;
    kglVector4 tail, head, dir, foot;
    current->pTailVert->GetPos(&tail);
    current->pHeadVert->GetPos(&head);
    dir = kglVector4{head.x - tail.x, head.y - tail.y, head.z - tail.z, 0};
    double t = 0;
    // The click is projected onto the line through current's tail and head, and t is measured from
    // the tail in units of dir. For example, tail (0,0,0), head (10,0,0) and click (3,2,0) give
    // foot (3,0,0) and t 0.3.
    kglProjectPointOnLine(&tail, &dir, &click, &foot, &t);
    // A non-finite foot leaves click unchanged, and nothing is cut.
    if (!kglPMFinite(foot))
        return 1;
    click = kglVector4{foot.x, foot.y, foot.z, 1};
    // The page is refreshed so that CLICK shows the snapped point.
    server->RefreshParams(0, 0);
    // A page edit of CLICK is still snapped onto the current edge but never cuts.
    if (extend)
        Extend(t);
    return 1;
}

void MT_PMSplitPoly::Extend(double t)
{
    kglLKLD_PolyMesh& mesh = *target.mesh;
    kglLKLD_PM_WVert* vert = nullptr;
    kglLKLD_PM_WEdge* piece = current;
    // With kEndZone 0.01, t 0.005 takes the tail, 0.5 splits the edge, and 0.995 takes the head.
    const bool split = t > kEndZone && t < 1.0 - kEndZone;
    if (split) {
        // SplitEdge gives the new piece and vertex. If it fails, nothing more is done for this
        // click.
        if (!mesh.SplitEdge(current, click, &piece, &vert))
            return;
    } else {
        const bool atTail = t <= kEndZone;
        vert = atTail ? current->pTailVert : current->pHeadVert;
        // The click is dropped when the previous edge has this same vertex at the same end.
        if (previous && vert == (atTail ? previous->pTailVert : previous->pHeadVert))
            return;
    }
    // Only the chain's first click sets firstPiece, to the split's piece, or to current itself
    // when the click took an end vertex.
    if (current == firstEdge && !firstPiece)
        firstPiece = piece;

    kglLKLD_PM_WFace* chosen = nullptr;
    kglLKLD_PM_WEdge* cut = nullptr;
    // On the first click there is nothing to join yet. The clicked edge is recorded as the cut,
    // and one of its faces becomes the chosen face.
    if (!previous) {
        chosen = AFace(current);
        firstVert = vert;
        cut = current;
    } else {
        // Later clicks join this vertex to previousVert across the face that FaceToCut picks.
        chosen = FaceToCut();
        kglLKLD_PM_WFace* made = nullptr;
        // Corners that are neighbours or already joined leave the face whole: no cut this click.
        if (!mesh.MakeEdgeFace(vert, previousVert, chosen, &cut, &made, 1))
            cut = nullptr;
    }

    // The offer is rebuilt from scratch for the next click.
    candidates.SetCount(0, 0);
    if (split) {
        OfferAfterSplit(chosen, cut, piece);
        // After a split the next click cuts from the face that this cut borders. After a vertex
        // click previousCut is null, and FaceToCut uses the vertex test instead.
        previousCut = cut;
    } else {
        OfferAroundVertex(vert);
        previousCut = nullptr;
    }
    // This vertex is the start of the next click's cut.
    previousVert = vert;
    kglMeshEdited(*server, target.leaf);
}

kglLKLD_PM_WFace* MT_PMSplitPoly::FaceToCut() const
{
    // After a split, the face current shares with the last cut comes first, then the face it
    // shares with the previous edge, then any face of current.
    if (previousCut) {
        if (kglLKLD_PM_WFace* shared = current->CommonFace(previousCut))
            return shared;
        if (kglLKLD_PM_WFace* shared = current->CommonFace(previous))
            return shared;
        return AFace(current);
    }
    kglLKLD_PM_WFace* face = AFace(current);
    kglLKLD_PM_WFace* other = current->OtherFace(face);
    // After a vertex click, when current's first face lacks previousVert, its other face is taken,
    // if it has one.
    if (face && other && previousVert && !face->HasVert(previousVert))
        return other;
    return face;
}

void MT_PMSplitPoly::OfferAroundVertex(kglLKLD_PM_WVert* vert)
{
    // Every edge at vert is turned so that it ends at vert, and the second walk then reads each
    // edge's right face with the edge pointing at vert.
    kglRingForEach(vert->pLinks, [&](kglLKLD_PM_WLink* link) {
        kglLKLD_PM_WEdge* e = link->pEdge;
        if (e && e->pHeadVert != vert)
            e->Reverse();
    });
    kglRingForEach(vert->pLinks, [&](kglLKLD_PM_WLink* link) {
        if (!link->pEdge || !link->pEdge->pRightFace)
            return;
        kglRingForEach(link->pEdge->pRightFace->pLinks, [&](kglLKLD_PM_WLink* side) {
            kglLKLD_PM_WEdge* e = side->pEdge;
            // The edges of those faces that do not touch vert are offered. An edge that borders
            // two such faces is offered twice.
            if (e && e->pHeadVert != vert && e->pTailVert != vert)
                candidates.Append(e);
        });
    });
}

void MT_PMSplitPoly::OfferAfterSplit(kglLKLD_PM_WFace* chosen, kglLKLD_PM_WEdge* cut, kglLKLD_PM_WEdge* piece)
{
    // The face on current's other side from the chosen face is offered first, with the cut, the
    // new piece and current left out.
    OfferFaceEdges(candidates, chosen ? current->OtherFace(chosen) : nullptr, {cut, piece, current});
    if (!cut) {
        // Without a cut, the chosen face stays whole and its edges are offered too.
        OfferFaceEdges(candidates, chosen, {cut, piece, current});
        return;
    }
    // With a cut, the faces on both its sides are offered.
    OfferFaceEdges(candidates, cut->pLeftFace, {cut, piece, current});
    OfferFaceEdges(candidates, cut->pRightFace, {cut, piece, current});
}

intptr_t MT_PMSplitPoly::HandlePoint(intptr_t hit, intptr_t out) const
{
    const auto* record = reinterpret_cast<const kglHitRecord*>(hit);
    auto* point = reinterpret_cast<kglVector4*>(out);
    // Only hit records on the CLICK parameter are answered, with the snapped click.
    if (!record || !point || record->GetParam() != CLICK)
        return 0;
    *point = click;
    return 1;
}

intptr_t MT_PMSplitPoly::SaveChain(kglStream* stream)
{
    kglLKLD_PolyMesh* mesh = target.mesh;
    kglLKLD_PM_WEdge* edges = mesh ? mesh->pEdges : nullptr;
    kglLKLD_PM_WVert* verts = mesh ? mesh->pVerts : nullptr;
    // The references are stored as positions in the mesh's edge and vertex rings, never as
    // pointers. current and previousCut are not stored.
    const int32_t words[5] = {kglRingIndexOf(edges, previous), kglRingIndexOf(verts, previousVert),
                              kglRingIndexOf(edges, firstEdge), kglRingIndexOf(edges, firstPiece),
                              kglRingIndexOf(verts, firstVert)};
    // Five integers, in the order that LoadChain reads them back.
    for (int32_t word : words)
        if (!kglStreamWriteInt32(stream, word))
            return 0;
    return 1;
}

// The chain goes on from what the file names in the mesh edited now: its last edge stands for
// the edge clicked last, so that the next click cuts from the previous vertex; every edge is
// offered, a click away from that vertex's faces only splitting its edge.
intptr_t MT_PMSplitPoly::LoadChain(kglStream* stream)
{
    int32_t words[5];
    // A short read returns 0 before any member changes.
    for (int32_t& word : words)
        if (!kglStreamReadInt32(stream, &word))
            return 0;
    kglLKLD_PolyMesh* mesh = target.mesh;
    kglLKLD_PM_WEdge* edges = mesh ? mesh->pEdges : nullptr;
    kglLKLD_PM_WVert* verts = mesh ? mesh->pVerts : nullptr;
    previous = kglRingAt(edges, words[0]);
    previousVert = kglRingAt(verts, words[1]);
    firstEdge = kglRingAt(edges, words[2]);
    firstPiece = kglRingAt(edges, words[3]);
    firstVert = kglRingAt(verts, words[4]);
    // previousCut is not stored, so the next click after a load cuts by the vertex test in
    // FaceToCut.
    previousCut = nullptr;
    current = previous ? previous : firstEdge;
    // A file that names no edge or no reached vertex in this mesh starts a new chain.
    if (!current || !previousVert)
        NewChain();
    else
        OfferAll();
    return 1;
}

void MT_PMSplitPoly::Draw()
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!d || !world || !target.mesh)
        return;
    // The lines are named under the EDGES parameter.
    kglMeshFeedback feedback(*d, *world, this, target.leaf, 1, {EDGES});
    d->VertexColor(*world->GetColor11());
    // The snapped click is drawn as one point.
    d->BeginPrimitive(kglLX_Points, 1);
    d->AddVertex(click);
    d->EndPrimitive();
    for (uint32_t i = 0; i < candidates.GetCount(); i++) {
        // The name i is the edge's place in candidates, which Clicked reads back as the hit's
        // item.
        d->PushName(i);
        feedback.Line(candidates[i]->pHeadVert->vPos, candidates[i]->pTailVert->vPos, false);
        d->PopName();
    }
}
