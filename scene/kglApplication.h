// The application as the scene model sees it: the state the object factory and the modelling
// server read and write (document, selection, current node and group, views, pick state, the
// tool command), and the window actions they ask for. The shell implements it; without a shell
// the headless application answers every question with its default and shows nothing.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglFastMesh.h"
#include "core/kglString.h"
#include "core/kglVector.h"

class kglHitRecord;
class kglLeaf;
class kglLorix;
class kglModelingServer;
class kglModelingTool;
class kglMTParameter;
class kglNode;
class kglRenderer;
class kglUndoStore;
class kglWorld;

// A 3D view as the server needs it: its camera leaf (or none) and its window.
struct kglAppView {
    kglLeaf* viewObject = nullptr;
    uintptr_t window = 0;
};

// The tool parameter page: the controls of the running tool's parameters, by index.
class kglParamPage {
public:
    // The input loop runs or a parameter input is pending.
    virtual int IsBusy() { return 0; }
    virtual int IsInputLoopRunning() { return 0; }
    // The parameter index input goes to, -1 none.
    virtual int GetInputIndex() { return -1; }
    // The parameter whose control waits for input (a point, object, entity, list or pick), and
    // the one whose point control does; -1 none.
    virtual int GetWaitingIndex() { return -1; }
    virtual int GetPointInputIndex() { return -1; }
    // Ends the input of the control that waits, as the finish command does; 0 when none waits.
    virtual int FinishInput() { return 0; }
    // Asks the input loop to stop; it ends the tool.
    virtual void RequestStop() {}
    virtual void RefreshControls(int index, intptr_t b) {}
    // A picked or typed value for the parameter; value -1 with flags bit 0 empties it and asks
    // its input again.
    virtual int SetPickedValue(int index, int value, int op, int flags, intptr_t extra) { return 0; }
    virtual void SetControlState(int index, int state) {}
    virtual void ActivateParam(int index) {}
    // Ends the page's tool; the page no longer holds it.
    virtual void EndTool() {}
    // Starts the tool (null: the one the page holds) with the attach argument; 0 when it did
    // not start.
    virtual int StartTool(kglModelingTool* tool, int attach) { return 0; }
    // The tool the page holds, null for none.
    virtual kglModelingTool* GetTool() { return nullptr; }
    virtual void MeasureText() {}
    virtual void Enable(int on) {}
    // The window of the control at the index, 0 none.
    virtual uintptr_t ControlWindow(int index) { return 0; }
    // Sends (or posts) a control message to the control at the index.
    virtual void SendControlMessage(int index, uint32_t message, int post) {}
    // Selection of an item of the control's list when the control is an object-list control.
    virtual int IsListControl(int index) { return 0; }
    virtual int GetListSel(int index, int item) { return 0; }
    virtual void SetListSel(int index, int item, int selected) {}

protected:
    ~kglParamPage() = default;
};

// Application modes.
enum : int32_t { APP_MODE_INTERACTIVE = 0, APP_MODE_BATCH = 2 };

class kglApplication {
public:
    // --- Questions and window actions; the defaults are the headless answers ---------------
    virtual uintptr_t GetMainWindow() { return 0; }
    virtual void EnableMainWindows(int enable) {}
    virtual const char16_t* GetPellarFolder() { return u""; }
    virtual intptr_t ShowImportBrowser() { return 0; }
    // The resource text of the id, cached for the run.
    virtual const char16_t* LoadStringCopy(uint32_t id);
    virtual const char16_t* GetLanguageCode() { return u""; }
    // Looks in the current and then the default language's folder; 1 with the path, else 0.
    virtual int FindLanguageFile(const char16_t* name, int flag, kglString* path) { return 0; }
    virtual kglLorix* GetLorix() { return nullptr; }
    virtual kglModelingServer* GetModelingServer() { return nullptr; }
    // Ends the tool running on the parameter page.
    virtual void EndActiveTool() {}
    // Makes the node current and the only selected node; the current group becomes the node
    // when it is a group, else its parent.
    virtual void SetCurrentNode(kglNode* node, int flags);
    // Invalidates every view but the skipped window, lowering each redraw level to the level.
    virtual void RedrawViews(uintptr_t skip, int level, int force) {}
    // A plain prompt in the console.
    virtual void SetPrompt(const char16_t* text) {}
    // The console prompt of a parameter, typed values going to the control window.
    virtual void SetConsolePrompt(const char16_t* text, kglMTParameter* param, uintptr_t control, int keep) {}
    // A Windows message box owned by the main frame; the Windows id of the pressed button.
    virtual int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) { return 0; }
    virtual void Beep(uint32_t type) {}
    virtual void UpdateTitle() {}
    // Null for no hit, the hit for one, else the one the user picks.
    virtual kglHitRecord* ChooseHit(kglHitRecord* hits, int count);
    // The main frame's command, handled at once or posted.
    virtual void OnCommand(uint32_t command) {}
    virtual void PostCommand(uint32_t command) {}
    virtual int IsControlKeyDown() { return 0; }
    virtual int IsShiftKeyDown() { return 0; }
    virtual int IsKeyDown(int virtualKey) { return 0; }
    // The snap switches of the frame's commands and the object under the active view's spot, as
    // the modelling server's operations of the same names answer them.
    virtual int IsSnapSuppressed() { return 0; }
    virtual int CanSnapLeavePlane() { return 1; }
    virtual kglLeaf* PickObjectAt(int32_t x, int32_t y, kglNode* previous) { return nullptr; }
    virtual void RepaintMainWindow() {}
    virtual void RebuildBrowser() {}
    virtual void SetNodeHighlight(kglNode* node, int on) {}
    virtual void InvalidateBrowser() {}
    virtual void InvalidateView(kglAppView* view) {}
    virtual void MaterialParamsChanged() {}
    virtual void RefreshTimeLine() {}
    virtual void ScrollTimeLineToFrame() {}
    // The parameter controls' side: the main shortcuts and the extra ones stay off while a field
    // takes typed text; a committed value marks the tool's edit for one undo step and the
    // document modified; a full redraw resets what the views drew of a running input.
    virtual void EnableShortcuts(int on) {}
    virtual void EnableExtraAccelerators(int on) {}
    virtual void MarkParamEdited() {}
    virtual void SetModified() {}
    virtual void RequestFullRedraw() {}
    virtual void DoFullRedraw() {}
    // The font of the tool page and its controls (an HFONT), 0 for the system's.
    virtual uintptr_t GetUIFont() { return 0; }

    // --- State -----------------------------------------------------------------------------
    int32_t mode = APP_MODE_INTERACTIVE;
    kglWorld* world = nullptr;
    kglFastMesh<kglNode*> selection;
    kglUndoStore* undoStore = nullptr;
    kglNode* currentNode = nullptr;
    kglNode* currentGroup = nullptr;  // where new objects go
    kglFastMesh<kglAppView*> views;
    kglAppView* currentView = nullptr;
    kglAppView* secondView = nullptr;
    kglNode* pendingObject = nullptr;  // a new object waiting to be placed in a view
    kglVector4 inputPoint{0, 0, 0, 1};
    kglVector4 inputOrigin{0, 0, 0, 1};
    int32_t pickMode = 0;  // 0-3
    int32_t axisToggles[3] = {1, 1, 1};
    int32_t objectPickingLocked = 0;
    kglFastMesh<int32_t> pickFilter;
    int32_t unattended = 0;  // batch runs and macro playback
    kglRenderer* currentRenderer = nullptr;
    // The current renderer's id, -1 when there is none.
    int CurrentRendererId() const;
    // The last pick in a view: its hits, the centre of its rectangle and its view transform.
    kglHitRecord* lastHits = nullptr;
    int32_t lastHitCount = 0;
    int32_t pickCentre[2] = {0, 0};
    kglLX_ViewXform pickXform;
    // The tool command: running, its instance once made, the nodes it created before that.
    int32_t commandRunning = 0;
    kglModelingTool* commandTool = nullptr;
    kglFastMesh<kglNode*> commandNodes;
    kglFastMesh<kglLeaf*> inputOutputs;  // leaves output while the page took input
    kglFastMesh<kglLeaf*> hiddenOriginals;  // leaves the running tool hid while it took input
    int32_t viewChanged = 0;
    int32_t undoGroupMark = 0;
    int32_t toolFinishedRequest = 0;
    char16_t modelFileName[1024] = {};
    kglFastMesh<kglLeaf*> cameras;
    // The size of rendered images, set by the render settings; perspective cameras convert
    // between zoom and lens with it.
    uint32_t renderWidth = 640;
    uint32_t renderHeight = 480;

protected:
    ~kglApplication() = default;
};

// The application the scene model serves; the headless one until the shell installs its own.
kglApplication* kglGetApplication();
// Null puts the headless application back.
void kglSetApplication(kglApplication* app);

// The answer of the renderer with the id to a message: the application's current renderer when
// it has that id, else the first registered one; 0 when no renderer has it.
intptr_t kglRendererDispatch(int rendererId, uint32_t message, intptr_t a, intptr_t b);
