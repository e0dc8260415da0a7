// Docking views: floating and docked windows, the gripper, the ghost drag and its drop.
#include "UI/WindowLib/wlDockingView.h"

#include <cstdlib>

// Wine's uxtheme.h declares its functions without C linkage for C++.
extern "C" {
#include <uxtheme.h>
}

#include "UI/WindowLib/calc/wlDockCalc.h"
#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlFrame.h"
#include "UI/WindowLib/wlPaint.h"

namespace {

// The pointer has moved far enough since the press for a drag (one drag at a time: the mouse
// is captured).
int gDragStarted = 0;
// The pointer must move at least this many pixels along x or along y before a press becomes a
// drag, each axis checked on its own with abs: dx=5, dy=7 stays a click, while dx=8 starts the
// ghost.
const int kDragThreshold = 8;
// This is the thickness of the gripper strip, across the bar's direction; Size starts the content
// past it and OnPaint shifts the drawing origin by it.
const int kGripper = 10;

// Draws one solid 1-pixel line, puts the previous pen back and deletes its own pen, so repeated
// calls leave no GDI object behind.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Deletes a bar that lost its last view.
void DropIfEmpty(wlWndDock* bar, int left) {
    // left is the view count RemoveView answered; any nonzero count keeps the bar.
    if (left) return;
    DestroyWindow(bar->window);
    delete bar;
}

}  // namespace

// The docked size starts at a sixth of the screen width and an eighth of its height, so a
// 1920x1080 screen gives 320x135; backColour is only used once SetBackColour sets hasBackColour.
wlWndDockingView::wlWndDockingView()
    : backColour(GetSysColor(COLOR_BTNFACE)),
      dockedSize{GetSystemMetrics(SM_CXSCREEN) / 6, GetSystemMetrics(SM_CYSCREEN) / 8} {}

wlWndDockingView::~wlWndDockingView() {
    // Neither its bar nor its inner frame may keep a view that is gone.
    if (bar) bar->DropView(this);
    if (innerFrame) innerFrame->views.FindAndRemove(this, 0);
}

UINT wlWndDockingView::GetClassStyle() {
    return CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW;
}
// There is no class brush; WM_ERASEBKGND in DefProc paints the whole background.
INT_PTR wlWndDockingView::GetClassBrush() {
    return 0;
}
const WCHAR* wlWndDockingView::GetClassName() {
    return L"wlWndDockingView";
}
// These are the floating styles; the docked window uses GetDockedStyle and GetDockedExStyle
// instead.
DWORD wlWndDockingView::GetStyle() {
    return WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
           WS_THICKFRAME;
}
DWORD wlWndDockingView::GetExStyle() {
    return WS_EX_TOOLWINDOW;
}
DWORD wlWndDockingView::GetDockedStyle() {
    return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}
DWORD wlWndDockingView::GetDockedExStyle() {
    return 0;
}
int wlWndDockingView::GetContentTop() {
    return 0;
}
void wlWndDockingView::PaintContent(HDC) {}

// A null inner answers nullptr without listing anything; otherwise the view is listed before its
// window exists, and a popup created with this parent is owned by the inner frame's window.
HWND wlWndDockingView::CreateIn(wlWndInnerFrame* inner) {
    if (!inner) return nullptr;
    innerFrame = inner;
    inner->views.Append(this);
    return Create(inner->window, nullptr, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr);
}

// Hiding happens at once, but showing waits until the frame is shown and not minimised; the shown
// flag is what SetActiveInnerFrame and WM_ACTIVATEAPP check later.
int wlWndDockingView::SetShown(int show) {
    shown = show;
    if (!show)
        ShowWindow(window, SW_HIDE);
    else if (innerFrame && innerFrame->frame && wlIsFrameShown(innerFrame->frame->window))
        ShowWindow(window, SW_SHOW);
    return show;
}

// A null colour drops the override, so erasing falls back to the gradient; backColour keeps its
// old value.
void wlWndDockingView::SetBackColour(const COLORREF* colour) {
    hasBackColour = colour != nullptr;
    if (colour) backColour = *colour;
}

// While docked only the rect is stored; it is applied to the window when the view floats and has a
// window.
void wlWndDockingView::SetFloatRect(const wlRect& r) {
    floatRect = r;
    if (!bar && window) wlSetWindowRect(window, r);
}

// bar must be non-null here; when this was the bar's last view, the bar is destroyed and deleted.
void wlWndDockingView::LeaveBar() {
    wlWndDock* from = bar;
    DropIfEmpty(from, from->RemoveView(this));
}

// The bar is remembered only while it keeps other views, because an emptied bar is deleted at
// once; a view that is not docked forgets any older place.
void wlWndDockingView::Undock() {
    rememberedBar = nullptr;
    if (!bar || !innerFrame) {
        remembered = 0;
        return;
    }
    remembered = 1;
    rememberedSide = bar->side;
    rememberedIndex = bar->IndexOf(this);
    wlWndDock* from = bar;
    int left = from->RemoveView(this);
    if (left) rememberedBar = from;
    DropIfEmpty(from, left);
}

void wlWndDockingView::Dock() {
    if (!innerFrame) return;
    if (remembered && !bar) {
        // The remembered bar may have been emptied and deleted since: it counts only while it
        // is still listed on its side.
        wlWndDock* target = nullptr;
        if (rememberedBar && innerFrame->docks[rememberedSide].Find(rememberedBar, 0) >= 0)
            target = rememberedBar;
        if (target) {
            target->InsertView(this, rememberedIndex, 0);
        } else {
            // With no surviving bar, a new one goes on the remembered side at targetPosition; if
            // its window fails, the object is deleted and the view stays floating.
            target = new wlWndDock(innerFrame, rememberedSide, targetPosition);
            if (target->window)
                target->InsertView(this, 0, 0);
            else
                delete target;
        }
    }
    innerFrame->Layout();
}

// Docked, the size across the bar goes to dockedSize and the children get the area past the
// gripper, less a 1-pixel border and GetContentTop: 200x40 in a horizontal bar gives
// (10,0,200,40), then (11,1,199,39), before the top moves down.
void wlWndDockingView::Size(int width, int height) {
    wlRect area(0, 0, width, height);
    if (bar) {
        if (wlIsHorizontalBar(bar->side)) {
            dockedSize.cy = height;
            area.left = kGripper;
        } else {
            dockedSize.cx = width;
            area.top = kGripper;
        }
        area.Inflate(-1, -1);
        area.top += GetContentTop();
    } else if (!wlDockRecreating) {
        floatRect = wlGetWindowRect(window, nullptr);
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        wlSetWindowRect(child, area);
}

void wlWndDockingView::PaintGripper(HDC dc) {
    RECT r;
    GetClientRect(window, &r);
    bool horizontalBar = wlIsHorizontalBar(bar->side);
    // Themed drawing sizes the part by its true size and places it 2 pixels in, along the gripper
    // strip; without themes the lines below are drawn by hand.
    if (HTHEME theme = OpenThemeData(window, L"rebar")) {
        int part = horizontalBar ? 1 : 2;
        SIZE size = {};
        GetThemePartSize(theme, dc, part, 0, nullptr, TS_TRUE, &size);
        RECT g = horizontalBar ? RECT{r.left + 2, r.top + 2, r.left + 2 + size.cx, r.bottom - 2}
                               : RECT{r.left + 2, r.top + 2, r.right - 2, r.top + 2 + size.cy};
        DrawThemeBackground(theme, dc, part, 0, &g, nullptr);
        CloseThemeData(theme);
        return;
    }
    const COLORREF white = 0xFFFFFF, grey = 0x808080;
    // Lines across the strip at 2 and 6 (white) and 4 and 8 (grey), with their end pixels.
    int end = horizontalBar ? r.bottom - 1 : r.right - 1;
    // This swaps the axes: in a horizontal bar "along" is y and "across" is x.
    auto at = [&](int along, int across, COLORREF c) {
        if (horizontalBar)
            SetPixel(dc, across, along, c);
        else
            SetPixel(dc, along, across, c);
    };
    for (int across : {2, 4, 6, 8}) {
        COLORREF c = across % 4 == 2 ? white : grey;
        if (horizontalBar)
            Line(dc, across, 1, across, end, c);
        else
            Line(dc, 1, across, end, across, c);
    }
    at(1, 3, white);
    at(1, 7, white);
    for (int across : {3, 4, 7, 8}) at(end, across, grey);
}

// Only docked views paint here. The origin moves past the gripper and the 1-pixel border, so
// PaintContent draws in the same coordinates Size gave the children, and the origin is restored
// afterwards.
void wlWndDockingView::OnPaint(HDC dc, const RECT*) {
    if (!bar) return;
    PaintGripper(dc);
    POINT old;
    if (wlIsHorizontalBar(bar->side))
        SetViewportOrgEx(dc, kGripper, 1, &old);
    else
        SetViewportOrgEx(dc, 1, kGripper, &old);
    PaintContent(dc);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Capturing the mouse sends moves and the release here even outside the window; clearing
// gDragStarted keeps a plain click from drawing a ghost.
void wlWndDockingView::Press(wlPoint screen) {
    tracking = 1;
    gDragStarted = 0;
    SetCapture(window);
    pressPoint = screen;
    pressRect = wlGetWindowRect(window, nullptr);
    ghost = pressRect;
}

void wlWndDockingView::Drag(wlPoint p) {
    int dx = p.x - pressPoint.x, dy = p.y - pressPoint.y;
    if (!gDragStarted) {
        if (std::abs(dx) < kDragThreshold && std::abs(dy) < kDragThreshold) return;
        gDragStarted = 1;
        // A docked view starts with a 1-pixel ghost and a floating one with a 4-pixel ghost;
        // targetSide -1 means floating.
        ghostThickness = bar ? SIZE{1, 1} : SIZE{4, 4};
        targetSide = bar ? bar->side : -1;
        GetClientRect(innerFrame->window, wlAsRect(&innerRect));
        // Two points convert the client rect to screen coordinates, the same space as the pointer
        // and the bar rects.
        MapWindowPoints(innerFrame->window, nullptr, reinterpret_cast<POINT*>(&innerRect), 2);
        wlInvertDragRect(nullptr, &ghost, &ghostThickness);
    }
    wlRect lastGhost = ghost;
    SIZE lastThickness = ghostThickness;
    // The ghost keeps the floating size anchored at the pressed corner: pressRect.left=100 and
    // dx=30 give left 130 with floatRect's width.
    ghost = wlRect(pressRect.left, pressRect.top, pressRect.left + floatRect.Width(),
                   pressRect.top + floatRect.Height());
    ghost.Offset(dx, dy);
    // Dockable views let wlFindDockPlace pick the side, position and new-bar choice, which may
    // snap the ghost and change its thickness.
    if (dockable) {
        kglFastMesh<wlRect> rects[4];
        wlDockBarRects bars;
        for (int side = 0; side < 4; side++) {
            for (wlWndDock* b : innerFrame->docks[side])
                rects[side].Append(wlGetWindowRect(b->window, nullptr));
            bars.bars[side] = rects[side].GetItems();
            bars.count[side] = int(rects[side].GetCount());
        }
        wlDockPlace place =
            wlFindDockPlace(p, ghost, innerRect, bars, dockedSize.cx, dockedSize.cy);
        targetSide = place.side;
        targetPosition = place.position;
        newBar = place.newBar;
        ghost = place.ghost;
        ghostThickness = SIZE{place.thickness, place.thickness};
    }
    // This redraws from the previous ghost and thickness to the new ones.
    wlMoveDragRect(nullptr, wlAsRect(&ghost), &ghostThickness, &lastGhost, &lastThickness);
}

void wlWndDockingView::Release(wlPoint p) {
    ReleaseCapture();
    tracking = 0;
    // A release with no drag only ends the capture.
    if (!gDragStarted) return;
    gDragStarted = 0;
    wlInvertDragRect(nullptr, &ghost, &ghostThickness);
    if (!dockable) {
        wlSetWindowRect(window, ghost);
        return;
    }
    // The old bar is left before the new one is made, so a bar this move empties is deleted first.
    if (bar && newBar) LeaveBar();
    if (targetSide < 0) {
        wlSetWindowRect(window, ghost);
    } else if (newBar) {
        auto* fresh = new wlWndDock(innerFrame, targetSide, targetPosition);
        if (fresh->window)
            fresh->InsertViewAt(this, p.x, p.y);
        else
            delete fresh;
    } else if (uint32_t(targetPosition) < innerFrame->docks[targetSide].GetCount()) {
        wlWndDock* target = innerFrame->docks[targetSide][uint32_t(targetPosition)];
        // Dropping on the view's own bar changes nothing; the view is not reordered.
        if (target != bar) {
            if (bar) LeaveBar();
            target->InsertViewAt(this, p.x, p.y);
        }
    }
    innerFrame->Layout();
}

LRESULT wlWndDockingView::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            Size(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (hasBackColour) {
                RECT r;
                GetClientRect(hwnd, &r);
                HBRUSH brush = CreateSolidBrush(backColour);
                FillRect(dc, &r, brush);
                DeleteObject(brush);
            } else {
                wlFillGradient(hwnd, dc, nullptr);
            }
            // Returning 1 tells Windows the background is already erased.
            return 1;
        }
        case WM_MOVE:
            if (!bar && !wlDockRecreating) {
                floatRect = wlGetWindowRect(hwnd, nullptr);
                // Redraws the view and all its children after a move while floating.
                RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
            return 0;
        case WM_ACTIVATEAPP: {
            // Floating views hide when the application deactivates and reappear without taking
            // activation, but only if shown and in the active inner frame of a visible frame.
            bool visible = wParam && shown && innerFrame && innerFrame->IsActive() &&
                           wlIsFrameShown(innerFrame->frame->window);
            ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
            DefWindowProcW(hwnd, WM_NCACTIVATE, wParam, 0);
            return 0;
        }
        case WM_NCACTIVATE:
            // The caption is always drawn as active, and returning 1 lets the activation change go
            // ahead.
            DefWindowProcW(hwnd, WM_NCACTIVATE, TRUE, lParam);
            return 1;
        case WM_NCLBUTTONDOWN:
            if (wParam != HTCAPTION) break;
            {
                // The short casts keep negative screen coordinates, as on monitors left of or
                // above the primary one. The caption press is reposted as a client press, so the
                // custom ghost drag runs instead of the system move.
                POINT c = {short(LOWORD(lParam)), short(HIWORD(lParam))};
                ScreenToClient(hwnd, &c);
                PostMessageW(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(c.x, c.y));
            }
            return 0;
        case WM_SYSCOMMAND:
            // Alt+F4 in a floating view closes the program, not the view.
            if ((wParam & 0xFFF0) != SC_CLOSE || lParam != 0) break;
            // The close is sent to the view's owner window.
            PostMessageW(GetWindow(hwnd, GW_OWNER), msg, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            // Moves and releases count only during a press this view began; the points go to
            // screen coordinates because the window may move during the drag.
            if ((msg != WM_LBUTTONDOWN && !tracking) || !innerFrame) break;
            wlPoint c;
            wlPointFromLParam(lParam, &c);
            POINT s = {c.x, c.y};
            ClientToScreen(hwnd, &s);
            if (msg == WM_LBUTTONDOWN)
                Press({s.x, s.y});
            else if (msg == WM_MOUSEMOVE)
                Drag({s.x, s.y});
            else
                Release({s.x, s.y});
            return 0;
        }
        default:
            break;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}
