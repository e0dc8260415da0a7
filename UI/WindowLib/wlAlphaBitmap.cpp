// Alpha bitmaps, the halftone palette and turned blits.
#include "UI/WindowLib/wlAlphaBitmap.h"

#include <climits>
#include <new>

#include "UI/WindowLib/calc/wlPixelCalc.h"

wlAlphaBitmap* wlAlphaBitmapCreate(int width, int height, const unsigned char* rgba) {
    // Beyond this the pixel count would not fit the arithmetic of the section.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 / height) return nullptr;
    auto* b = new (std::nothrow) wlAlphaBitmap{};
    if (!b) return nullptr;
    // A positive height makes the section bottom-up, and the four masks set the layout as alpha,
    // red, green and blue from the high byte down.
    BITMAPV5HEADER& h = b->header;
    h.bV5Size = sizeof h;
    h.bV5Width = width;
    h.bV5Height = height;
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_BITFIELDS;
    h.bV5RedMask = 0x00FF0000;
    h.bV5GreenMask = 0x0000FF00;
    h.bV5BlueMask = 0x000000FF;
    h.bV5AlphaMask = 0xFF000000;
    HDC screen = GetDC(nullptr);
    // The pixel memory belongs to the section and is reached through b->bits; deleting b->bitmap
    // frees it.
    b->bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                                 &b->bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!b->bitmap) {
        delete b;
        return nullptr;
    }
    // Without rgba the pixels stay as CreateDIBSection left them; with rgba, width * height pixels
    // are converted into the section.
    if (rgba) wlPremultiplyRgba(rgba, width * height, static_cast<uint32_t*>(b->bits));
    return b;
}

int wlAlphaBitmapFree(wlAlphaBitmap* b) {
    // A null bitmap answers 0, and a freed one answers 1.
    if (!b) return 0;
    DeleteObject(b->bitmap);
    delete b;
    return 1;
}

int wlAlphaBitmapDraw(HDC dc, int x, int y, const wlAlphaBitmap* b, int constantAlpha) {
    if (!b) return 0;
    HDC memory = CreateCompatibleDC(dc);
    // The old object is put back before DeleteDC, so the memory DC is deleted with its own object
    // selected and b->bitmap is left free.
    HGDIOBJ old = SelectObject(memory, b->bitmap);
    // AC_SRC_ALPHA makes AlphaBlend use each pixel's own alpha and expect colours already
    // premultiplied by it; constantAlpha scales the whole bitmap on top of that, with 255 leaving
    // it unchanged.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, BYTE(constantAlpha), AC_SRC_ALPHA};
    int w = b->header.bV5Width, h = b->header.bV5Height;
    // The answer is AlphaBlend's, nonzero on success.
    int result = AlphaBlend(dc, x, y, w, h, memory, 0, 0, w, h, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    return result;
}

int wlCreateHalftonePalette(HPALETTE* palette, HDC dc) {
    *palette = nullptr;
    // Devices without RC_PALETTE get 0 and a NULL palette, and nothing is built.
    if (!(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) return 0;
    // LOGPALETTE holds one entry, so 255 more follow it to give 256 contiguous PALETTEENTRY
    // records of four bytes each, filled as one table.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[255];
    } lp;
    // 0x300 is the version LOGPALETTE requires.
    lp.head.palVersion = 0x300;
    lp.head.palNumEntries = 256;
    wlHalftoneEntries(reinterpret_cast<unsigned char(*)[4]>(lp.head.palPalEntry));
    *palette = CreatePalette(&lp.head);
    return *palette != nullptr;
}

void wlRotateBlt(HDC target, int x, int y, float degrees, HDC source, int sourceX, int sourceY,
                 int width, int height) {
    // Wine's PlgBlt reports success for quarter turns but garbles them, so those are copied
    // pixel by pixel: at 270 degrees source (j, i) lands at (x + i, y - j), at 90 at (x - i, y +
    // j).
    if (degrees == 90 || degrees == 270) {
        // d = 1 at 270 degrees: source pixel (j = 3, i = 2) goes to (x + 2, y - 3); d = -1 at 90
        // sends it to (x - 2, y + 3).
        int d = degrees == 270 ? 1 : -1;
        for (int i = 0; i < height; i++)
            for (int j = 0; j < width; j++)
                SetPixel(target, x + d * i, y - d * j, GetPixel(source, sourceX + j, sourceY + i));
        return;
    }
    // Only exactly 90 and 270 take the loop above; any other angle, including -90 or 450, goes
    // through PlgBlt. PlgBlt reads the three points as the target positions of the source's
    // upper-left, upper-right and lower-left corners, and no mask is used.
    wlPoint corners[3];
    wlTurnedCorners(x, y, degrees, width, height, corners);
    POINT p[3] = {
        {corners[0].x, corners[0].y}, {corners[1].x, corners[1].y}, {corners[2].x, corners[2].y}};
    PlgBlt(target, p, source, sourceX, sourceY, width, height, nullptr, 0, 0);
}
