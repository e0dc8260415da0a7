// The move tool's interaction: a picked handle sets the drag line or plane, the mouse drags the
// pivot along it, snapped onto objects under it, candidate points or the grid, button-up
// restarts the tool from the new placement, and the arrow keys nudge the selection across the
// screen.
#include "nurbs/kglGeomUtil.h"
#include "core/kglLinePlane.h"
#include "leaves/kglCameraKernel.h"
#include "scene/draw/kglSnap.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_Translate.h"

namespace {

// Nudge ignores any key outside 37 to 40.
enum ArrowKey { KEY_LEFT = 37, KEY_UP, KEY_RIGHT, KEY_DOWN };
// The share of the manipulator's size one nudge moves: one pixel of its 100.
constexpr double kPixelShare = 0.01;
// The snap flags of the engine's candidates, whose window positions the snap needs.
constexpr int32_t kPointSnaps = 0x1C2;

// True for the codes 13 to 18, the axis arrows and plane squares.
bool IsDragHandle(int32_t mode)
{
    return mode >= MT_Translate::HANDLE_X && mode <= MT_Translate::HANDLE_XZ;
}

}  // namespace

// Only the low 16 bits carry the handle. The centre handle does nothing in axes-only mode. A plane
// square drags in its plane, with the normal as direction. Codes without an entry keep the last
// direction.
void MT_Translate::Pick(intptr_t code)
{
    const int32_t handle = int32_t(code & 0xFFFF);
    dragMode = handle == kglHandleCentre && kglChoiceOption(axesChoice, 2) == AXES_ONLY ? kglHandleNone : handle;
    static const struct {
        int32_t handle;
        int axis;
        int32_t line;
    } geometry[] = {{HANDLE_X, 0, 1}, {HANDLE_Y, 1, 1}, {HANDLE_Z, 2, 1},
                    {HANDLE_XY, 2, 0}, {HANDLE_YZ, 0, 0}, {HANDLE_XZ, 1, 0}};
    for (const auto& g : geometry)
        if (g.handle == handle) {
            dragDirection = axisVectors[g.axis];
            lineDrag = g.line;
        }
    // A new direction restarts the distance display from the next grab.
    if (!(dragDirection == previousDirection)) {
        previousDirection = dragDirection;
        startReset = 1;
    }
}

// The ray is taken into frame coordinates. A line drag takes the line's point closest to the ray
// and always succeeds. A plane drag intersects the plane through the pivot and fails when they run
// parallel.
bool MT_Translate::PointUnderMouse(const kglPickRay& ray, kglVector4& point)
{
    kglMatrix44 frame, inverse;
    ReferenceFrame(frame);
    frame.Invert(inverse);
    kglVector4 origin = ray.origin, direction = ray.direction;
    inverse.TransformPointsInPlace(&origin, 1);
    inverse.TransformVectorsInPlace(&direction, 1);
    const kglVector4 centre = pivot;
    if (lineDrag) {
        kglVector4 onRay;
        kglClosestPointsOfLines(&centre, &dragDirection, &origin, &direction, &point, &onRay);
        return true;
    }
    double t = 0;
    return kglIntersectLinePlanePN(&origin, &direction, &centre, &dragDirection, &t, &point) != 0;
}

void MT_Translate::ButtonDown(const kglPickRay& ray)
{
    // After a typed translation a click finishes the tool instead of starting a drag.
    if (dimmed) {
        server->ToolDone();
        return;
    }
    if (!IsDragHandle(dragMode))
        return;
    kglVector4 point;
    if (!PointUnderMouse(ray, point))
        return;
    dragging = 1;
    lastX = ray.x;
    lastY = ray.y;
    grab = point;
    // The world offset from the grab to the pivot is handed to the server for snapping.
    grabToPivot = ToWorld(pivot) - ToWorld(grab);
    server->SetSnapOffset(grabToPivot);
    dragPivot = worldPivot;
}

bool MT_Translate::Moves(const kglNode* node) const
{
    // Walks up through the parents, so anything inside a moved group counts as moved. Selected
    // records count as well as moved ones.
    for (; node; node = node->parent) {
        for (const kglSafeMesh<MatrixInfo>* records : {&mshMoved, &mshSelected})
            for (uint32_t i = 0; i < records->GetCount(); i++)
                if ((*records)[i].pnode == node)
                    return true;
        for (uint32_t i = 0; i < mshPointInfo.GetCount(); i++)
            if (mshPointInfo[i].pleaf == node)
                return true;
    }
    return false;
}

bool MT_Translate::SnapOnObject(kglWorld& world, const kglVector4& spot, const kglVector4& pixel,
                                const kglPickRay& ray, kglVector4& found)
{
    // Only parallel and perspective views can snap onto objects.
    if (ray.cameraKind != kglParaCameraKind && ray.cameraKind != kglPerspCameraKind)
        return false;
    kglVector4 line[2];
    if (!ray.LineThrough(spot, world.GetBoundingBoxCache()->GetDiagonal(), line))
        return false;
    kglSnap& snap = *world.GetSnap();
    if (snap.SnapToSegment({pixel.x, pixel.y}, line, &found, nullptr))
        return true;
    // The last snapped object is passed back in on each call.
    lastSnapped = server->PickObjectAt(kglSnapPixel(pixel.x), kglSnapPixel(pixel.y), lastSnapped);
    // Object snapping also needs the SNAP_ON_OBJECT flag. The tool never snaps onto what it moves.
    return (snap.flags & SNAP_ON_OBJECT) && !Moves(lastSnapped) && kglSnapOntoObject(lastSnapped, line, found);
}

kglVector4 MT_Translate::Snap(const kglVector4& r, const kglPickRay& ray)
{
    kglWorld* world = server->GetWorld();
    if (!world || server->IsSnapSuppressed())
        return r;
    kglSnap& snap = *world->GetSnap();
    // The spot is where the dragged pivot shows: the cursor's point plus the grab offset.
    const kglVector4 spot = ToWorld(r);
    kglVector4 pixel = spot;
    ray.xform.ProjectPoints(nullptr, &pixel, 1);
    // Candidates are projected to window positions only when a point snap is on.
    if (snap.flags & kPointSnaps)
        world->ProjectSnapCandidates(ray.xform);
    kglVector4 found;
    const bool onObject = SnapOnObject(*world, spot, pixel, ray, found);
    // When nothing else is found, the grid-snapped spot is used.
    if (!onObject && !snap.FindPointAtPixel(kglSnapPixel(pixel.x), kglSnapPixel(pixel.y), &found)) {
        found = spot;
        snap.SnapToGrid(&found.x, &found.y, &found.z);
    }
    found = ToFrame(found);
    // An object hit in a plane drag takes all three snapped coordinates if the server lets the
    // point leave the plane.
    if (onObject && !lineDrag && server->CanSnapLeavePlane())
        return found;
    // The handle keeps the coordinates it moves along; the others stay unsnapped.
    kglVector4 result = r;
    const double* from = &found.x;
    double* to = &result.x;
    for (int axis = 0; axis < 3; axis++) {
        // An axis counts as along the direction when their dot product exceeds 0.5 in size. A line
        // drag copies that axis. A plane drag copies the others, so the XY square takes x and y
        // and keeps z.
        const bool along = std::abs(kglVec3Dot(dragDirection, axisVectors[axis])) > 0.5;
        if (along == bool(lineDrag))
            to[axis] = from[axis];
    }
    return result;
}

void MT_Translate::NotifyTranslation()
{
    if (!notify)
        return;
    kglMatrix44 m;
    // The world offset of the pivot's move, sent only when notify is set.
    m.Translate(ToWorld(pivot + translation) - ToWorld(pivot));
    NotifyTransform(m);
}

void MT_Translate::MouseMove(const kglPickRay& ray)
{
    // A mouse move that stays on the same pixel is ignored.
    if (!dragging || (ray.x == lastX && ray.y == lastY))
        return;
    lastX = ray.x;
    lastY = ray.y;
    kglVector4 point;
    if (!PointUnderMouse(ray, point))
        return;
    const kglVector4 r = Snap(pivot + (point - grab), ray);
    dragPivot = ToWorld(r);
    // The accepted translation follows the drag, so a refused typed value falls back to the
    // dragged one.
    translation = goodTranslation = r - pivot;
    server->RefreshParams(0, 0);
    NotifyTranslation();
    Apply(MT_MSG_CHANGING);
}

void MT_Translate::ButtonUp()
{
    // Picks that set no drag, or only the centre, commit nothing. Restart from the reached pivot
    // happens only after a real handle drag.
    if (dragMode != kglHandleNone && dragMode != kglHandleCentre) {
        Apply(MT_MSG_CHANGED);
        if (dragging && IsDragHandle(dragMode)) {
            const kglVector4 reached = dragPivot;
            Restart(&reached);
        }
    }
    dragging = 0;
    dragMode = kglHandleNone;
    lastSnapped = nullptr;
}

void MT_Translate::Nudge(intptr_t key, intptr_t state)
{
    // Only when bit 0 of the state is set and the key is an arrow.
    if (!(state & 1) || key < KEY_LEFT || key > KEY_DOWN)
        return;
    // In pixel mode a nudge is a hundredth of the manipulator's size; for a size of 200 that is 2.
    const double step = kglChoiceOption(nudgeChoice, 2) == NUDGE_PIXEL ? CachedSize() * kPixelShare : nudgeStep;
    kglVector4 viewFrame[3];
    server->GetViewFrame(viewFrame, 0);
    kglMatrix44 frame, inverse;
    ReferenceFrame(frame);
    frame.Invert(inverse);
    // Only the right and up vectors are taken into frame coordinates.
    inverse.TransformVectorsInPlace(viewFrame, 2);
    const kglVector4 right = viewFrame[0], up = viewFrame[1];
    switch (key) {
        case KEY_LEFT: translation = translation - right * step; break;
        case KEY_RIGHT: translation = translation + right * step; break;
        case KEY_UP: translation = translation + up * step; break;
        case KEY_DOWN: translation = translation - up * step; break;
    }
    // Each nudge commits the move and restarts from the new placement.
    Apply(MT_MSG_CHANGED);
    Restart(nullptr);
    server->RedrawViews();
}
