// The small windows the main frame builds its user interface from: the docking views of its
// panels (the tool page's with a title line), the tooltip window, the model inner frame that
// keeps room for the animation panel, and the client windows of the two inner frames.
#pragma once

#include "UI/WindowLib/wlDockingView.h"
#include "core/kglFastMesh.h"
#include "UI/WindowLib/wlFrame.h"

class kglDrawing_Obj;
class kglWorld;

class WndDockingView : public wlWndDockingView {
public:
    const WCHAR* GetClassName() override { return L"WndDockingView"; }
    DWORD GetExStyle() override { return extendedStyle; }
    DWORD GetDockedStyle() override { return dockedStyle; }
    DWORD GetDockedExStyle() override { return dockedExStyle; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND hostedView = nullptr;  // a 3D view placed into the panel
    DWORD extendedStyle = 0;
    DWORD dockedStyle = 0;
    DWORD dockedExStyle = 0;
    int layoutIndex = 0;
    HWND content = nullptr;  // the window the panel holds
};

// The tool page's docking view: a one-line title above the page.
class WndDockingView_MT : public WndDockingView {
public:
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    int GetContentTop() override;
    void PaintContent(HDC dc) override;

private:
    int titleHeight = -1;  // measured once
};

class WndTooltipEx : public wlWindow {
public:
    ~WndTooltipEx() override;
    UINT GetClassStyle() override { return 0x823; }
    HCURSOR GetClassCursor() override { return nullptr; }
    INT_PTR GetClassBrush() override { return COLOR_INFOBK + 1; }
    const WCHAR* GetClassName() override { return L"TooltipEx"; }
    DWORD GetStyle() override { return 0x8E800000; }
    DWORD GetExStyle() override { return WS_EX_TOPMOST; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void SetText(const WCHAR* text);
    WCHAR* text = nullptr;
};

// The model inner frame: in animation mode the animation panel takes 36 pixels at the bottom.
class WndInnerFrame_Model : public wlWndInnerFrame {
public:
    static constexpr int animationPanelHeight = 36;
    void AdjustLayout(RECT* client) override;
    kglWorld* world = nullptr;
    HWND animationPanel = nullptr;
};

class WndClient : public wlWndClient {
public:
    const WCHAR* GetClassName() override { return L"qmClient"; }
    // An etched edge around the views.
    void OnPaint(HDC dc, const RECT* rect) override;
    // Places the four views by the view layout; a maximised view alone covers the client.
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class WndClient_Drawing : public wlWndClient {
public:
    const WCHAR* GetClassName() override { return L"qmClientDrawing"; }
    // The page fitted into the client, else shown at the zoom percentage.
    int32_t fitPage = 1;
    int32_t zoomPercent = 100;
    kglFastMesh<kglDrawing_Obj*> selected;  // objects of the current page, the first one first
};
