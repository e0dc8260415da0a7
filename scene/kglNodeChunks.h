// Pieces of the "grp " and "leaf" chunks that groups and leaves write and read alike: the ids,
// the matrix and pivot fields of "info", the placement a selected-only save writes, and the
// clipboard counter chunk "clip" that numbers pasted copies.
#pragma once

#include <cstdint>

#include "core/kglMatrix44.h"
#include "core/kglStream.h"

class kglNode;

inline constexpr uint32_t kglChunkGroup = kglChunkId("grp ");
inline constexpr uint32_t kglChunkLeaf = kglChunkId("leaf");
inline constexpr uint32_t kglChunkInfo = kglChunkId("info");
inline constexpr uint32_t kglChunkClip = kglChunkId("clip");
inline constexpr uint32_t kglChunkPropertyList = kglChunkId("plst");
inline constexpr uint32_t kglChunkAnim = kglChunkId("anim");
inline constexpr uint32_t kglChunkKernel = kglChunkId("krnl");
inline constexpr uint32_t kglChunkMaterial = kglChunkId("bmat");
inline constexpr uint32_t kglChunkRendererData = kglChunkId("rdat");

// Builds below this stored retired pairs of words in "info".
inline constexpr uint32_t kglFirstBuildWithoutLegacyPairs = 190;

int kglWriteDoubles(kglStream* stream, const double* values, int n);
int kglReadDoubles(kglStream* stream, double* values, int n);
// Pivot x, y, z, then pivot angles x, y, z.
int kglWritePivot(kglStream* stream, const kglNode* node);
int kglReadPivot(kglStream* stream, kglNode* node);

// 1 when a node from `from` up to the top is selected.
int kglAnyAncestorSelected(const kglNode* from);
// The matrix a save writes: the local one, or under a selected-only save of a node none of whose
// ancestors is selected, the global one, since the node is written without them.
kglMatrix44 kglSavedMatrix(kglNode* node, uint32_t saveFlags);
// A fresh node id from the world's save counter (0 for a node of no world).
int32_t kglNextNodeId(kglNode* node);

// The clipboard counter: written as 0 by a clipboard save; a paste increases it in the file
// and names the copy after it ("Part/1", "Part/2", ...).
int kglWriteClipChunk(kglStream* stream);
void kglReadClipChunk(kglStream* stream, const kglChunk& chunk, kglNode* node);
