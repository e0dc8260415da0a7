// The 3D views' share of the application: the views' common state (active, painting and
// navigated view), the settings they read, the actions they ask of the shell (frame commands,
// macro records, tool messages, refreshes) and the system questions tests answer in place of
// the desktop (keys, cursor, screen size, popup menus). The application implements it; without
// one the views use a spare that asks the system and does nothing else.
#pragma once

#include <cstdint>

#include "UI/WindowLib/wlWin32.h"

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
    // The pick of the pre-highlight and the hover feedback drawn over a view.
    virtual void PreHighlight(WndView3D* view, const RECT& box, int flags, int shaded) {}
    virtual void DrawOverlays(WndView3D* view) {}
    // Remembered by the shell while the view shows its camera menu.
    virtual void SetMenuView(WndView3D* view) {}

    // Invalidates the other views that show the camera.
    void InvalidateViewsOf(kglLeaf* camera, HWND except);

protected:
    ~ViewHost() = default;

private:
    WndView3D* activeView = nullptr;
};

// The application's views share; the spare while the application has none.
ViewHost& GetViewHost();
