// wlImageStrip: a row of equal-size images cut from one bitmap and drawn with a transparent
// colour. List box items name a strip by its key, never by its address: a key that names no
// living strip draws nothing.
#pragma once

#include "UI/WindowLib/wlWin32.h"

#include <cstdint>

class wlImageStrip {
public:
    wlImageStrip();
    ~wlImageStrip();
    wlImageStrip(const wlImageStrip&) = delete;
    wlImageStrip& operator=(const wlImageStrip&) = delete;

    // Builds the mask and the image from source (which stays the caller's); 0 and no bitmaps
    // when one cannot be made.
    int Create(HBITMAP source, int imageWidth, COLORREF transparent);
    // Draws image index at (x, y) leaving the transparent pixels untouched; a scratch DC is used
    // when given, else one is made for the call. 0 when there is nothing to draw.
    BOOL Draw(HDC dc, int x, int y, int index, HDC scratch) const;
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetCount() const { return count; }
    // The number item strings write as "~key/index~".
    uint32_t GetKey() const { return key; }
    // The living strip of a key, or NULL.
    static wlImageStrip* FromKey(uint32_t key);

private:
    void Free();

    int count = 0, width = 0, height = 0;
    COLORREF transparent = 0xFF00FF;
    HBITMAP mask = nullptr, image = nullptr;
    uint32_t key;
};
