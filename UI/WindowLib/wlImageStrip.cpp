// Image strips: the transparent mask and blacked-out image, drawn as AND then XOR, and the table
// of living strips by key.
#include "UI/WindowLib/wlImageStrip.h"

#include <map>

namespace {

// The table is built on first use, so a strip constructed during the static initialisation of
// another file still finds it.
std::map<uint32_t, wlImageStrip*>& Strips() {
    static std::map<uint32_t, wlImageStrip*> strips;
    return strips;
}
// Keys start at 1 and grow by one with each constructed strip; keys of destroyed strips are not
// handed out again.
uint32_t nextKey = 1;

}  // namespace

wlImageStrip::wlImageStrip() : key(nextKey++) {
    Strips()[key] = this;
}

// The strip leaves the table before its bitmaps go, so FromKey no longer returns a strip that is
// being destroyed.
wlImageStrip::~wlImageStrip() {
    Strips().erase(key);
    Free();
}

// find is used rather than the index operator, so looking up an unknown key adds no entry to the
// table.
wlImageStrip* wlImageStrip::FromKey(uint32_t key) {
    auto found = Strips().find(key);
    return found == Strips().end() ? nullptr : found->second;
}

void wlImageStrip::Free() {
    if (mask) DeleteObject(mask);
    if (image) DeleteObject(image);
    mask = image = nullptr;
}

int wlImageStrip::Create(HBITMAP source, int imageWidth, COLORREF transparentColor) {
    // Any bitmaps from an earlier Create are dropped first, so calling Create again replaces the
    // strip's images.
    Free();
    BITMAP info = {};
    if (!GetObjectW(source, sizeof info, &info)) return 0;
    HDC screen = GetDC(nullptr);
    HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
    SetMapMode(src, GetMapMode(screen));
    SetMapMode(dst, GetMapMode(screen));
    mask = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    image = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
    ReleaseDC(nullptr, screen);
    int ok = mask && image;
    if (ok) {
        HGDIOBJ oldSrc = SelectObject(src, source), oldDst = SelectObject(dst, mask);
        // The monochrome copy turns the background colour into 1, everything else into 0.
        SetBkColor(src, transparentColor);
        BitBlt(dst, 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
        // The image: the source with its transparent pixels ANDed to black.
        SelectObject(dst, image);
        BitBlt(dst, 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
        SelectObject(src, mask);
        // Mono to colour: the mask's 1 (transparent) becomes black, its 0 white.
        SetTextColor(dst, RGB(255, 255, 255));
        SetBkColor(dst, RGB(0, 0, 0));
        BitBlt(dst, 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCAND);
        // The original bitmaps go back before the DCs are deleted, so the source and the new
        // bitmaps are no longer selected into them.
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
    } else {
        Free();
    }
    DeleteDC(src);
    DeleteDC(dst);
    if (!ok) return 0;
    width = imageWidth;
    height = info.bmHeight;
    // A source 100 pixels wide cut at 16 gives 6 images, and its last 4 columns are never drawn.
    // An imageWidth of 0 leaves width 0, and Draw then draws nothing.
    count = imageWidth ? info.bmWidth / imageWidth : 0;
    transparent = transparentColor;
    return 1;
}

BOOL wlImageStrip::Draw(HDC dc, int x, int y, int index, HDC scratch) const {
    if (!width || !mask || !image) return FALSE;
    HDC mem = scratch ? scratch : CreateCompatibleDC(nullptr);
    SetMapMode(mem, GetMapMode(dc));
    // The mask is monochrome, so these colours decide the AND: its 1 bits (transparent) turn white
    // and keep the destination, and its 0 bits turn black and clear it. The XOR with the image,
    // which is black where transparent, then adds the picture only where it was cleared.
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255)), oldText = SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(mem, mask);
    // Image index starts at column index * width in both bitmaps; for example, index 3 of 16-pixel
    // images starts at x 48.
    BitBlt(dc, x, y, width, height, mem, index * width, 0, SRCAND);
    SelectObject(mem, image);
    BitBlt(dc, x, y, width, height, mem, index * width, 0, SRCINVERT);
    SelectObject(mem, old);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    if (!scratch) DeleteDC(mem);
    return TRUE;
}
