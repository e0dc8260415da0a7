// One step of a point dragged in a view: past the threshold, the cursor becomes a point on the
// working plane, locked to the allowed axes and snapped, and goes to the object being placed or
// the point control that waits; the other views follow.
#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/calc/ViewPickRay.h"
#include "core/kglBBox.h"
#include "scene/draw/kglSnap.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorld.h"

namespace {

// Snap bits for point snapping. When any is set, candidates are projected and FindPointAtPixel is
// tried last.
constexpr int32_t kPointSnaps = 0x1C2;
// The parameter receives the raw cursor point instead of the snapped one.
constexpr uint32_t kParamWritesRaw = 0x400;
constexpr uint32_t kParamPressGives = 0x40;     // the press itself gives the point
constexpr uint32_t kParamKeepsEditTool = 0x80;  // no edit tool starts after the input
// After the input, the tool ends and a default tool started by the drag is forgotten.
constexpr uint32_t kParamEndsTool = 0x800;

// The value a waiting point control's drag writes: its single point, or the element at the
// list's index; null when the parameter holds no such point.
kglVector4* PointTarget(kglMTParameter& param)
{
    if (param.type != MTP_POINT || !param.value)
        return nullptr;
    if (!param.isArray)
        return static_cast<kglVector4*>(param.value);
    auto& list = *static_cast<kglFastMesh<kglVector4>*>(param.value);
    // An index outside the list gives null, so nothing is written.
    if (param.currentIndex < 0 || uint32_t(param.currentIndex) >= list.GetCount())
        return nullptr;
    return list.ItemPtr(uint32_t(param.currentIndex));
}

}  // namespace

void WndView3D::DragStep(uint32_t flags, wlPoint p)
{
    ViewHost& host = GetViewHost();
    ToolInputHost& input = GetToolInputHost();
    kglApplication* app = kglGetApplication();
    kglModelingServer* server = app->GetModelingServer();
    ViewPickState& pick = host.pick;
    hideCursor = 1;
    // Nothing happens until the cursor has crossed the drag threshold from lastPoint. After
    // dragMoved is set, every step goes on.
    if (!dragMoved && !ViewDragStarts(lastPoint, p))
        return;
    // A waiting MTP_PICK control receives pick rays instead of points.
    WndParam* rayControl =
        input.WaitingParam && input.WaitingParam->param && input.WaitingParam->param->type == MTP_PICK
            ? input.WaitingParam
            : nullptr;
    // Runs once, on the first step past the threshold. A grabbed object or handle starts the next
    // default tool here, unless noDragTool is set.
    if (!dragMoved) {
        if (handleGrabbed && !pick.noDragTool) {
            host.StartNextDefaultTool();
            handleGrabbed = 0;
            defaultToolStarted = 1;
            startEditTool = 1;
        }
        dragMoved = 1;
        if (rayControl && rayControl->tool)
            rayControl->tool->Send(MT_MSG_COPY_MATRIX, rayControl->paramIndex, 0);
    }
    if (rayControl) {
        kglPickRay ray;
        // Each step sends the ray under the cursor to the tool, redraws the other views and stops.
        BuildPickRay(ray, window, p.x, p.y, camera);
        if (rayControl->tool)
            rayControl->tool->Send(MT_MSG_CHANGING, rayControl->paramIndex, &ray);
        app->RedrawViews(uintptr_t(window), 1, 0);
        return;
    }

    RECT c;
    GetClientRect(window, &c);
    ViewDragStep step;
    step.perspective = CameraKind() == 6;
    const kglLX_ViewXform xform = CameraXform();
    // The point at depth 1 under the cursor, with the window y turned to count from the bottom.
    step.farPoint = Unproject(xform, p.x, c.bottom - p.y, 1.0);
    MakeActiveViewCurrent();
    CameraLine(step.eye, step.target);
    if (const kglCameraData* data = CameraData())
        step.up = data->up;
    if (server) {
        server->GetWorkPlane(&step.workPlane, 0);
        server->GetWorkPlaneInverse(&step.workPlaneInverse, 0);
    }
    // All three start at the clicked point. A pending object replaces base with its own global
    // translation.
    step.picked = step.start = step.base = pick.pickedPoint;
    if (app->pendingObject) {
        kglMatrix44 global;
        app->pendingObject->GetGlobalMatrix(&global, 1);
        step.base = {global.m[12], global.m[13], global.m[14], 1};
    }
    step.grabOffset = pick.grabOffset;
    step.workingAxis = triadAxis;
    // The camera's work-plane choice overrides triadAxis unless it is -1.
    if (const kglCameraData* data = CameraData(); data && data->workPlaneChoice != -1)
        step.workingAxis = data->workPlaneChoice;
    kglMTParameter* param = input.WaitingPointParam ? input.WaitingPointParam->param : nullptr;
    // Only a single point parameter gives the step its point and a direction read from reserved.
    if (param && param->type == MTP_POINT && !param->isArray && param->value) {
        step.paramPoint = static_cast<kglVector4*>(param->value);
        step.paramDirection = reinterpret_cast<const kglVector4*>(param->reserved);
    }
    step.axes = ViewDragAxesOf(flags, pick.axisSwitches);

    ViewDragSnaps snaps;
    kglSnap* snap = world.GetSnap();
    if (!pick.snapsSuspended) {
        snaps.grid = snap;
        snaps.snap3D = host.Settings().snap3D != 0;
        if (snap->flags & (kPointSnaps | SNAP_ON_OBJECT)) {
            if (snap->flags & kPointSnaps)
                world.ProjectSnapCandidates(xform);
            const double reach = world.GetBoundingBoxCache()->GetDiagonal();
            // Tries snapping onto the hovered object along the line through the point, then onto a
            // segment, then onto a point candidate at the pixel. onObject is set only by the
            // segment case.
            snaps.objectSnap = [this, snap, &xform, &step, reach](kglVector4& point, bool& onObject) {
                kglVector4 pixel = point;
                xform.ProjectPoints(nullptr, &pixel, 1);
                kglVector4 line[2];
                const bool hasLine = kglLineThrough(point, step.perspective, step.eye, step.target, reach, line[0], line[1]);
                if (hasLine && (snap->flags & SNAP_ON_OBJECT)) {
                    // The pixel's y already counts from the bottom, so flip is passed as 1;
                    // hoverNode is refreshed on each call.
                    hoverNode = FindHoverNode({int(pixel.x), int(pixel.y)}, 1);
                    if (kglSnapOntoObject(dynamic_cast<kglLeaf*>(hoverNode), line, point))
                        return true;
                }
                const kglVector2 screen{pixel.x, pixel.y};
                if (hasLine && (snap->flags & SNAP_SEGMENTS) && snap->SnapToSegment(screen, line, &point, nullptr)) {
                    onObject = true;
                    return true;
                }
                return (snap->flags & kPointSnaps) &&
                       snap->FindPointAtPixel(int32_t(pixel.x), int32_t(pixel.y), &point) != 0;
            };
        }
    }
    ViewDragResult result;
    // The previous marks and values stay as they were.
    if (!ViewDragPoint(step, dragDepth, snaps, result))
        return;  // the cursor gives no point: it stays where it was
    freeAxis = result.free;
    pick.lastDragPoint = result.point;

    // The point is moved into the parent's space through the inverse of the parent's global
    // matrix. Only the translation is replaced, so rotation and scale are kept.
    if (kglNode* node = app->pendingObject) {
        kglVector4 local = result.point;
        if (node->parent) {
            kglMatrix44 parent, inverse;
            node->parent->GetGlobalMatrix(&parent, 1);
            parent.Invert(inverse);
            inverse.TransformPointsInPlace(&local, 1);
        }
        node->matrix.m[12] = local.x;
        node->matrix.m[13] = local.y;
        node->matrix.m[14] = local.z;
    } else if (WndParam* control = input.WaitingPointParam; control && control->param) {
        if (kglVector4* target = PointTarget(*control->param)) {
            *target = (control->param->flags & kParamWritesRaw) ? result.raw : result.point;
            target->w = 1;
            // If the written value differs from the snapped one, for example a raw write,
            // lastDragPoint follows the written value.
            if (!(*target == result.snapped))
                pick.lastDragPoint = *target;
        }
        const double diagonal = world.GetBoundingBoxCache()->GetDiagonal();
        // The line through the point goes to the tool as dragInfo.dragVector with each change.
        kglLineThrough(result.point, step.perspective, step.eye, step.target, diagonal, dragVector, dragDir);
        dragInfo.dragVector = &dragVector;
        dragInfo.start = result.raw;
        dragInfo.viewXform = xform;
        if (control->tool)
            control->tool->Send(MT_MSG_CHANGING, control->paramIndex, &dragInfo);
        control->Refresh(0);
    }
    // DrawDragMarks draws these on the next paint.
    dragMarks = result;
    dragMarksOn = 1;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    app->RedrawViews(uintptr_t(window), 1, 0);
}

void WndView3D::PressPointInput(WndParam& control, uint32_t flags, wlPoint p)
{
    // Without kParamPressGives, the press is dispatched again with the left-button flag added.
    // Otherwise it goes out unchanged, and an input still active afterwards is ended.
    UpdateHoverNode(lastPoint);
    dragMoved = 1;
    handleGrabbed = 0;
    hideCursor = 1;
    if (!control.param || !(control.param->flags & kParamPressGives)) {
        Redispatch(flags | ViewInputLeft, p);
        return;
    }
    Redispatch(flags, p);
    if (control.param->inputActive) {
        EndPressInput(control);
        freeAxis = 0;
    }
}

void WndView3D::EndPressInput(WndParam& control)
{
    kglUndoStore* undo = kglGetApplication()->undoStore;
    // The linked parameter is read before the control is told its input is done, and restarted
    // after that. Undo Step(0) and Step(1) bracket both calls.
    const int32_t linked = control.param->linkedParam;
    if (undo)
        undo->Step(0);
    SendMessageW(control.window, WM_PARAM_INPUT_DONE, 0, 0);
    RestartLinkedInput(linked);
    if (undo)
        undo->Step(1);
}

void WndView3D::RestartLinkedInput(int32_t linked)
{
    // -1 means no linked parameter; otherwise its input restarts with item -1 and mode 0.
    if (linked != -1)
        GetViewHost().SetPickedValue(linked, -1, 0, 1, 0);
}

void WndView3D::CommitPointInput(WndParam& control)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    kglMTParameter* param = control.param;
    if (control.tool)
        control.tool->Send(MT_MSG_CHANGED, control.paramIndex, dragInfo.dragVector ? &dragInfo : nullptr);
    if (!param)
        return;
    // List input moves to the next slot. If the tool refuses to insert an item, it beeps and the
    // index goes back.
    if (param->listInputActive) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        ++param->currentIndex;
        if (!control.tool || !control.tool->Send(MT_MSG_INSERT_ITEM, control.paramIndex, 0)) {
            MessageBeep(0);
            --param->currentIndex;
        }
        freeAxis = 0;
        startEditTool = 0;
        host.RefreshConsole();
    } else if (param->inputActive) {
        // Flags and the linked parameter are read before the done message is sent.
        const uint32_t paramFlags = param->flags;
        const int32_t linked = param->linkedParam;
        if (paramFlags & kParamKeepsEditTool)
            startEditTool = 0;
        SendMessageW(control.window, WM_PARAM_INPUT_DONE, 0, 0);
        app->MarkParamEdited();
        if (linked != -1) {
            RestartLinkedInput(linked);
            startEditTool = 0;
        } else if (paramFlags & kParamEndsTool) {
            host.EndTool();
            // A default tool that a drag started is forgotten when its tool ends.
            if (defaultToolStarted) {
                defaultToolStarted = 0;
                GetToolInputHost().ForgetToolFromHistory();
            }
            app->RedrawViews(0, 1, 0);
            startEditTool = 1;
        }
        freeAxis = 0;
    }
}

void WndView3D::DrawDragMarks()
{
    kglMatrix44 inverse;
    if (kglModelingServer* server = kglGetApplication()->GetModelingServer())
        server->GetWorkPlaneInverse(&inverse, 0);
    // The drag point is moved into work-plane coordinates for the axis path.
    kglVector4 local = dragMarks.point;
    inverse.TransformPointsInPlace(&local, 1);
    display.SetViewXform(viewXform);
    display.PushAndEnableService(kglLX_Lighting, 0);
    display.PushAndEnableService(kglLX_DepthTest, 0);
    display.PushMatrix();
    DrawAxisPath(local);
    display.PopMatrix();
    // The marker is drawn at the projected snapped point and the crosshair at the raw one. Both
    // colours depend on whether anything snapped.
    kglVector4 marks[2] = {dragMarks.snapped, dragMarks.raw};
    viewXform.ProjectPoints(nullptr, marks, 2);
    const kglVector4 marker = LoadMarkerColor(u"MarkerColor", dragMarks.snappedAny);
    const kglVector4 cross = LoadMarkerColor(u"CrossColor", dragMarks.snappedAny);
    display.EnterDeviceCoords();
    display.VertexColor3(float(marker.x), float(marker.y), float(marker.z));
    display.DrawBitmap(float(marks[0].x), float(marks[0].y), 4, 4, kViewMarkerBits, 2, 2);
    display.VertexColor3(float(cross.x), float(cross.y), float(cross.z));
    display.DrawBitmap(float(marks[1].x), float(marks[1].y), 20, 20, kViewCrosshairBits, 10, 10);
    display.ExitDeviceCoords();
    // Services are popped in the reverse order of their push.
    display.PopService(kglLX_DepthTest);
    display.PopService(kglLX_Lighting);
}
