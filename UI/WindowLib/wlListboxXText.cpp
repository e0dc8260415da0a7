// "wlListboxXText": a list box whose items mix text with images of image strips ("~key/index~"),
// an owner-drawn system list box inside a window that draws its sunken border.
#include "UI/WindowLib/calc/wlControlCalc.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlImageStrip.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Slot 0 of the window's extra bytes holds the inner list box, stored on WM_CREATE. The class is
// registered with room for one LONG_PTR.
HWND Inner(HWND hwnd) {
    return reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, 0));
}

// The item's text in the buffer all list boxes share, read at its own length.
std::u16string_view ItemText(HWND list, int index) {
    // The buffer grows to the longest item read so far. A returned view stays valid only until the
    // next ItemText call, so callers use it at once.
    static std::vector<WCHAR> buffer;
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    // A bad index gives LB_ERR, and the item then reads as empty text.
    if (length == LB_ERR || length < 0) return {};
    // One more than the length, for the terminating null that LB_GETTEXT writes.
    buffer.resize(size_t(length) + 1);
    LRESULT got = SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    if (got == LB_ERR || got < 0) return {};
    // The view is cut to the shorter of the two lengths, so it never reaches past the part of the
    // buffer that was sized.
    return {reinterpret_cast<const char16_t*>(buffer.data()), size_t(std::min(got, length))};
}

// Draws the two segments a to b to c in a system colour. The pen is made and deleted on each call.
void Line(HDC dc, int color, POINT a, POINT b, POINT c) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    LineTo(dc, c.x, c.y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintBorder(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
    // Four L-shaped lines, two pixels thick on each side: shadow and frame colours along the top
    // and left, face and highlight colours along the bottom and right. The 2-pixel inset given to
    // the inner list in WM_SIZE leaves exactly this border showing.
    Line(dc, COLOR_BTNSHADOW, {l, b - 2}, {l, t}, {rr - 1, t});
    Line(dc, COLOR_WINDOWFRAME, {l + 1, b - 3}, {l + 1, t + 1}, {rr - 2, t + 1});
    Line(dc, COLOR_BTNFACE, {rr - 2, t + 1}, {rr - 2, b - 2}, {l + 1, b - 2});
    Line(dc, COLOR_BTNHIGHLIGHT, {rr - 1, t}, {rr - 1, b - 1}, {l - 1, b - 1});
    EndPaint(hwnd, &ps);
}

// Measures the font the list box reports, with the DC's own font put back afterwards.
int FontHeight(HWND list, HDC dc) {
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    return tm.tmHeight;
}

// The item height is the larger of the font height and the tallest strip the item names, plus 2.
// For example, a 13-pixel font and a 16-pixel strip give 18. Keys that name no living strip add
// nothing.
void Measure(HWND list, MEASUREITEMSTRUCT* mi) {
    HDC dc = GetDC(list);
    int height = FontHeight(list, dc);
    ReleaseDC(list, dc);
    for (const wlMarkupRun& run : wlParseMarkup(ItemText(list, int(mi->itemID))))
        if (run.image)
            if (const wlImageStrip* strip = wlImageStrip::FromKey(run.strip))
                height = std::max(height, strip->GetHeight());
    mi->itemHeight = UINT(height + 2);
}

// x starts at 1 and advances by each run's width. Text is centred in itemHeight - 2: an 18-pixel
// item with a 13-pixel font puts text at y (16 - 13) / 2 + 1 = 2, and images at y 1. A run whose
// strip is gone draws nothing and takes no room. All images of the item share one scratch DC.
void DrawRuns(HWND list, HDC dc, int itemHeight, std::u16string_view text) {
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    const int h = itemHeight - 2;
    int x = 1;
    HDC scratch = CreateCompatibleDC(dc);
    for (const wlMarkupRun& run : wlParseMarkup(text)) {
        if (!run.image) {
            LONG extent = TabbedTextOutW(dc, x, (h - tm.tmHeight) / 2 + 1,
                                         reinterpret_cast<const WCHAR*>(text.data()) + run.start,
                                         run.length, 0, nullptr, 0);
            x += LOWORD(extent);
        } else if (const wlImageStrip* strip = wlImageStrip::FromKey(run.strip)) {
            strip->Draw(dc, x, 1, run.index, scratch);
            x += strip->GetWidth();
        }
    }
    DeleteDC(scratch);
}

// The item is drawn into a bitmap of its own size and copied in one blit. An empty rectangle draws
// nothing.
void Draw(HWND list, const DRAWITEMSTRUCT* di) {
    const RECT& target = di->rcItem;
    const int w = target.right - target.left, h = target.bottom - target.top;
    if (w <= 0 || h <= 0) return;
    HDC dc = CreateCompatibleDC(di->hDC);
    SetMapMode(dc, GetMapMode(di->hDC));
    HBITMAP bitmap = CreateCompatibleBitmap(di->hDC, w, h);
    // The font is saved because DrawRuns selects the list's font into dc; it is put back before
    // the DC is deleted.
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap), oldFont = GetCurrentObject(dc, OBJ_FONT);
    RECT all = {0, 0, w, h};
    const bool selected = di->itemState & ODS_SELECTED;
    FillRect(dc, &all, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (selected) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    // An itemID of -1 (an empty list) gets only the background and, when focused, the focus
    // rectangle.
    if (int(di->itemID) != -1) DrawRuns(list, dc, h, ItemText(list, int(di->itemID)));
    // The focus rectangle is drawn only on the item that holds the caret.
    if ((di->itemState & ODS_FOCUS) &&
        SendMessageW(list, LB_GETCARETINDEX, 0, 0) == LRESULT(int(di->itemID)))
        DrawFocusRect(dc, &all);
    BitBlt(di->hDC, target.left, target.top, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Messages in these ranges, and the font messages, are passed to the inner list box, so callers
// can address this window as if it were the list.
bool IsListMessage(UINT msg) {
    return msg == WM_SETFONT || msg == WM_GETFONT || (msg >= 0x180 && msg <= 0x1A2) ||
           (msg >= 0x1A5 && msg <= 0x1A7);
}

LRESULT CALLBACK ListboxXTextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The inner list takes the creation style without its border, made variable-height
        // owner-draw and keeping its strings so that Measure and Draw can read item text.
        // Returning -1 fails this window's creation when the list cannot be made.
        HWND list = CreateWindowExW(0, L"listbox", L"",
                                    (cs->style & ~WS_BORDER) | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
                                    0, 0, 0, 0, hwnd, nullptr, cs->hInstance, nullptr);
        if (!list) return -1;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(list));
        // The inner list box scrolls; this window draws its own border.
        SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & 0xFF4FFFFF);
        // SWP_FRAMECHANGED makes the style change take effect on the window frame.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        MoveWindow(Inner(hwnd), 2, 2, LOWORD(lParam) - 4, HIWORD(lParam) - 4, TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(Inner(hwnd));
        return 0;
    case WM_PAINT:
        PaintBorder(hwnd);
        return 0;
    // The inner list sends its measure and draw requests to its parent, which is this window.
    case WM_MEASUREITEM:
        Measure(Inner(hwnd), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return 1;
    case WM_DRAWITEM:
        Draw(Inner(hwnd), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    case WM_COMMAND:
        // Only the list's notifications from LBN_SELCHANGE to LBN_KILLFOCUS go on to this window's
        // parent. wParam and lParam are passed unchanged, so lParam carries the inner list's
        // handle.
        if (reinterpret_cast<HWND>(lParam) == Inner(hwnd) && HIWORD(wParam) >= LBN_SELCHANGE &&
            HIWORD(wParam) <= LBN_KILLFOCUS)
            SendMessageW(GetParent(hwnd), WM_COMMAND, wParam, lParam);
        return 0;
    default:
        if (IsListMessage(msg)) return SendMessageW(Inner(hwnd), msg, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL wlRegisterListboxXTextClass(HINSTANCE hInstance) {
    return wlRegisterControlClass(hInstance, L"wlListboxXText", 0, sizeof(LONG_PTR), IDC_ARROW, 0,
                                  ListboxXTextProc);
}
