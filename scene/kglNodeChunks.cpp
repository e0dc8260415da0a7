// Fields and chunks that the group and leaf writers and readers share.
#include "scene/kglNodeChunks.h"

#include <string>

#include "scene/kglNode.h"
#include "scene/kglWorld.h"

// All values inside the window and before the limit move in one copy; otherwise value by value,
// so that a limit inside the run leaves the values past it as they were.
int kglWriteDoubles(kglStream* stream, const double* values, int n)
{
    if (n > 0 && n < 65536 && kglStreamFastWrite(stream, values, uint32_t(n) * 8))
        return 1;
    for (int i = 0; i < n; i++) {
        if (!kglStreamWriteDouble(stream, values[i]))
            return 0;
    }
    return 1;
}

int kglReadDoubles(kglStream* stream, double* values, int n)
{
    if (n > 0 && n < 65536 && kglStreamFastRead(stream, values, uint32_t(n) * 8))
        return 1;
    for (int i = 0; i < n; i++) {
        if (!kglStreamReadDouble(stream, &values[i]))
            return 0;
    }
    return 1;
}

int kglWritePivot(kglStream* stream, const kglNode* node)
{
    const double values[6] = {node->pivot.x,       node->pivot.y,       node->pivot.z,
                              node->pivotAngles.x, node->pivotAngles.y, node->pivotAngles.z};
    return kglWriteDoubles(stream, values, 6);
}

int kglReadPivot(kglStream* stream, kglNode* node)
{
    double v[6] = {node->pivot.x,       node->pivot.y,       node->pivot.z,
                   node->pivotAngles.x, node->pivotAngles.y, node->pivotAngles.z};
    int ok = kglReadDoubles(stream, v, 6);
    node->pivot = kglVector4(v[0], v[1], v[2], node->pivot.w);
    node->pivotAngles = kglVector4(v[3], v[4], v[5], node->pivotAngles.w);
    return ok;
}

int kglAnyAncestorSelected(const kglNode* from)
{
    for (const kglNode* n = from; n; n = n->parent) {
        if (n->flags & NODE_FLAG_SELECTED)
            return 1;
    }
    return 0;
}

kglMatrix44 kglSavedMatrix(kglNode* node, uint32_t saveFlags)
{
    if (!(saveFlags & WORLD_SAVE_SELECTED_ONLY) || kglAnyAncestorSelected(node->parent))
        return node->matrix;
    kglMatrix44 global;
    node->GetGlobalMatrix(&global, 0);
    return global;
}

int32_t kglNextNodeId(kglNode* node)
{
    return node->world ? ++node->world->saveCounter : 0;
}

int kglWriteClipChunk(kglStream* stream)
{
    kglChunk chunk(kglChunkClip);
    return chunk.BeginWrite(stream) && kglStreamWriteInt32(stream, 0) && chunk.EndWrite(stream);
}

void kglReadClipChunk(kglStream* stream, const kglChunk& chunk, kglNode* node)
{
    // A counter cut off by the chunk's end is not written back: it would land on the bytes
    // before the chunk.
    int32_t count = 0;
    if (chunk.size < 4 || !kglStreamReadInt32(stream, &count))
        return;
    if (count < INT32_MAX)
        count++;
    kglStreamSeek(stream, -4, KGL_FILE_CURRENT);
    kglStreamWriteInt32(stream, count);

    std::u16string digits;
    for (char c : std::to_string(count))
        digits += char16_t(c);
    int room = 254 - int(digits.size());
    if (int(node->name.GetLength()) >= room)
        node->name.Delete(room - 1, int(node->name.GetLength()));
    node->name.Append(u"/");
    node->name.Append(digits.c_str());
}
