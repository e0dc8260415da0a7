// Camera navigation of a view: drags started on the toolbar or with the right button, the
// wheel, the zoom box and the six-axis device.
#include <cstdlib>

#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/calc/ViewTitle.h"
#include "scene/draw/kglInteractiveDraw.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// Toolbar buttons a right drag stands for.
constexpr int kOrbitButton = 7, kDollyButton = 8, kZoomButton = 9, kPanButton = 11;

// Converts the host's screen cursor position to client coordinates, starting from the screen
// origin.
wlPoint CursorInClient(HWND window)
{
    POINT p = {0, 0};
    GetViewHost().CursorPos(&p);
    ScreenToClient(window, &p);
    return {p.x, p.y};
}

}  // namespace

// The interactive flag is set only for the synchronous paint that UpdateWindow performs, then it
// is reset to 0.
void WndView3D::RepaintNow(bool interactive)
{
    kglInteractiveDrawFlag = interactive;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    kglInteractiveDrawFlag = 0;
}

// With no mouse limit, the cursor jumps to the screen centre and is hidden. ignoreMoves = 3
// swallows the moves that jump causes, and navCursorScreen keeps the old position for
// EndNavigation. lastPoint is read after the jump, so the first delta counts from the centre. nav
// keeps a copy of the camera data as the baseline for steps.
void WndView3D::StartNavigation(int mode, bool rightPress)
{
    ViewHost& host = GetViewHost();
    const ViewSettings settings = host.Settings();
    navMode = mode;
    navigating = 1;
    screen = host.ScreenSize();
    host.CursorPos(&navCursorScreen);
    if (settings.mouseNoLimit) {
        ignoreMoves = 3;
        host.MoveCursor(screen.cx / 2, screen.cy / 2);
    }
    lastPoint = CursorInClient(window);
    if (!host.MacroPlaying())
        SetCapture(window);
    if (settings.mouseNoLimit)
        host.ShowPointer(FALSE);
    cameraData = CameraData();
    nav = ViewNavCopyOf(*cameraData);
    // Toolbar starts count as moved at once. A right press must pass the threshold in
    // NavigateMove, so a right click without motion still reaches the right-click command in
    // OnRelease.
    dragMoved = !rightPress;
    host.navigatingView = window;
    kglDisplayState& state = world.drawState;
    state.navigating = 1;
    state.navigationDisplayMode = state.savedDisplayMode = DisplayMode();
    state.reserve = 0;
}

// Ignored while the left button is down or navigation runs; without a camera the press opens the
// camera menu. Alt alone starts a zoom box anchored at the press. Otherwise the right drag orbits
// in perspective and pans in parallel. Ctrl forces pan, and Shift dollies or zooms.
void WndView3D::OnRightDown(WPARAM flags, LPARAM lParam)
{
    ViewHost& host = GetViewHost();
    if (flags & MK_LBUTTON || navigating)
        return;
    wlPoint p;
    wlPointFromLParam(lParam, &p);
    host.WriteViewEvent(2, this, uint32_t(flags), {p.x, p.y});
    KillTimer(window, 1);
    if (!camera) {
        CameraMenu(p);
        return;
    }
    const bool perspective = CameraKind() == 6;
    dragMoved = 0;
    summed = {0, 0};
    if (!(flags & (MK_CONTROL | MK_SHIFT)) && (flags & ViewInputAlt)) {
        if (host.ActiveView() != this)
            Activate();
        zoomBoxOn = 1;
        lastPoint = p;
        if (!host.MacroPlaying())
            SetCapture(window);
        bandCorner = lastPoint;
        return;
    }
    int button = perspective ? kOrbitButton : kPanButton;
    if (flags & MK_CONTROL)
        button = kPanButton;
    else if (flags & MK_SHIFT)
        button = perspective ? kDollyButton : kZoomButton;
    StartNavigation(ViewNavModeOfButton(button, perspective), true);
}

// Until the drag has moved, deltas are summed until either axis reaches 4 pixels. Moves of (2, 1)
// and (2, 1) reach (4, 2) and start the drag, but only the last delta is applied. With the right
// button held, the mode is re-read from Ctrl and Shift on every move.
void WndView3D::NavigateMove(wlPoint p, WPARAM flags)
{
    ViewHost& host = GetViewHost();
    const wlPoint d = {p.x - lastPoint.x, p.y - lastPoint.y};
    summed = {summed.x + d.x, summed.y + d.y};
    lastPoint = p;
    if (!dragMoved) {
        if (std::abs(summed.x) < 4 && std::abs(summed.y) < 4)
            return;
        dragMoved = 1;
    }
    const bool perspective = CameraKind() == 6;
    int mode = navMode;
    if (flags & MK_RBUTTON)
        mode = ViewRightDragMode(perspective, flags & MK_CONTROL, flags & MK_SHIFT);
    RECT c;
    GetClientRect(window, &c);
    if (!cameraData || !ViewNavigateStep(mode, perspective, nav, d.x, d.y, screen.cx, screen.cy, c.right, c.bottom,
                                         *cameraData))
        return;
    camera->SendKernel(LK_MSG_INVALIDATE);
    redrawLevel = 4;
    tracking = 1;
    RepaintNow(true);
    host.RefreshCameraTool();
    // The camera data after this step becomes the baseline for the next one.
    nav = ViewNavCopyOf(*cameraData);
    host.WriteCameraRecord(perspective ? 21 : 20, this);
    if (!host.Settings().mouseNoLimit)
        return;
    POINT s;
    host.CursorPos(&s);
    // The cursor jumps back to the centre once it is more than a third of the screen from it. On a
    // 1920-pixel width the centre is 960 and the limit 640, so x below 320 or above 1600 triggers
    // the jump. lastPoint is reset and two moves are ignored, so the jump isn't read as motion.
    if (std::abs(s.x - screen.cx / 2) > screen.cx / 3 || std::abs(s.y - screen.cy / 2) > screen.cy / 3) {
        ignoreMoves = 2;
        POINT centre = {screen.cx / 2, screen.cy / 2};
        host.MoveCursor(centre.x, centre.y);
        ScreenToClient(window, &centre);
        lastPoint = {centre.x, centre.y};
    }
}

// Puts the cursor back where navigation started and ignores the one move that causes. The toolbar
// is sent a leave so no button stays hot, and other views of the same camera are invalidated.
void WndView3D::EndNavigation()
{
    ViewHost& host = GetViewHost();
    navigating = 0;
    navMode = 0;
    if (host.Settings().mouseNoLimit) {
        host.MoveCursor(navCursorScreen.x, navCursorScreen.y);
        host.ShowPointer(TRUE);
    }
    ignoreMoves = 1;
    ToolbarMouse(WM_MOUSELEAVE, 0, 0);
    redrawLevel = 0;
    InvalidateRect(window, nullptr, FALSE);
    host.navigatingView = nullptr;
    host.InvalidateViewsOf(camera, window);
    host.SetModified();
    host.OnCameraMoved();
}

// Ends navigation in the world's draw state. It returns true only when the display mode used while
// navigating differed from the saved one, which tells the caller to repaint.
bool WndView3D::EndWorldNavigation()
{
    kglDisplayState& state = world.drawState;
    state.navigating = 0;
    if (state.navigationDisplayMode == state.savedDisplayMode)
        return false;
    state.navigationDisplayMode = state.savedDisplayMode;
    return true;
}

void WndView3D::OnWheel(WPARAM wParam, LPARAM lParam)
{
    ViewHost& host = GetViewHost();
    const double k = ViewWheelFactor(GET_WHEEL_DELTA_WPARAM(wParam), host.Settings().reverseMouseWheel);
    kglCameraData* data = CameraData();
    if (!data || k == 0)
        return;
    // Wheel messages carry screen coordinates; the short casts keep negative positions on monitors
    // left of or above the primary one.
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    ScreenToClient(window, &p);
    RECT c;
    GetClientRect(window, &c);
    const bool perspective = CameraKind() == 6;
    if (!ViewWheelStep(perspective, k, p.x, p.y, c.right, c.bottom, *data))
        return;
    camera->SendKernel(LK_MSG_INVALIDATE);
    redrawLevel = 4;
    RepaintNow(false);
    if (perspective) {
        host.RefreshCameraTool();
    } else {
        host.InvalidateViewsOf(camera, window);
    }
    host.WriteCameraRecord(perspective ? 21 : 20, this);
}

void WndView3D::ZoomBoxMove(wlPoint p)
{
    wlRect box{lastPoint.x, lastPoint.y, p.x, p.y};
    box.Normalize();
    display.SetCurrentView(this);
    display.BeginScene();
    display.RestoreBuffer(0);
    display.DrawDragRect(box.left, box.top, box.right, box.bottom);
    display.EndScene();
    display.SwapBuffers();
    bandCorner = p;
}

// The box is only applied when ViewZoomBoxActs accepts it. For a parallel camera both corners and
// the client centre are unprojected at depth 1, with y flipped, and the active view is made
// current again before the camera data changes.
void WndView3D::ZoomBoxEnd()
{
    ViewHost& host = GetViewHost();
    zoomBoxOn = 0;
    wlRect box{lastPoint.x, lastPoint.y, bandCorner.x, bandCorner.y};
    box.Normalize();
    kglCameraData* data = CameraData();
    if (!data || !ViewZoomBoxActs(box))
        return;
    RECT c;
    GetClientRect(window, &c);
    if (CameraKind() == 6) {
        if (!ViewZoomBoxPerspective(box, c.right, c.bottom, *data))
            return;
    } else {
        display.SetCurrentView(this);
        display.BeginScene();
        world.UpdateViewXform(camera);
        display.EndScene();
        kglLX_ViewXform xform;
        display.GetViewXform(xform);
        const kglVector4 in[3] = {{double(lastPoint.x), double(c.bottom - lastPoint.y), 1.0},
                                  {double(bandCorner.x), double(c.bottom - bandCorner.y), 1.0},
                                  {c.right / 2.0, c.bottom / 2.0, 1.0}};
        kglVector4 out[3];
        display.UnProject(&xform, in, out, 3);
        if (WndView3D* active = host.ActiveView())
            display.SetCurrentView(active);
        ViewZoomBoxParallel(out[0], out[1], out[2], *data);
    }
    camera->SendKernel(LK_MSG_INVALIDATE);
    redrawLevel = 0;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    host.RefreshCameraTool();
}

// The six axes are stored in motion before any check, so they are kept even when the camera kind
// is neither 5 nor 6. Kind 5 uses only the translation.
void WndView3D::Navigate6D(const kglVector4& translation, const kglVector4& rotation)
{
    ViewHost& host = GetViewHost();
    const double axes[6] = {translation.x, translation.y, translation.z, rotation.x, rotation.y, rotation.z};
    std::copy(axes, axes + 6, motion);
    kglCameraData* data = CameraData();
    const int kind = CameraKind();
    if (!data || (kind != 5 && kind != 6))
        return;
    if (kind == 5)
        ViewNavigate6DParallel(translation, *data);
    else
        ViewNavigate6DPerspective(translation, rotation, *data);
    camera->SendKernel(LK_MSG_INVALIDATE);
    InvalidateRect(window, nullptr, FALSE);
    host.InvalidateViewsOf(camera, window);
    UpdateWindow(window);
    host.SetModified();
    host.OnCameraMoved();
    if (kind == 6)
        host.RefreshCameraTool();
}
