// Moving a rectangle onto the nearest monitor.
#include "UI/App/shell/kglMonitorFit.h"

#include <algorithm>

namespace {

// How far a point lies outside a rectangle: the larger of the two axis distances.
int Distance(const wlRect& m, int x, int y)
{
    const int dx = x < m.left ? m.left - x : x >= m.right ? x - m.right + 1 : 0;
    const int dy = y < m.top ? m.top - y : y >= m.bottom ? y - m.bottom + 1 : 0;
    return std::max(dx, dy);
}

}  // namespace

bool kglFitRectToMonitor(wlRect& r, const std::vector<wlRect>& monitors)
{
    if (monitors.empty())
        return false;
    const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
    const wlRect* target = &monitors[0];
    for (const wlRect& m : monitors)
        if (Distance(m, cx, cy) < Distance(*target, cx, cy))
            target = &m;
    const wlRect before = r;
    if (r.right > target->right)
        r.Offset(target->right - r.right, 0);
    if (r.bottom > target->bottom)
        r.Offset(0, target->bottom - r.bottom);
    if (r.left < target->left)
        r.Offset(target->left - r.left, 0);
    if (r.top < target->top)
        r.Offset(0, target->top - r.top);
    return !(r == before);
}
