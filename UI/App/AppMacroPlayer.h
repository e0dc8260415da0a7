// AppMacroPlayer: the macro player's way to the program's windows. It glides the pointer,
// clicks tool bar buttons and parameter controls and finds the views; what changes the program's
// objects (parameters, cameras, the tool page) runs on the user-interface thread through
// `WndControl`.
#pragma once

#include <functional>

#include "UI/App/shell/MacroPlayer.h"
#include "UI/WindowLib/wlWin32.h"

class App;
class WndParam;

class AppMacroPlayer : public MacroPlayerHost {
public:
    AppMacroPlayer(App& app, HWND control) : app(app), control(control) {}

    // Moves the pointer to the screen point in one second; 1 when it moved, 0 when it was there.
    int GlideCursor(POINT target);
    // Finds the page's control of the parameter, scrolls it into view, glides to it and clicks
    // it; null when the page's tool is another or has no such parameter.
    WndParam* ClickParameter(int toolId, int index, unsigned item);

    void StopPlayback() override;
    bool ShowToolPage() override;
    void HideToolPage(bool shown) override;
    bool View(int index, uintptr_t& window, MacroViewFrame& frame) override;
    void GlideTo(uintptr_t window, int x, int y) override;
    void SetPointer(uintptr_t window, int x, int y) override;
    unsigned ShowToolButton(int toolId) override;
    void ShowMessage(const std::u16string& text) override;
    void TypeChar(char16_t c) override;
    void ShowCommand(unsigned command) override;
    bool ClickParameter(int toolId, int index, int item) override;
    void SetParameter(int index, const MacroParamValue& value) override;
    int CameraKind(int view) override;
    void SetCamera(int view, const double values[10]) override;
    void SetDisplayMode(int view, int mode) override;
    uintptr_t FrameWindow() override;
    uintptr_t ToolPageWindow() override;

private:
    // Runs the call on the user-interface thread and waits for it.
    void OnUiThread(const std::function<void()>& call);
    // Glides to the centre of the window's screen rectangle.
    int GlideToWindow(HWND window);
    // Shows the docking view that holds the bar when it is hidden; true when it did.
    bool ShowBarView(HWND bar);
    void HideBarView(HWND bar);
    // The tool bar scrolled until the button shows; the button's group showing it.
    void ScrollToButton(HWND bar, HWND button);
    void ShowGroupMember(HWND button, int command);

    App& app;
    HWND control;
};
