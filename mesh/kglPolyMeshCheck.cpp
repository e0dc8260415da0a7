// The polygon mesh's reports to the debug log (consistency, face orientation, the full dump)
// and the operations that turn faces round.
#include "mesh/kglLKLD_PolyMesh.h"

#include <vector>

#include "core/kglDebug.h"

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
    for (;;) {
        kglLKLD_PM_WFace* seed = nullptr;
        kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
            if (!seed && !f->uTag && f->nLinks >= 3 && f->pLinks)
                seed = f;
        });
        if (!seed)
            break;
        // Each face is walked once from the side it was entered by; every side met for the
        // first time is made to agree with the one before it, which carries the orientation
        // into the face across.
        seed->uTag = 1;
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
                across->uTag = 1;
                stack.push_back({across, r, 0});
            }
        }
    }
    InvalidateAll();
    return 1;
}
