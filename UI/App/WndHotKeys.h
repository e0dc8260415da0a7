// WndHotKeys: the popup listing the program's keyboard shortcuts as a two-column sheet with
// section headings, which a frame command opens and closes.
#pragma once

#include <memory>
#include <vector>

#include "UI/App/shell/HotKeyEntry.h"
#include "UI/WindowLib/wlWindow.h"

class WndHotKeys : public wlWindow {
public:
    // The rows from the resource texts.
    WndHotKeys();

    UINT GetClassStyle() override { return CS_VREDRAW | CS_HREDRAW; }
    INT_PTR GetClassBrush() override { return COLOR_BTNFACE + 1; }
    const WCHAR* GetClassName() override { return L"WndHotKeys"; }
    DWORD GetStyle() override
    {
        return WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    }
    DWORD GetExStyle() override { return 0; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    HFONT boldFont = nullptr;
    HFONT normalFont = nullptr;
    std::vector<HotKeyEntry> entries;
};

// Destroys the list when it is open, else opens a new one owned by the window.
void ToggleHotKeys(std::unique_ptr<WndHotKeys>& list, HWND owner);
