// Writing a mesh's chunk to bytes and reading bytes back as the payload of an "ldat" chunk, as
// the leaf kernels hold them, plus the 16-bit and float pieces of the mesh chunks.
#pragma once

#include <cstring>
#include <functional>

#include "scene/tests/ChunkBytes.h"

inline void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Overwrites the 32-bit field at byte at, to damage a written chunk in place.
inline void Patch32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

inline void PutFloat(Bytes& b, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(b, bits);
}

// What the writer leaves in a fresh file.
inline Bytes Written(const std::function<int(kglStream*)>& write)
{
    StreamFile file;
    EXPECT_EQ(write(file.OpenWrite()), 1);
    return file.Contents();
}

// The result of reading the bytes as the payload of an "ldat" chunk, with the stream's limit at
// its end, as the kernel's load hands them over.
inline int ReadInLdat(const Bytes& payload, const std::function<int(kglStream*, uint32_t)>& read)
{
    StreamFile file;
    kglStream* s = file.OpenRead(Chunk("ldat", payload));
    kglChunk outer;
    EXPECT_EQ(outer.BeginRead(s), 1);
    const int ok = read(s, outer.size);
    outer.EndRead(s);
    return ok;
}
