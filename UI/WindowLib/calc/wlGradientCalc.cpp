// Gradient colours and their interpolation.
#include "UI/WindowLib/calc/wlGradientCalc.h"

#include <algorithm>

namespace {
double gTop[3] = {251 / 255.0, 253 / 255.0, 252 / 255.0};
double gBottom[3] = {153 / 255.0, 185 / 255.0, 206 / 255.0};
}  // namespace

void wlSetGradientColors(const double top[3], const double bottom[3]) {
    std::copy(top, top + 3, gTop);
    std::copy(bottom, bottom + 3, gBottom);
}

void wlGradientColourAt(int y, int h, double colour[3]) {
    if (h <= 0) {
        std::copy(gTop, gTop + 3, colour);
        return;
    }
    // The colour is linear in y: with a top channel of 0.2, a bottom channel of 0.6 and h = 100, y
    // = 25 gives 0.3.
    y = std::clamp(y, 0, h);
    for (int i = 0; i < 3; i++) colour[i] = gTop[i] + y * (gBottom[i] - gTop[i]) / h;
}

unsigned short wlGradientChannel(double c) {
    // The channel is scaled to 255, truncated and put in the high byte, so 1.0 gives 0xFF00.
    return static_cast<unsigned short>(static_cast<int>(c * 255) << 8);
}
