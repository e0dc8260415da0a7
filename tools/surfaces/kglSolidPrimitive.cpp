// The primitive solids' shared mechanics: the world's input matrix, the tool frame and its
// private data, the angle handles, the spin of a profile into a surface and the handles drawn
// in the tool frame.
#include "tools/surfaces/kglSolidPrimitive.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/draw/kglHandles.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// A handle this close to the z axis has no defined angle and is ignored.
constexpr double kPrimitiveOnAxis = 1e-7;
// The fewest segments, both as the parameter's lower bound and in Segments' clamp.
constexpr int32_t kPrimitiveFewestSegments = 3;

}  // namespace

void kglSetPickAxis(kglMTParameter& p, const kglVector4& axis)
{
    // The axis goes into reserved[0..2], and reserved[3] is set to 1 with it.
    p.reserved[0] = axis.x;
    p.reserved[1] = axis.y;
    p.reserved[2] = axis.z;
    p.reserved[3] = 1;
}

void kglCopyLocalMatrixToWorld(kglModelingServer& server, const kglLeaf& leaf)
{
    // Without a world nothing is copied.
    if (kglWorld* world = server.GetWorld())
        *world->GetAuxMatrix() = leaf.matrix;
}

kglLKLD_NurbsSurfDesc* kglNewSurface(kglLeaf& leaf)
{
    return reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf.SendKernel(LK_MSG_NEW_DESC, nullptr));
}

bool kglSetBilinearPatch(kglLKLD_NurbsSurfDesc& s, const kglVector4& p00, const kglVector4& p10, const kglVector4& p01,
                         const kglVector4& p11)
{
    const kglVector4 corners[4] = {p00, p10, p01, p11};
    // Each corner's w is forced to 1 after the net is set, so the patch is non-rational whatever
    // weights the corners carried.
    if (!s.mshPoints.SetFrom(corners, 4) || !kglSetClampedNet(s, 2, 2, 2, 2))
        return false;
    for (kglVector4& p : s.mshPoints)
        p.w = 1;
    return true;
}

kglSolidPrimitive::kglSolidPrimitive(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount,
                                     kglVector4* handles)
    : kglSurfaceTool(toolClass, params, paramCount), handles(handles)
{
}

void kglSolidPrimitive::SetSharedParams(kglMTParameter* params, uint32_t firstText, uint32_t asked)
{
    // Both angles are bounded to 0 through 360 degrees; the segment count runs from 3 to 16.
    kglSetDoubleParam(params[START], firstText + START, 0, &start, 1.0, 5.0);
    kglSetDoubleParam(params[END], firstText + END, 0, &end, 1.0, 5.0);
    kglSetBounds(params[START], true, 0.0, true, 360.0);
    kglSetBounds(params[END], true, 0.0, true, 360.0);
    for (int i = 0; i < kHandleCount; i++) {
        const int param = START_HANDLE + i;
        // All handles are hidden; a handle becomes an input only when its bit is set in asked, for
        // example asked = 1 << 7 asks for handle 7 alone.
        const uint32_t flags = MTP_FLAG_HIDDEN | (asked & (1u << param) ? uint32_t(MTP_FLAG_INPUT) : 0u);
        kglSetPointParam(params[param], firstText + uint32_t(param), flags, &handles[i], i);
    }
    kglSetRepresentationParam(params[REPRESENTATION], firstText + REPRESENTATION, representation);
    kglSetIntParam(params[U_SEGMENTS], firstText + U_SEGMENTS, &uSegments, kPrimitiveFewestSegments, 16);
}

void kglSolidPrimitive::BeginRecompute(int index)
{
    kglCopyLocalMatrixToWorld(*server, *resultLeaf);
    // The count is capped only when the segment count itself changed.
    if (index == U_SEGMENTS)
        CapCount(uSegments);
}

kglVector4 kglSolidPrimitive::Local(int param) const
{
    kglMatrix44 back;
    // The frame is inverted at every call, so a handle is read relative to the frame as it stands
    // now.
    frame.Invert(back);
    kglVector4 p = handles[param - START_HANDLE];
    back.TransformPointsInPlace(&p, 1);
    return p;
}

void kglSolidPrimitive::Place(int param, const kglVector4& local)
{
    // w is forced to 1 before the frame is applied, whatever local carried.
    kglVector4 p{local.x, local.y, local.z, 1};
    frame.TransformPointsInPlace(&p, 1);
    handles[param - START_HANDLE] = p;
}

// The start handle reads [0, 360), the end one (0, 360], so that a handle on the positive x axis
// gives a full turn; a handle on the axis changes nothing.
void kglSolidPrimitive::FollowAngleHandles(int index)
{
    // Only a dragged angle handle is read; any other change just re-places both handles below.
    if (index == START_HANDLE || index == END_HANDLE) {
        const kglVector4 p = Local(index);
        const double rho = std::sqrt(p.x * p.x + p.y * p.y);
        if (rho > kPrimitiveOnAxis) {
            // acos gives 0 to 180 degrees, and the lower half-plane is mirrored: a handle at (0,
            // -1) gives 90, then 360 - 90 = 270.
            const double angle = std::acos(std::clamp(p.x / rho, -1.0, 1.0)) * kglRadToDeg;
            const bool below = index == START_HANDLE ? p.y < 0 : p.y <= 0;
            (index == START_HANDLE ? start : end) = below ? 360 - angle : angle;
        }
    }
    // Both handles are always put back on the unit circle at their angles, so a dragged handle
    // snaps onto it.
    Place(START_HANDLE, {std::cos(start * kglDegToRad), std::sin(start * kglDegToRad), 0, 1});
    Place(END_HANDLE, {std::cos(end * kglDegToRad), std::sin(end * kglDegToRad), 0, 1});
}

bool kglSolidPrimitive::FullTurn() const
{
    // Comparing modulo 360 makes 0 and 360, as well as equal angles, a full turn.
    return std::fmod(start, 360) == std::fmod(end, 360);
}

uint32_t kglSolidPrimitive::Segments(int32_t count) const
{
    // A nonzero representation[0] selects exact arcs and gives 0.
    return representation[0] ? 0 : uint32_t(std::clamp(count, kPrimitiveFewestSegments, int32_t(kglMostNetPoints)));
}

bool kglSolidPrimitive::SpinInto(kglLKLD_NurbsSurfDesc& s, const kglNURBS& profile, int32_t extraFlags) const
{
    // The spin axis runs from the origin along z, in primitive coordinates.
    static const kglVector4 axis[2] = {{0, 0, 0, 1}, {0, 0, 1, 1}};
    const bool fullTurn = FullTurn();
    kglNURBS turned;
    kglAttachNet(turned, s);
    // Equal angles are a whole turn from the start, not a turn of nothing.
    if (!turned.Spin(&axis[0], &axis[1], &profile, start, fullTurn ? start + 360 : end, Segments(uSegments), fullTurn))
        return false;
    // The frame is applied to the spun points before the net's shape is taken, so the surface lies
    // in the leaf where the frame puts it.
    frame.TransformPointsInPlace(s.mshPoints.begin(), s.mshPoints.GetCount());
    s.nFlags = (fullTurn ? NURBS_DESC_PERIODIC_U : 0) | extraFlags;
    // A spin that produced no points counts as a failure.
    return kglTakeNetShape(s, turned) && s.mshPoints.GetCount() > 0;
}

void kglSolidPrimitive::Finish()
{
    // The leaf is invalidated before its solid bodies are asked for.
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    resultLeaf->SendKernel(LK_MSG_ENSURE_PK_BODIES);
}

bool kglSolidPrimitive::HandlePosition(int param, int, kglVector4& position) const
{
    // Only parameters 5 to 9 have a position; every other parameter answers false.
    if (param < START_HANDLE || param >= START_HANDLE + kHandleCount)
        return false;
    position = handles[param - START_HANDLE];
    return true;
}

void kglSolidPrimitive::DrawHandles(kglLorix& d, kglWorld& world)
{
    // The push and pop keep the frame from reaching the world's later drawing.
    d.PushMatrix();
    d.MultMatrix(frame);
    d.VertexColor(world.colors.color7);
    DrawShapeHandles(d);
    d.PopMatrix();
}

intptr_t kglSolidPrimitive::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    auto* stream = reinterpret_cast<kglStream*>(a);
    switch (message) {
        // The frame is the tool's whole private data, stored as its 16 doubles.
        case MT_MSG_SAVE_DATA: return kglWriteToolDoubles(stream, frame.m, 16);
        case MT_MSG_LOAD_DATA: return kglReadToolDoubles(stream, frame.m, 16);
        default: return DefaultProc(message, a, b);
    }
}

void kglDrawPrimitiveCircle(kglLorix& d, int param, double radius, double z)
{
    // The name object lives for this call, so the circle is drawn under the parameter's name; it
    // is centred at (0, 0, z) with its normal along z.
    kglHandleName name(d, param);
    kglDrawCircleArc(d, radius, nullptr, nullptr, {0, 0, z, 1}, {0, 0, 1, 1});
}

void kglDrawPrimitiveArc(kglLorix& d, double a0, double a1, double radius)
{
    // Both ends lie at radius on the circle about the origin in z = 0; a0 and a1 are in degrees.
    const kglVector4 from{radius * std::cos(a0 * kglDegToRad), radius * std::sin(a0 * kglDegToRad), 0, 1};
    const kglVector4 to{radius * std::cos(a1 * kglDegToRad), radius * std::sin(a1 * kglDegToRad), 0, 1};
    kglDrawCircleArc(d, radius, &from, &to, {0, 0, 0, 1}, {0, 0, 1, 1});
}

// The name is constructed before the matrix is pushed; the rotation takes a float angle.
kglTurnedHandle::kglTurnedHandle(kglLorix& d, int param, double degrees) : d(d), name(d, param)
{
    d.PushMatrix();
    d.Rotate(float(degrees), 0, 0, 1);
}

kglTurnedHandle::~kglTurnedHandle()
{
    // The pop runs before the name member is destroyed, so the name covers the whole rotated
    // drawing.
    d.PopMatrix();
}
