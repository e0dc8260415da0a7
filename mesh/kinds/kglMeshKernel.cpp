// The mesh kinds' shared kernel steps.
#include "mesh/kinds/kglMeshKernel.h"

#include "core/kglStream.h"
#include "scene/kglDefaultName.h"
#include "scene/kglFFError.h"

int kglMeshSaveLdat(kglStream* stream, const std::function<int(kglStream*)>& write)
{
    kglChunk chunk(kglChunkId("ldat"));
    if (!chunk.BeginWrite(stream))
        return 0;
    return write(stream) && chunk.EndWrite(stream) ? 1 : 0;
}

int kglMeshLoadLdat(kglStream* stream, const std::function<int(kglStream*, uint32_t)>& read)
{
    kglChunk chunk;
    if (!chunk.BeginRead(stream))
        return 0;
    const int ok = chunk.id != kglChunkId("ldat") || read(stream, chunk.size);
    chunk.EndRead(stream);
    return ok ? 1 : 0;
}

const char16_t* kglMeshDefaultName(kglLeaf* leaf, int32_t kind, const char* format)
{
    // One buffer per kind: the text lives until that kind names its next leaf.
    static char16_t buffers[16][64];
    return kglFormatDefaultName(leaf, kind, format, buffers[kind & 15], 64);
}
