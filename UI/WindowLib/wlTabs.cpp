// The tab strip: fonts and measures, painting on all four sides, and selection by click.
#include "UI/WindowLib/wlTabs.h"

#include "UI/WindowLib/wlAlphaBitmap.h"

namespace {

// The grey behind the tabs, used for the class brush, the client fill and the tab bitmap.
const COLORREF kBackground = 0xA0A0A0;

void Polyline(HDC dc, COLORREF colour, const POINT* points, int n) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    ::Polyline(dc, points, n);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillPolygon(HDC dc, COLORREF colour, const POINT* points, int n) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The null pen leaves out the outline; DrawTab draws it afterwards in black.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, points, n);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

// One tab at bitmap x, w wide between its slants of h, base on row H. The selected tab stands
// two pixels higher and lighter, over its neighbours.
void DrawTab(HDC dc, int x, int w, int h, int H, bool chosen, HFONT font, const kglString& text) {
    // Example with x 0, w 50, h 11, H 20: the chosen tab's top runs from 11 to 61 on row 0, and an
    // unchosen one's from 10 to 62 on row 2. Both slant down to 0 and 72 on row H.
    int top = chosen ? 0 : 2;
    int rise = chosen ? h : h - 1;
    int widen = chosen ? 0 : 1;
    POINT shape[4] = {{x, H}, {x + rise, top}, {x + h + w + widen, top}, {x + 2 * h + w, H}};
    FillPolygon(dc, chosen ? 0xE0E0E0 : 0xC0C0C0, shape, 4);
    // Polyline does not close the shape, so the base along row H stays open.
    Polyline(dc, 0x000000, shape, 4);
    // The white highlight runs along the top and down the right slant, starting and ending one
    // pixel inside the chosen tab's corners.
    POINT light[3] = {{x + h + (chosen ? 1 : 0), top},
                      {x + h + w - (chosen ? 1 : 0), top},
                      {x + 2 * h + w - 1, H}};
    Polyline(dc, 0xFFFFFF, light, 3);
    HGDIOBJ old = SelectObject(dc, font);
    auto* chars = reinterpret_cast<const WCHAR*>(text.GetBuffer());
    // Text begins 16 pixels past the left slant, which is half of the 32 pixels OnPaint adds to
    // each text width.
    TextOutW(dc, x + h + 16, chosen ? 1 : 2, chars ? chars : L"", int(text.GetLength()));
    SelectObject(dc, old);
}

}  // namespace

wlWndTabs::~wlWndTabs() {
    DeleteFonts();
}

UINT wlWndTabs::GetClassStyle() {
    return CS_VREDRAW | CS_HREDRAW;
}
HICON wlWndTabs::GetClassIcon() {
    return nullptr;
}
INT_PTR wlWndTabs::GetClassBrush() {
    // Made once and shared by every window of the class.
    static HBRUSH brush = CreateSolidBrush(kBackground);
    return reinterpret_cast<INT_PTR>(brush);
}
const WCHAR* wlWndTabs::GetClassName() {
    return L"wlTabs";
}
DWORD wlWndTabs::GetStyle() {
    return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

void wlWndTabs::Invalidate() {
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void wlWndTabs::DeleteFonts() {
    // Both fonts are released here and rebuilt lazily by MakeFonts; SetSide and SetFont both come
    // through here.
    if (font) DeleteObject(font);
    if (boldFont) DeleteObject(boldFont);
    font = boldFont = nullptr;
}

void wlWndTabs::SetSide(int s) {
    side = s;
    DeleteFonts();
    Invalidate();
}

void wlWndTabs::AddTab(const kglString& text) {
    wlTabs_Item item;
    item.text = text;
    tabs.Append(item);
    Invalidate();
}

void wlWndTabs::Select(int index) {
    selected = index;
    Invalidate();
}

void wlWndTabs::SetFont(const WCHAR* face, int height, int pitchAndFamily) {
    DeleteFonts();
    fontDescription = {};
    // A height of 0 falls back to 14 and a null face to "MS Sans Serif". No font is made until
    // MakeFonts runs.
    fontDescription.lfHeight = height ? height : 14;
    fontDescription.lfPitchAndFamily = BYTE(pitchAndFamily);
    lstrcpynW(fontDescription.lfFaceName, face ? face : L"MS Sans Serif", LF_FACESIZE);
    Invalidate();
}

// Makes both fonts on first need. A description that was never set is first filled with SetFont's
// defaults.
void wlWndTabs::MakeFonts() {
    if (font) return;
    if (fontDescription.lfHeight == 0) SetFont(nullptr, 0, 0);
    font = CreateFontIndirectW(&fontDescription);
    LOGFONTW bold = fontDescription;
    bold.lfWeight = FW_BOLD;
    boldFont = CreateFontIndirectW(&bold);
    HDC dc = ::GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    // The metrics come from the regular font and decide the strip's thickness.
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ::ReleaseDC(window, dc);
}

int wlWndTabs::GetThickness() {
    MakeFonts();
    // Example: a tmHeight of 13 gives a thickness of 22.
    return metrics.tmHeight + 9;
}

kglFastMesh<int> wlWndTabs::TextWidths() {
    MakeFonts();
    kglFastMesh<int> widths;
    HDC dc = ::GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    for (uint32_t i = 0; i < tabs.GetCount(); i++) {
        // The selected tab is measured in bold, as it is drawn. An empty text measures 0.
        SelectObject(dc, int(i) == selected ? boldFont : font);
        SIZE size = {};
        const kglString& text = tabs[i].text;
        if (text.GetLength())
            GetTextExtentPoint32W(dc, reinterpret_cast<const WCHAR*>(text.GetBuffer()),
                                  int(text.GetLength()), &size);
        widths.Append(int(size.cx));
    }
    // old is the DC's font from before the first SelectObject, so the DC gets its own font back.
    SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return widths;
}

int wlWndTabs::GetLength() {
    kglFastMesh<int> widths = TextWidths();
    return wlTabsLength(GetThickness(), widths.GetItems(), widths.GetCount());
}

void wlWndTabs::OnPaint(HDC target, const RECT*) {
    kglFastMesh<int> widths = TextWidths();
    const uint32_t n = widths.GetCount();
    // Example: t 22 gives h 11 for each slant and a bitmap 20 rows high.
    const int t = GetThickness(), h = t / 2, H = t - 2;
    const int L = wlTabsLength(t, widths.GetItems(), n);
    // tabRects keeps the spans of the last paint, one per tab.
    tabRects.SetCount(n, 1);
    wlTabsSpans(t, widths.GetItems(), n, tabRects.GetItems());

    RECT client;
    GetClientRect(window, &client);
    HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(target, &client, background);

    // The tabs lie along a bitmap, pointing up; the left strip's run from its right end so that
    // the turn puts the first one at the top.
    HDC dc = CreateCompatibleDC(target);
    // The bitmap is at least 1x1, so it exists even when there are no tabs.
    HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(L, 1), std::max(H, 1));
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all = {0, 0, L, H};
    FillRect(dc, &all, background);
    DeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    // Example of the mirrored placement: with L 200, a span from 0 to 60 on the left strip starts
    // at bitmap x 140.
    auto bitmapX = [&](uint32_t i) {
        const wlRect& span = tabRects[i];
        return side == wlTabsLeft ? L - span.right : span.left;
    };
    // Unselected tabs are drawn first and the selected one last, so it overlaps its neighbours.
    for (uint32_t i = 0; i < n; i++)
        if (int(i) != selected)
            DrawTab(dc, bitmapX(i), widths[i] + 32, h, H, false, font, tabs[i].text);
    if (selected >= 0 && uint32_t(selected) < n)
        DrawTab(dc, bitmapX(selected), widths[selected] + 32, h, H, true, boldFont,
                tabs[selected].text);

    switch (side) {
        case wlTabsLeft:
            // The left and right strips turn the bitmap by 270 and 90 degrees through wlRotateBlt.
            wlRotateBlt(target, wlTabsInset, L, 270, dc, 0, 0, L, H);
            break;
        case wlTabsRight:
            wlRotateBlt(target, t - 1 - wlTabsInset, 0, 90, dc, 0, 0, L, H);
            break;
        case wlTabsBottom:
            // The bottom strip copies the rows one at a time in reverse order, mirroring the
            // bitmap so the tabs point down. Row 0 lands at y t - 1 - wlTabsInset.
            for (int row = 0; row < H; row++)
                BitBlt(target, 0, t - 1 - wlTabsInset - row, L, 1, dc, 0, row, SRCCOPY);
            break;
        default:
            BitBlt(target, 0, wlTabsInset, L, H, dc, 0, 0, SRCCOPY);
            break;
    }
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);

    const int W = client.right, B = client.bottom;
    // Draws a sunken border: grey then black along the top and left, white then light grey along
    // the bottom, and white down the right. Each polyline leaves out its last point.
    POINT dark[3] = {{1, B}, {1, 1}, {W, 1}};
    Polyline(target, 0x000000, dark, 3);
    POINT grey[3] = {{0, B}, {0, 0}, {W, 0}};
    Polyline(target, 0x808080, grey, 3);
    POINT light[2] = {{1, B - 2}, {W, B - 2}};
    Polyline(target, 0xC0C0C0, light, 2);
    POINT white[3] = {{0, B - 1}, {W - 1, B - 1}, {W - 1, 0}};
    Polyline(target, 0xFFFFFF, white, 3);
}

LRESULT wlWndTabs::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_LBUTTONDOWN) return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    wlPoint p;
    wlPointFromLParam(lParam, &p);
    kglFastMesh<int> widths = TextWidths();
    // Hit testing uses the side, the selected tab (whose shape stands over its neighbours) and the
    // same widths that painting uses.
    int hit = wlTabsHit(side, GetThickness(), widths.GetItems(), widths.GetCount(), selected, p.x,
                        p.y);
    if (hit < 0) return 0;
    bool changed = hit != selected;
    selected = hit;
    // Any hit repaints at once. The owner hears of it only when the selection changed, with
    // wlTabsSelected in the high word.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    if (changed) {
        HWND owner = GetOwner();
        // With no owner, the parent gets the notification.
        if (!owner) owner = GetParent(hwnd);
        LONG_PTR id = GetWindowLongPtrW(hwnd, GWLP_ID);
        SendMessageW(owner, WM_COMMAND, WPARAM((wlTabsSelected << 16) | (id & 0xFFFF)),
                     reinterpret_cast<LPARAM>(hwnd));
    }
    return 0;
}
