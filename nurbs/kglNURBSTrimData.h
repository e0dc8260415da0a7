// The trim loops a kglNURBS surface carries for one draw or tessellation: closed loops of
// parameter-space curves (x = u, y = v), owned by the caller that sets them.
#pragma once

#include <cstdint>

class kglNURBS;

struct kglNURBSTrimData {
    uint32_t nLoops = 0;                   // 0: untrimmed
    uint32_t* pCurvesPerLoop = nullptr;
    uint8_t* pLoopFlags = nullptr;         // non-zero: no gap closing for the loop
    uint32_t nCurves = 0;                  // curves of all loops
    kglNURBS* pCurves = nullptr;           // loop after loop
    uint8_t* pCurveFlags = nullptr;        // non-zero: the curve runs backwards in its loop
    int32_t nShrinkToTrims = 0;            // the surface description's "shrink to trims" bit (4)
};
