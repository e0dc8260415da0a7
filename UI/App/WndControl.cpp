// The macro player's popup: capture, Escape, tutorial messages and calls on the window's thread.
#include "UI/App/WndControl.h"

#include "UI/App/App.h"

// Named rather than anonymous: the program's sources share unity units.
namespace wnd_control {

constexpr WORD kCommandEscape = 0xffff;
constexpr const WCHAR* kTutorialTitle = L"Ordalis Tutorial";

}  // namespace wnd_control

LRESULT WndControl::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    using namespace wnd_control;
    App& app = *theApp;
    switch (msg) {
    case WM_CREATE: {
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSIZE), GetSystemMetrics(SM_CYSIZE),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetCapture(hwnd);
        ACCEL key = {FVIRTKEY | FNOINVERT, VK_ESCAPE, kCommandEscape};
        escape = CreateAcceleratorTableW(&key, 1);
        if (escape)
            app.AddAccelerators(wlAccTable(hwnd, escape));
        return 0;
    }
    case WM_SETFOCUS:
        SetCapture(hwnd);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCommandEscape) {
            app.StopMacro();
            return 0;
        }
        break;
    case WNDCONTROL_MESSAGE:
        // Not through the application's boxes: the playing macro answers those unasked.
        MessageBoxW(hwnd, reinterpret_cast<const WCHAR*>(wParam), kTutorialTitle, MB_ICONINFORMATION);
        return 0;
    case WNDCONTROL_RUN:
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
        return 0;
    case WM_DESTROY:
        ReleaseCapture();
        if (escape) {
            app.RemoveAccelerators(escape);
            DestroyAcceleratorTable(escape);
            escape = nullptr;
        }
        break;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}
