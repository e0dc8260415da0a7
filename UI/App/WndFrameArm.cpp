// The digitizer arm at the main frame: the command that connects it and switches its use, and
// its update messages, whose tip becomes the point a control waits for or the place of a new
// object, and whose buttons accept the point, pick and finish the tool.
#include "UI/App/App.h"

#include <algorithm>
#include <cmath>

#include "UI/Views/WndParam.h"
#include "UI/Views/WndView3D.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

namespace {

constexpr UINT kCommandArm = 40052, kCommandFinishTool = 40121;
constexpr uint32_t kButton1 = 0x2, kButton2 = 0x4;

// The point of the control's parameter the arm moves: its single point, or the last of its
// list; null when it holds none.
kglVector4* CurrentPoint(const WndParam& control)
{
    kglMTParameter* param = control.param;
    if (!param || param->type != MTP_POINT || !param->value)
        return nullptr;
    if (!param->isArray)
        return static_cast<kglVector4*>(param->value);
    auto& list = *static_cast<kglFastMesh<kglVector4>*>(param->value);
    return list.GetCount() ? list.ItemPtr(list.GetCount() - 1) : nullptr;
}

// The point in the current work plane's coordinates.
kglVector4 InWorkPlane(App& app, const kglVector4& point)
{
    kglMatrix44 inverse;
    app.server.GetWorkPlaneInverse(&inverse, 0);
    kglVector4 local = point;
    inverse.TransformPointsInPlace(&local, 1);
    return local;
}

// The point input takes the arm's point; the accepting button adds it to a list or ends the
// single input.
void MovePointInput(App& app, WndParam& control, const kglVector4& point, bool accept)
{
    if (kglVector4* target = CurrentPoint(control))
        *target = kglVector4(point.x, point.y, point.z, 1);
    control.Refresh(0);
    if (control.tool)
        control.tool->Send(MT_MSG_CHANGING, control.paramIndex, 0);
    if (WndView3D* view = app.activeView) {
        view->DrawPointMarker(InWorkPlane(app, point));
        view->redrawLevel = std::min(view->redrawLevel, 1);
        InvalidateRect(view->window, nullptr, FALSE);
    }
    kglMTParameter* param = control.param;
    if (!accept || !param)
        return;
    if (param->listInputActive) {
        app.PushUndo();
        ++param->currentIndex;
        if (!control.tool || !control.tool->Send(MT_MSG_INSERT_ITEM, control.paramIndex, 0))
            --param->currentIndex;
    } else if (param->inputActive) {
        SendMessageW(control.window, WM_PARAM_INPUT_DONE, 0, 0);
    }
}

// A new object follows the arm; the accepting button leaves it there.
void MovePlacedNode(App& app, kglNode& node, const kglVector4& point, bool accept)
{
    node.matrix.SetIdentity();
    node.matrix.m[12] = point.x;
    node.matrix.m[13] = point.y;
    node.matrix.m[14] = point.z;
    app.RedrawViews(0, 1, 0);
    if (!accept)
        return;
    app.pendingObject = nullptr;
    app.SetPrompt(nullptr);
    app.paramPage.SendToTool(MT_MSG_CHANGED, -1, 0);
    app.PushUndo();
}

}  // namespace

void WndFrame::OnArmCommand()
{
    App& app = *theApp;
    if (app.arm.IsConnected())
        app.armActive = !app.armActive;
    else
        app.armMessage = app.arm.Connect(window);
    // An arm whose library could not be loaded is not shown as in use.
    const bool inUse = app.arm.IsConnected() && app.armActive;
    if (wlWndInnerFrame* model = GetInnerFrame(0))
        CheckMenuItem(model->menu, kCommandArm, MF_BYCOMMAND | (inUse ? MF_CHECKED : MF_UNCHECKED));
}

void WndFrame::OnArmUpdate()
{
    App& app = *theApp;
    double tip[3];
    uint32_t buttons = 0;
    if (!app.arm.GetTipPosition(tip) || !app.arm.GetButtons(buttons))
        return;
    const kglVector4 point = kglArmModelPoint(tip, [&](double metres) { return app.document.FromUnits(metres); }, app.scan);
    const uint32_t previous = app.armButtons;
    app.armButtons = buttons;
    const bool pressed1 = (buttons & kButton1) && !(previous & kButton1);
    const bool released1 = !(buttons & kButton1) && (previous & kButton1);
    const bool accept = app.armAcceptOnRelease ? released1 : pressed1;
    if (WndParam* control = app.WaitingPointParam; control && !app.pendingObject) {
        if (accept)
            app.armAcceptOnRelease = 0;
        MovePointInput(app, *control, point, accept);
    } else if (kglNode* node = app.pendingObject) {
        MovePlacedNode(app, *node, point, pressed1);
    } else if (app.paramPage.GetTool() && !(previous & kButton1) && buttons) {
        const intptr_t index = app.paramPage.SendToTool(MT_MSG_SELECTION_LIST, 0, 0);
        if (index != -1) {
            app.paramPage.SetPickedValue(int(index), -1, 0, 1, 0);
            app.armAcceptOnRelease = 1;
        }
    }
    if ((buttons & kButton2) && !(previous & kButton2))
        SendMessageW(window, WM_COMMAND, kCommandFinishTool, 0);
}

LRESULT App::WaitingPointValue(int component)
{
    const kglVector4* point = WaitingPointParam ? CurrentPoint(*WaitingPointParam) : nullptr;
    if (!point || component < 0 || component > 2)
        return LRESULT(INT64_MIN);
    const double value = component == 0 ? point->x : component == 1 ? point->y : point->z;
    return std::isfinite(value) && std::fabs(value) < 1e6 ? LRESULT(std::llround(value * 1e12)) : LRESULT(INT64_MIN);
}
