// Alpha pixels, halftone palette entries, drag frames and turned corners.
#include "UI/WindowLib/calc/wlPixelCalc.h"

#include <cmath>

void wlPremultiplyRgba(const unsigned char* rgba, int count, uint32_t* pixels) {
    for (int i = 0; i < count; i++, rgba += 4) {
        float a = rgba[3] / 255.0f;
        // Each colour is scaled by alpha / 255 and truncated: red 255 with green and blue 0 at
        // alpha 128 packs to 0x80800000, and alpha itself is stored unscaled.
        uint32_t r = uint32_t(int(rgba[0] * a)), g = uint32_t(int(rgba[1] * a));
        uint32_t b = uint32_t(int(rgba[2] * a));
        pixels[i] = b | g << 8 | r << 16 | uint32_t(rgba[3]) << 24;
    }
}

void wlHalftoneEntries(unsigned char entries[256][4]) {
    static const unsigned char three[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    static const unsigned char two[4] = {0, 85, 170, 255};
    // Bits 0-2 of the index pick red, bits 3-5 green and bits 6-7 blue; the flags byte is 0.
    for (int i = 0; i < 256; i++) {
        entries[i][0] = three[i & 7];
        entries[i][1] = three[(i >> 3) & 7];
        entries[i][2] = two[(i >> 6) & 3];
        entries[i][3] = 0;
    }
    // The system's standard colours, red in the low byte.
    static const struct {
        int index;
        uint32_t colour;
    } standard[] = {
        {3, 0x000080},   {24, 0x008000},  {27, 0x008080},  {64, 0x800000},
        {67, 0x800080},  {88, 0x808000},  {173, 0xC0C0C0}, {181, 0xC0DCC0},
        {236, 0xF0CAA6}, {247, 0xF0FBFF}, {164, 0xA4A0A0}, {91, 0x808080},
    };
    // The listed entries replace the computed ones, with each colour split low byte first into the
    // four bytes.
    for (const auto& s : standard)
        for (int byte = 0; byte < 4; byte++)
            entries[s.index][byte] = (s.colour >> (8 * byte)) & 0xFF;
}

void wlDragFrameBlocks(const wlRect& r, int cx, int cy, wlRect blocks[4]) {
    // The blocks run round the frame, each one side's strip shortened at one end by the other
    // axis's thickness, so each corner square falls in one block only and no pixel is inverted
    // twice.
    int w = r.Width(), h = r.Height();
    blocks[0] = wlRect(r.left, r.top, r.left + cx, r.top + h - cy);
    blocks[1] = wlRect(r.left + cx, r.top, r.left + w, r.top + cy);
    blocks[2] = wlRect(r.right - cx, r.top + cy, r.right, r.top + h);
    blocks[3] = wlRect(r.left, r.bottom - cy, r.left + w - cx, r.bottom);
}

void wlTurnedCorners(int x, int y, float degrees, int width, int height, wlPoint corners[3]) {
    float c, s;
    // Quarter turns use exact cosine and sine, so their corners are not moved by a rounding
    // residue before truncation.
    if (degrees == 0)
        c = 1, s = 0;
    else if (degrees == 90)
        c = 0, s = 1;
    else if (degrees == 180)
        c = -1, s = 0;
    else if (degrees == 270)
        c = 0, s = -1;
    else {
        double radians = degrees * 0.01745329251994;
        c = float(std::cos(radians));
        s = float(std::sin(radians));
    }
    // At 90 degrees with width 10 and height 5 about (0, 0), the upper right corner lands at (0,
    // 10) and the lower left at (-5, 0).
    corners[0] = {x, y};
    corners[1] = {int(x + width * c), int(y + width * s)};
    corners[2] = {int(x - height * s), int(y + height * c)};
}
