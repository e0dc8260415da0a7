// kglNTrimRegion: the trim loops of a numerics surface, parameter-space curves (x = u, y = v)
// that cut its domain rectangle down to the part that exists: an outer boundary and holes.
//
// Fillers open each loop with AddLoop, build its curves with BuildCurve and close it with
// DropEmptyLoop. The first loop that receives a curve is the outer boundary; a hole can only be
// opened once the outer boundary has a curve.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "nurbs/kglNCurve.h"

class kglNTrimRegion {
public:
    kglNTrimRegion();
    // Not in the operation table: the region always lives inside its surface.
    ~kglNTrimRegion();
    kglNTrimRegion(const kglNTrimRegion&) = delete;
    kglNTrimRegion& operator=(const kglNTrimRegion&) = delete;

    // The operations in the order of the operation table.
    // Deletes every curve and every hole entry.
    virtual void Clear();
    // Opens the next loop: a new empty hole once the outer boundary has a curve, else nothing.
    // 0 only when the hole entry cannot be stored.
    virtual int AddLoop();
    // A new empty curve at the end of the loop being filled, owned by the region; null when it
    // cannot be made or stored (the region is then unchanged).
    virtual kglNCurve* BuildCurve();
    // Closes the loop being filled: a hole that stayed empty is dropped. Always 1.
    virtual int DropEmptyLoop(int unused);
    // 1 for a region without outer boundary: the surface is not trimmed.
    virtual int IsEmpty();

    kglPtrMesh<kglNCurve*> mshpOuter;
    // The number of curves of each hole; they sum to the item count of mshpHoles.
    kglFastMesh<unsigned int> mshLoopSizes;
    // The curves of all holes, hole after hole.
    kglPtrMesh<kglNCurve*> mshpHoles;
};
