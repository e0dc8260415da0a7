// The user-interface colours pushed to the program's windows: the background gradient, the
// panels' backgrounds where the user overrides the system's, and the world's colours.
#include "UI/App/App.h"
#include "UI/WindowLib/calc/wlGradientCalc.h"

namespace {

// The tool bars' own message taking their background colour, null for the system's.
constexpr UINT kToolbarSetBackground = 1032;

}  // namespace

void UIColorSet::Apply(App& app) const
{
    double top[3], bottom[3];
    GetColor(0, top);
    GetColor(1, bottom);
    wlSetGradientColors(top, bottom);

    struct Panel {
        int view;
        int entry;
    };
    const Panel panels[] = {{WndFrame::VIEW_MAIN_TOOLS, 2}, {WndFrame::VIEW_TOOLS1, 2}, {WndFrame::VIEW_TOOLS2, 2},
                            {WndFrame::VIEW_PARAMS, 3},     {WndFrame::VIEW_BROWSER, 4}};
    for (const Panel& panel : panels) {
        WndDockingView* view = app.frame.dockingViews[panel.view];
        if (!view)
            continue;
        const auto* colour = reinterpret_cast<const COLORREF*>(GetPanelColour(panel.entry));
        view->SetBackColour(colour);
        if (panel.entry == 2 && view->content)
            SendMessageW(view->content, kToolbarSetBackground, 0, LPARAM(colour));
    }
    app.paramPage.SetBackgroundColour(reinterpret_cast<const COLORREF*>(GetPanelColour(3)));
    StoreWorldColors(app.document);
    if (app.frame.window)
        RedrawWindow(app.frame.window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}
