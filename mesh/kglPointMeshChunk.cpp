// The point mesh's "ldat" chunk.
#include "mesh/kglPointMeshChunk.h"

#include <cmath>
#include <cstring>

#include "core/kglStream.h"
#include "mesh/kglMeshChunkRead.h"
#include "scene/kglFFError.h"

namespace {

// Sixteen bytes per point on disk: the coordinates narrowed to float32, then the flag word.
struct StoredPoint {
    float x, y, z;
    uint32_t flags;
};
static_assert(sizeof(StoredPoint) == 16);

}  // namespace

uint32_t kglPointFlags(const kglVector4& point)
{
    // Reads the eight bytes of w as one integer and keeps its low 32 bits as the flag word.
    uint64_t bits;
    std::memcpy(&bits, &point.w, 8);
    return uint32_t(bits);
}

void kglSetPointFlags(kglVector4& point, uint32_t flags)
{
    // Widening first zeroes the high 32 bits, so all eight bytes of w are rewritten.
    const uint64_t bits = flags;
    std::memcpy(&point.w, &bits, 8);
}

int kglPointMeshWrite(const kglLKLD_PointMesh& mesh, kglStream* stream)
{
    const kglFastMesh<kglVector4>& points = mesh.mshPointList;
    kglChunk chunk(kglChunkId("ldat"));
    bool ok = chunk.BeginWrite(stream) && kglStreamWriteInt32(stream, int32_t(points.GetCount()));
    for (uint32_t i = 0; ok && i < points.GetCount(); ++i) {
        const kglVector4& p = points[i];
        const StoredPoint stored{float(p.x), float(p.y), float(p.z), kglPointFlags(p)};
        // When the fast write fails, the same record is tried through the general write before
        // giving up.
        ok = kglStreamFastWrite(stream, &stored, sizeof stored) || kglStreamWrite(stream, &stored, sizeof stored, 0);
    }
    if (!ok || !chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

int kglPointMeshRead(kglLKLD_PointMesh& mesh, kglStream* stream)
{
    kglChunk chunk;
    if (!chunk.BeginRead(stream))
        return 0;
    bool ok = true;
    uint32_t n = 0;
    if (chunk.id == kglChunkId("ldat")) {
        // Fails when n records of this size would run past the chunk's bytes.
        ok = kglMeshReadCount(stream, &n, sizeof(StoredPoint));
        kglFastMesh<kglVector4> points;
        // An empty list skips the allocation, so n == 0 reads no records.
        ok = ok && (n == 0 || points.SetCount(n, 0));
        for (uint32_t i = 0; ok && i < n; ++i) {
            StoredPoint s;
            // A point is stored even after a failed check, but ok turns false, which ends the loop
            // and discards the list.
            ok = kglStreamRead(stream, &s, sizeof s, 0) && std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z);
            points[i] = {s.x, s.y, s.z, 0.0};
            kglSetPointFlags(points[i], s.flags);
        }
        // An "ldat" chunk with no points leaves the mesh's current points in place.
        if (ok && n)
            mesh.mshPointList = std::move(points);
    }
    if (!ok) {
        chunk.EndRead(stream);
        kglFFErrorReport();
        return 0;
    }
    return chunk.EndRead(stream);
}
