// The place a view's finished frames go: a window of the user interface, or memory in tests.
// The display object renders each view offscreen and hands it the frame on every swap.
#pragma once

#include <cstdint>

class kglPresentTarget
{
public:
    // The client area in pixels; a side may be 0 (a minimised window).
    virtual void GetClientSize(unsigned& width, unsigned& height) = 0;
    // One finished frame: width x height pixels, 4 bytes each in the order blue, green, red,
    // alpha, rows bottom-up without padding (the layout of a bottom-up 32-bit DIB). The bytes
    // are valid only during the call.
    virtual void Present(const uint8_t* bgra, unsigned width, unsigned height) = 0;

protected:
    ~kglPresentTarget() = default;
};
