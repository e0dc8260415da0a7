// Reading the counted arrays of the mesh chunks: a count is checked against the bytes left
// before the enclosing chunk's end before anything is sized for it, since reads past that end
// are not reported as failures.
#pragma once

#include <cstdint>

#include "core/kglStream.h"

// Bytes before the stream's read limit.
inline uint64_t kglMeshChunkLeft(const kglStream* stream)
{
    const uint32_t at = kglStreamTell(stream), limit = kglStreamGetLimit(stream);
    return limit > at ? limit - at : 0;
}

// A non-negative int32 count whose records of the given size fit in the bytes left.
inline bool kglMeshReadCount(kglStream* stream, uint32_t* count, uint64_t recordBytes)
{
    int32_t n;
    if (kglMeshChunkLeft(stream) < 4 || !kglStreamReadInt32(stream, &n) || n < 0)
        return false;
    *count = uint32_t(n);
    return *count * recordBytes <= kglMeshChunkLeft(stream);
}

// Exactly the bytes asked for, all of them before the read limit.
inline bool kglMeshReadBlock(kglStream* stream, void* bytes, uint64_t count)
{
    return count <= kglMeshChunkLeft(stream) && (count == 0 || kglStreamRead(stream, bytes, uint32_t(count), 0));
}
