// The keyboard shortcut list's window: fonts, placement and painting of the laid-out sheet.
#include "UI/App/WndHotKeys.h"

#include "scene/kglTextTable.h"

namespace {

// The sheet's window size and its font height, in pixels.
constexpr int kWidth = 390, kHeight = 980, kFontHeight = 13;
constexpr COLORREF kHeadingColour = RGB(1, 214, 2), kRowColour = RGB(89, 89, 89);

// A positive lfHeight asks for a cell height rather than a character height. With no face name,
// the font mapper picks a sans-serif, variable-pitch face from the family bits.
HFONT SheetFont(LONG weight)
{
    LOGFONTW font = {};
    font.lfHeight = kFontHeight;
    font.lfWeight = weight;
    font.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    return CreateFontIndirectW(&font);
}

UINT Alignment(HotKeyText::Align align)
{
    // Any alignment other than Right or Centre draws left-aligned.
    return align == HotKeyText::Right ? DT_RIGHT : align == HotKeyText::Centre ? DT_CENTER : DT_LEFT;
}

}  // namespace

WndHotKeys::WndHotKeys()
{
    // One entry is built per resource text id, in the order the ids are listed.
    for (uint32_t id : HotKeyTextIds())
        entries.push_back(HotKeyEntry::FromText(id));
}

void WndHotKeys::OnPaint(HDC dc, const RECT* rect)
{
    // The font selected first is what the DC had on entry. The loop keeps swapping fonts, and the
    // last call puts that original back.
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    FillRect(dc, rect, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    // The sheet is laid out again on every paint, from the entries built in the constructor.
    for (const HotKeyText& t : LayoutHotKeySheet(entries)) {
        if (t.text->IsEmpty())
            continue;  // an empty heading only moves the rows below it
        SelectObject(dc, t.heading ? boldFont : normalFont);
        SetTextColor(dc, t.heading ? kHeadingColour : kRowColour);
        RECT box = {t.left, t.top, t.right, t.bottom};
        // The length is passed explicitly, so the view needs no terminator.
        DrawTextW(dc, reinterpret_cast<const WCHAR*>(t.text->View().data()), int(t.text->GetLength()), &box,
                  Alignment(t.align) | DT_NOCLIP | DT_SINGLELINE);
    }
    SelectObject(dc, previous);
}

LRESULT WndHotKeys::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        SetWindowTextW(hwnd, reinterpret_cast<const WCHAR*>(kglLoadString(kHotKeyCaptionText)));
        SetWindowPos(hwnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The two fonts live exactly as long as the window: they are made on create and deleted
        // and cleared on destroy.
        boldFont = SheetFont(FW_BOLD);
        normalFont = SheetFont(FW_NORMAL);
        break;
    case WM_DESTROY:
        DeleteObject(boldFont);
        DeleteObject(normalFont);
        boldFont = normalFont = nullptr;
        break;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}

void ToggleHotKeys(std::unique_ptr<WndHotKeys>& list, HWND owner)
{
    // An open window is destroyed, but the object stays held. A later call finds no window and
    // replaces the object with a new one.
    if (list && list->window) {
        DestroyWindow(list->window);
        return;
    }
    list = std::make_unique<WndHotKeys>();
    list->Create(owner, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr);
}
