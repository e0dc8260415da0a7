// The view's mouse input outside navigation: the press that picks, the moves that send the pick
// ray to the tool and pre-highlight, the rubber band, the release that ends a click or a drag,
// the double click and the pick ray itself.
#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/calc/ViewTriad.h"
#include "core/kglBBox.h"
#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// Half the side of the square every pick uses: PickBox spans four pixels on each side of the
// cursor.
constexpr int kPickHalfBox = 4;
// The kernel kind that makes a double click on an already current leaf cycle through the three
// edit tools below instead of sending an edit command.
constexpr int kPolygonMeshKind = 8;
// A double click cycles 83 to 98, 98 to 100, and any other id, including 100 or no active tool,
// back to 83.
constexpr int kToolVertexEdit = 83, kToolEdgeEdit = 98, kToolFaceEdit = 100;

// Set while the view runs its own move handling from inside another message.
bool redispatching = false;

// With Alt down the flags are 15 while a button or Shift is held and 14 otherwise; without Alt
// they are always 11.
int HoverFlags(uint32_t flags, bool held)
{
    return (flags & ViewInputAlt) ? (held ? 15 : 14) : 11;
}

// For p = (100, 50) the box is {96, 46, 104, 54}.
RECT PickBox(wlPoint p)
{
    return {p.x - kPickHalfBox, p.y - kPickHalfBox, p.x + kPickHalfBox, p.y + kPickHalfBox};
}

}  // namespace

// Makes this view current, updates the world's view transform inside a scene and reads it back, so
// this view is left current. Callers that go on drawing elsewhere restore the active view with
// MakeActiveViewCurrent.
kglLX_ViewXform WndView3D::CameraXform()
{
    RECT c;
    GetClientRect(window, &c);
    display.SetCurrentView(this);
    // A client height of zero gives an aspect of 1 rather than a division by zero.
    world.drawState.viewAspect = c.bottom > 0 ? double(c.right) / c.bottom : 1.0;
    display.BeginScene();
    world.UpdateViewXform(camera);
    display.EndScene();
    kglLX_ViewXform xform;
    display.GetViewXform(xform);
    return xform;
}

void WndView3D::MakeActiveViewCurrent()
{
    if (WndView3D* active = GetViewHost().ActiveView())
        display.SetCurrentView(active);
}

// Unprojects one point given in bottom-origin window coordinates plus a depth, with w = 1. The
// result starts as the origin, so it holds that value if the display writes nothing.
kglVector4 WndView3D::Unproject(const kglLX_ViewXform& xform, double x, double y, double depth)
{
    const kglVector4 in{x, y, depth, 1};
    kglVector4 out{0, 0, 0, 1};
    display.UnProject(&xform, &in, &out, 1);
    return out;
}

// The camera data's eye and target are in the camera's own space and are moved into world space by
// its global matrix. Without data, the line runs from (0, 0, 1) to the origin before that
// transform.
void WndView3D::CameraLine(kglVector4& eye, kglVector4& target)
{
    const kglCameraData* data = CameraData();
    kglMatrix44 global;
    camera->GetGlobalMatrix(&global, 1);
    eye = data ? data->eye : kglVector4{0, 0, 1, 1};
    target = data ? data->target : kglVector4{0, 0, 0, 1};
    global.TransformPointsInPlace(&eye, 1);
    global.TransformPointsInPlace(&target, 1);
}

// The ray's y counts from the bottom of the client area: with a client height of 400, y = 100
// becomes 300. For no leaf, or for a leaf that isn't this view's camera, the ray carries only x
// and y. Otherwise it gets the camera kind, the transform and the far point at depth 1. It also
// gets the world's eye-to-target line and the scene diagonal for the shared builder.
void WndView3D::BuildPickRay(kglPickRay& ray, HWND hwnd, int x, int y, kglLeaf* cameraLeaf)
{
    RECT c;
    GetClientRect(hwnd, &c);
    ray = {};
    ray.x = x;
    ray.y = c.bottom - y;
    if (!cameraLeaf || cameraLeaf != camera)
        return;
    ray.cameraKind = CameraKind();
    ray.xform = CameraXform();
    const kglVector4 farPoint = Unproject(ray.xform, x, c.bottom - y, 1.0);
    // CameraXform left this view current, so the active view is made current again before anything
    // else draws.
    MakeActiveViewCurrent();
    kglVector4 eye, target;
    CameraLine(eye, target);
    const double diagonal = world.GetBoundingBoxCache()->GetDiagonal();
    ::BuildPickRay(ray, x, y, c.bottom, farPoint, CameraKind() == 6, eye, target, diagonal);
}

// The ray lives on this stack frame, so the address handed to the tool is valid only during
// SendToTool.
void WndView3D::SendRay(uint32_t code, wlPoint p)
{
    kglPickRay ray;
    BuildPickRay(ray, window, p.x, p.y, camera);
    GetViewHost().SendToTool(code, intptr_t(&ray), 0);
}

// Reads at most 127 characters from the settings file's Debug section. Empty text reaches the
// parser as null. Any nonzero snapped value selects the second colour, zero selects the first.
kglVector4 WndView3D::LoadMarkerColor(const char16_t* key, int snapped)
{
    char16_t text[128] = {};
    kglGetPrivateProfileString(u"Debug", key, u"", text, 128, kglGetFolder(KGL_FOLDER_SETTINGS));
    kglVector4 colors[2];
    ViewParseMarkerColors(text[0] ? text : nullptr, colors);
    return colors[snapped ? 1 : 0];
}

// Saves and restores the outer value of redispatching, so nested calls unwind correctly. The move
// runs as redispatched, so OnMove writes no view event for it.
void WndView3D::Redispatch(uint32_t flags, wlPoint p)
{
    const bool outer = redispatching;
    redispatching = true;
    OnMove(flags, p, true);
    redispatching = outer;
}

// The drag info is reset and takes the view transform before any early return, so even a
// right-button or camera-less press leaves it fresh. The press then goes to the first matching
// case: the triad, a pending object, a waiting point parameter, a Shift+Ctrl band, or hit handling
// with a band as fallback.
void WndView3D::OnLeftDown(uint32_t flags, wlPoint p)
{
    ViewHost& host = GetViewHost();
    ToolInputHost& input = GetToolInputHost();
    kglApplication* app = kglGetApplication();
    dragInfo = {};
    dragInfo.viewXform = viewXform;
    if ((flags & ViewInputRight) || !camera)
        return;
    KillTimer(window, 1);
    HideTooltip();
    if (host.ActiveView() != this)
        Activate();
    RECT c;
    GetClientRect(window, &c);
    host.WriteViewEvent(0, this, flags, {p.x, p.y});
    dragInfo.x = p.x;
    // Stored with the y axis flipped to count from the bottom, as OnMove also does.
    dragInfo.y = c.bottom - p.y;
    kglCameraData* data = CameraData();
    // triadHot is -2 over the lock sign, so clicking it clears the work-plane choice to -1;
    // clicking an axis chooses that axis. ignoreMoves skips the next move, and clickConsumed makes
    // OnRelease return before any commit.
    if (CameraKind() == 6 && triadHot != -1 && data) {
        data->workPlaneChoice = triadHot == -2 ? -1 : triadHot;
        InvalidateRect(window, nullptr, FALSE);
        ignoreMoves = 1;
        clickConsumed = 1;
        return;
    }
    ViewPickState& pick = host.pick;
    altSelect = 0;
    // Alt in sub-object mode switches to object selection only for this press; OnRelease switches
    // back.
    if ((flags & ViewInputAlt) && pick.subObjectMode1) {
        altSelect = 1;
        pick.subObjectMode1 = 0;
        pick.objectSelection = 1;
    }
    lastPoint = p;
    ignoreMoves = 0;
    dragDepth = {};
    // During navigation the press only takes the capture below.
    if (!navigating) {
        host.SendToTool(MT_MSG_BUTTON_PRESSED, 0, 0);
        if (!host.MacroPlaying())
            SetCapture(window);
        // A pending object follows the cursor at once. The tool is asked for its bounding box, and
        // dragMoved is set so the release handles it as a drag. The cursor is hidden, and a move
        // is redispatched to place the object under the press.
        if (app->pendingObject) {
            host.SendToTool(MT_MSG_BOUNDING_BOX, 0, 0);
            app->RequestFullRedraw();
            UpdateHoverNode(lastPoint);
            dragMoved = 1;
            handleGrabbed = 0;
            hideCursor = 1;
            Redispatch(flags, p);
        } else if (input.WaitingPointParam) {
            PressPointInput(*input.WaitingPointParam, flags, p);
        } else if ((flags & ViewInputShift) && (flags & ViewInputCtrl)) {
            StartBand(false);
        } else {
            // A hit or a grabbed handle only refreshes the hover node. Otherwise a band starts,
            // except with Alt in a nonzero selection mode. The mouse-down ray goes to the tool in
            // every case of this branch.
            if (HandleClickHits(flags, 0) || handleGrabbed)
                UpdateHoverNode(lastPoint);
            else if (!(flags & ViewInputAlt) || pick.selectionMode == 0)
                StartBand(true);
            SendRay(MT_MSG_MOUSE_DOWN, lastPoint);
        }
    }
    if (!host.MacroPlaying())
        SetCapture(window);
    if (hideCursor)
        SetCursor(nullptr);
}

// With askTool set and a tool active, the tool gets MT_MSG_CANCEL_INPUT, and a nonzero reply makes
// the band tool-owned. A tool-owned band is not drawn by the view and picks nothing when it ends.
// The band starts as a zero-size rectangle at lastPoint.
void WndView3D::StartBand(bool askTool)
{
    ViewHost& host = GetViewHost();
    dragRectOn = 1;
    bandToolOwned = askTool && host.ActiveTool() ? int(host.SendToTool(MT_MSG_CANCEL_INPUT, 0, 0)) : 0;
    if (!host.MacroPlaying())
        SetCapture(window);
    bandCorner = lastPoint;
    dragRect = {lastPoint.x, lastPoint.y, bandCorner.x, bandCorner.y};
    if (!bandToolOwned && display.QueryExtensionsDisabled(1) && display.SetCurrentView(this)) {
        display.BeginScene();
        display.DrawDragRect(dragRect.left, dragRect.top, dragRect.right, dragRect.bottom);
        display.EndScene();
        display.SwapBuffers();
    }
}

// The band spans the press point to p, normalized: anchor (50, 80) and p (20, 100) give {20, 80,
// 50, 100}. When extensions are disabled, the previous rectangle is drawn again before the buffer
// restore and the new one. bandCorner and dragRect keep the state EndBand needs.
void WndView3D::MoveBand(wlPoint p)
{
    if (bandToolOwned || !display.SetCurrentView(this))
        return;
    display.BeginScene();
    if (display.QueryExtensionsDisabled(1))
        display.DrawDragRect(dragRect.left, dragRect.top, dragRect.right, dragRect.bottom);
    display.RestoreBuffer(0);
    wlRect r{lastPoint.x, lastPoint.y, p.x, p.y};
    r.Normalize();
    display.DrawDragRect(r.left, r.top, r.right, r.bottom);
    display.EndScene();
    display.SwapBuffers();
    bandCorner = p;
    dragRect = r;
}

// The band flag is cleared first. A tool-owned band then returns without drawing or picking.
void WndView3D::EndBand(uint32_t flags)
{
    ViewHost& host = GetViewHost();
    dragRectOn = 0;
    if (bandToolOwned)
        return;
    if (display.SetCurrentView(this)) {
        display.BeginScene();
        if (display.QueryExtensionsDisabled(1)) {
            display.DrawDragRect(dragRect.left, dragRect.top, dragRect.right, dragRect.bottom);
        } else {
            display.RestoreBuffer(0);
            DrawToolbar();
        }
        display.EndScene();
        display.SwapBuffers();
    }
    wlRect band{lastPoint.x, lastPoint.y, bandCorner.x, bandCorner.y};
    band.Normalize();
    // Only a band with positive width and height picks. A press released where it started gives an
    // empty rectangle and selects nothing here.
    if (band.right > band.left && band.bottom > band.top) {
        host.PreHighlight(this, {band.left, band.top, band.right, band.bottom}, HoverFlags(flags, true), 0);
        HandleClickHits(flags, 1);
    }
    SetFocus(window);
}

// Each move updates the bottom-origin drag point. A live band takes the move alone. Redispatched
// moves write no view event, so a recorded macro sees each real move once. Left or Shift counts as
// held. While a pending object, point input, grabbed handle or pick parameter waits and the view
// holds the capture, the move becomes a drag step and skips hover feedback.
void WndView3D::OnMove(uint32_t flags, wlPoint p, bool redispatched)
{
    ViewHost& host = GetViewHost();
    ToolInputHost& input = GetToolInputHost();
    RECT c;
    GetClientRect(window, &c);
    dragInfo.x = p.x;
    dragInfo.y = c.bottom - p.y;
    if (dragRectOn) {
        if (!bandToolOwned && !redispatched)
            host.WriteViewEvent(4, this, flags, {p.x, p.y});
        MoveBand(p);
        return;
    }
    if (!camera)
        return;
    if (!redispatched)
        host.WriteViewEvent(4, this, flags, {p.x, p.y});
    SendRay(MT_MSG_MOUSE_MOVE, p);
    const bool held = (flags & (ViewInputLeft | ViewInputShift)) != 0;
    if (held) {
        const intptr_t wanted = host.ActiveTool() ? host.SendToTool(MT_MSG_SHOWS_VIEW_TEXT, 0, 0) : 0;
        // The tool's nonzero reply, with 8 or-ed in, becomes the highlight flags for the tool's
        // own text.
        if (wanted)
            host.PreHighlight(this, PickBox(p), int(wanted | 8), DisplayMode() != 0);
        const bool waits = kglGetApplication()->pendingObject || input.WaitingPointParam || handleGrabbed ||
                           (input.WaitingParam && input.WaitingParam->param &&
                            input.WaitingParam->param->type == MTP_PICK);
        if (waits && GetCapture() == window) {
            hideCursor = 1;
            DragStep(flags, p);
            return;
        }
        // ViewDragStarts compares the move with the press point and only sets dragMoved, never
        // clears it, so a drag stays a drag until the release.
        if ((flags & ViewInputLeft) && ViewDragStarts(lastPoint, p))
            dragMoved = 1;
    }
    // Moves the view caused itself count down ignoreMoves instead of restarting the tooltip timer.
    // The timer restarts only when the point actually changed.
    if (ignoreMoves > 0) {
        --ignoreMoves;
    } else if (!(p == hoverPoint)) {
        RestartTooltipTimer(p);
    }
    if (!held && CameraKind() == 6)
        TrackTriad(p);
    host.PreHighlight(this, PickBox(p), HoverFlags(flags, held), DisplayMode() != 0);
    // Buffer 3 is restored while held and buffer 2 otherwise.
    RedrawHoverFeedback(held ? 3 : 2);
}

void WndView3D::HideTooltip()
{
    if (HWND tip = GetViewHost().TooltipWindow())
        ShowWindow(tip, SW_HIDE);
}

// Timer 1 fires OnTooltipTimer after 200 ms unless a press, a right press or the next mouse move
// kills it first.
void WndView3D::RestartTooltipTimer(wlPoint p)
{
    hoverPoint = p;
    HideTooltip();
    SetTimer(window, 1, 200, nullptr);
}

// The timer is one-shot because it is killed on entry. The tip moves only when a toolbar button is
// hot and the cursor is still inside the client area, exactly at the point where the timer
// started.
void WndView3D::OnTooltipTimer()
{
    constexpr uint32_t kFirstButtonTip = 3000;
    ViewHost& host = GetViewHost();
    KillTimer(window, 1);
    POINT cursor, inside;
    RECT client;
    HWND tip = host.TooltipWindow();
    if (!tip || toolbar.hotButton == -1 || !host.CursorPos(&cursor) || !GetClientRect(window, &client))
        return;
    inside = cursor;
    ScreenToClient(window, &inside);
    if (!PtInRect(&client, inside) || !(wlPoint{inside.x, inside.y} == hoverPoint))
        return;
    // The moves the tip itself causes do not start the timer again.
    ignoreMoves = 2;
    SetWindowPos(tip, nullptr, cursor.x, cursor.y + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The string id is 3000 plus the hot button, so button 7 reads string 3007.
    const uint32_t textId = kFirstButtonTip + uint32_t(toolbar.hotButton);
    SendMessageW(tip, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kglGetApplication()->LoadStringCopy(textId)));
}

// Does nothing when pre-highlighting is off in the settings. restore selects which saved buffer is
// put back before the overlays and toolbar are drawn.
void WndView3D::RedrawHoverFeedback(uint32_t restore)
{
    ViewHost& host = GetViewHost();
    if (!host.Settings().preHighlighting || !display.SetCurrentView(this))
        return;
    display.BeginScene();
    display.RestoreBuffer(restore);
    host.DrawOverlays(this);
    DrawToolbar();
    display.EndScene();
    display.SwapBuffers();
}

// hot is -2 over the lock sign, which exists only while a work-plane choice is set; it is an axis
// index over the inner triad and -1 elsewhere. Unchanged hot returns at once, so the fade runs
// only when the hover target changes.
void WndView3D::TrackTriad(wlPoint p)
{
    const kglCameraData* data = CameraData();
    int hot = -1;
    if (data && data->workPlaneChoice != -1 && triadRect.Contains(p.x, p.y))
        hot = -2;
    else if (triadInnerRect.Contains(p.x, p.y))
        hot = ViewTriadAxisUnder(triadPixels, p);
    if (hot == triadHot)
        return;
    triadHot = hot;
    const bool noSavedPicture = display.QueryExtensionsDisabled(1);
    if (noSavedPicture)
        RepaintNow(false);
    if (!display.SetCurrentView(this))
        return;
    if (hot < 0) {
        DrawTriadHover(hot, {});
        return;
    }
    // The plane of the hovered axis fades in over the saved picture; without one, a single
    // frame shows it at full strength.
    const double start = kglTimerNow();
    // The loop spins until kViewTriadFadeMs has passed, drawing one frame per pass. Starting at
    // the full time gives a single frame at the final fade.
    double elapsed = noSavedPicture ? kViewTriadFadeMs : 0;
    display.PushAndEnableService(kglLX_Blend, 1);
    for (;;) {
        DrawTriadHover(hot, ViewTriadFadeAt(elapsed));
        if (!(elapsed < kViewTriadFadeMs))
            break;
        elapsed = kglTimerNow() - start;
    }
    display.PopService(kglLX_Blend);
}

// Each frame first restores the saved picture, so fade frames don't pile up. -1 draws only the
// toolbar, -2 draws the lock sign in opaque yellow, and an axis draws its plane in yellow with the
// fade's outline alpha and fill.
void WndView3D::DrawTriadHover(int hot, ViewTriadFade fade)
{
    display.BeginScene();
    display.RestoreBuffer(0);
    if (hot != -1) {
        BeginTriad();
        if (hot == -2) {
            display.VertexColor4(1, 1, 0, 1);
            DrawLockSign();
        } else {
            kglVector2 quad[4];
            BuildPlaneQuad(hot, quad);
            display.VertexColor4(1, 1, 0, fade.outline);
            DrawPlaneOutline(quad);
            DrawPlaneFill(quad, fade.fill);
        }
        EndTriad();
    }
    DrawToolbar();
    display.EndScene();
    display.SwapBuffers();
}

// Repeats the hover pick at the application's pick centre rather than at the cursor, always with
// held flags. It is skipped while either button is down or the view has no camera.
void WndView3D::OnRepick()
{
    ViewHost& host = GetViewHost();
    const uint32_t flags = GetInputState();
    if ((flags & (ViewInputLeft | ViewInputRight)) || !camera)
        return;
    const kglApplication* app = kglGetApplication();
    host.PreHighlight(this, PickBox({app->pickCentre[0], app->pickCentre[1]}), HoverFlags(flags, true),
                      DisplayMode() != 0);
    RedrawHoverFeedback(3);
}

// The right-click command goes out only when no drag moved. Before it, an active input or an edit
// tool accepting MT_MSG_RIGHT_CLICK_DONE turns it into finish-input. Zoom box, band and navigation
// each end and return before any pick ray is sent.
void WndView3D::OnRelease(UINT msg, uint32_t flags, wlPoint p)
{
    ViewHost& host = GetViewHost();
    ToolInputHost& input = GetToolInputHost();
    kglApplication* app = kglGetApplication();
    dragMarksOn = 0;
    if (msg == WM_RBUTTONUP && !dragMoved) {
        const bool finish = host.ToolInputBusy() || (host.EditTool() && host.EditTool()->Send(MT_MSG_RIGHT_CLICK_DONE, 0, 0));
        SendMessageW(host.FrameWindow(), WM_COMMAND, finish ? kViewCmdFinishInput : kViewCmdRightClick, 0);
    }
    if (zoomBoxOn) {
        ZoomBoxEnd();
        return;
    }
    // The Alt switch from OnLeftDown is undone here, before EndBand runs its hit handling.
    if (altSelect) {
        host.pick.objectSelection = 0;
        host.pick.subObjectMode1 = 1;
        altSelect = 0;
    }
    if (dragRectOn) {
        EndBand(flags);
        return;
    }
    if (navigating) {
        EndNavigation();
        return;
    }
    SendRay(MT_MSG_MOUSE_UP, p);
    // A click that didn't move commits what the press found. A node becomes current, starts the
    // edit tool later and, if it is a leaf, selects all its parts; otherwise the clicked parameter
    // item is picked.
    if (!dragMoved && clickPending) {
        if (clickNode) {
            app->SetCurrentNode(clickNode, 0);
            startEditTool = 1;
            if (auto* leaf = dynamic_cast<kglLeaf*>(clickNode))
                leaf->SendKernel(LK_MSG_SELECT_ALL, 1, 0);
        } else {
            host.SetPickedValue(clickParam, clickItem, 0, 1, 0);
        }
    }
    clickPending = 0;
    clickNode = nullptr;
    if (host.ActiveView() != this)
        return;
    if (dragMoved && input.WaitingPointParam)
        clickConsumed = 0;
    // Read before dragMoved is cleared, because the pick-parameter branch below needs it.
    const bool moved = dragMoved != 0;
    dragMoved = handleGrabbed = 0;
    if (clickConsumed) {
        clickConsumed = 0;
        return;
    }
    // The placing move is redispatched with the left flag, so OnMove treats it as held. The picked
    // point is then elements 12 to 14 of the object's global matrix, before the pending object and
    // prompt are cleared and the tool is told of the change with -1.
    if (app->pendingObject) {
        app->DoFullRedraw();
        dragMoved = 1;
        Redispatch(flags | ViewInputLeft, p);
        kglMatrix44 global;
        app->pendingObject->GetGlobalMatrix(&global, 1);
        host.pick.pickedPoint = {global.m[12], global.m[13], global.m[14], 1};
        app->pendingObject = nullptr;
        app->SetPrompt(nullptr);
        host.SendToTool(MT_MSG_CHANGED, -1, 0);
        dragMoved = 0;
    } else if (WndParam* control = input.WaitingPointParam) {
        CommitPointInput(*control);
        // On a construction plane the picked point stays the plane's; elsewhere it is where the drag ended.
        if (!(world.workPlaneOn && world.currentCPlane))
            host.pick.pickedPoint = host.pick.lastDragPoint;
    } else if (WndParam* pickControl = input.WaitingParam;
               pickControl && pickControl->param && pickControl->param->type == MTP_PICK) {
        if (moved && pickControl->tool) {
            kglPickRay ray;
            BuildPickRay(ray, window, p.x, p.y, camera);
            pickControl->tool->Send(MT_MSG_CHANGED, pickControl->paramIndex, &ray);
        }
    }
    if (startEditTool && !host.ToolInputBusy())
        input.StartEditTool();
    if (hideCursor) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
    app->RedrawViews(0, 2, 0);
    hideCursor = 0;
    hoverNode = nullptr;
    // The grab offset is cleared for the next press.
    host.pick.grabOffset = {0, 0, 0, 0};
}

// Ignored while ignoreMoves is still pending, such as right after a triad click, and in selection
// mode 3. An active input or an edit tool that accepts right-click-done finishes first. Modes 1
// and 2 re-pick at the last point in object mode and then restore the mode. Sub-object mode comes
// back only for mode 1.
void WndView3D::OnDoubleClick(uint32_t flags)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    ViewPickState& pick = host.pick;
    kglModelingServer* server = app->GetModelingServer();
    if (ignoreMoves > 0 || pick.selectionMode == 3)
        return;
    const HWND frame = host.FrameWindow();
    if (host.ToolInputBusy()) {
        SendMessageW(frame, WM_COMMAND, kViewCmdFinishInput, 0);
        return;
    }
    if (host.EditTool() && host.EditTool()->Send(MT_MSG_RIGHT_CLICK_DONE, 0, 0)) {
        if (server)
            server->ToolDone();
        GetToolInputHost().ForgetToolFromHistory();
        GetToolInputHost().StartEditTool();
        return;
    }
    if (pick.selectionMode == 1 || pick.selectionMode == 2) {
        const ViewPickState saved = pick;
        kglNode* before = app->currentNode;
        pick.selectionMode = 0;
        pick.objectSelection = 1;
        pick.subObjectMode1 = 0;
        host.PreHighlight(this, PickBox(lastPoint), 2, 0);
        HandleClickHits(0, 0);
        pick.selectionMode = saved.selectionMode;
        pick.objectSelection = 0;
        pick.subObjectMode1 = saved.selectionMode == 1;
        kglNode* node = app->currentNode;
        // No current node after the pick sends the right-click command. A changed node does
        // nothing more. The same node cycles edit tools for a polygon mesh and otherwise sends the
        // edit command for the mode.
        if (!node) {
            SendMessageW(frame, WM_COMMAND, kViewCmdRightClick, 0);
        } else if (node == before) {
            auto* leaf = dynamic_cast<kglLeaf*>(node);
            if (leaf && leaf->SendKernel(LK_MSG_GET_KIND) == kPolygonMeshKind) {
                kglModelingTool* active = host.ActiveTool();
                const intptr_t activeId = active ? active->Send(MT_MSG_TOOL_ID, 0, 0) : -1;
                const int next = activeId == kToolVertexEdit ? kToolEdgeEdit
                                 : activeId == kToolEdgeEdit ? kToolFaceEdit
                                                             : kToolVertexEdit;
                kglModelingTool* tool = world.FindToolById(next);
                // When StartTool fails, the edit tool starts instead. A missing tool, or one that
                // is already active, changes nothing.
                if (tool && tool != active && !host.StartTool(tool))
                    GetToolInputHost().StartEditTool();
            } else {
                SendMessageW(frame, WM_COMMAND, pick.selectionMode == 1 ? kViewCmdEditSubObject : kViewCmdEditObject, 0);
            }
        }
        return;
    }
    // In mode 0 only a current node opens its editor.
    if (pick.selectionMode == 0 && app->currentNode)
        SendMessageW(frame, WM_COMMAND, kViewCmdEditObject, 0);
}
