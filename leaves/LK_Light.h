// The light kind (kind id 2, leaf class 1): a wire glyph whose shape tells the light's type,
// sized in model units or on screen per view, its box, its picking, its update from a
// renderer's light shader, and its record.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "scene/kglLeafKernel.h"
#include "leaves/kglLKLD_Light.h"

class kglLeaf;
class kglLorix;
class kglBBox;
struct kglAsyncDraw;
struct kglStream;

// Kernel message of lights: a = renderer id; the light takes its type and values from the light
// shader of the leaf's data for that renderer.
inline constexpr uint32_t LK_MSG_UPDATE_LIGHT = 102;

class LK_Light final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    kglLKLD_Light data;
    kglLeaf* leaf = nullptr;
    // The size last computed for each view of the display (by view id).
    std::map<uintptr_t, double> sizeCache;

private:
    intptr_t Clone() const;
    intptr_t Draw(uint32_t flags);
    // The glyph size: the data's, else one third of what 100 pixels cover at the position in
    // the current view; picking takes the size cached for the view (0 when none).
    double GlyphSize(kglLorix* display, bool picking, bool store);
    void Batch(kglLorix& display, double size);
    intptr_t Box(kglBBox* box);
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream);
    intptr_t DefaultName() const;
    intptr_t UpdateFromRenderer(int32_t rendererId);
    intptr_t DrawBatched(const kglAsyncDraw* record);
    intptr_t ReleaseBatched(const kglAsyncDraw* record);

    // Sizes of the batched records of the frame; a record carries its index + 1.
    std::vector<double> batchedSizes;
    uint32_t batchedOpen = 0;
};
