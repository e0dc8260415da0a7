// The font record of the display object's text: the 256 Windows-1252 characters of one face
// in a 16x16 grid of 16-pixel cells, their advances and the glyph texture drawn from.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"

struct kglLX_Font {
    static constexpr unsigned Size = 256;  // the bitmap's side in pixels
    static constexpr unsigned Cell = 16;   // the side of one character's cell

    // 1 bit a pixel, rows from the bottom, the most significant bit leftmost.
    uint8_t bitmap[Size * Size / 8] = {};
    int32_t advances[256] = {};  // in pixels
    kglLX_Texture texture = nullptr;

    bool Bit(unsigned x, unsigned rowFromBottom) const
    {
        return bitmap[rowFromBottom * (Size / 8) + x / 8] & (0x80u >> (x % 8));
    }
};
