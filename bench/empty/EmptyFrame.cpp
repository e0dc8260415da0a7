// The smallest winelib program with a window: a frame shown at once and a message loop that
// ends when it is closed. The start benchmark runs it beside Ordalis.
#include <windows.h>

namespace {

LRESULT CALLBACK FrameProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    WNDCLASSW cls = {};
    cls.lpfnWndProc = FrameProc;
    cls.hInstance = instance;
    cls.lpszClassName = L"OrdalisEmptyFrame";
    RegisterClassW(&cls);
    HWND frame = CreateWindowW(L"OrdalisEmptyFrame", L"Empty", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                               nullptr, instance, nullptr);
    ShowWindow(frame, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
