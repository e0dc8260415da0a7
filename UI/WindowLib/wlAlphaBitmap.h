// Bitmaps with per-pixel alpha blended onto any DC, the halftone palette of palette displays,
// and a blit that turns a rectangle by an angle.
#pragma once

#include "UI/WindowLib/wlWin32.h"

struct wlAlphaBitmap {
    BITMAPV5HEADER header;  // 32 bits, bottom-up, BI_BITFIELDS with an alpha mask
    void* bits;             // blue, green, red, alpha per pixel, colours premultiplied
    HBITMAP bitmap;         // owned
};

// A width x height bitmap, filled from RGBA bytes (row after row; the first row becomes the
// bottom row) when rgba is given. NULL when it cannot be made.
wlAlphaBitmap* wlAlphaBitmapCreate(int width, int height, const unsigned char* rgba);
int wlAlphaBitmapFree(wlAlphaBitmap* bitmap);
// Blends the whole bitmap at (x, y) at constantAlpha (0-255) of its own opacity.
int wlAlphaBitmapDraw(HDC dc, int x, int y, const wlAlphaBitmap* bitmap, int constantAlpha);

// A 256-colour halftone palette for a palette display (answers 1); 0 and NULL otherwise.
int wlCreateHalftonePalette(HPALETTE* palette, HDC dc);

// Copies the source rectangle into target turned by degrees about (x, y).
void wlRotateBlt(HDC target, int x, int y, float degrees, HDC source, int sourceX, int sourceY,
                 int width, int height);
