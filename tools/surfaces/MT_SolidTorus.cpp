// The NURBS torus: its parameters, the radius and height handles, the ring section turned into
// a surface closed both ways, and the handles drawn on the ring.
#include "tools/surfaces/MT_SolidTorus.h"

#include <cmath>
#include <tuple>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBSDrawCallback.h"

namespace {

constexpr uint32_t kTorusFirstText = 15703, kTorusNameText = 15716;
constexpr uint32_t kTorusSectionSteps = 64;

const kglCurveToolClass torusClass = kglPrimitiveClass(MT_SolidTorus::kToolId, kTorusNameText, "icoSolidTorus", true);

}  // namespace

kglVector4 MT_SolidTorus::classHandles[kHandleCount] = {
    {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 0, 0, 1}, {0, 0, 0.25, 1}};

MT_SolidTorus::MT_SolidTorus() : kglSolidPrimitive(torusClass, params, PARAM_COUNT, classHandles)
{
    SetSharedParams(params, kTorusFirstText, 1u << OUTER_HANDLE | 1u << INNER_HANDLE | 1u << HEIGHT_HANDLE);
    double* values[3] = {&outer, &width, &height};
    for (int i = OUTER; i <= HEIGHT; i++) {
        kglSetDoubleParam(params[i], kTorusFirstText + uint32_t(i), 0, values[i - OUTER], 0.1, 1.0);
        kglSetBounds(params[i], true, 0.0, false, 1.0);
    }
    kglSetPickAxis(params[HEIGHT_HANDLE], {0, 0, 1, 1});
    kglSetIntParam(params[V_SEGMENTS], kTorusFirstText + V_SEGMENTS, &vSegments, 3, 16);
    section.SetCurveSteps(kTorusSectionSteps);
}

kglRebuild MT_SolidTorus::Rebuild(int index)
{
    BeginRecompute(index);
    if (index == V_SEGMENTS)
        CapCount(vSegments);
    FollowHandles(index);
    RefreshPage();
    kglLKLD_NurbsSurfDesc* s = Surface();
    if (!s)
        return kglRebuild::Refused;
    const bool usable = std::isfinite(outer) && std::isfinite(width) && std::isfinite(height) && std::isfinite(start) &&
                        std::isfinite(end);
    // The unit circle pressed into the section: radii R - w to R, heights -h/2 to h/2.
    if (!usable || !section.SetArc(0, 360, 1.0, Segments(vSegments), 1))
        s->Clear();
    else {
        for (kglVector4& p : *section.pPoints)
            p = {outer - width / 2 + p.x * width / 2, 0, p.y * height / 2, p.w};
        if (!SpinInto(*s, section, NURBS_DESC_PERIODIC_V))
            s->Clear();
    }
    Finish();
    return kglRebuild::Rebuilt;
}

// The height handle keeps where it was dragged to; the others go back onto the ring.
void MT_SolidTorus::FollowHandles(int index)
{
    FollowAngleHandles(index);
    if (index >= OUTER_HANDLE && index <= HEIGHT_HANDLE) {
        const kglVector4 p = Local(index);
        const double rho = std::sqrt(p.x * p.x + p.y * p.y);
        if (index == OUTER_HANDLE)
            outer = rho;
        else if (index == INNER_HANDLE)
            width = outer - rho > 0 ? outer - rho : 0;
        else
            height = std::fabs(2 * p.z);
    }
    Place(OUTER_HANDLE, {outer, 0, 0, 1});
    Place(INNER_HANDLE, {outer - width, 0, 0, 1});
    if (index != HEIGHT_HANDLE)
        Place(HEIGHT_HANDLE, {0, 0, height / 2, 1});
}

// The section turned to each angle over a part of its range, and the circles of the outer and
// inner radius and of the ring's top.
void MT_SolidTorus::DrawShapeHandles(kglLorix& d)
{
    d.SetPointSize(kglPrimitivePointSize);
    double t0 = 0, t1 = 1;
    if (section.pPoints && section.pPoints->GetCount() > 0) {
        section.GetUDomain(&t0, &t1);
        kglNURBS_DrawCallback toDisplay;
        toDisplay.SetDisplay(&d);
        for (auto [param, angle, from, to] : {std::tuple{START_HANDLE, start, 0.05, 0.45}, std::tuple{END_HANDLE, end, 0.55, 0.95}}) {
            kglTurnedHandle turned(d, param, angle);
            kglNURBS part(section);
            part.SetDrawCallback(&toDisplay);
            part.SetUDomain(t0 + from * (t1 - t0), t0 + to * (t1 - t0));
            part.Prepare();
            part.Draw();
            part.Unprepare();
        }
    }
    for (auto [param, r, z] : {std::tuple{OUTER_HANDLE, outer, 0.0}, std::tuple{INNER_HANDLE, outer - width, 0.0},
                               std::tuple{HEIGHT_HANDLE, outer - width / 2, height / 2}})
        kglDrawPrimitiveCircle(d, param, r, z);
}
