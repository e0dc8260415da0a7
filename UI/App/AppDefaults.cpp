// What the program starts with before its settings file, its resource languages and its
// plug-in folder are read: nothing read or saved, the English resource module beside the
// program, and the default layout of the main frame's panels.
#include "UI/App/App.h"
#include "UI/App/WndFrame.h"
#include "UI/WindowLib/wlDock.h"

void App::ReadSettings() {}

void App::SaveSettings() {}

void App::LoadPlugins() {}

int App::LoadFile(const char16_t*, int, int)
{
    lastError = nullptr;
    return 0;
}

int App::LoadResourceModule()
{
    // Winelib modules load as Name.dll.so; the Windows spelling is tried second.
    for (const WCHAR* name : {L"Drovane.dll.so", L"Drovane.dll"})
        if ((resourceModule = LoadLibraryW(name)))
            return 1;
    return 0;
}

void App::RestoreLayout()
{
    wlWndInnerFrame* model = frame.GetInnerFrame(0);
    if (!model)
        return;
    SetWindowPos(frame.window, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
    ShowWindow(frame.window, SW_SHOW);
    auto* left = new wlWndDock(model, wlSideLeft, 0);
    left->InsertView(frame.dockingViews[WndFrame::VIEW_MAIN_TOOLS], 0, 1);
    auto* browser = new wlWndDock(model, wlSideLeft, 1);
    browser->InsertView(frame.dockingViews[WndFrame::VIEW_BROWSER], 0, 1);
    auto* right = new wlWndDock(model, wlSideRight, 0);
    right->InsertView(frame.dockingViews[WndFrame::VIEW_PARAMS], 0, 1);
    for (WndDockingView* view : {frame.dockingViews[WndFrame::VIEW_MAIN_TOOLS], frame.dockingViews[WndFrame::VIEW_BROWSER],
                                 frame.dockingViews[WndFrame::VIEW_PARAMS]})
        view->SetShown(1);
    model->Layout();
}
