// The rotate tool's interaction and its rotation of the records: a picked ring chooses the
// axis, the mouse sweeps the angle on the ring's plane, button-up restarts the tool from the
// new placement.
#include <cmath>

#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/kglTransformDrag.h"

namespace {

// Directions closer to parallel than this are not measured by their arc cosine.
constexpr double kParallel = 0.9999999;
// A swept angle this close to a full turn counts as 0.
constexpr double kFullTurn = 359.99;

bool IsRing(int32_t code)
{
    return code >= MT_Rotate::RING_X && code <= MT_Rotate::RING_CUSTOM;
}

}  // namespace

double MT_Rotate::DragAngle() const
{
    // Both vectors run from the pivot in frame coordinates; if either is near zero the current
    // angle stands.
    const kglVector4 u = dragStart - pivot, v = dragCurrent - pivot;
    const double lu = kglLength3(u), lv = kglLength3(v);
    if (lu < kglVectorTolerance || lv < kglVectorTolerance)
        return angle;
    const double cosine = kglVec3Dot(u, v) / (lu * lv);
    // Parallel directions are 0 or half a turn apart, whatever the angle was before.
    double a = std::abs(cosine) < kParallel ? std::acos(cosine) * kglRadToDeg : (cosine > 0 ? 0 : 180);
    // v x u points along the axis when u turns clockwise to v, and adding the unit axis then gives
    // a squared length above 1. Axis Z: u = X, v = Y gives -Z + Z, length 0, so 90; u = Y, v = X
    // gives 2Z, so 360 - 90 = 270.
    const kglVector4 turn = kglVec3Cross(v / lv, u / lu) + kglUnitVector(axis);
    if (kglVec3LengthSq(turn) > 1)
        a = 360 - a;
    return a >= kFullTurn ? 0 : a;
}

kglMatrix44 MT_Rotate::WorldRotation()
{
    kglMatrix44 frame;
    ReferenceFrame(frame);
    kglVector4 worldAxis = axis;
    // The frame axis and the pivot are both taken into world terms, giving a rotation about that
    // world axis through the world pivot.
    frame.TransformVectorsInPlace(&worldAxis, 1);
    const kglVector4 centre = ToWorld(pivot);
    kglMatrix44 m;
    m.Translate(centre);
    m.RotateAxisDeg(worldAxis, angle);
    m.Translate(-centre);
    return m;
}

void MT_Rotate::Apply(uint32_t message, bool snap)
{
    // Does nothing unless the base is applying changes.
    if (!applying)
        return;
    kglWorld* world = server->GetWorld();
    // Only mouse drags snap the angle; typed angles pass unchanged.
    if (snap && world)
        world->GetSnap()->SnapStepA(&angle);
    // The snapped angle becomes the value a later invalid entry falls back to.
    goodAngle = angle;
    const kglMatrix44 rotation = WorldRotation();
    NotifyTransform(rotation);
    server->RefreshParam(this, ANGLE, 0);
    // Each record gets the world rotation re-expressed in its own space from its stored global
    // matrix and inverse.
    kglNodeSpaces local(rotation);
    for (PointInfo& record : mshPointInfo)
        WritePoints(record, local.In(record.mtxGlobal, record.mtxGlobalInv), message);
    // Once axes-only is switched off, each object's geometry is restored before the rotation is
    // written.
    const bool restore = axesApplied == AXES_ONLY && kglChoiceOption(axesChoice, 2) == AXES_MOVE_OBJECTS;
    for (MatrixInfo& record : mshMoved) {
        if (restore)
            RestoreGeometry(record);
        WriteObject(record, local.In(record.mtxGlobal, record.mtxGlobalInv), message);
    }
}

void MT_Rotate::Pick(intptr_t code)
{
    // The handle code is the low 16 bits of the pick code.
    const int32_t handle = int32_t(code & 0xFFFF);
    hot = 1;
    lastPicked = handle;
    if (!IsRing(handle) || !server)
        return;
    dragMode = handle;
    // A ring pick selects its axis choice: RING_Y (9) gives 9 - 8 + 1 = AXIS_Y.
    kglSelectChoiceOption(axisChoice, 5, handle - RING_X + AXIS_X);
    kglEnableToolParam(*server, this, params[AXIS], AXIS, handle == RING_CUSTOM);
    server->RefreshParams(0, 0);
}

void MT_Rotate::ButtonDown(const kglPickRay& ray)
{
    // No drag while dimmed by a typed angle, without a pick, or away from a ring.
    if (dimmed || !hot || !IsRing(dragMode))
        return;
    axis = goodAxis = AxisOfChoice(dragMode - RING_X + AXIS_X);
    kglVector4 point;
    // A miss leaves the drag unstarted.
    if (!kglFramePointUnderMouse(*this, ray, pivot, axis, false, point))
        return;
    dragStart = dragCurrent = point;
    dragging = 1;
}

void MT_Rotate::MouseMove(const kglPickRay& ray)
{
    if (!dragging)
        return;
    kglVector4 point;
    if (!kglFramePointUnderMouse(*this, ray, pivot, axis, false, point))
        return;
    dragCurrent = point;
    angle = DragAngle();
    Apply(MT_MSG_CHANGING, true);
}

void MT_Rotate::ButtonUp()
{
    if (!hot)
        return;
    const bool ringDrag = dragging && IsRing(dragMode);
    dragMode = kglHandleNone;
    hot = 0;
    dragging = 0;
    // A pivot pick ends without applying.
    if (lastPicked == HANDLE_PIVOT)
        return;
    Apply(MT_MSG_CHANGED, true);
    // After a ring drag the tool restarts from the world pivot it reached, so the next turn starts
    // from the new placement.
    if (ringDrag) {
        const kglVector4 reached = worldPivot;
        Restart(&reached);
    }
}
