// The NURBS cylinder or cone: its parameters, the radius and height handles, the side in rows
// turned into a surface, the flat caps, and the handles drawn on the outline.
#include "tools/surfaces/MT_SolidCylinder.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglTextTable.h"

namespace {

constexpr uint32_t kCylinderFirstText = 15719, kCylinderNameText = 15732;
constexpr uint32_t kCapsText = 15731, kTopCapText = 15717, kBottomCapText = 15718, kRowsText = 16777, kOrderText = 16778;
constexpr int32_t kCylinderFewestRows = 2, kCylinderLowestOrder = 2, kCylinderHighestOrder = 7;
constexpr double kCylinderNoRadius = 1e-7;

const kglCurveToolClass cylinderClass =
    kglPrimitiveClass(MT_SolidCylinder::kToolId, kCylinderNameText, "icoSolidCylinder", true);

// A straight profile of two points, order 2.
bool SetCylinderLine(kglNURBS& line, const kglVector4& a, const kglVector4& b)
{
    static const double knots[4] = {0, 0, 1, 1};
    const kglVector4 ends[2] = {a, b};
    return line.Set(ends, knots, 2, 2, 1, nullptr, 0) != 0;
}

// The part from t0 to t1 of the segment from a to b.
void DrawCylinderPart(kglLorix& d, const kglVector4& a, const kglVector4& b, double t0, double t1)
{
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(a + t0 * (b - a));
    d.AddVertex(a + t1 * (b - a));
    d.EndPrimitive();
}

}  // namespace

kglVector4 MT_SolidCylinder::classHandles[kHandleCount] = {
    {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};

MT_SolidCylinder::MT_SolidCylinder() : kglSolidPrimitive(cylinderClass, params, PARAM_COUNT, classHandles)
{
    SetSharedParams(params, kCylinderFirstText, 1u << TOP_HANDLE | 1u << BOTTOM_HANDLE | 1u << HEIGHT_HANDLE);
    double* values[3] = {&top, &bottom, &height};
    for (int i = TOP; i <= HEIGHT; i++)
        kglSetDoubleParam(params[i], kCylinderFirstText + uint32_t(i), 0, values[i - TOP], 0.1, 1.0);
    kglSetBounds(params[TOP], true, 0.0, false, 10.0);
    kglSetBounds(params[BOTTOM], true, 0.0, false, 10.0);
    kglSetBounds(params[HEIGHT], false, -10.0, false, 10.0);
    kglSetPickAxis(params[HEIGHT_HANDLE], {0, 0, 1, 1});
    capTexts[0] = kglLoadString(kTopCapText);
    capTexts[1] = kglLoadString(kBottomCapText);
    kglSetFlagsParam(params[CAPS], kCapsText, caps, capTexts, capStates, 2);
    kglSetIntParam(params[ROWS], kRowsText, &rows, kCylinderFewestRows, 10);
    kglSetIntParam(params[ORDER], kOrderText, &order, kCylinderLowestOrder, kCylinderHighestOrder);
    params[ORDER].upperOn = 1;
}

kglRebuild MT_SolidCylinder::Rebuild(int index)
{
    BeginRecompute(index);
    FollowHandles(index);
    RefreshPage();
    EmptyLeaf();
    const bool usable = std::isfinite(top) && std::isfinite(bottom) && std::isfinite(height) && std::isfinite(start) &&
                        std::isfinite(end);
    kglNURBS profile;
    if (usable && SetSide(profile) && AddTurned(profile)) {
        if (top > kCylinderNoRadius && caps[0] && SetCylinderLine(profile, {top, 0, height, 1}, {0, 0, height, 1}))
            AddTurned(profile);
        if (bottom > kCylinderNoRadius && caps[1] && SetCylinderLine(profile, {0, 0, 0, 1}, {bottom, 0, 0, 1}))
            AddTurned(profile);
    }
    Finish();
    return kglRebuild::Rebuilt;
}

// While the page asks for the radii, the top radius sets the bottom one too.
void MT_SolidCylinder::FollowHandles(int index)
{
    FollowAngleHandles(index);
    if (index >= TOP_HANDLE && index <= HEIGHT_HANDLE) {
        const kglVector4 p = Local(index);
        const double rho = std::sqrt(p.x * p.x + p.y * p.y);
        if (index == TOP_HANDLE) {
            top = rho;
            if (server->IsInputLoopRunning())
                bottom = top;
        } else if (index == BOTTOM_HANDLE)
            bottom = rho;
        else
            height = p.z;
    }
    Place(TOP_HANDLE, {top, 0, height, 1});
    Place(BOTTOM_HANDLE, {bottom, 0, 0, 1});
    Place(HEIGHT_HANDLE, {0, 0, height, 1});
}

// Rows evenly along the side; the order never exceeds the rows, and a count a file brings is
// held within what a net takes. Without room for the rows the side is a straight line.
bool MT_SolidCylinder::SetSide(kglNURBS& side) const
{
    const kglVector4 first{bottom, 0, 0, 1}, last{top, 0, height, 1};
    const uint32_t n = uint32_t(std::clamp(rows, kCylinderFewestRows, int32_t(kglMostNetPoints)));
    const uint32_t k = std::min(uint32_t(std::clamp(order, kCylinderLowestOrder, kCylinderHighestOrder)), n);
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    if (!points.SetCount(n, 0) || !kglSetClampedKnots(knots, n, k))
        return SetCylinderLine(side, first, last);
    for (uint32_t i = 0; i < n; i++)
        points[i] = first + (double(i) / (n - 1)) * (last - first);
    return side.Set(points.begin(), knots.begin(), k, n, 1, nullptr, 0) != 0;
}

bool MT_SolidCylinder::AddTurned(const kglNURBS& profile)
{
    kglLKLD_NurbsSurfDesc* s = kglNewSurface(*resultLeaf);
    if (!s)
        return false;
    if (SpinInto(*s, profile, 0))
        return true;
    resultLeaf->SendKernel(LK_MSG_REMOVE_DESC, s);
    return false;
}

// The height point, the bottom radius and the side turned to each angle over part of their
// length, and the top and bottom circles.
void MT_SolidCylinder::DrawShapeHandles(kglLorix& d)
{
    d.SetPointSize(kglPrimitivePointSize);
    kglDrawHandlePoint(d, HEIGHT_HANDLE, {0, 0, height, 1});
    const kglVector4 centre{0, 0, 0, 1}, foot{bottom, 0, 0, 1}, rim{top, 0, height, 1};
    for (auto [param, angle, from, to] : {std::tuple{START_HANDLE, start, 0.05, 0.45}, std::tuple{END_HANDLE, end, 0.55, 0.95}}) {
        kglTurnedHandle turned(d, param, angle);
        DrawCylinderPart(d, centre, foot, from, to);
        DrawCylinderPart(d, foot, rim, from, to);
    }
    for (auto [param, r, z] : {std::tuple{TOP_HANDLE, top, height}, std::tuple{BOTTOM_HANDLE, bottom, 0.0}})
        kglDrawPrimitiveCircle(d, param, r, z);
}
