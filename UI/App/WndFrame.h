// WndFrame: the program's top-level window. Its creation builds the long-lived windows (the model
// and drawing inner frames, the docking views, the 3D views) and opens the display object; its
// procedure answers the private messages of other instances and of the control program.
#pragma once

#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"

// The frame-owned docking view: a panel of the model inner frame holding one content window.
class WndDockingView : public wlWndDockingView {
public:
    HWND content = nullptr;
};

// The docking view of the tool parameter page.
class WndDockingView_MT : public WndDockingView {};

// The model inner frame and its client, where the 3D views lie.
class WndInnerFrame_Model : public wlWndInnerFrame {};

class WndClient : public wlWndClient {
public:
    const WCHAR* GetClassName() override { return L"qmClient"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class WndClient_Drawing : public wlWndClient {
public:
    const WCHAR* GetClassName() override { return L"qmClientDrawing"; }
};

class WndFrame : public wlWndFrame {
public:
    const WCHAR* GetClassName() override;
    HICON GetClassIcon() override;
    INT_PTR GetClassBrush() override { return COLOR_APPWORKSPACE + 1; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The six docking views in their layout order: browser, material editor, tool page, main
    // tool bar and the two tool bars.
    enum { VIEW_BROWSER, VIEW_MATERIALS, VIEW_PARAMS, VIEW_MAIN_TOOLS, VIEW_TOOLS1, VIEW_TOOLS2, VIEW_COUNT };
    WndDockingView* dockingViews[VIEW_COUNT] = {};
    uintptr_t mouseConnection = 0;  // the 3D mouse's, 0 none

private:
    int OnCreate();
    void CreateDockingViews(wlWndInnerFrame* inner);
    void Create3DViews(HWND client);
    void OnClose();
    void OnLoadFile(ATOM atom, LPARAM collapsed);
    void OnRenderJob(ATOM atom, HWND client);
    // The error of a render job to its client, as an atom it deletes.
    void AnswerJob(HWND client, const char16_t* error);
    int OnMouseEvent(UINT msg, WPARAM wParam, LPARAM lParam);
};
