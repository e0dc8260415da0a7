// The NURBS sphere: its parameters, the latitude and radius handles, the meridian turned into
// the surface and the handles drawn on the sphere.
#include "tools/surfaces/MT_SolidSphere.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

constexpr uint32_t kSphereFirstText = 15689, kSphereNameText = 15702;
// A top or bottom handle dragged nearer the centre than this keeps its latitude, because the ratio
// given to acos means nothing at zero length.
constexpr double kSphereAtCentre = 1e-7;

const kglCurveToolClass sphereClass = kglPrimitiveClass(MT_SolidSphere::kToolId, kSphereNameText, "icoSolidSphere", true);

}  // namespace

// Entries 2 to 4 are the top, bottom and radius handles, at latitudes 90 and -90 and radius 1,
// matching the members' defaults.
kglVector4 MT_SolidSphere::classHandles[kHandleCount] = {
    {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}, {1, 0, 0, 1}};

MT_SolidSphere::MT_SolidSphere() : kglSolidPrimitive(sphereClass, params, PARAM_COUNT, classHandles)
{
    SetSharedParams(params, kSphereFirstText, 1u << RADIUS_HANDLE);
    // TOP and BOTTOM are adjacent enum values, so one loop gives both latitudes the same steps and
    // the inclusive bounds -90 to 90.
    for (int i = TOP; i <= BOTTOM; i++) {
        kglSetDoubleParam(params[i], kSphereFirstText + uint32_t(i), 0, i == TOP ? &top : &bottom, 1.0, 5.0);
        kglSetBounds(params[i], true, -90.0, true, 90.0);
    }
    kglSetDoubleParam(params[RADIUS], kSphereFirstText + RADIUS, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0.0, false, 1.0);
    kglSetIntParam(params[V_SEGMENTS], kSphereFirstText + V_SEGMENTS, &vSegments, 3, 16);
}

kglRebuild MT_SolidSphere::Rebuild(int index)
{
    BeginRecompute(index);
    if (index == V_SEGMENTS)
        CapCount(vSegments);
    FollowHandles(index);
    RefreshPage();
    kglLKLD_NurbsSurfDesc* s = Surface();
    if (!s)
        return kglRebuild::Refused;
    kglNURBS meridian;
    const bool usable = std::isfinite(top) && std::isfinite(bottom) && std::isfinite(radius) && std::isfinite(start) &&
                        std::isfinite(end);
    // min and max order the latitudes, so top = -30 and bottom = 60 still give the arc from -30 to
    // 60.
    if (!usable || !meridian.SetArc(std::min(top, bottom), std::max(top, bottom), radius, Segments(vSegments), 0))
        s->Clear();
    else {
        // The arc comes back in the x-y plane; moving y to z stands it in the x-z plane as a
        // meridian, so the unit arc's point at latitude 90 becomes (0, 0, 1), ready to turn about
        // z.
        for (kglVector4& p : *meridian.pPoints)
            p = {p.x, 0, p.y, p.w};
        if (!SpinInto(*s, meridian, 0))
            s->Clear();
    }
    Finish();
    return kglRebuild::Rebuilt;
}

void MT_SolidSphere::FollowHandles(int index)
{
    FollowAngleHandles(index);
    if (index == TOP_HANDLE || index == BOTTOM_HANDLE || index == RADIUS_HANDLE) {
        const kglVector4 p = Local(index);
        const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // The radius is the handle's distance from the centre in any direction, not only along x.
        if (index == RADIUS_HANDLE)
            radius = length;
        else if (length > kSphereAtCentre) {
            // Latitude is acos of horizontal distance over length, signed by z: p = (1, 0, 1)
            // gives length 1.414 and acos(0.707) = 45 degrees. The min keeps rounding from pushing
            // the ratio past 1.
            const double latitude = std::acos(std::min(std::sqrt(p.x * p.x + p.y * p.y) / length, 1.0)) * kglRadToDeg;
            (index == TOP_HANDLE ? top : bottom) = p.z < 0 ? -latitude : latitude;
        }
    }
    // Each handle is put back on the x-z meridian, so a drag off it snaps back; top and bottom sit
    // at unit distance whatever the radius.
    Place(TOP_HANDLE, {std::cos(top * kglDegToRad), 0, std::sin(top * kglDegToRad), 1});
    Place(BOTTOM_HANDLE, {std::cos(bottom * kglDegToRad), 0, std::sin(bottom * kglDegToRad), 1});
    Place(RADIUS_HANDLE, {radius, 0, 0, 1});
}

// The two latitude circles, a meridian arc on each of the angles (the lower and upper part of
// the zone) and the equator for the radius.
void MT_SolidSphere::DrawShapeHandles(kglLorix& d)
{
    for (auto [param, latitude] : {std::pair{TOP_HANDLE, top}, std::pair{BOTTOM_HANDLE, bottom}})
        kglDrawPrimitiveCircle(d, param, radius * std::cos(latitude * kglDegToRad), radius * std::sin(latitude * kglDegToRad));
    const double zone = top - bottom;
    // Each angle handle draws part of the zone: with bottom -90 and top 90 the start handle spans
    // -81 to -9 and the end handle 9 to 81. The turn about x lays the arc in the meridian plane.
    for (auto [param, angle, from, to] : {std::tuple{START_HANDLE, start, 0.05, 0.45}, std::tuple{END_HANDLE, end, 0.55, 0.95}}) {
        kglTurnedHandle turned(d, param, angle);
        d.Rotate(90, 1, 0, 0);
        kglDrawPrimitiveArc(d, bottom + from * zone, bottom + to * zone, radius);
    }
    kglDrawPrimitiveCircle(d, RADIUS_HANDLE, radius, 0);
}
