// The colour control: a swatch of the value and a button that opens the colour dialog on it.
#include <algorithm>

#include "UI/Views/WndParamControls.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglApplication.h"

namespace {

// The control id of the choose button, checked in WM_COMMAND.
const int kChooseId = 101;

// The dialog's own colours, kept for the whole run as the user left them.
COLORREF customColours[16];

kglVector4& ColourValue(const kglMTParameter& param)
{
    return *static_cast<kglVector4*>(param.value);
}

}  // namespace

// A static pointer to the dialog call, starting at ChooseColorW, so the call can be replaced.
BOOL(WINAPI* WndParam_Color::chooseColorDialog)(CHOOSECOLORW*) = ChooseColorW;

// The swatch takes the left quarter less 2 pixels, and the button takes the rest after a 4-pixel
// gap, both centred vertically. For width 200 and height 32, the swatch is 48 wide at y 0, and the
// button starts at x 52, is 148 wide and sits at y 4.
void WndParam_Color::Layout(int width, int h)
{
    if (box.window)
        SetWindowPos(box.window, nullptr, 0, (h - boxHeight) / 2, width / 4 - 2, boxHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(chooseButton, nullptr, width / 4 + 2, (h - buttonHeight) / 2, width - width / 4 - 2, buttonHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndParam_Color::Refresh(int)
{
    const kglVector4& v = ColourValue(*param);
    double colour[4] = {v.x, v.y, v.z, v.w};
    box.SetColor(colour, 1);
}

void WndParam_Color::Choose()
{
    // Refresh first so the dialog opens on the parameter's current value.
    Refresh(0);
    CHOOSECOLORW request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = window;
    request.rgbResult = box.ColorRef();
    request.lpCustColors = customColours;
    request.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    kglApplication* app = kglGetApplication();
    // The main windows are disabled while the modal dialog runs and enabled again whatever it
    // returns; a cancel leaves the value unchanged.
    app->EnableMainWindows(0);
    BOOL chosen = chooseColorDialog(&request);
    app->EnableMainWindows(1);
    if (!chosen)
        return;
    // Each 0 to 255 channel becomes 0 to 1, so 128 gives about 0.502, and alpha is set to 1.
    ColourValue(*param) = {GetRValue(request.rgbResult) / 255.0, GetGValue(request.rgbResult) / 255.0,
                           GetBValue(request.rgbResult) / 255.0, 1.0};
    Refresh(0);
    NotifyChanged();
}

LRESULT WndParam_Color::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        box.Create(hwnd, nullptr, 0, 0, 0, 0, nullptr, GetInstance());
        chooseButton = AddChild(L"button", reinterpret_cast<const WCHAR*>(kglGetApplication()->LoadStringCopy(1393)),
                                BS_PUSHBUTTON | WS_TABSTOP, 0, kChooseId);
        break;
    case WM_SETFONT: {
        int h = FontMetrics(reinterpret_cast<HFONT>(wParam)).tmHeight;
        // With tmHeight 16, the button is 24 high, the swatch 32, and the row 32.
        buttonHeight = 3 * h / 2;
        boxHeight = 2 * h;
        height = std::max(buttonHeight, boxHeight);
        SendMessageW(chooseButton, WM_SETFONT, wParam, lParam);
        return 0;
    }
    case WM_SIZE:
        Layout(LOWORD(lParam), height);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kChooseId && HIWORD(wParam) == BN_CLICKED)
            Choose();
        return 0;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}
