// The 3D view window: offscreen rendering through the display object and its copy to the window.
#include "UI/Views/WndView3D.h"

#include "KGL_Lorix/kglLorix.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

WndView3D::~WndView3D()
{
    if (attached)
        display.DetachView(this);
}

void WndView3D::GetClientSize(unsigned& width, unsigned& height)
{
    RECT r = {0, 0, 0, 0};
    if (window)
        GetClientRect(window, &r);
    width = unsigned(r.right - r.left);
    height = unsigned(r.bottom - r.top);
}

void WndView3D::Present(const uint8_t* bgra, unsigned width, unsigned height)
{
    if (!paintDC)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = LONG(height);  // bottom-up rows, as the display object hands them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(paintDC, 0, 0, width, height, 0, 0, 0, height, bgra, &info, DIB_RGB_COLORS);
    ++frames;
}

void WndView3D::OnPaint(HDC dc, const RECT*)
{
    unsigned width = 0, height = 0;
    GetClientSize(width, height);
    if (!width || !height)
        return;
    if (!attached)
        attached = display.AttachView(this);
    if (!attached || !display.SetCurrentView(this)) {
        // Without a display context the view still shows its background.
        RECT r = {0, 0, LONG(width), LONG(height)};
        FillRect(dc, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
        return;
    }
    paintDC = dc;
    if (!appView.viewObject || !world.DrawScene(appView.viewObject, nullptr, nullptr, 0, uintptr_t(dc), nullptr)) {
        display.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, kglVector4(0.42, 0.45, 0.5, 1.0));
        display.SwapBuffers();
    }
    paintDC = nullptr;
}

void WndView3D::OnMotion(const double axes[6])
{
    for (int i = 0; i < 6; ++i)
        motion[i] = axes[i];
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

LRESULT WndView3D::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;  // every pixel comes from the frame
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}
