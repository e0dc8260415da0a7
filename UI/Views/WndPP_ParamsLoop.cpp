// The tool parameter page's input loop, the one general message pump of the program; picks and
// typed values from the views; and the page's commands (Done, Restart and its keys).
#include "UI/Views/WndPP_Params.h"

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/calc/ParamInput.h"
#include "UI/Views/calc/ParamLayout.h"
#include "UI/WindowLib/wlApp.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglNode.h"

namespace {

// A tool id compared with activeToolId in Escape: that tool is not ended by Escape outside the
// input loop.
constexpr int kMultiObjectPointEdit = 81;
// The command Escape sends to the application when pick mode is 1 or 2.
constexpr uint32_t kCommandLeavePointModes = 50003;

// Command ids from the tables built in BuildControls. Escape is 0xFFFF and Ctrl+Enter is 0xFFFE; a
// mnemonic sets bit 0x8000 and carries the parameter index in the low bits.
enum : WORD { kCommandEscape = 0xFFFF, kCommandCtrlEnter = 0xFFFE, kCommandMnemonic = 0x8000 };

// Removes the console prompt that AskInput set.
void ClearPrompt()
{
    kglGetApplication()->SetConsolePrompt(nullptr, nullptr, 0, 0);
}

// A parameter is still waiting while either its list input or its single input is active. AskInput
// pumps until both flags are clear.
bool Pending(const kglMTParameter& param)
{
    return param.listInputActive || param.inputActive;
}

}  // namespace

// Takes one message; false when the loop must stop: no pump, or the program is quitting (the
// quit is posted again for the loop outside).
bool WndPP_Params::PumpOne()
{
    wlApp* pump = GetToolInputHost().MessagePump();
    // Run with these arguments takes one message. A result of 1 means quit, so the quit code is
    // posted again and the loop stops with a cancel. No pump gives -1, which also stops and
    // cancels but posts nothing.
    const int taken = pump ? pump->Run(0, nullptr, 0, 0, 1, 0) : -1;
    if (taken == 1)
        PostQuitMessage(pump->GetQuitCode());
    if (taken != 0)
        cancelRequested = true;
    return taken == 0;
}

// position is a display position. The function returns 1 to move on, 0 when the tool has gone and
// -1 when the same parameter must be asked again. currentInput names the parameter being asked.
int WndPP_Params::AskInput(int position)
{
    kglModelingTool* tool = server->activeTool;
    const int index = ParamDisplayIndex(displayOrder, server->paramCount, position);
    kglMTParameter& param = server->params[index];
    WndParam* control = position < int(controls.GetCount()) ? controls[position] : nullptr;
    currentInput = index;
    // Only parameters with MTP_FLAG_INPUT are asked. Any other returns 1 at once.
    if (param.flags & MTP_FLAG_INPUT) {
        if (control)
            SendMessageW(control->window, param.isArray ? WM_PARAM_BEGIN_LIST : WM_PARAM_BEGIN_INPUT, 0, 0);
        // Starting input may already have ended or replaced the tool, so it is checked before the
        // tool's parameters are read.
        if (server->activeTool != tool)
            return 0;
        // The prompt's text comes from the parameter named by promptSource when that index is
        // valid, otherwise from this one. It uses the prompt and falls back to the label.
        const int source = param.promptSource >= 0 && param.promptSource < server->paramCount ? param.promptSource : index;
        const kglMTParameter& texts = server->params[source];
        kglGetApplication()->SetConsolePrompt(texts.prompt ? texts.prompt : texts.label, &param,
                                              control ? uintptr_t(control->window) : 0, 0);
        ToolInputHost& host = GetToolInputHost();
        WndView3D* view = host.ActiveView();
        // When a point control waits with MTP_FLAG_MOVE_ON_INPUT, a mouse move at the current
        // cursor position, in view client coordinates, is sent to the active view. The view thus
        // reacts before the user moves the mouse.
        if (server->activeTool == tool && host.WaitingPointParam &&
            (host.WaitingPointParam->param->flags & MTP_FLAG_MOVE_ON_INPUT) && view) {
            POINT cursor;
            GetCursorPos(&cursor);
            ScreenToClient(view->window, &cursor);
            SendMessageW(view->window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
        }
        // The tool may go at any message, and its parameters with it: it is checked first.
        while (server->activeTool == tool && !cancelRequested && Pending(param) && PumpOne()) {
        }
        if (server->activeTool != tool)
            return 0;
        // After a cancel the prompt is left in place; RunInputLoop clears it.
        if (!cancelRequested) {
            // When input completed and the tool asks for a repeat, this returns -1 and keeps
            // currentInput and the prompt. RunInputLoop then asks the same position again.
            if (!Pending(param) && tool->Send(MT_MSG_REPEAT_INPUT, index))
                return -1;
            ClearPrompt();
        }
    }
    currentInput = -1;
    return 1;
}

// Runs only when there are input positions or a pending object, and a tool. The tail after the
// block always runs, and the function always returns true.
bool WndPP_Params::RunInputLoop()
{
    ToolInputHost& host = GetToolInputHost();
    kglApplication* app = kglGetApplication();
    kglModelingTool* tool = server->activeTool;
    const std::vector<int> inputs = ParamInputPositions(server->params, server->paramCount, displayOrder);
    if ((!inputs.empty() || app->pendingObject) && tool) {
        // The tool gets MT_MSG_INPUT_BEGIN here, but MT_MSG_INPUT_END only if it is still the
        // active tool when input ends.
        tool->Send(MT_MSG_INPUT_BEGIN);
        inInputLoop = true;
        currentInput = -1;
        cancelRequested = false;
        // Shortcuts are off and every row is disabled while values come from the views.
        app->EnableShortcuts(0);
        for (HWND box : captionBoxes)
            EnableWindowTree(box, false);
        for (WndParam* control : controls)
            EnableWindowTree(control->window, false);

        // The object being placed is waited for first, until the application clears pendingObject
        // or input is cancelled.
        while (app->pendingObject && !cancelRequested && PumpOne()) {
        }
        ClearPrompt();

        // k advances only after an answer of 1 with no cancel. A -1 repeats the same position, and
        // a 0 or a cancel leaves the loop. The loop also ends once the tool is no longer active.
        for (size_t k = 0; k < inputs.size() && server->activeTool == tool;) {
            const int asked = AskInput(inputs[k]);
            if (asked == -1)
                continue;  // the tool asks the same parameter again
            currentInput = -1;
            if (asked == 0)
                break;
            if (cancelRequested) {
                // On cancel, the object being placed gets an identity matrix and is dropped. If
                // any control still waits, kCommandToolFinished is sent between SuspendMacro(1)
                // and SuspendMacro(0).
                if (kglNode* placing = app->pendingObject) {
                    placing->matrix.SetIdentity();
                    app->pendingObject = nullptr;
                }
                if (host.WaitingPointParam || host.WaitingObjectParam || host.WaitingEntityParam ||
                    host.WaitingListParam || host.WaitingParam) {
                    host.SuspendMacro(1);
                    app->OnCommand(kCommandToolFinished);
                    host.SuspendMacro(0);
                }
                ClearPrompt();
                break;
            }
            k++;
        }

        // A tool ended (or replaced) meanwhile took its rows with it: nothing of it is left to
        // enable or tell.
        if (server->activeTool == tool) {
            // The whole page is enabled, then the rows of disabled parameters are disabled again
            // along with their captions. A caption is touched only when its index exists.
            EnableWindowTree(window, true);
            for (uint32_t j = 0; j < controls.GetCount(); j++) {
                WndParam* control = controls[j];
                if (control->param->flags & MTP_FLAG_DISABLED) {
                    EnableWindow(control->window, FALSE);
                    if (j < captionBoxes.GetCount())
                        EnableWindow(captionBoxes[j], FALSE);
                }
                control->Refresh(0);
            }
            cancelRequested = false;
            // A tool with a resultLeaf loses the Escape and Ctrl+Enter table once input ends. The
            // handle is nulled so ClearPage does not destroy it a second time.
            if (tool->resultLeaf && keyAccelerators) {
                if (wlApp* pump = host.MessagePump())
                    pump->RemoveAccelerators(keyAccelerators);
                DestroyAcceleratorTable(keyAccelerators);
                keyAccelerators = nullptr;
            }
            tool->Send(MT_MSG_INPUT_END);
            if (WndView3D* view = host.ActiveView())
                SetFocus(view->window);
        }
        currentInput = -1;
    }
    inInputLoop = false;
    app->EnableShortcuts(1);
    host.InputLoopEnded();
    return true;
}

// Ends the single waiting control, checked in this order: point, object or entity, list, plain. It
// returns false only when nothing waits, even if no message was sent.
bool WndPP_Params::EndWaitingInput(bool finishing)
{
    const ToolInputHost& host = GetToolInputHost();
    // Sends the first message when its flag is active, otherwise the second when its flag is. A
    // point ends list input first; an object or entity ends single input first.
    auto end = [](WndParam* control, UINT first, UINT second) {
        const kglMTParameter& param = *control->param;
        if (first == WM_PARAM_END_LIST ? param.listInputActive : param.inputActive)
            SendMessageW(control->window, first, 0, 0);
        else if (second && (second == WM_PARAM_END_LIST ? param.listInputActive : param.inputActive))
            SendMessageW(control->window, second, 0, 0);
    };
    if (WndParam* point = host.WaitingPointParam) {
        end(point, WM_PARAM_END_LIST, WM_PARAM_INPUT_DONE);
        RedrawAllViews();
    } else if (WndParam* picked = host.WaitingObjectParam ? host.WaitingObjectParam : host.WaitingEntityParam) {
        end(picked, WM_PARAM_INPUT_DONE, WM_PARAM_END_LIST);
    } else if (WndParam* list = host.WaitingListParam) {
        // A waiting list is ended only when finishing. SetPickedValue passes false and so leaves
        // list input open.
        if (finishing)
            end(list, WM_PARAM_INPUT_DONE, 0);
    } else if (host.WaitingParam) {
        end(host.WaitingParam, WM_PARAM_INPUT_DONE, 0);
    } else {
        return false;
    }
    return true;
}

// Passes finishing as true, so list input ends as well. Returns 1 when some control was waiting.
int WndPP_Params::FinishInput()
{
    const bool finished = EndWaitingInput(true);
    // Finished by a sent message, the loop would wait for a posted one before it asks on.
    if (finished && inInputLoop && window)
        PostMessageW(window, WM_NULL, 0, 0);
    return finished;
}

// Ignored while an object is being placed or no tool is active. Any other waiting input ends
// first, which may end the tool, so the tool is checked again. Flag 2 suppresses the refresh and
// the choice display; flag 1 starts input again on a pick parameter. HandleCommand's mnemonic path
// passes -1, 0, 1.
int WndPP_Params::SetPickedValue(int index, int value, int op, int flags, intptr_t extra)
{
    kglModelingTool* tool = server->activeTool;
    if (kglGetApplication()->pendingObject || !tool)
        return 0;
    EndWaitingInput(false);
    WndParam* control = ControlOf(index);
    if (!control || server->activeTool != tool)
        return 0;
    kglMTParameter& param = server->params[index];
    int result = 0;
    switch (param.type) {
    case MTP_POINT:
    case MTP_OBJECT:
    case MTP_POINT_REFS:
        result = SendPickToTool(*tool, param, index, value, op, extra);
        if (!(flags & 2) && server->activeTool == tool)
            control->Refresh(0);
        break;
    case MTP_LIST:
        if (op != 2 && !(flags & 2))
            SendMessageW(control->window, WM_PARAM_SHOW_CHOICE, value, 0);
        result = SendPickToTool(*tool, param, index, value, op, extra);
        break;
    case MTP_BUTTON: {
        // The button's control holds focus while the tool handles MT_MSG_CHANGED, and focus is
        // then returned. This case leaves result at 0.
        HWND focus = GetFocus();
        SetFocus(control->window);
        tool->Send(MT_MSG_CHANGED, index);
        SetFocus(focus);
        kglGetApplication()->DoFullRedraw();
        break;
    }
    case MTP_PICK:
        result = SendPickToTool(*tool, param, index, value, op, extra);
        break;
    default:
        break;
    }
    const bool picks = param.type == MTP_POINT || param.type == MTP_OBJECT || param.type == MTP_POINT_REFS ||
                       param.type == MTP_PICK;
    if (picks && (flags & 1) && server->activeTool == tool)
        SendMessageW(control->window, WM_PARAM_BEGIN_INPUT, 0, 0);
    RedrawAllViews();
    return result;
}

// The order matters: end the tool, then remove it from history, redraw, and only then start the
// edit tool.
void WndPP_Params::Done()
{
    ToolInputHost& host = GetToolInputHost();
    EndTool();
    host.ForgetToolFromHistory();
    RedrawAllViews();
    host.StartEditTool();
}

// History updates stay off through the apply and the repeated input loop. They are turned back on
// before MT_MSG_CHANGED with -1 is sent.
void WndPP_Params::Restart()
{
    kglSetHistoryUpdate(0);
    SendToTool(MT_MSG_APPLY, 0, 0);
    RedrawAllViews();
    RunInputLoop();
    kglSetHistoryUpdate(1);
    SendToTool(MT_MSG_CHANGED, -1, 0);
    RedrawAllViews();
}

// Sets the flag and posts WM_NULL, so a PumpOne blocked on an empty queue returns and the loop
// sees the cancel.
void WndPP_Params::RequestStop()
{
    cancelRequested = true;
    if (inInputLoop && window)
        PostMessageW(window, WM_NULL, 0, 0);
}

void WndPP_Params::Escape()
{
    // The tool's answer to MT_MSG_CANCEL_INPUT decides the outcome. 0 marks the host's input as
    // aborted, and 2 sets endRequested, which StartTool acts on once starting is finished.
    if (inInputLoop) {
        const intptr_t answer = SendToTool(MT_MSG_CANCEL_INPUT, 0, 0);
        RequestStop();
        if (answer == 0)
            GetToolInputHost().InputAborted = true;
        else if (answer == 2)
            endRequested = true;
    } else if (HasTool() && !ToolHasResult() && server->activeToolId != kMultiObjectPointEdit) {
        Done();
    } else if (kglGetApplication()->pickMode == 1 || kglGetApplication()->pickMode == 2) {
        kglGetApplication()->OnCommand(kCommandLeavePointModes);
    }
}

void WndPP_Params::HandleCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD id = LOWORD(wParam);
    // A non-null lParam means a child control sent the command. The buttons are matched by handle,
    // and any other child sending notification code 1 gets the command sent back to it.
    if (HWND child = reinterpret_cast<HWND>(lParam)) {
        if (child == doneButton)
            Done();
        else if (child == restartButton)
            Restart();
        else if (HIWORD(wParam) == 1)
            SendMessageW(child, WM_COMMAND, wParam, lParam);
    } else if (id == kCommandEscape) {
        Escape();
    } else if (id == kCommandCtrlEnter) {
        // Ctrl+Enter records a macro event with code 8, then stops input.
        ParamMacroEvent event;
        event.code = 8;
        GetToolInputHost().WriteMacro(event);
        RequestStop();
    } else if (id & kCommandMnemonic) {
        SetPickedValue(id & ~kCommandMnemonic, -1, 0, 1, 0);
    }
}
