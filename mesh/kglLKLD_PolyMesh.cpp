// The polygon mesh's life cycle (clearing, copying, merging), its ring and selection
// bookkeeping, the collection queries, the cached box and centre, and numbering.
#include "mesh/kglLKLD_PolyMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglStream.h"
#include "scene/draw/kglDrawHooks.h"

// The per-axis distance below which kglPMCompareVerts treats two coordinates as equal. At the
// starting value of -1 every nonzero difference counts, because a magnitude is never below it.
double kglPMWeldTolerance = -1.0;

namespace {

// Fills out with the records of the ring that pass the test, in ring order: sized to the whole
// ring first, then cut to what was found.
template <class T, class Out, class Test, class Value>
int CollectRing(T* head, uint32_t count, kglFastMesh<Out>* out, Test test, Value value)
{
    // The output is sized to the full ring and then cut back to what passed. For example, a ring
    // of 5 vertices with 2 selected is sized to 5, filled at [0] and [1], and cut to 2.
    if (!out->SetCount(count, 0))
        return 0;
    uint32_t found = 0;
    kglRingForEach(head, [&](T* item) {
        // The found < count guard keeps the writes inside the sized array even if the ring holds
        // more records than the count says.
        if (found < count && test(item))
            (*out)[found++] = value(item);
    });
    // The result is whether the final resize succeeded; a failed first resize returns 0 before any
    // record is read.
    return out->SetCount(found, 0);
}

// Appends to out, after emptying it, the records of the ring that pass the test.
template <class T, class Out, class Test, class Value>
int AppendRing(T* head, kglFastMesh<Out>* out, Test test, Value value)
{
    // The output is emptied, then grows one Append at a time. After the first failed Append
    // nothing more is added, and 0 comes back with the records appended so far.
    out->SetCount(0, 0);
    bool ok = true;
    kglRingForEach(head, [&](T* item) {
        if (ok && test(item))
            ok = out->Append(value(item));
    });
    return ok ? 1 : 0;
}

// Test and value lambdas shared by the queries. PositionOf hands out the vertex's own vPos array,
// so writing through it moves the vertex without setting PM_DIRTY_NORMAL the way SetPos does.
auto AnyRecord = [](auto*) { return true; };
auto TheRecord = [](auto* item) { return item; };
auto PositionOf = [](kglLKLD_PM_WVert* v) { return v->vPos; };

// Null-tolerant, because an edge with fewer than two faces has a null face pointer on that side.
bool Selected(const kglLKLD_PM_WFace* f) { return f && (f->nFlags & PM_SELECTED); }

// Marks in uTag, 1 for each vertex touching a selected face, after clearing every vertex's mark.
void MarkVertsOfSelectedFaces(kglLKLD_PM_WVert* verts, kglLKLD_PM_WEdge* edges)
{
    // Uses uTag as the mark, overwriting any numbering left there by an earlier NumberVerts.
    kglRingForEach(verts, [](kglLKLD_PM_WVert* v) { v->uTag = 0; });
    kglRingForEach(edges, [](kglLKLD_PM_WEdge* e) {
        // A face's vertices are reached as the ends of its edges, so each vertex of a selected
        // face is marked at least once.
        if (Selected(e->pLeftFace) || Selected(e->pRightFace))
            e->pHeadVert->uTag = e->pTailVert->uTag = 1;
    });
}

// Joins other's ring after head's last record and leaves other empty. For example, head A,B with
// other C,D gives A,B,C,D. Record counts are the caller's to adjust.
template <class T>
void RingSplice(T*& head, T*& other)
{
    if (!other)
        return;
    if (!head) {
        head = other;
    } else {
        T* lastThis = head->pPrev;
        T* lastOther = other->pPrev;
        lastThis->pNext = other;
        other->pPrev = lastThis;
        lastOther->pNext = head;
        head->pPrev = lastOther;
    }
    other = nullptr;
}

}  // namespace

// One counter for the whole process, safe to call from several threads; the first call returns 1.
uint64_t kglLKLD_PolyMesh::NextSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Records first, then the textures and display blocks held through the installed display.
kglLKLD_PolyMesh::~kglLKLD_PolyMesh()
{
    DeleteRecords();
    FreeDisplay();
}

uint32_t kglLKLD_PolyMesh::GetTypeCode() { return kglChunkId("pmsh"); }

// Each ring is emptied by unlinking and deleting its head until the head is null. The counts are
// left as they are; Clear zeroes them.
void kglLKLD_PolyMesh::DeleteRecords()
{
    // Faces and vertices own links onto edges, so the edges go last.
    while (pFaces) {
        kglLKLD_PM_WFace* f = pFaces;
        kglRingUnlink(pFaces, f);
        delete f;
    }
    while (pVerts) {
        kglLKLD_PM_WVert* v = pVerts;
        kglRingUnlink(pVerts, v);
        delete v;
    }
    while (pEdges) {
        kglLKLD_PM_WEdge* e = pEdges;
        kglRingUnlink(pEdges, e);
        delete e;
    }
}

// Display objects can only be handed back when a display is installed; otherwise the pointers are
// simply dropped. Either way all three are null afterwards, so a second call does nothing.
void kglLKLD_PolyMesh::FreeDisplay()
{
    kglLorix* display = kglGetLorix();
    if (display) {
        if (pTexture)
            display->DeleteTexture(pTexture);
        if (pFaceBlock)
            display->DeleteDisplayBlock(pFaceBlock);
        if (pEdgeBlock)
            display->DeleteDisplayBlock(pEdgeBlock);
    }
    pTexture = nullptr;
    pFaceBlock = pEdgeBlock = nullptr;
}

// Returns the mesh to its empty state. A smooth angle of -1 means every interior edge counts as
// smooth, and every cached value is marked dirty.
void kglLKLD_PolyMesh::Clear()
{
    DeleteRecords();
    nEdges = nVertices = nFaces = 0;
    nSelVert = nSelFace = nSelEdge = 0;
    nFlags = 0;
    nDirty = PM_DIRTY_ALL;
    dSmoothAngle = -1.0;
    vCenter[0] = vCenter[1] = vCenter[2] = 0.0;
    vCenter[3] = 1.0;
    bbox.Reset();
    FreeDisplay();
    pfnDrawFaces = nullptr;
    pfnDrawEdge = nullptr;
    pHookData = nullptr;
}

// Appends at the ring's end and counts the record. Selection counts are not touched, so Copy and
// Merge take them from the source.
void kglLKLD_PolyMesh::AddEdge(kglLKLD_PM_WEdge* e)
{
    kglRingAppend(pEdges, e);
    ++nEdges;
}

void kglLKLD_PolyMesh::AddFace(kglLKLD_PM_WFace* f)
{
    kglRingAppend(pFaces, f);
    ++nFaces;
}

void kglLKLD_PolyMesh::AddVert(kglLKLD_PM_WVert* v)
{
    kglRingAppend(pVerts, v);
    ++nVertices;
}

// Only the edge ring and the counts change. Any vertex or face links that still name this edge
// have to be removed by the caller before this call.
void kglLKLD_PolyMesh::DeleteEdge(kglLKLD_PM_WEdge* e)
{
    kglRingUnlink(pEdges, e);
    if (e->nFlags & PM_SELECTED)
        --nSelEdge;
    delete e;
    --nEdges;
}

// Unlinks the face from the face ring, drops it from the selection count if it was selected,
// deletes it and lowers the face count.
void kglLKLD_PolyMesh::DeleteFace(kglLKLD_PM_WFace* f)
{
    kglRingUnlink(pFaces, f);
    if (f->nFlags & PM_SELECTED)
        --nSelFace;
    delete f;
    --nFaces;
}

// Unlinks the vertex from the vertex ring, drops it from the selection count if it was selected,
// deletes it and lowers the vertex count.
void kglLKLD_PolyMesh::DeleteVert(kglLKLD_PM_WVert* v)
{
    kglRingUnlink(pVerts, v);
    if (v->nFlags & PM_SELECTED)
        --nSelVert;
    delete v;
    --nVertices;
}

// Clones edges, then vertices, then faces, each copy appended after this mesh's existing records.
// Each Clone leaves the copy's address in the source record's uTag. Vertex copies rebuild their
// links on the copies of their edges, which is why the edges must come first.
bool kglLKLD_PolyMesh::CloneRecords(kglLKLD_PolyMesh* source, const kglMatrix44* matrix)
{
    bool ok = true;
    kglRingForEach(source->pEdges, [&](kglLKLD_PM_WEdge* e) {
        kglLKLD_PM_WEdge* copy = nullptr;
        // Once one clone fails, ok stays false and every later record is skipped.
        if (ok && (ok = e->Clone(&copy)))
            AddEdge(copy);
        else if (copy)
            delete copy;
    });
    kglRingForEach(source->pVerts, [&](kglLKLD_PM_WVert* v) {
        kglLKLD_PM_WVert* copy = nullptr;
        if (ok && (ok = v->Clone(&copy))) {
            // Only the copy is transformed; the source vertex keeps its position. SetPos marks the
            // copy's normal dirty.
            if (matrix) {
                kglVector4 p;
                matrix->TransformPointsInPlace(copy->GetPos(&p), 1);
                copy->SetPos(p.x, p.y, p.z);
            }
            AddVert(copy);
        } else if (copy) {
            delete copy;
        }
    });
    kglRingForEach(source->pFaces, [&](kglLKLD_PM_WFace* f) {
        kglLKLD_PM_WFace* copy = nullptr;
        if (ok && (ok = f->Clone(&copy)))
            AddFace(copy);
        else if (copy)
            delete copy;
    });
    // The records copied before the failure stay in this mesh; both callers clear it on this
    // return.
    if (!ok)
        return false;
    // The copies still name the source's neighbours; their uTag leads to the copies.
    auto remap = [](auto*& p) {
        if (p)
            p = reinterpret_cast<std::remove_reference_t<decltype(p)>>(p->uTag);
    };
    // The edge copies are reached through their source's uTag, and their wing, end and face
    // pointers are switched to the copies.
    kglRingForEach(source->pEdges, [&](kglLKLD_PM_WEdge* src) {
        auto* e = reinterpret_cast<kglLKLD_PM_WEdge*>(src->uTag);
        remap(e->pHeadLeftWing);
        remap(e->pHeadRightWing);
        remap(e->pTailLeftWing);
        remap(e->pTailRightWing);
        remap(e->pHeadVert);
        remap(e->pTailVert);
        remap(e->pLeftFace);
        remap(e->pRightFace);
    });
    return true;
}

// Copying onto itself is a success that does nothing, but is refused with a matrix. A null source
// leaves this mesh cleared and returns 0.
int kglLKLD_PolyMesh::Copy(kglLKLD_PolyMesh* source, const kglMatrix44* matrix)
{
    // Clearing first would leave nothing to copy.
    if (source == this)
        return matrix ? 0 : 1;
    Clear();
    if (!source)
        return 0;
    // On failure this mesh ends up empty.
    if (!CloneRecords(source, matrix)) {
        Clear();
        return 0;
    }
    // PM_DIRTY_ALL sets every bit, so the box copied below is rebuilt on the next GetBBox call.
    nDirty = PM_DIRTY_ALL;
    nFlags = source->nFlags;
    // The drawing hooks stay with the mesh their tool set them on (Clear left none here): a copy
    // that kept them would call into the tool after the tool took them off the source and ended.
    nSelVert = source->nSelVert;
    nSelFace = source->nSelFace;
    nSelEdge = source->nSelEdge;
    bbox = source->bbox;
    dSmoothAngle = source->dSmoothAngle;
    bTexCoords = source->bTexCoords;
    return 1;
}

// A null source is a success with nothing to do. Welding is not done here, and merging a mesh into
// itself is refused. With move, the source's records are spliced into this mesh; otherwise they
// are cloned. A failed clone clears this mesh, including the records it had before.
int kglLKLD_PolyMesh::Merge(kglLKLD_PolyMesh* source, int weld, int move, const kglMatrix44* matrix)
{
    if (!source)
        return 1;
    if (weld || source == this)
        return 0;
    if (move) {
        if (matrix)
            kglRingForEach(source->pVerts, [&](kglLKLD_PM_WVert* v) {
                kglVector4 p;
                matrix->TransformPointsInPlace(v->GetPos(&p), 1);
                v->SetPos(p.x, p.y, p.z);
            });
        RingSplice(pVerts, source->pVerts);
        RingSplice(pEdges, source->pEdges);
        RingSplice(pFaces, source->pFaces);
        // The counts follow the spliced rings. For example, 8 vertices merged with 4 gives 12, and
        // the source drops to 0.
        nVertices += source->nVertices;
        nEdges += source->nEdges;
        nFaces += source->nFaces;
        source->nVertices = source->nEdges = source->nFaces = 0;
    } else if (!CloneRecords(source, matrix)) {
        Clear();
        return 0;
    }
    // The source's stale caches stay stale here.
    nDirty |= source->nDirty;
    // The source's selection counts are read before the Clear below zeroes them.
    nSelVert += source->nSelVert;
    nSelFace += source->nSelFace;
    nSelEdge += source->nSelEdge;
    // Only a current box is extended; a dirty box is rebuilt from all vertices anyway.
    if (!(nDirty & PM_MESH_DIRTY_BBOX))
        bbox.Union(source->bbox);
    // The source's rings are already empty, so this resets its state and frees its display objects
    // without deleting any record.
    if (move)
        source->Clear();
    return 1;
}

// ---- Collection queries ------------------------------------------------------------------

int kglLKLD_PolyMesh::GetVertPosPtrs(kglFastMesh<double*>* out)
{
    // Live pointers into each vertex's position, in ring order.
    return CollectRing(pVerts, nVertices, out, AnyRecord, PositionOf);
}

int kglLKLD_PolyMesh::GetVertPositions(kglFastMesh<kglVector4>* out, int setW)
{
    // With setW the w component is 1, so a matrix's translation applies to the results; otherwise
    // it is 0.
    return CollectRing(pVerts, nVertices, out, AnyRecord, [&](kglLKLD_PM_WVert* v) {
        return kglVector4{v->vPos[0], v->vPos[1], v->vPos[2], setW ? 1.0 : 0.0};
    });
}

int kglLKLD_PolyMesh::GetAllVerts(kglFastMesh<kglLKLD_PM_WVert*>* out)
{
    return CollectRing(pVerts, nVertices, out, AnyRecord, TheRecord);
}

int kglLKLD_PolyMesh::GetSelectedVerts(kglFastMesh<kglLKLD_PM_WVert*>* out)
{
    return CollectRing(pVerts, nVertices, out, [](kglLKLD_PM_WVert* v) { return v->nFlags & PM_SELECTED; }, TheRecord);
}

int kglLKLD_PolyMesh::GetBorderVerts(kglFastMesh<kglLKLD_PM_WVert*>* out)
{
    return CollectRing(pVerts, nVertices, out, [](kglLKLD_PM_WVert* v) { return v->nFlags & PM_VERT_BORDER; }, TheRecord);
}

int kglLKLD_PolyMesh::GetSelectedBorderVerts(kglFastMesh<kglLKLD_PM_WVert*>* out)
{
    constexpr uint32_t both = PM_SELECTED | PM_VERT_BORDER;
    return CollectRing(pVerts, nVertices, out, [](kglLKLD_PM_WVert* v) { return (v->nFlags & both) == both; }, TheRecord);
}

// Each vertex appears once however many selected faces it touches; uTag is overwritten.
int kglLKLD_PolyMesh::GetVertsOfSelectedFaces(kglFastMesh<kglLKLD_PM_WVert*>* out)
{
    MarkVertsOfSelectedFaces(pVerts, pEdges);
    return AppendRing(pVerts, out, [](kglLKLD_PM_WVert* v) { return v->uTag == 1; }, TheRecord);
}

// Finds the faces touching the moved vertices and the other vertices of those faces, each listed
// once. Both lists are sorted by address for MarkMoved to reuse on each drag step. For example,
// one moved vertex shared by two quads gives 2 faces and 5 vertices. An Append failure leaves
// partial lists and returns 0.
int kglLKLD_PolyMesh::GetMoveSpread(kglFastMesh<kglLKLD_PM_WVert*>& moved, kglPMMoveSpread& out)
{
    // Step 0 sets every face and vertex tag to 0, the "not yet listed" mark.
    NumberFaces(0, 0);
    NumberVerts(0, 0);
    out.faces.SetCount(0, 0);
    out.verts.SetCount(0, 0);
    bool ok = true;
    // Each record once, however many moved vertices it touches.
    auto add = [&](auto* record, auto& list) {
        if (record && !record->uTag) {
            record->uTag = 1;
            ok = ok && list.Append(record);
        }
    };
    for (kglLKLD_PM_WVert* v : moved) {
        // The moved vertices are tagged first, so out.verts holds only the other vertices of the
        // touched faces.
        v->uTag = 1;
        kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* link) {
            add(link->pEdge->pLeftFace, out.faces);
            add(link->pEdge->pRightFace, out.faces);
        });
    }
    for (kglLKLD_PM_WFace* f : out.faces)
        kglRingForEach(f->pLinks, [&](kglLKLD_PM_WLink* link) {
            add(link->pEdge->pHeadVert, out.verts);
            add(link->pEdge->pTailVert, out.verts);
        });
    // In memory order the marking of every drag step walks the records as the cache fetches best.
    std::sort(out.faces.begin(), out.faces.end());
    std::sort(out.verts.begin(), out.verts.end());
    return ok ? 1 : 0;
}

void kglLKLD_PolyMesh::MarkMoved(const kglPMMoveSpread& spread)
{
    // Every drag step marks thousands of records lying apart: the marks are fetched ahead.
    constexpr uint32_t ahead = 16;
    const uint32_t faces = spread.faces.GetCount(), verts = spread.verts.GetCount();
    for (uint32_t i = 0; i < faces; i++) {
        if (i + ahead < faces)
            __builtin_prefetch(&spread.faces[i + ahead]->nDirty, 1);
        // A face touched by a moved vertex needs its normal, centre and triangle stream rebuilt; a
        // vertex only needs its normal.
        spread.faces[i]->nDirty |= PM_DIRTY_FACE_ALL;
    }
    for (uint32_t i = 0; i < verts; i++) {
        if (i + ahead < verts)
            __builtin_prefetch(&spread.verts[i + ahead]->nDirty, 1);
        spread.verts[i]->nDirty |= PM_DIRTY_NORMAL;
    }
}

int kglLKLD_PolyMesh::GetAllEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out)
{
    return CollectRing(pEdges, nEdges, out, AnyRecord, TheRecord);
}

int kglLKLD_PolyMesh::GetSelectedEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out)
{
    return AppendRing(pEdges, out, [](kglLKLD_PM_WEdge* e) { return e->nFlags & PM_SELECTED; }, TheRecord);
}

// Picks interior edges with exactly one selected face. With withBorder it also picks single-face
// edges whose face is selected. For example, an edge between a selected and an unselected face is
// picked; an edge between two selected faces is not.
int kglLKLD_PolyMesh::GetSelectionBorderEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out, int withBorder)
{
    return CollectRing(pEdges, nEdges, out, [&](kglLKLD_PM_WEdge* e) {
        if (e->HasBothFaces())
            return Selected(e->pLeftFace) != Selected(e->pRightFace);
        return withBorder && (Selected(e->pLeftFace) || Selected(e->pRightFace));
    }, TheRecord);
}

int kglLKLD_PolyMesh::GetBorderEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out)
{
    // Judged by the faces rather than the PM_EDGE_BORDER bit, so the answer holds even before
    // MarkBorders runs.
    return CollectRing(pEdges, nEdges, out, [](kglLKLD_PM_WEdge* e) { return !e->HasBothFaces(); }, TheRecord);
}

int kglLKLD_PolyMesh::GetEdgesOfVerts(kglFastMesh<kglLKLD_PM_WVert*>* verts, kglFastMesh<kglLKLD_PM_WEdge*>* out)
{
    // Every vertex tag is cleared first, so only the listed vertices carry 1.
    kglRingForEach(pVerts, [](kglLKLD_PM_WVert* v) { v->uTag = 0; });
    for (kglLKLD_PM_WVert* v : *verts)
        v->uTag = 1;
    // An edge is picked when at least one of its ends is listed.
    return AppendRing(pEdges, out, [](kglLKLD_PM_WEdge* e) {
        return e->pHeadVert->uTag == 1 || e->pTailVert->uTag == 1;
    }, TheRecord);
}

int kglLKLD_PolyMesh::GetEdgesOfFaces(kglFastMesh<kglLKLD_PM_WFace*>* faces, kglFastMesh<kglLKLD_PM_WEdge*>* out)
{
    // With no edges or no output, this reports success and leaves the output untouched.
    if (!pEdges || !out)
        return 1;
    // Clears every face tag so that only the listed faces carry 1.
    NumberFaces(0, 0);
    for (kglLKLD_PM_WFace* f : *faces)
        f->uTag = 1;
    auto listed = [](const kglLKLD_PM_WFace* f) { return f && f->uTag == 1; };
    return CollectRing(pEdges, nEdges, out, [&](kglLKLD_PM_WEdge* e) {
        return listed(e->pLeftFace) || listed(e->pRightFace);
    }, TheRecord);
}

int kglLKLD_PolyMesh::GetAllFaces(kglFastMesh<kglLKLD_PM_WFace*>* out)
{
    return AppendRing(pFaces, out, AnyRecord, TheRecord);
}

int kglLKLD_PolyMesh::GetSelectedFaces(kglFastMesh<kglLKLD_PM_WFace*>* out)
{
    return CollectRing(pFaces, nFaces, out, [](kglLKLD_PM_WFace* f) { return Selected(f); }, TheRecord);
}

int kglLKLD_PolyMesh::GetSelectedVertPosPtrs(kglFastMesh<double*>* out)
{
    return AppendRing(pVerts, out, [](kglLKLD_PM_WVert* v) { return v->nFlags & PM_SELECTED; }, PositionOf);
}

int kglLKLD_PolyMesh::GetSelectedEdgeVertPosPtrs(kglFastMesh<double*>* out)
{
    // Each vertex of a selected edge is taken once, in vertex ring order, even when several
    // selected edges share it.
    kglRingForEach(pVerts, [](kglLKLD_PM_WVert* v) { v->uTag = 0; });
    kglRingForEach(pEdges, [](kglLKLD_PM_WEdge* e) {
        if (e->nFlags & PM_SELECTED)
            e->pHeadVert->uTag = e->pTailVert->uTag = 1;
    });
    return AppendRing(pVerts, out, [](kglLKLD_PM_WVert* v) { return v->uTag == 1; }, PositionOf);
}

int kglLKLD_PolyMesh::GetSelectedFaceVertPosPtrs(kglFastMesh<double*>* out)
{
    MarkVertsOfSelectedFaces(pVerts, pEdges);
    return AppendRing(pVerts, out, [](kglLKLD_PM_WVert* v) { return v->uTag == 1; }, PositionOf);
}

// ---- Cached geometry ---------------------------------------------------------------------

kglBBox* kglLKLD_PolyMesh::GetBBox(const kglMatrix44* matrix)
{
    // The box is cached together with the matrix it was built for, and a null matrix is taken as a
    // default-constructed one. It is returned as it is only while the box is not dirty and the
    // matrix is byte-for-byte the same.
    const kglMatrix44 given = matrix ? *matrix : kglMatrix44();
    if (!(nDirty & PM_MESH_DIRTY_BBOX) && std::memcmp(given.m, matBBox.m, sizeof given.m) == 0)
        return &bbox;
    matBBox = given;
    bbox.Reset();
    if (matrix) {
        kglFastMesh<kglVector4> points;
        // The positions carry w = 1, so the matrix's translation moves the points before they
        // enter the box.
        if (GetVertPositions(&points, 1))
            bbox.AddPoints(points, matrix);
    } else {
        kglRingForEach(pVerts, [&](kglLKLD_PM_WVert* v) {
            kglVector4 p;
            bbox.AddPoint(*v->GetPos(&p));
        });
    }
    // A later call with the same matrix then returns this box until the mesh marks it dirty again.
    nDirty &= ~PM_MESH_DIRTY_BBOX;
    return &bbox;
}

// The centre is the mean of the face centres, not of the vertices. For example, faces centred at
// (0,0,0) and (2,0,0) give (1,0,0). A mesh with no faces gives the origin with w = 1.
kglVector4* kglLKLD_PolyMesh::GetCenter(kglVector4* out)
{
    if (nDirty & PM_MESH_DIRTY_CENTER) {
        vCenter[0] = vCenter[1] = vCenter[2] = 0.0;
        vCenter[3] = 1.0;
        kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
            kglVector4 c;
            f->GetCenter(&c);
            vCenter[0] += c.x;
            vCenter[1] += c.y;
            vCenter[2] += c.z;
        });
        // The nFaces test in the loop condition skips the division when there are no faces.
        for (int i = 0; nFaces && i < 3; ++i)
            vCenter[i] /= nFaces;
        nDirty &= ~PM_MESH_DIRTY_CENTER;
    }
    *out = {vCenter[0], vCenter[1], vCenter[2], vCenter[3]};
    return out;
}

// Marks every vertex normal, every face cache and the mesh's geometry as stale; each is rebuilt
// when next asked for.
void kglLKLD_PolyMesh::InvalidateAll()
{
    kglRingForEach(pVerts, [](kglLKLD_PM_WVert* v) { v->nDirty |= PM_DIRTY_NORMAL; });
    kglRingForEach(pFaces, [](kglLKLD_PM_WFace* f) { f->nDirty |= PM_DIRTY_FACE_ALL; });
    nDirty |= PM_MESH_DIRTY_GEOMETRY;
}

// Only the border bit of vertices is cleared first; a sharp bit set earlier stays. An edge with
// fewer than two faces becomes a border edge, and its ends become border and sharp.
void kglLKLD_PolyMesh::MarkBorders()
{
    kglRingForEach(pVerts, [](kglLKLD_PM_WVert* v) { v->nFlags &= ~PM_VERT_BORDER; });
    kglRingForEach(pEdges, [](kglLKLD_PM_WEdge* e) {
        if (e->HasBothFaces()) {
            e->nFlags &= ~PM_EDGE_BORDER;
            return;
        }
        e->nFlags |= PM_EDGE_BORDER;
        for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert})
            if (v)
                v->nFlags |= PM_VERT_SHARP | PM_VERT_BORDER;
    });
}

namespace {

// A nonzero step numbers the records consecutively; step 0 gives every record the start value. For
// example, start 5 and step 1 on three vertices gives 5, 6, 7.
template <class T>
T* NumberRing(T* head, uintptr_t start, int step)
{
    const uintptr_t s = step ? 1 : 0;
    kglRingForEach(head, [&](T* item) {
        item->uTag = start;
        start += s;
    });
    return head;
}

}  // namespace

kglLKLD_PM_WVert* kglLKLD_PolyMesh::NumberVerts(uintptr_t start, int step) { return NumberRing(pVerts, start, step); }
kglLKLD_PM_WEdge* kglLKLD_PolyMesh::NumberEdges(uintptr_t start, int step) { return NumberRing(pEdges, start, step); }
kglLKLD_PM_WFace* kglLKLD_PolyMesh::NumberFaces(uintptr_t start, int step) { return NumberRing(pFaces, start, step); }

// ---- Welding support ---------------------------------------------------------------------

int kglLKLD_PolyMesh::GetWeldTolerance(double* out)
{
    // Finds the shortest squared edge length, skipping edges with a missing end and nearly
    // zero-length edges (squared length at or below 1e-24).
    double shortest = -1.0;
    kglRingForEach(pEdges, [&](kglLKLD_PM_WEdge* e) {
        if (!e->pHeadVert || !e->pTailVert)
            return;
        kglVector4 a, b;
        const double d = e->pHeadVert->GetPos(&a)->DistanceSquared(*e->pTailVert->GetPos(&b));
        if (d > 1e-24 && (shortest < 0 || d < shortest))
            shortest = d;
    });
    *out = shortest < 0 || shortest >= 1e-10 ? 0.00001 : std::fmax(0.3 * std::sqrt(shortest), 1e-12);
    return 1;
}

// Orders two vertices by the sign of the largest coordinate difference that reaches
// kglPMWeldTolerance; 0 means every axis is within it. With a tolerance of 0.01, (1,2,3) against
// (1.005,1.5,3.2) ignores x and picks y's 0.5, giving 1. Between equal magnitudes the earlier axis
// wins.
int kglPMCompareVerts(const kglLKLD_PM_WVert* a, const kglLKLD_PM_WVert* b)
{
    double largest = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = a->vPos[i] - b->vPos[i];
        if (std::fabs(d) >= kglPMWeldTolerance && std::fabs(d) > std::fabs(largest))
            largest = d;
    }
    return largest < 0 ? -1 : largest > 0 ? 1 : 0;
}
