// The main frame's small windows: panel docking views, tooltip, model inner frame.
#include "UI/App/WndFrameWindows.h"

#include "scene/kglWorld.h"

LRESULT WndDockingView::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only WM_CLOSE, WM_NCLBUTTONDOWN and the size-move pair can stop here; every other message,
    // and these when not handled, falls through to the base class's procedure.
    switch (msg) {
    case WM_CREATE:
        // Each new window starts with no hosted view, even if the object held one before.
        hostedView = nullptr;
        return 0;
    case WM_CLOSE:
        // Close hides the panel instead of passing the message on, so the base's close handling
        // never runs. The hosted view is dropped each time.
        SetShown(0);
        hostedView = nullptr;
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN:
        // While a view is hosted, the base never sees non-client presses except those on the close
        // button, so the close button is the only part of the frame that answers a press.
        if (hostedView && wParam != HTCLOSE)
            return 0;
        break;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        // Only the first child gets the start and end of a size or move, and its answer becomes
        // the panel's answer. Without a child, the base handles them.
        if (HWND child = GetWindow(hwnd, GW_CHILD))
            return SendMessageW(child, msg, wParam, lParam);
        break;
    }
    return wlWndDockingView::DefProc(hwnd, msg, wParam, lParam);
}

LRESULT WndDockingView_MT::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTEXT) {
        // The base stores the text first; invalidating afterwards makes PaintContent redraw the
        // title line with the new text.
        WndDockingView::DefProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    return WndDockingView::DefProc(hwnd, msg, wParam, lParam);
}

int WndDockingView_MT::GetContentTop()
{
    // The height is measured once, with the default GUI font. A failed GetTextMetricsW stores 0
    // and is never retried. Before there is a window, the top is 0 and the height stays
    // unmeasured.
    if (titleHeight < 0 && window) {
        HDC dc = ::GetDC(window);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW metrics;
        titleHeight = GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 0;
        SelectObject(dc, old);
        ::ReleaseDC(window, dc);
    }
    return titleHeight < 0 ? 0 : titleHeight;
}

void WndDockingView_MT::PaintContent(HDC dc)
{
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    // GetWindowTextW cuts a title longer than 255 characters, and the zeroed buffer is an empty
    // string if the call fails.
    WCHAR title[256] = {};
    GetWindowTextW(window, title, 256);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutW(dc, 0, 0, title, lstrlenW(title));
    SelectObject(dc, old);
}

WndTooltipEx::~WndTooltipEx()
{
    SetText(nullptr);
}

void WndTooltipEx::SetText(const WCHAR* newText)
{
    // The old copy is always freed first, so a null argument just clears the text. Otherwise the
    // window owns a fresh copy with its terminator.
    delete[] text;
    text = nullptr;
    if (!newText)
        return;
    const int n = lstrlenW(newText);
    text = new WCHAR[n + 1];
    lstrcpyW(text, newText);
}

void WndTooltipEx::OnPaint(HDC dc, const RECT*)
{
    // With no text, only the class background is painted. Text is drawn 2 pixels inside the client
    // edge.
    if (!text)
        return;
    RECT r;
    GetClientRect(window, &r);
    InflateRect(&r, -2, -2);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &r, DT_NOCLIP);
    SelectObject(dc, old);
}

LRESULT WndTooltipEx::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        SetText(nullptr);
        return 0;
    case WM_DESTROY:
        // The text is freed, and the message then goes on to the base so the window is still
        // destroyed.
        SetText(nullptr);
        break;
    case WM_SETTEXT: {
        SetText(reinterpret_cast<const WCHAR*>(lParam));
        if (!text)
            return 0;
        // The window takes the measured text's size; an empty text keeps the size it had.
        HDC dc = ::GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT r = {0, 0, 0, 0};
        // With DT_CALCRECT, DrawTextW only measures. For example, text measured at 100 by 13 gives
        // a window of 107 by 20, which leaves room for the 2-pixel paint margin.
        DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_NOCLIP);
        SelectObject(dc, old);
        ::ReleaseDC(hwnd, dc);
        if (r.right > r.left || r.bottom > r.top)
            SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left + 7, r.bottom - r.top + 7,
                         SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        // SW_SHOWNA shows the tip without taking activation from the window the user works in.
        ShowWindow(hwnd, SW_SHOWNA);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}

void WndInnerFrame_Model::AdjustLayout(RECT* client)
{
    // Without a panel the client area is left whole.
    if (!animationPanel)
        return;
    if (world && world->GetAnimationMode()) {
        // The panel takes the bottom strip, and the views keep the rest. For example, a client
        // bottom of 600 becomes 564, and the panel sits at y 564, 36 high and as wide as the
        // client.
        client->bottom -= animationPanelHeight;
        SetWindowPos(animationPanel, nullptr, 0, client->bottom, client->right - client->left, animationPanelHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(animationPanel, SW_SHOWNA);
    } else
        ShowWindow(animationPanel, SW_HIDE);
}
