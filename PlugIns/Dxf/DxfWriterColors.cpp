// Colours of the file: the drawing palette's 255 indexed colours and the nearest index of a
// model colour.
#include <array>
#include <cmath>
#include <cstdio>

#include "PlugIns/Dxf/DxfWriter.h"

namespace {

struct Rgb {
    double r, g, b;
};

// A 0-255 component as a fraction to three decimals, as the palette lists them.
double Fraction(int value)
{
    // Rounds to three decimals: 127 gives 127 / 255 = 0.49804, which becomes 498 after scaling and
    // rounding, so 0.498.
    return std::round(value / 255.0 * 1000.0) / 1000.0;
}

// Indices 10 to 249: twenty-four hues 15 degrees apart, ten shades each: fully and half
// saturated at five brightnesses.
Rgb HueShade(int index)
{
    static const int brightness[5] = {255, 204, 153, 127, 76};
    // Each run of ten indices shares one hue. The position picks the brightness by position / 2,
    // and an odd position adds the half-saturated low level: index 21 is group 1, position 1, high
    // 255, low 127.
    const int group = (index - 10) / 10, position = (index - 10) % 10;
    int high = brightness[position / 2];
    if (high == 153 && index >= 50)
        high = 152;
    const int low = position % 2 ? high / 2 : 0;
    const double hue = group * 15.0;
    // The hue runs from 0 to 345, so sector is 0 to 5, and f is how far the hue lies into its
    // sector. For index 20, hue 15 gives sector 0, f 0.25 and rising 63, so the colour is (255,
    // 63, 0).
    const int sector = int(hue / 60.0);
    const double f = (hue - sector * 60.0) / 60.0;
    const int rising = low + int((high - low) * f), falling = low + int((high - low) * (1.0 - f));
    int rgb[3];
    switch (sector) {
        case 0: rgb[0] = high, rgb[1] = rising, rgb[2] = low; break;
        case 1: rgb[0] = falling, rgb[1] = high, rgb[2] = low; break;
        case 2: rgb[0] = low, rgb[1] = high, rgb[2] = rising; break;
        case 3: rgb[0] = low, rgb[1] = falling, rgb[2] = high; break;
        case 4: rgb[0] = rising, rgb[1] = low, rgb[2] = high; break;
        default: rgb[0] = high, rgb[1] = low, rgb[2] = falling; break;
    }
    return {Fraction(rgb[0]), Fraction(rgb[1]), Fraction(rgb[2])};
}

// Entry i holds index i + 1.
std::array<Rgb, 255> MakePalette()
{
    std::array<Rgb, 255> palette{};
    static const Rgb first[9] = {{1, 0, 0},
                                 {1, 1, 0},
                                 {0, 1, 0},
                                 {0, 1, 1},
                                 {0, 0, 1},
                                 {1, 0, 1},
                                 {1, 1, 1},
                                 {0.502, 0.502, 0.502},
                                 {0.753, 0.753, 0.753}};
    static const double greys[6] = {0.2, 0.357, 0.518, 0.678, 0.839, 1};
    // Indices 1 to 9 come from the fixed list, 10 to 249 from HueShade, and 250 to 255 are greys.
    for (int i = 1; i <= 255; i++)
        palette[size_t(i - 1)] = i < 10    ? first[i - 1]
                                 : i < 250 ? HueShade(i)
                                           : Rgb{greys[i - 250], greys[i - 250], greys[i - 250]};
    return palette;
}

double Distance(const Rgb& a, const kglVector4& c)
{
    const double r = a.r - c.x, g = a.g - c.y, b = a.b - c.z;
    // The squared distance orders entries the same as the true distance, so no root is taken; the
    // colour's w plays no part.
    return r * r + g * g + b * b;
}

}  // namespace

int DxfColorIndex(const kglVector4& colour)
{
    static const std::array<Rgb, 255> palette = MakePalette();
    int best = 1;
    double nearest = Distance(palette[0], colour);
    // The search stops at an exact match. Because the test is a strict <, ties keep the lowest
    // index, so pure red gives 1 rather than the equal entry 10.
    for (int i = 2; i <= 255 && nearest > 1e-9; i++) {
        const double d = Distance(palette[size_t(i - 1)], colour);
        if (d < nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

const char* DxfColorString(const kglVector4& colour)
{
    static char text[8];
    std::snprintf(text, sizeof(text), "%d", DxfColorIndex(colour));
    return text;
}
