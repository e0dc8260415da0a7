// The tool parameter page as a window: its class cursor, fonts and background, the rows' width,
// scrolling by scroll bar, wheel and hand drag, and the scroll indicator.
#include "UI/Views/WndPP_Params.h"

#include "UI/Views/WndParam.h"
#include "UI/Views/calc/ParamScroll.h"
#include "UI/WindowLib/wlPaint.h"
#include "UI/WindowLib/calc/wlGeometry.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"

// The property name that marks a window as this page; WM_CREATE sets it and WM_NCDESTROY removes
// it, each only when the loaded text is non-empty.
const WCHAR* WndPP_Params::PageMark()
{
    return reinterpret_cast<const WCHAR*>(kglLoadString(1305));
}

// The program's own arrow; a module without it (a test's) gets the system's.
HCURSOR WndPP_Params::GetClassCursor()
{
    HCURSOR own = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(644));
    return own ? own : wlWindow::GetClassCursor();
}

// Null clears the colour, and WM_ERASEBKGND then falls back to the base class; the same pointer
// goes to every control, and the page is invalidated with erasing so the new colour paints at
// once.
void WndPP_Params::SetBackgroundColour(const COLORREF* colour)
{
    hasBackgroundColour = colour != nullptr;
    backgroundColour = colour ? *colour : 0;
    for (WndParam* control : controls)
        control->SetBackgroundColour(colour);
    if (window)
        InvalidateRect(window, nullptr, TRUE);
}

// The client rectangle starts at 0, so its bottom is the height.
int WndPP_Params::ClientHeight() const
{
    RECT r;
    GetClientRect(window, &r);
    return r.bottom;
}

// Rows take the new width and keep their height: for width 300, controls get 284, caption boxes
// 292, and the done and restart buttons 268. The two extra slots in the batch count are for those
// two buttons.
void WndPP_Params::FitRowsToWidth(int width)
{
    HDWP pass = BeginDeferWindowPos(int(captionBoxes.GetCount() + controls.GetCount()) + 2);
    auto fit = [&](HWND w, int margin) {
        // A failed DeferWindowPos leaves the batch null, so every later fit is skipped and nothing
        // is applied.
        if (!w || !pass)
            return;
        wlRect r = wlGetWindowRect(w, window);
        pass = DeferWindowPos(pass, w, nullptr, 0, 0, width - margin, r.Height(),
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (WndParam* control : controls)
        fit(control->window, 16);
    for (HWND caption : captionBoxes)
        fit(caption, 8);
    fit(doneButton, 32);
    fit(restartButton, 32);
    if (pass)
        EndDeferWindowPos(pass);
}

// Moves every child by d pixels, down for positive d, and adds d to scrollOffset; SWP_NOREDRAW
// keeps the moves unseen until the single blit below.
void WndPP_Params::ScrollBy(int d)
{
    HWND child = GetWindow(window, GW_CHILD);
    int count = 0;
    for (HWND c = child; c; c = GetWindow(c, GW_HWNDNEXT))
        count++;
    HDWP pass = BeginDeferWindowPos(count);
    for (HWND c = child; c && pass; c = GetWindow(c, GW_HWNDNEXT)) {
        wlRect r = wlGetWindowRect(c, window);
        pass = DeferWindowPos(pass, c, nullptr, r.left, r.top + d, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    if (pass)
        EndDeferWindowPos(pass);

    // The page with its children in one picture, so the rows never show half moved.
    LONG style = GetWindowLongW(window, GWL_STYLE);
    // Without clip-children, the page's own erase and paint under the print are not cut away where
    // the children stand. The style is put back once the picture is on screen.
    SetWindowLongW(window, GWL_STYLE, style & ~WS_CLIPCHILDREN);
    RECT client;
    GetClientRect(window, &client);
    HDC dc = ::GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, picture);
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(memory),
                 PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    SetWindowLongW(window, GWL_STYLE, style);
    // The offset is updated before the indicator is drawn, so the thumb shows the new position on
    // the same device context.
    scrollOffset += d;
    DrawScrollIndicator(dc);
    ::ReleaseDC(window, dc);
}

// Moves only by the difference to the clamped target. From offset 0 with a clamped target of -40,
// d is -40: every child moves 40 pixels up and scrollOffset becomes -40. A target that clamps to
// the current offset does nothing.
void WndPP_Params::ScrollTo(int offset)
{
    int d = ClampParamScroll(offset, ClientHeight(), contentHeight) - scrollOffset;
    if (d)
        ScrollBy(d);
}

// A 3-pixel black column at the right edge with a grey thumb from ParamScrollThumb; when that
// reports no thumb, nothing is drawn. A null dc makes the method get and release its own.
void WndPP_Params::DrawScrollIndicator(HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    int top, bottom;
    if (!ParamScrollThumb(scrollOffset, client.bottom, contentHeight, &top, &bottom))
        return;
    HDC own = dc ? nullptr : ::GetDC(window);
    HDC target = dc ? dc : own;
    RECT column = {client.right - 3, 0, client.right, client.bottom};
    RECT thumb = {column.left, top, column.right, bottom};
    FillRect(target, &column, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(target, &thumb, grey);
    DeleteObject(grey);
    if (own)
        ::ReleaseDC(window, own);
}

// The page paints only the indicator; the background comes from WM_ERASEBKGND and the rows paint
// themselves.
void WndPP_Params::OnPaint(HDC dc, const RECT*)
{
    DrawScrollIndicator(dc);
}

LRESULT WndPP_Params::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        displayOrder = nullptr;
        destroyingControls = false;
        auto uiFont = reinterpret_cast<HFONT>(kglGetApplication()->GetUIFont());
        // The application's UI font, else the stock GUI font, is copied through
        // wlCreateScaledFont, and the bold font is derived from that copy; both belong to the page
        // and are deleted in WM_NCDESTROY.
        font = wlCreateScaledFont(uiFont ? uiFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), 1, 0);
        boldFont = wlCreateScaledFont(font, 1, FW_BOLD);
        if (*PageMark())
            SetPropW(hwnd, PageMark(), reinterpret_cast<HANDLE>(1));
        break;
    }
    case WM_DESTROY:
        // The controls go while the page's window and children still exist; fonts and the mark
        // wait for WM_NCDESTROY.
        DestroyControls();
        break;
    case WM_NCDESTROY:
        if (*PageMark())
            RemovePropW(hwnd, PageMark());
        DeleteObject(font);
        DeleteObject(boldFont);
        font = boldFont = nullptr;
        break;
    case WM_SIZE:
        // The low word is the new client width.
        FitRowsToWidth(LOWORD(lParam));
        return 0;
    case WM_SETFOCUS: {
        HWND main = reinterpret_cast<HWND>(kglGetApplication()->GetMainWindow());
        // A field destroyed since it had the focus no longer takes it back.
        SetFocus(focusReturn && IsChild(hwnd, focusReturn) ? focusReturn : main);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!hasBackgroundColour)
            break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(backgroundColour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        // Nonzero tells Windows the background is erased.
        return 1;
    }
    case WM_COMMAND:
        HandleCommand(wParam, lParam);
        return 0;
    case WM_VSCROLL:
        // Both the scroll code and the thumb position come from wParam; the target is clamped in
        // ScrollTo.
        if (ParamPageScrolls(ClientHeight(), contentHeight))
            ScrollTo(ParamScrollTarget(LOWORD(wParam), HIWORD(wParam), scrollOffset, ClientHeight(), contentHeight));
        return 0;
    case WM_MOUSEWHEEL: {
        // Four visible steps per notch rather than one jump.
        int moves[4];
        // Zero steps are skipped below, so a notch at either end moves nothing.
        ParamWheelSteps(GET_WHEEL_DELTA_WPARAM(wParam), scrollOffset, ClientHeight(), contentHeight, moves);
        for (int d : moves)
            if (d)
                ScrollBy(d);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // A drag starts only when the content is taller than the page; the capture keeps mouse
        // moves coming outside the window. The press point and the offset at press are what later
        // moves are measured from.
        if (contentHeight > ClientHeight()) {
            SetCapture(hwnd);
            dragging = true;
            wlPoint press;
            wlPointFromLParam(lParam, &press);
            dragPress = {press.x, press.y};
            dragScrollAtPress = scrollOffset;
        }
        return 0;
    case WM_MOUSEMOVE:
        if (dragging) {
            wlPoint at;
            wlPointFromLParam(lParam, &at);
            // The drag becomes a thumb position and goes through WM_VSCROLL, so it is clamped like
            // a scroll bar move.
            int thumb = ParamDragThumb(dragPress.y, at.y, dragScrollAtPress, contentHeight);
            SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, thumb), 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging) {
            dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Any loss of capture ends the drag, including the ReleaseCapture in WM_LBUTTONUP.
        dragging = false;
        return 0;
    }
    return WndPropPage::DefProc(hwnd, msg, wParam, lParam);
}
