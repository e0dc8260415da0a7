// Tab strip geometry.
#include "UI/WindowLib/calc/wlTabsCalc.h"

#include <vector>

int wlTabsLength(int t, const int* widths, size_t count) {
    int h = t / 2, length = h;
    for (size_t i = 0; i < count; i++) length += widths[i] + 32 + h;
    return length;
}

void wlTabsSpans(int t, const int* widths, size_t count, wlRect* spans) {
    int h = t / 2, x = 0;
    for (size_t i = 0; i < count; i++) {
        int w = widths[i] + 32;
        spans[i] = wlRect(x, 0, x + 2 * h + w, t - 2);
        x += h + w;
    }
}

int wlTabsHit(int side, int t, const int* widths, size_t count, int selected, int x, int y) {
    // Back from the window to the bitmap: along the strip from its start, across from the tabs'
    // tops. Bottom and right strips are the top and left ones mirrored.
    // The left strip's bitmap runs upward from the bottom row, one pixel past its length.
    int along = side == wlTabsTop || side == wlTabsBottom ? x : side == wlTabsLeft ? y - 1 : y;
    int across = side == wlTabsTop      ? y - wlTabsInset
                 : side == wlTabsBottom ? t - 1 - y - wlTabsInset
                 : side == wlTabsLeft   ? x - wlTabsInset
                                        : t - 1 - x - wlTabsInset;
    std::vector<wlRect> spans(count);
    wlTabsSpans(t, widths, count, spans.data());
    if (selected >= 0 && size_t(selected) < count && spans[selected].Contains(along, across))
        return selected;
    for (size_t i = count; i-- > 0;)
        if (spans[i].Contains(along, across)) return int(i);
    return -1;
}
