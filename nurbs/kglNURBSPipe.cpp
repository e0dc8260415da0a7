// The pipe: a profile placed at every control point of a path as the rows of a control net. The
// profile's frame is turned from point to point by the smallest rotation that takes one mitre
// plane into the next, and each row is stretched across its corner to fill the mitre joint.
#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/kglNURBS.h"

namespace {

constexpr double kShort = 1e-7;  // lengths (and squared lengths) too small to give a direction
constexpr double kLeastCosine = 0.01;
constexpr double kMostStretch = 100;

// The direction from point k to the first later point farther than kShort from it; false when
// there is none.
bool DirectionAhead(const kglVector4* P, uint32_t n, uint32_t k, kglVector4& T) {
    for (uint32_t i = k + 1; i < n; i++)
        if (P[i].Distance(P[k]) > kShort) {
            T = P[i] - P[k];
            return true;
        }
    return false;
}

// The factor by which a row is stretched across the turn from Tprev to T (unit vectors): one over
// the cosine of half the turn, capped for turns near a hairpin. D receives the turn direction.
double CornerStretch(const kglVector4& Tprev, const kglVector4& T, kglVector4& D) {
    D = T - Tprev;
    D.Normalize();
    double c = kglVec3Dot(D, Tprev), q = std::sqrt(std::max(0.0, 1 - c * c));
    return q > kLeastCosine ? 1 / q : kMostStretch;
}

// Scales the points by s along D about the point P, B being the mitre normal across D.
void StretchRow(kglVector4* row, uint32_t n, const kglVector4& P, const kglVector4& B,
                const kglVector4& D, double s) {
    kglMatrix44 m, back;
    m.PlaceFrame(P, B, D);
    m.Invert(back);
    m.Scale({1, s, 1, 1});
    m.PreMultiply(back);
    m.TransformPointsInPlace(row, n);
}

}  // namespace

int kglNURBS::Pipe(kglNURBS_Swung* swung) {
    if (bPrepared || !swung || !swung->pSection || !swung->pPath) return 0;
    kglNURBS& profile = *swung->pSection;
    kglNURBS& path = *swung->pPath;
    if (profile.pVKnots || path.pVKnots || profile.IsSurface() || path.IsSurface()) return 0;
    Reset();
    if (!profile.pPoints || profile.pPoints->GetCount() < 2 || !path.pPoints ||
        path.pPoints->GetCount() < 2)
        return 1;
    if (!profile.IsConsistentCurve() || !path.IsConsistentCurve()) return 0;
    const uint32_t m = profile.pPoints->GetCount(), n = path.pPoints->GetCount();
    if (!Set(nullptr, profile.pUKnots->GetItems(), profile.nUOrder, m, n, path.pUKnots->GetItems(),
             path.nUOrder))
        return 0;

    const kglVector4* P = path.pPoints->GetItems();
    const kglVector4* section = profile.pPoints->GetItems();
    kglVector4* out = pPoints->GetItems();
    kglVector4 Tprev = swung->vStartTangent;
    double Lprev = Tprev.Normalize();
    // A path without two distinct points has no direction of its own: the start tangent, or +z.
    kglVector4 T = Lprev > kShort ? Tprev : kglVector4{0, 0, 1, 1};
    for (uint32_t k = 0; k < n; k++) {
        if (k + 1 == n)
            T = swung->vEndTangent;
        else
            DirectionAhead(P, n, k, T);
        double L = T.Normalize();
        kglVector4 B = T + Tprev;
        B.Normalize();
        kglVector4 D{0, 0, 0, 1};
        double s = Lprev > kShort && L > kShort ? CornerStretch(Tprev, T, D) : 1;

        kglMatrix44 R;
        kglVector4 N = swung->vPlaneNormal, X = kglVec3Cross(N, B);
        if (kglVec3LengthSq(X) > kShort) {
            R.RotateAxis(X, std::acos(std::clamp(kglVec3Dot(B, N), -1.0, 1.0)));
            swung->vTurnAxis = X;
        } else if (kglVec3LengthSq(B + N) < 1) {
            R.RotateAxis(swung->vTurnAxis, kglPi);
        }
        R.TransformVectorsInPlace(&swung->vFrameX, 1);
        R.TransformVectorsInPlace(&swung->vFrameY, 1);

        kglMatrix44 M;
        M.PlaceFrame(P[k], swung->vFrameX, swung->vFrameY);
        M.Translate(-swung->vOrigin);
        kglVector4* row = out + size_t(k) * m;
        M.TransformPoints(section, row, m);
        for (uint32_t j = 0; j < m; j++) row[j].w = section[j].w * P[k].w;
        if (s != 1) StretchRow(row, m, P[k], B, D, s);

        Tprev = T;
        Lprev = L;
        swung->vPlaneNormal = B;
    }
    return 1;
}
