// The main frame's mode commands: the three axis switches, the selection modes, the transform
// option, the animation mode and the switch between the model and the drawing frame.
#include "UI/App/WndFrame.h"

#include <vector>

#include "UI/App/App.h"
#include "UI/Views/WndView3D.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglRenderer.h"

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_modes {

constexpr uint32_t kRendererAnimationMenu = 38;
constexpr int kModelFrame = 0, kDrawingFrame = 1;
enum : UINT {
    MODE_AXIS_X = 50000, MODE_AXIS_Z = 50002, MODE_SELECT_OBJECTS = 50003, MODE_SELECT_POINTS = 50004,
    MODE_EDIT_POINTS = 50005, MODE_SELECT_GROUPS = 50006, MODE_APPLY_ANIMATION = 50011, MODE_TOGGLE_ANIMATION = 50012,
    MODE_LOCAL_FRAME = 50013, MODE_WORLD_FRAME = 50014, MODE_MODEL_FRAME = 40250, MODE_DRAWING_FRAME = 40251,
    MODE_ANIMATION_FRAME = 767, MODE_RENDER_ANIMATION = 276,
};
// The tools that follow the transform option: move, rotate and scale.
constexpr int kFirstTransformTool = 10, kLastTransformTool = 12;

void SetSelectionMode(App& app, int mode)
{
    const int previous = app.pickMode;
    if (app.paramPage.IsBusy())
        return;
    const bool nothingSelected = app.selection.GetCount() == 0;
    // Points need a selection, or a tool whose points are picked.
    if ((mode == 1 && nothingSelected && !app.server.activeTool) || (mode == 2 && nothingSelected))
        return;
    app.pickMode = mode;
    // The server asks for its own modes through these commands and keeps its tool.
    if (mode >= 2 || (previous >= 2 && !app.server.modeChangeInProgress))
        app.StartEditTool();
    if (kglModelingTool* tool = app.server.activeTool)
        tool->Send(MT_MSG_PICK_MODE_CHANGED, mode);
    app.RedrawViews(0, 2, 0);
}

void SetTransformOption(App& app, int localFrame)
{
    app.document.localFrame = localFrame;
    const int tool = app.server.activeTool ? app.server.activeToolId : -1;
    if (tool >= kFirstTransformTool && tool <= kLastTransformTool)
        app.server.activeTool->Send(MT_MSG_LOCAL_FRAME_CHANGED);
}

}  // namespace frame_modes

void WndFrame::ShowInnerFrame(int n)
{
    using namespace frame_modes;
    App& app = *theApp;
    SetActiveInnerFrame(unsigned(n));
    app.ClearAccelerators();
    const std::vector<int> tables = n == kModelFrame ? std::vector<int>{621, 704} : std::vector<int>{705};
    for (int id : tables)
        if (HACCEL table = LoadAcceleratorsW(app.resourceModule, MAKEINTRESOURCEW(id)))
            app.AddAccelerators(wlAccTable(window, table));
    if (n == kModelFrame) {
        app.EnableShortcuts(1);
        app.EnableExtraAccelerators(1);
    }
}

// The world's animation mode as it now stands, applied to the windows.
void WndFrame::ApplyAnimationMode()
{
    using namespace frame_modes;
    App& app = *theApp;
    app.SetCurrentNode(nullptr, 0);
    if (WndDockingView* tools = dockingViews[VIEW_MAIN_TOOLS]) {
        if (app.document.GetAnimationMode()) {
            tools->Undock();
            tools->SetShown(0);
        } else {
            tools->SetShown(1);
            tools->Dock();
        }
    }
    if (app.currentRenderer && app.currentRenderer->MessageProc(kRendererAnimationMenu, 0, 0))
        EnableMenuItem(GetInnerFrame(kModelFrame)->menu, MODE_RENDER_ANIMATION, MF_BYCOMMAND | MF_ENABLED);
    app.document.SyncCameraAnimation();
    app.SetModified();
    RECT client;
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    app.ResetViews();
}

// Leaves the animation mode before another frame shows.
void WndFrame::LeaveAnimationMode()
{
    if (!theApp->document.GetAnimationMode())
        return;
    theApp->document.animationMode = 0;
    ApplyAnimationMode();
}

int WndFrame::OnModeCommand(UINT id)
{
    using namespace frame_modes;
    App& app = *theApp;
    if (id >= MODE_AXIS_X && id <= MODE_AXIS_Z) {
        int32_t& axis = app.axisToggles[id - MODE_AXIS_X];
        axis = !axis;
        app.PressModeButton(id, axis != 0);
        return 1;
    }
    if (id >= MODE_SELECT_OBJECTS && id <= MODE_SELECT_GROUPS) {
        SetSelectionMode(app, int(id - MODE_SELECT_OBJECTS));
        // A refused mode's button, pressed by the click, comes back up.
        app.SyncSelectionModeButtons();
        return 1;
    }
    switch (id) {
    case MODE_APPLY_ANIMATION:
        ApplyAnimationMode();
        return 1;
    case MODE_TOGGLE_ANIMATION:
        app.document.animationMode = !app.document.animationMode;
        ApplyAnimationMode();
        app.PressModeButton(id, app.document.animationMode != 0);
        return 1;
    case MODE_LOCAL_FRAME:
    case MODE_WORLD_FRAME:
        SetTransformOption(app, id == MODE_LOCAL_FRAME);
        return 1;
    case MODE_MODEL_FRAME:
        LeaveAnimationMode();
        ShowInnerFrame(kModelFrame);
        EnableMenuItem(GetInnerFrame(kModelFrame)->menu, MODE_RENDER_ANIMATION, MF_BYCOMMAND | MF_GRAYED);
        return 1;
    case MODE_DRAWING_FRAME:
        LeaveAnimationMode();
        if (app.renderWindow)
            SendMessageW(app.renderWindow, WM_CLOSE, 0, 0);
        ShowInnerFrame(kDrawingFrame);
        return 1;
    case MODE_ANIMATION_FRAME:
        if (app.document.GetAnimationMode())
            return 1;
        if (app.renderWindow)
            SendMessageW(app.renderWindow, WM_CLOSE, 0, 0);
        if (GetActiveInnerFrame() != kModelFrame)
            OnModeCommand(MODE_MODEL_FRAME);
        app.document.animationMode = 1;
        ApplyAnimationMode();
        return 1;
    default:
        return 0;
    }
}

void App::ResetViews()
{
    for (WndView3D* view : views3D) {
        if (!view->camera)
            continue;
        view->redrawLevel = 0;
        InvalidateRect(view->window, nullptr, TRUE);
    }
}
