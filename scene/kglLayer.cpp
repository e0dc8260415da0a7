// Layer and name-counter chunks, and the layer palette.
#include "scene/kglLayer.h"

#include "scene/kglFFError.h"

// Assigns a default-constructed layer: empty name, colour (0, 0.5, 1, 1), hidden 0 and
// holdsSelection 0.
void kglLayer::Init()
{
    *this = kglLayer();
}

// Writes x, y, z, w as doubles; && stops at the first failed write and answers 0.
static int WriteColor(kglStream* stream, const kglVector4& c)
{
    return kglStreamWriteDouble(stream, c.x) && kglStreamWriteDouble(stream, c.y) &&
           kglStreamWriteDouble(stream, c.z) && kglStreamWriteDouble(stream, c.w);
}

int kglLayer::Write(kglStream* stream) const
{
    // The chunk holds the name, the colour and the hidden word in that order. holdsSelection is
    // not written. Read takes the same order.
    kglChunk chunk(ChunkId());
    if (chunk.BeginWrite(stream) && kglStreamWriteString(stream, name, 1, 4) && WriteColor(stream, color) &&
        kglStreamWriteInt32(stream, hidden) && chunk.EndWrite(stream))
        return 1;
    kglFFErrorReport();
    return 0;
}

int kglLayer::Read(kglStream* stream, uint32_t payloadSize)
{
    kglStreamReadString(stream, name, 1, 4);
    if (kglStreamReadDouble(stream, &color.x) && kglStreamReadDouble(stream, &color.y) &&
        kglStreamReadDouble(stream, &color.z) && kglStreamReadDouble(stream, &color.w) &&
        kglStreamReadInt32(stream, &hidden))
        return 1;
    kglFFErrorReport();
    return 0;
}

void kglResetLayerPalette(kglVector4 palette[kglLayerPaletteSize])
{
    static const uint8_t rgb[kglLayerPaletteSize][3] = {
        {150, 155, 170}, {200, 135, 0},   {0, 128, 128},   {169, 180, 107}, {120, 70, 200},  {188, 143, 143},
        {31, 31, 31},    {138, 67, 19},   {120, 190, 210}, {77, 77, 77},    {255, 105, 180}, {185, 140, 80},
        {0, 0, 64},      {125, 0, 65},    {150, 150, 235}, {32, 95, 147},   {138, 138, 138}, {72, 51, 38},
        {236, 207, 47},  {135, 90, 45},   {65, 75, 5},     {195, 195, 195}, {255, 0, 128},   {213, 170, 0},
        {92, 171, 88},   {137, 132, 55},  {0, 128, 128},   {71, 28, 22},    {250, 127, 114}, {74, 9, 74},
        {63, 224, 208},  {255, 112, 6},
    };
    // Each 0–255 byte is scaled to 0–1 with alpha 1; for example, 255 becomes 1.0 and 0 stays 0.0.
    for (int i = 0; i < kglLayerPaletteSize; i++)
        palette[i] = {rgb[i][0] / 255.0, rgb[i][1] / 255.0, rgb[i][2] / 255.0, 1.0};
}

// Writes the layer counter, then the kind count (16), so that a reader can tell how many kind
// counters follow, then each kind counter.
int kglNameCounters::Write(kglStream* stream) const
{
    kglChunk chunk(ChunkId());
    if (!chunk.BeginWrite(stream) || !kglStreamWriteInt32(stream, layerCounter) ||
        !kglStreamWriteInt32(stream, kglNameCounterKinds))
        return 0;
    for (int32_t c : kindCounters)
        if (!kglStreamWriteInt32(stream, c))
            return 0;
    return chunk.EndWrite(stream);
}

int kglNameCounters::Read(kglStream* stream)
{
    // The kind counters are zeroed first, so those a shorter file lacks read as 0, not as the
    // default 1.
    for (int32_t& c : kindCounters)
        c = 0;
    int32_t count = 0;
    int ok = kglStreamReadInt32(stream, &layerCounter) && kglStreamReadInt32(stream, &count);
    // Reads the lesser of the saved count and 16: a count of 10 fills 10 and leaves 6 at 0; a
    // count of 20 fills 16 and leaves 4 in the chunk. A negative count reads none.
    for (int32_t i = 0; ok && i < count && i < kglNameCounterKinds; i++)
        ok = kglStreamReadInt32(stream, &kindCounters[i]);
    if (!ok)
        kglFFErrorReport();
    return ok;
}
