// The circle tools: parameters, rebuilds from centre and radius, three points or a diameter,
// angle handles, snap points and the saved circle frame or plane.
#include "tools/curves/MT_Circle.h"
#include "core/kglMatrix44.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglArcCurves.h"

namespace {

constexpr double kAngleHandleDistance = 1.2;
// The name text that all three circle classes below share.
constexpr uint32_t kCircleNameText = 19051;
constexpr uint32_t kCirclePromptText = 16134;

// Every circle tool counts its leaves with the counter of MT_Circle.
const kglCurveToolClass circleClass{3, 16127, 9009, "icoCircle", kCircleNameText, 3, 1, true, true, true, 16128};
const kglCurveToolClass circle3pClass{4, 16140, 9009, "icoCircle3p", kCircleNameText, 3, 0, false, true, true, 0};
const kglCurveToolClass circleDiamClass{183, 17424, 9009, "icoCircleDiam", kCircleNameText, 3, 1, true, true, true, 0};

// Reads the handle in the circle frame and takes its angle from the local x and y; keep comes back
// when the handle lies on the frame's z axis. Example: a handle at local (0, -2) gives acos(0) =
// 90, and because y < 0 it becomes 270.
double HandleAngle(const kglVector4& handle, const kglMatrix44& frame, double keep)
{
    kglVector4 p = kglInFrame(handle, frame);
    return kglPlaneAngle(p.x, p.y, keep);
}

// The diameter tool's rule: a start handle on the x axis means 0, an end handle there 360.
double DiameterHandleAngle(const kglVector4& handle, const kglMatrix44& frame, bool isEnd)
{
    // atan2 gives -180 to 180. Example: local (1, 0) gives 0, which a start keeps and an end turns
    // into 360; local (0, -1) gives -90, so 270 for either one.
    kglVector4 p = kglInFrame(handle, frame);
    double angle = std::atan2(p.y, p.x) * kglRadToDeg;
    if (isEnd ? angle <= 0 : angle < 0)
        angle += 360;
    return angle;
}

}  // namespace

kglVector4 kglFootOnHandleLine(const kglVector4& handle, const kglVector4& position)
{
    // The line runs from the coordinate origin (w = 1) through the handle, in whatever space both
    // points are given.
    const kglVector4 origin{0, 0, 0, 1};
    kglVector4 foot;
    kglProjectPointOnLine(&origin, &handle, &position, &foot, nullptr);
    return foot;
}

kglVector4 kglInFrame(const kglVector4& point, const kglMatrix44& frame)
{
    // The frame is inverted on every call, so converting several points costs one inversion each.
    kglMatrix44 inverse;
    frame.Invert(inverse);
    kglVector4 p = point;
    inverse.TransformPointsInPlace(&p, 1);
    return p;
}

double kglPlaneAngle(double x, double y, double keep)
{
    double length = std::hypot(x, y);
    // The test is written negated so that a NaN length also falls back to keep.
    if (!(length > 1e-7))
        return keep;
    // The clamp stops rounding from pushing x / length past ±1, where acos gives NaN. Example: (1,
    // -1) gives length 1.414 and acos(0.707) = 45, and y < 0 makes it 315.
    double angle = std::acos(std::clamp(x / length, -1.0, 1.0)) * kglRadToDeg;
    return y < 0 ? 360 - angle : angle;
}

void kglCircleTool::SetAngleParams(kglMTParameter* p, uint32_t startText, double smallStep, double largeStep)
{
    for (int i = 0; i < 2; i++) {
        // p[0] binds start and p[1] binds end, so each enum must put END right after START; both
        // are bounded to 0 through 360 inclusive.
        kglSetDoubleParam(p[i], startText + i, 0, i ? &end : &start, smallStep, largeStep);
        kglSetBounds(p[i], true, 0, true, 360);
    }
}

void kglCircleTool::SetHandleParams(kglMTParameter* p, uint32_t firstText, int startParam)
{
    // p must point at START_HANDLE, with END_HANDLE, REPRESENTATION and COUNT following in that
    // order, as each tool's enum has them; the point count runs from 3 to 16.
    kglSetPointParam(p[0], firstText, MTP_FLAG_HIDDEN, &startHandle, startParam);
    kglSetPointParam(p[1], firstText + 1, MTP_FLAG_HIDDEN, &endHandle, startParam + 1);
    kglSetRepresentationParam(p[2], firstText + 2, representation);
    kglSetIntParam(p[3], firstText + 3, &pointCount, 3, 16);
}

void kglCircleTool::ArcIntoDesc()
{
    EllipseIntoDesc(radius, radius);
}

void kglCircleTool::EllipseIntoDesc(double xRadius, double yRadius)
{
    double s = start, e = end;
    // Closed means exact equality after fmod: 0 and 360, 30 and 30, or 10 and 370 all count as
    // closed.
    bool closed = std::fmod(s, 360) == std::fmod(e, 360);
    // Equal angles other than a whole turn apart still mean the whole circle, from the start.
    if (closed)
        e = s + 360;
    const uint32_t count = kglArcPointCount(representation, pointCount);
    kglNURBS arc;
    // Attaching the arc to desc's point and knot arrays makes SetArcEx write straight into desc.
    arc.Attach(&desc->mshPoints, &desc->mshKnots, 3, 1, nullptr, 0);
    // Any failure (a non-finite radius, SetArcEx refusing, or clearing the point flags failing)
    // leaves desc empty rather than half written.
    if (!std::isfinite(xRadius) || !std::isfinite(yRadius) || !arc.SetArcEx(s, e, xRadius, yRadius, count, closed) ||
        !kglClearPointFlags(*desc)) {
        desc->Clear();
        return;
    }
    // The arc comes out about the origin in the z = 0 plane, and only this transform puts it where
    // the frame says.
    frame.TransformPointsInPlace(desc->mshPoints.GetItems(), desc->mshPoints.GetCount());
    desc->nOrder = int32_t(arc.GetUOrder());
    // Only a closed arc is marked periodic; an open one keeps no flags.
    desc->nFlags = closed ? NURBS_DESC_PERIODIC : 0;
}

kglVector4 kglCircleTool::OnCircle(double angle, double distance) const
{
    // Example: angle 90 and distance 1.2 give local (0, 1.2, 0); OnCircle(0, 0) is the frame
    // origin, the centre the arc is built about.
    kglVector4 p{distance * std::cos(angle * kglDegToRad), distance * std::sin(angle * kglDegToRad), 0, 1};
    frame.TransformPointsInPlace(&p, 1);
    return p;
}

void kglCircleTool::TakeHandleAngle(int index, int startParam, int endParam)
{
    // Passing the current angle as keep leaves the angle unchanged when the moved handle sits on
    // the frame's axis.
    if (index == startParam)
        start = HandleAngle(startHandle, frame, start);
    else if (index == endParam)
        end = HandleAngle(endHandle, frame, end);
}

void kglCircleTool::PlaceAngleHandles(int index, int startParam, int endParam)
{
    // The handle being dragged stays where it was put, and the others jump back to 1.2 at their
    // angle.
    if (index != startParam)
        startHandle = OnCircle(start, kAngleHandleDistance);
    if (index != endParam)
        endHandle = OnCircle(end, kAngleHandleDistance);
}

void kglCircleTool::DrawAngleHandles(kglLorix& d, int startParam, int endParam) const
{
    // Gives a point at a share of the radius along an angle, in frame coordinates, because the
    // frame is pushed below.
    auto at = [this](double angle, double share) {
        double a = angle * kglDegToRad, r = share * radius;
        return kglVector4{r * std::cos(a), r * std::sin(a), 0, 1};
    };
    d.PushMatrix();
    d.MultMatrix(frame);
    // The start line runs from the centre to 0.4 of the radius and the end line from 0.5 to 0.9,
    // so with equal angles, as in a full circle, the two lines do not overlap.
    kglDrawHandleLine(d, startParam, {0, 0, 0, 1}, at(start, 0.4));
    kglDrawHandleLine(d, endParam, at(end, 0.5), at(end, 0.9));
    d.PopMatrix();
}

bool kglCircleTool::PointOrSlidingHandle(const kglVector4 (&points)[3], int param, int startParam,
                                         kglVector4& position) const
{
    // Parameters 0 to 2 are the input points, matching MT_Circle3p's A, B and C.
    if (param >= 0 && param < 3) {
        position = points[param];
        return true;
    }
    if (param != startParam && param != startParam + 1)
        return false;
    // position comes in as the dragged position and goes out as its foot on the handle's line.
    position = kglFootOnHandleLine(param == startParam ? startHandle : endHandle, position);
    return true;
}

void kglCircleTool::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    list.Append(OnCircle(0, 0));
}

intptr_t kglCircleTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // Drawing the snap points is the only message handled here; every other message goes to
    // DefaultProc.
    if (message != MT_MSG_DRAW_SNAP_POINTS)
        return DefaultProc(message, a, b);
    DrawSnapPoints();
    return 0;
}

MT_Circle::MT_Circle() : kglCircleTool(circleClass, params, PARAM_COUNT)
{
    SetAngleParams(&params[START], 16119);
    kglSetDoubleParam(params[RADIUS], 16121, 0, &radius, 0.1, 1.0);
    // The radius has a lower bound of 0.001 and no upper bound.
    kglSetBounds(params[RADIUS], true, 0.001, false, 1.0);
    kglSetPointParam(params[START_HANDLE], 16122, MTP_FLAG_HIDDEN, &startHandle, START);
    kglSetPointParam(params[END_HANDLE], 16123, MTP_FLAG_HIDDEN, &endHandle, END);
    // The radius handle is flagged as an input point and is linked to RADIUS, unlike the two angle
    // handles.
    kglSetPointParam(params[RADIUS_HANDLE], 16124, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &radiusHandle, RADIUS);
    kglSetRepresentationParam(params[REPRESENTATION], 16125, representation);
    kglSetIntParam(params[COUNT], 16126, &pointCount, 3, 16);
}

kglRebuild MT_Circle::Rebuild(int index)
{
    if (index == COUNT)
        CapCount(pointCount);
    // Angles are taken from a moved handle before anything is placed, so the handles below land at
    // the new angles.
    TakeHandleAngle(index, START_HANDLE, END_HANDLE);
    if (index == RADIUS_HANDLE) {
        // The radius is the handle's distance from the frame's z axis: local (3, 4, z) gives 5
        // whatever z is.
        kglVector4 p = kglInFrame(radiusHandle, frame);
        radius = std::hypot(p.x, p.y);
    }
    PlaceAngleHandles(index, START_HANDLE, END_HANDLE);
    // Every rebuild except one driven by the radius handle itself puts that handle back at angle 0
    // on the circle.
    if (index != RADIUS_HANDLE)
        radiusHandle = OnCircle(0, radius);
    RefreshPage();
    ArcIntoDesc();
    return kglRebuild::Rebuilt;
}

bool MT_Circle::HandlePosition(int param, int, kglVector4& position) const
{
    // Only the angle handles report a position; the radius handle and the rest answer false.
    if (param != START_HANDLE && param != END_HANDLE)
        return false;
    position = param == START_HANDLE ? startHandle : endHandle;
    return true;
}

// The radius handle is the middle fifth of the circle itself.
void MT_Circle::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(3);
    DrawAngleHandles(d, START_HANDLE, END_HANDLE);
    kglNURBS curve;
    double t0 = 0, t1 = 0;
    // The comma expression runs Prepare and GetUDomain only when SetFromCurveDesc succeeds, and
    // its final true keeps the test on that call alone.
    if (curve.SetFromCurveDesc(desc, 1) && (curve.Prepare(), curve.GetUDomain(&t0, &t1), true)) {
        constexpr int steps = 64;
        kglHandleName name(d, RADIUS_HANDLE);
        d.SetLineWidth(2);
        d.SetRasterOffsetPlane(-30);
        d.BeginPrimitive(kglLX_LineStrip, steps + 1);
        for (int i = 0; i <= steps; i++) {
            kglVector4 p;
            // The parameter runs from 0.4 to 0.6 of the domain; with 64 steps, i = 32 gives the
            // midpoint. A point that fails to evaluate is skipped.
            if (curve.EvaluateCurvePoint(t0 + (t1 - t0) * (0.4 + 0.2 * i / steps), &p))
                d.AddVertex(p);
        }
        d.EndPrimitive();
        // Line width and raster offset go back to 1 and 0 before other drawing.
        d.SetLineWidth(1);
        d.SetRasterOffsetPlane(0);
        curve.Unprepare();
    }
    world.EndHighlight();
}

intptr_t MT_Circle::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // A -1 ends the list of length parameters.
    static const int32_t lengthParams[] = {RADIUS, -1};
    switch (message) {
        case MT_MSG_PROMPT: return kglMsgArg(kglLoadString(kCirclePromptText));
        // The circle frame's 16 doubles are saved and loaded, since this tool keeps the frame it
        // was given rather than working it out.
        case MT_MSG_SAVE_DATA: return kglWriteToolDoubles(reinterpret_cast<kglStream*>(a), frame.m, 16);
        case MT_MSG_LOAD_DATA: return kglReadToolDoubles(reinterpret_cast<kglStream*>(a), frame.m, 16);
        // Answered with 0, and no matrix is copied.
        case MT_MSG_COPY_MATRIX: return 0;
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        default: return kglCircleTool::Answer(message, a, b);
    }
}

MT_Circle3p::MT_Circle3p() : kglCircleTool(circle3pClass, params, PARAM_COUNT)
{
    // A zero radius keeps DrawHandles from drawing angle handles until three points have given a
    // circle.
    radius = 0.0;
    for (int i = A; i <= C; i++)
        kglSetPointParam(params[i], 16129 + i, MTP_FLAG_INPUT, &points[i]);
    SetAngleParams(&params[START], 16132);
    kglSetPointParam(params[CENTRE], 16134, MTP_FLAG_NO_SLIDER, &centre);
    kglSetDoubleParam(params[RADIUS], 16135, MTP_FLAG_NO_SLIDER, &radius, 0.1, 1.0);
    SetHandleParams(&params[START_HANDLE], 16136, START);
}

// Nothing is built before the third point is being given; collinear points keep the curve.
kglRebuild MT_Circle3p::Rebuild(int index)
{
    // While the input loop still asks for A or B, the curve is kept as it is.
    if (server->IsInputLoopRunning() && server->GetCurrentInputParam() < C)
        return kglRebuild::Kept;
    if (index == COUNT)
        CapCount(pointCount);
    // The angle is read in the previous rebuild's frame, since the frame is made again below from
    // the points.
    TakeHandleAngle(index, START_HANDLE, END_HANDLE);
    const kglVector4 &a = points[A], &b = points[B], &c = points[C];
    // The normal is zero when the points are collinear or two of them coincide; the tool then
    // refuses and leaves radius at 0.
    kglVector4 normal = kglVec3Cross(b - c, a - b);
    // d1 and d2 lie in the plane, across the chords ab and bc; from the chords' midpoints they
    // span the perpendicular bisectors, which meet at the centre. Example: a (1, 0, 0), b (0, 1,
    // 0) and c (-1, 0, 0) give the centre at the origin and radius 1.
    kglVector4 d1 = kglVec3Cross(normal, a - b), d2 = kglVec3Cross(normal, b - c);
    kglVector4 m1 = (a + b) * 0.5, m2 = (b + c) * 0.5;
    radius = 0;
    if (kglLength3(normal) == 0)
        return kglRebuild::Refused;
    kglLineLineClosest(&m1, &d1, &m2, &d2, nullptr, nullptr, &centre);
    // w is set to 1 so the centre acts as a point in the frame and the differences that follow.
    centre.w = 1;
    radius = kglLength3(a - centre);
    frame.SetIdentity();
    // The frame's x axis points at A, so angle 0 lies at the first point.
    frame.MultiplyFrame(centre, a - centre, kglVec3Cross(normal, a - centre));
    // The handles follow the new frame, so that a moved one is not left off the circle's plane.
    PlaceAngleHandles(index, START_HANDLE, END_HANDLE);
    ArcIntoDesc();
    RefreshPage();
    return kglRebuild::Rebuilt;
}

bool MT_Circle3p::HandlePosition(int param, int, kglVector4& position) const
{
    return PointOrSlidingHandle(points, param, START_HANDLE, position);
}

void MT_Circle3p::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    for (int i = A; i <= C; i++)
        kglDrawHandlePoint(d, i, points[i]);
    world.EndHighlight();
    // Angle handles are drawn only once a circle exists.
    if (radius <= 1e-7)
        return;
    world.BeginHighlight(3);
    DrawAngleHandles(d, START_HANDLE, END_HANDLE);
    world.EndHighlight();
}

MT_CircleDiam::MT_CircleDiam() : kglCircleTool(circleDiamClass, params, PARAM_COUNT)
{
    radius = 0.0;
    kglSetPointParam(params[P0], 17422, 0, &ends[0]);
    // Only P1 is flagged as an input point.
    kglSetPointParam(params[P1], 17423, MTP_FLAG_INPUT, &ends[1]);
    SetAngleParams(&params[START], 16132);
    kglSetPointParam(params[CENTRE], 16134, MTP_FLAG_NO_SLIDER, &centre);
    kglSetDoubleParam(params[RADIUS], 16135, 0, &radius, 0.1, 1.0);
    // The radius is bounded below by 0 and has no upper bound.
    kglSetBounds(params[RADIUS], true, 0, false, 10.0);
    SetHandleParams(&params[START_HANDLE], 16136, START);
}

kglRebuild MT_CircleDiam::Rebuild(int index)
{
    kglVector4 &p0 = ends[0], &p1 = ends[1];
    if (index == COUNT)
        CapCount(pointCount);
    else if (index == RADIUS) {
        // A typed radius moves the second end along the diameter.
        kglVector4 along = p1 - p0;
        // Ends closer than 1e-5 give no direction, so the x axis is used instead.
        if (kglLength3(along) < 1e-5)
            along = {1, 0, 0, 1};
        along.Normalize();
        // Example: p0 (0, 0, 0), p1 (4, 0, 0) and a typed radius of 3 move p1 to (6, 0, 0) and the
        // centre to (3, 0, 0), and the typed 3 is kept.
        p1 = p0 + along * (2 * radius);
    }
    centre = (p0 + p1) * 0.5;
    if (index != RADIUS)
        radius = kglLength3(p0 - centre);
    kglVector4 up{0, 0, 1, 1};
    // up is the point (0, 0, 1) carried by plane. Crossed with the half diameter it gives the
    // frame's y axis, and the x axis points at P1, so angle 0 lies there.
    plane.TransformPointsInPlace(&up, 1);
    frame.SetIdentity();
    frame.MultiplyFrame(centre, p1 - centre, kglVec3Cross(up, p1 - centre));
    // The angles are read in the new frame, by the diameter rule.
    if (index == START_HANDLE)
        start = DiameterHandleAngle(startHandle, frame, false);
    else if (index == END_HANDLE)
        end = DiameterHandleAngle(endHandle, frame, true);
    // Both handles, even a dragged one, go back onto the circle at the radius.
    startHandle = OnCircle(start, radius);
    endHandle = OnCircle(end, radius);
    ArcIntoDesc();
    RefreshPage();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

bool MT_CircleDiam::HandlePosition(int param, int, kglVector4& position) const
{
    // Only the two ends are handles, and P0 and P1 index ends directly.
    if (param != P0 && param != P1)
        return false;
    position = ends[param];
    return true;
}

void MT_CircleDiam::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    uint32_t first = list.GetCount();
    list.Append(ends[0]);
    list.Append(ends[1]);
    list.Append(centre);
    // Only the three points just appended are carried by plane; entries already in the list stay
    // as they were.
    plane.TransformPointsInPlace(list.ItemPtr(first), list.GetCount() - first);
}

void MT_CircleDiam::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, P0, ends[0]);
    kglDrawHandlePoint(d, P1, ends[1]);
    world.EndHighlight();
    if (radius <= 1e-7)
        return;
    world.BeginHighlight(3);
    DrawAngleHandles(d, START_HANDLE, END_HANDLE);
    world.EndHighlight();
}

intptr_t MT_CircleDiam::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        // plane is saved rather than frame, since the frame is made again from the ends and plane
        // on each rebuild.
        case MT_MSG_SAVE_DATA: return kglWriteToolDoubles(reinterpret_cast<kglStream*>(a), plane.m, 16);
        case MT_MSG_LOAD_DATA: return kglReadToolDoubles(reinterpret_cast<kglStream*>(a), plane.m, 16);
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        default: return kglCircleTool::Answer(message, a, b);
    }
}
