// The ellipse about two foci through a point: centre between the foci, first axis from the first
// focus to the second, the point on the side of positive y.
#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_Ellipse.h"

namespace {

// Placed in the view only while a construction plane is in use; counted with the ellipses.
const kglCurveToolClass focusesClass{9, 16187, 9009, "icoEllipseFocusesPt", 19052, 9, 0, false, true, false, 0};

}  // namespace

MT_EllipseFocusesPt::MT_EllipseFocusesPt() : kglEllipseTool(focusesClass, params, PARAM_COUNT)
{
    for (int i = F1; i <= P; i++)
        kglSetPointParam(params[i], 16175 + i, MTP_FLAG_INPUT, &points[i]);
    SetAngleParams(&params[START], 16178, 0.1, 1.0);
    kglSetPointParam(params[CENTRE], 16180, MTP_FLAG_NO_SLIDER, &centre);
    kglSetDoubleParam(params[A], 16181, MTP_FLAG_NO_SLIDER, &a, 0.1, 1.0);
    kglSetDoubleParam(params[B], 16182, MTP_FLAG_NO_SLIDER, &b, 0.1, 1.0);
    SetHandleParams(&params[START_HANDLE], 16183, START);
}

// Foci or point too close together, or the point on the line of the foci, keep the last curve.
kglRebuild MT_EllipseFocusesPt::Rebuild(int index)
{
    kglVector4 &f1 = points[F1], &f2 = points[F2], &p = points[P];
    if (server->IsInputLoopRunning()) {
        if (index == F1)
            f2 = p = f1;
        else if (index == F2)
            p = (f1 + f2) * 0.5;
    }
    if (index == COUNT)
        CapCount(pointCount);
    frame.SetIdentity();
    if (!kglFinite3(f1) || !kglFinite3(f2) || !kglFinite3(p)) {
        desc->Clear();
        return kglRebuild::Rebuilt;
    }
    const kglVector4 d1 = f2 - f1, d2 = p - f2;
    if (kglLength3(d1) <= 1e-7 || kglLength3(d2) <= 1e-7 ||
        kglLength3(kglVec3Cross(kglUnitOrSame(d1), kglUnitOrSame(d2))) <= 1e-7)
        return kglRebuild::Rebuilt;
    centre = (f1 + f2) * 0.5;
    frame.MultiplyFrame(centre, d1, d2);
    a = (kglLength3(p - f1) + kglLength3(p - f2)) / 2;
    b = std::sqrt(a * a - kglVec3Dot(d1, d1) * 0.25);
    if (a > 1e-7)
        FollowHandles(index, START_HANDLE, END_HANDLE, false);
    EllipseIntoDesc(a, b);
    return kglRebuild::Rebuilt;
}

bool MT_EllipseFocusesPt::HandlePosition(int param, int, kglVector4& position) const
{
    if (param >= F1 && param <= P)
        position = points[param];
    return param <= P || param == START_HANDLE || param == END_HANDLE;
}

void MT_EllipseFocusesPt::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    for (int i = F1; i <= P; i++)
        kglDrawHandlePoint(d, i, points[i]);
    world.EndHighlight();
    DrawAngleLines(d, world, centre, START_HANDLE, END_HANDLE, {0, 0.4, 0.5, 0.9});
}

intptr_t MT_EllipseFocusesPt::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_COPY_MATRIX)
        return kglEllipseTool::Answer(message, a, b);
    if (!server)
        return 0;
    CopyMatrixToWorld();
    if (kglWorld* world = server->GetWorld(); world && (a == START_HANDLE || a == END_HANDLE))
        world->GetAuxMatrix()->PreMultiply(frame);
    return 0;
}
