// The application's share of its tool bars: the sizes its settings choose, the three bars built
// in the frame's docking views, and the buttons kept in step with the snapping, the selection
// mode and the library browsers.
#include "UI/App/App.h"
#include "UI/WindowLib/wlButton.h"
#include "scene/draw/kglSnap.h"
#include "scene/history/kglToolRegistry.h"

namespace {

constexpr UINT kFirstPickModeCommand = 50003;
constexpr UINT kLibraryBrowserCommands[2] = {40269, 40268};  // materials, models
constexpr uint32_t kTextToolsMenu = 1389;

}  // namespace

void App::ChooseButtonSizes()
{
    buttonSizes = kglChooseButtonSizes(settings.bigToolbar != 0, settings.bigMaterials != 0, settings.bigLibraries != 0);
}

// Builds one bar in its docking view; the view holds the new bar afterwards.
template <class Bar, class Build>
static void BuildInView(WndDockingView* view, Bar& bar, int imageSize, Build build)
{
    if (!view || !view->window)
        return;
    AppBarContext context;
    context.parent = view->window;
    context.module = theApp->instance;
    context.notify = theApp->frame.window;
    context.tooltip = theApp->frame.tooltip;
    context.imageSize = imageSize;
    bar.window = view->content;
    build(bar, context);
    view->content = bar.window;
}

void App::BuildToolToolbar()
{
    AppToolBarOptions options;
    options.pinCursor = settings.mouseNoLimit;
    // The Japanese texts of the tool groups need the larger font of the user interface.
    options.font = languages.GetLanguageCode().EqualsText(u"ja") ? uiFont : nullptr;
    wlWndInnerFrame* model = frame.GetInnerFrame(0);
    options.frameMenu = model ? model->menu : GetMenu(frame.window);
    options.menuTitle = AppText(kTextToolsMenu);
    BuildInView(frame.dockingViews[WndFrame::VIEW_MAIN_TOOLS], toolBar, buttonSizes.toolImage,
                [&](AppToolBar& bar, const AppBarContext& context) { AppBuildToolBar(bar, context, options); });
}

void App::BuildModeToolbar()
{
    BuildInView(frame.dockingViews[WndFrame::VIEW_TOOLS1], modeBar, buttonSizes.modeImage, AppBuildModeBar);
}

void App::BuildSnapToolbar()
{
    BuildInView(frame.dockingViews[WndFrame::VIEW_TOOLS2], snapBar, buttonSizes.modeImage, AppBuildSnapBar);
    SyncToolbarButtons();
}

void App::SyncToolbarButtons()
{
    const kglSnap& snap = *document.GetSnap();
    AppShowSnapState(snapBar, {snap.flags, snap.currentLevel, settings.snap3D, secondSnap != 0});
}

void App::SyncSelectionModeButtons()
{
    for (int mode = 0; mode < 4; ++mode)
        PressModeButton(kFirstPickModeCommand + UINT(mode), mode == pickMode);
    // The views' cursor follows the mode at the next mouse move, which this makes.
    POINT cursor;
    if (GetCursorPos(&cursor))
        SetCursorPos(cursor.x, cursor.y);
}

void App::SyncPanelButtons()
{
    for (int i = 0; i < 2; ++i)
        PressModeButton(kLibraryBrowserCommands[i], IsWindow(libraryBrowsers[i]) != 0);
}

void App::ClearDisplayToggles()
{
    constexpr UINT kSurfacesOnlyCommand = 40305, kIsolateCommand = 40306;
    surfacesOnly = 0;
    isolating = 0;
    PressModeButton(kSurfacesOnlyCommand, false);
    PressModeButton(kIsolateCommand, false);
}

uintptr_t App::ToolButton(int32_t toolId)
{
    const int32_t index = kglToolRegistryIndexOf(toolId);
    for (size_t i = 0; index >= 0 && i < toolBar.toolButtonTools.size(); ++i)
        if (toolBar.toolButtonTools[i] == index)
            return uintptr_t(toolBar.toolButtons[i]);
    return 0;
}

void App::PressModeButton(UINT command, bool pressed)
{
    if (HWND button = modeBar.Button(command))
        SendMessageW(button, wlBtnSetChecked, pressed, 0);
}
