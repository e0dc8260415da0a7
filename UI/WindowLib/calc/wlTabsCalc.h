// Geometry of the tab strip: tab widths and positions along the strip, its length, and which
// tab lies under a point of the window on each of the four sides.
#pragma once

#include "UI/WindowLib/calc/wlGeometry.h"

#include <cstddef>

enum { wlTabsTop = 0, wlTabsBottom = 1, wlTabsLeft = 2, wlTabsRight = 3 };

// A tab's picture is laid in a strip-long bitmap, tabs pointing up, bases on its bottom row; the
// window shows it shifted this far across the strip.
const int wlTabsInset = 6;

// The length all tabs need, each textWidth + 32 wide with slanted ends of t / 2: every tab
// takes its width and one slant, plus one slant at the end.
int wlTabsLength(int thickness, const int* textWidths, size_t count);
// Tab i's span along the strip from its start, slants included, in tab order: neighbours overlap
// by one slant.
void wlTabsSpans(int thickness, const int* textWidths, size_t count, wlRect* spans);
// The tab drawn at the window point (x, y) of a strip of the given side and thickness: the
// selected tab first (drawn last, over its neighbours), then later tabs over earlier ones. -1
// for none.
int wlTabsHit(int side, int thickness, const int* textWidths, size_t count, int selected, int x,
              int y);
