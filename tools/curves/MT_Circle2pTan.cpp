// The circle through two points that touches a curve's tangent line, built in the plane of the
// points and the line; of the two or more such circles the smallest wins.
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_CircleTan.h"

namespace {

// Placed in the view like MT_Circle; named and counted with the circle tools.
const kglCurveToolClass circle2pTanClass{5, 16152, 9009, "icoCircle2pTan", 19051, 3, 0, true, true, true, 0};

}  // namespace

MT_Circle2pTan::MT_Circle2pTan() : kglTangentCircleTool(circle2pTanClass, params, PARAM_COUNT, {CURVE})
{
    // A zero radius hides the angle handles until a circle is solved.
    radius = 0.0;
    kglSetPointParam(params[A], 16141, MTP_FLAG_INPUT, &points[0]);
    kglSetPointParam(params[B], 16142, MTP_FLAG_INPUT, &points[1]);
    kglSetCurveParam(params[CURVE], 16143);
    SetAngleParams(&params[START], 16144);
    kglSetPointParam(params[CENTRE], 16146, MTP_FLAG_NO_SLIDER, &centre);
    kglSetDoubleParam(params[RADIUS], 16147, MTP_FLAG_NO_SLIDER, &radius, 0.1, 1.0);
    SetHandleParams(&params[START_HANDLE], 16148, START);
}

kglRebuild MT_Circle2pTan::Rebuild(int index)
{
    StartRebuild(index, COUNT);
    kglLeaf* curve = Input(0);
    // Without a curve, the rebuild ends with the curve emptied.
    if (!curve)
        return kglRebuild::Rebuilt;
    // The moved handle's angle is read in the previous rebuild's frame.
    TakeHandleAngle(index, START_HANDLE, END_HANDLE);
    kglVector4 l0, l1;
    // Any failure to read the line keeps the old result.
    if (kglLeafCurveLine(curve, l0, l1) != kglCurveLine::Found)
        return kglRebuild::Kept;
    kglMatrix44 toResult;
    // Only the line is carried into the result leaf's coordinates; A and B are taken as already
    // being there.
    server->GetRelativeTransform(curve, resultLeaf, &toResult);
    toResult.TransformPointsInPlace(&l0, 1);
    toResult.TransformPointsInPlace(&l1, 1);
    if (Solve(l0, l1)) {
        CircleIntoDesc();
        // The handles land on the circle itself; a failed solve leaves them where they were.
        startHandle = OnCircle(start, radius);
        endHandle = OnCircle(end, radius);
    }
    RefreshPage();
    return kglRebuild::Rebuilt;
}

// B must lie in the plane of A and the line. A on the line leaves the plane to B.
bool MT_Circle2pTan::Solve(const kglVector4& l0, const kglVector4& l1)
{
    const kglVector4 &a = points[0], &b = points[1];
    if (!kglFinite3(a) || !kglFinite3(b) || !kglFinite3(l0) || !kglFinite3(l1))
        return false;
    const kglVector4 u = l1 - l0;
    // With A on the line this normal is zero, so B and the line give the plane instead.
    kglVector4 normal = kglVec3Cross(a - l0, u);
    if (kglLength3(normal) <= 1e-7)
        normal = kglVec3Cross(b - l0, u);
    // The solve is refused when B is 1e-6 or more off the plane, when A and B have a squared
    // distance of 0.001 or less (0.03 apart gives 0.0009), when the line's squared length is that
    // small, or when all the points lie on one line.
    if (std::fabs(kglVec3Dot(b - l0, normal)) >= 1e-6 || kglVec3Dot(b - a, b - a) <= 0.001 ||
        kglVec3Dot(u, u) <= 0.001 || kglLength3(normal) <= 1e-7)
        return false;
    // TakeSmallest sets radius when it takes a circle.
    radius = 0;
    kglMatrix44 plane;
    // The plane's origin is l0, with its x axis along the line.
    plane.MultiplyFrame(l0, u, kglVec3Cross(u, normal));
    kglPlaneCircle circles[10];
    const int count = kglCirclesThrough2PointsTouchingLine(kglInFrame(a, plane), kglInFrame(b, plane),
                                                           kglInFrame(l0, plane), kglInFrame(l1, plane), circles);
    // towards is A, so angle 0 lies at the first point.
    return TakeSmallest(circles, count, plane, a, normal, centre);
}

bool MT_Circle2pTan::HandlePosition(int param, int, kglVector4& position) const
{
    // Every parameter answers true, but only A and B set position.
    if (param == A || param == B)
        position = points[param];
    return true;
}

void MT_Circle2pTan::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    // The points are drawn with depth offset 1, and it goes back to 0 after them.
    world.PushDepthOffset(1);
    kglDrawHandlePoint(d, A, points[0]);
    kglDrawHandlePoint(d, B, points[1]);
    world.PushDepthOffset(0);
    world.EndHighlight();
    const uint32_t count = desc->mshPoints.GetCount();
    // The handle lines need a radius and a valid, non-degenerate curve that has points.
    if (radius <= 1e-7 || !desc->IsValid(0) || desc->IsDegenerate(1e-6) || count == 0)
        return;
    // The lines follow the first and last control points rather than the angles: the start line
    // runs from the centre to 0.4 of the way to the first, and the end line from 0.5 to 0.9 of the
    // way to the last.
    const kglVector4 first = desc->mshPoints[0] - centre, last = desc->mshPoints[count - 1] - centre;
    world.BeginHighlight(4);
    kglDrawHandleLine(d, START_HANDLE, centre, centre + first * 0.4);
    kglDrawHandleLine(d, END_HANDLE, centre + last * 0.5, centre + last * 0.9);
    world.EndHighlight();
}

intptr_t MT_Circle2pTan::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // MT_MSG_COPY_MATRIX is answered with 0, and no matrix is copied.
    return message == MT_MSG_COPY_MATRIX ? 0 : kglTangentCircleTool::Answer(message, a, b);
}
