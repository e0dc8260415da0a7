// What the DWG tests share: the tolerance of coordinates and a drawing with its model space.
#pragma once

#include "PlugIns/Dwg/testing/DwgTestWriter.h"

inline constexpr double kDwgTolerance = 1e-9;

// A drawing of the release's version text with its model space opened and the layer "0"
// (its handle in layer when asked).
inline DwgTestWriter DwgDrawing(const char* version, uint64_t* layer = nullptr)
{
    DwgTestWriter w(version);
    w.AddBlockHeader("*Model_Space");
    const uint64_t zero = w.AddLayer("0");
    if (layer)
        *layer = zero;
    return w;
}
