// WndPP_Params: the tool parameter page, a window in its docking view with one row per parameter
// of the active tool. The model sees it as a page that is never busy, until tools run in it.
// Its window side (class, background, scrolling, scroll indicator) is in WndPP_ParamsWindow.cpp.
#pragma once

#include "UI/WindowLib/wlWindow.h"
#include "scene/kglApplication.h"

class WndPP_Params : public wlWindow, public kglParamPage {
public:
    INT_PTR GetClassBrush() override { return 0; }
    HCURSOR GetClassCursor() override;
    const WCHAR* GetClassName() override { return L"NodeProps"; }
    DWORD GetStyle() override { return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    DWORD GetExStyle() override { return 0; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The name of the window property that marks the page, so that its fields' keyboard
    // procedures find it; empty without the resource texts.
    static const WCHAR* PageMark();

    // A flat colour for the page and its controls, or null for the application's gradient.
    void SetBackgroundColour(const COLORREF* colour);
    // Moves the content by d pixels (negative: up) in one repaint.
    void ScrollBy(int d);
    // The 3-pixel column at the right edge showing which part of the content is in view; with a
    // null DC the page paints through its own.
    void DrawScrollIndicator(HDC dc);

    // 0 or negative: how far the content is scrolled up; its height in pixels.
    int scrollOffset = 0;
    int contentHeight = 0;
    POINT dragPress = {};
    bool dragging = false;
    int dragScrollAtPress = 0;
    // The field that gets the focus back when the page gets it.
    HWND focusReturn = nullptr;
    COLORREF backgroundColour = 0;
    bool hasBackgroundColour = false;

private:
    int ClientHeight() const;
    // Scrolls to the offset, held inside the content.
    void ScrollTo(int offset);
};
