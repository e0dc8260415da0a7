// The property page base: its background is the frame's gradient.
#include "UI/Views/WndPropPage.h"

LRESULT WndPropPage::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND) {
        wlFillGradient(hwnd, reinterpret_cast<HDC>(wParam), nullptr);
        return 0;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}
