// Lists of 32-bit integers in a tool's private data: a count, then the items.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

struct kglStream;

// 1, or 0 when the stream fails.
int kglStreamWriteIntList(kglStream* stream, const kglFastMesh<int32_t>& list);
// Clears the list and reads it back; 0 when the stream fails or the count is more than the rest
// of the chunk (or file) can hold, with nothing allocated.
int kglStreamReadIntList(kglStream* stream, kglFastMesh<int32_t>& list);
