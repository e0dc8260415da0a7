// The library's background gradient: two colours, top and bottom, that run down the client area
// of a top-level window. Every window that paints it paints its own slice of that one gradient.
#pragma once

// Replaces both colours (red, green, blue from 0 to 1).
void wlSetGradientColors(const double top[3], const double bottom[3]);
// The colour at height y of a client area h pixels high; y is clamped to 0..h, and an area with
// no height has the top colour throughout.
void wlGradientColourAt(int y, int h, double colour[3]);
// One channel as a 16-bit vertex colour of a gradient fill.
unsigned short wlGradientChannel(double c);
