// Building the path from a curve leaf and the frame along it from the first two derivatives.
#include "tools/transform/kglPathCurve.h"

#include <cmath>

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "tools/transform/MT_AlignCurve.h"

namespace {

// Derivatives shorter than this count as none: the frame falls back to fixed axes.
constexpr double kShortDerivative = 0.5;
// A unit tangent whose z lies within this of 1 runs along +z, where the z axis cannot serve as the
// fallback normal, so the y axis does.
constexpr double kAlongZ = 0.001;

kglVector4 Vector(const double* v)
{
    return {v[0], v[1], v[2], 0};
}

}  // namespace

bool kglPath::Build(kglLeaf& leaf, double tolerance)
{
    // Fails when the kernel gives no curve description, the description does not convert, or the
    // converted curve is not valid.
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf.SendKernel(LK_MSG_GET_DESC, 0));
    if (!desc || !curve.SetFromCurveDesc(desc) || !curve.IsValid())
        return false;
    kglMatrix44 global;
    leaf.GetGlobalMatrix(&global, 0);
    curve.Transform(global);
    if (!MT_AlignCurve::ApproximateCurve(curve, tolerance, 2))
        return false;
    curve.ReparametrizeKnots(0, 1);
    length = curve.GetLength(tolerance);
    return std::isfinite(length);
}

kglPathFrame kglPath::FrameAt(double u)
{
    double p[3] = {0, 0, 0}, d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0};
    kglPathFrame f;
    // On a failed evaluation the default frame is returned: point at the origin, t along x, n
    // along z, b along -y.
    if (!curve.Evaluate(u, p, d1, d2))
        return f;
    f.point = {p[0], p[1], p[2], 1};
    kglVector4 t = Vector(d1);
    kglVector4 n = Vector(d2) * -1.0;
    kglVector4 b = kglVec3Cross(t, n);
    // The lengths Normalize returns pick the fallbacks; b was crossed from the raw derivatives.
    // Example: d1 (2,0,0), d2 0 gives curving 0, so n becomes (0,0,1), then turning 0 gives b = x
    // cross z = (0,-1,0).
    const double curving = n.Normalize();
    t.Normalize();
    const double turning = b.Normalize();
    if (curving < kShortDerivative)
        n = std::fabs(t.z - 1) < kAlongZ ? kglVector4{0, 1, 0, 0} : kglVector4{0, 0, 1, 0};
    if (turning < kShortDerivative)
        b = kglVec3Cross(t, n);
    f.t = t;
    f.n = n;
    f.b = b;
    return f;
}

double kglPath::Nearest(const kglVector4& point, double tolerance)
{
    double u = 0, distance = 0;
    return curve.FindClosestPoint(point, nullptr, 0, tolerance, &u, &distance) ? u : 0;
}
