// A present target in memory: a client size set by the caller and a copy of the last frame,
// so that tests of any drawing code can read back the pixels a view would have shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KGL_Lorix/kglPresentTarget.h"

struct kglRGBA {
    uint8_t r, g, b, a;
    bool operator==(const kglRGBA&) const = default;
};

class kglMemoryPresentTarget : public kglPresentTarget
{
public:
    kglMemoryPresentTarget(unsigned width, unsigned height) : clientWidth(width), clientHeight(height) {}
    virtual ~kglMemoryPresentTarget() = default;

    void SetClientSize(unsigned width, unsigned height) { clientWidth = width; clientHeight = height; }
    void GetClientSize(unsigned& width, unsigned& height) override;
    void Present(const uint8_t* bgra, unsigned width, unsigned height) override;

    unsigned FrameCount() const { return frames; }
    unsigned FrameWidth() const { return frameWidth; }
    unsigned FrameHeight() const { return frameHeight; }
    // The pixel at column x and row y of the last frame, rows counted from the bottom as in
    // OpenGL window coordinates; (0, 0, 0, 0) outside the frame or before the first one.
    kglRGBA Pixel(unsigned x, unsigned y) const;

private:
    unsigned clientWidth, clientHeight;
    unsigned frames = 0;
    unsigned frameWidth = 0, frameHeight = 0;
    std::vector<uint8_t> frame;  // as presented: BGRA, bottom-up
};
