// Painting of the picture button: background (themed or the parent's), a bitmap with its
// transparent colour or an image-list image (embossed grey when disabled), the group mark and
// the text.
#include "UI/WindowLib/calc/wlControlCalc.h"
#include "UI/WindowLib/wlButtonInternal.h"
#include "UI/WindowLib/wlPaint.h"

#include <cstdint>

namespace {

// A top-down 32-bit buffer whose pixels can be read and written.
struct PixelBuffer {
    // The negative height makes the section top-down, so bits[y * w + x] is pixel (x, y) from the
    // top left, stored as 0x00RRGGBB; callers check Ok() before touching any pixel.
    PixelBuffer(HDC target, int width, int height) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof bi.bmiHeader, width, -height, 1, 32, BI_RGB};
        dc = CreateCompatibleDC(target);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    // The old object is selected back before the bitmap is deleted, because GDI does not delete a
    // bitmap that is still selected into a device context.
    ~PixelBuffer() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    bool Ok() const { return bits != nullptr; }
    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

void SetStretchMode(HDC dc) {
    SetStretchBltMode(dc, GetDeviceCaps(dc, BITSPIXEL) >= 24 ? HALFTONE : COLORONCOLOR);
}

// The background under the image: from all of g when stretching, else from g's top left.
void CopyBackground(HDC target, const RECT& g, bool stretch, PixelBuffer& buffer) {
    // The buffer starts as a copy of what is already painted where the image goes, so pixels the
    // image leaves alone show the button's background once the buffer is copied back.
    SetStretchMode(buffer.dc);
    if (stretch)
        StretchBlt(buffer.dc, 0, 0, buffer.w, buffer.h, target, g.left, g.top, g.right - g.left,
                   g.bottom - g.top, SRCCOPY);
    else
        BitBlt(buffer.dc, 0, 0, buffer.w, buffer.h, target, g.left, g.top, SRCCOPY);
}

void CopyToTarget(HDC target, const RECT& g, bool stretch, const PixelBuffer& buffer, DWORD rop) {
    SetStretchMode(target);
    // Without stretching only the buffer's own size goes to g's top left, so g's right and bottom
    // do not matter; NOTSRCCOPY puts the buffer back with its colours inverted.
    if (stretch)
        StretchBlt(target, g.left, g.top, g.right - g.left, g.bottom - g.top, buffer.dc, 0, 0,
                   buffer.w, buffer.h, rop);
    else
        BitBlt(target, g.left, g.top, buffer.w, buffer.h, buffer.dc, 0, 0, rop);
}

// The image's rectangle in r: all of r when stretching, else centred above the text.
RECT ImagePlace(const RECT& r, bool stretch, int w, int h, int textHeight) {
    RECT g = r;
    // Example: r = (0, 0, 100, 60), a 32 by 32 image and 16 pixels of text give left = (100 - 32)
    // / 2 = 34 and top = (60 - 32 - 16) / 2 = 6, so image and text are centred as one block.
    if (!stretch) {
        g.left = r.left + (r.right - r.left - w) / 2;
        g.top = r.top + (r.bottom - r.top - h - textHeight) / 2;
    }
    return g;
}

// Puts bitmap over the buffer with its transparent colour showing the buffer.
void PutTransparent(PixelBuffer& buffer, HBITMAP bitmap, COLORREF transparent) {
    // Only the buffer's w by h pixels are read, so a larger bitmap loses its right and bottom
    // parts; unreadable (CLR_INVALID) and transparent pixels keep the background, and the rest are
    // repacked from COLORREF's 0x00BBGGRR into 0x00RRGGBB.
    HDC src = CreateCompatibleDC(buffer.dc);
    HGDIOBJ old = SelectObject(src, bitmap);
    for (int y = 0; y < buffer.h; y++)
        for (int x = 0; x < buffer.w; x++) {
            COLORREF c = GetPixel(src, x, y);
            if (c != CLR_INVALID && c != transparent)
                buffer.bits[y * buffer.w + x] = uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }
    SelectObject(src, old);
    DeleteDC(src);
}

// The disabled look: the dark parts of the image as a grey shape with a white highlight one
// pixel below right, on the button face.
void Emboss(PixelBuffer& buffer) {
    // GdiFlush finishes the GDI drawing into the buffer (background copy, image-list draw) before
    // its pixels are read directly.
    GdiFlush();
    const int w = buffer.w, h = buffer.h;
    std::vector<bool> dark(size_t(w) * h);
    for (int i = 0; i < w * h; i++) {
        uint32_t p = buffer.bits[i];
        dark[i] = wlLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) < 128;
    }
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t facePixel = uint32_t(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face);
    for (int i = 0; i < w * h; i++) buffer.bits[i] = facePixel;
    // The mask was taken before the face fill; the loops stop one short of the last row and column
    // so each highlight stays inside the buffer.
    for (int y = 0; y + 1 < h; y++)
        for (int x = 0; x + 1 < w; x++)
            if (dark[y * w + x]) buffer.bits[(y + 1) * w + x + 1] = 0xFFFFFF;
    // Dark pixels are greyed last, covering highlights that fell on other dark pixels; ANDing the
    // face colour with 0x808080 keeps only each channel's top bit.
    for (int i = 0; i < w * h; i++)
        if (dark[i]) buffer.bits[i] &= 0x808080;
}

// The mark of a group of more than one member at the bottom right corner (r, b).
void DrawGroupMark(HDC dc, int r, int b) {
    // Row k of the white triangle runs from x = 9 - k to 9, one pixel at the top and ten at the
    // bottom, so its right angle is at (r, b); the five-row triangle sits inside it.
    for (int k = 0; k < 10; k++)
        for (int x = 9 - k; x < 10; x++) SetPixelV(dc, r - 9 + x, b - 9 + k, RGB(255, 255, 255));
    for (int k = 0; k < 5; k++)
        for (int x = 4 - k; x < 5; x++) SetPixelV(dc, r - 6 + x, b - 6 + k, 0x6A5046);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, pen);
    // LineTo leaves out its end point, so the shadow runs from (r - 9, b) to (r, b - 9) along the
    // white triangle's long side.
    MoveToEx(dc, r - 9, b, nullptr);
    LineTo(dc, r + 1, b - 10);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintBackground(HWND hwnd, const wlButtonRecord* rec, HDC dc, RECT& r) {
    // Themed: part 1 in state 5 when checked, 1 otherwise, with the parent's background first
    // under a partly transparent part; r is then moved by the extent-minus-content difference and
    // inset one pixel, and the caller lays out image and text in it.
    if (rec->theme) {
        const int state = rec->image.checked ? 5 : 1;
        if (IsThemeBackgroundPartiallyTransparent(rec->theme, 1, state))
            DrawThemeParentBackground(hwnd, dc, &r);
        DrawThemeBackground(rec->theme, dc, 1, state, &r, nullptr);
        RECT c, e;
        GetThemeBackgroundContentRect(rec->theme, dc, 1, state, &r, &c);
        GetThemeBackgroundExtent(rec->theme, dc, 1, state, &c, &e);
        r.left += e.left - c.left;
        r.top += e.top - c.top;
        r.right += e.right - c.right;
        r.bottom += e.bottom - c.bottom;
        InflateRect(&r, -1, -1);
        return;
    }
    wlPaintParentBackground(hwnd, dc);
    if (rec->image.checked) {
        wlDrawEdge(dc, &r, 1);
        r.left++;
        r.top++;
    }
}

}  // namespace

void wlPaintButton(HWND hwnd, const wlButtonRecord* rec, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    PaintBackground(hwnd, rec, dc, r);

    WCHAR titleText[80];
    int n = GetWindowTextW(hwnd, titleText, 80);
    const wlButtonTitle title = wlParseButtonTitle({reinterpret_cast<const char16_t*>(titleText), size_t(n)});
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    const int textHeight = title.text.empty() ? 0 : tm.tmHeight;
    const DWORD style = GetWindowLongW(hwnd, GWL_STYLE);
    const bool stretch = style & wlBtnStretch;
    const DWORD rop = (style & wlBtnInvertChecked) && rec->image.checked ? NOTSRCCOPY : SRCCOPY;

    HBITMAP bitmap = nullptr;
    if (!title.bitmapName.empty())
        bitmap = static_cast<HBITMAP>(
            LoadImageW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)),
                       reinterpret_cast<const WCHAR*>(title.bitmapName.c_str()), IMAGE_BITMAP, 0, 0, 0));
    // Only a bitmap loaded by name here is deleted at the end; a handle from the title stays with
    // whoever made it, and is used when the name fails to load.
    const bool ownBitmap = bitmap != nullptr;
    // A handle that is no bitmap draws no image.
    if (!bitmap && title.bitmapHandle && GetObjectType(reinterpret_cast<HGDIOBJ>(title.bitmapHandle)) == OBJ_BITMAP)
        bitmap = reinterpret_cast<HBITMAP>(title.bitmapHandle);

    RECT textRect = r;
    BITMAP info = {};
    int iw = 0, ih = 0;
    if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
        // A checked button cuts the bitmap's last column and row; a one-pixel bitmap then draws
        // nothing, yet the text still moves below where the image would be.
        const int bw = info.bmWidth - (rec->image.checked ? 1 : 0), bh = info.bmHeight - (rec->image.checked ? 1 : 0);
        const RECT g = ImagePlace(r, stretch, bw, bh, textHeight);
        if (bw > 0 && bh > 0) {
            PixelBuffer buffer(dc, bw, bh);
            if (buffer.Ok()) {
                CopyBackground(dc, g, stretch, buffer);
                PutTransparent(buffer, bitmap, rec->image.transparent);
                CopyToTarget(dc, g, stretch, buffer, rop);
            }
        }
        textRect = {r.left, g.top + bh, r.right, r.bottom};
    } else if (rec->image.imageList && title.image >= 0 &&
               ImageList_GetIconSize(rec->image.imageList, &iw, &ih) && iw > 0 && ih > 0) {
        const RECT g = ImagePlace(r, stretch, iw, ih, textHeight);
        PixelBuffer buffer(dc, iw, ih);
        if (buffer.Ok()) {
            CopyBackground(dc, g, stretch, buffer);
            ImageList_Draw(rec->image.imageList, title.image, buffer.dc, 0, 0, ILD_TRANSPARENT);
            if (style & WS_DISABLED) Emboss(buffer);
            CopyToTarget(dc, g, stretch, buffer, rop);
        }
        textRect = {r.left, g.top + ih, r.right, r.bottom};
        // wlButtonRecordOf gives NULL when the group head is no button, so only a head with two or
        // more members draws the mark.
        const wlButtonRecord* head = wlButtonRecordOf(rec->image.groupHead);
        if (head && head->members.size() > 1) DrawGroupMark(dc, r.right, r.bottom);
    }
    if (ownBitmap) DeleteObject(bitmap);

    if (!title.text.empty()) {
        int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, reinterpret_cast<const WCHAR*>(title.text.c_str()), int(title.text.size()),
                  &textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        SetBkMode(dc, oldMode);
    }
}
