// The second triangle mesh: life cycle, "tms2" chunk, normals, index check and cached box.
#include "mesh/kglLKLD_TriMesh2.h"

#include <cmath>
#include <cstring>

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglMeshChunkRead.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglFFError.h"

namespace {

// Newell's normal of the triangle of three coordinate triples, not normalised.
void AddNewell(const float* a, const float* b, const float* c, float* n)
{
    // Adds to n and does not reset it, so the caller must zero it first. For (0,0,0), (1,0,0),
    // (0,1,0), only the step from b to c adds to n[2], by (1-0)(0+1) = 1, giving (0,0,1). The
    // length is twice the triangle's area.
    const float* p[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const float* u = p[i];
        const float* v = p[(i + 1) % 3];
        n[0] += (u[1] - v[1]) * (u[2] + v[2]);
        n[1] += (u[2] - v[2]) * (u[0] + v[0]);
        n[2] += (u[0] - v[0]) * (u[1] + v[1]);
    }
}

}  // namespace

kglLKLD_TriMesh2::~kglLKLD_TriMesh2() { FreeDisplay(); }

void kglLKLD_TriMesh2::FreeDisplay()
{
    // Only the texture is released here. The handle is nulled even with no display to delete it
    // through.
    if (hTexture && kglGetLorix())
        kglGetLorix()->DeleteTexture(hTexture);
    hTexture = nullptr;
}

int kglLKLD_TriMesh2::Clear()
{
    mshCoords.Clear();
    mshNormals.Clear();
    mshTriIndices.Clear();
    mshIndices2.Clear();
    nDirty = 0xFFFFFFFF;
    FreeDisplay();
    // Restores the opaque 0.7 grey that the member starts with. This also means a Copy never
    // carries the source colour over.
    vColor[0] = vColor[1] = vColor[2] = 0.7;
    vColor[3] = 1.0;
    return 1;
}

int kglLKLD_TriMesh2::Copy(const kglLKLD_TriMesh2& other)
{
    // A copy into itself returns early, because Clear would empty the source first. The colour,
    // texture and cached box are not copied.
    if (&other == this)
        return 1;
    Clear();
    if (!mshCoords.Assign(other.mshCoords) || !mshNormals.Assign(other.mshNormals) ||
        !mshTriIndices.Assign(other.mshTriIndices) || !mshIndices2.Assign(other.mshIndices2)) {
        // A failed copy leaves an empty mesh, never a partial one.
        Clear();
        return 0;
    }
    return 1;
}

kglLKLD_TriMesh2& kglLKLD_TriMesh2::Assign(const kglLKLD_TriMesh2& other)
{
    Copy(other);
    return *this;
}

int kglLKLD_TriMesh2::Write(kglStream* stream)
{
    // VertexCount and the triangle count both round down. A trailing one or two floats, or a
    // partial index triple, are therefore not written.
    const uint32_t v = VertexCount(), t = mshTriIndices.GetCount() / 3;
    kglChunk chunk(GetChunkId());
    // Each record is 12 bytes: three 4-byte floats or indices. Normals and mshIndices2 are not
    // stored.
    if (!chunk.BeginWrite(stream) || !kglStreamWriteInt32(stream, int32_t(v)) ||
        (v && !kglStreamWrite(stream, mshCoords.GetItems(), 12 * v, 0)) || !kglStreamWriteInt32(stream, int32_t(t)) ||
        (t && !kglStreamWrite(stream, mshTriIndices.GetItems(), 12 * t, 0)) || !chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

int kglLKLD_TriMesh2::Read(kglStream* stream, uint32_t)
{
    kglChunk chunk;
    // Unlike the older mesh, only one chunk is read. A chunk with another id is opened and closed
    // without reading records.
    if (!chunk.BeginRead(stream) || (chunk.id == GetChunkId() && !ReadRecords(stream)) || !chunk.EndRead(stream)) {
        kglFFErrorReport();
        Clear();
        return 0;
    }
    return 1;
}

int kglLKLD_TriMesh2::ReadRecords(kglStream* stream)
{
    uint32_t v, t;
    // The count is checked at 12 bytes per vertex before 3 × v floats are sized, and the byte
    // total is formed in 64 bits.
    if (!kglMeshReadCount(stream, &v, 12) || !mshCoords.SetCount(3 * v, 0) ||
        !kglMeshReadBlock(stream, mshCoords.GetItems(), 12 * uint64_t(v)))
        return 0;
    // Every coordinate must be finite.
    for (float c : mshCoords)
        if (!std::isfinite(c))
            return 0;
    if (!kglMeshReadCount(stream, &t, 12) || !mshTriIndices.SetCount(3 * t, 0) ||
        !kglMeshReadBlock(stream, mshTriIndices.GetItems(), 12 * uint64_t(t)))
        return 0;
    // The normals no longer match the new coordinates, so they are dropped.
    mshNormals.Clear();
    nDirty = 0xFFFFFFFF;
    // Index checking is the last step. A 0 here makes Read clear the whole mesh.
    return IsValid();
}

int kglLKLD_TriMesh2::IsValid()
{
    // Checks whole triples only. With 7 indices, n is 6 and the seventh index is not checked.
    const uint32_t n = mshTriIndices.GetCount() / 3 * 3, v = VertexCount();
    for (uint32_t i = 0; i < n; ++i)
        if (mshTriIndices[i] < 0 || uint32_t(mshTriIndices[i]) >= v)
            return 0;
    return 1;
}

int kglLKLD_TriMesh2::ComputeNormals(const unsigned char* mask)
{
    if (!mshNormals.SetCount(mshCoords.GetCount(), 1))
        return 0;
    const float* p = mshCoords.GetItems();
    float* normals = mshNormals.GetItems();
    const uint32_t v = VertexCount();
    if (mshTriIndices.GetCount()) {
        // The normals are sums built up over the triangles, so they start from zero. A vertex
        // whose mask byte is clear therefore ends with a zero normal, not its old one.
        std::memset(normals, 0, sizeof(float) * mshNormals.GetCount());
        const int32_t* idx = mshTriIndices.GetItems();
        // A trailing partial triple is skipped.
        for (uint32_t t = 0; t + 3 <= mshTriIndices.GetCount(); t += 3) {
            const int32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
            // Indices are checked on reading; an edited list may still name a vertex that is gone.
            if (a < 0 || b < 0 || c < 0 || uint32_t(a) >= v || uint32_t(b) >= v || uint32_t(c) >= v)
                continue;
            float n[3] = {0, 0, 0};
            AddNewell(p + 3 * a, p + 3 * b, p + 3 * c, n);
            // The mask is read at 3 × vertex index, so it must have at least three bytes per
            // vertex.
            for (int32_t i : {a, b, c})
                if (!mask || mask[3 * i])
                    for (int k = 0; k < 3; ++k)
                        normals[3 * i + k] += n[k];
        }
        // Vertices in no triangle, or whose summed vector is shorter than 1e-6, keep their
        // unnormalised sum (zero for an unused vertex).
        for (uint32_t i = 0; i < v; ++i) {
            float* n = normals + 3 * i;
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length > 1e-6f)
                for (int k = 0; k < 3; ++k)
                    n[k] /= length;
        }
        return 1;
    }
    // A trailing partial triangle keeps the zero normals SetCount gave it.
    for (uint32_t i = 0; i + 9 <= mshCoords.GetCount(); i += 9) {
        // Without indices, each run of nine floats is a triangle. Its Newell vector is copied to
        // all three corners and, unlike the indexed case, is not normalised.
        float n[3] = {0, 0, 0};
        AddNewell(p + i, p + i + 3, p + i + 6, n);
        for (int c = 0; c < 3; ++c)
            std::memcpy(normals + i + 3 * c, n, sizeof n);
    }
    return 1;
}

const kglBBox& kglLKLD_TriMesh2::GetBox(const kglMatrix44* matrix)
{
    // A null matrix is compared as a default matrix. The comparison is byte for byte with the
    // matrix of the last computation, so any other matrix recomputes the box even when it is
    // current.
    const kglMatrix44 given = matrix ? *matrix : kglMatrix44();
    if (!(nDirty & TRIMESH2_DIRTY_BOX) && std::memcmp(given.m, mCache.m, sizeof given.m) == 0)
        return bbCache;
    bbCache.Reset();
    for (uint32_t i = 0; i < VertexCount(); ++i) {
        // w is 1 so that the translation part of the matrix applies.
        kglVector4 p{mshCoords[3 * i], mshCoords[3 * i + 1], mshCoords[3 * i + 2], 1.0};
        if (matrix)
            matrix->TransformPointsInPlace(&p, 1);
        bbCache.AddPoint(p);
    }
    // The cache is marked current only after every vertex has been added. Clear and ReadRecords
    // set the box bit again.
    mCache = given;
    nDirty &= ~TRIMESH2_DIRTY_BOX;
    return bbCache;
}
