// The scale between a view's client pixels and the coordinates mouse events keep in a macro:
// recorded relative to the view's centre and divided by the scale, so a macro replays onto a view
// of another size at the same place of the picture.
#pragma once

struct MacroViewFrame {
    int width = 0;
    int height = 0;
    double scale = 1;
};

// min(width, height); a perspective view fits the world's frame aspect (render width over
// height) into its client and scales by what the frame spans.
MacroViewFrame MacroViewScale(int width, int height, bool perspective, double frameAspect);

struct MacroPoint {
    double x = 0;
    double y = 0;
};

// A client pixel as a macro keeps it, and back to the client pixel it replays at.
MacroPoint MacroFromClient(const MacroViewFrame& frame, int x, int y);
void MacroToClient(const MacroViewFrame& frame, const MacroPoint& point, int& x, int& y);
