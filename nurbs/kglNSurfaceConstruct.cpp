// kglNSurface surfaces by construction: surfaces of rotation and lofts are built by the in-house
// kglNURBS and copied into the numerics record, whose knots are then cleaned.
#include <vector>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSLoft.h"

namespace {

constexpr double kRemovalTolerance = 1e-9;
constexpr double kSnapStep = 1e-7;
constexpr int kApproximateAcross = 32;

// The constructed record into the surface, not periodic, its redundant knots removed.
int TakeConstruction(kglNSurface& surface, kglNURBS& built) {
    if (!surface.SetFromArrays(built.GetPoints(), built.GetUKnots(), built.GetUOrder(),
                               built.GetNumV(), built.pVKnots, built.GetVOrder(), 0, 0))
        return 0;
    surface.RemoveKnots(kRemovalTolerance, kSnapStep);
    return 1;
}

// The approximating loft through the valid curves among those given.
int LoftThrough(kglNSurface& surface, const std::vector<kglNCurve*>& curves) {
    kglNURBSArray sections = kglNewNURBSArray(uint32_t(curves.size()));
    if (!sections) return 0;
    uint32_t n = 0;
    for (kglNCurve* c : curves)
        if (c && c->IsValid() && c->ToNURBS(&sections[n])) n++;
    kglNURBS built;
    if (!built.Loft(sections.get(), n, kApproximateAcross)) return 0;
    return TakeConstruction(surface, built);
}

}  // namespace

int kglNSurface::SetSpin(kglVector4* axisStart, kglVector4* axisEnd,
                         kglLKLD_NurbsCurveDesc* profile, double startAngle, double endAngle,
                         uint32_t segments, int periodic) {
    if (!profile) return 0;
    kglNURBS described, curve, built;
    described.SetFromCurveDesc(profile, 1);
    if (!curve.Copy(described)) return 0;
    // The description marks a missing weight or z; the turn multiplies weights, so it is given
    // the values the marks stand for.
    if (curve.GetPoints())
        for (kglVector4& p : *curve.GetPoints()) {
            if (p.w == gwNLib::NL_W0) p.w = 1;
            if (p.z == gwNLib::NL_Z0) p.z = 0;
        }
    if (!built.Spin(axisStart, axisEnd, &curve, startAngle, endAngle, segments, periodic)) return 0;
    return TakeConstruction(*this, built);
}

int kglNSurface::Loft(kglNCurve** curves, uint32_t count) {
    if (!curves) return 0;
    return LoftThrough(*this, std::vector<kglNCurve*>(curves, curves + count));
}

int kglNSurface::LoftFromArray(kglNCurve* curves, uint32_t count) {
    if (!curves) return 0;
    std::vector<kglNCurve*> list;
    for (uint32_t i = 0; i < count; i++) list.push_back(&curves[i]);
    return LoftThrough(*this, list);
}
