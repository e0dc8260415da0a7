// The main frame's tool commands: a tool started by its registry index (interrupting a running
// tool that allows it), repeated, or started by id; finishing the input that waits; switching the
// point-editing mode; and the rule that keeps most commands out of a running input: they end it
// and come back once its loop has gone.
#include "UI/App/WndFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "UI/App/App.h"
#include "UI/App/shell/MacroRecorder.h"
#include "UI/Views/WndView3D.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/history/kglToolStart.h"
#include "scene/kglLeaf.h"

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_tools {

constexpr uint32_t kLeafMayInterrupt = 72;
constexpr int kMacroToolStart = 5, kMacroFinish = 7, kMacroPointMode = 23;
constexpr UINT kRecentFileFirst = 16000;
enum : UINT {
    CMD_REPEAT_TOOL = 40126, CMD_TOOL_10 = 40127, CMD_TOOL_12 = 40129, CMD_VIEW_CAMERA = 40297, CMD_TOOL_266 = 40301,
    CMD_FINISH = 40121, CMD_POINT_MODE = 40197,
};
constexpr int kFirstToolById = 10, kPostedToolId = 266;
constexpr int kPickPoints = 1, kPickControlPoints = 2;

// The commands that wait for a running input, in id order; the tool commands, the two that may
// interrupt a running tool and Save (which asks first) decide for themselves.
constexpr UINT kWaitingCommands[] = {
    276,   40001, 40002, 40007, 40008, 40019, 40020, 40022, 40023, 40025, 40026, 40039, 40049,
    40050, 40071, 40072, 40073, 40079, 40091, 40093, 40116, 40127, 40128, 40129, 40144, 40145,
    40146, 40148, 40149, 40150, 40156, 40157, 40165, 40166, 40178, 40181, 40182, 40187, 40188, 40189,
    40194, 40195, 40196, 40199, 40254, 40267, 40269, 40285, 40288, 40289, 40290, 40291, 40296, 40304,
    40306,
};
static_assert(std::is_sorted(std::begin(kWaitingCommands), std::end(kWaitingCommands)));

bool IsInHistory(const App& app, const kglModelingTool* tool)
{
    for (const kglModelingTool* kept : app.document.history)
        if (kept == tool)
            return true;
    return false;
}

// The state a tool command starts from and leaves behind.
void ResetCommandState(App& app)
{
    app.commandRunning = 1;
    app.toolInterrupted = 0;
    app.commandTool = nullptr;
    app.commandNodes.SetCount(0, 0);
}

}  // namespace frame_tools

bool WndFrame::WaitsForInput(UINT id) const
{
    using namespace frame_tools;
    return std::binary_search(std::begin(kWaitingCommands), std::end(kWaitingCommands), id) ||
           (id >= kRecentFileFirst && id < kRecentFileFirst + 1000);
}

void WndFrame::PostAgainAfterInput(WPARAM wParam, LPARAM lParam)
{
    if (theApp->paramPage.IsInInputLoop())
        theApp->heldCommands.emplace_back(wParam, lParam);
    else
        PostMessageW(window, WM_COMMAND, wParam, lParam);
}

bool WndFrame::PostAgainWhileBusy(WPARAM wParam, LPARAM lParam)
{
    WndPP_Params& page = theApp->paramPage;
    // Outside the loop the page ends a waiting input at once and the command goes on.
    if (!page.IsBusy() || page.CancelInput())
        return false;
    PostAgainAfterInput(wParam, lParam);
    wlWndFrame::OnCommand(wParam, lParam);
    return true;
}

bool WndFrame::InterruptOrPostAgain(WPARAM wParam, LPARAM lParam)
{
    App& app = *theApp;
    if (!app.paramPage.IsBusy())
        return false;
    const kglModelingTool* running = app.server.activeTool;
    kglLeaf* result = running ? running->resultLeaf : nullptr;
    if (!result || !result->Send(frame_tools::kLeafMayInterrupt))
        return PostAgainWhileBusy(wParam, lParam);
    app.paramPage.cancelRequested = true;
    app.toolInterrupted = 1;
    app.paramPage.CancelInput();
    PostAgainAfterInput(wParam, lParam);
    return true;
}

void WndFrame::StartToolCommand(int index, WPARAM wParam, LPARAM lParam)
{
    using namespace frame_tools;
    App& app = *theApp;
    if (app.document.GetAnimationMode() && kglToolRegistrySend(index, MT_MSG_START_MODE) != MT_START_IN_ANIMATION) {
        kglToolForCommand(app, index);  // tells the user why nothing starts
        return;
    }
    if (InterruptOrPostAgain(wParam, lParam))
        return;
    app.lastToolIndex = index;
    MacroRecorder::WriteCode(kMacroToolStart, kglToolRegistryToolId(index));
    ResetCommandState(app);

    const kglToolStart start = kglToolForCommand(app, index);
    if (start.created) {
        app.commandTool = start.tool;
        app.paramPage.StartTool(start.tool, 0);
    } else if (!app.paramPage.StartTool(start.tool, 0)) {
        app.ForgetToolFromHistory();
        app.StartEditTool();
    }
    // The loop of the tool ran inside the start; a tool command that came meanwhile may have
    // interrupted it.
    if (app.toolInterrupted) {
        app.selectionState.RemoveInterruptedTool(app.commandTool);
        app.PushUndo();
    } else if (kglModelingTool* made = app.commandTool;
               made && app.server.activeTool != made && !IsInHistory(app, made)) {
        made->Release();  // refused or ended without a result: nothing holds it any more
    }
    ResetCommandState(app);
}

// The tool command of a registry index, as the menu sends it.
void WndFrame::RunToolCommand(int index)
{
    if (index >= 0)
        StartToolCommand(index, MAKEWPARAM(KGL_TOOL_COMMAND_FIRST + UINT(index), 0), 0);
}

int WndFrame::OnToolCommand(WPARAM wParam, LPARAM lParam)
{
    using namespace frame_tools;
    App& app = *theApp;
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id >= KGL_TOOL_COMMAND_FIRST && id < KGL_TOOL_COMMAND_FIRST + 1000) {
        if (code != 101 && code >= 100)
            return 0;
        StartToolCommand(int(id - KGL_TOOL_COMMAND_FIRST), wParam, lParam);
        return 1;
    }
    switch (id) {
    case CMD_REPEAT_TOOL:
        if (!InterruptOrPostAgain(wParam, lParam) && app.lastToolIndex >= 0) {
            // A repeat keeps the Control key as it was when the tool first started.
            app.server.controlFrozen = 1;
            RunToolCommand(app.lastToolIndex);
            app.server.controlFrozen = 0;
        }
        return 1;
    case CMD_VIEW_CAMERA:
        if (!InterruptOrPostAgain(wParam, lParam) && app.activeView && app.activeView->appView.viewObject) {
            app.SetCurrentNode(app.activeView->appView.viewObject, 0);
            app.StartEditTool();
            app.SetCurrentNode(nullptr, SEL_KEEP_TOOL);
        }
        return 1;
    case CMD_FINISH:
        FinishToolInput();
        return 1;
    case CMD_TOOL_266:
        if (const int index = kglToolRegistryIndexOf(kPostedToolId); index >= 0)
            PostMessageW(window, WM_COMMAND, KGL_TOOL_COMMAND_FIRST + UINT(index), 0);
        return 1;
    case CMD_POINT_MODE:
        if (!app.paramPage.IsBusy() && !app.pendingObject) {
            MacroRecorder::WriteCode(kMacroPointMode);
            app.server.RunPickModeCommand(app.pickMode == kPickControlPoints ? kPickPoints : kPickControlPoints);
        }
        return 1;
    default:
        if (id < CMD_TOOL_10 || id > CMD_TOOL_12)
            return 0;
        // The tools of these ids may not be built: then nothing starts.
        RunToolCommand(kglToolRegistryIndexOf(kFirstToolById + int(id - CMD_TOOL_10)));
        return 1;
    }
}

void WndFrame::FinishToolInput()
{
    MacroRecorder::WriteCode(frame_tools::kMacroFinish);
    if (theApp->server.RunFinishCommand()) {
        theApp->ForgetToolFromHistory();
        theApp->StartEditTool();
    }
    // A mouse move where the pointer is lets the views show what the finished input left.
    POINT cursor;
    if (GetCursorPos(&cursor))
        SetCursorPos(cursor.x, cursor.y);
}

int App::ToolState(int fact, int toolId)
{
    switch (fact) {
    case APP_TOOL_INDEX_OF: return kglToolRegistryIndexOf(toolId);
    case APP_TOOL_ACTIVE_ID: return server.activeTool ? server.activeToolId : -1;
    case APP_TOOL_IN_LOOP: return paramPage.IsInInputLoop();
    case APP_TOOL_ASKED: return paramPage.currentInput;
    default: return -1;
    }
}

LRESULT App::ResultValue(int param, int component)
{
    kglModelingTool* tool = server.activeTool;
    kglMTParamArray params;
    if (!tool || !tool->resultLeaf || component < 0 || component > 3 || !tool->Send(MT_MSG_PARAMETERS, &params) ||
        param < 0 || param >= params.count || !params.items[param].value || params.items[param].isArray)
        return LRESULT(INT64_MIN);
    const kglMTParameter& p = params.items[param];
    double value;
    if (p.type == MTP_POINT) {
        const kglVector4& v = *static_cast<const kglVector4*>(p.value);
        const double parts[4] = {v.x, v.y, v.z, v.w};
        value = parts[component];
    } else if (p.type == MTP_DOUBLE && component == 0)
        value = *static_cast<const double*>(p.value);
    else
        return LRESULT(INT64_MIN);
    return std::isfinite(value) && std::fabs(value) < 1e6 ? LRESULT(std::llround(value * 1e12)) : LRESULT(INT64_MIN);
}

void App::InputLoopEnded()
{
    std::vector<std::pair<WPARAM, LPARAM>> held;
    held.swap(heldCommands);
    for (const auto& [wParam, lParam] : held)
        PostMessageW(frame.window, WM_COMMAND, wParam, lParam);
}
