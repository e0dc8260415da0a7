// kglNCurve circles and arcs, built by the in-house record and stored back as open curves.
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"

namespace {

// The built record's points, knots and order, not periodic; 0 when the build failed, with the
// curve untouched.
int StoreBuilt(kglNCurve& curve, kglNURBS& built, int builtOk) {
    if (!builtOk) return 0;
    return curve.SetFromArrays(built.GetPoints(), built.GetUKnots(), built.GetUOrder(), 0);
}

}  // namespace

int kglNCurve::SetArc(double start, double end, double radius, uint32_t count, int closed) {
    kglNURBS built;
    return StoreBuilt(*this, built, built.SetArc(start, end, radius, count, closed));
}

int kglNCurve::SetCircle(kglVector4 centre, double radius) {
    kglNURBS built;
    return StoreBuilt(*this, built, built.SetCircle(centre, radius));
}

int kglNCurve::SetArcEx(double start, double end, double xRadius, double yRadius, uint32_t count) {
    kglNURBS built;
    return StoreBuilt(*this, built, built.SetArcEx(start, end, xRadius, yRadius, count, 0));
}
