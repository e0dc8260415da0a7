// Pending control-point offsets of the NURBS kernels.
#include "leaves/kglNurbsPointEditing.h"

bool kglSetPointOffset(kglOffsetLists& offsets, const kglPointOffset& offset)
{
    // Negative indices are rejected before the casts below, where -1 would otherwise become a huge
    // unsigned index and a huge growth request.
    if (offset.nDesc < 0 || offset.nPoint < 0)
        return false;
    const uint32_t desc = uint32_t(offset.nDesc), point = uint32_t(offset.nPoint);
    if (offsets.GetCount() <= desc && !offsets.SetCount(desc + 1, 1))
        return false;
    kglFastMesh<kglVector4>& entry = offsets[desc];
    if (entry.GetCount() <= point && !entry.SetCount(point + 1, 1))
        return false;
    // Overwrites any earlier offset for the same point. The w of vOffset is stored too, though
    // kglAddOffsets reads only x, y and z.
    entry[point] = offset.vOffset;
    return true;
}

kglVector4 kglGetPointOffset(const kglOffsetLists& offsets, int32_t desc, int32_t point)
{
    if (desc >= 0 && point >= 0 && uint32_t(desc) < offsets.GetCount() &&
        uint32_t(point) < offsets[uint32_t(desc)].GetCount())
        return offsets[uint32_t(desc)][uint32_t(point)];
    // No entry means no move: a zero displacement with w = 1.
    return kglVector4(0, 0, 0, 1);
}

void kglAddOffsets(const kglOffsetLists& offsets, intptr_t index, kglVector4* points, uint32_t count)
{
    if (index < 0 || uint64_t(index) >= offsets.GetCount() || !points)
        return;
    const kglFastMesh<kglVector4>& entry = offsets[uint32_t(index)];
    // A shorter entry leaves the later points unmoved. Extra offsets past count are ignored. The
    // points' w is never touched, so weights stay as they were.
    const uint32_t n = std::min(count, entry.GetCount());
    for (uint32_t j = 0; j < n; j++) {
        points[j].x += entry[j].x;
        points[j].y += entry[j].y;
        points[j].z += entry[j].z;
    }
}
