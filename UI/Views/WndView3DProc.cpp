// The view's message handler: creation and destruction, size, activation, the cursor, the
// mouse preamble with the toolbar first and the navigation, non-client presses on the toolbar's
// buttons, the camera menu's commands and the keys.
#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndView3D.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// Message id under which key events are passed to the edit tool.
constexpr uint32_t kToolKeyMessage = 103;
constexpr int kPointInputCursor = 300;

// The view the mouse was last over, told when the mouse moves on to another; and whether a
// non-client press holds the capture (its release only clears it).
HWND mouseWindow = nullptr;
// File-scope state is shared by every view; OnCreate resets ncCapture.
bool ncCapture = false;

// WM_MOUSELEAVE lies outside the mouse message range, so it is added by hand.
bool IsMouseMessage(UINT msg)
{
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE;
}

}  // namespace

// The DC is kept for the window's lifetime and released on WM_DESTROY. attached records whether
// the display accepted the view, so destruction detaches only then.
void WndView3D::OnCreate()
{
    hdc = GetDC();
    dragMoved = dragRectOn = altSelect = zoomBoxOn = hideCursor = 0;
    hoverNode = nullptr;
    ncCapture = false;
    attached = display.AttachView(this);
    display.SetCurrentView(this);
    redrawLevel = 0;
}

// Only activation is handled. The view is raised without taking activation, and the previously
// active view is told to deactivate, so one title shows as active. lastPoint is taken from the
// cursor so the next delta starts there.
void WndView3D::OnNcActivate(WPARAM wParam)
{
    ViewHost& host = GetViewHost();
    if (!wParam)
        return;
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    WndView3D* previous = host.ActiveView();
    if (previous && previous != this && previous->window)
        SendMessageW(previous->window, WM_NCACTIVATE, 0, 0);
    host.SetActiveView(this);
    POINT cursor = {0, 0};
    host.CursorPos(&cursor);
    ScreenToClient(window, &cursor);
    lastPoint = {cursor.x, cursor.y};
    dragMoved = 0;
}

void WndView3D::OnNcLeftDown(WPARAM wParam, LPARAM lParam)
{
    ViewHost& host = GetViewHost();
    if (navigating)
        return;
    if (host.ActiveView() != this)
        Activate();
    host.SendToTool(72, 0, 0);
    RECT w;
    GetWindowRect(window, &w);
    // The press arrives in screen coordinates; subtracting the window rectangle gives the
    // window-relative point the toolbar tests.
    const wlPoint p = {short(LOWORD(lParam)) - w.left, short(HIWORD(lParam)) - w.top};
    const int hit = toolbar.ButtonAt(p.x, p.y);
    const bool perspective = CameraKind() == 6;
    int mode = 0;
    if (camera) {
        mode = ViewNavModeOfButton(hit, perspective);
        // Button 12 on a perspective camera makes the camera current, starts its edit tool, then
        // clears the current node again with 2.
        if (hit == 12 && perspective) {
            kglApplication* app = kglGetApplication();
            app->SetCurrentNode(camera, 0);
            GetToolInputHost().StartEditTool();
            app->SetCurrentNode(nullptr, 2);
        }
        if (mode)
            StartNavigation(mode, false);
    }
    // The camera menu returning false skips the capture below.
    if (!mode && (hit == kViewToolbarLabel || !camera)) {
        if (!CameraMenu(p))
            return;
    } else if (!mode && camera) {
        static constexpr int order[] = {0, 1, 2, 3, 4, 5, 6, 14, 15};
        for (int b : order) {
            if (!toolbar.buttonRect[b].Contains(p.x, p.y))
                continue;
            const kglCameraData* data = CameraData();
            // Button 3 needs an environment texture; without one, the press is re-sent as a
            // non-client right press. Buttons 0 to 3 set display modes. Buttons 4, 5 and 6 set
            // draw options 0, 1 and 3. Button 14 zooms all, and 15 zooms the selection.
            if (b == 3 && (!data || !data->environmentTexture)) {
                SendMessageW(window, WM_NCRBUTTONDOWN, wParam, lParam);
                return;
            }
            if (b <= 3)
                SetCameraMode(LK_MSG_SET_DISPLAY_MODE, b, true);
            else if (b <= 6)
                SetCameraMode(LK_MSG_SET_DRAW_OPTION, b == 6 ? 3 : b - 4, false);
            else {
                SendMessageW(host.FrameWindow(), WM_COMMAND, b == 14 ? kViewCmdZoomAll : kViewCmdZoomSelection, 0);
                host.SetModified();
            }
            break;
        }
    }
    // A negative async key state means the button is still down, so the capture is taken only for
    // a press that is still held.
    if (!navigating && (host.AsyncKeyState(VK_LBUTTON) < 0 || host.AsyncKeyState(VK_RBUTTON) < 0)) {
        SetCapture(window);
        ncCapture = true;
    }
}

void WndView3D::OnKey(WPARAM key, int state)
{
    // state is 3 for a first press, 1 for a repeat and 2 for a release.
    if (kglModelingTool* tool = GetViewHost().EditTool())
        tool->Send(kToolKeyMessage, intptr_t(key), state);
}

// The mouse half of the handler: the preamble, the toolbar, then presses, moves and releases
// as far as navigation needs them. True when the message was handled.
bool WndView3D::OnMouse(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A move over a different view sends the previous one a leave. A leave for a view that isn't
    // the current mouse window is swallowed.
    ViewHost& host = GetViewHost();
    if (msg == WM_MOUSEMOVE && mouseWindow != window) {
        if (mouseWindow && IsWindow(mouseWindow))
            SendMessageW(mouseWindow, WM_MOUSELEAVE, 0, 0);
        mouseWindow = window;
    }
    if (msg == WM_MOUSELEAVE && mouseWindow != window)
        return true;
    // TME_LEAVE is one-shot, so tracking is re-armed on the first move after each leave.
    if (msg == WM_MOUSEMOVE && !leaveTracking) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
        leaveTracking = TrackMouseEvent(&track) != FALSE;
    }
    if (msg == WM_MOUSELEAVE) {
        leaveTracking = 0;
        const RECT none = {0, 0, 0, 0};
        // An empty rectangle clears the pre-highlight, and buffer 3 is restored under the toolbar.
        host.PreHighlight(this, none, 0, 0);
        if (camera && display.SetCurrentView(this)) {
            display.BeginScene();
            display.RestoreBuffer(3);
            DrawToolbar();
            display.EndScene();
            display.SwapBuffers();
        }
    }
    // Outside macro playback, wParam is replaced by GetInputState's flags, which the press and
    // move code test against the ViewInput bits; playback keeps the recorded flags.
    if (msg != WM_MOUSELEAVE && msg != WM_MOUSEWHEEL && !host.MacroPlaying())
        wParam = GetInputState();
    // The toolbar sees every message except the wheel first and can consume it.
    if (msg != WM_MOUSEWHEEL && ToolbarMouse(msg, wParam, lParam))
        return true;
    wlPoint p;
    wlPointFromLParam(lParam, &p);
    switch (msg) {
        case WM_MOUSEMOVE:
            if (ignoreMoves > 0) {
                --ignoreMoves;
                return true;
            }
            // While a non-client press holds the capture, moves are ignored.
            if (ncCapture)
                return true;
            KillTimer(window, 1);
            if (zoomBoxOn) {
                host.WriteViewEvent(4, this, uint32_t(wParam), {p.x, p.y});
                ZoomBoxMove(p);
            } else if (camera && navigating) {
                NavigateMove(p, wParam);
            } else {
                OnMove(uint32_t(wParam), p, false);
            }
            return true;
        case WM_LBUTTONDOWN: OnLeftDown(uint32_t(wParam), p); return true;
        case WM_LBUTTONDBLCLK: OnDoubleClick(uint32_t(wParam)); return true;
        case WM_RBUTTONDOWN: OnRightDown(wParam, lParam); return true;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            // The capture is released before anything else. A release ending a non-client press
            // stops here. Otherwise the view repaints when navigation changed the display mode or
            // a drag was tracking, records the event and ends the click.
            if (GetCapture() == window)
                ReleaseCapture();
            if (ncCapture) {
                ncCapture = false;
                return true;
            }
            if (EndWorldNavigation() || tracking) {
                tracking = 0;
                redrawLevel = 0;
                RepaintNow(false);
            }
            host.WriteViewEvent(msg == WM_RBUTTONUP ? 3 : 1, this, uint32_t(wParam), {p.x, p.y});
            if (camera)
                OnRelease(msg, uint32_t(wParam), p);
            return true;
        }
        case WM_MOUSEWHEEL:
            if (camera)
                OnWheel(wParam, lParam);
            return true;
        default: return msg == WM_MOUSELEAVE;
    }
}

// Mouse messages go to OnMouse, and only the ones it leaves unhandled reach the default procedure.
LRESULT WndView3D::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ViewHost& host = GetViewHost();
    if (IsMouseMessage(msg))
        return OnMouse(msg, wParam, lParam) ? 0 : wlWindow::DefProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE: OnCreate(); return 0;
        case WM_DESTROY:
            if (attached)
                display.DetachView(this);
            attached = 0;
            ReleaseDC(hdc);
            hdc = nullptr;
            if (mouseWindow == hwnd)
                mouseWindow = nullptr;
            return 0;
        case WM_MOVE:
            // The follower window is kept at this view's position, in its parent's coordinates.
            if (follower && follower->window) {
                const wlRect r = wlGetWindowRect(hwnd, GetParent(follower->window));
                SetWindowPos(follower->window, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        case WM_SIZE: {
            RECT parent;
            const HWND client = GetParent(hwnd);
            // The parent is re-sized with its own client size so its layout runs again, and the
            // follower takes this view's size.
            if (client && GetClientRect(client, &parent))
                SendMessageW(client, WM_SIZE, SIZE_RESTORED, MAKELPARAM(parent.right, parent.bottom));
            if (follower && follower->window) {
                RECT r;
                GetWindowRect(hwnd, &r);
                SetWindowPos(follower->window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            redrawLevel = 0;
            return 0;
        }
        case WM_SHOWWINDOW: display.SetCurrentView(this); return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: return 0;
        case WM_SETCURSOR: {
            ToolInputHost& input = GetToolInputHost();
            const bool pointInput = input.WaitingPointParam || kglGetApplication()->pendingObject;
            // While a point is awaited or an object is being placed, the point-input cursor
            // replaces the selection cursor.
            SetCursor(pointInput ? LoadCursor(kPointInputCursor) : host.SelectionCursor());
            return 0;
        }
        case WM_MOUSEACTIVATE: SetFocus(hwnd); return 0;
        case WM_NCPAINT:
            UpdateTitle(hwnd, camera);
            wlWindow::DefProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_NCACTIVATE:
            OnNcActivate(wParam);
            wlWindow::DefProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 1;
        case WM_NCLBUTTONDOWN: OnNcLeftDown(wParam, lParam); return 0;
        case WM_NCLBUTTONDBLCLK:
            dragMoved = 0;
            wlWindow::DefProc(hwnd, msg, wParam, lParam);
            // The capture makes the matching release end only the non-client press.
            SetCapture(hwnd);
            ncCapture = true;
            return 0;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            const kglFastMesh<kglLeaf*>& cameras = kglGetApplication()->cameras;
            // Ids outside the camera menu go to the frame window. Inside it, the offset picks a
            // camera, so the first id plus 2 selects the third, and offsets past the camera count
            // are ignored.
            if (id < kViewCameraMenuFirst || id > kViewCameraMenuLast) {
                SendMessageW(host.FrameWindow(), msg, wParam, lParam);
                return 0;
            }
            if (id - kViewCameraMenuFirst < cameras.GetCount()) {
                camera = cameras[id - kViewCameraMenuFirst];
                // The non-client repaint updates the title for the new camera.
                SendMessageW(hwnd, WM_NCPAINT, 0, 0);
                redrawLevel = 0;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        }
        // Bit 30 of lParam is set when the key was already down, which marks a repeat.
        case WM_KEYDOWN: OnKey(wParam, (lParam & (1 << 30)) ? 1 : 3); return 0;
        case WM_KEYUP: OnKey(wParam, 2); return 0;
        case WM_TIMER:
            // Timer 1 is the tooltip; other timers go to the toolbar and then to the default
            // procedure.
            if (wParam == 1) {
                OnTooltipTimer();
                return 0;
            }
            if (ToolbarMouse(msg, wParam, lParam))
                return 0;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case kViewMsgRepick: OnRepick(); return 0;
        case WM_ERASEBKGND: return 1;  // every pixel comes from the paint
        default: return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
}
