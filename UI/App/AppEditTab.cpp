// The dialogs' edit fields with Tab navigation and typed keys kept from the shortcuts.
#include "UI/App/AppEditTab.h"

#include "scene/kglApplication.h"

namespace {

constexpr WCHAR kProcProperty[] = L"WndProc";

bool IsEditClass(HWND window)
{
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    return lstrcmpiW(name, L"edit") == 0;
}

// Off while a field takes typed text: a digit typed there must not run the shortcut of its key.
void EnableShortcuts(int on)
{
    kglApplication* app = kglGetApplication();
    app->EnableShortcuts(on);
    app->EnableExtraAccelerators(on);
}

LRESULT CALLBACK EditTabProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kProcProperty));
    if (!previous)
        return DefWindowProcW(window, msg, wParam, lParam);
    switch (msg) {
    case WM_SETFOCUS: {
        const LRESULT result = CallWindowProcW(previous, window, msg, wParam, lParam);
        if (IsEditClass(window))
            SendMessageW(window, EM_SETSEL, 0, -1);
        EnableShortcuts(0);
        return result;
    }
    case WM_KILLFOCUS:
        EnableShortcuts(1);
        break;
    case WM_MOUSEACTIVATE:
        if (GetFocus() == window)
            break;
        SetFocus(window);
        if (!IsEditClass(window))
            return MA_ACTIVATE;
        SendMessageW(window, EM_SETSEL, 0, -1);
        return MA_ACTIVATEANDEAT;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            HWND dialog = GetParent(window);
            if (HWND next = GetNextDlgTabItem(dialog, window, GetKeyState(VK_SHIFT) < 0))
                SetFocus(next);
            return 0;
        }
        if (wParam == VK_RETURN) {
            // The owner sees the focus leave and commits the value, as after a click elsewhere.
            SetFocus(nullptr);
            SetFocus(window);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemovePropW(window, kProcProperty);
        SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(previous));
        break;
    }
    return CallWindowProcW(previous, window, msg, wParam, lParam);
}

}  // namespace

void AppSubclassEditForTab(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control || GetPropW(control, kProcProperty))
        return;
    const LONG_PTR previous = SetWindowLongPtrW(control, GWLP_WNDPROC, LONG_PTR(EditTabProc));
    SetPropW(control, kProcProperty, HANDLE(previous));
}
