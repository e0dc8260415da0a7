// The circle through a point that touches the tangent lines of two curves, built in the plane of
// the lines; the leaf takes the first curve's placement, so that curve's points are already in
// its coordinates. Angle 0 lies at the point.
#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_CircleTan.h"

namespace {

const kglCurveToolClass circle1p2TanClass{6, 16164, 9009, "icoCircle1p2Tan", 19051, 3, 0, false, true, false, 0};

}  // namespace

// The two curve inputs fill slots 0 and 1 from CURVE1 and CURVE2; a zero radius marks that no
// circle has been solved yet.
MT_Circle1p2Tan::MT_Circle1p2Tan() : kglTangentCircleTool(circle1p2TanClass, params, PARAM_COUNT, {CURVE1, CURVE2})
{
    radius = 0.0;
    kglSetCurveParam(params[CURVE1], 16154);
    kglSetCurveParam(params[CURVE2], 16155);
    kglSetPointParam(params[POINT], 16153, MTP_FLAG_INPUT, &point);
    SetAngleParams(&params[START], 16156);
    kglSetPointParam(params[CENTRE], 16158, MTP_FLAG_NO_SLIDER, &centre);
    kglSetDoubleParam(params[RADIUS], 16159, MTP_FLAG_NO_SLIDER, &radius, 0.1, 1.0);
    SetHandleParams(&params[START_HANDLE], 16160, START);
}

kglRebuild MT_Circle1p2Tan::Rebuild(int index)
{
    StartRebuild(index, COUNT);
    kglLeaf *first = Input(0), *second = Input(1);
    // Without both curves, the rebuild ends with the curve that StartRebuild emptied.
    if (!first || !second)
        return kglRebuild::Rebuilt;
    kglVector4 a[2], b[2];
    // Both lines are read before the loop starts. A missing curve keeps the old result; any other
    // failure rebuilds it empty.
    for (kglCurveLine line : {kglLeafCurveLine(first, a[0], a[1]), kglLeafCurveLine(second, b[0], b[1])})
        if (line != kglCurveLine::Found)
            return line == kglCurveLine::NoCurve ? kglRebuild::Kept : kglRebuild::Rebuilt;
    server->CopyPlacement(first, resultLeaf, &resultLeaf->matrix);
    // shownPoint follows point only once both lines have been found.
    shownPoint = point;
    kglMatrix44 toResult;
    server->GetRelativeTransform(second, resultLeaf, &toResult);
    // The second curve's line is carried into the result leaf's coordinates, where the first line
    // already lies.
    toResult.TransformPointsInPlace(b, 2);
    if (Solve(a, b))
        CircleIntoDesc();
    // The handles are placed even when no circle was solved.
    PlaneHandles(index, START_HANDLE, END_HANDLE);
    return kglRebuild::Rebuilt;
}

// The lines must share a plane; the point is first dropped onto it.
bool MT_Circle1p2Tan::Solve(const kglVector4 (&a)[2], const kglVector4 (&b)[2])
{
    const kglVector4 d1 = a[1] - a[0], d2 = b[1] - b[0];
    kglVector4 normal = kglVec3Cross(d2, d1);
    if (kglVec3Dot(normal, normal) < 1e-7)
        normal = kglVec3Cross(b[0] - a[0], d1);
    const double n2 = kglVec3Dot(normal, normal);
    if (!(kglLength3(normal) >= 1e-7) || !std::isfinite(kglLength3(point)))
        return false;
    // The point is dropped onto the lines' plane. Example: with a[0] at the origin, normal (0, 0,
    // 2) and point (1, 1, 3), the dot is 6, 6 / 4 = 1.5, and p = (1, 1, 0).
    const kglVector4 p = point - normal * (kglVec3Dot(point - a[0], normal) / n2);
    // b[1] must lie within 1e-6 of that plane, and both lines must be longer than 0.001.
    if (!(std::fabs(kglVec3Dot(b[1] - a[0], normal)) < 1e-6) || !(kglLength3(d1) > 0.001) || !(kglLength3(d2) > 0.001))
        return false;
    kglMatrix44 plane;
    // The plane's origin is a[0], and its x axis runs along the first line.
    plane.MultiplyFrame(a[0], d1, kglVec3Cross(normal, d1));
    kglPlaneCircle circles[10];
    const int count = kglCirclesThroughPointTouching2Lines(kglInFrame(p, plane), kglInFrame(a[0], plane),
                                                           kglInFrame(a[1], plane), kglInFrame(b[0], plane),
                                                           kglInFrame(b[1], plane), circles);
    // towards is p, so angle 0 lies at the dropped point.
    return TakeSmallest(circles, count, plane, p, normal, centre);
}

// An angle handle slides along its line from the circle's centre, read in the circle plane.
bool MT_Circle1p2Tan::HandlePosition(int param, int, kglVector4& position) const
{
    if (param == POINT) {
        position = point;
        return true;
    }
    if (param != START_HANDLE && param != END_HANDLE)
        return false;
    // The foot is taken about the coordinate origin, where PlaneHandles keeps the handles without
    // the frame, and only then carried by the circle frame.
    position = kglFootOnHandleLine(param == START_HANDLE ? startHandle : endHandle, position);
    frame.TransformPointsInPlace(&position, 1);
    return true;
}

void MT_Circle1p2Tan::DrawHandles(kglLorix& d, kglWorld& world)
{
    // The handle shows shownPoint rather than point, so it stays where the last rebuild that found
    // both lines took it.
    DrawPlaneHandles(d, world, POINT, shownPoint, START_HANDLE);
}

intptr_t MT_Circle1p2Tan::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_COPY_MATRIX)
        return kglTangentCircleTool::Answer(message, a, b);
    CopyMatrix(int(a), START_HANDLE, END_HANDLE);
    return 0;
}
