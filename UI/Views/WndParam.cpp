// The parameter controls' shared window behaviour.
#include "UI/Views/WndParam.h"

#include "UI/WindowLib/wlPaint.h"

void WndParam::SetBackgroundColour(const COLORREF* colour)
{
    hasBgColour = colour != nullptr;
    bgColour = colour ? *colour : 0;
}

LRESULT WndParam::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The control has no background of its own: the page's (its colour or its gradient) shows
    // through, so a row never looks cut out of the page.
    if (msg == WM_ERASEBKGND) {
        wlPaintParentBackground(hwnd, reinterpret_cast<HDC>(wParam));
        return 1;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}
