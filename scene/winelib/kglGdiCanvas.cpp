// The page canvas over GDI: each operation is its GDI namesake on the context.
#include "scene/winelib/kglGdiCanvas.h"

#include <vector>

// The casts below rely on these: kglLogFont is reinterpreted as LOGFONTW, and char16_t text is
// passed as WCHAR text, so the sizes must match.
static_assert(sizeof(kglLogFont) == sizeof(LOGFONTW));
static_assert(sizeof(WCHAR) == sizeof(char16_t));

namespace {

// These casts only relabel pointers and handles; nothing is converted or copied.
const WCHAR* Wide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }
HGDIOBJ Object(kglGdiObject object) { return reinterpret_cast<HGDIOBJ>(object); }
kglGdiObject Handle(HGDIOBJ object) { return reinterpret_cast<kglGdiObject>(object); }

}  // namespace

// Passing nullptr means the previous current position is not reported.
int kglGdiCanvas::MoveTo(int x, int y) { return MoveToEx(dc, x, y, nullptr); }
int kglGdiCanvas::LineTo(int x, int y) { return ::LineTo(dc, x, y); }

kglGdiObject kglGdiCanvas::CreatePen(int width, uint32_t colour)
{
    // The pen style is always solid; only width and colour vary.
    return Handle(::CreatePen(PS_SOLID, width, COLORREF(colour)));
}

kglGdiObject kglGdiCanvas::CreateSolidBrush(uint32_t colour) { return Handle(::CreateSolidBrush(COLORREF(colour))); }

kglGdiObject kglGdiCanvas::CreateFontIndirect(const kglLogFont& font)
{
    return Handle(CreateFontIndirectW(reinterpret_cast<const LOGFONTW*>(&font)));
}

// Returns the object previously selected into the context, so the caller can select it back.
kglGdiObject kglGdiCanvas::SelectObject(kglGdiObject object) { return Handle(::SelectObject(dc, Object(object))); }
int kglGdiCanvas::DeleteObject(kglGdiObject object) { return ::DeleteObject(Object(object)); }

int kglGdiCanvas::Polygon(const int* points, int n)
{
    // The points hold n x,y pairs; a count below 1 gives an empty vector.
    std::vector<POINT> corners(size_t(n > 0 ? n : 0));
    // For example, n = 3 with points {0,0, 10,0, 5,8} gives corners (0,0), (10,0) and (5,8).
    for (int i = 0; i < n; i++)
        corners[size_t(i)] = {points[2 * i], points[2 * i + 1]};
    return ::Polygon(dc, corners.data(), n);
}

int kglGdiCanvas::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return ::Arc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

int kglGdiCanvas::AngleArc(int x, int y, unsigned radius, float startDeg, float sweepDeg)
{
    return ::AngleArc(dc, x, y, radius, startDeg, sweepDeg);
}

int kglGdiCanvas::SetArcDirection(int direction) { return ::SetArcDirection(dc, direction); }
int kglGdiCanvas::GetArcDirection() { return ::GetArcDirection(dc); }
uint32_t kglGdiCanvas::SetTextAlign(uint32_t align) { return ::SetTextAlign(dc, align); }
int kglGdiCanvas::SetBkMode(int mode) { return ::SetBkMode(dc, mode); }

int kglGdiCanvas::TextOut(int x, int y, const char16_t* text, int length)
{
    return TextOutW(dc, x, y, Wide(text), length);
}

int kglGdiCanvas::GetTextExtentPoint32(const char16_t* text, int length, int* width, int* height)
{
    SIZE size{};
    // On failure this returns 0 and leaves width and height untouched.
    if (!GetTextExtentPoint32W(dc, Wide(text), length, &size))
        return 0;
    *width = size.cx;
    *height = size.cy;
    // Width and height come from the extent GDI measured with the font currently selected into the
    // context.
    return 1;
}

int kglGdiCanvas::GetDeviceCaps(int index) { return ::GetDeviceCaps(dc, index); }
