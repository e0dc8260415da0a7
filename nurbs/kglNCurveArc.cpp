// kglNCurve circles, arcs and joins, built by the in-house record and stored back as open
// curves.
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"

#include <utility>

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

void kglNCurve::Swap(kglNCurve& other) {
    std::swap(ctx, other.ctx);
    std::swap(pol, other.pol);
    std::swap(knt, other.knt);
    std::swap(p, other.p);
    Edited();
    other.Edited();
}

int kglNCurve::Append(kglNCurve* other) {
    if (!other) return 0;
    if (!IsValid()) return Copy(*other);
    kglNURBS head, tail;
    if (!ToNURBS(&head) || !other->ToNURBS(&tail) || !head.AppendCurve(tail)) return 0;
    kglNCurve joined;
    if (!joined.SetFromArrays(head.GetPoints(), head.GetUKnots(), head.GetUOrder(), 0) || !joined.IsValid())
        return 0;
    Swap(joined);
    return 1;
}
