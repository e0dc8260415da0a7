// WndParam: the base of the parameter controls, one child window of the tool page per parameter
// of the active tool, under the parameter's caption box. The page fills in the server, tool,
// record and index before it creates the window, and places it with the height it asks for.
#pragma once

#include "UI/WindowLib/wlWindow.h"

class kglModelingServer;
class kglModelingTool;
class kglMTParameter;

class WndParam : public wlWindow {
public:
    INT_PTR GetClassBrush() override { return 0; }
    const WCHAR* GetClassName() override { return L"ParamField"; }
    // The page shows the window itself once it is placed.
    DWORD GetStyle() override { return WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    DWORD GetExStyle() override { return 0; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows the parameter's value again; mode bit 0 asks list controls to keep their items.
    virtual void Refresh(int mode) {}
    virtual void EnableSync(int on) {}

    // A colour to paint behind the control's own children, or null for none.
    void SetBackgroundColour(const COLORREF* colour);

    int height = 0;
    COLORREF bgColour = 0;
    bool hasBgColour = false;
    kglModelingServer* server = nullptr;
    kglModelingTool* tool = nullptr;
    kglMTParameter* param = nullptr;
    int paramIndex = -1;
    int toolId = -1;
};
