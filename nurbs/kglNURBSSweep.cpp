// The sweep: profiles moved along a sampled path, one section per sample blended from the two
// profiles about it, the sections lofted. In frame mode the sections are read off cross curves
// through the profiles and placed by a rotation-minimising frame; in transport mode each profile
// is carried from sample to sample by the smallest rotation onto the new tangent.
#include "nurbs/kglNURBSSweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kglMatrix44.h"
#include "core/kglMem.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSLoft.h"

namespace {

constexpr double kShortTurn = 1e-7;  // squared lengths of directions too short to turn about
const kglVector4 kZ{0, 0, 1, 1};

// The right-handed rotation that turns the unit direction from into to, pre-multiplied into m
// when they are not parallel; false when they are.
bool TurnInto(kglMatrix44& m, const kglVector4& from, const kglVector4& to,
              kglVector4* axis = nullptr) {
    kglVector4 a = kglVec3Cross(from, to);
    if (kglVec3LengthSq(a) <= kShortTurn) return false;
    m.RotateAxis(a, std::acos(std::clamp(kglVec3Dot(from, to), -1.0, 1.0)));
    if (axis) *axis = a;
    return true;
}

// A direction across the unit direction d: d crossed with the axis it leans on least.
kglVector4 Across(const kglVector4& d) {
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    const kglVector4 e = ax <= ay && ax <= az ? kglVector4{1, 0, 0, 1}
                         : ay <= az           ? kglVector4{0, 1, 0, 1}
                                              : kZ;
    return kglUnitVector(kglVec3Cross(d, e));
}

// The path's points and parameters (remapped onto [0, 1]) at its curve steps.
struct Samples {
    std::vector<kglVector4> S;
    std::vector<double> t;
    std::vector<kglVector4> T;  // unit tangents
};

bool SamplePath(kglNURBS& path, bool closed, Samples& out) {
    path.Prepare();
    if (!path.bPrepared) return false;
    double t = path.dU0;
    kglVector4 p{0, 0, 0, 1};
    for (uint32_t i = 0; i < path.nCurveSteps; i++, t += path.dUStep)
        if (path.EvaluateCurvePoint(t, &p)) {
            out.S.push_back(p);
            out.t.push_back(t);
        }
    if (path.EvaluateCurvePoint(path.dU1, &p)) {
        out.S.push_back(p);
        out.t.push_back(path.dU1);
    }
    path.Unprepare();
    kglRemapValues(out.t.data(), int(out.t.size()), 0, 1);
    if (closed && !out.S.empty()) {
        out.S.pop_back();
        out.t.pop_back();
    }
    return true;
}

// Tangents: the path's first control edge at the start, its last control edge at the end, the
// central differences of the samples between.
void SampleTangents(const kglNURBS& path, const kglVector4& X0, Samples& s) {
    const size_t ns = s.S.size();
    const kglVector4* Q = path.pPoints->GetItems();
    const uint32_t n = path.pPoints->GetCount();
    s.T.resize(ns);
    for (size_t i = 0; i < ns; i++)
        s.T[i] = i == 0        ? X0
                 : i + 1 == ns ? kglUnitVector(Q[n - 1] - Q[n - 2])
                               : kglUnitVector(s.S[i + 1] - s.S[i - 1]);
}

// The plane normal of a profile from its first corner that turns, facing along X0.
kglVector4 ProfileNormal(const kglNURBS& profile, const kglVector4& X0) {
    kglVector4 N = X0;
    const kglVector4* P = profile.pPoints->GetItems();
    for (uint32_t j = 0; j + 2 < profile.pPoints->GetCount(); j++) {
        kglVector4 C = kglVec3Cross(P[j + 2] - P[j + 1], P[j + 1] - P[j]);
        if (kglVec3LengthSq(C) > kShortTurn) {
            N = kglUnitVector(C);
            break;
        }
    }
    return kglVec3Dot(N, X0) < 0 ? -N : N;
}

// The two profiles about path parameter t and the blend weight between them.
struct Blend {
    uint32_t i0, i;
    double w;
};

Blend BlendAt(const double* positions, uint32_t b, double t, bool frameMode) {
    uint32_t i = 0;
    while (i < b && !(t < positions[i])) i++;
    if (i == b) i = b - 1;
    uint32_t i0 = i > 0 ? i - 1 : 0;
    if (i0 == i) return {i0, i, 0};
    double span = positions[i] - positions[i0];
    // Profiles at one position: frame mode takes the earlier, transport the later.
    if (std::fabs(span) <= 1e-14) return {i0, i, frameMode ? 0.0 : 1.0};
    return {i0, i, std::clamp((t - positions[i0]) / span, 0.0, 1.0)};
}

// A section with the first profile's knots and order and the given points (weights 1).
int SetSection(kglNURBS& section, const kglNURBS& profile, const std::vector<kglVector4>& points) {
    return section.Set(points.data(), profile.pUKnots->GetItems(), profile.nUOrder,
                       uint32_t(points.size()), 1, nullptr, 0);
}

int FrameSections(kglNURBS* profiles, const double* positions, const kglVector4* origins,
                  uint32_t b, const Samples& s, const std::vector<kglVector4>& normals,
                  const kglVector4& X0, int flags, kglNURBS* sections) {
    const uint32_t m = profiles[0].pPoints->GetCount();
    std::vector<kglMatrix44> canonical(b);
    for (uint32_t k = 0; k < b; k++) {
        kglMatrix44& M = canonical[k];
        TurnInto(M, X0, kZ);
        TurnInto(M, normals[k], X0);
        M.Translate(-origins[k]);
    }
    kglNURBSArray cross = kglNewNURBSArray(m);
    if (!cross) return 0;
    std::vector<kglVector4> points(b);
    for (uint32_t j = 0; j < m; j++) {
        for (uint32_t k = 0; k < b; k++) {
            points[k] = (*profiles[k].pPoints)[j];
            canonical[k].TransformPointsInPlace(&points[k], 1);
        }
        // A fit that fails leaves its curve as it stands; the section points read from it then
        // stay at the origin.
        if (flags & 1)
            cross[j].InterpolateClosed(points.data(), b);
        else if (flags & 12)
            cross[j].ApproximatePoints(points.data(), b, 0, flags & 4 ? 0 : 1);
        else
            cross[j].InterpolatePoints(points.data(), b, 0);
        cross[j].ReparametrizeKnots(0, b - 1);
        cross[j].Prepare();
    }

    kglSweepFrame frame;
    frame.origin = s.S[0];
    frame.T = s.T[0];
    kglMatrix44 up;
    TurnInto(up, kZ, frame.T);  // the inverse of turning the tangent onto +z
    frame.U = {1, 0, 0, 1};
    up.TransformVectorsInPlace(&frame.U, 1);
    frame.V = kglUnitVector(kglVec3Cross(frame.T, frame.U));
    frame.U = kglUnitVector(kglVec3Cross(frame.V, frame.T));

    int ok = 1;
    std::vector<kglVector4> section(m);
    for (size_t i = 0; i < s.S.size() && ok; i++) {
        if (i > 0) kglSweepNextFrame(&frame, &s.S[i], &s.T[i], &frame);
        kglMatrix44 F;
        F.PlaceFrame(frame.origin, frame.U, frame.V);
        Blend bl = BlendAt(positions, b, s.t[i], true);
        double u = bl.i0 * (1 - bl.w) + bl.i * bl.w;
        for (uint32_t j = 0; j < m; j++) {
            kglVector4 p{0, 0, 0, 1};
            cross[j].EvaluateCurvePoint(u, &p);
            section[j] = {p.x, p.y, 0, 1};
        }
        F.TransformPointsInPlace(section.data(), m);
        ok = SetSection(sections[i], profiles[0], section);
    }
    for (uint32_t j = 0; j < m; j++) cross[j].Unprepare();
    return ok;
}

int TransportSections(kglNURBS* profiles, const double* positions, const kglVector4* origins,
                      uint32_t b, const Samples& s, const std::vector<kglVector4>& normals,
                      kglNURBS* sections) {
    const uint32_t m = profiles[0].pPoints->GetCount();
    std::vector<kglVector4> position(origins, origins + b), direction(normals);
    kglVector4 lastAxis{0, 0, 0, 1};
    bool turned = false;
    std::vector<kglVector4> A(m), B(m);
    for (size_t i = 0; i < s.S.size(); i++) {
        const kglVector4& T = s.T[i];
        for (uint32_t k = 0; k < b; k++) {
            kglMatrix44 M;
            M.Translate(s.S[i]);
            if (TurnInto(M, direction[k], T, &lastAxis)) {
                turned = true;
            } else if (kglVec3LengthSq(T + direction[k]) < 1) {
                // Before any turn there is no last axis: the flip turns about one across.
                M.RotateAxis(turned ? lastAxis : Across(direction[k]), kglPi);
            }
            M.Translate(-position[k]);
            M.TransformPointsInPlace(profiles[k].pPoints->GetItems(), m);
            direction[k] = T;
        }
        Blend bl = BlendAt(positions, b, s.t[i], false);
        const kglVector4 *PA = profiles[bl.i0].pPoints->GetItems(),
                         *PB = profiles[bl.i].pPoints->GetItems();
        for (uint32_t j = 0; j < m; j++) {
            A[j] = {PA[j].x, PA[j].y, PA[j].z, 1};
            B[j] = {PB[j].x, PB[j].y, PB[j].z, 1};
            if (bl.i0 < bl.i) A[j] = (1 - bl.w) * A[j] + bl.w * B[j];
        }
        if (!SetSection(sections[i], profiles[0], A)) return 0;
        std::fill(position.begin(), position.end(), s.S[i]);
    }
    return 1;
}

}  // namespace

int kglSweepNextFrame(const kglSweepFrame* previous, const kglVector4* point,
                      const kglVector4* tangent, kglSweepFrame* next) {
    const kglVector4 T = *tangent;
    kglVector4 U = previous->U - kglVec3Dot(previous->U, T) * T;
    if (kglLength3(U) >= 1e-6)
        U.Normalize();
    else
        U = previous->U;
    next->origin = *point;
    next->T = T;
    next->U = U;
    next->V = kglUnitVector(kglVec3Cross(T, U));
    return 1;
}

int kglNURBS::Sweep(kglNURBS* profiles, const double* positions, const kglVector4* origins,
                    uint32_t b, kglNURBS* path, kglNURBS** sectionsOut, uint32_t* sectionCount,
                    int flags, kglNURBS* extra) {
    if (bPrepared) return 0;
    Reset();
    if (!path || path->nUOrder < 3 || path->IsSurface() || !path->pPoints ||
        path->pPoints->GetCount() < 2 || !profiles || b == 0 || !positions || !origins)
        return 0;
    const kglNURBS& first = profiles[0];
    if (!first.pPoints || first.pPoints->GetCount() < 2) return 1;
    const uint32_t m = first.pPoints->GetCount();
    for (uint32_t k = 0; k < b; k++) {
        const kglNURBS& p = profiles[k];
        if (p.IsSurface() || !p.pPoints || p.pPoints->GetCount() != m ||
            p.nUOrder != first.nUOrder || !p.pUKnots || p.pUKnots->GetCount() != m + first.nUOrder)
            return 0;
    }

    Samples s;
    if (!SamplePath(*path, flags & 1, s)) return 0;
    if (extra)
        for (uint32_t k = 0; k < b; k++) extra[k].Reset();
    const uint32_t ns = uint32_t(s.S.size());
    kglNURBSArray sections = kglNewNURBSArray(ns);
    if (!sections) return 0;
    const kglVector4* Q = path->pPoints->GetItems();
    const kglVector4 X0 = kglUnitVector(Q[1] - Q[0]);
    std::vector<kglVector4> normals(b);
    for (uint32_t k = 0; k < b; k++) normals[k] = ProfileNormal(profiles[k], X0);
    SampleTangents(*path, X0, s);

    int made =
        flags & 2
            ? FrameSections(profiles, positions, origins, b, s, normals, X0, flags, sections.get())
            : TransportSections(profiles, positions, origins, b, s, normals, sections.get());
    if (!made) return 0;

    int loft = flags & 1 ? 3 : 1 | (flags & 48 ? 8 : 0) | (flags & 32 ? 4 : 0);
    Loft(sections.get(), ns, loft);
    if (sectionCount) *sectionCount = ns;
    if (sectionsOut) *sectionsOut = sections.release();
    return 1;
}
