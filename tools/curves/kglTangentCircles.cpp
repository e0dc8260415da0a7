// What the tangent circle tools share: the plane solvers for circles touching lines, the tangent
// line of a curve leaf, the linked curve inputs, and the angle handles kept in the circle plane.
#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_CircleTan.h"

namespace {

constexpr double kLargestCoefficient = 1e18;
constexpr double kRelativeZero = 1e-10;

// The unit normal of the plane line from p0 to p1 (x, y), turned left of its direction.
void LineNormal(const kglVector4& p0, const kglVector4& p1, double& nx, double& ny)
{
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, length = std::hypot(dx, dy);
    nx = -dy / length;
    ny = dx / length;
}

// The side of a point on a line, as the signs a tangent circle's centre may take: the point's
// own side, or both when it lies on the line.
int Sides(double distance, double (&signs)[2])
{
    if (std::fabs(distance) > 1e-12) {
        signs[0] = distance > 0 ? 1 : -1;
        return 1;
    }
    signs[0] = 1;
    signs[1] = -1;
    return 2;
}

}  // namespace

int kglSolveQuadratic(double a, double b, double c, double roots[2])
{
    const double largest = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (!std::isfinite(largest) || largest > kLargestCoefficient || largest == 0)
        return 0;
    a /= largest;
    b /= largest;
    c /= largest;
    if (std::fabs(a) <= kRelativeZero) {
        if (std::fabs(b) <= kRelativeZero)
            return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < -kRelativeZero)
        return 0;
    if (discriminant <= kRelativeZero) {
        roots[0] = -b / (2 * a);
        return 1;
    }
    // The root of larger size first, the other from the product, so that neither cancels.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    roots[0] = q / a;
    roots[1] = c / q;
    return 2;
}

// The centre walks the perpendicular bisector of ab, C = M + t n; its distance to a, squared,
// equals its squared distance to the line: h^2 + t^2 = (p + t q)^2.
int kglCirclesThrough2PointsTouchingLine(const kglVector4& a, const kglVector4& b, const kglVector4& l0,
                                         const kglVector4& l1, kglPlaneCircle out[10])
{
    const double abx = b.x - a.x, aby = b.y - a.y, ab = std::hypot(abx, aby);
    if (std::hypot(l1.x - l0.x, l1.y - l0.y) < 1e-7 || !(ab >= 0.01))
        return 0;
    double mx, my;
    LineNormal(l0, l1, mx, my);
    const double nx = -aby / ab, ny = abx / ab, cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    const double h = ab / 2, p = (cx - l0.x) * mx + (cy - l0.y) * my, q = nx * mx + ny * my;
    double t[2];
    const int roots = kglSolveQuadratic(1 - q * q, -2 * p * q, h * h - p * p, t);
    for (int i = 0; i < roots; i++)
        out[i] = {cx + t[i] * nx, cy + t[i] * ny, std::fabs(p + t[i] * q)};
    return roots;
}

// On each side of the lines that holds p, the centre walks the bisector where its distances to
// both lines are equal (w . C = k), C = Q + t v, with radius r0 + r1 t; its distance to p equals
// the radius.
int kglCirclesThroughPointTouching2Lines(const kglVector4& p, const kglVector4& a0, const kglVector4& a1,
                                         const kglVector4& b0, const kglVector4& b1, kglPlaneCircle out[10])
{
    auto squared = [](const kglVector4& u, const kglVector4& v) { return (v.x - u.x) * (v.x - u.x) + (v.y - u.y) * (v.y - u.y); };
    if (squared(a0, a1) < 1e-14 || squared(b0, b1) < 1e-14)
        return 0;
    double nax, nay, nbx, nby;
    LineNormal(a0, a1, nax, nay);
    LineNormal(b0, b1, nbx, nby);
    double sa[2], sb[2];
    const int sidesA = Sides((p.x - a0.x) * nax + (p.y - a0.y) * nay, sa);
    const int sidesB = Sides((p.x - b0.x) * nbx + (p.y - b0.y) * nby, sb);
    int found = 0;
    for (int i = 0; i < sidesA; i++)
        for (int j = 0; j < sidesB; j++) {
            const double wx = sa[i] * nax - sb[j] * nbx, wy = sa[i] * nay - sb[j] * nby, w = std::hypot(wx, wy);
            if (w < 1e-9)
                continue;
            const double k = sa[i] * (nax * a0.x + nay * a0.y) - sb[j] * (nbx * b0.x + nby * b0.y);
            const double qx = wx * k / (w * w), qy = wy * k / (w * w), vx = -wy / w, vy = wx / w;
            const double r0 = sa[i] * ((qx - a0.x) * nax + (qy - a0.y) * nay), r1 = sa[i] * (vx * nax + vy * nay);
            const double dx = qx - p.x, dy = qy - p.y;
            double t[2];
            const int roots = kglSolveQuadratic(1 - r1 * r1, 2 * (dx * vx + dy * vy - r0 * r1), dx * dx + dy * dy - r0 * r0, t);
            for (int k2 = 0; k2 < roots && found < 10; k2++)
                if (const double r = r0 + r1 * t[k2]; r > 0)
                    out[found++] = {qx + t[k2] * vx, qy + t[k2] * vy, r};
        }
    return found;
}

const kglPlaneCircle* kglSmallestCircle(const kglPlaneCircle* circles, int count)
{
    const kglPlaneCircle* best = nullptr;
    for (int i = 0; i < count; i++)
        if (!best || circles[i].r < best->r)
            best = &circles[i];
    return best;
}

kglTangentCircleTool::kglTangentCircleTool(const kglCurveToolClass& toolClass, kglMTParameter* params,
                                           int32_t paramCount, std::initializer_list<int> curveParams)
    : kglCircleTool(toolClass, params, paramCount), inputs(*this, params, curveParams)
{
}

void kglTangentCircleTool::StartRebuild(int index, int countParam)
{
    if (index == countParam)
        CapCount(pointCount);
    inputs.Link(*server, index);
    desc->Clear();
}

bool kglTangentCircleTool::TakeSmallest(const kglPlaneCircle* circles, int count, const kglMatrix44& plane,
                                        const kglVector4& towards, const kglVector4& normal, kglVector4& centre)
{
    const kglPlaneCircle* best = kglSmallestCircle(circles, count);
    if (!best)
        return false;
    centre = {best->x, best->y, 0, 1};
    plane.TransformPointsInPlace(&centre, 1);
    radius = best->r;
    frame.SetIdentity();
    frame.MultiplyFrame(centre, towards - centre, kglVec3Cross(normal, towards - centre));
    return true;
}

void kglTangentCircleTool::PlaneHandles(int index, int startParam, int endParam)
{
    if (index == startParam)
        start = kglPlaneAngle(startHandle.x, startHandle.y, start);
    else if (index == endParam)
        end = kglPlaneAngle(endHandle.x, endHandle.y, end);
    auto onCircle = [this](double angle) {
        return kglVector4{radius * std::cos(angle * kglDegToRad), radius * std::sin(angle * kglDegToRad), 0, 1};
    };
    startHandle = onCircle(start);
    endHandle = onCircle(end);
    RefreshPage();
}

void kglTangentCircleTool::DrawPlaneHandles(kglLorix& d, kglWorld& world, int pointParam, const kglVector4& point,
                                            int startParam) const
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, pointParam, point);
    world.EndHighlight();
    if (!(radius > 1e-7))
        return;
    world.BeginHighlight(4);
    DrawAngleHandles(d, startParam, startParam + 1);
    world.EndHighlight();
}

void kglTangentCircleTool::CopyMatrix(int index, int startParam, int endParam)
{
    CopyMatrixToWorld();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (world && (index == startParam || index == endParam))
        world->GetAuxMatrix()->PreMultiply(frame);
}

void kglTangentCircleTool::CircleIntoDesc()
{
    if (std::isfinite(radius) && radius > 1e-7)
        ArcIntoDesc();
    else
        desc->Clear();
}

intptr_t kglTangentCircleTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_INPUT_DELETED)
        return kglCircleTool::Answer(message, a, b);
    inputs.Deleted(reinterpret_cast<kglNode*>(a));
    return 0;
}
