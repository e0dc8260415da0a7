// The 3D views' share of the application: the views' common state (active, painting and
// navigated view), the settings they read, the actions they ask of the shell (frame commands,
// macro records, tool messages, refreshes) and the system questions tests answer in place of
// the desktop (keys, cursor, screen size, popup menus). The application implements it; without
// one the views use a spare that asks the system and does nothing else.
#pragma once

#include <cstdint>

#include "UI/WindowLib/wlWin32.h"
#include "core/kglVector.h"

class WndView3D;
class kglLeaf;
class kglModelingTool;

// The settings the views read at each place of use.
struct ViewSettings {
    int32_t mouseNoLimit = 1;
    int32_t reverseMouseWheel = 0;
    int32_t perfLog = 0;
    int32_t preHighlighting = 1;
    int32_t gridInOrtho = 1;
    int32_t gridInPersp = 1;
    int32_t dragAndTranslate = 0;  // a press on an object may drag the selection
    int32_t snap3D = 1;            // snaps may move a dragged point off its plane
};

// The application's pick and selection state that clicks and drags in the views read and write.
struct ViewPickState {
    kglVector4 pickedPoint{0, 0, 0, 1};
    kglVector4 grabOffset{0, 0, 0, 0};  // the clicked object's origin minus the picked point
    kglVector4 lastDragPoint{0, 0, 0, 1};
    int32_t selectionMode = 0;     // 0 objects, 1 and 2 sub-objects, 3
    int32_t objectSelection = 1;   // clicks select objects
    int32_t groupSelection = 0;    // clicks select the top groups of objects
    int32_t subObjectMode1 = 0;    // the flag of selection mode 1
    int32_t clicksAsEmpty = 0;     // clicks on objects count as clicks on empty space
    int32_t synthesizedClick = 0;  // a parameter that took an empty click wants the press again
    int32_t batchSelection = 0;    // a band selects many nodes one after the other
    int32_t snapsSuspended = 0;
    int32_t noDragTool = 0;        // drags do not start the default tool
    bool axisSwitches[3] = {true, true, true};
};

class ViewHost {
public:
    WndView3D* paintingView = nullptr;
    HWND navigatingView = nullptr;  // the view whose camera is being dragged
    // The toggle of the frame's surfaces-only drawing command.
    int32_t surfacesOnly = 0;
    // The demo rotation's view and its request for a paint: that view shows its frame rate.
    HWND demoView = nullptr;
    int32_t demoPainting = 0;

    virtual WndView3D* ActiveView() { return activeView; }
    virtual void SetActiveView(WndView3D* view) { activeView = view; }
    virtual ViewSettings Settings() { return {}; }
    // A macro plays back: the recorded key state stands and no capture is taken.
    virtual bool MacroPlaying() { return false; }
    // The tool page waits for input (a right click then finishes it).
    virtual bool ToolInputBusy() { return false; }
    // The cursor of the selection mode, shown over a view that waits for nothing.
    virtual HCURSOR SelectionCursor() { return LoadCursorW(nullptr, IDC_ARROW); }
    // The application's tooltip window, which a view moves and gives its text; null for none.
    virtual HWND TooltipWindow() { return nullptr; }

    // --- The system, as the desktop answers it ---------------------------------------------
    virtual SHORT KeyState(int key) { return GetKeyState(key); }
    virtual SHORT AsyncKeyState(int key) { return GetAsyncKeyState(key); }
    virtual BOOL CursorPos(POINT* p) { return GetCursorPos(p); }
    virtual BOOL MoveCursor(int x, int y) { return SetCursorPos(x, y); }
    virtual int ShowPointer(BOOL show) { return ShowCursor(show); }
    virtual SIZE ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
    // The chosen command of a popup menu tracked with TPM_RETURNCMD; 0 for none.
    virtual UINT TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner)
    {
        return UINT(TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
    }

    // --- The shell's actions --------------------------------------------------------------
    // The main frame's window; commands the views do not handle go there.
    virtual HWND FrameWindow();
    // A message to the active tool of the tool page; 0 without one.
    virtual intptr_t SendToTool(uint32_t code, intptr_t a, intptr_t b) { return 0; }
    // The modelling server's active tool, drawn with the scene; null when none.
    virtual kglModelingTool* ActiveTool() { return nullptr; }
    // The tool whose handles are shown (it hears the keys), null when none.
    virtual kglModelingTool* EditTool() { return nullptr; }
    // Macro records: event 0-4 (flags and client point), camera records 20 (parallel), 21
    // (perspective) and 22 (display mode) of the view's camera.
    virtual void WriteViewEvent(int code, WndView3D* view, uint32_t flags, POINT p) {}
    virtual void WriteCameraRecord(int code, WndView3D* view) {}
    // The document changed; the material editor's preview follows the camera; the tools of
    // perspective cameras refresh their controls.
    virtual void SetModified() {}
    virtual void OnCameraMoved() {}
    virtual void RefreshCameraTool() {}
    // The console line shows the waiting value again, a list's next value number with it.
    virtual void RefreshConsole() {}
    // The pick of the pre-highlight and the hover feedback drawn over a view.
    virtual void PreHighlight(WndView3D* view, const RECT& box, int flags, int shaded) {}
    virtual void DrawOverlays(WndView3D* view) {}
    // Remembered by the shell while the view shows its camera menu.
    virtual void SetMenuView(WndView3D* view) {}
    // A picked value for the tool page's parameter (WndPP_Params::SetPickedValue); 0 without a
    // page.
    virtual int SetPickedValue(int index, int value, int op, int flags, intptr_t extra) { return 0; }
    // Starts the tool on the tool page; 0 when it did not start.
    virtual int StartTool(kglModelingTool* tool) { return 0; }
    // Ends the tool on the tool page, its input loop with it.
    virtual void EndTool() {}
    // The application's next default tool, fed with the drag start (a grabbed selection moves).
    virtual void StartNextDefaultTool() {}

    ViewPickState pick;
    // The parallel views follow one another's zoom and target (the frame's link switch).
    virtual bool ParallelViewsLinked() { return false; }

    // --- The views' refresh (ViewRefresh.cpp) ----------------------------------------------
    // Redraws the views other than except that show the camera; while the parallel views are
    // linked, a parallel camera's change goes to all of them.
    void InvalidateViewsOf(kglLeaf* camera, HWND except);
    // Every parallel view other than except takes the changed parallel camera's zoom and its
    // target along the view plane's axes, and is redrawn.
    void SyncParallelViews(kglLeaf* changed, HWND except);
    // The perspective cameras' zoom from their lens anew, after the render size changed.
    void UpdateCameraViews();

protected:
    ~ViewHost() = default;

private:
    WndView3D* activeView = nullptr;
};

// The application's views share; the spare while the application has none.
ViewHost& GetViewHost();
