// What the curve and surface records share when they write and read their chunks.
#pragma once

#include <cstdint>

#include "core/kglStream.h"
#include "scene/kglBinaryData.h"
#include "scene/kglNodeChunks.h"

// A chunk of the given id around what fill writes; 1 when all of it was written.
template <class Fill>
int kglWriteLeafChunk(kglStream* stream, uint32_t id, Fill fill) {
    kglChunk chunk(id);
    return chunk.BeginWrite(stream) && fill() && chunk.EndWrite(stream);
}

// A count read from the stream that the rest of the enclosing chunk can hold at `bytes` each, so
// that nothing is allocated for a count a hostile file made up.
inline int kglReadLeafCount(kglStream* stream, uint32_t bytes, uint32_t* count) {
    int32_t n = 0;
    if (!kglStreamReadInt32(stream, &n) || n < 0 || uint32_t(n) > kglStreamBytesLeft(stream) / bytes) return 0;
    *count = uint32_t(n);
    return 1;
}
