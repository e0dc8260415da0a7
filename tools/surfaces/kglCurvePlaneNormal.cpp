// The plane normal of a curve leaf's control points, found from the first three points that
// span a plane.
#include "tools/surfaces/kglCurvePlaneNormal.h"

#include <cmath>

#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// A second point this close (squared) to the first repeats it.
constexpr double kRepeatedPoint = 1e-7;
// Three points whose normal is shorter than this (squared) lie on a line.
constexpr double kStraight = 9.999999999999998e-15;

kglVector4 Point(const kglVector4& p)
{
    return {p.x, p.y, p.z, 1};
}

// The axis the direction runs least along; ties go to the later axis.
kglVector4 LeastAxis(const kglVector4& d)
{
    const double x = std::fabs(d.x), y = std::fabs(d.y), z = std::fabs(d.z);
    if (x < y && x < z)
        return {1, 0, 0, 1};
    if (x >= y && y < z)
        return {0, 1, 0, 1};
    return {0, 0, 1, 1};
}

}  // namespace

int kglCurvePlaneNormal(kglLeaf* curveLeaf, kglVector4* base, kglVector4* tip, double length, kglVector4* normal)
{
    auto* data = curveLeaf ? reinterpret_cast<kglLKLD_NurbsCurve*>(curveLeaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data || data->mshpCurves.GetCount() == 0)
        return 0;
    kglVector4 p[3];
    int found = 0;
    kglVector4 n;
    for (uint32_t i = 0; i < data->mshpCurves.GetCount() && found < 3; i++) {
        kglOffsetPoints work{int32_t(i)};
        auto* points = reinterpret_cast<const kglFastMesh<kglVector4>*>(curveLeaf->SendKernel(LK_MSG_GET_OFFSET_POINTS, &work));
        for (uint32_t k = 0; points && k < points->GetCount() && found < 3; k++) {
            const kglVector4 q = Point((*points)[k]);
            if (found == 0) {
                p[found++] = q;
                if (base)
                    *base = q;
            } else if (found == 1) {
                if (!(q.DistanceSquared(p[0]) < kRepeatedPoint))
                    p[found++] = q;
            } else {
                n = kglVec3Cross(q - p[1], p[0] - p[1]);
                if (kglVec3Dot(n, n) > kStraight)
                    p[found++] = q;
            }
        }
    }
    if (found < 2)
        return 0;
    if (found == 2)
        n = kglVec3Cross(p[1] - p[0], LeastAxis(p[1] - p[0]));
    n.Normalize();
    n.w = 1;
    if (normal)
        *normal = n;
    if (tip)
        *tip = p[0] + length * n;
    return found == 3;
}
