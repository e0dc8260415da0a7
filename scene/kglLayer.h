// Layers of the document with their file chunk "layr", the palette new layers take their colours
// from, and the counters that number the default names of new layers and objects ("oord").
#pragma once

#include "core/kglStream.h"
#include "core/kglString.h"
#include "core/kglVector.h"

#include <cstdint>

class kglLayer
{
public:
    kglString name;
    kglVector4 color{0.0, 0.5, 1.0, 1.0};  // the colour of leaves coloured by their layer
    // 0 shown; 1 hidden (its leaves neither drawn nor visible); 2 drawn but not pickable.
    int32_t hidden = 0;
    int32_t holdsSelection = 0;  // a selected leaf lies on the layer; not saved

    void Init();
    int Write(kglStream* stream) const;
    // The caller has opened the "layr" chunk.
    int Read(kglStream* stream, uint32_t payloadSize);
    static uint32_t ChunkId() { return kglChunkId("layr"); }
};

inline constexpr int kglLayerPaletteSize = 32;
// The colours new layers take in turn, as a new document has them.
void kglResetLayerPalette(kglVector4 palette[kglLayerPaletteSize]);

inline constexpr int kglNameCounterKinds = 16;

// Numbers for default names: one for layers, one per leaf kind id.
struct kglNameCounters
{
    int32_t layerCounter = 1;
    int32_t kindCounters[kglNameCounterKinds] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    void Reset() { *this = kglNameCounters(); }
    int Write(kglStream* stream) const;
    // The caller has opened the "oord" chunk. Counters beyond the 16 held are left in the chunk.
    int Read(kglStream* stream);
    static uint32_t ChunkId() { return kglChunkId("oord"); }
};
