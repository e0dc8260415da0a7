// Colours from settings and defaults (0xBBGGRR integers), and the display colours the views,
// leaf kinds and tools take from the world.
#pragma once

#include "core/kglVector.h"

#include <cstdint>

// Red from the low byte, green from the second, blue from the third; alpha 1.
constexpr kglVector4 kglColorFromRGB(uint32_t bgr)
{
    return {(bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0, 1.0};
}

// The world's display colours in member order, numbered as the application's colour set numbers
// the colours it writes into them.
struct kglWorldColors
{
    kglVector4 color5 = kglColorFromRGB(0xCDBEB4);  // default object colour
    kglVector4 color6 = kglColorFromRGB(0x791279);   // joined curve ends
    kglVector4 color9 = kglColorFromRGB(0x008000);   // highlight
    kglVector4 color10 = kglColorFromRGB(0x00FFFF);  // selection
    kglVector4 color11 = kglColorFromRGB(0xFFFF00);
    kglVector4 color12 = kglColorFromRGB(0x00CCCC);
    kglVector4 color13 = kglColorFromRGB(0x008000);
    kglVector4 color14 = kglColorFromRGB(0x4080FF);
    kglVector4 color19 = kglColorFromRGB(0xFFFFFF);
    kglVector4 color7 = kglColorFromRGB(0x0080FF);
    kglVector4 color8 = kglColorFromRGB(0x0000FF);
    kglVector4 color20 = kglColorFromRGB(0x5D2D26);
    kglVector4 grey{0.7, 0.7, 0.7, 1.0};
    kglVector4 darkColor5 = Darker(color5);  // fixed at construction
    kglVector4 darkColor6 = Darker(color6);
    kglVector4 lightGrey1{0.8, 0.8, 0.8, 1.0};
    kglVector4 lightGrey2{0.8, 0.8, 0.8, 1.0};
    kglVector4 red{1.0, 0.0, 0.0, 1.0};  // batched polygon lines and the outline of modified objects
    double overlayPointSize[2] = {4.0, 4.0};

private:
    static constexpr kglVector4 Darker(const kglVector4& c) { return {c.x * 0.7, c.y * 0.7, c.z * 0.7, c.w}; }
};
