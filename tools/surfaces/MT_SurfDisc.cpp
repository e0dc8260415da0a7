// The disc surface tool: the handles read back in disc coordinates, the radial profile turned
// into the surface, the handles' drawing and the disc frame of the model file.
#include "tools/surfaces/MT_SurfDisc.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSDrawCallback.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kDiscNameText = 15568;
constexpr double kDegToRad = 0.01745329251994, kRadToDeg = 57.29577951308;
// The angle handles sit this far from the axis whatever the radii.
constexpr double kAngleHandleDistance = 1.2;
constexpr uint32_t kArcSteps = 64;
constexpr int32_t kFewestSegments = 3, kMostSegments = 1000;

const kglCurveToolClass discClass{MT_SurfDisc::kToolId, kDiscNameText, kglPrimitivesSubgroupText, "icoSurfDisc", 0,
                                  MT_SurfDisc::kToolId, 1, true, true, true, 0, kglCurveToolSurfaceKind,
                                  MT_KIND_SURFACE, kglSurfacesGroupText};

// The angle of (x, y) in [0, 360) degrees; false on the axis.
bool AngleOf(const kglVector4& p, double& degrees)
{
    const double rho = std::sqrt(p.x * p.x + p.y * p.y);
    if (rho <= 1e-7)
        return false;
    degrees = std::acos(p.x / rho) * kRadToDeg;
    if (p.y < 0)
        degrees = 360 - degrees;
    return true;
}

// The arc drawn into the display the handles go to.
void DrawArc(kglLorix& d, int param, double from, double to, double radius)
{
    kglHandleName name(d, param);
    kglNURBS_DrawCallback toDisplay;
    toDisplay.SetDisplay(&d);
    kglNURBS arc;
    arc.SetDrawCallback(&toDisplay);
    if (!arc.SetArc(from, to, radius, 0, 0))
        return;
    arc.SetCurveSteps(kArcSteps);
    arc.Prepare();
    arc.Draw();
    arc.Unprepare();
}

// A line along the angle from one distance to another, given as float pairs.
void DrawRay(kglLorix& d, int param, double degrees, double from, double to)
{
    kglHandleName name(d, param);
    const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex2(float(from * c), float(from * s));
    d.AddVertex2(float(to * c), float(to * s));
    d.EndPrimitive();
}

}  // namespace

MT_SurfDisc::MT_SurfDisc() : kglSurfaceTool(discClass, params, PARAM_COUNT)
{
    double* values[4] = {&outer, &inner, &start, &end};
    for (int i = OUTER; i <= END; i++)
        kglSetDoubleParam(params[i], 15558 + i, 0, values[i], i >= START ? 1.0 : 0.1, i >= START ? 5.0 : 1.0);
    kglSetBounds(params[OUTER], true, 0.0, false, 10.0);
    kglSetBounds(params[INNER], true, 0.0, false, 10.0);
    kglSetBounds(params[START], true, 0.0, true, 360.0);
    kglSetBounds(params[END], true, 0.0, true, 360.0);
    for (int i = OUTER_HANDLE; i <= END_HANDLE; i++) {
        const uint32_t flags = i <= INNER_HANDLE ? MTP_FLAG_HIDDEN | MTP_FLAG_INPUT : MTP_FLAG_HIDDEN;
        kglSetPointParam(params[i], 15562 + (i - OUTER_HANDLE), flags, &Handle(i), i - OUTER_HANDLE);
    }
    kglSetRepresentationParam(params[REPRESENTATION], 15566, representation);
    kglSetIntParam(params[SEGMENTS], 15567, &segments, 3, 16);
}

int MT_SurfDisc::HandleSlot(int param)
{
    static constexpr int kSlot[4] = {3, 2, 0, 1};  // outer, inner, start, end in member order
    return kSlot[param - OUTER_HANDLE];
}

kglRebuild MT_SurfDisc::Rebuild(int index)
{
    if (index == SEGMENTS)
        CapCount(segments);
    FollowHandles(index);
    RefreshPage();
    return Spin();
}

void MT_SurfDisc::FollowHandles(int index)
{
    kglMatrix44 toDisc;
    frame.Invert(toDisc);
    for (int param = OUTER_HANDLE; param <= END_HANDLE; param++) {
        kglVector4& handle = Handle(param);
        kglVector4 local = handle;
        toDisc.TransformPointsInPlace(&local, 1);
        double& value = *static_cast<double*>(params[param - OUTER_HANDLE].value);
        if (param == index) {
            if (param <= INNER_HANDLE)
                value = std::sqrt(local.x * local.x + local.y * local.y);
            else
                AngleOf(local, value);
            continue;
        }
        if (param <= INNER_HANDLE)
            local = {value, 0, 0, 1};
        else
            local = {kAngleHandleDistance * std::cos(value * kDegToRad), kAngleHandleDistance * std::sin(value * kDegToRad),
                     local.z, 1};
        frame.TransformPointsInPlace(&local, 1);
        handle = local;
    }
}

// The profile from the inner to the outer radius turned in place into the surface's arrays.
kglRebuild MT_SurfDisc::Spin()
{
    kglLKLD_NurbsSurfDesc* s = Surface();
    if (!s)
        return kglRebuild::Refused;
    const kglVector4 ends[2] = {{inner, 0, 0, 1}, {outer, 0, 0, 1}};
    static const double knots[4] = {0, 0, 1, 1};
    kglNURBS profile;
    const bool usable = std::isfinite(inner) && std::isfinite(outer) && std::isfinite(start) && std::isfinite(end);
    if (!usable || !profile.Set(ends, knots, 2, 2, 1, nullptr, 0)) {
        s->Clear();
        return kglRebuild::Refused;
    }
    kglNURBS disc;
    kglAttachNet(disc, *s);
    const bool fullTurn = std::fmod(start, 360) == std::fmod(end, 360);
    const kglVector4 axis[2] = {{0, 0, 0, 1}, {0, 0, 1, 1}};
    // A count a file brings is held within what the page allows before anything is allocated.
    const int32_t count = std::clamp(segments, kFewestSegments, kMostSegments);
    disc.Spin(&axis[0], &axis[1], &profile, start, end, representation[0] ? 0 : uint32_t(count), fullTurn);
    s->nFlags = fullTurn ? NURBS_DESC_PERIODIC_U : 0;
    frame.TransformPointsInPlace(s->mshPoints.begin(), s->mshPoints.GetCount());
    if (!kglTakeNetShape(*s, disc)) {
        EmptyLeaf();
        return kglRebuild::Refused;
    }
    return kglRebuild::Rebuilt;
}

bool MT_SurfDisc::HandlePosition(int param, int, kglVector4& position) const
{
    if (param < OUTER_HANDLE || param > END_HANDLE)
        return false;
    position = handles[HandleSlot(param)];
    return true;
}

// Both arcs and the two angle rays, in the disc's own frame.
void MT_SurfDisc::DrawHandles(kglLorix& d, kglWorld& world)
{
    d.PushMatrix();
    d.MultMatrix(frame);
    world.BeginHighlight(4);
    DrawArc(d, OUTER_HANDLE, start, end, outer);
    DrawArc(d, INNER_HANDLE, start, end, inner);
    const double e = (outer - inner) * 0.05, m = (outer + inner) / 2;
    DrawRay(d, START_HANDLE, start, inner + e, m - e);
    DrawRay(d, END_HANDLE, end, m + e, outer - e);
    world.EndHighlight();
    d.PopMatrix();
}

intptr_t MT_SurfDisc::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    auto* stream = reinterpret_cast<kglStream*>(a);
    switch (message) {
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        case MT_MSG_SAVE_DATA: return kglWriteToolDoubles(stream, frame.m, 16);
        case MT_MSG_LOAD_DATA: return kglReadToolDoubles(stream, frame.m, 16);
        default: return DefaultProc(message, a, b);
    }
}
