// kglNURBS curves remade from themselves: approximation within a tolerance through kglNCurve,
// resampling and re-interpolation, and the construction reset.
#include <memory>
#include <new>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"

int kglNURBS::Approximate(double tolerance) {
    kglNCurve curve;
    if (!curve.SetFromArrays(pPoints, pUKnots, nUOrder, 0) || !curve.IsValid() || !curve.Approximate(tolerance))
        return 0;
    return curve.ToNURBS(this);
}

int kglNURBS::Rebuild(uint32_t n) {
    // Two samples at least: the steps are counted over n - 1.
    if (n < 2 || IsSurface()) return 0;
    std::unique_ptr<kglVector4[]> points(new (std::nothrow) kglVector4[n]);
    if (!points) return 0;
    if (nUOrder < 3) return 1;
    Prepare();
    if (!bPrepared) return 0;
    const double dt = (dU1 - dU0) / (n - 1);
    uint32_t hint = 0;
    double t = dU0;
    for (uint32_t i = 0; i + 1 < n; i++, t += dt) EvaluateCurve(&hint, t, &points[i]);
    EvaluateCurve(&hint, dU1, &points[n - 1]);
    Unprepare();
    return InterpolatePoints(points.get(), n, 0);
}

int kglNURBS::ResetConstruction(int32_t, int32_t, int32_t, int32_t) {
    Reset();
    return 1;
}
