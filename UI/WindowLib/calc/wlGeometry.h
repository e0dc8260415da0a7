// Rectangles and points of the window library: wlRect is laid out like a Win32 RECT so that it
// can be handed to the system wherever a RECT is expected.
#pragma once

#include <cstdint>

struct wlRect {
    int left, top, right, bottom;

    wlRect() = default;
    wlRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    void Inflate(int dx, int dy);
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool IsEmpty() const { return !(left < right && top < bottom); }
    void Normalize();
    // True when a corner of either rectangle lies inside the other.
    bool Intersects(const wlRect& other) const;
    bool operator==(const wlRect& o) const = default;
};

struct wlPoint {
    int x, y;
    bool operator==(const wlPoint& o) const = default;
};

// The client point of a mouse message: both words sign-extended, so points left of or above the
// window come out negative.
void wlPointFromLParam(intptr_t lParam, wlPoint* point);
