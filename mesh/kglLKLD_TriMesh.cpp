// The triangle mesh's life cycle and its "tmsh" chunk.
#include "mesh/kglLKLD_TriMesh.h"

#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglMeshChunkRead.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglFFError.h"

namespace {

// Writes the count as an int32 and then the records as raw bytes. An empty array writes only its
// count, so the stream is never asked for a zero-length write. The && chain skips the payload once
// the count write fails.
template <class T>
int WriteArray(kglStream* stream, const kglFastMesh<T>& items)
{
    return kglStreamWriteInt32(stream, int32_t(items.GetCount())) &&
           (items.GetCount() == 0 || kglStreamWrite(stream, items.GetItems(), items.GetCount() * uint32_t(sizeof(T)), 0));
}

// Checks the sign before the unsigned cast, so -1 fails instead of wrapping to a huge value. With
// count 5, both -1 and 5 fail and 0 to 4 pass.
bool ValidIndex(int32_t index, uint32_t count) { return index >= 0 && uint32_t(index) < count; }

}  // namespace

kglLKLD_TriMesh::~kglLKLD_TriMesh() { FreeDisplay(); }

// The handles are nulled even when no display is available to delete them through, so a later call
// never tries to delete them again.
void kglLKLD_TriMesh::FreeDisplay()
{
    if (kglLorix* display = kglGetLorix()) {
        if (hTexture)
            display->DeleteTexture(hTexture);
        if (hDisplayList)
            display->DeleteDisplayList(hDisplayList);
    }
    hTexture = nullptr;
    hDisplayList = nullptr;
}

int kglLKLD_TriMesh::Clear()
{
    mshVertices.Clear();
    mshVertSel.Clear();
    mshEdges.Clear();
    mshTriangles.Clear();
    // Setting every bit marks all derived state out of date, including bit 0, so the display list
    // is rebuilt.
    nDirty = 0xFFFFFFFF;
    FreeDisplay();
    return 1;
}

int kglLKLD_TriMesh::Copy(const kglLKLD_TriMesh& other)
{
    // A copy into itself returns early, because the Clear that follows would empty the source
    // before anything was copied.
    if (&other == this)
        return 1;
    Clear();
    if (!mshVertices.Assign(other.mshVertices) || !mshVertSel.Assign(other.mshVertSel) ||
        !mshEdges.Assign(other.mshEdges) || !mshTriangles.Assign(other.mshTriangles)) {
        // Clearing again means a failed copy leaves an empty mesh, not one whose leading arrays
        // are copied and the rest empty. The display handles and texMap are never copied.
        Clear();
        return 0;
    }
    return 1;
}

kglLKLD_TriMesh& kglLKLD_TriMesh::Assign(const kglLKLD_TriMesh& other)
{
    // The result of Copy is dropped, so a failed copy shows only as an empty mesh.
    Copy(other);
    return *this;
}

int kglLKLD_TriMesh::Write(kglStream* stream)
{
    // The arrays go out in the order ReadRecords expects them: vertices, selection, edges,
    // triangles. On any failed step the error is reported and the chunk may be left partly
    // written.
    kglChunk chunk(GetChunkId());
    if (!chunk.BeginWrite(stream) || !WriteArray(stream, mshVertices) || !WriteArray(stream, mshVertSel) ||
        !WriteArray(stream, mshEdges) || !WriteArray(stream, mshTriangles) || !chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

int kglLKLD_TriMesh::Read(kglStream* stream, uint32_t)
{
    // Each chunk up to the read limit is opened and closed. A second "tmsh" chunk resizes the
    // arrays again, so the last one read wins.
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream) || (chunk.id == GetChunkId() && !ReadRecords(stream)) || !chunk.EndRead(stream)) {
            kglFFErrorReport();
            Clear();
            return 0;
        }
    }
    return 1;
}

int kglLKLD_TriMesh::ReadRecords(kglStream* stream)
{
    uint32_t v, s, e, t;
    // The count is checked against the bytes left before SetCount allocates, so a large count in a
    // short chunk fails without allocating. The byte total is formed in 64 bits so it cannot wrap.
    if (!kglMeshReadCount(stream, &v, sizeof(kglVector4)) || !mshVertices.SetCount(v, 0) ||
        !kglMeshReadBlock(stream, mshVertices.GetItems(), uint64_t(v) * sizeof(kglVector4)))
        return 0;
    // Only x, y and z are checked; w is not tested.
    for (const kglVector4& p : mshVertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return 0;
    // A shorter selection is padded with unselected vertices; a longer one names vertices that
    // do not exist.
    if (!kglMeshReadCount(stream, &s, 1) || s > v || !mshVertSel.SetCount(v, 1) ||
        !kglMeshReadBlock(stream, mshVertSel.GetItems(), s))
        return 0;
    // Edge records are read whole, with no conversion.
    if (!kglMeshReadCount(stream, &e, sizeof(kglLKLD_TriMesh_Edge)) || !mshEdges.SetCount(e, 0) ||
        !kglMeshReadBlock(stream, mshEdges.GetItems(), uint64_t(e) * sizeof(kglLKLD_TriMesh_Edge)))
        return 0;
    if (!kglMeshReadCount(stream, &t, sizeof(kglLKLD_TriMesh_Triangle)) || !mshTriangles.SetCount(t, 0) ||
        !kglMeshReadBlock(stream, mshTriangles.GetItems(), uint64_t(t) * sizeof(kglLKLD_TriMesh_Triangle)))
        return 0;
    // The indices are checked only after all four arrays are in, since edges name triangles. The
    // second triangle may be -1, which marks a border edge.
    for (const kglLKLD_TriMesh_Edge& edge : mshEdges)
        if (!ValidIndex(edge.nVertIdx[0], v) || !ValidIndex(edge.nVertIdx[1], v) || !ValidIndex(edge.nTriIdx[0], t) ||
            !(edge.nTriIdx[1] == -1 || ValidIndex(edge.nTriIdx[1], t)))
            return 0;
    // Edge indices are checked only when the mesh has edges. With e = 0, whatever nEdgeIdx holds
    // is accepted.
    for (const kglLKLD_TriMesh_Triangle& tri : mshTriangles)
        for (int k = 0; k < 3; ++k)
            if (!ValidIndex(tri.nVertIdx[k], v) || (e && !ValidIndex(tri.nEdgeIdx[k], e)))
                return 0;
    // Everything derived is marked out of date only after a read that fully succeeds.
    nDirty = 0xFFFFFFFF;
    return 1;
}
