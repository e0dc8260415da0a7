// The view scale of macro mouse events.
#include "UI/App/shell/MacroViewScale.h"

#include <algorithm>
#include <cmath>

MacroViewFrame MacroViewScale(int width, int height, bool perspective, double frameAspect)
{
    MacroViewFrame frame{width, height, double(std::min(width, height))};
    // A frame aspect that is no ratio, or a client without area, keeps the plain scale.
    if (!perspective || width <= 0 || height <= 0 || !(frameAspect > 0) || !std::isfinite(frameAspect))
        return frame;
    const double a = frameAspect, r = double(width) / height;
    const double A = a > 1 ? a : 1, B = a > 1 ? 1 : 1 / a;
    const double P = a < r ? B * r : A, Q = a < r ? B : A / r;
    frame.scale = Q > P ? width / P : height / Q;
    return frame;
}

MacroPoint MacroFromClient(const MacroViewFrame& frame, int x, int y)
{
    const double s = frame.scale > 0 ? frame.scale : 1;
    return {(x - frame.width / 2.0) / s, (y - frame.height / 2.0) / s};
}

void MacroToClient(const MacroViewFrame& frame, const MacroPoint& point, int& x, int& y)
{
    const double cx = frame.scale * point.x + frame.width / 2.0 + 0.5, cy = frame.scale * point.y + frame.height / 2.0 + 0.5;
    // Coordinates far off any screen (a hand-written line) stop at the range of a pixel.
    x = std::isfinite(cx) ? int(std::clamp(cx, -32768.0, 32767.0)) : 0;
    y = std::isfinite(cy) ? int(std::clamp(cy, -32768.0, 32767.0)) : 0;
}
