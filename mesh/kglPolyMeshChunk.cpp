// The polygon mesh's "pmsh" chunk: counts, vertex, face and edge records with indices 16 bits
// wide for a kind of fewer than 65535 records and 32 bits otherwise, then the selection counts,
// the mesh flags and the smoothing angle. Positions, attributes and weights are float32; a
// vertex record is 44 bytes, its position stored with a weight of 1 that reading passes over.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/kglStream.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglFFError.h"

namespace {

// From this many records of a kind on, its indices take 32 bits.
constexpr uint32_t kWideFrom = 65535;
constexpr uint32_t kVertexBytes = 44;
constexpr uint32_t kTrailerBytes = 3 * 4 + 4 + 8;

uint32_t IndexBytes(uint32_t count) { return count < kWideFrom ? 2 : 4; }

uint32_t EdgeBytes(uint32_t e, uint32_t v, uint32_t f)
{
    return 2 * IndexBytes(v) + 2 * IndexBytes(f) + 4 * IndexBytes(e) + 4 + 4;
}

// Record bytes gathered in a block and handed to the stream a block at a time.
class ChunkWriter {
public:
    explicit ChunkWriter(kglStream* s) : stream(s) {}

    template <class T>
    void Put(T value)
    {
        if (used + sizeof value > sizeof block)
            Flush();
        std::memcpy(block + used, &value, sizeof value);
        used += sizeof value;
    }
    // An index of the given width; null is 0xFFFF or -1.
    void PutIndex(const void* record, uintptr_t tag, uint32_t width)
    {
        if (width == 2)
            Put(uint16_t(record ? tag : 0xFFFF));
        else
            Put(int32_t(record ? int32_t(tag) : -1));
    }
    bool Flush()
    {
        ok = ok && (used == 0 || kglStreamWrite(stream, block, used, 0));
        used = 0;
        return ok;
    }

private:
    kglStream* stream;
    uint8_t block[16384];
    uint32_t used = 0;
    bool ok = true;
};

// A bounds-checked walk over a chunk's payload.
class ChunkReader {
public:
    ChunkReader(const uint8_t* bytes, uint32_t size) : at(bytes), end(bytes + size) {}

    template <class T>
    bool Get(T& value)
    {
        if (Left() < sizeof value)
            return false;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return true;
    }
    // A count that must leave room for count records of the given size plus more bytes.
    bool GetCount(uint32_t& count, uint64_t recordBytes, uint64_t more)
    {
        int32_t n;
        if (!Get(n) || n < 0)
            return false;
        count = uint32_t(n);
        return count * recordBytes + more <= Left();
    }
    // An index below count; null (0xFFFF or -1) only when allowed.
    bool GetIndex(uint32_t width, uint32_t count, bool nullable, uint32_t& index)
    {
        if (width == 2) {
            uint16_t v;
            if (!Get(v))
                return false;
            index = v == 0xFFFF ? UINT32_MAX : v;
        } else {
            int32_t v;
            if (!Get(v))
                return false;
            index = v < 0 ? UINT32_MAX : uint32_t(v);
        }
        return index == UINT32_MAX ? nullable : index < count;
    }
    uint64_t Left() const { return uint64_t(end - at); }

private:
    const uint8_t* at;
    const uint8_t* end;
};

template <class T>
T* At(kglFastMesh<T*>& table, uint32_t index)
{
    return index == UINT32_MAX || index >= table.GetCount() ? nullptr : table[index];
}

}  // namespace

int kglLKLD_PolyMesh::Write(kglStream* stream)
{
    NumberEdges(0, 1);
    NumberVerts(0, 1);
    NumberFaces(0, 1);
    kglChunk chunk(GetTypeCode());
    if (!chunk.BeginWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    ChunkWriter out(stream);
    out.Put(int32_t(nEdges));
    out.Put(int32_t(nVertices));
    kglRingForEach(pVerts, [&](kglLKLD_PM_WVert* v) {
        for (double c : v->vPos)
            out.Put(float(c));
        out.Put(1.0f);
        out.Put(v->nFlags);
        for (double a : v->rgAttr)
            out.Put(float(a));
    });
    out.Put(int32_t(nFaces));
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) { out.Put(f->nFlags); });
    const uint32_t vw = IndexBytes(nVertices), fw = IndexBytes(nFaces), ew = IndexBytes(nEdges);
    kglRingForEach(pEdges, [&](kglLKLD_PM_WEdge* e) {
        out.PutIndex(e->pHeadVert, e->pHeadVert ? e->pHeadVert->uTag : 0, vw);
        out.PutIndex(e->pTailVert, e->pTailVert ? e->pTailVert->uTag : 0, vw);
        for (kglLKLD_PM_WFace* f : {e->pLeftFace, e->pRightFace})
            out.PutIndex(f, f ? f->uTag : 0, fw);
        for (kglLKLD_PM_WEdge* w : {e->pHeadLeftWing, e->pHeadRightWing, e->pTailLeftWing, e->pTailRightWing})
            out.PutIndex(w, w ? w->uTag : 0, ew);
        out.Put(float(e->dWeight));
        out.Put(e->nFlags);
    });
    out.Put(nSelVert);
    out.Put(nSelEdge);
    out.Put(nSelFace);
    out.Put(nFlags);
    out.Put(dSmoothAngle);
    if (!out.Flush() || !chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

int kglLKLD_PolyMesh::Read(kglStream* stream)
{
    Clear();
    bool found = false;
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) {
            kglFFErrorReport();
            Clear();
            return 0;
        }
        if (chunk.id == GetTypeCode()) {
            // One chunk holds one mesh; a second would be merged into the first unnoticed.
            if (found || !ReadRecords(stream)) {
                kglFFErrorReport();
                Clear();
                return 0;
            }
            found = true;
        }
        chunk.EndRead(stream);
    }
    return 1;
}

// The payload of the chunk just begun, checked whole before anything is linked.
int kglLKLD_PolyMesh::ReadRecords(kglStream* stream)
{
    const uint32_t size = kglStreamGetLimit(stream) - kglStreamTell(stream);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes || !kglStreamRead(stream, bytes.get(), size, 0))
        return 0;
    ChunkReader in(bytes.get(), size);
    kglFastMesh<kglLKLD_PM_WEdge*> edges;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    kglFastMesh<kglLKLD_PM_WFace*> faces;
    uint32_t e, v, f;
    // The smallest edge record has 16-bit indices; the exact size is known once F is read.
    if (!in.GetCount(e, EdgeBytes(0, 0, 0), 0) || !edges.SetCount(e, 1))
        return 0;
    for (uint32_t i = 0; i < e; ++i) {
        if (!(edges[i] = new (std::nothrow) kglLKLD_PM_WEdge))
            return 0;
        AddEdge(edges[i]);
    }
    if (!in.GetCount(v, kVertexBytes, 4) || !verts.SetCount(v, 1))
        return 0;
    for (uint32_t i = 0; i < v; ++i) {
        float p[4], attr[6];
        uint32_t flags = 0;
        auto* vert = new (std::nothrow) kglLKLD_PM_WVert;
        if (!vert)
            return 0;
        AddVert(verts[i] = vert);
        if (!in.Get(p) || !in.Get(flags) || !in.Get(attr))
            return 0;
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(p[k]))
                return 0;
            vert->vPos[k] = p[k];
        }
        for (int k = 0; k < 6; ++k)
            vert->rgAttr[k] = attr[k];
        vert->nFlags = flags;
    }
    if (!in.GetCount(f, 4, 0) || uint64_t(f) * 4 + uint64_t(e) * EdgeBytes(e, v, f) + kTrailerBytes > in.Left() ||
        !faces.SetCount(f, 1))
        return 0;
    for (uint32_t i = 0; i < f; ++i) {
        auto* face = new (std::nothrow) kglLKLD_PM_WFace;
        if (!face)
            return 0;
        AddFace(faces[i] = face);
        in.Get(face->nFlags);
    }
    const uint32_t vw = IndexBytes(v), fw = IndexBytes(f), ew = IndexBytes(e);
    for (uint32_t i = 0; i < e; ++i) {
        kglLKLD_PM_WEdge* edge = edges[i];
        uint32_t head, tail, left, right, wings[4];
        float weight;
        if (!in.GetIndex(vw, v, false, head) || !in.GetIndex(vw, v, false, tail))
            return 0;
        // While there are no faces any face index means none.
        if (!in.GetIndex(fw, f ? f : UINT32_MAX, true, left) || !in.GetIndex(fw, f ? f : UINT32_MAX, true, right))
            return 0;
        for (uint32_t& w : wings)
            if (!in.GetIndex(ew, e, true, w))
                return 0;
        if (!in.Get(weight) || !in.Get(edge->nFlags))
            return 0;
        edge->pHeadVert = verts[head];
        edge->pTailVert = verts[tail];
        edge->pLeftFace = At(faces, left);
        edge->pRightFace = At(faces, right);
        edge->pHeadLeftWing = At(edges, wings[0]);
        edge->pHeadRightWing = At(edges, wings[1]);
        edge->pTailLeftWing = At(edges, wings[2]);
        edge->pTailRightWing = At(edges, wings[3]);
        edge->dWeight = weight;
    }
    uint32_t meshFlags;
    if (!in.Get(nSelVert) || !in.Get(nSelEdge) || !in.Get(nSelFace) || !in.Get(meshFlags) || !in.Get(dSmoothAngle))
        return 0;
    nFlags = meshFlags;
    nDirty = PM_DIRTY_ALL;
    bool linked = true;
    kglRingForEach(pEdges, [&](kglLKLD_PM_WEdge* edge) {
        auto link = [&](auto* owner) {
            kglLKLD_PM_WLink* l = linked ? new (std::nothrow) kglLKLD_PM_WLink(edge) : nullptr;
            linked = l != nullptr;
            if (l)
                owner->AddLink(l);
        };
        link(edge->pHeadVert);
        link(edge->pTailVert);
        if (edge->pLeftFace)
            link(edge->pLeftFace);
        if (edge->pRightFace)
            link(edge->pRightFace);
    });
    return linked ? 1 : 0;
}
