// Applying the move tool's translation: objects by their placement, points with or without
// falloff, and the re-centring of each object's origin in its box.
#include <cmath>

#include "core/kglBBox.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_Translate.h"
#include "tools/transform/kglTransformNodes.h"

namespace {

// Directions shorter than this are not normalised.
constexpr double kShortestDirection = 1e-7;

// Written directly: Translate would multiply it into the identity.
kglMatrix44 Translation(const kglVector4& v)
{
    kglMatrix44 m;
    // Elements 12 to 14 hold the translation in this layout, the same ones Recentre reads from
    // mtxLocal.
    m.m[12] = v.x;
    m.m[13] = v.y;
    m.m[14] = v.z;
    return m;
}

kglVector4 Centroid(const kglFastMesh<kglVector4>& points)
{
    kglVector4 sum{0, 0, 0, 1};
    for (const kglVector4& p : points)
        sum += p;
    // An empty mesh returns the starting sum instead of dividing by zero.
    return points.GetCount() ? sum / double(points.GetCount()) : sum;
}

// The weight of a point at distance r from the centroid, for a move of length L.
double FalloffWeight(int32_t falloff, double r, double R, double L)
{
    // The constant falloff, like any other value, returns the full length. For example, with R = 5
    // and L = 4: linear at r = 2.5 gives 2, and Gaussian at r = 1 gives 4·exp(-0.2) ≈ 3.27.
    // Callers use it only when r < R.
    switch (falloff) {
        case MT_Translate::FALLOFF_LINEAR: return (1 - r / R) * L;
        case MT_Translate::FALLOFF_GAUSSIAN: return std::exp(-r * r / R) * L;
    }
    return L;
}

}  // namespace

int32_t MT_Translate::Mask() const
{
    // Dragging a handle frees all three axes, 7 being bits 0 to 2. Otherwise the server's axis
    // mask decides.
    if (dragMode >= HANDLE_X && dragMode <= HANDLE_XZ)
        return 7;
    return AxisMask(server->GetAxisMask());
}

kglVector4 MT_Translate::Target() const
{
    const int32_t mask = Mask();
    kglVector4 target = grab;
    double* t = &target.x;
    const double* g = &grab.x;
    const double* v = &translation.x;
    for (int axis = 0; axis < 3; axis++)
        if (mask & (1 << axis))
            t[axis] = attachArgument ? v[axis] : g[axis] + v[axis];
    return target;
}

void MT_Translate::MeasureDistance(const kglVector4& worldGrab, const kglVector4& worldTarget)
{
    // The first measurement after a reset takes the grab as the start, so distance then counts the
    // whole drag.
    if (startReset) {
        startPosition = worldGrab;
        startReset = 0;
    }
    distance = worldTarget.Distance(startPosition);
    server->RefreshParam(this, DISTANCE, 0);
}

kglVector4 MT_Translate::LocalMove(const kglMatrix44& globalInverse, const kglVector4& worldMove, kglSnap* snap)
{
    kglVector4 d = worldMove;
    // Only the direction is converted, so the node's translation does not enter the move.
    globalInverse.TransformVectorsInPlace(&d, 1);
    // Without a distance step the length stays as it is: no need to take it apart.
    if (!snap || !(snap->flags & SNAP_STEP_C))
        return d;
    // Only the length is snapped to the step; the direction is kept.
    double length = kglLength3(d);
    if (length > kShortestDirection)
        d = d / length;
    snap->SnapStepC(&length);
    return d * length;
}

void MT_Translate::Apply(uint32_t message)
{
    // Returns without doing anything unless applying is set.
    if (!applying)
        return;
    kglWorld* world = server->GetWorld();
    kglSnap* snap = world ? world->GetSnap() : nullptr;
    const kglVector4 worldGrab = ToWorld(grab);
    const kglVector4 worldTarget = ToWorld(Target());
    MeasureDistance(worldGrab, worldTarget);
    const kglVector4 worldMove = worldTarget - worldGrab;
    const int32_t axesOption = kglChoiceOption(axesChoice, 2);
    for (MatrixInfo& record : mshMoved) {
        // Each record converts the world move through its own inverse global matrix, so
        // differently placed objects still move by the same world amount.
        const kglVector4 move = LocalMove(record.mtxGlobalInv, worldMove, snap);
        if (axesApplied == AXES_ONLY && axesOption == AXES_MOVE_OBJECTS)
            RestoreGeometry(record);
        WriteObject(record, Translation(move), message);
    }
    for (PointInfo& record : mshPointInfo)
        MovePoints(record, LocalMove(record.mtxGlobalInv, worldMove, snap), message);
}

void MT_Translate::MovePoints(PointInfo& record, const kglVector4& move, uint32_t message)
{
    const int32_t falloff = kglChoiceOption(falloffChoice, 4);
    if (falloff == FALLOFF_NONE) {
        WritePoints(record, Translation(move), message);
        return;
    }
    const double length = kglLength3(move);
    // Without falloff every point takes the whole translation. With falloff each point within
    // radius of the centroid moves by its weight, along its own direction when every point has
    // one, or else along the move.
    const kglVector4 d = length > kShortestDirection ? move / length : move;
    const kglVector4 centre = Centroid(record.mshPoints);
    const bool ownDirections = record.mshDirections.GetCount() >= record.mshPoints.GetCount() &&
                               record.mshDirections.GetCount() > 0;
    // Bounded by both point meshes, so a shorter one stops the loop. Points outside the radius are
    // written back at their start.
    for (uint32_t i = 0; i < record.mshPoints.GetCount() && i < record.mshpPoints.GetCount(); i++) {
        const kglVector4 start = record.mshPoints[i];
        const double r = start.Distance(centre);
        kglVector4 value = start;
        if (r < radius)
            value = start + (ownDirections ? record.mshDirections[i] : d) * FalloffWeight(falloff, r, radius, length);
        SetPoint(record, i, value);
    }
    PointsWritten(record, message);
}

// Moves each object's origin to its box centre without moving its geometry in the world. For
// example, a centre of (2,0,0) shifts the placement by +2 and group children or leaf points by -2.
void MT_Translate::Recentre(uint32_t message)
{
    kglWorld* world = server->GetWorld();
    for (MatrixInfo& record : mshMoved) {
        kglBBox box;
        if (record.pleaf) {
            record.pleaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr);
        } else if (world) {
            world->GetNodeBoundingBoxDefault(record.pnode, &box);
            // The world box includes the node's own translation; removing it puts the box in the
            // same frame as a leaf's kernel box.
            box.Offset(-kglVector4{record.mtxLocal.m[12], record.mtxLocal.m[13], record.mtxLocal.m[14], 1});
        }
        // An empty box gives no centre, so the object is left as it is.
        if (box.IsEmpty())
            continue;
        const kglVector4 centre = box.GetCenter();
        record.mtxLocal.PreMultiply(Translation(centre));
        *record.pmtxTarget = record.mtxLocal;
        record.mtxGlobal.PreMultiply(Translation(centre));
        // The inverse is recomputed so later moves convert through the new placement.
        record.mtxGlobal.Invert(record.mtxGlobalInv);
        const kglMatrix44 back = Translation(-centre);
        if (record.pgroup) {
            for (uint32_t i = 0; i < record.mshChildMatrices.GetCount(); i++) {
                kglMatrix44 child = back;
                child.PreMultiply(record.mshChildMatrices[i]);
                record.mshChildMatrices[i] = child;
            }
            RestoreGeometry(record);
        } else if (record.pleaf && !record.pleaf->producer) {
            for (kglVector4& p : record.mshPoints)
                back.TransformPointsInPlace(&p, 1);
            RestoreGeometry(record);
        }
        kglPropagateTransform(record.pnode, message);
    }
}
