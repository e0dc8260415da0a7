// The polygon mesh's reports to the debug log (consistency, face orientation, the full dump)
// and the operations that turn faces round.
#include "mesh/kglLKLD_PolyMesh.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/kglDebug.h"
#include "mesh/kglPolyMeshEdit.h"

namespace {

// Whether the walked face lies on the same side of q and r, its consecutive sides.
bool SidesAgree(const kglLKLD_PM_WEdge* q, const kglLKLD_PM_WEdge* r)
{
    const bool against = q->pHeadVert == r->pHeadVert || q->pTailVert == r->pTailVert;
    if (against)
        return r->pLeftFace == q->pRightFace || q->pLeftFace == r->pRightFace;
    return r->pLeftFace == q->pLeftFace || r->pRightFace == q->pRightFace;
}

// Calls fn(q, r) for each consecutive pair of sides walking the face in direction 0.
template <class Fn>
void WalkSides(kglLKLD_PM_WFace* face, Fn fn)
{
    if (!face->pLinks)
        return;
    kglLKLD_PM_WEdge* q = face->pLinks->pEdge;
    for (uint32_t i = 0; i < face->nLinks && q; ++i) {
        kglLKLD_PM_WEdge* r = face->NextEdge(q, 0);
        if (!r)
            return;
        fn(q, r);
        q = r;
    }
}

template <class T>
uint32_t CountRing(T* head, uint32_t& selected)
{
    uint32_t n = 0;
    selected = 0;
    kglRingForEach(head, [&](T* item) {
        ++n;
        selected += (item->nFlags & PM_SELECTED) ? 1 : 0;
    });
    return n;
}

// The record's number while the rings are numbered, -1 for none.
template <class T>
long long Number(const T* record)
{
    return record ? static_cast<long long>(record->uTag) : -1;
}

// A border edge of one piece of the mesh (the faces one flood fill reaches), keyed by its ends'
// positions in ascending order; forward when the piece walks it from the lower end to the higher.
struct PieceBorder {
    std::array<double, 6> ends;
    uintptr_t piece;
    bool forward;
};

// Two pieces whose borders lie on each other along an edge, and whether one of them must turn
// round for both to walk that edge in opposite directions.
struct PieceMeeting {
    uintptr_t piece, other;
    bool turn;
};

// The border edges of the pieces numbered in the faces' uTag, those with both ends at one point
// or at a non-finite one left out. held[p] is set for a piece that shares an edge with another:
// only a broken walk round a face splits faces joined by an edge into two pieces.
std::vector<PieceBorder> PieceBorders(kglLKLD_PolyMesh& mesh, std::vector<char>& held)
{
    std::vector<PieceBorder> borders;
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) {
        if (e->HasBothFaces()) {
            if (e->pLeftFace->uTag != e->pRightFace->uTag)
                held[e->pLeftFace->uTag] = held[e->pRightFace->uTag] = 1;
            return;
        }
        kglLKLD_PM_WFace* f = e->pLeftFace ? e->pLeftFace : e->pRightFace;
        if (!f || !f->uTag)
            return;
        // The left face walks its edge from the tail to the head.
        kglVector4 from, to;
        (f == e->pLeftFace ? e->pTailVert : e->pHeadVert)->GetPos(&from);
        (f == e->pLeftFace ? e->pHeadVert : e->pTailVert)->GetPos(&to);
        const std::array<double, 3> a{from.x, from.y, from.z}, b{to.x, to.y, to.z};
        if (!kglPMFinite(from) || !kglPMFinite(to) || a == b)
            return;
        const bool forward = a < b;
        const std::array<double, 3>& lo = forward ? a : b;
        const std::array<double, 3>& hi = forward ? b : a;
        borders.push_back({{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]}, f->uTag, forward});
    });
    return borders;
}

// Where exactly two border edges of different pieces lie on each other, in both directions,
// sorted by the first piece. Three or more on one edge (faces built apart because the edge had
// two already) tell nothing of how the pieces should turn.
std::vector<PieceMeeting> PieceMeetings(std::vector<PieceBorder>& borders)
{
    std::sort(borders.begin(), borders.end(), [](const PieceBorder& a, const PieceBorder& b) { return a.ends < b.ends; });
    std::vector<PieceMeeting> meetings;
    for (size_t i = 0, j = 0; i < borders.size(); i = j) {
        for (j = i + 1; j < borders.size() && borders[j].ends == borders[i].ends; ++j) {
        }
        if (j - i != 2 || borders[i].piece == borders[i + 1].piece)
            continue;
        const PieceBorder& a = borders[i];
        const PieceBorder& b = borders[i + 1];
        meetings.push_back({a.piece, b.piece, a.forward == b.forward});
        meetings.push_back({b.piece, a.piece, a.forward == b.forward});
    }
    std::sort(meetings.begin(), meetings.end(),
              [](const PieceMeeting& a, const PieceMeeting& b) { return a.piece < b.piece; });
    return meetings;
}

// The polygon builder keeps a face that walks an edge the same way as its neighbour apart on
// copies of its corners (joined, it would break the walk round the face), so the flood fill
// cannot reach it. The pieces are turned to agree where their borders lie on each other,
// spreading from the first piece of each group; a piece that meets one already settled the
// other way keeps the turn it was given first.
void TurnPiecesAlike(kglLKLD_PolyMesh& mesh, uintptr_t pieces)
{
    std::vector<char> held(pieces + 1, 0);
    std::vector<PieceBorder> borders = PieceBorders(mesh, held);
    const std::vector<PieceMeeting> meetings = PieceMeetings(borders);
    if (meetings.empty())
        return;
    std::vector<signed char> turned(pieces + 1, -1);
    std::vector<uintptr_t> queue;
    for (uintptr_t p = 1; p <= pieces; ++p) {
        if (turned[p] >= 0)
            continue;
        turned[p] = 0;
        queue.assign(1, p);
        while (!queue.empty()) {
            const uintptr_t q = queue.back();
            queue.pop_back();
            auto [first, last] = std::equal_range(meetings.begin(), meetings.end(), PieceMeeting{q, 0, false},
                                                  [](const PieceMeeting& a, const PieceMeeting& b) { return a.piece < b.piece; });
            for (auto m = first; m != last; ++m) {
                if (turned[m->other] >= 0)
                    continue;
                turned[m->other] = held[m->other] ? 0 : turned[q] ^ m->turn;
                queue.push_back(m->other);
            }
        }
    }
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) {
        const kglLKLD_PM_WFace* f = e->pLeftFace ? e->pLeftFace : e->pRightFace;
        if (f && turned[f->uTag] == 1)
            e->SwapSides();
    });
}

const char* const kBanner = "----------------------------------------\n";

}  // namespace

int kglLKLD_PolyMesh::CheckConsistency(int repair)
{
    kglDebugPrintf("\n\n\n-------------------------------\n");
    kglDebugPrintf("\tCheck entity count consistency ...\n\n");
    uint32_t selVerts, selEdges, selFaces;
    const uint32_t verts = CountRing(pVerts, selVerts);
    const uint32_t edges = CountRing(pEdges, selEdges);
    const uint32_t faces = CountRing(pFaces, selFaces);
    kglDebugPrintf("Vertices: %d \t (%d selected) \n", nVertices, nSelVert);
    kglDebugPrintf("Edges: %d (%d selected) \n", nEdges, nSelEdge);
    kglDebugPrintf("Faces: %d \t (%d selected)\n\n\n", nFaces, nSelFace);
    int ok = 1;
    auto compare = [&](uint32_t& stored, uint32_t counted, const char* format) {
        if (stored == counted)
            return;
        ok = 0;
        kglDebugPrintf(format, stored, counted);
        if (repair) {
            stored = counted;
            kglDebugPrintf("      REPAIRED!!!.\n");
        } else {
            kglDebugPrintf("\n");
        }
    };
    compare(nVertices, verts, "ERROR! Inconsistent number of vertices (nVertices = %d, Counted: %d)\n");
    compare(nFaces, faces, "ERROR! Inconsistent number of faces (nFaces = %d, Counted: %d)\n");
    compare(nEdges, edges, "ERROR! Inconsistent number of edges (nEdges = %d, Counted: %d)\n");
    compare(nSelVert, selVerts, "ERROR! Inconsistent number of selected vertices (nSelVert = %d, Counted: %d)");
    compare(nSelFace, selFaces, "ERROR! Inconsistent number of selected faces (nSelFace = %d, Counted: %d)");
    compare(nSelEdge, selEdges, "ERROR! Inconsistent number of selected edges (nSelEdge = %d, Counted: %d)");
    kglDebugPrintf("\n\n-------------------------------\n");
    kglDebugPrintf("\n\n\n-------------------------------\n");
    kglDebugPrintf("     Checking edge consistency ...\n\n");
    int i = 0;
    kglRingForEach(pEdges, [&](kglLKLD_PM_WEdge* e) {
        if (!e->pHeadLeftWing || !e->pHeadRightWing || !e->pTailLeftWing || !e->pTailRightWing) {
            kglDebugPrintf("Edge #%d has invalid wings\n", i);
            ok = 0;
        }
        if (!e->pLeftFace && !e->pRightFace) {
            kglDebugPrintf("Edge #%d has no adjacent face\n", i);
            ok = 0;
        }
        if (e->pHeadVert == e->pTailVert) {
            kglDebugPrintf("Edge #%d has coincident end points\n", i);
            ok = 0;
        }
        ++i;
    });
    i = 0;
    kglRingForEach(pVerts, [&](kglLKLD_PM_WVert* v) {
        if (!v->pLinks) {
            kglDebugPrintf("Vertex #%d has no incident edges\n", i);
            ok = 0;
        }
        ++i;
    });
    i = 0;
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
        if (f->nLinks < 3) {
            kglDebugPrintf("Face #%d has %d sides\n", i, f->nLinks);
            ok = 0;
        }
        ++i;
    });
    kglDebugPrintf("\n\n-------------------------------");
    return ok;
}

int kglLKLD_PolyMesh::CheckFaces()
{
    int ok = 1, i = 0;
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
        WalkSides(f, [&](kglLKLD_PM_WEdge* q, kglLKLD_PM_WEdge* r) {
            if (!SidesAgree(q, r)) {
                kglDebugPrintf("ERROR: Bad topology!!! (Face = %d)\n", i);
                ok = 0;
            }
        });
        ++i;
    });
    return ok;
}

void kglLKLD_PolyMesh::Dump()
{
    NumberVerts(0, 1);
    NumberEdges(0, 1);
    NumberFaces(0, 1);
    auto banner = [](const char* middle) {
        kglDebugPrintf("%s", kBanner);
        kglDebugPrintf("%s", middle);
        kglDebugPrintf("%s", kBanner);
    };
    banner("---------     VERTICES     -------------\n");
    kglRingForEach(pVerts, [](kglLKLD_PM_WVert* v) {
        kglDebugPrintf("Vertex %d \t\t (%.3lf, %.3lf, %.3lf)\n", int(v->uTag), v->vPos[0], v->vPos[1], v->vPos[2]);
        kglDebugPrintf("Incident edges: ");
        kglRingForEach(v->pLinks, [](kglLKLD_PM_WLink* l) { kglDebugPrintf(" %d ", int(l->pEdge->uTag)); });
        kglDebugPrintf("\n");
    });
    banner("-----------     FACES     --------------\n");
    kglRingForEach(pFaces, [](kglLKLD_PM_WFace* f) {
        kglDebugPrintf("Face %d\n", int(f->uTag));
        kglDebugPrintf("Edges: ");
        kglRingForEach(f->pLinks, [](kglLKLD_PM_WLink* l) { kglDebugPrintf(" %d ", int(l->pEdge->uTag)); });
        kglDebugPrintf("\n");
    });
    banner("-----------     EDGES     --------------\n");
    kglRingForEach(pEdges, [](kglLKLD_PM_WEdge* e) {
        kglDebugPrintf("Edge %d\n", int(e->uTag));
        kglDebugPrintf("Head vertex: %lld\t\t\tTail vertex: %lld\n", Number(e->pHeadVert), Number(e->pTailVert));
        kglDebugPrintf("Left Face: %lld\t\t\tRightFace: %lld\n", Number(e->pLeftFace), Number(e->pRightFace));
        kglDebugPrintf("Head Left Wing: %lld\t\t\tTail Left Wing: %lld\n", Number(e->pHeadLeftWing),
                       Number(e->pTailLeftWing));
        kglDebugPrintf("Head Right Wing: %lld\t\t\tTail Right Wing: %lld\n", Number(e->pHeadRightWing),
                       Number(e->pTailRightWing));
        kglDebugPrintf("-------------------\n");
    });
}

int kglLKLD_PolyMesh::OrientFaces()
{
    kglRingForEach(pFaces, [](kglLKLD_PM_WFace* f) {
        WalkSides(f, [&](kglLKLD_PM_WEdge*q, kglLKLD_PM_WEdge* r) {
            if (SidesAgree(q, r))
                return;
            r->SwapSides();
            if (kglLKLD_PM_WFace* across = r->OtherFace(f))
                if (kglLKLD_PM_WLink* link = across->FindLink(r))
                    across->pLinks = link;
        });
    });
    return 1;
}

int kglLKLD_PolyMesh::FlipAll()
{
    kglRingForEach(pEdges, [](kglLKLD_PM_WEdge* e) { e->SwapSides(); });
    return 1;
}

int kglLKLD_PolyMesh::FlipSelectedFaces()
{
    NumberEdges(0, 0);
    kglRingForEach(pFaces, [](kglLKLD_PM_WFace* f) {
        if (!(f->nFlags & PM_SELECTED))
            return;
        kglRingForEach(f->pLinks, [](kglLKLD_PM_WLink* l) {
            if (l->pEdge->uTag == 0) {
                l->pEdge->uTag = 1;
                l->pEdge->SwapSides();
            }
        });
    });
    InvalidateAll();
    return 1;
}

int kglLKLD_PolyMesh::UnifyOrientation()
{
    if (nFaces < 2)
        return 1;
    NumberFaces(0, 0);
    NumberEdges(0, 0);
    std::vector<kglLKLD_PM_FaceScanNode> stack;
    uintptr_t pieces = 0;
    // The seeds are taken in ring order: every face before the current one is either reached
    // already or cannot start a walk, so one pass over the ring finds them all.
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* seed) {
        if (seed->uTag || seed->nLinks < 3 || !seed->pLinks)
            return;
        // Each face is walked once from the side it was entered by; every side met for the
        // first time is made to agree with the one before it, which carries the orientation
        // into the face across.
        seed->uTag = ++pieces;
        stack.push_back({seed, seed->pLinks->pEdge, 0});
        while (!stack.empty()) {
            kglLKLD_PM_FaceScanNode& node = stack.back();
            kglLKLD_PM_WFace* f = node.pFace;
            kglLKLD_PM_WEdge* q = node.pEdge;
            kglLKLD_PM_WEdge* r = node.nIndex < f->nLinks ? f->NextEdge(q, 0) : nullptr;
            if (!r) {
                stack.pop_back();
                continue;
            }
            ++node.nIndex;
            node.pEdge = r;
            if (r->uTag)
                continue;
            r->uTag = 1;
            if (!SidesAgree(q, r))
                r->SwapSides();
            kglLKLD_PM_WFace* across = r->OtherFace(f);
            if (across && !across->uTag) {
                across->uTag = f->uTag;
                stack.push_back({across, r, 0});
            }
        }
    });
    if (pieces > 1)
        TurnPiecesAlike(*this, pieces);
    InvalidateAll();
    return 1;
}
