// The user interface's modelling server: its answers from the application's state, the work
// plane and view frame for new objects, placing and naming new objects, message boxes, the undo
// level, pick modes and the hot spot of a picked tool handle.
#include "scene/history/ModelingServer.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHotSpot.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorld.h"

namespace {

constexpr int32_t kMultiObjectPointEdit = 81;  // MT_MulObjPtEdit works in the world frame
constexpr uint32_t kTextPlacePrompt = 1335;
constexpr uint32_t kCommandToolFinished = 40121;
// The four pick-mode commands are consecutive: mode m sends kCommandPickMode0 + m, so modes 0 to 3
// give 50003 to 50006.
constexpr uint32_t kCommandPickMode0 = 50003;
constexpr uint32_t kControlInputDone = 1031;
constexpr uint32_t kControlStartInput = 1034;
constexpr uint32_t kKernelViewDirection = 77;
constexpr int32_t kKindParallelCamera = 5;
constexpr int32_t kKindPerspectiveCamera = 6;
constexpr int kSetCurrentNewNode = 0x2a;
constexpr int kSetCurrentClear = 2;

// The Windows message-box types, icons and button ids the application's box speaks.
constexpr uint32_t kWinButtons[] = {0x0 /*OK*/, 0x1 /*OK, Cancel*/, 0x4 /*Yes, No*/, 0x3 /*Yes, No, Cancel*/};
// Indexed by icon - 1 in MessageBox; icon 0 and values above 4 add no icon bits.
constexpr uint32_t kWinIcons[] = {0x20 /*question*/, 0x30 /*warning*/, 0x10 /*error*/, 0x40 /*information*/};
constexpr int kWinIdOk = 1, kWinIdYes = 6, kWinIdNo = 7;

// a x b in the usual right-handed sense (kglVector4Cross answers b x a).
kglVector4 Cross(const kglVector4& a, const kglVector4& b) { return kglVector4Cross(b, a); }

// Returns the node's global matrix by value so callers can assign it straight into an output
// matrix; the second argument is always 0 here.
kglMatrix44 Global(kglNode* node) {
    kglMatrix44 m;
    node->GetGlobalMatrix(&m, 0);
    return m;
}

}  // namespace

kglFastMesh<kglNode*>* ModelingServer::GetSelection() { return &app.selection; }

kglWorld* ModelingServer::GetWorld() { return app.world; }

kglUndoStore* ModelingServer::GetUndoStore() { return app.undoStore; }

// Pick modes 1 and 2 count as component mode; modes 0 and 3 do not.
int ModelingServer::IsComponentMode() { return app.pickMode == 1 || app.pickMode == 2; }

bool ModelingServer::PageBusy() const { return page && page->IsBusy(); }

// Null when there is no parameter array or the index falls outside 0 to paramCount - 1, so callers
// may pass -1 from a missing page or a page with no waiting control.
kglMTParameter* ModelingServer::ParamRecord(int index) const {
    return params && index >= 0 && index < paramCount ? &params[index] : nullptr;
}

// Only while in component mode or while the page is busy, and then only for the active tool unless
// SetInteractiveOverride has set the override.
int ModelingServer::IsToolInteractive(kglModelingTool* tool) {
    return (IsComponentMode() || PageBusy()) && (tool == activeTool || interactiveOverride);
}

// Toggles 0, 1 and 2 give bits 1, 2 and 4; for example the first and third on gives 5.
int ModelingServer::GetAxisMask() {
    return (app.axisToggles[0] ? 1 : 0) | (app.axisToggles[1] ? 2 : 0) | (app.axisToggles[2] ? 4 : 0);
}

// Every path starts from the identity, which stands as the world frame whenever no later rule
// applies.
void ModelingServer::GetWorkPlane(kglMatrix44* out, int flags) {
    out->SetIdentity();
    kglWorld* world = app.world;
    kglNode* cplane = world ? world->currentCPlane : nullptr;
    bool localFrame = world && world->localFrame == 1;
    // While a new object waits for its place, the construction plane wins, then the parent's frame
    // in local-frame mode; the active tool is not consulted on this path.
    if (app.pendingObject) {
        kglNode* parent = app.pendingObject->GetParent();
        if (cplane)
            *out = Global(cplane);
        else if (localFrame && parent)
            *out = Global(parent);
        return;
    }
    // Control-point mode and the multi-object point editor keep the world frame and skip the
    // tool's adjustment.
    if (app.pickMode == 2) return;
    if (activeTool && activeTool->Send(MT_MSG_TOOL_ID) == kMultiObjectPointEdit) return;
    // Flag bit 2 outside local-frame mode asks only for the construction plane (identity without
    // one); otherwise the current node's frame is used unless bit 1 is set, falling back to the
    // construction plane.
    if ((flags & 2) && !localFrame) {
        if (cplane) *out = Global(cplane);
    } else if (app.currentNode && !(flags & 1)) {
        *out = Global(app.currentNode);
    } else if (cplane) {
        *out = Global(cplane);
    }
    // The active tool gets the last word and may rewrite out.
    if (activeTool) activeTool->Send(MT_MSG_WORK_PLANE, out, 0);
}

void ModelingServer::ChooseViewPlane(kglLeaf& camera, kglVector4& x, kglVector4& y) const {
    auto* data = reinterpret_cast<const kglCameraData*>(camera.SendKernel(LK_MSG_GET_DATA));
    // Without camera data, x and y are left as the caller passed them.
    if (!data) return;
    // z is the normal of the plane spanned by x and y; the switch below re-spans the plane from
    // two of x, y and z.
    kglVector4 z = Cross(x, y);
    // -1 picks by view direction; 0 forces the plane spanned by y and z; 1 forces the one spanned
    // by x and z; any other value keeps x and y.
    switch (data->workPlaneChoice) {
    case -1: {
        kglVector4 d = data->target - data->eye;
        // Example: with x = (1,0,0), y = (0,1,0) and the eye looking along -y, a = 0, b = |d| and
        // c = 0, so y becomes z and the plane spanned by x and z faces the viewer.
        double a = std::fabs(kglVec3Dot(x, d)), b = std::fabs(kglVec3Dot(y, d)), c = std::fabs(kglVec3Dot(z, d));
        // The plane that faces the viewer most squarely; ties favour Y over X, X or Y over Z.
        if (b >= a && b >= c) {
            y = z;
        } else if (b < a && a >= c) {
            x = y;
            y = z;
        }
        break;
    }
    case 0:
        x = y;
        y = z;
        break;
    case 1:
        y = z;
        break;
    default:
        break;
    }
}

void ModelingServer::GetViewFrame(kglVector4* out, int flags) {
    kglLeaf* camera = app.currentView ? app.currentView->viewObject : nullptr;
    if (!camera) {
        // With no view object, the base class fills the frame.
        kglModelingServer::GetViewFrame(out, flags);
        return;
    }
    if (camera->kindId == kKindParallelCamera) {
        auto* data = reinterpret_cast<const kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
        // Missing camera data leaves out untouched, including the w components.
        if (!data) return;
        kglVector4 d = data->target - data->eye;
        // The right vector is d × up and the screen-up vector is right × d, both unnormalised,
        // with their lengths following |d| and |up|. The origin is the world origin.
        out[0] = Cross(d, data->up);
        out[1] = Cross(out[0], d);
        out[2] = {0, 0, 0, 1};
    } else if (camera->kindId == kKindPerspectiveCamera) {
        // The unit axes and origin go through the work plane: the origin as a point and the axes
        // as vectors, so the plane's translation moves only the origin.
        kglVector4 x{1, 0, 0, 1}, y{0, 1, 0, 1}, origin{0, 0, 0, 1};
        kglMatrix44 plane;
        GetWorkPlane(&plane, flags);
        plane.TransformPointsInPlace(&origin, 1);
        plane.TransformVectorsInPlace(&x, 1);
        plane.TransformVectorsInPlace(&y, 1);
        // The camera re-chooses the plane only when there is no construction plane.
        if (!(app.world && app.world->currentCPlane)) ChooseViewPlane(*camera, x, y);
        out[0] = x;
        out[1] = y;
        out[2] = origin;
    } else {
        // For other camera kinds, out is left untouched.
        return;
    }
    // All three entries get w = 1, the axis vectors as well as the origin.
    for (int i = 0; i < 3; i++) out[i].w = 1;
}

void ModelingServer::CopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix) {
    kglCopyPlacement(source, target, matrix);
}

int ModelingServer::IsPointInputActive() {
    // Without a page the index is -1, so ParamRecord gives null and the answer is 0.
    kglMTParameter* param = ParamRecord(page ? page->GetPointInputIndex() : -1);
    return param && param->inputActive;
}

int ModelingServer::GetRendererId() { return app.CurrentRendererId(); }

void ModelingServer::AddNode(kglNode* node, int flags) {
    // The target is the current group, or the root group for MS_ADD_TO_ROOT or when none is
    // current. A current node that is not a group is replaced by its parent.
    kglNode* target = app.currentGroup;
    if ((flags & MS_ADD_TO_ROOT) || !target)
        target = app.world ? app.world->GetRootGroup() : nullptr;
    else if (!target->IsGroup())
        target = target->GetParent();
    // With no target the node is not added, and nothing is marked or recorded.
    if (!target) return;
    kglAddNewNode(target, node);
    app.SetModified();
    // During a command that has no command tool of its own, each new node is also collected in
    // commandNodes.
    if (app.commandRunning && !app.commandTool) app.commandNodes.Append(node);
    if (!(flags & MS_ADD_KEEP_CURRENT)) app.SetCurrentNode(node, kSetCurrentNewNode);
    // For interactive placement, the node becomes pendingObject, which GetWorkPlane and
    // RunFinishCommand check. The input point is reset to the origin and the prompt is taken from
    // the active tool, or else from the loaded string.
    if (!(flags & MS_ADD_PLACE_INTERACTIVELY)) return;
    if (app.world) app.world->UpdateSnapCandidates();
    app.pendingObject = node;
    app.inputPoint = {0, 0, 0, 1};
    auto* prompt = activeTool ? reinterpret_cast<const char16_t*>(activeTool->Send(MT_MSG_PROMPT)) : nullptr;
    app.SetPrompt(prompt ? prompt : app.LoadStringCopy(kTextPlacePrompt));
}

intptr_t ModelingServer::RendererMessage(int rendererId, uint32_t message, intptr_t a, intptr_t b) {
    return kglRendererDispatch(rendererId, message, a, b);
}

void ModelingServer::RefreshBrowser(intptr_t) {
    app.RebuildBrowser();
    app.SetNodeHighlight(app.currentNode, 0);
    app.SetNodeHighlight(app.currentNode, 1);
}

void ModelingServer::RefreshParams(intptr_t, intptr_t) {
    if (page) page->RefreshControls(-1, 0);
}

void ModelingServer::ViewObjectChanged(kglLeaf* viewObject) {
    // The global flag is raised for any object, but only the views showing this object are
    // invalidated.
    app.viewChanged = 1;
    for (kglAppView* view : app.views)
        if (view->viewObject == viewObject) app.InvalidateView(view);
}

void ModelingServer::SetParamState(kglModelingTool* tool, int index, int state) {
    // Requests from tools other than the active one are dropped; RefreshParam and
    // UpdateParamLayout follow the same rule.
    if (page && tool == activeTool) page->SetControlState(index, state);
}

void ModelingServer::RedrawViews() { app.RedrawViews(0, 0, 0); }

void ModelingServer::ActivateParam(int index) {
    if (page) page->ActivateParam(index);
}

void ModelingServer::FinishTool(int post) {
    // post queues the command; otherwise it runs synchronously before FinishTool returns.
    if (post)
        app.PostCommand(kCommandToolFinished);
    else
        app.OnCommand(kCommandToolFinished);
}

void ModelingServer::StartParamInput(int index) {
    if (page) page->SendControlMessage(index, kControlStartInput, 0);
}

void ModelingServer::EndParamInput(int post) {
    // Does nothing unless a control is waiting for input; post is passed on as the message's
    // argument.
    if (page && page->GetWaitingIndex() >= 0) page->SendControlMessage(page->GetWaitingIndex(), kControlInputDone, post);
}

void ModelingServer::MaterialParamsChanged(intptr_t) { app.MaterialParamsChanged(); }

int ModelingServer::MessageBox(int toolId, const char16_t* text, int kind) {
    // Low 16 bits select the buttons (0 to 3), bits 16 to 30 the icon (1 to 4). Example: kind
    // 0x00020002 gives Yes/No (0x4) with the warning icon (0x30), type 0x34.
    uint32_t buttons = uint32_t(kind) & 0xFFFF;
    uint32_t icon = (uint32_t(kind) >> 16) & 0x7FFF;
    uint32_t type = (buttons < 4 ? kWinButtons[buttons] : 0) | (icon >= 1 && icon <= 4 ? kWinIcons[icon - 1] : 0);
    // A negative kind also beeps with the icon bits of the type.
    if (kind < 0) app.Beep(type & 0xF0);
    // messageBoxOpen (read by IsMessageBoxOpen) and the disabled page last exactly as long as the
    // box; both are restored before the answer is mapped.
    messageBoxOpen = 1;
    if (page) page->Enable(0);
    int pressed;
    // Nobody is asked in batch runs, nor while a recompute runs inside a model's load.
    if (app.unattended || (app.world && app.world->loading)) {
        // The unattended answer is turned into a Yes or OK button id so that both paths meet the
        // same mapping below.
        pressed = kglUnattendedMessageBoxAnswer(kind) == MS_ANSWER_YES ? kWinIdYes : kWinIdOk;
    } else {
        int index = kglToolRegistryIndexOf(toolId);
        // The caption is the tool's registered name, or null for an unknown toolId.
        auto* caption = index >= 0 ? reinterpret_cast<const char16_t*>(kglToolRegistrySend(index, MT_MSG_NAME)) : nullptr;
        pressed = app.MessageBox(text, caption, type);
    }
    if (page) page->Enable(1);
    messageBoxOpen = 0;
    switch (pressed) {
    case kWinIdYes: return MS_ANSWER_YES;
    case kWinIdNo: return MS_ANSWER_NO;
    case kWinIdOk: return MS_ANSWER_OK;
    // Any other button id, such as Cancel or closing the box, becomes MS_ANSWER_CANCEL.
    default: return MS_ANSWER_CANCEL;
    }
}

kglNode* ModelingServer::GetCurrentGroup() { return app.currentGroup; }

kglNode* ModelingServer::GetCurrentNode() { return app.currentNode; }

void ModelingServer::ToolDone() {
    // While the page is busy, the stop is only requested and recorded in toolFinishedRequest;
    // nothing ends now.
    if (PageBusy()) {
        page->RequestStop();
        app.toolFinishedRequest = 1;
        return;
    }
    // Only an active tool without a result leaf ends the page here; with a result leaf, or no
    // active tool, nothing happens.
    if (activeTool && !activeTool->resultLeaf) {
        if (page) page->EndTool();
        app.RedrawViews(0, 1, 0);
    }
}

void ModelingServer::RefreshParam(kglModelingTool* tool, int index, intptr_t b) {
    if (page && tool == activeTool) page->RefreshControls(index, b);
}

void ModelingServer::ClearCurrent() { app.SetCurrentNode(nullptr, kSetCurrentClear); }

void ModelingServer::AddToolOutput(kglModelingTool* tool, kglLeaf* leaf) {
    // Outputs are collected only from the active tool during a busy page, but the browser is
    // invalidated on every call.
    if (tool == activeTool && PageBusy()) app.inputOutputs.Append(leaf);
    app.InvalidateBrowser();
}

int ModelingServer::IsPointEditing() { return app.pickMode == 2 || activeToolId == kMultiObjectPointEdit; }

void ModelingServer::MaterialChanged(intptr_t) { app.MaterialParamsChanged(); }

void ModelingServer::GetViewDirection(kglViewDirection* out, int which) {
    *out = {3, 0, {0, 0, 0, 1}, {0, 0, -1, 1}};
    // which nonzero selects the second view. The defaults stand when that view or its view object
    // is missing; otherwise the kernel may overwrite them.
    kglAppView* view = which ? app.secondView : app.currentView;
    if (view && view->viewObject) view->viewObject->SendKernel(kKernelViewDirection, out);
}

// Flag 0 locks picking; any nonzero value unlocks it.
void ModelingServer::EnableObjectPicking(int flag) { app.objectPickingLocked = flag == 0; }

void ModelingServer::RefreshTimeLine() { app.RefreshTimeLine(); }

void ModelingServer::ScrollTimeLineToFrame() { app.ScrollTimeLineToFrame(); }

void ModelingServer::SetInputOrigin(const kglVector4* point) { app.inputOrigin = *point; }

void ModelingServer::RedrawBrowser() { app.InvalidateBrowser(); }

int ModelingServer::IsControlKeyDown() {
    // While controlFrozen is set, the last sampled state is returned instead of the live key.
    if (!controlFrozen) controlState = app.IsControlKeyDown() ? 1 : 0;
    return controlState;
}

int ModelingServer::IsFilteredOut(int value) {
    // An empty filter filters nothing out; otherwise any value absent from the filter is filtered
    // out.
    return app.pickFilter.GetCount() && app.pickFilter.Find(value, 0) < 0;
}

int ModelingServer::GetInputParamIndex() { return page ? page->GetInputIndex() : -1; }

int ModelingServer::StepUndoLevel(int decrement) {
    if (!app.undoStore) return 0;
    // The title and group mark change only at the outermost level. For example, stepping up 0→1
    // sets the mark, 1→2 and 2→1 change nothing, and 1→0 clears it.
    int level = app.undoStore->Step(decrement);
    bool opened = !decrement && level == 1, closed = decrement && level == 0;
    if (opened || closed) {
        app.undoGroupMark = opened;
        app.UpdateTitle();
    }
    return level;
}

int ModelingServer::IsInputLoopRunning() { return page && page->IsInputLoopRunning(); }

int ModelingServer::GetCurrentInputParam() { return IsInputLoopRunning() ? page->GetInputIndex() : -1; }

int ModelingServer::GetPickMode() { return app.pickMode >= 1 && app.pickMode <= 3 ? app.pickMode : 0; }

int ModelingServer::SetPickMode(int mode) {
    modeChangeInProgress = 1;
    int previous = GetPickMode();
    // An out-of-range mode sends no command, yet the previous mode is still returned;
    // modeChangeInProgress is held across the synchronous command dispatch.
    if (mode >= 0 && mode <= 3) app.OnCommand(kCommandPickMode0 + uint32_t(mode));
    modeChangeInProgress = 0;
    return previous;
}

void ModelingServer::SetPrompt(const char16_t* text, int keep) {
    const int waiting = page ? page->GetWaitingIndex() : -1;
    // With a waiting control, the prompt is tied to that control's record and window and keep is
    // honoured; otherwise keep is ignored.
    if (waiting >= 0)
        app.SetConsolePrompt(text, ParamRecord(waiting), page->ControlWindow(waiting), keep);
    else
        app.SetConsolePrompt(text, nullptr, 0, 0);
}

void ModelingServer::ShowParamPrompt(intptr_t) {
    if (!IsInputLoopRunning()) {
        // With no input loop, the console prompt is cleared.
        app.SetConsolePrompt(nullptr, nullptr, 0, 0);
        return;
    }
    int index = page->GetInputIndex();
    kglMTParameter* param = ParamRecord(index);
    // A parameter's own prompt is preferred, falling back to its label.
    const char16_t* text = param ? (param->prompt ? param->prompt : param->label) : nullptr;
    app.SetConsolePrompt(text, param, page->ControlWindow(index), 0);
}

void ModelingServer::UpdateParamLayout(kglModelingTool* tool) {
    if (page && tool == activeTool) page->MeasureText();
}

void ModelingServer::NameNewObject(const char16_t* baseName, int toolId, kglNode* node) {
    kglNameNewObject(baseName, toolId, node);
}

void ModelingServer::NameNewObjectByTool(kglModelingTool* tool, kglNode* node) {
    kglNameNewObjectByTool(tool, node);
}

kglMTParameter* ModelingServer::GetInputParamRecord() { return ParamRecord(page ? page->GetWaitingIndex() : -1); }

kglHitRecord* ModelingServer::ChooseHit() { return app.ChooseHit(app.lastHits, app.lastHitCount); }

kglVector4* ModelingServer::ScreenToWorld(kglVector4* out, double depth) {
    *out = {0, 0, 0, 1};
    kglLorix* display = app.GetLorix();
    // depth is scaled by 2^32 to window depth; for example 2147483648 gives 0.5. Without a
    // display, the result stays at the origin.
    kglVector4 window{double(app.pickCentre[0]), double(app.pickCentre[1]), depth / 4294967296.0, 1};
    if (display) display->UnProject(&app.pickXform, &window, out, 1);
    return out;
}

int ModelingServer::GetListSelected(int index, int item) {
    // Controls that are not lists read as unselected, and writes to them are ignored.
    return page && page->IsListControl(index) ? page->GetListSel(index, item) : 0;
}

void ModelingServer::SetListSelected(int index, int item, int selected) {
    if (page && page->IsListControl(index)) page->SetListSel(index, item, selected);
}

int ModelingServer::IsShiftKeyDown() { return app.IsShiftKeyDown() ? 1 : 0; }

int ModelingServer::IsKeyDown(int virtualKey) { return app.IsKeyDown(virtualKey) ? 1 : 0; }

int ModelingServer::IsSnapSuppressed() { return app.IsSnapSuppressed() ? 1 : 0; }

int ModelingServer::CanSnapLeavePlane() { return app.CanSnapLeavePlane() ? 1 : 0; }

kglLeaf* ModelingServer::PickObjectAt(int32_t x, int32_t y, kglNode* previous) {
    return app.PickObjectAt(x, y, previous);
}

void ModelingServer::RegisterHiddenOriginal(kglModelingTool* tool, kglLeaf* leaf) {
    if (!leaf || tool != activeTool || !IsInputLoopRunning()) return;
    // A leaf is listed once however often it is registered, but the window repaints on every
    // accepted call.
    if (app.hiddenOriginals.Find(leaf, 0) < 0) app.hiddenOriginals.Append(leaf);
    app.RepaintMainWindow();
}

void ModelingServer::ShowHiddenOriginals() {
    for (kglLeaf* leaf : app.hiddenOriginals)
        leaf->leafFlags &= ~uint32_t(LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED);
    // The list is emptied only after every listed leaf is shown again, so a repeated call finds
    // nothing left to restore.
    app.hiddenOriginals.SetCount(0, 0);
    app.RedrawViews(0, 0, 0);
}

void ModelingServer::SetHotSpot(const kglHitRecord* hit) { kglHotSpotFromHit(this, hit); }

void ModelingServer::RunPickModeCommand(int mode) {
    if (mode < 0 || mode > 3 || PageBusy()) return;
    const bool nothingSelected = app.selection.GetCount() == 0;
    if ((mode == 1 && nothingSelected && !activeTool) || (mode == 2 && nothingSelected)) return;
    // pickMode is stored before the tool is told, so a tool reading GetPickMode while it handles
    // the message sees the new mode.
    app.pickMode = mode;
    if (activeTool) activeTool->Send(MT_MSG_PICK_MODE_CHANGED, mode);
    app.RedrawViews(0, 2, 0);
}

int ModelingServer::RunFinishCommand() {
    // A new object awaiting placement, or a page that finishes its waiting input, takes the
    // command and gives 0.
    if (app.pendingObject || (page && page->FinishInput())) return 0;
    if (activeTool && activeTool->Send(MT_MSG_RIGHT_CLICK_DONE)) {
        ToolDone();
        return 1;
    }
    const int mode = GetPickMode();
    // Modes 1 and 2 go back to 0. Modes 0 and 3 go to 2 for the multi-object point editor (id 81)
    // and to 1 otherwise; RunPickModeCommand may still refuse the change.
    RunPickModeCommand(mode == 1 || mode == 2 ? 0 : activeToolId == kMultiObjectPointEdit ? 2 : 1);
    return 0;
}
