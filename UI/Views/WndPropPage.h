// WndPropPage: the base of the panels that live in the main frame's docking views (the tool
// parameter page among them): a visible child window without a class brush that shows the
// frame's background gradient behind its controls.
#pragma once

#include "UI/WindowLib/wlWindow.h"

class WndPropPage : public wlWindow {
public:
    INT_PTR GetClassBrush() override { return 0; }
    DWORD GetStyle() override { return WS_CHILD | WS_VISIBLE; }
    // Erases with the page's slice of the top-level window's gradient, so that a page joins the
    // frame's background without a seam wherever it sits; the rest goes to the window base.
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};
