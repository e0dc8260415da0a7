// WndControl: the tiny popup that holds the mouse capture while a macro plays, shows the
// macro's tutorial messages, runs the player's calls that must happen on the user-interface
// thread, and stops playback on Escape.
#pragma once

#include <functional>

#include "UI/WindowLib/wlWindow.h"

enum : UINT {
    WNDCONTROL_MESSAGE = WM_USER + 1,  // wParam: the text of a tutorial message
    WNDCONTROL_RUN = WM_USER + 2,      // wParam: a std::function<void()> run on this thread
};

class WndControl : public wlWindow {
public:
    UINT GetClassStyle() override { return CS_HREDRAW | CS_VREDRAW; }
    INT_PTR GetClassBrush() override { return COLOR_WINDOW + 1; }
    const WCHAR* GetClassName() override { return L"WndControl"; }
    DWORD GetStyle() override { return WS_POPUP; }
    DWORD GetExStyle() override { return 0; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    HACCEL escape = nullptr;
};
