// The point mesh's saved data: one "ldat" chunk of a count and, per point, x, y, z as float32
// and its flag word.
#pragma once

#include "mesh/kglLKLD_PointMesh.h"

struct kglStream;

int kglPointMeshWrite(const kglLKLD_PointMesh& mesh, kglStream* stream);
// Reads one chunk; an "ldat" chunk with points replaces the points, one without leaves them,
// another chunk is skipped. 0 with the points untouched on a failed read, a count past the
// chunk's bytes or a non-finite coordinate.
int kglPointMeshRead(kglLKLD_PointMesh& mesh, kglStream* stream);

// The flag word kept in a point's fourth component.
uint32_t kglPointFlags(const kglVector4& point);
void kglSetPointFlags(kglVector4& point, uint32_t flags);
