// Rectangle and point operations.
#include "UI/WindowLib/calc/wlGeometry.h"

#include <utility>

// Moves each side outward, so the width grows by 2 * dx; negative amounts shrink the rectangle.
void wlRect::Inflate(int dx, int dy) {
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
}

void wlRect::Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

// Each axis is put in order on its own.
void wlRect::Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

static bool HasCornerIn(const wlRect& a, const wlRect& b) {
    return b.Contains(a.left, a.top) || b.Contains(a.right, a.top) ||
           b.Contains(a.left, a.bottom) || b.Contains(a.right, a.bottom);
}

bool wlRect::Intersects(const wlRect& other) const {
    return HasCornerIn(*this, other) || HasCornerIn(other, *this);
}

void wlPointFromLParam(intptr_t lParam, wlPoint* point) {
    // Each word is cast through uint16_t and then int16_t, so a low word of 0xFFFF reads as x =
    // -1.
    point->x = int16_t(uint16_t(lParam & 0xFFFF));
    point->y = int16_t(uint16_t((lParam >> 16) & 0xFFFF));
}
