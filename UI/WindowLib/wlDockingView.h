// wlWndDockingView, a panel that lives docked in a bar of an inner frame or floating as a tool
// window owned by the frame. Switching between the two re-creates its window and moves its child
// windows over, so the object and its contents survive. Dragging its gripper (docked) or caption
// (floating) shows a ghost frame that snaps to the places where it can dock.
#pragma once

#include "UI/WindowLib/wlWindow.h"

class wlWndDock;
class wlWndInnerFrame;

class wlWndDockingView : public wlWindow {
public:
    wlWndDockingView();
    ~wlWndDockingView() override;

    UINT GetClassStyle() override;
    INT_PTR GetClassBrush() override;
    const WCHAR* GetClassName() override;
    DWORD GetStyle() override;
    DWORD GetExStyle() override;
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual DWORD GetDockedStyle();
    virtual DWORD GetDockedExStyle();
    // Extra room at the top of the content area while docked.
    virtual int GetContentTop();
    // The view's own drawing past the gripper.
    virtual void PaintContent(HDC dc);

    // Lists the view with the inner frame and creates its window floating.
    HWND CreateIn(wlWndInnerFrame* inner);
    int SetShown(int show);
    void SetDockable(int on) { dockable = on; }
    void SetBackColour(const COLORREF* colour);
    void SetFloatRect(const wlRect& r);
    // Takes a docked view out of its bar and remembers where it was.
    void Undock();
    // Puts the view back at the place Undock remembered and lays the inner frame out.
    void Dock();

    wlWndDock* bar = nullptr;
    int tracking = 0;
    wlPoint pressPoint = {0, 0};
    wlRect pressRect = {0, 0, 0, 0};
    wlRect ghost = {0, 0, 0, 0};
    SIZE ghostThickness = {1, 1};
    wlWndInnerFrame* innerFrame = nullptr;
    wlRect innerRect = {0, 0, 0, 0};
    int targetSide = -1;
    int targetPosition = 0;
    int newBar = 1;
    int dockable = 1;
    int remembered = 0;
    int rememberedSide = 0, rememberedIndex = 0;
    wlWndDock* rememberedBar = nullptr;
    COLORREF backColour;
    int hasBackColour = 0;
    wlRect floatRect = {0, 0, 0, 0};
    SIZE dockedSize;
    int shown = 1;

private:
    void Size(int width, int height);
    void PaintGripper(HDC dc);
    void Press(wlPoint screen);
    void Drag(wlPoint screen);
    void Release(wlPoint screen);
    void LeaveBar();
};
