// wlWndDock, a docking bar along one side of an inner frame: its docking views in a row (top and
// bottom bars) or a column (left and right bars), divided by splitters, with a sizing edge on the
// side that faces the inner frame's middle.
#pragma once

#include "UI/WindowLib/calc/wlDockCalc.h"
#include "UI/WindowLib/wlWindow.h"
#include "core/kglFastMesh.h"

class wlWndInnerFrame;
class wlWndDockingView;

struct wlDockingViewInfo {
    wlWndDockingView* view;
    double share;  // part of the bar's length left by the splitters; a bar's shares sum to 1
};

class wlWndDock : public wlWindow {
public:
    // Creates the bar's window in the inner frame and, when that succeeded, lists the bar at
    // position (clamped; 0 outermost) of that side. Bars are made with new and deleted by whoever
    // takes their last view.
    wlWndDock(wlWndInnerFrame* innerFrame, int side, int position);
    ~wlWndDock() override;

    INT_PTR GetClassBrush() override;
    const WCHAR* GetClassName() override;
    DWORD GetStyle() override;
    void OnPaint(HDC dc, const RECT* rect) override;
    HWND Create(HWND parent, const WCHAR* title, int x, int y, int width, int height, HMENU menu,
                HINSTANCE module) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Docks a floating view at position of the view list.
    void InsertView(wlWndDockingView* view, int position, int evenShare);
    // Docks a floating view before or after the view under the screen point (x, y), by its centre.
    void InsertViewAt(wlWndDockingView* view, int x, int y);
    // Makes a docked view float again; answers the number of views left.
    int RemoveView(wlWndDockingView* view);
    int IndexOf(const wlWndDockingView* view) const;
    // Takes the record of a view whose object is going away, its share spread over the rest.
    void DropView(wlWndDockingView* view);

    int side = 0;
    wlWndInnerFrame* innerFrame = nullptr;
    wlRect edgeRect = {0, 0, 0, 0};
    int dragging = 0;
    wlPoint dragStart = {0, 0};
    wlRect ghostStart = {0, 0, 0, 0};
    wlRect ghost = {0, 0, 0, 0};
    int dragIndex = -1;  // -1 the sizing edge, i the splitter after view i
    kglFastMesh<wlDockingViewInfo> views;

private:
    void Relayout();
    void TakeRecord(uint32_t index);
    void LayoutViews();
    kglFastMesh<double> Shares() const;
    void SetShares(const kglFastMesh<double>& shares);
    // Where the layout puts the views (and the sizing edge) in the bar's client area.
    kglFastMesh<wlRect> ViewRects(wlRect* edge) const;
    void Press(wlPoint p);
    void Drag(wlPoint p);
    void Release();
};

// Whether a frame window is shown and not minimised.
bool wlIsFrameShown(HWND frame);
// While a docking view's window is being re-created with the other style.
extern int wlDockRecreating;
