// Mirror-plane arithmetic shared by the object and solid mirror tools.
#include "tools/transform/kglMirrorPlane.h"

#include <algorithm>
#include <cmath>

namespace {

// Rotations shorter than this are left alone: the two directions are (anti)parallel.
constexpr double kMirrorTurnTolerance = 0.00001;

}  // namespace

bool kglApplyMirrorPreset(int option, kglMirrorPlanePoints& plane)
{
    static const kglVector4 normals[3] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    static const kglVector4 inPlane[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Any other option, 0 and 4 included, leaves the plane untouched. Option 2 with origin (2, 3,
    // 4) gives normal point (3, 3, 4) and plane point (2, 4, 4).
    if (option < 1 || option > 3)
        return false;
    plane.normalPoint = plane.origin + normals[option - 1];
    plane.planePoint = plane.origin + inPlane[option - 1];
    plane.normalPoint.w = plane.planePoint.w = 1;
    return true;
}

kglVector4 kglTurnLike(const kglVector4& point, const kglVector4& centre, const kglVector4& from,
                       const kglVector4& to)
{
    kglVector4 axis = kglVec3Cross(from, to);
    // The test is on the cross product before normalising, so very short directions count as
    // parallel too and leave the point where it is.
    if (kglLength3(axis) <= kMirrorTurnTolerance)
        return point;
    axis = kglUnitVector(axis);
    // The clamp keeps rounding from pushing the square root's argument below zero; the sine can
    // stay positive because the axis already points the way from turns into to.
    const double cosine = std::clamp(kglVec3Dot(kglUnitVector(from), kglUnitVector(to)), -1.0, 1.0);
    const double sine = std::sqrt(1 - cosine * cosine);
    const kglVector4 r = point - centre;
    // Rodrigues' formula about the unit axis.
    kglVector4 turned = r * cosine + kglVec3Cross(axis, r) * sine + axis * (kglVec3Dot(axis, r) * (1 - cosine));
    turned = centre + turned;
    turned.w = point.w;
    return turned;
}

kglVector4 kglMirrorAuxiliaryAxis(const kglVector4& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties fall through to later cases: normal (0, 0, 1) gives the Y axis, (1, 1, 1) the Z axis.
    if (ay > ax && az > ax)
        return {1, 0, 0, 0};
    if (ay <= ax && az > ay)
        return {0, 1, 0, 0};
    return {0, 0, 1, 0};
}

kglVector4 kglProjectOntoMirrorPlane(const kglVector4& point, const kglVector4& origin, const kglVector4& normal)
{
    kglVector4 projected = point - normal * kglVec3Dot(point - origin, normal);
    if (projected.Distance(origin) < kglVectorTolerance)
        projected = origin;
    projected.w = 1;
    return projected;
}

void kglMirrorPlaneAxes(const kglVector4& normal, double size, kglVector4& u, kglVector4& v)
{
    // For normal (0, 0, 1) and size 2 the auxiliary axis is Y, giving v = (-2, 0, 0) and u = (0,
    // 2, 0).
    v = kglUnitVector(kglVec3Cross(normal, kglMirrorAuxiliaryAxis(normal))) * size;
    u = kglUnitVector(kglVec3Cross(v, normal)) * size;
    u.w = v.w = 0;
}

kglMatrix44 kglMirrorMatrix(const kglVector4& origin, const kglVector4& normal)
{
    const double n[3] = {normal.x, normal.y, normal.z};
    // The 3x3 part is I - 2nn and the translation row 2(o·n)n, so p maps to p - 2((p - o)·n)n:
    // origin (0, 0, 3), normal Z and point (1, 1, 5) give (1, 1, 1).
    const double offset = 2 * kglVec3Dot(origin, normal);
    kglMatrix44 mirror;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            mirror.m[4 * i + j] = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
        mirror.m[12 + i] = offset * n[i];
    }
    return mirror;
}

kglMatrix44 kglMatrixThen(const kglMatrix44& a, const kglMatrix44& b)
{
    kglMatrix44 product = b;
    product.PreMultiply(a);
    return product;
}
