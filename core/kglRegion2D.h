// Point-in-region tests against closed 2D polylines, as trimmed surfaces and the trimming
// workers use them in parameter space. The region refers to the caller's loops without copying
// them: the caller keeps the count and point arrays alive and unchanged while it is used.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglRegion2D {
public:
    // Mode 1: the region is the inside of the loops; mode 0: every answer is inverted.
    int mode = 1;
    uint32_t nLoops = 0;
    const uint32_t* pLoopCounts = nullptr;  // points per loop
    const kglVector2* pPoints = nullptr;    // all loops one after the other; each closes implicitly

    void Reset();
    // 0, with the region reset, when the loop rectangles cannot be allocated.
    int Set(uint32_t loopCount, const uint32_t* pointsPerLoop, const kglVector2* points,
            int regionMode);
    int Contains(kglVector2 p) const;
    int ContainsXY(double x, double y) const { return Contains(kglVector2(x, y)); }
    // Contains, or closer than dist to an edge of some loop.
    int ContainsNear(const kglVector2* p, double dist) const;

private:
    // A loop's bounding rectangle: a point outside it crosses the loop an even number of times.
    struct Rect {
        double xmin, ymin, xmax, ymax;
    };
    kglFastMesh<Rect> mshRects;
};
