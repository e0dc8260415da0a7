// The birail: a profile swept along two rails, each copy placed with its chord from rail 1 to
// rail 2, turned so that its plane follows the rails' common direction and scaled by the rail
// distance; the copies are lofted, or for two polylines used as the rows of the net.
#include "nurbs/kglNURBSBirail.h"

#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "kits/gs/IwCurve.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "nurbs/kglNURBSLoft.h"

namespace {

constexpr double kShortSquared = 1e-7;  // squared lengths too small to give a direction
constexpr uint32_t kChordSearchSteps = 100;

// Prepares a curve for the scope, unpreparing it after only when it was not prepared before.
class PreparedScope {
public:
    explicit PreparedScope(kglNURBS& n) : curve(n), mine(!n.bPrepared) { n.Prepare(); }
    ~PreparedScope() {
        if (mine) curve.Unprepare();
    }
    PreparedScope(const PreparedScope&) = delete;
    PreparedScope& operator=(const PreparedScope&) = delete;
    bool Ready() const { return curve.bPrepared; }

private:
    kglNURBS& curve;
    bool mine;
};

// The rail's kit tessellation over its interval reparametrised to [0, 1].
bool KitParameters(kglNURBS& rail, IwExtent1d& interval, IwTA<double>& params) {
    IwBSplineCurve* raw = nullptr;
    if (!kglNurbsToIwCurve(&rail, &raw)) return false;
    kglIwObjectPtr<IwBSplineCurve> curve(raw);
    if (!curve) return false;
    interval = curve->GetNaturalInterval();
    const IwExtent1d unit(0, 1);
    return curve->EditParameterization(unit) == IW_SUCCESS &&
           curve->Tessellate(unit, *rail.pKitChordTolerance, 0.0, 1, &params, nullptr) ==
               IW_SUCCESS;
}

// Two rising lists as one, a value in both taken once.
std::vector<double> MergeRising(const IwTA<double>& a, const IwTA<double>& b) {
    std::vector<double> out;
    ULONG i = 0, j = 0;
    while (i < a.GetSize() || j < b.GetSize()) {
        double v = j == b.GetSize() || (i < a.GetSize() && a[i] < b[j]) ? a[i] : b[j];
        if (i < a.GetSize() && a[i] == v) i++;
        if (j < b.GetSize() && b[j] == v) j++;
        out.push_back(v);
    }
    return out;
}

bool KitSamples(kglNURBS& rail1, kglNURBS& rail2, std::vector<kglVector4>& L1,
                std::vector<kglVector4>& L2) {
    IwExtent1d e1, e2;
    IwTA<double> p1, p2;
    if (!KitParameters(rail1, e1, p1) || !KitParameters(rail2, e2, p2)) return false;
    PreparedScope s1(rail1), s2(rail2);
    for (double t : MergeRising(p1, p2)) {
        kglVector4 a{0, 0, 0, 1}, b{0, 0, 0, 1};
        if (!rail1.EvaluateCurvePoint(e1.Evaluate(t), &a) ||
            !rail2.EvaluateCurvePoint(e2.Evaluate(t), &b))
            return false;
        L1.push_back(a);
        L2.push_back(b);
    }
    return true;
}

// steps + 1 points from the start of the domain in prepared steps and at its end; points that
// fail to evaluate are left out.
void UniformSamples(kglNURBS& rail, uint32_t steps, std::vector<kglVector4>& L) {
    PreparedScope scope(rail);
    if (!scope.Ready()) return;
    kglVector4 p{0, 0, 0, 1};
    double t = rail.dU0;
    for (uint32_t i = 0; i < steps; i++, t += rail.dUStep)
        if (rail.EvaluateCurvePoint(t, &p)) L.push_back(p);
    if (rail.EvaluateCurvePoint(rail.dU1, &p)) L.push_back(p);
}

// The unit tangent of a rail at the start of its domain.
kglVector4 StartTangent(kglNURBS& rail) {
    PreparedScope scope(rail);
    kglVector4 T{0, 0, 0, 1};
    if (scope.Ready()) rail.EvaluateFrame(rail.dU0, nullptr, &T, nullptr, nullptr);
    return kglUnitVector(T);
}

// Rails that meet: rail 1's point moves off rail 2's by 1e-6 along the last chord direction seen.
bool SeparateTouchingRails(std::vector<kglVector4>& L1, const std::vector<kglVector4>& L2) {
    size_t first = 0;
    while (first < L1.size() && kglVec3LengthSq(L2[first] - L1[first]) <= kShortSquared) first++;
    if (first == L1.size()) return false;
    kglVector4 c = 1e-6 * kglUnitVector(L2[first] - L1[first]);
    for (size_t k = 0; k < L1.size(); k++) {
        if (kglVec3LengthSq(L2[k] - L1[k]) < kShortSquared)
            L1[k] = L2[k] + c;
        else
            c = 1e-6 * kglUnitVector(L2[k] - L1[k]);
    }
    return true;
}

// The rails' common direction at the start, from their tangents T1 and T2, or from the first
// samples where the two agree well enough.
kglVector4 StartDirection(kglNURBS& rail1, kglNURBS& rail2, const std::vector<kglVector4>& L1,
                          const std::vector<kglVector4>& L2, kglVector4& T1, kglVector4& T2) {
    T1 = StartTangent(rail1);
    T2 = StartTangent(rail2);
    kglVector4 S = kglUnitVector(T1 + T2);
    for (size_t k = 1; kglVec3LengthSq(S) < 0.9 && k + 1 < L1.size(); k++) {
        T1 = kglUnitVector(L1[k + 1] - L1[k - 1]);
        T2 = kglUnitVector(L2[k + 1] - L2[k - 1]);
        S = kglUnitVector(T1 + T2);
    }
    return S;
}

// Two polylines of equal point counts: their control points pair up directly.
bool PolylineRails(const kglNURBS& rail1, const kglNURBS& rail2) {
    return rail1.nUOrder == 2 && rail2.nUOrder == 2 && rail1.pPoints && rail2.pPoints &&
           rail1.pPoints->GetCount() == rail2.pPoints->GetCount();
}

// The normal of the plane the profile's points span, facing along S; S itself when they span
// none.
kglVector4 ProfileNormal(const kglNURBS& profile, const kglVector4& S) {
    const kglVector4* P = profile.pPoints->GetItems();
    const uint32_t n = profile.pPoints->GetCount();
    uint32_t i = 1;
    while (i < n && kglVec3LengthSq(P[i] - P[0]) <= kShortSquared) i++;
    for (uint32_t j = i + 1; j < n; j++) {
        kglVector4 C = kglVec3Cross(P[j] - P[0], P[i] - P[0]);
        if (kglVec3LengthSq(C) > kShortSquared) {
            C = kglUnitVector(C);
            return kglVec3Dot(C, S) < 0 ? -C : C;
        }
    }
    return S;
}

// The farthest pair of points of the profile (closed first when asked), one of the first copy's
// prepared steps against a hundred of the second; A and B change only for a farther pair.
void FarthestPair(const kglNURBS& profile, bool closed, kglVector4& A, kglVector4& B) {
    kglNURBS first, second;
    if (!first.Copy(profile)) return;
    if (closed) first.MakePeriodic(0);
    if (!second.Copy(first)) return;
    first.SetCurveSteps(kChordSearchSteps);
    second.SetCurveSteps(kChordSearchSteps);
    PreparedScope s1(first), s2(second);
    if (!s1.Ready() || !s2.Ready()) return;
    std::vector<kglVector4> others(kChordSearchSteps);
    for (uint32_t i = 0; i < kChordSearchSteps; i++)
        second.EvaluateCurvePoint(second.dU0 + i * second.dUStep, &others[i]);
    double best = kglVec3LengthSq(B - A);
    kglVector4 p{0, 0, 0, 1};
    for (double t = first.dU0; t < first.dU1 && first.dUStep > 0; t += first.dUStep) {
        if (!first.EvaluateCurvePoint(t, &p)) continue;
        for (const kglVector4& q : others)
            if (kglVec3LengthSq(q - p) > best) {
                best = kglVec3LengthSq(q - p);
                A = p;
                B = q;
            }
    }
}

// The direction across the chord within the profile plane, with fallbacks for chords along the
// normal and along the rails' direction.
kglVector4 UpDirection(const kglVector4& chord, const kglVector4& Np, const kglVector4& S) {
    kglVector4 V = kglVec3Cross(chord, Np);
    if (kglVec3LengthSq(V) < kShortSquared) V = S;
    if (kglVec3LengthSq(kglVec3Cross(V, chord)) < kShortSquared) V = {0, 1, 0, 1};
    if (kglVec3LengthSq(kglVec3Cross(V, chord)) < kShortSquared) V = {0, 0, 1, 1};
    return V;
}

}  // namespace

int kglSampleRails(kglNURBS& rail1, kglNURBS& rail2, uint32_t steps, int closed,
                   std::vector<kglVector4>& L1, std::vector<kglVector4>& L2) {
    L1.clear();
    L2.clear();
    if (!rail1.pPoints || !rail2.pPoints) return 0;
    if (PolylineRails(rail1, rail2)) {
        L1.assign(rail1.pPoints->begin(), rail1.pPoints->end());
        L2.assign(rail2.pPoints->begin(), rail2.pPoints->end());
        return 1;
    }
    if (rail1.pKitChordTolerance && rail2.pKitChordTolerance) {
        if (!KitSamples(rail1, rail2, L1, L2)) return 0;
    } else {
        UniformSamples(rail1, steps, L1);
        UniformSamples(rail2, steps, L2);
        // A point that failed on one rail leaves the lists unequal: the pairs run as far as both.
        const size_t n = std::min(L1.size(), L2.size());
        L1.resize(n);
        L2.resize(n);
    }
    if (closed && !L1.empty()) {
        L1.pop_back();
        L2.pop_back();
    }
    return 1;
}

int kglNURBS::Birail(kglNURBS* profile, kglNURBS* rail1, kglNURBS* rail2, uint32_t steps, int flags,
                     kglVector4* startPoint, kglVector4* endPoint) {
    if (bPrepared) return 0;
    Reset();
    if (!profile || !rail1 || !rail2) return 0;
    for (kglNURBS* c : {profile, rail1, rail2})
        if (c->pVKnots || c->IsSurface()) return 0;
    for (kglNURBS* c : {profile, rail1, rail2})
        if (!c->pPoints || !c->pUKnots || c->pPoints->GetCount() < 2) return 1;

    kglNURBS work;
    if (!work.Copy(*profile)) return 0;
    if (work.IsRational() && !work.Rebuild(4 * work.pPoints->GetCount() - 3)) return 0;
    rail1->SetCurveSteps(steps);
    rail2->SetCurveSteps(steps);

    std::vector<kglVector4> L1, L2;
    if (!kglSampleRails(*rail1, *rail2, steps, flags & 1, L1, L2)) return 0;
    const uint32_t n = uint32_t(L1.size());
    kglNURBSArray sections = kglNewNURBSArray(n);
    if (!sections || !SeparateTouchingRails(L1, L2)) return 0;

    kglVector4 T1, T2;
    kglVector4 S = StartDirection(*rail1, *rail2, L1, L2, T1, T2);
    kglVector4 D = L2[0] - L1[0], U = kglVec3Cross(D, S);
    S = kglUnitVector(kglVec3Cross(U, D));
    const kglVector4 Np = ProfileNormal(work, S);

    const kglVector4* P = work.pPoints->GetItems();
    const uint32_t m = work.pPoints->GetCount();
    const bool given = startPoint && endPoint;
    kglVector4 A = given ? *startPoint : P[0], B = given ? *endPoint : P[m - 1];
    if (kglVec3LengthSq(B - A) < kShortSquared || ((flags & 1) && !given))
        FarthestPair(work, flags & 1, A, B);
    const kglVector4 V = UpDirection(B - A, Np, S);

    // The profile in its own frame: A at the origin, B on +x, the up direction in the xy plane.
    kglMatrix44 frame, toProfile;
    frame.PlaceFrame(A, B - A, V);
    frame.Invert(toProfile);
    toProfile.TransformPointsInPlace(work.pPoints->GetItems(), m);
    const double r = 1 / kglLength3(B - A);

    for (uint32_t k = 0; k < n; k++) {
        if (k > 0) {
            if (k + 1 < n) {
                if (kglVec3LengthSq(L1[k + 1] - L1[k - 1]) > kShortSquared)
                    T1 = kglUnitVector(L1[k + 1] - L1[k - 1]);
                if (kglVec3LengthSq(L2[k + 1] - L2[k - 1]) > kShortSquared)
                    T2 = kglUnitVector(L2[k + 1] - L2[k - 1]);
            } else {
                const kglVector4 *R1 = rail1->pPoints->GetItems(), *R2 = rail2->pPoints->GetItems();
                const uint32_t n1 = rail1->pPoints->GetCount(), n2 = rail2->pPoints->GetCount();
                if (kglVec3LengthSq(R1[n1 - 1] - R1[n1 - 2]) > kShortSquared)
                    T1 = kglUnitVector(R1[n1 - 1] - R1[n1 - 2]);
                if (kglVec3LengthSq(R2[n2 - 1] - R2[n2 - 2]) > kShortSquared)
                    T2 = kglUnitVector(R2[n2 - 1] - R2[n2 - 2]);
            }
            if (kglLength3(T1 + T2) > kShortSquared) S = T1 + T2;
            if (kglVec3LengthSq(L2[k] - L1[k]) > kShortSquared) D = L2[k] - L1[k];
            if (kglVec3LengthSq(kglVec3Cross(D, S)) > kShortSquared) U = kglVec3Cross(D, S);
        }
        const double s = kglLength3(L2[k] - L1[k]) * r;
        kglMatrix44 place;
        place.PlaceFrame(L1[k], D, U);
        place.Scale({s, flags & 2 ? 1.0 : s, s, 1});
        if (!sections[k].Copy(work)) return 0;
        place.TransformPointsInPlace(sections[k].pPoints->GetItems(), m);
    }

    if (PolylineRails(*rail1, *rail2)) {
        if (rail1->pUKnots->GetCount() != n + 2 ||
            !Set(nullptr, work.pUKnots->GetItems(), work.nUOrder, m, n, rail1->pUKnots->GetItems(),
                 2))
            return 0;
        for (uint32_t k = 0; k < n; k++)
            std::copy_n(sections[k].pPoints->GetItems(), m, pPoints->GetItems() + size_t(k) * m);
        return 1;
    }
    Loft(sections.get(), n, flags & 1 ? 3 : 1 | (flags & 8 ? 4 : 0) | (flags & 4 ? 8 : 0));
    return 1;
}
