// What the two NURBS kernels share of point editing: the control-point marks counted over all
// entities of a list in order, and the pending per-point offsets (smshOffsets) that preview a
// move before it is applied. Desc is the curve or surface description: both keep their points
// in mshPoints and their marks in mshPointFlags.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglVector.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "leaves/kglNurbsKernel.h"

using kglOffsetLists = kglSafeMesh<kglFastMesh<kglVector4>>;

// Marks are sized to the points before they are read or written; new marks are zero.
template <class Desc>
bool kglFitMarks(Desc& desc)
{
    const uint32_t n = desc.mshPoints.GetCount();
    return desc.mshPointFlags.GetCount() == n || desc.mshPointFlags.SetCount(n, 1);
}

template <class Desc>
int kglCountMarked(kglPtrMesh<Desc*>& list)
{
    int count = 0;
    for (uint32_t i = 0; i < list.GetCount(); i++)
        if (kglFitMarks(*list[i]))
            for (uint32_t j = 0; j < list[i]->mshPointFlags.GetCount(); j++)
                count += list[i]->mshPointFlags[j] != 0;
    return count;
}

// The mark of global point `index` (points counted over the list in order), null past the end
// or when the marks cannot grow.
template <class Desc>
unsigned char* kglFindMark(kglPtrMesh<Desc*>& list, intptr_t index)
{
    if (index < 0)
        return nullptr;
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        const uint32_t n = list[i]->mshPoints.GetCount();
        if (uint64_t(index) < n)
            return kglFitMarks(*list[i]) ? &list[i]->mshPointFlags[uint32_t(index)] : nullptr;
        index -= n;
    }
    return nullptr;
}

template <class Desc>
void kglSetAllMarks(kglPtrMesh<Desc*>& list, unsigned char value)
{
    for (uint32_t i = 0; i < list.GetCount(); i++)
        if (kglFitMarks(*list[i]))
            for (uint32_t j = 0; j < list[i]->mshPointFlags.GetCount(); j++)
                list[i]->mshPointFlags[j] = value;
}

template <class Desc>
int kglAppendMarks(kglPtrMesh<Desc*>& list, kglFastMesh<unsigned char>* out)
{
    if (!out)
        return 0;
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        Desc& d = *list[i];
        if (!kglFitMarks(d) || !out->InsertN(out->GetCount(), d.mshPointFlags.GetItems(), d.mshPointFlags.GetCount()))
            return 0;
    }
    return 1;
}

// Stores one offset, growing the lists with zero offsets; false when nothing was stored.
bool kglSetPointOffset(kglOffsetLists& offsets, const kglPointOffset& offset);
// The offset at (desc, point), or (0, 0, 0, 1) when there is none.
kglVector4 kglGetPointOffset(const kglOffsetLists& offsets, int32_t desc, int32_t point);
// Adds the x, y, z of entry `index` to the first points (up to the shorter of the two).
void kglAddOffsets(const kglOffsetLists& offsets, intptr_t index, kglVector4* points, uint32_t count);

// Adds each entry's offsets to its entity's points and empties the offsets; true when at least
// one entity was moved.
template <class Desc>
bool kglApplyOffsets(kglPtrMesh<Desc*>& list, kglOffsetLists& offsets)
{
    const uint32_t n = std::min(list.GetCount(), offsets.GetCount());
    for (uint32_t i = 0; i < n; i++)
        kglAddOffsets(offsets, i, list[i]->mshPoints.GetItems(), list[i]->mshPoints.GetCount());
    offsets.Clear();
    return n > 0;
}

// The effective points of entity out->index: its own list when it has no offsets, else a copy
// with the offsets added, held by out. The list holding them, or null for a null out.
template <class Desc>
kglFastMesh<kglVector4>* kglEffectivePoints(kglPtrMesh<Desc*>& list, const kglOffsetLists& offsets,
                                            kglOffsetPoints* out)
{
    if (!out)
        return nullptr;
    out->points.Clear();
    out->pPoints = &out->points;
    if (out->index < 0 || uint32_t(out->index) >= list.GetCount())
        return out->pPoints;
    kglFastMesh<kglVector4>& own = list[uint32_t(out->index)]->mshPoints;
    if (uint32_t(out->index) >= offsets.GetCount()) {
        out->pPoints = &own;
        return out->pPoints;
    }
    if (out->points.Assign(own))
        kglAddOffsets(offsets, out->index, out->points.GetItems(), out->points.GetCount());
    return out->pPoints;
}

// Appends {entity, point, offset} for every marked point (every point without markedOnly);
// 0 when the list cannot grow.
template <class Desc>
int kglCollectOffsets(kglPtrMesh<Desc*>& list, const kglOffsetLists& offsets,
                      kglFastMesh<kglPointOffset>* out, bool markedOnly)
{
    if (!out)
        return 0;
    out->Clear();
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        Desc& d = *list[i];
        if (markedOnly && !kglFitMarks(d))
            return 0;
        for (uint32_t j = 0; j < d.mshPoints.GetCount(); j++) {
            if (markedOnly && !d.mshPointFlags[j])
                continue;
            kglPointOffset record{int32_t(i), int32_t(j), kglGetPointOffset(offsets, int32_t(i), int32_t(j))};
            if (!out->Append(record))
                return 0;
        }
    }
    return 1;
}
