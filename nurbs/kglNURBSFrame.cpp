// Difference-quotient queries of a prepared kglNURBS: the moving frame of a curve, the unit
// normal of a surface, the length of a curve as a polyline and the 3D direction of a
// parameter-space curve lying on a surface. Parameter offsets are 0.001 throughout.
#include <cmath>

#include "nurbs/kglNURBS.h"

namespace {

constexpr double kOffset = 0.001;
constexpr double kDegenerate = 1e-7;  // squared length of a direction too short to use

}  // namespace

int kglNURBS::EvaluateFrame(double t, kglVector4* point, kglVector4* tangent, kglVector4* normal,
                            kglVector4* binormal) {
    // The prepared domain, step and arrays of a curve are read below.
    if (!bPrepared || IsSurface() || pPoints->GetCount() < 2) return 0;
    // A parameter that is no number has no frame (and would never widen the plane below).
    if (!std::isfinite(t)) return 0;
    const kglVector4* P = pPoints->GetItems();
    const uint32_t N = pPoints->GetCount();
    const double s = nCurveSteps;
    double lo = std::floor(s * t) / s, hi = std::ceil(s * t) / s, t0 = 0, t1 = 0;
    GetUDomain(&t0, &t1);
    uint32_t hint = nUOrder - 1;
    auto C = [&](double x) {
        kglVector4 c{0, 0, 0, 1};
        EvaluateCurve(&hint, x, &c);
        return c;
    };

    kglVector4 E1, E2;
    if (t + kOffset > t1) {
        E1 = C(t - kOffset);
        E2 = C(t);
    } else {
        E1 = C(t);
        E2 = C(t + kOffset);
    }
    const kglVector4 at = t + kOffset > t1 ? E2 : E1;
    kglVector4 T = E2 - E1;

    // Near an end the curve's direction beyond the point comes from the end leg of the polygon.
    kglVector4 back{0, 0, 0, 1}, ahead{0, 0, 0, 1};
    const bool backFixed = t0 + kOffset > t, aheadFixed = t1 - kOffset < t;
    if (backFixed) back = P[0] - P[1];
    if (aheadFixed) ahead = P[N - 1] - P[N - 2];

    // The osculating plane from neighbouring grid points, widened step by step until the curve
    // turns within it.
    kglVector4 B;
    bool plane = false;
    for (;;) {
        lo = std::fmax(lo, t0);
        hi = std::fmin(hi, t1);
        if (!backFixed) {
            kglVector4 c{0, 0, 0, 1};
            EvaluateCurvePoint(lo, &c);
            back = c - at;
        }
        if (!aheadFixed) ahead = C(hi) - at;
        B = kglVec3Cross(ahead, back);
        if (kglVec3LengthSq(B) > kDegenerate) {
            plane = true;
            break;
        }
        if (backFixed && aheadFixed) break;
        lo -= dUStep;
        hi += dUStep;
        // A step that does not widen the search ends it at the domain ends.
        if (dUStep > 0 && (lo >= t0 || hi <= t1)) continue;
        if (!backFixed) {
            kglVector4 c{0, 0, 0, 1};
            EvaluateCurvePoint(t0, &c);
            back = c - at;
        }
        if (!aheadFixed) ahead = C(t1) - at;
        B = kglVec3Cross(ahead, back);
        plane = kglVec3LengthSq(B) > kDegenerate;
        break;
    }

    kglVector4 n;
    if (plane) {
        n = kglVec3Cross(B, T);
    } else {  // straight or degenerate: any plane through the tangent, z up when it can be
        n = {0, 0, 1, 1};
        B = kglVec3Cross(T, n);
        if (kglVec3LengthSq(B) < kDegenerate) {
            n = {1, 0, 0, 1};
            B = kglVec3Cross(T, n);
        }
        n = kglVec3Cross(B, T);
    }
    T.Normalize();
    n.Normalize();
    B.Normalize();
    if (point) *point = {at.x, at.y, at.z, 1};
    if (tangent) *tangent = T;
    if (normal) *normal = n;
    if (binormal) *binormal = B;
    return 1;
}

int kglNURBS::EvaluateNormal(double u, double v, kglVector4* normal) {
    *normal = {0, 0, 0, 1};
    if (!bPrepared || !IsSurface() || !pUKnots || !pVKnots || !pPoints) return 0;
    const double* UK = pUKnots->GetItems();
    const double* VK = pVKnots->GetItems();
    const double uLast = UK[pUKnots->GetCount() - 1], vLast = VK[pVKnots->GetCount() - 1];
    double du = (uLast - UK[0]) * kOffset, dv = (vLast - VK[0]) * kOffset, sign = 1;
    // At the far end the offsets turn back; the sign keeps the normal's direction.
    if (u + du > uLast) du = -du, sign = -sign;
    if (v + dv > vLast) dv = -dv, sign = -sign;
    // Fresh span hints for each point: a turned-back offset may fall into an earlier span.
    kglVector4 S0{0, 0, 0, 1}, Su{0, 0, 0, 1}, Sv{0, 0, 0, 1};
    EvaluateSurfacePoint(u, v, &S0);
    EvaluateSurfacePoint(u + du, v, &Su);
    EvaluateSurfacePoint(u, v + dv, &Sv);
    kglVector4 n = kglVec3Cross(Sv - S0, Su - S0);
    n.Normalize();
    *normal = n * sign;
    return kglVec3LengthSq(n) >= 0.5;
}

double kglNURBS::GetPolylineLength() {
    if (!bPrepared || IsSurface() || pPoints->GetCount() < 2 || pPoints->GetCount() < nUOrder) return 0;
    uint32_t hint = nUOrder - 1;
    kglVector4 p{0, 0, 0, 1}, q{0, 0, 0, 1};
    EvaluateCurve(&hint, dU0, &p);
    double length = 0;
    if (dUStep > 0) {
        for (double t = dU0 + dUStep; t < dU1; t += dUStep) {
            EvaluateCurve(&hint, t, &q);
            length += p.Distance(q);
            p = q;
        }
    }
    EvaluateCurve(&hint, dU1, &q);
    return length + p.Distance(q);
}

int kglNURBS::CurveOnSurfaceTangent(kglNURBS& curve, double t, kglVector4* direction) {
    if (!IsSurface() || curve.IsSurface() || &curve == this) return 0;
    double t0 = 0, t1 = 0;
    curve.GetUDomain(&t0, &t1);
    const bool curveWasPrepared = curve.bPrepared;
    if (!curveWasPrepared) curve.Prepare();
    if (!curve.bPrepared) return 0;
    uint32_t hint = curve.nUOrder - 1;
    kglVector4 E1{0, 0, 0, 1}, E2{0, 0, 0, 1};
    if (t + kOffset > t1) {
        curve.EvaluateCurve(&hint, t - kOffset, &E1);
        curve.EvaluateCurve(&hint, t, &E2);
    } else {
        curve.EvaluateCurve(&hint, t, &E1);
        curve.EvaluateCurve(&hint, t + kOffset, &E2);
    }
    if (!curveWasPrepared) curve.Unprepare();

    const bool surfaceWasPrepared = bPrepared;
    if (!surfaceWasPrepared) Prepare();
    if (!bPrepared) return 0;
    kglVector4 F1{0, 0, 0, 1}, F2{0, 0, 0, 1};
    EvaluateSurfacePoint(E1.x, E1.y, &F1);
    EvaluateSurfacePoint(E2.x, E2.y, &F2);
    if (!surfaceWasPrepared) Unprepare();
    kglVector4 d = F2 - F1;
    d.Normalize();
    if (direction) *direction = d;
    return 1;
}
