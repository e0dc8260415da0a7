// The ellipse from its centre and one end of each axis. The second axis point is kept square to
// the first axis; typed semi-axes move the axis points, a moved centre carries both.
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_Ellipse.h"

namespace {

// Always placed in the view; counted with MT_EllipseFocusesPt.
const kglCurveToolClass centerAxesClass{28, 16201, 9009, "icoEllipseCenterAxes", 19052, 9, 0, true, true, true, 0};

}  // namespace

// Set to 0 by LeafMade and back to 1 by the first button press that places the new leaf, so a
// placement happens at most once per made leaf and never before one has been made.
int MT_EllipseCenterAxes::placedByClick = 1;

MT_EllipseCenterAxes::MT_EllipseCenterAxes() : kglEllipseTool(centerAxesClass, params, PARAM_COUNT)
{
    for (int i = C; i <= A2; i++)
        kglSetPointParam(params[i], 16188 + i, MTP_FLAG_INPUT, &points[i]);
    kglSetPointParam(params[FOCUS], 16191, MTP_FLAG_HIDDEN, &foci[0]);
    kglSetPointParam(params[SECOND_FOCUS], 16192, MTP_FLAG_HIDDEN, &foci[1]);
    SetAngleParams(&params[START], 16193, 0.1, 1.0);
    for (int i = 0; i < 2; i++) {
        kglSetDoubleParam(params[A + i], 16195 + i, 0, i ? &b : &a, 0.1, 1.0);
        kglSetBounds(params[A + i], true, 0.001, false, 10.0);
    }
    SetHandleParams(&params[START_HANDLE], 16197, START);
}

void MT_EllipseCenterAxes::FollowAxes(int index)
{
    kglVector4 &c = points[C], &a1 = points[A1], &a2 = points[A2];
    // A typed semi-axis keeps its axis direction and only rescales the distance: with c at the
    // origin, a1 at (2,0,0) and a typed as 5, a1 becomes (5,0,0).
    if (index == A)
        a1 = c + kglUnitOrSame(a1 - c) * a;
    else if (index == B)
        a2 = c + kglUnitOrSame(a2 - c) * b;
    else if (index == C) {
        // The offsets hold each axis point's position relative to the centre as recorded by the
        // previous call, so a moved centre drags both points without changing the shape.
        a1 = c + offsets[0];
        a2 = c + offsets[1];
    } else if (index == A1 || index == A2) {
        // The double cross product d1 × (d2 × d1) equals d2·|d1|² minus d1·(d1·d2): the part of d2
        // square to d1, on d2's side. For d1 = (2,0,0) and d2 = (1,1,0) it gives (0,4,0), so a2
        // goes to c + (0,1.414,0), keeping its distance from the centre. When d2 lies along d1,
        // the length falls under 1e-7 and a2 is left where it is.
        const kglVector4 d1 = a1 - c, d2 = a2 - c, square = kglVec3Cross(d1, kglVec3Cross(d2, d1));
        if (kglLength3(square) > 1e-7)
            a2 = c + kglUnitOrSame(square) * kglLength3(d2);
    }
    // The offsets are recorded after every change, including changes to the angle and count
    // parameters, so a later move of the centre carries the current axis points.
    offsets[0] = a1 - c;
    offsets[1] = a2 - c;
    RefreshPage();
}

// Axis points that leave no frame (on the centre, or both on one line) keep the last curve.
kglRebuild MT_EllipseCenterAxes::Rebuild(int index)
{
    if (index == COUNT)
        CapCount(pointCount);
    else
        FollowAxes(index);
    const kglVector4 &c = points[C], &a1 = points[A1], &a2 = points[A2];
    // Non-finite input empties the description and still reports a rebuild, so no curve is shown.
    if (!kglFinite3(c) || !kglFinite3(a1) || !kglFinite3(a2) || !std::isfinite(a) || !std::isfinite(b)) {
        desc->Clear();
        return kglRebuild::Rebuilt;
    }
    const kglVector4 d1 = a1 - c, d2 = a2 - c;
    if (kglLength3(d1) <= 1e-7 || kglLength3(d2) <= 1e-7 ||
        kglLength3(kglVec3Cross(kglUnitOrSame(d1), kglUnitOrSame(d2))) <= 1e-7)
        return kglRebuild::Kept;
    // The frame is rebuilt from the centre and both axis directions before anything is read back
    // through it.
    frame.SetIdentity();
    frame.MultiplyFrame(c, d1, d2);
    // The handles follow only while a is above 1e-7. The true flag makes an end angle of 0 or
    // below read as 360.
    if (a > 1e-7)
        FollowHandles(index, START_HANDLE, END_HANDLE, true);
    // The semi-axes are the lengths of the axis vectors, so a typed value only survives through
    // the axis point that FollowAxes moved.
    a = kglLength3(d1);
    b = kglLength3(d2);
    // The second hidden point is given x = 0: it sits on the centre.
    foci[0] = {std::sqrt(std::fabs(a * a - b * b)), 0, 0, 1};
    foci[1] = {0, 0, 0, 1};
    frame.TransformPointsInPlace(foci, 2);
    EllipseIntoDesc(a, b);
    return kglRebuild::Rebuilt;
}

bool MT_EllipseCenterAxes::HandlePosition(int param, int, kglVector4& position) const
{
    return PointOrSlidingHandle(points, param, START_HANDLE, position);
}

void MT_EllipseCenterAxes::DrawFeedback(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(2);
    // Two segments, from the centre to each axis point, take two vertices each.
    d.BeginPrimitive(kglLX_Lines, 4);
    for (int i = A1; i <= A2; i++) {
        d.AddVertex(points[C]);
        d.AddVertex(points[i]);
    }
    d.EndPrimitive();
    world.EndHighlight();
}

void MT_EllipseCenterAxes::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    for (int i = C; i <= A2; i++)
        kglDrawHandlePoint(d, i, points[i]);
    world.EndHighlight();
    // The four shares set where along the way to each handle the two angle lines start and stop.
    DrawAngleLines(d, world, points[C], START_HANDLE, END_HANDLE, {0.1, 0.4, 0.6, 0.9});
}

intptr_t MT_EllipseCenterAxes::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // A and B are reported as length parameters; the list ends at -1.
    static const int32_t lengthParams[] = {A, B, -1};
    switch (message) {
        case MT_MSG_BUTTON_PRESSED:
            // The leaf is placed only on a press during point input, after a new ellipse has been
            // made and before any earlier press has placed it.
            if (!placedByClick && server && resultLeaf && server->IsInputLoopRunning()) {
                kglVector4 view[3];
                server->GetViewFrame(view, 1);
                resultLeaf->matrix.SetIdentity();
                // The leaf matrix takes view[2] as its origin and view[0] and view[1] as its axes.
                // This puts the ellipse's plane in the view's plane, in the same argument order
                // that Rebuild uses for the frame.
                resultLeaf->matrix.MultiplyFrame(view[2], view[0], view[1]);
                placedByClick = 1;
            }
            return 0;
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        // Copying the matrix is answered with 0 here rather than passed on to the base tool.
        case MT_MSG_COPY_MATRIX: return 0;
        default: return kglEllipseTool::Answer(message, a, b);
    }
}
