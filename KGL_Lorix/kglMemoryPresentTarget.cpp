// The in-memory present target: keeps the client size it is given and the last frame.
#include "KGL_Lorix/kglMemoryPresentTarget.h"

void kglMemoryPresentTarget::GetClientSize(unsigned& width, unsigned& height)
{
    width = clientWidth;
    height = clientHeight;
}

void kglMemoryPresentTarget::Present(const uint8_t* bgra, unsigned width, unsigned height)
{
    frame.assign(bgra, bgra + size_t(width) * height * 4);
    frameWidth = width;
    frameHeight = height;
    ++frames;
}

kglRGBA kglMemoryPresentTarget::Pixel(unsigned x, unsigned y) const
{
    if (x >= frameWidth || y >= frameHeight)
        return {0, 0, 0, 0};
    const uint8_t* p = &frame[(size_t(y) * frameWidth + x) * 4];
    return {p[2], p[1], p[0], p[3]};
}
