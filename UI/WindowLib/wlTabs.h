// wlWndTabs, a strip of trapezoid tabs with one text each, one of them selected, standing along
// any side of its owner. It measures itself from its font and texts; a click selects a tab and
// tells the owner.
#pragma once

#include "UI/WindowLib/calc/wlTabsCalc.h"
#include "UI/WindowLib/wlWindow.h"
#include "core/kglFastMesh.h"
#include "core/kglString.h"

// Code sent to the owner in WM_COMMAND's high word when a click changes the selection.
enum { wlTabsSelected = 100 };

struct wlTabs_Item {
    kglString text;
};

class wlWndTabs : public wlWindow {
public:
    ~wlWndTabs() override;
    UINT GetClassStyle() override;
    HICON GetClassIcon() override;
    INT_PTR GetClassBrush() override;
    const WCHAR* GetClassName() override;
    DWORD GetStyle() override;
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // wlTabsTop, wlTabsBottom, wlTabsLeft or wlTabsRight.
    void SetSide(int side);
    void AddTab(const kglString& text);
    void Select(int index);
    // A NULL face takes "MS Sans Serif", a height of 0 takes 14.
    void SetFont(const WCHAR* face, int height, int pitchAndFamily);
    // Across the strip: the font's height and room for the slants and frame.
    int GetThickness();
    // Along the strip: what all tabs need.
    int GetLength();

    int side = wlTabsTop;
    kglSafeMesh<wlTabs_Item> tabs;
    kglFastMesh<wlRect> tabRects;  // at the last paint, in tab order, along the strip
    int selected = 0;
    LOGFONTW fontDescription = {};
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    TEXTMETRICW metrics = {};

private:
    void MakeFonts();
    void DeleteFonts();
    // Each tab's text width, the selected one in bold.
    kglFastMesh<int> TextWidths();
    void Invalidate();
};
