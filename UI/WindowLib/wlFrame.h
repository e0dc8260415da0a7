// The frame window and its inner frames: a top-level wlWndFrame shows one wlWndInnerFrame at a
// time; an inner frame carries docking bars along its four sides and a client window in what
// they leave free, and lists its floating docking views so that they come and go with it.
#pragma once

#include "UI/WindowLib/wlWindow.h"
#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglString.h"

class wlWndDock;
class wlWndDockingView;
class wlWndInnerFrame;
class wlWndTabs;

class wlWndFrame : public wlWindow {
public:
    ~wlWndFrame() override;
    INT_PTR GetClassBrush() override;
    const WCHAR* GetClassName() override;
    DWORD GetStyle() override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnCommand(WPARAM wParam, LPARAM lParam);

    // Shows inner frame n and hides the others with their floating views; out of range: nothing.
    void SetActiveInnerFrame(unsigned n);
    int GetActiveInnerFrame() const { return active; }
    wlWndInnerFrame* GetInnerFrame(unsigned n) const;
    // Every inner frame (not only the shown one) covers the client area.
    int Layout();
    // 0 removes the tab strip; 1 to 4 put one at the top, bottom, left or right, with one tab per
    // inner frame named after it, and lay the frame out.
    int SetTabs(int placement);

    // Appended by the frame's creator, which then activates one; the list owns them.
    kglPtrMesh<wlWndInnerFrame*> innerFrames;
    int active = -1;
    HPALETTE palette = nullptr;  // realised when the frame gets the focus
    wlWndTabs* tabs = nullptr;   // owned
};

class wlWndInnerFrame : public wlWindow {
public:
    ~wlWndInnerFrame() override;
    INT_PTR GetClassBrush() override;
    const WCHAR* GetClassName() override;
    DWORD GetStyle() override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Called with the client rectangle before any bar is placed; an override may shrink it to
    // reserve room for windows of its own.
    virtual void AdjustLayout(RECT* client);

    HWND CreateIn(wlWndFrame* frame);
    // Places the bars of every side, outermost first, and the client in what is left.
    void Layout();
    int IsActive() const;

    wlWndFrame* frame = nullptr;
    wlWindow* client = nullptr;        // owned
    kglFastMesh<wlWndDock*> docks[4];  // left, top, right, bottom; outermost first
    HMENU menu = nullptr;              // shown by the frame while this one is active
    kglString name;
    kglFastMesh<wlWndDockingView*> views;  // the floating views, not owned
};

// The window that fills an inner frame; hidden until its creator shows it.
class wlWndClient : public wlWindow {
public:
    const WCHAR* GetClassName() override;
    DWORD GetStyle() override;
};
