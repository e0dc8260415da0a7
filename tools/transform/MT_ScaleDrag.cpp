// The scale tool's interaction and its scaling of the records: a picked handle sets the drag
// line or plane, the mouse's distance from the pivot gives the factor, button-up restarts the
// tool from the new placement. Directly edited objects take the scale in their control points,
// every other node a uniform scale in its placement.
#include <algorithm>

#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/kglTransformDrag.h"

namespace {

// A factor this close to 1 on every axis is no change to tell the producing tools of.
constexpr double kNoChange = 1e-7;

bool IsArrowOrSquare(int32_t code)
{
    return code >= MT_Scale::ARROW_X && code <= MT_Scale::SQUARE_XZ;
}

bool IsScaleDragHandle(int32_t code)
{
    return code >= MT_Scale::ARROW_X && code <= MT_Scale::RING;
}

// The arrows and squares: their axis mask and the direction of their drag line or normal.
struct ScaleHandleGeometry {
    int32_t mask;
    int axis;
};
constexpr ScaleHandleGeometry kScaleHandles[6] = {{1, 0}, {2, 1}, {4, 2}, {3, 2}, {6, 0}, {5, 1}};

kglMatrix44 ScaleAbout(const kglVector4& centre, const kglVector4& scale)
{
    kglMatrix44 m;
    m.Translate(centre);
    m.Scale(scale);
    m.Translate(-centre);
    return m;
}

}  // namespace

int32_t MT_Scale::Mask() const
{
    if (IsArrowOrSquare(dragMode))
        return 7;
    int32_t switches = 0;
    for (int axis = 0; axis < 3; axis++)
        if (axisSwitches[axis])
            switches |= 1 << axis;
    return HeldAxis(switches);
}

double MT_Scale::DragFactor() const
{
    const double a = std::max(kglLength3(dragStart - pivot), kLeastFactor);
    const double b = kglLength3(dragCurrent - pivot);
    return b < kLeastFactor ? kLeastFactor / a : b / a;
}

void MT_Scale::SnapFactor()
{
    if (kglWorld* world = server->GetWorld())
        world->GetSnap()->SnapStepB(&factor);
    factor = std::max(factor, kLeastFactor);
    goodFactor = factor;
    server->RefreshParams(0, 0);
}

void MT_Scale::Apply(uint32_t message)
{
    SnapFactor();
    const int32_t axes = Mask() & handleMask;
    kglVector4 scale{1, 1, 1, 1};
    for (int axis = 0; axis < 3; axis++)
        if (axes & (1 << axis))
            (&scale.x)[axis] = factor;
    const kglVector4 uniform{factor, factor, factor, 1};
    const kglMatrix44 uniformWorld = ScaleAbout(worldPivot, uniform);
    if (kglVec3LengthSq(uniform - kglVector4{1, 1, 1, 1}) > kNoChange)
        NotifyTransform(uniformWorld);
    if (!applying)
        return;
    kglMatrix44 frame, inverse;
    ReferenceFrame(frame);
    frame.Invert(inverse);
    kglMatrix44 axesWorld = frame;
    axesWorld.PreMultiply(ScaleAbout(pivot, scale));
    axesWorld.PreMultiply(inverse);
    kglNodeSpaces axesLocal(axesWorld);
    for (PointInfo& record : mshPointInfo)
        WritePoints(record, axesLocal.In(record.mtxGlobal, record.mtxGlobalInv), message);
    WriteMoved(axesWorld, uniformWorld, !animation, message);
}

void MT_Scale::Pick(intptr_t code)
{
    const int32_t handle = int32_t(code & 0xFFFF);
    hot = 1;
    lastPicked = handle;
    if (!IsScaleDragHandle(handle))
        return;
    dragMode = handle;
    if (IsArrowOrSquare(handle)) {
        const ScaleHandleGeometry& g = kScaleHandles[handle - ARROW_X];
        handleMask = g.mask;
        handleDirection = axisVectors[g.axis];
    }
}

bool MT_Scale::PointUnderMouse(const kglPickRay& ray, kglVector4& point)
{
    const bool alongLine = handleMask == 1 || handleMask == 2 || handleMask == 4;
    return kglFramePointUnderMouse(*this, ray, pivot, handleDirection, alongLine, point);
}

void MT_Scale::ButtonDown(const kglPickRay& ray)
{
    if (dimmed || !hot || !IsScaleDragHandle(dragMode))
        return;
    if (dragMode == RING) {
        handleMask = 7;
        handleDirection = kglViewDirectionInFrame(*this);
    }
    kglVector4 point;
    if (!PointUnderMouse(ray, point))
        return;
    dragStart = dragCurrent = point;
    dragging = 1;
}

void MT_Scale::MouseMove(const kglPickRay& ray)
{
    if (!dragging)
        return;
    kglVector4 point;
    if (!PointUnderMouse(ray, point))
        return;
    dragCurrent = point;
    factor = DragFactor();
    Apply(MT_MSG_CHANGING);
}

void MT_Scale::ButtonUp()
{
    if (!hot || lastPicked == HANDLE_PIVOT)
        return;
    const kglVector4 reached = worldPivot;
    const bool handleDrag = dragging && IsScaleDragHandle(dragMode);
    Apply(MT_MSG_CHANGED);
    if (handleDrag)
        Restart(&reached);
    dragging = 0;
    hot = 0;
    dragMode = kglHandleNone;
}
