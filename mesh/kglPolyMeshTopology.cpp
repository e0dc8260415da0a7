// The Euler-style steps of the polygon mesh: making a vertex and a face, a dangling edge, an
// edge that splits a face, splitting and merging edges, dissolving a vertex, deleting an edge
// between two faces, and filling a hole.
#include <algorithm>
#include <new>
#include <vector>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"

namespace {

// Beyond this many sides for the new face a split is refused: the walk that hands the sides
// over would have no bound on a broken ring.
constexpr uint32_t kMaxSplitSides = 100;

void Mark(kglFastMesh<unsigned char>* marks, uintptr_t tag)
{
    if (marks && tag != kglPMNoTag && tag < marks->GetCount())
        (*marks)[uint32_t(tag)] = 1;
}

// One side of the walk that hands a face's boundary over to a new face.
struct WalkStep {
    kglLKLD_PM_WEdge* edge;
    bool left;  // the walk passes the edge tail to head, along its left side
};

// The sides of the face from a to b in walking direction 0, starting with first (which leaves
// a) and ending with last (which arrives at b); false when the ring breaks or grows too long.
bool WalkFace(kglLKLD_PM_WVert* a, kglLKLD_PM_WEdge* first, kglLKLD_PM_WEdge* last, std::vector<WalkStep>& steps)
{
    kglLKLD_PM_WVert* at = a;
    for (kglLKLD_PM_WEdge* d = first; d;) {
        if (steps.size() >= kMaxSplitSides)
            return false;
        const bool left = d->pTailVert == at;
        if (!left && d->pHeadVert != at)
            return false;
        steps.push_back({d, left});
        if (d == last)
            return true;
        at = left ? d->pHeadVert : d->pTailVert;
        d = left ? d->pHeadLeftWing : d->pTailRightWing;
    }
    return false;
}

// The wing by which a walk in direction 0 goes on after arriving at the vertex by the edge, and
// the one by which a reverse walk goes on after arriving by an edge that direction 0 leaves by.
kglLKLD_PM_WEdge*& ArrivingWing(kglLKLD_PM_WEdge* e, const kglLKLD_PM_WVert* v)
{
    return e->pHeadVert == v ? e->pHeadLeftWing : e->pTailRightWing;
}

kglLKLD_PM_WEdge*& LeavingWing(kglLKLD_PM_WEdge* e, const kglLKLD_PM_WVert* v)
{
    return e->pTailVert == v ? e->pTailLeftWing : e->pHeadRightWing;
}

// n links on the edge: all of them, or none and false.
bool MakeLinks(std::vector<kglLKLD_PM_WLink*>& links, size_t n, kglLKLD_PM_WEdge* edge)
{
    links.assign(n, nullptr);
    for (kglLKLD_PM_WLink*& link : links) {
        if (!(link = new (std::nothrow) kglLKLD_PM_WLink(edge))) {
            for (kglLKLD_PM_WLink* made : links)
                delete made;
            return false;
        }
    }
    return true;
}

}  // namespace

bool kglPMFindCorner(kglLKLD_PM_WFace* face, kglLKLD_PM_WVert* vert, kglLKLD_PM_WEdge** in, kglLKLD_PM_WEdge** out)
{
    kglLKLD_PM_WEdge* arriving = nullptr;
    kglLKLD_PM_WEdge* leaving = nullptr;
    kglRingForEach(vert->pLinks, [&](kglLKLD_PM_WLink* link) {
        kglLKLD_PM_WEdge* s = link->pEdge;
        const bool head = s->pHeadVert == vert;
        if (!arriving && ((head && s->pLeftFace == face) || (!head && s->pRightFace == face)))
            arriving = s;
    });
    if (arriving) {
        const bool head = arriving->pHeadVert == vert;
        leaving = head ? arriving->pHeadLeftWing : arriving->pTailRightWing;
        *in = arriving;
        *out = leaving ? leaving : arriving;
        return true;
    }
    kglRingForEach(vert->pLinks, [&](kglLKLD_PM_WLink* link) {
        kglLKLD_PM_WEdge* t = link->pEdge;
        const bool head = t->pHeadVert == vert;
        if (!leaving && ((head && t->pRightFace == face) || (!head && t->pLeftFace == face)))
            leaving = t;
    });
    if (!leaving)
        return false;
    const bool head = leaving->pHeadVert == vert;
    kglLKLD_PM_WEdge* wing = head ? leaving->pHeadRightWing : leaving->pTailLeftWing;
    *in = wing ? wing : leaving;
    *out = leaving;
    return true;
}

void kglPMReplaceWing(kglLKLD_PM_WEdge* edge, kglLKLD_PM_WVert* at, kglLKLD_PM_WEdge* from, kglLKLD_PM_WEdge* to)
{
    if (!edge)
        return;
    for (kglLKLD_PM_WEdge** wing : {&edge->pHeadLeftWing, &edge->pHeadRightWing})
        if (edge->pHeadVert == at && *wing == from)
            *wing = to;
    for (kglLKLD_PM_WEdge** wing : {&edge->pTailLeftWing, &edge->pTailRightWing})
        if (edge->pTailVert == at && *wing == from)
            *wing = to;
}

int kglLKLD_PolyMesh::MakeVertFace(const kglVector4& point, kglLKLD_PM_WVert** vert, kglLKLD_PM_WFace** face)
{
    *vert = nullptr;
    *face = nullptr;
    if (!kglPMFinite(point))
        return 0;
    auto* v = new (std::nothrow) kglLKLD_PM_WVert(point);
    auto* f = new (std::nothrow) kglLKLD_PM_WFace;
    if (!v || !f) {
        delete v;
        delete f;
        return 0;
    }
    AddVert(v);
    AddFace(f);
    *vert = v;
    *face = f;
    return 1;
}

int kglLKLD_PolyMesh::MakeEdgeVert(kglLKLD_PM_WFace* face, kglLKLD_PM_WVert* vert, const kglVector4& point,
                                   kglLKLD_PM_WEdge** edge, kglLKLD_PM_WVert** newVert)
{
    *edge = nullptr;
    *newVert = nullptr;
    if (!face || !vert || !kglPMFinite(point))
        return 0;
    kglLKLD_PM_WEdge* s = nullptr;
    kglLKLD_PM_WEdge* t = nullptr;
    const bool corner = kglPMFindCorner(face, vert, &s, &t);
    auto* e = new (std::nothrow) kglLKLD_PM_WEdge;
    auto* n = new (std::nothrow) kglLKLD_PM_WVert(point);
    std::vector<kglLKLD_PM_WLink*> links;
    if (!e || !n || !MakeLinks(links, 3, e)) {
        delete e;
        delete n;
        return 0;
    }
    face->AddLink(links[0]);
    vert->AddLink(links[1]);
    n->AddLink(links[2]);
    AddEdge(e);
    AddVert(n);
    e->pLeftFace = e->pRightFace = face;
    e->pHeadVert = n;
    e->pTailVert = vert;
    // A dangling end turns the walk back onto the edge itself.
    e->pHeadLeftWing = e->pHeadRightWing = e;
    e->pTailLeftWing = e->pTailRightWing = e;
    if (corner) {
        // The walk arrives at the vertex by s, runs out along the new edge and back, and
        // leaves by t.
        e->pTailLeftWing = s;
        e->pTailRightWing = t;
        ArrivingWing(s, vert) = e;
        LeavingWing(t, vert) = e;
    }
    *edge = e;
    *newVert = n;
    return 1;
}

int kglLKLD_PolyMesh::MakeEdgeFace(kglLKLD_PM_WVert* a, kglLKLD_PM_WVert* b, kglLKLD_PM_WFace* face,
                                   kglLKLD_PM_WEdge** edge, kglLKLD_PM_WFace** newFace, int precheck)
{
    *edge = nullptr;
    *newFace = nullptr;
    if (!a || !b || !face || a == b)
        return 0;
    if (precheck) {
        if (face->nLinks < 4)
            return 0;
        kglLKLD_PM_WEdge* joined = a->FindEdgeTo(b);
        if (joined && (joined->pLeftFace == face || joined->pRightFace == face)) {
            *edge = joined;
            return 0;
        }
    }
    kglLKLD_PM_WEdge *pIn, *pOut, *qIn, *qOut;
    if (!kglPMFindCorner(face, a, &pIn, &pOut) || !kglPMFindCorner(face, b, &qIn, &qOut))
        return 0;
    // Neighbouring corners would leave a face of two sides.
    for (kglLKLD_PM_WEdge* e : {pIn, pOut})
        if (e == qIn || e == qOut)
            return 0;
    std::vector<WalkStep> steps;
    if (!WalkFace(a, pOut, qIn, steps))
        return 0;
    auto* c = new (std::nothrow) kglLKLD_PM_WEdge;
    auto* g = new (std::nothrow) kglLKLD_PM_WFace;
    std::vector<kglLKLD_PM_WLink*> links;
    if (!c || !g || !MakeLinks(links, 4 + steps.size(), c)) {
        delete c;
        delete g;
        return 0;
    }
    a->AddLink(links[0]);
    b->AddLink(links[1]);
    face->AddLink(links[2]);
    g->AddLink(links[3]);
    AddEdge(c);
    AddFace(g);
    c->pHeadVert = a;
    c->pTailVert = b;
    c->pLeftFace = g;
    c->pRightFace = face;
    for (size_t i = 0; i < steps.size(); ++i) {
        kglLKLD_PM_WEdge* d = steps[i].edge;
        (steps[i].left ? d->pLeftFace : d->pRightFace) = g;
        if (d->pLeftFace != face && d->pRightFace != face)
            face->RemoveEdge(d);
        links[4 + i]->pEdge = d;
        g->AddLink(links[4 + i]);
    }
    // The new face runs c, then from a round to b; the old one arrives at a, runs back along c
    // to b and leaves there.
    c->pHeadLeftWing = pOut;
    LeavingWing(pOut, a) = c;
    c->pTailLeftWing = qIn;
    ArrivingWing(qIn, b) = c;
    c->pHeadRightWing = pIn;
    ArrivingWing(pIn, a) = c;
    c->pTailRightWing = qOut;
    LeavingWing(qOut, b) = c;
    face->nDirty = PM_DIRTY_ALL;
    *edge = c;
    *newFace = g;
    return 1;
}

int kglLKLD_PolyMesh::SplitEdge(kglLKLD_PM_WEdge* e, const kglVector4& point, kglLKLD_PM_WEdge** newEdge,
                                kglLKLD_PM_WVert** newVert)
{
    *newEdge = nullptr;
    *newVert = nullptr;
    if (!e || !kglPMFinite(point))
        return 0;
    kglLKLD_PM_WVert* h = e->pHeadVert;
    auto* f = new (std::nothrow) kglLKLD_PM_WEdge;
    auto* n = new (std::nothrow) kglLKLD_PM_WVert(point);
    std::vector<kglLKLD_PM_WLink*> links;
    if (!f || !n || !MakeLinks(links, 2 + (e->pLeftFace ? 1 : 0) + (e->pRightFace ? 1 : 0), f)) {
        delete f;
        delete n;
        return 0;
    }
    if (bTexCoords)
        for (int i = 0; i < 2; ++i)
            n->rgAttr[i] = 0.5 * (e->pHeadVert->rgAttr[i] + e->pTailVert->rgAttr[i]);
    links[0]->pEdge = e;
    n->AddLink(links[0]);
    n->AddLink(links[1]);
    size_t next = 2;
    for (kglLKLD_PM_WFace* face : {e->pLeftFace, e->pRightFace})
        if (face)
            face->AddLink(links[next++]);
    h->ReplaceEdge(e, f);
    AddEdge(f);
    AddVert(n);

    f->pHeadVert = h;
    f->pTailVert = n;
    f->pLeftFace = e->pLeftFace;
    f->pRightFace = e->pRightFace;
    f->nFlags = e->nFlags & PM_EDGE_BORDER;
    f->pHeadLeftWing = e->pHeadLeftWing;
    f->pHeadRightWing = e->pHeadRightWing;
    for (kglLKLD_PM_WEdge* wing : {e->pHeadLeftWing, e->pHeadRightWing})
        kglPMReplaceWing(wing, h, e, f);
    // A dangling head turned back onto e; it now turns back onto f.
    kglPMReplaceWing(f, h, e, f);
    f->pTailLeftWing = f->pTailRightWing = e;
    e->pHeadVert = n;
    e->pHeadLeftWing = e->pHeadRightWing = f;

    if (e->nFlags & PM_EDGE_BORDER)
        n->nFlags |= PM_VERT_BORDER;
    if (e->nFlags & PM_EDGE_SMOOTH)
        f->nFlags |= PM_EDGE_SMOOTH;
    else
        n->nFlags |= PM_VERT_SHARP;
    for (kglLKLD_PM_WFace* face : {f->pLeftFace, f->pRightFace})
        if (face)
            face->nDirty = PM_DIRTY_ALL;
    *newEdge = f;
    *newVert = n;
    return 1;
}

namespace {

// Turns the two edges at the valence-2 vertex so that the chain runs in along into and out
// along out.
void OrientThrough(kglLKLD_PM_WEdge* into, kglLKLD_PM_WEdge* out, const kglLKLD_PM_WVert* v)
{
    if (into->pHeadVert != v)
        into->Reverse();
    if (out->pTailVert != v)
        out->Reverse();
}

// Deletes an edge that its far end no longer links, with the vertex that held only it and one
// other edge.
void DeleteEdgeAndVert(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WEdge* e, kglLKLD_PM_WVert* v)
{
    for (kglLKLD_PM_WFace* face : {e->pLeftFace, e->pRightFace})
        if (face)
            face->RemoveEdge(e);
    mesh.DeleteEdge(e);
    mesh.DeleteVert(v);
}

}  // namespace

int kglLKLD_PolyMesh::MergeEdges(kglLKLD_PM_WEdge* e1, kglLKLD_PM_WEdge* e2, kglLKLD_PM_WVert* v)
{
    if (!e1 || !e2 || e1 == e2 || !v || v->nLinks != 2 || !v->HasEdge(e1) || !v->HasEdge(e2))
        return 0;
    OrientThrough(e1, e2, v);
    kglLKLD_PM_WVert* w = e2->pHeadVert;
    if (w == e1->pTailVert)
        return 0;
    e1->pHeadLeftWing = e2->pHeadLeftWing;
    e1->pHeadRightWing = e2->pHeadRightWing;
    e1->pHeadVert = w;
    for (kglLKLD_PM_WEdge* wing : {e2->pHeadLeftWing, e2->pHeadRightWing})
        kglPMReplaceWing(wing, w, e2, e1);
    kglPMReplaceWing(e1, w, e2, e1);
    w->ReplaceEdge(e2, e1);
    DeleteEdgeAndVert(*this, e2, v);
    return 1;
}

int kglLKLD_PolyMesh::DissolveVert(kglLKLD_PM_WEdge* e, kglLKLD_PM_WVert* v)
{
    if (!e || !v || v->nLinks != 2 || !v->HasEdge(e))
        return 0;
    for (kglLKLD_PM_WFace* face : {e->pLeftFace, e->pRightFace})
        if (face && face->nLinks < 4)
            return 0;
    kglLKLD_PM_WEdge* g = v->pLinks->pEdge == e ? v->pLinks->pNext->pEdge : v->pLinks->pEdge;
    if (g == e)
        return 0;
    OrientThrough(e, g, v);
    kglLKLD_PM_WVert* t = e->pTailVert;
    if (t == g->pHeadVert)
        return 0;
    kglLKLD_PM_WEdge* s = e->pTailLeftWing;
    kglLKLD_PM_WEdge* r = e->pTailRightWing;
    g->pTailVert = t;
    t->ReplaceEdge(e, g);
    // The wings of e at its tail that turned back onto e (a dangling tail) now turn onto g.
    LinkWings(g, s == e ? g : s, e->pLeftFace);
    LinkWings(g, r == e ? g : r, e->pRightFace);
    DeleteEdgeAndVert(*this, e, v);
    return 1;
}

int kglLKLD_PolyMesh::DeleteEdgeMergeFaces(kglLKLD_PM_WEdge* p, kglLKLD_PM_WFace* f, int allowOpen,
                                           kglFastMesh<unsigned char>* edgeMarks,
                                           kglFastMesh<unsigned char>* vertMarks)
{
    if (!p || !f || (nFaces == 1 && !allowOpen))
        return 0;
    if (p->pLeftFace != f && p->pRightFace != f)
        return 0;
    kglLKLD_PM_WFace* d = p->OtherFace(f);
    // A border edge has no face to merge into, and an edge with the face on both sides none
    // but itself.
    if (!d || d == f)
        return 0;
    if (p->pRightFace == f)
        p->Reverse();

    // The shared sides must be one chain through p, ending at vertices where other edges meet.
    uint32_t shared = 0;
    kglRingForEach(f->pLinks, [&](kglLKLD_PM_WLink* link) { shared += link->pEdge->OtherFace(f) == d; });
    std::vector<kglLKLD_PM_WEdge*> chain{p};
    kglLKLD_PM_WVert* ends[2] = {p->pHeadVert, p->pTailVert};
    kglLKLD_PM_WEdge* endEdges[2] = {p, p};
    for (int k = 0; k < 2; ++k) {
        while (ends[k]->nLinks == 2 && chain.size() <= shared) {
            kglLKLD_PM_WEdge* next = ends[k]->pLinks->pEdge == endEdges[k] ? ends[k]->pLinks->pNext->pEdge
                                                                            : ends[k]->pLinks->pEdge;
            if (next->OtherFace(f) != d || next == endEdges[k])
                break;
            chain.push_back(next);
            endEdges[k] = next;
            ends[k] = next->OtherVert(ends[k]);
        }
    }
    if (chain.size() != shared || shared >= f->nLinks || shared >= d->nLinks || ends[0] == ends[1] ||
        ends[0]->nLinks < 3 || ends[1]->nLinks < 3)
        return 0;

    // The sides of f and of d next to the chain at each end, to be joined on the merged face.
    kglLKLD_PM_WEdge* fSide[2];
    kglLKLD_PM_WEdge* dSide[2];
    for (int k = 0; k < 2; ++k) {
        fSide[k] = endEdges[k]->WingAt(f, ends[k]);
        dSide[k] = endEdges[k]->WingAt(d, ends[k]);
        if (!fSide[k] || !dSide[k])
            return 0;
    }
    for (kglLKLD_PM_WEdge* e : chain) {
        f->RemoveEdge(e);
        d->RemoveEdge(e);
        e->pHeadVert->RemoveEdge(e);
        e->pTailVert->RemoveEdge(e);
    }
    kglRingForEach(f->pLinks, [&](kglLKLD_PM_WLink* link) {
        kglLKLD_PM_WEdge* e = link->pEdge;
        (e->pLeftFace == f ? e->pLeftFace : e->pRightFace) = d;
    });
    while (f->pLinks) {
        kglLKLD_PM_WLink* link = f->pLinks;
        kglRingUnlink(f->pLinks, link);
        --f->nLinks;
        d->AddLink(link);
    }
    for (int k = 0; k < 2; ++k)
        d->ConnectEdges(fSide[k], dSide[k]);
    d->nDirty = PM_DIRTY_ALL;
    // The chain's inner vertices have lost every edge.
    std::vector<kglLKLD_PM_WVert*> bare;
    for (kglLKLD_PM_WEdge* e : chain)
        for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert})
            if (!v->pLinks && std::find(bare.begin(), bare.end(), v) == bare.end())
                bare.push_back(v);
    for (kglLKLD_PM_WVert* v : bare) {
        Mark(vertMarks, v->uTag);
        DeleteVert(v);
    }
    for (kglLKLD_PM_WEdge* e : chain) {
        Mark(edgeMarks, e->uTag);
        DeleteEdge(e);
    }
    DeleteFace(f);
    return 1;
}

int kglLKLD_PolyMesh::FillHole(kglLKLD_PM_WEdge* edge)
{
    if (!edge || !(edge->nFlags & PM_EDGE_BORDER) || edge->HasBothFaces() || (!edge->pLeftFace && !edge->pRightFace))
        return 0;
    // Walk the hole first, so that a broken border leaves the mesh as it was.
    std::vector<kglLKLD_PM_WEdge*> hole;
    for (kglLKLD_PM_WEdge* e = edge;;) {
        if (!e || e->HasBothFaces() || hole.size() >= nEdges)
            return 0;
        hole.push_back(e);
        e = e->pLeftFace ? e->pTailRightWing : e->pHeadLeftWing;
        if (e == edge)
            break;
    }
    auto* g = new (std::nothrow) kglLKLD_PM_WFace;
    if (!g)
        return 0;
    AddFace(g);
    SelectFace(g);
    for (kglLKLD_PM_WEdge* e : hole) {
        auto* link = new (std::nothrow) kglLKLD_PM_WLink(e);
        if (!link)
            return 0;
        (e->pLeftFace ? e->pRightFace : e->pLeftFace) = g;
        e->nFlags &= ~PM_EDGE_BORDER;
        g->AddLink(link);
    }
    for (kglLKLD_PM_WEdge* e : hole)
        for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert})
            kglPMUpdateBorderFlag(v);
    return 1;
}

void kglPMUpdateBorderFlag(kglLKLD_PM_WVert* vert)
{
    vert->nFlags &= ~PM_VERT_BORDER;
    kglRingForEach(vert->pLinks, [&](kglLKLD_PM_WLink* link) {
        if (!link->pEdge->HasBothFaces())
            vert->nFlags |= PM_VERT_BORDER;
    });
}
