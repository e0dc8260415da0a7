// Edges, drag frames, dotted lines, scaled fonts, parent backgrounds and bitmap descriptions.
#include "UI/WindowLib/wlPaint.h"

#include "UI/WindowLib/calc/wlPixelCalc.h"

namespace {

// Owns the pattern brush that wlHalftoneBrush returns; the static there makes it once and deletes
// it at exit.
struct HalftoneBrush {
    HBRUSH brush = nullptr;
    HalftoneBrush() {
        // Each row of the 8x8 one-bit pattern takes a WORD because CreateBitmap expects its scan
        // lines aligned to 16 bits.
        static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
        brush = CreatePatternBrush(pattern);
        // Only the brush is kept, so the pattern bitmap is deleted as soon as the brush exists.
        DeleteObject(pattern);
    }
    ~HalftoneBrush() { DeleteObject(brush); }
};

// The top-left part: the left column drawn upward, then the top row.
void TopLeft(HDC dc, const RECT& r, COLORREF colour) {
    // LineTo leaves out its end point, so the column stops just below r.top and the row covers
    // r.left to r.right - 2. With BottomRight, a 4x4 rectangle gets each of its 12 border pixels
    // exactly once.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The bottom-right part: the right column, then the bottom row.
void BottomRight(HDC dc, const RECT& r, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    // Starts at the top-right pixel that TopLeft leaves out and ends at x = r.left - 1, so the
    // bottom row reaches r.left as well.
    MoveToEx(dc, r.right - 1, r.top, nullptr);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left - 1, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Draws two nested one-pixel edges: the outer pair on r, the inner pair one pixel further in. r
// itself is not changed.
void TwoEdges(HDC dc, RECT* r, COLORREF outerTL, COLORREF innerTL, COLORREF innerBR,
              COLORREF outerBR) {
    TopLeft(dc, *r, outerTL);
    BottomRight(dc, *r, outerBR);
    RECT inner = {r->left + 1, r->top + 1, r->right - 1, r->bottom - 1};
    TopLeft(dc, inner, innerTL);
    BottomRight(dc, inner, innerBR);
}

// The frame of r with thickness t, as a region (the inner rectangle cut out).
HRGN FrameRegion(const RECT& r, const SIZE& t) {
    HRGN outer = CreateRectRgnIndirect(&r);
    // Example: r {0,0,100,50} with t {4,4} leaves the hole {4,4,96,46}.
    RECT in = {r.left + t.cx, r.top + t.cy, r.right - t.cx, r.bottom - t.cy};
    // When the thickness meets or passes the middle, the hole becomes empty and the XOR then
    // leaves the whole of r.
    IntersectRect(&in, &in, &r);
    HRGN inner = CreateRectRgnIndirect(&in);
    CombineRgn(outer, outer, inner, RGN_XOR);
    DeleteObject(inner);
    return outer;
}

// With a monochrome pattern brush, one bit value takes the DC's text colour (here a mid grey) and
// the other takes its background colour. The DC's text colour and brush are put back afterwards.
void DottedLine(HDC dc, int x, int y, int width, int height) {
    COLORREF text = SetTextColor(dc, 0x808080);
    HGDIOBJ brush = SelectObject(dc, wlHalftoneBrush());
    PatBlt(dc, x, y, width, height, PATCOPY);
    SelectObject(dc, brush);
    SetTextColor(dc, text);
}

}  // namespace

HBRUSH wlHalftoneBrush() {
    static HalftoneBrush halftone;
    return halftone.brush;
}

void wlDrawEdge(HDC dc, RECT* r, unsigned type) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), black = RGB(0, 0, 0);
    switch (type) {
        // Type 0 outlines r in the face colour with a hollow brush, so the inside is not filled.
        case 0: {
            HPEN pen = CreatePen(PS_SOLID, 1, face);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, r->left, r->top, r->right, r->bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            InflateRect(r, -1, -1);
            break;
        }
        case 1:
        case 2:
            // Type 1 puts the shadow at the top-left (sunken); type 2 puts the highlight there
            // (raised).
            TopLeft(dc, *r, type == 1 ? shadow : light);
            BottomRight(dc, *r, type == 1 ? light : shadow);
            InflateRect(r, -1, -1);
            break;
        case 3:
            TwoEdges(dc, r, light, face, shadow, black);
            InflateRect(r, -2, -2);
            break;
        case 4:
            TwoEdges(dc, r, black, shadow, face, light);
            // Type 4 moves r in by two at the top and left but by one at the right and bottom:
            // {0,0,10,10} becomes {2,2,9,9}.
            r->left += 2;
            r->top += 2;
            r->right -= 1;
            r->bottom -= 1;
            break;
        default:
            break;
    }
}

void wlInvertDragRect(HDC dc, const wlRect* rect, const SIZE* thickness) {
    // With no DC, the screen's DC is taken and released at the end, so the frame is drawn over all
    // windows.
    HDC target = dc ? dc : ::GetDC(nullptr);
    HGDIOBJ old = SelectObject(target, wlHalftoneBrush());
    // PATINVERT XORs the pattern in, so a second identical call restores the pixels; this is how a
    // drag frame is erased.
    if (thickness) {
        wlRect blocks[4];
        wlDragFrameBlocks(*rect, thickness->cx, thickness->cy, blocks);
        // A pixel covered by two blocks would be inverted twice and so left unchanged.
        for (const wlRect& b : blocks)
            PatBlt(target, b.left, b.top, b.Width(), b.Height(), PATINVERT);
    } else {
        PatBlt(target, rect->left, rect->top, rect->Width(), rect->Height(), PATINVERT);
    }
    SelectObject(target, old);
    if (!dc) ::ReleaseDC(nullptr, target);
}

void wlMoveDragRect(HDC dc, const RECT* rect, const SIZE* thickness, const wlRect* lastRect,
                    const SIZE* lastThickness) {
    HDC target = dc ? dc : ::GetDC(nullptr);
    HGDIOBJ old = SelectObject(target, wlHalftoneBrush());
    // rect and thickness must both be given; only lastRect may be empty.
    HRGN region = FrameRegion(*rect, *thickness);
    if (!lastRect->IsEmpty()) {
        HRGN last = FrameRegion(*wlAsRect(lastRect), *lastThickness);
        // This is the XOR of the old and new frames. Pixels in both stay as they are and pixels in
        // only one flip, so in one pass the old frame goes and the new one appears.
        CombineRgn(region, last, region, RGN_XOR);
        DeleteObject(last);
    }
    // The PatBlt covers the whole clip box, but the clip region limits the change to the combined
    // frame pixels.
    SelectClipRgn(target, region);
    RECT box;
    GetClipBox(target, &box);
    PatBlt(target, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    // Clipping is cleared so that later drawing on the DC is not confined to the frame.
    SelectClipRgn(target, nullptr);
    SelectObject(target, old);
    DeleteObject(region);
    if (!dc) ::ReleaseDC(nullptr, target);
}

void wlDrawDottedVLine(HDC dc, int x, int y1, int y2) {
    DottedLine(dc, x, y1, 1, y2 - y1);
}

void wlDrawDottedHLine(HDC dc, int x1, int x2, int y) {
    DottedLine(dc, x1, y, x2 - x1, 1);
}

HFONT wlCreateScaledFont(HFONT font, float factor, int weight) {
    HDC screen = ::GetDC(nullptr);
    HFONT source = font ? font : static_cast<HFONT>(GetCurrentObject(screen, OBJ_FONT));
    HGDIOBJ old = SelectObject(screen, source);
    TEXTMETRICW tm;
    // Height and weight come from the font's text metrics on the screen, not from its LOGFONT, so
    // a font described with height 0 still yields a real size.
    GetTextMetricsW(screen, &tm);
    SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    LOGFONTW given = {};
    GetObjectW(source, sizeof given, &given);
    // Only the face name, pitch and family are copied; italic, underline, charset and the rest
    // stay zero.
    LOGFONTW lf = {};
    lstrcpynW(lf.lfFaceName, given.lfFaceName, LF_FACESIZE);
    lf.lfPitchAndFamily = given.lfPitchAndFamily;
    // A positive lfHeight asks for the cell height, which matches tmHeight. Example: tmHeight 16
    // with factor 1.3 gives 20 (20.8 truncated); a factor of 0, a negative factor or 1 keeps 16.
    lf.lfHeight = factor > 0 && factor != 1 ? LONG(tm.tmHeight * factor) : tm.tmHeight;
    lf.lfWeight = weight ? weight : tm.tmWeight;
    return CreateFontIndirectW(&lf);
}

void wlPaintParentBackground(HWND child, HDC dc) {
    HWND parent = GetParent(child);
    if (!parent) return;
    RECT r;
    GetClientRect(child, &r);
    MapWindowPoints(child, parent, reinterpret_cast<POINT*>(&r), 2);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    // Shifts the DC's origin by the child's place in the parent, so the parent paints in its own
    // client coordinates. For a child at (30,20) in the parent, parent point (30,20) lands at the
    // child's (0,0).
    SetViewportOrgEx(dc, origin.x - r.left, origin.y - r.top, nullptr);
    // A transparent parent first gets its own parent's background painted, recursively, with each
    // level shifting the origin further. WM_ERASEBKGND then paints the parent over it.
    if (SendMessageW(parent, wlMsgTransparentBackground, 0, 0)) wlPaintParentBackground(parent, dc);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // The origin is restored so that the caller's later drawing is unaffected.
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

int wlIsWindowChainEnabled(HWND hwnd) {
    // Stops at the first disabled window found on the way up.
    for (; hwnd; hwnd = GetParent(hwnd))
        if (!IsWindowEnabled(hwnd)) return 0;
    return 1;
}

BITMAPINFO wlDibInfo(int width, int height, WORD bitCount) {
    BITMAPINFO info = {};
    // biSizeImage stays 0, which BI_RGB allows; no colour table follows the header.
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
