// The main frame's editing commands: undo and redo, deleting, the object flags, grouping,
// selecting, the construction-history links and new layers, on the selection logic of
// selection/.
#include "UI/App/WndFrame.h"

#include "UI/App/App.h"
#include "UI/Views/WndView3D.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"

#include <cmath>

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_edit {

// Sent by SendToSelectedLeaves to each selected leaf.
constexpr uint32_t kLeafMessage61 = 61;
constexpr uint32_t kTextSplitKeptHistory = 1504, kTextSplitOnePiece = 1679;
constexpr uint32_t kTextPointsOnly = 1670, kTextDeleteHistory = 1424, kTextUndoFailed = 1338, kTextInputsUsed = 147, kTextFlagsProtected = 1680, kTextNewLayer = 1439;

enum : UINT {
    EDIT_UNDO = 40023, EDIT_REDO = 40024, EDIT_DELETE = 40007, EDIT_DELETE_WITH_HISTORY_CHOICE = 40296,
    EDIT_DELETE_WITH_DEPENDENTS = 40039, EDIT_NEW_GROUP = 40022, EDIT_GROUP = 40049, EDIT_SELECT_OUTPUTS = 40270,
    EDIT_SELECT_INPUTS = 40282, EDIT_SELECT_LINKED = 40283, EDIT_SELECT_ALL = 40071, EDIT_SELECT_NONE = 40072,
    EDIT_INVERT_SELECTION = 40073, EDIT_SELECT_CLASS_0 = 40187, EDIT_SELECT_CLASS_1 = 40188, EDIT_SELECT_CLASS_2 = 40189,
    EDIT_NEW_LAYER = 40156, EDIT_UNGROUP = 40050, EDIT_MARK_INPUTS = 40298, EDIT_UNMARK_INPUTS = 40299,
    EDIT_TOGGLE_INPUT_MARK = 40300, EDIT_DELETE_HISTORY = 40093, EDIT_DELETE_POINTS = 40008, EDIT_DELETE_KEY = 40028,
    EDIT_SEND_61 = 40196, EDIT_ISOLATE = 40306, EDIT_REFERENCE_LEAVES = 40285,
};
enum : UINT { EDIT_SPLIT_SOLIDS = 40195, EDIT_SPLIT_ENTITIES = 40199 };

// The leaf flag bits each flag command toggles; 40149 leaves protected leaves alone.
struct FlagCommand {
    // The command id that Run matches against.
    UINT id;
    // The leaf flag bits the command toggles.
    uint32_t bits;
    // Leaves carrying any of these bits keep their flags; ToggleLeafFlags reports how many were
    // kept.
    uint32_t protect;
    // Whether the 3D views are redrawn after the toggle; the browser is refreshed either way.
    bool redrawViews;
};
// Searched by Run before its switch, so these ids never reach the switch.
constexpr FlagCommand kFlagCommands[] = {
    {40148, 0x2, 0, true}, {40149, 0x3, 0x200, true}, {40144, 0x8, 0, false},
    {40145, 0x4, 0, false}, {40150, 0x20, 0, false}, {40157, 0x10, 0, true},
};

// The selection walk's filters from the root: the leaves of one class each, and inverting.
struct SelectCommand {
    UINT id;
    uint32_t filter;
};
constexpr uint32_t kInvertFilter = 0x5000;
// Each filter goes with the root to SetCurrentNode as its second argument.
constexpr SelectCommand kSelectCommands[] = {
    {EDIT_SELECT_CLASS_0, 0x4c00}, {EDIT_SELECT_CLASS_1, 0x4a00}, {EDIT_SELECT_CLASS_2, 0x4600},
};

const char16_t* EditText(uint32_t id) { return theApp->LoadStringCopy(id); }

// Returns the MessageBox answer, which the confirming callers compare with IDOK or IDYES.
int Tell(uint32_t text, uint32_t type)
{
    return theApp->MessageBox(EditText(text), EditText(kFrameTextCaption), type);
}

// Refreshes each 3D view's non-client area, the browser and the views after an undo or redo.
void AfterUndoStep(App& app)
{
    // The views' frames name their cameras, which the step may have changed.
    for (WndView3D* view : app.views3D)
        SendMessageW(view->window, WM_NCPAINT, 1, 0);
    app.InvalidateBrowser();
    app.RedrawViews(0, 0, 0);
}

// Refused while input waits. The page's tool ends before the step, and a failed undo is reported
// but still refreshes the views and controls.
void Undo(App& app)
{
    if (app.InputWaits())
        return;
    app.paramPage.EndTool();
    if (!app.undo.Undo())
        Tell(kTextUndoFailed, MB_ICONSTOP);
    AfterUndoStep(app);
    app.paramPage.RefreshControls(-1, 0);
}

// Also refused while the parameter page is busy. A failed redo is not reported.
void Redo(App& app)
{
    if (app.InputWaits() || app.paramPage.IsBusy())
        return;
    app.undo.Redo();
    AfterUndoStep(app);
}

void DeleteSelection(App& app, bool restoreInputs)
{
    // DeleteSelection calls this only when a deleted object is used as an input. Cancel is the
    // default button, and only OK continues.
    const auto confirm = [] { return Tell(kTextInputsUsed, MB_OKCANCEL | MB_DEFBUTTON2) == IDOK; };
    // Undo is pushed only when something was deleted. The views redraw either way.
    if (app.selectionState.DeleteSelection(restoreInputs, confirm))
        app.PushUndo();
    app.RedrawViews(0, 0, 0);
}

void ToggleFlags(App& app, const FlagCommand& command)
{
    // The undo state is pushed even when nothing changed. The protected-leaf message comes once,
    // after the redraw.
    const int kept = app.selectionState.ToggleLeafFlags(command.bits, command.protect);
    app.PushUndo();
    app.InvalidateBrowser();
    if (command.redrawViews)
        app.RedrawViews(0, 0, 0);
    if (kept)
        Tell(kTextFlagsProtected, MB_OK);
}

// In the point-editing modes the item commands go to the page's tool, for the parameter that
// holds its editable points; true when the mode took the command.
bool ToPointItems(App& app, bool modeTwoToo, uint32_t message)
{
    // Point mode 1 always takes the command, and mode 2 takes it only when modeTwoToo is set.
    // Without a tool or a list (-1), it is still swallowed, so the object selection stays as it
    // is.
    if (app.pickMode != 1 && !(modeTwoToo && app.pickMode == 2))
        return false;
    kglModelingTool* tool = app.server.activeTool;
    const intptr_t param = tool ? tool->Send(MT_MSG_COMMAND_SELECTION_LIST) : -1;
    if (param != -1) {
        tool->Send(message, param);
        app.RedrawViews(0, 2, 0);
    }
    return true;
}

void DeletePoints(App& app)
{
    // With no active tool, an undo state is still pushed and the views redrawn.
    if (kglModelingTool* tool = app.server.activeTool)
        tool->Send(MT_MSG_DELETE_SELECTED_ITEMS);
    app.PushUndo();
    app.RedrawViews(0, 0, 0);
}

// Leaf message 61 to every selected leaf and those below the selected groups.
void SendToSelectedLeaves(App& app)
{
    if (!app.selection.GetCount())
        return;
    // The nodes are collected before the current node is cleared. Groups in the list are skipped,
    // so only leaves get the message.
    const kglFastMesh<kglNode*> nodes = app.selectionState.CollectSelection();
    app.SetCurrentNode(nullptr, 0);
    for (kglNode* node : nodes) {
        if (!node->IsGroup())
            static_cast<kglLeaf*>(node)->SendKernel(kLeafMessage61);
    }
    app.PushUndo();
}

// Solids by their disjoint lumps, else NURBS leaves by their curves or surfaces; the user hears
// once of the leaves left whole.
void Split(App& app, bool solids)
{
    // Nothing is pushed or redrawn unless the split did something. Each of the two notes is shown
    // at most once per command.
    const AppSplitNotes notes = app.selectionState.SplitSelection(solids);
    if (!notes.done)
        return;
    app.PushUndo();
    app.InvalidateBrowser();
    app.RedrawViews(0, 0, 0);
    if (notes.keptHistory)
        Tell(kTextSplitKeptHistory, MB_ICONINFORMATION);
    if (notes.onePiece)
        Tell(kTextSplitOnePiece, MB_ICONINFORMATION);
}

void NewGroup(App& app)
{
    kglNode* current = app.currentNode;
    // The new group becomes a sibling of the current node. It goes into the root when nothing is
    // current or the root itself is current.
    kglNode* parent = current && current != app.document.root ? current->GetParent() : nullptr;
    static_cast<kglGroup*>(parent ? parent : app.document.root)->AddChild(new kglGroup);
    app.InvalidateBrowser();
}

// 1 when the id is one of the editing commands, which then ran.
int Run(App& app, UINT id)
{
    AppSelection& selection = app.selectionState;
    for (const FlagCommand& command : kFlagCommands) {
        if (command.id == id) {
            ToggleFlags(app, command);
            return 1;
        }
    }
    for (const SelectCommand& command : kSelectCommands) {
        if (command.id == id) {
            app.SetCurrentNode(app.document.root, int(command.filter));
            return 1;
        }
    }
    switch (id) {
    case EDIT_UNDO:
        Undo(app);
        return 1;
    case EDIT_REDO:
        Redo(app);
        return 1;
    case EDIT_DELETE:
    case EDIT_DELETE_WITH_HISTORY_CHOICE:
        // Until the construction-tree dialog exists, the inputs are restored as its answer 1341.
        DeleteSelection(app, id == EDIT_DELETE_WITH_HISTORY_CHOICE);
        return 1;
    case EDIT_DELETE_WITH_DEPENDENTS: {
        // Captured before SetCurrentNode clears it; without a current node only the undo push and
        // redraw happen.
        kglNode* current = app.currentNode;
        app.SetCurrentNode(nullptr, 0);
        if (current)
            selection.DeleteWithDependents(current);
        app.PushUndo();
        app.RedrawViews(0, 0, 0);
        return 1;
    }
    case EDIT_NEW_GROUP:
        NewGroup(app);
        return 1;
    case EDIT_GROUP:
        // A nonzero result is the text id of the refusal. On success, undo is pushed only when
        // there is a selection.
        if (const uint32_t refusal = selection.GroupSelection())
            Tell(refusal, MB_OK);
        else if (app.selection.GetCount())
            app.PushUndo();
        app.InvalidateBrowser();
        return 1;
    case EDIT_SELECT_OUTPUTS:
    case EDIT_SELECT_INPUTS:
    case EDIT_SELECT_LINKED: {
        // Iterating a copy keeps the loop off the selection list that SelectOutputs and
        // SelectInputs may change. Linked runs both calls, the other two one each.
        const kglFastMesh<kglNode*> selected(app.selection);
        for (kglNode* node : selected) {
            if (id != EDIT_SELECT_INPUTS)
                selection.SelectOutputs(node);
            if (id != EDIT_SELECT_OUTPUTS)
                selection.SelectInputs(node);
        }
        return 1;
    }
    case EDIT_DELETE_HISTORY: {
        if (!app.selection.GetCount())
            return 1;
        // A macro being played acts as the answer Yes.
        const int answer = app.macroPlaying ? IDYES : Tell(kTextDeleteHistory, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        // Yes and No both go to DeleteHistory as a bool; Cancel does nothing.
        if (answer != IDCANCEL && selection.DeleteHistory(answer == IDYES))
            app.PushUndo();
        return 1;
    }
    case EDIT_UNGROUP:
        if (selection.Ungroup())
            app.PushUndo();
        return 1;
    case EDIT_MARK_INPUTS:
    case EDIT_UNMARK_INPUTS:
    case EDIT_TOGGLE_INPUT_MARK:
        if (id == EDIT_TOGGLE_INPUT_MARK)
            selection.ToggleInputMark();
        else
            selection.MarkInputs(id == EDIT_MARK_INPUTS);
        app.InvalidateBrowser();
        app.RedrawViews(0, 0, 0);
        return 1;
    case EDIT_SELECT_ALL:
        if (!ToPointItems(app, true, MT_MSG_SELECT_ALL_ITEMS))
            app.SetCurrentNode(app.document.root, 0);
        return 1;
    case EDIT_SELECT_NONE:
        if (!ToPointItems(app, false, MT_MSG_DESELECT_ALL_ITEMS))
            app.SetCurrentNode(nullptr, 0);
        return 1;
    case EDIT_INVERT_SELECTION:
        if (!ToPointItems(app, false, MT_MSG_TOGGLE_ALL_ITEMS))
            app.SetCurrentNode(app.document.root, int(kInvertFilter));
        return 1;
    case EDIT_DELETE_POINTS:
        DeletePoints(app);
        return 1;
    case EDIT_DELETE_KEY:
        // A busy page takes the key itself.
        if (app.paramPage.IsBusy())
            return 1;
        // In point mode 2 only a message appears. Mode 1 with an active tool deletes points;
        // otherwise the selection is deleted with its inputs restored.
        if (app.pickMode == 2)
            Tell(kTextPointsOnly, MB_OK | MB_TOPMOST);
        else if (app.pickMode == 1 && app.server.activeTool)
            DeletePoints(app);
        else
            DeleteSelection(app, true);
        return 1;
    case EDIT_SEND_61:
        SendToSelectedLeaves(app);
        return 1;
    case EDIT_NEW_LAYER:
        // Marks the document modified without an undo state; the browser is refreshed either way.
        if (selection.NewLayer(EditText(kTextNewLayer)))
            app.SetModified();
        app.InvalidateBrowser();
        return 1;
    case EDIT_ISOLATE:
        // The mode and its button flip only when isolating or ending it succeeded.
        if (selection.IsolateSelection(!app.isolating)) {
            app.isolating = !app.isolating;
            app.PressModeButton(EDIT_ISOLATE, app.isolating != 0);
            app.RedrawViews(0, 0, 0);
            app.InvalidateBrowser();
        }
        return 1;
    case EDIT_SPLIT_SOLIDS:
    case EDIT_SPLIT_ENTITIES:
        Split(app, id == EDIT_SPLIT_SOLIDS);
        return 1;
    case EDIT_REFERENCE_LEAVES:
        if (selection.NewReferenceLeaves())
            app.PushUndo();
        app.InvalidateBrowser();
        return 1;
    default:
        return 0;
    }
}

}  // namespace frame_edit

int WndFrame::OnEditCommand(UINT id)
{
    return frame_edit::Run(*theApp, id);
}

int App::SelectionState(int fact)
{
    switch (fact) {
    case APP_SEL_COUNT: return int(selection.GetCount());
    case APP_SEL_LAYERS: return document.GetLayerCount();
    case APP_SEL_CURRENT_LAYER: return document.currentLayer ? document.layers.IndexOf(document.currentLayer, 0) : -1;
    case APP_SEL_MODE: return pickMode;
    case APP_SEL_SNAP_FLAGS: return document.snap.flags;
    case APP_SEL_GRID_PLANE: return document.snap.currentLevel;
    default:
        // Ids from APP_SEL_LAYER_STATE on give each layer's hidden value. For example,
        // APP_SEL_LAYER_STATE + 2 reads layer 2, and an index at or past the layer count returns
        // -1.
        if (fact >= APP_SEL_LAYER_STATE && fact - APP_SEL_LAYER_STATE < document.GetLayerCount())
            return document.layers[uint32_t(fact - APP_SEL_LAYER_STATE)]->hidden;
        return -1;
    }
}

LRESULT App::CurrentOrigin(int component)
{
    // INT64_MIN means no answer: no current node, a component outside 0 to 2, a non-finite value
    // or a value of 1e6 or more.
    if (!currentNode || component < 0 || component > 2)
        return LRESULT(INT64_MIN);
    kglMatrix44 global;
    currentNode->GetGlobalMatrix(&global, 1);
    // Reads element 12 plus the component of the global matrix.
    const double value = global.m[12 + component];
    // Scaled by 1e12 and rounded, so 1.5 returns 1500000000000. The 1e6 bound keeps the scaled
    // value under 1e18, inside the 64-bit range.
    return std::isfinite(value) && std::fabs(value) < 1e6 ? LRESULT(std::llround(value * 1e12)) : LRESULT(INT64_MIN);
}
