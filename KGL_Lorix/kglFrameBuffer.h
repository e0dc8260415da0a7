// The offscreen frame buffer of one view: a colour and a depth render buffer sized to the
// view's client area. Every call needs the view's own context current (frame buffer objects
// are not shared between contexts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KGL_Lorix/kglGL.h"

class kglFrameBuffer
{
public:
    static constexpr unsigned DepthBits = 24;

    // Creates or resizes the buffers and binds them for drawing and reading; false when the
    // driver cannot complete a frame buffer of that size.
    bool SetSize(unsigned width, unsigned height);
    void Destroy();
    unsigned Width() const { return width; }
    unsigned Height() const { return height; }

    // The colour buffer as bottom-up BGRA rows, in a block kept for the next frame.
    const uint8_t* ReadPixels();

private:
    GLuint frameBuffer = 0, colour = 0, depth = 0;
    unsigned width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
