// The tool parameter page's tool: starting it (attach, history, controls, input), ending it, the
// messages the page sends it, and the controls' state as the modelling server asks for it.
#include "UI/Views/WndPP_Params.h"

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/calc/ParamInput.h"
#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlButton.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglTextTable.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorld.h"

namespace {

// String ids for kglLoadString: the parent caption when no tool is active, and the message text
// and caption shown for a refused attach.
constexpr uint32_t kTextNoTool = 1304;
constexpr uint32_t kTextToolRefused = 1344;
constexpr uint32_t kTextCaption = 1322;

// The undo store takes no snapshot while a tool starts: the start is one step.
void SuspendUndo(int suspend)
{
    // Passes Step(0) while suspended and Step(1) to resume. Without an undo store nothing happens.
    if (kglUndoStore* undo = kglGetApplication()->undoStore)
        undo->Step(suspend ? 0 : 1);
}

void SetParentText(HWND page, uint32_t textId)
{
    SetWindowTextW(GetParent(page), reinterpret_cast<const WCHAR*>(kglLoadString(textId)));
}

// Enables or disables one child. Returning TRUE lets EnumChildWindows go on through every
// descendant.
BOOL CALLBACK EnableChild(HWND child, LPARAM on)
{
    EnableWindow(child, BOOL(on));
    return TRUE;
}

// A fallback host used when the application is not a ToolInputHost. Being static, the reference
// returned stays valid.
class SpareToolInputHost final : public ToolInputHost {};

}  // namespace

ToolInputHost& GetToolInputHost()
{
    static SpareToolInputHost spare;
    auto* host = dynamic_cast<ToolInputHost*>(kglGetApplication());
    return host ? *host : spare;
}

// EnumChildWindows reaches every descendant, not just direct children. RDW_UPDATENOW repaints the
// whole tree at once.
void EnableWindowTree(HWND window, bool enable)
{
    EnableWindow(window, enable);
    EnumChildWindows(window, EnableChild, enable);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void WndPP_Params::RedrawAllViews()
{
    kglGetApplication()->RedrawViews(0, 0, 1);
}

// With no tool given, the active tool is re-entered, unless there is none or it already has a
// resultLeaf, which returns 0. Returns 1 once the tool has started. starting stays true
// throughout, and undo is suspended until attach is done.
int WndPP_Params::StartTool(kglModelingTool* tool, int attachArg)
{
    ToolInputHost& host = GetToolInputHost();
    starting = true;
    undoPending = false;
    endRequested = false;
    host.changed = 0;
    SuspendUndo(1);
    kglGetApplication()->inputOutputs.Clear();
    reentering = false;

    if (!tool) {
        if (!server->activeTool || server->activeTool->resultLeaf) {
            starting = false;
            SuspendUndo(0);
            return 0;
        }
        reentering = true;
        tool = server->activeTool;
    }
    // A tool from the construction history (or one running) keeps what it was attached to; the
    // re-entered tool stays so through the end message it gets below.
    const bool attached = tool->running || tool->resultLeaf;
    // The previous tool is ended first. When re-entering, EndTool keeps the page and the active
    // tool but still sends MT_MSG_END to a tool without a resultLeaf.
    EndTool();
    // The running tool's button shows pressed, and in front of its group.
    if (HWND button = HWND(host.ToolButton(int32_t(tool->Send(MT_MSG_TOOL_ID))))) {
        SendMessageW(button, wlBtnSetChecked, 1, 0);
        SendMessageW(button, wlBtnShowMember, 0, 0);
    }

    // Set before the parameter queries and attach. A failed attach relies on it so that EndTool
    // sends MT_MSG_END to this tool.
    server->activeTool = tool;
    // The parameter array and display order are fetched only for a new start. Re-entry keeps the
    // existing rows and their pointers.
    if (!reentering) {
        kglMTParamArray params;
        tool->Send(MT_MSG_PARAMETERS, &params);
        server->params = params.items;
        server->paramCount = params.count;
        displayOrder = reinterpret_cast<const int32_t*>(tool->Send(MT_MSG_PARAM_ORDER));
    }
    if (!attached) {
        const intptr_t answer = tool->Send(MT_MSG_ATTACH, static_cast<kglModelingServer*>(server), attachArg);
        // An attach answer of 0 or -1 fails; only -1 shows the message box. The page is cleared
        // and the active tool nulled.
        if (answer == 0 || answer == -1) {
            if (answer == -1)
                kglGetApplication()->MessageBox(kglLoadString(kTextToolRefused), kglLoadString(kTextCaption), MB_OK);
            starting = false;
            EndTool();
            server->activeTool = nullptr;
            SuspendUndo(0);
            return 0;
        }
        // An attached tool that already has a resultLeaf is appended to the world's history.
        if (tool->resultLeaf && kglGetApplication()->world)
            kglGetApplication()->world->history.Append(tool);
    }

    server->activeTool = tool;
    SetWindowTextW(GetParent(window), reinterpret_cast<const WCHAR*>(tool->Send(MT_MSG_NAME)));
    server->activeToolId = int32_t(tool->Send(MT_MSG_TOOL_ID));
    SuspendUndo(0);

    // Re-entry only refreshes every control, because the rows already exist.
    if (reentering) {
        RefreshControls(-1, 0);
    } else {
        RECT client;
        GetClientRect(window, &client);
        BuildControls(client);
        tool->Send(MT_MSG_PAGE_BUILT);
        // Only a newly attached tool runs the input loop at once. A tool taken from history or
        // already running does not.
        if (!attached)
            RunInputLoop();
        // Ended (or replaced) from inside the loop: its rows are gone, nothing is shown.
        if (server->activeTool != tool) {
            starting = false;
            return 0;
        }
        // The buttons are created hidden and are shown only after input has finished.
        for (HWND button : {doneButton, restartButton})
            if (button)
                ShowWindow(button, SW_SHOW);
        focusReturn = nullptr;
    }

    reentering = false;
    RedrawAllViews();
    // host.changed was reset at the start, so an undo step is pushed only for changes made while
    // starting.
    if (host.changed)
        host.PushUndo();
    starting = false;
    // Escape may have requested the end during the loop. It is carried out only now, after
    // starting has finished.
    if (endRequested)
        EndTool();
    return 1;
}

void WndPP_Params::ClearPage()
{
    DestroyControls();
    displayOrder = nullptr;
    // A waiting pointer never outlives its control.
    ToolInputHost& host = GetToolInputHost();
    host.WaitingPointParam = host.WaitingObjectParam = host.WaitingEntityParam = nullptr;
    host.WaitingListParam = host.WaitingParam = nullptr;

    wlApp* pump = host.MessagePump();
    // Each table is unregistered from the pump when there is one, destroyed, and nulled. A second
    // ClearPage is then harmless.
    for (HACCEL* table : {&paramAccelerators, &keyAccelerators}) {
        if (!*table)
            continue;
        if (pump)
            pump->RemoveAccelerators(*table);
        DestroyAcceleratorTable(*table);
        *table = nullptr;
    }
    for (HWND* button : {&doneButton, &restartButton}) {
        if (*button)
            DestroyWindow(*button);
        *button = nullptr;
    }
    // With no rows, the content height goes back to zero.
    contentHeight = 0;
    InvalidateRect(window, nullptr, TRUE);
}

void WndPP_Params::EndTool()
{
    ToolInputHost& host = GetToolInputHost();
    // When re-entering, the page, the active tool and any running loop are all kept.
    if (!reentering) {
        if (inInputLoop) {
            // Stopping the loop alone is not enough, so the host is also told input was aborted.
            // Nulling activeTool below makes RunInputLoop skip the enabling and the end message.
            RequestStop();
            host.InputAborted = true;
        }
        ClearPage();
    }
    if (server->activeTool) {
        // The tool's button is unchecked by rewriting its image state.
        if (HWND button = HWND(host.ToolButton(server->activeToolId))) {
            wlButtonImage image;
            SendMessageW(button, wlBtnGetImage, 0, LPARAM(&image));
            image.checked = 0;
            SendMessageW(button, wlBtnSetImage, 0, LPARAM(&image));
        }
    }
    // MT_MSG_END goes only to a tool without a resultLeaf.
    if (server->activeTool && !server->activeTool->resultLeaf)
        server->activeTool->Send(MT_MSG_END);
    if (!reentering) {
        server->activeTool = nullptr;
        server->activeToolId = -1;
    }
    SetParentText(window, kTextNoTool);
    // A pending undo step is pushed once and the flag cleared.
    if (undoPending) {
        host.PushUndo();
        undoPending = false;
    }
}

intptr_t WndPP_Params::SendToTool(uint32_t code, intptr_t a, intptr_t b)
{
    // Returns 0 when no tool is active.
    return server->activeTool ? server->activeTool->MessageProc(code, a, b) : 0;
}

intptr_t WndPP_Params::NotifyTool7(intptr_t a)
{
    return SendToTool(MT_MSG_CHANGED, a, 0);
}

intptr_t WndPP_Params::SendToolVector(intptr_t a, intptr_t b)
{
    return SendToTool(MT_MSG_GET_POINT, a, b);
}

// A plain WaitingParam does not count here. Only the loop and the point, object, entity and list
// waits do.
int WndPP_Params::IsBusy()
{
    const ToolInputHost& host = GetToolInputHost();
    return inInputLoop || host.WaitingPointParam || host.WaitingObjectParam || host.WaitingEntityParam ||
           host.WaitingListParam;
}

bool WndPP_Params::HasTool() const
{
    return server && server->activeTool;
}

bool WndPP_Params::ToolHasResult() const
{
    return HasTool() && server->activeTool->resultLeaf;
}

kglModelingTool* WndPP_Params::GetTool()
{
    return server ? server->activeTool : nullptr;
}

// Returns false while the loop runs, because it stops at its next message. Otherwise it finishes
// any control that is still waiting and returns true.
bool WndPP_Params::CancelInput()
{
    if (IsBusy())
        RequestStop();
    if (inInputLoop)
        return false;
    const ToolInputHost& host = GetToolInputHost();
    if (host.WaitingPointParam || host.WaitingObjectParam || host.WaitingEntityParam || host.WaitingListParam)
        kglGetApplication()->OnCommand(kCommandToolFinished);
    return true;
}

// Converts a parameter index to its display position and returns that row's control. Returns null
// for a missing server or when either number is out of range.
WndParam* WndPP_Params::ControlOf(int index) const
{
    if (!server || index < 0 || index >= server->paramCount)
        return nullptr;
    const uint32_t position = uint32_t(ParamDisplayPosition(displayOrder, server->paramCount, index));
    return position < controls.GetCount() ? controls[position] : nullptr;
}

// The same mapping as ControlOf, for the caption box.
HWND WndPP_Params::CaptionOf(int index) const
{
    const uint32_t position = uint32_t(ParamDisplayPosition(displayOrder, server->paramCount, index));
    return position < captionBoxes.GetCount() ? captionBoxes[position] : nullptr;
}

void WndPP_Params::RefreshControls(int index, intptr_t arg)
{
    if (destroyingControls)
        return;
    // An index of -1 refreshes every row. Nothing is refreshed while DestroyControls is running.
    if (index == -1) {
        for (WndParam* control : controls)
            control->Refresh(int(arg));
    } else if (WndParam* control = ControlOf(index)) {
        control->Refresh(int(arg));
    }
}

void WndPP_Params::SetControlState(int index, int enable)
{
    WndParam* control = ControlOf(index);
    if (!control)
        return;
    if (HWND caption = CaptionOf(index))
        EnableWindowTree(caption, enable);
    EnableWindowTree(control->window, enable);
    control->Refresh(0);
    kglMTParameter& param = server->params[index];
    // The parameter's flag is kept in step, so RunInputLoop's re-enabling keeps a disabled row
    // disabled.
    param.flags = enable ? param.flags & ~MTP_FLAG_DISABLED : param.flags | MTP_FLAG_DISABLED;
}

void WndPP_Params::ActivateParam(int index)
{
    WndParam* control = ControlOf(index);
    if (!control)
        return;
    HWND target = control->window;
    // Focus goes to the control itself if it is a tab stop, else to its first direct child that is
    // one. A hidden row has none, so focus stays where it is.
    if (!(GetWindowLongW(target, GWL_STYLE) & WS_TABSTOP)) {
        target = GetWindow(control->window, GW_CHILD);
        while (target && !(GetWindowLongW(target, GWL_STYLE) & WS_TABSTOP))
            target = GetWindow(target, GW_HWNDNEXT);
    }
    if (target)
        SetFocus(target);
    const kglMTParameter& param = server->params[index];
    // An array of points or objects also starts list input.
    if (param.isArray && (param.type == MTP_POINT || param.type == MTP_OBJECT))
        SendMessageW(control->window, WM_PARAM_BEGIN_LIST, 0, 0);
}

void WndPP_Params::NotifyControls(int a)
{
    for (WndParam* control : controls)
        control->EnableSync(a);
}

void WndPP_Params::Enable(int on)
{
    EnableWindowTree(window, on);
}

uintptr_t WndPP_Params::ControlWindow(int index)
{
    // Answers 0 when no row exists for the index.
    WndParam* control = ControlOf(index);
    return control ? uintptr_t(control->window) : 0;
}

int WndPP_Params::GetWaitingIndex()
{
    // The parameter index of the waiting control, or -1 when none waits.
    const WndParam* waiting = GetToolInputHost().WaitingParam;
    return waiting ? waiting->paramIndex : -1;
}

int WndPP_Params::GetPointInputIndex()
{
    const WndParam* waiting = GetToolInputHost().WaitingPointParam;
    return waiting ? waiting->paramIndex : -1;
}

// Posts or sends the message with both arguments 0. It does nothing when no row exists for the
// index.
void WndPP_Params::SendControlMessage(int index, uint32_t message, int post)
{
    WndParam* control = ControlOf(index);
    if (!control)
        return;
    if (post)
        PostMessageW(control->window, message, 0, 0);
    else
        SendMessageW(control->window, message, 0, 0);
}
