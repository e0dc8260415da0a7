// WndView3D: a 3D view window. The display object renders the view offscreen; the finished
// frame comes back through the present target and is copied to the window with
// SetDIBitsToDevice.
#pragma once

#include "KGL_Lorix/kglPresentTarget.h"
#include "UI/WindowLib/wlWindow.h"
#include "core/kglVector.h"
#include "scene/kglApplication.h"

class kglLorix;
class kglWorld;

class WndView3D : public wlWindow, public kglPresentTarget {
public:
    WndView3D(kglLorix& display, kglWorld& world) : display(display), world(world) {}
    ~WndView3D() override;

    INT_PTR GetClassBrush() override { return 0; }
    const WCHAR* GetClassName() override { return L"qmView3D"; }
    DWORD GetStyle() override { return WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    void GetClientSize(unsigned& width, unsigned& height) override;
    void Present(const uint8_t* bgra, unsigned width, unsigned height) override;

    // 3D-mouse motion: six axes already scaled to the view's units.
    void OnMotion(const double axes[6]);
    double motion[6] = {};
    unsigned frames = 0;
    // The view as the model sees it: its camera leaf and its window.
    kglAppView appView;

private:
    kglLorix& display;
    kglWorld& world;
    HDC paintDC = nullptr;
    int attached = 0;
};
