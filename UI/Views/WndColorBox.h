// WndColorBox, a swatch that paints its client area in one colour; the colour parameter control
// shows its value in one.
#pragma once

#include "UI/WindowLib/wlWindow.h"

class WndColorBox : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"WndColorBox"; }
    DWORD GetStyle() override { return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    DWORD GetExStyle() override { return WS_EX_CLIENTEDGE; }
    INT_PTR GetClassBrush() override { return 0; }
    void OnPaint(HDC dc, const RECT* rect) override;

    // Red, green, blue and alpha, each held to 0..1; update repaints at once.
    void SetColor(const double colour[4], int update);
    COLORREF ColorRef() const;

    double color[4] = {0, 0, 0, 1};
};
