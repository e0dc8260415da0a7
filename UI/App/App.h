// App: the program's one application object. It is the window library's application (the
// message pump and its registries), the scene model's application (the state the model reads
// and the window actions it asks for) and the command line's record; it embeds the document
// world, the display object's views and the main frame.
#pragma once

#include <atomic>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "UI/App/App3DMouse.h"
#include "UI/App/AppToolbarBuild.h"
#include "UI/App/AppWorldServer.h"
#include "UI/App/DigitizerArm.h"
#include "UI/App/WndConsole.h"
#include "UI/App/WndControl.h"
#include "UI/App/WndFrame.h"
#include "UI/App/AppEditTab.h"
#include "UI/App/WndHotKeys.h"
#include "UI/App/shell/LanguageResources.h"
#include "UI/App/shell/MacroPlayer.h"
#include "UI/App/shell/UIColorSet.h"
#include "UI/App/shell/kglArmPoint.h"
#include "UI/App/shell/kglAppSettings.h"
#include "UI/App/cmdline/AppCommandLine.h"
#include "UI/App/document/AppModelFile.h"
#include "UI/App/document/AppRecentFiles.h"
#include "UI/App/selection/AppHitBuffer.h"
#include "UI/App/selection/AppLayers.h"
#include "UI/App/selection/AppSelection.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndPP_Params.h"
#include "UI/WindowLib/wlApp.h"
#include "core/kglPtrMesh.h"
#include "kits/nl/gwNLib.h"
#include "scene/history/ModelingServer.h"
#include "scene/kglDrawing_Obj.h"
#include "scene/kglApplication.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"

class AppMacroPlayer;
class WndView3D;
struct kglBBox;

// The shell's private messages to the main frame.
enum : UINT {
    APP_MSG_LOAD_FILE = 1025,
    APP_MSG_OWNS_UNDO_FOLDER = 1026,
    APP_MSG_RENDER_JOB = 1124,
    APP_MSG_JOB_FINISHED = 1126,  // to the render client: wparam 0 or an atom of the error
    APP_MSG_JOB_ACCEPTED = 1129,  // to the render client
    APP_MSG_CLOSE_RENDER_WINDOW = 1128,
    APP_MSG_VERSION = 1130,
    APP_MSG_RENDER_AGAIN = 1134,
    // The control program's question: the size of one registry (AppRegistry), read from the
    // running program.
    APP_MSG_REGISTRY_COUNT = WM_APP + 1,
    // And the active view's last 3D-mouse motion on axis wparam (0-5), in millionths.
    APP_MSG_VIEW_MOTION = WM_APP + 2,
    // And the state (MF_CHECKED, MF_GRAYED) of item wparam of the frame's menu, as the user
    // would see it when opening the menu; -1 when the menu has no such item.
    APP_MSG_MENU_STATE = WM_APP + 3,
    // And the index of the active view among the four.
    APP_MSG_ACTIVE_VIEW = WM_APP + 4,
    // And one fact of the document (AppDocumentFact in wparam).
    APP_MSG_DOCUMENT_STATE = WM_APP + 5,
    // And one fact of the selection and the layers (AppSelectionFact in wparam).
    APP_MSG_SELECTION_STATE = WM_APP + 6,
    // And one fact of the tool page (AppToolFact in wparam, a tool id in lparam).
    APP_MSG_TOOL_STATE = WM_APP + 7,
    // And the title of the frame menu's item at position wparam, as a global atom the asker
    // deletes; 0 when the menu has no such item.
    APP_MSG_MENU_TITLE = WM_APP + 16,
    // And the window of view wparam (0-3), null for none.
    APP_MSG_VIEW_WINDOW = WM_APP + 24,
    // And the client pixel (x, y from the top, MAKELRESULT) of view wparam where it shows the
    // world point lparam, whole coordinates packed as signed bytes x | y << 8 | z << 16; -1 when
    // the view shows nothing.
    APP_MSG_VIEW_PIXEL = WM_APP + 25,
    // And component lparam (0-3) of parameter wparam of the page's tool once its result leaf
    // exists, in trillionths; INT64_MIN otherwise.
    APP_MSG_RESULT_VALUE = WM_APP + 26,
    // And component wparam (0-2) of the point the waiting point control holds, in trillionths;
    // INT64_MIN when none waits.
    APP_MSG_WAITING_POINT = WM_APP + 40,
    // And the frames the demo rotation drew since it last started.
    APP_MSG_DEMO_FRAMES = WM_APP + 41,
    // And the colour (COLORREF) view wparam shows at client pixel lparam (x, y from the top,
    // MAKELPARAM); -1 outside the view.
    APP_MSG_VIEW_COLOUR = WM_APP + 27,
    // And component wparam (0-2) of the current node's origin in the world, in trillionths;
    // INT64_MIN without a current node.
    APP_MSG_CURRENT_ORIGIN = WM_APP + 43,
};

enum AppDocumentFact : int { APP_DOC_ROOT_CHILDREN, APP_DOC_MODIFIED, APP_DOC_CAMERAS, APP_DOC_VIEW_CAMERA_ID };

// The selection mode, the world's snap flags and its grid plane go with the selection's facts.
enum AppSelectionFact : int {
    APP_SEL_COUNT, APP_SEL_LAYERS, APP_SEL_CURRENT_LAYER, APP_SEL_MODE, APP_SEL_SNAP_FLAGS, APP_SEL_GRID_PLANE,
    APP_SEL_LAYER_STATE = 100,  // + i: the state of layer i
};

// The registry index of the tool id, the page's tool id (-1 none), whether its input loop runs,
// and the parameter it asks (-1 none).
enum AppToolFact : int { APP_TOOL_INDEX_OF, APP_TOOL_ACTIVE_ID, APP_TOOL_IN_LOOP, APP_TOOL_ASKED };

enum AppRegistry : int { APP_REG_LEAF_KINDS, APP_REG_TOOLS, APP_REG_FILTERS, APP_REG_RENDERERS, APP_REG_PARTITION };

class App : public wlApp,
            public kglApplication,
            public ToolInputHost,
            public AppCommandLine,
            public AppSelectionWindows,
            public ViewHost {
public:
    App();
    ~App() override;

    // --- The scene model's questions -----------------------------------------------------
    uintptr_t GetMainWindow() override { return uintptr_t(frame.window); }
    void EnableMainWindows(int enable) override;
    const char16_t* LoadStringCopy(uint32_t id) override;
    kglLorix* GetLorix() override { return &display; }
    kglModelingServer* GetModelingServer() override { return &server; }
    int PreTranslateMessage(MSG* msg) override;
    int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) override;
    void RedrawViews(uintptr_t skip, int level, int force) override;
    // The console's plain prompt, and a parameter's prompt (WndConsole::SetPrompt).
    void SetPrompt(const char16_t* text) override { console.SetPrompt(text, WndConsole::PlainPrompt(), nullptr, 0); }
    void SetConsolePrompt(const char16_t* text, kglMTParameter* param, uintptr_t control, int keep) override
    {
        console.SetPrompt(text, param, reinterpret_cast<HWND>(control), keep);
    }
    int IsShiftKeyDown() override { return GetKeyState(VK_SHIFT) < 0; }
    int IsKeyDown(int virtualKey) override { return GetKeyState(virtualKey) < 0; }
    // The snap switches of the frame's commands 40175 and 40174, and the object under the active
    // view's spot (AppPick.cpp), for the tools that snap what they drag.
    int IsSnapSuppressed() override { return secondSnap; }
    int CanSnapLeavePlane() override { return settings.snap3D ? 1 : 0; }
    kglLeaf* PickObjectAt(int32_t x, int32_t y, kglNode* previous) override;
    void RepaintMainWindow() override { RedrawWindow(frame.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN); }
    // The modelling server's frame commands (tool finished, pick modes) reach the main frame.
    void OnCommand(uint32_t command) override;
    void PostCommand(uint32_t command) override;
    int IsControlKeyDown() override;
    // --- Selection (the browser, material editor and time line follow it once they exist) -----
    void SetCurrentNode(kglNode* node, int flags) override { selectionState.SetCurrentNode(node, uint32_t(flags)); }
    void SetNodeHighlight(kglNode* node, int on) override { selectionState.SetNodeHighlight(node, on); }
    // The hit chooser over the main window (AppPick.cpp).
    kglHitRecord* ChooseHit(kglHitRecord* hits, int count) override;
    // The chooser's row under the pointer: its hit alone drawn highlighted in every view at
    // once (null clears it).
    void ShowHighlightedHit(const kglHitRecord* hit);
    // A fact of the selection for the control program (WndFrameEditCommands.cpp); -1 unknown.
    int SelectionState(int fact);
    LRESULT CurrentOrigin(int component);  // WndFrameEditCommands.cpp
    // A fact of the tool page for the control program (WndFrameTools.cpp); -1 unknown.
    int ToolState(int fact, int toolId);
    // The control program's questions on the views and the tool's result (APP_MSG_VIEW_PIXEL,
    // APP_MSG_RESULT_VALUE, APP_MSG_VIEW_COLOUR).
    LRESULT ViewPixel(uint32_t view, LPARAM point);
    LRESULT ResultValue(int param, int component);
    LRESULT WaitingPointValue(int component);  // WndFrameArm.cpp
    LRESULT ViewColour(uint32_t view, LPARAM pixel);

    // A change of the document is unsaved, and a tool start that saw one records it as its own
    // undo step.
    void SetModified() override { modified = changed = 1; }
    // The page records one undo step for the edits of its tool.
    void MarkParamEdited() override { paramPage.undoPending = true; }
    void Beep(uint32_t type) override { MessageBeep(type); }
    uintptr_t GetUIFont() override { return uintptr_t(uiFont); }
    // The views' redraw that a running input asked for, done now.
    void RequestFullRedraw() override { fullRedrawPending = 1; }
    void DoFullRedraw() override;
    // The frame and those of its panels that float.
    void EnablePanels(HWND frameWindow, int enable);
    // The main shortcuts with the hot keys '1' and '2', and the extra shortcuts, on or off.
    void EnableShortcuts(int on) override;
    void EnableExtraAccelerators(int on) override;
    // Fits the view's camera to the box and redraws the views of that camera; nothing without a
    // view, a camera or a box (WndFrameViewCommands.cpp).
    void ZoomViewTo(WndView3D* view, const kglBBox& box);
    // Every view drawn again from the start (WndFrameModeCommands.cpp).
    void ResetViews();
    // The 3D view under the cursor becomes the active one.
    void ActivateViewUnderCursor();
    // --- The tool input's share (the tool page and its controls) ------------------------------
    void ForgetToolFromHistory() override { selectionState.toolFromHistory = nullptr; }
    void StartEditTool() override { selectionState.StartEditTool(); }
    WndView3D* ActiveView() override { return activeView; }
    // --- The 3D views' share (App.cpp) ---------------------------------------------------------
    void SetActiveView(WndView3D* view) override;
    ViewSettings Settings() override;
    HWND TooltipWindow() override;
    bool MacroPlaying() override { return macroPlaying != 0; }
    bool ToolInputBusy() override { return paramPage.IsBusy() != 0; }
    void RefreshConsole() override { console.Refresh(); }
    intptr_t SendToTool(uint32_t code, intptr_t a, intptr_t b) override { return paramPage.SendToTool(code, a, b); }
    int SetPickedValue(int index, int value, int op, int flags, intptr_t extra) override
    {
        return paramPage.SetPickedValue(index, value, op, flags, extra);
    }
    int StartTool(kglModelingTool* tool) override { return paramPage.StartTool(tool, 0); }
    void EndTool() override { paramPage.EndTool(); }
    // A running camera tool's controls follow the camera a view moved.
    void RefreshCameraTool() override;
    void StartNextDefaultTool() override { selectionState.StartNextDefaultTool(pick.pickedPoint + pick.grabOffset); }
    kglModelingTool* ActiveTool() override { return server.activeTool; }
    // The pick of a hover, click or band and the highlight of its hits (AppPreHighlight.cpp).
    void PreHighlight(WndView3D* view, const RECT& box, int flags, int shaded) override;
    void DrawOverlays(WndView3D* view) override;
    bool ParallelViewsLinked() override { return viewObjectSwitch != 0; }
    // What the waiting input takes of a pick with the flags.
    AppHitFilter PickFilterFor(int flags);
    wlApp* MessagePump() override { return this; }
    // A point, object or entity control waits for input, or a new object for its place.
    bool InputWaits() const { return WaitingPointParam || WaitingObjectParam || WaitingEntityParam || pendingObject; }
    void WriteMacro(const ParamMacroEvent& event) override;
    void SuspendMacro(int flag) override;
    // --- Macros (AppMacro.cpp) ---------------------------------------------------------------
    // The views' mouse events and camera changes as macro lines.
    void WriteViewEvent(int code, WndView3D* view, uint32_t flags, POINT p) override;
    void WriteCameraRecord(int code, WndView3D* view) override;
    // The view's position in the list of views, -1 when it is none of them.
    int ViewIndex(const WndView3D* view) const;
    // Paths are Windows paths. Nothing happens while a macro file is open.
    void StartMacroRecording(const char16_t* path);
    void StopMacroRecording();
    void PlayMacro(const char16_t* path);
    void StopMacro();
    // The fixed state of the user interface that recording and playback start from.
    void ResetForMacro();
    static DWORD WINAPI MacroPlaybackThread(void* app);
    // Posts the frame commands that waited for the input loop to end (WndFrameTools.cpp).
    void InputLoopEnded() override;
    uintptr_t ToolButton(int32_t toolId) override;

    // --- The start ------------------------------------------------------------------------
    // Reads "Ordalis.env" of the program's folder into the environment.
    void ApplyEnvironmentFile();
    void ParseCommandLine(const WCHAR* commandLine);
    int ReadFileList(const WCHAR* path, kglStringList& list);
    // --- The tool bars (AppToolbars.cpp) -------------------------------------------------------
    // The buttons' and images' sizes from the "Big buttons" settings.
    void ChooseButtonSizes();
    // Each builds its bar anew inside its docking view, in place of the one there.
    void BuildToolToolbar();
    void BuildModeToolbar();
    void BuildSnapToolbar();
    // The snap buttons show the world's snapping; the mode buttons the selection mode; the library
    // panels' buttons whether their browsers are open.
    void SyncToolbarButtons();
    void SyncSelectionModeButtons();
    void SyncPanelButtons();
    // Presses or releases the mode bar's button of the command, when it has one.
    void PressModeButton(UINT command, bool pressed);
    // A new or merged document starts with every leaf drawn and nothing isolated.
    void ClearDisplayToggles();
    // The libraries below the shell and the services the shell lends them; 1 when the
    // object factory holds the bridge.
    int StartLibraries();
    void ReadSettings();
    void RestoreLayout();
    void SaveSettings();
    // The monitors' full rectangles, and windows and remembered places moved onto them.
    void EnumMonitors();
    bool FitRectToMonitor(wlRect& r) const;
    void FitWindowToMonitor(HWND window) const;
    void FitPositionToMonitor(HWND window, POINT& position) const;
    // --- Shell utilities (AppShell.cpp); paths are Windows paths -----------------------------
    // Makes every missing folder of the path, the last component left out when it names a file;
    // 1 when the folders exist afterwards.
    int CreateFolders(const char16_t* path, int lastIsFile);
    // The dialog's edit field tabs to its neighbours and keeps typed keys from the shortcuts.
    void SubclassEditForTab(HWND dialog, int id) { AppSubclassEditForTab(dialog, id); }
    // Deletes the oldest files of the images folder until keep remain.
    void TrimImageFolder(int keep);
    // 1 when a file of the path (without extension) exists, with or without any extension.
    int FileExistsAnyExtension(const char16_t* path);
    // The import browser; 0 when cancelled, else 1. Its dialog comes with the dialogs'
    // library: until then the browser counts as cancelled.
    int RunImportBrowser() { return 0; }
    intptr_t ShowImportBrowser() override { return RunImportBrowser(); }
    // The folder for the sibling product Pellar (a native path), or empty.
    const char16_t* GetPellarFolder() override;
    // Whether the security folder (id 12) exists; the update command is then greyed.
    bool HasPath12Folder() const;
    bool IsArmConnected() const { return arm.IsConnected(); }
    int LoadResourceModule();
    void LoadPlugins();
    // --- The document (AppDocument.cpp) -----------------------------------------------------
    // Paths are Windows paths. position is 1-based in the last filter list, 0 chooses by the
    // extension. 1 when the file was read.
    int LoadFile(const char16_t* path, int position, int mode);
    intptr_t MergeFile(const char16_t* path, int position);
    int SaveFile(const char16_t* path, int position);
    // Marks the document modified and records an undo step; 0 (after telling the user) when the
    // snapshot could not be written.
    int PushUndo() override;
    void AddRecentFile(const char16_t* path, int filterId);
    void UpdateTitle() override;
    // The New command's document: an empty world with its first layer, the seven standard
    // cameras and the settings' tolerances. 1 when the user cancelled the save question.
    int NewDocument(int closing);
    void DeleteCameras();
    // A fact of the document for the control program; APP_DOC_VIEW_CAMERA_ID + i is the node id
    // of view i's camera (0 for none).
    int DocumentState(int fact);
    // Offers the newest snapshot of an undo folder no running instance owns; 1 when restored.
    int OfferRecovery();
    void AddAboutText(const char16_t* text);
    // The application's state as the control program asks for it: counts of the registries.
    int RegistryCount(int which);
    // --- The update check (AppUpdates.cpp) ---------------------------------------------------
    // Offers the newest build the update server lists; messages unless quiet.
    void CheckForUpdates(HWND owner, int quiet);
    // 0 saved, 1 a network failure, 2 the local file not created (AppDownloadResult).
    int DownloadFile(const char* host, const char* path, const char16_t* localFile);
    static int32_t DaysSince2000(time_t time);
    // --- The demo rotation (AppDemo.cpp) -------------------------------------------------------
    // Command 40182: starts the rotation of the fourth view, or stops it.
    void ToggleDemo();
    // Waits for the rotation's thread to end, handling the paints it asks for meanwhile.
    void EndDemoThread();

    kglWorld document;  // the model; the scene model reaches it as world
    AppRenderOptions render = AppNewRenderOptions();
    AppModelFile files{*this, render};
    AppRecentFiles recentFiles;
    kglString currentPath;  // of the document's file, empty for a new one
    kglString shortName;
    int32_t saveAsFilterIndex = 1;
    int32_t mergeFilterIndex = 1;
    int32_t keepPathOnNew = 0;  // Reload's New keeps the document's path
    WorldServer worldServer;
    UndoCallback_World undoCallback;
    kglUndoStore undo;
    uint32_t undoBudget = 0;  // as the store started, before a batch run switches it off
    kglLorix display;
    ModelingServer server{*this};
    WndFrame frame;
    WndPP_Params paramPage{&server};
    WndConsole console{paramPage};  // the frame creates its window after the views
    std::unique_ptr<WndHotKeys> hotKeysWindow;  // the keyboard shortcut list while it was opened
    AppSelection selectionState{*this, paramPage, *this};
    AppLayerWatch layerWatch;
    kglPtrMesh<WndView3D*> views3D;  // the four 3D views, owned
    WndView3D* activeView = nullptr;
    // Saves the world to an output of a batch run through the export filter it names; 1 when
    // the file was written.
    int SaveOutput(const AppOutputSpec& output);
    DWORD startTick = 0;
    int32_t loadFailed = 0;  // the last load through the frame failed
    // The last error text; null for none, (const char16_t*)-1 to show nothing.
    const char16_t* lastError = nullptr;
    kglString renderJobInput;  // the input of the render job being run
    kglAppSettings settings;
    LanguageResources languages;
    kglRenderSettings renderSettings;
    int rendererId = 0;
    kglString aboutText;
    App3DMouse mouse3D;
    DigitizerArm arm;
    UINT armMessage = 0;      // the arm library's update message, once connected
    int32_t armActive = 1;    // the frame takes the arm's updates
    uint32_t armButtons = 0;  // at the previous update, for presses
    // After a pick made with the arm, its point is accepted when the first button is released.
    int32_t armAcceptOnRelease = 0;
    kglScanState scan;  // maps arm positions onto the digitized object
    kglString pellarFolder;
    int32_t fullRedrawPending = 0;
    int32_t hotKeys12 = 0;  // '1' and '2' are registered as hot keys
    int32_t keysHeld[2] = {0, 0};  // '1' and '2' held down; while one is, the hot keys stay
    // Snapping while Control or Alt is held: the bits the key set, their state before, whether
    // a rebuild of the candidates waits for the left button, the suspension by Alt and a drag.
    int32_t heldSnapBits = 0;
    int32_t savedSnapBits = 0;
    int32_t snapRebuildPending = 0;
    int32_t snapsSuspended = 0;
    int32_t suspendedSnapFlags = 0;
    // The switches beside the 3D snapping one of the settings: the second snap switch and the
    // view-object switch, which the frame's commands toggle; the view-object switch links the
    // parallel views (ParallelViewsLinked).
    int32_t secondSnap = 0;
    int32_t viewObjectSwitch = 0;
    int32_t isolating = 0;  // the selection is isolated for a while
    HWND focusAfterClick = nullptr;
    int32_t modified = 0;
    // The registry index of the tool last started by a tool command, -1 none; a later tool
    // command interrupted the tool that command runs.
    int32_t lastToolIndex = -1;
    int32_t toolInterrupted = 0;
    // Commands (wparam, lparam) that came while the tool page's input loop ran. They are posted
    // again once it has ended: posted at once, a modal loop inside the input loop (a message
    // box) would take them back at once, forever, before any input.
    std::vector<std::pair<WPARAM, LPARAM>> heldCommands;
    int32_t macroRecording = 0;
    int32_t macroPlaying = 0;
    std::atomic<int32_t> demoRunning{0};
    HANDLE demoThread = nullptr;
    std::atomic<int32_t> demoFrames{0};
    MacroPlayer macroPlayer;
    std::unique_ptr<AppMacroPlayer> macroHost;  // the player's way to the windows
    WndControl macroControl;                    // its window exists while a macro plays
    HANDLE macroThread = nullptr;               // the last playback's, until it has ended
    // Set by the entry once the layout is restored, cleared when the frame is destroyed: macro
    // playback waits for it.
    int32_t runFlag = 0;
    HWND renderWindow = nullptr;
    kglPtrMesh<kglDrawing_Obj*> pageClipboard;  // copies of page objects, by the drawing frame's cut and copy
    HFONT uiFont = nullptr;
    UIColorSet uiColors;
    int32_t layoutRestored = 0;  // the preferences dialog asks
    std::vector<wlRect> monitors;
    // Where the grid set-up, curvature, curvature plot and rendering options dialogs open.
    POINT dialogPositions[4] = {};
    gwNLib::context numerics;  // the NURBS numerics library's, started once the frame exists
    HACCEL mainShortcuts = nullptr;
    HACCEL extraShortcuts = nullptr;
    kglButtonSizes buttonSizes = kglChooseButtonSizes(true, false, false);
    AppToolBar toolBar;  // the modelling tools'
    AppCommandBar modeBar, snapBar;
    // The materials and the models library browser's windows while they are open.
    HWND libraryBrowsers[2] = {};
    // The editing tools the selection starts, owned here; the world's tool list follows them.
    kglFastMesh<kglModelingTool*> standingTools;
    // The hits the last pick kept, their names beside them; the views read them as lastHits.
    AppHitBuffer hitBuffer;
    // While the hit chooser is open, the hit of its row under the pointer; the views draw it
    // in place of the pick's hits.
    const kglHitRecord* highlightedHit = nullptr;
};

// Red, green and blue of the colour divided by 255, alpha 1.
void kglColorRefToVector4(COLORREF colour, kglVector4& out);

// The frame's "new model" command, which the program also sends itself at start.
inline constexpr UINT kAppCommandNew = 40020;

// A path given the Unix way (a leading '/') as the shell names it, a Windows path; any other
// path as it is.
kglString AppShellPath(const kglString& path);
// The native side's name of a Windows path; the path as it is when Wine cannot name it.
kglString AppNativePath(const kglString& path);

// The one application object, made by the entry before anything else.
extern App* theApp;

// A text of the resource module as Win32 takes it.
inline const WCHAR* AppText(uint32_t id) { return reinterpret_cast<const WCHAR*>(theApp->LoadStringCopy(id)); }
