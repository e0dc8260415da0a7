// The main frame's panel commands: each docking view shown or hidden, the main tool bar brought
// back on top, and the active view maximised or restored.
#include "UI/App/WndFrame.h"

#include "UI/App/App.h"
#include "UI/Views/WndView3D.h"

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_panels {

enum : UINT { PANEL_MAIN_TOOLS = 40036, PANEL_MAIN_TOOLS_ON_TOP = 50007, PANEL_MAXIMISE_VIEW = 40202 };
constexpr UINT kHotKeysCommand = 40304;

// The command of each docking view, in the frame's view order.
constexpr UINT kPanelCommands[WndFrame::VIEW_COUNT] = {40016, 40117, 40038, PANEL_MAIN_TOOLS, 40040, 40130};

bool FloatsVisible(HWND window)
{
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    return (style & WS_POPUP) && (style & WS_VISIBLE);
}

void TogglePanel(WndDockingView* view)
{
    if (view && view->window)
        view->SetShown(!FloatsVisible(view->window));
}

// A caption double click on the view, as the system's own handling takes it.
void ToggleMaximised(WndView3D* view)
{
    if (!view)
        return;
    RECT r;
    GetWindowRect(view->window, &r);
    DefWindowProcW(view->window, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM((r.left + r.right) / 2, r.top + 1));
}

}  // namespace frame_panels

int WndFrame::OnPanelCommand(WPARAM wParam, LPARAM lParam)
{
    using namespace frame_panels;
    const UINT id = LOWORD(wParam);
    for (int i = 0; i < VIEW_COUNT; ++i) {
        if (kPanelCommands[i] == id) {
            TogglePanel(dockingViews[i]);
            return 1;
        }
    }
    if (id == PANEL_MAXIMISE_VIEW) {
        ToggleMaximised(theApp->activeView);
        return 1;
    }
    if (id == kHotKeysCommand) {
        ToggleHotKeys(theApp->hotKeysWindow, window);
        return 1;
    }
    if (id != PANEL_MAIN_TOOLS_ON_TOP)
        return 0;
    WndDockingView* tools = dockingViews[VIEW_MAIN_TOOLS];
    if (!tools || !tools->window)
        return 1;
    // A floating tool bar whose window holds something else before it stays as it is.
    if (!FloatsVisible(tools->window) || GetWindow(tools->window, GW_CHILD) == tools->content)
        OnPanelCommand(PANEL_MAIN_TOOLS, lParam);
    if (tools->content)
        SetWindowPos(tools->content, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 1;
}
