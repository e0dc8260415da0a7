// The closest point of a kglNURBS curve to a given point, found on the geometry kit's curve: a
// sampling of every piece between break parameters picks the candidates, Newton steps on
// C'(t)·(C(t) − P) = 0 refine them, and the curve's ends compete too.
#include <cmath>
#include <memory>

#include "kits/gs/IwCurve.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"

namespace {

constexpr int kSamplesPerPiece = 16;
constexpr int kNewtonSteps = 50;

double DistanceTo(const IwCurve& c, double t, const IwPoint3d& p) {
    IwPoint3d q;
    if (c.EvaluatePoint(t, q) != IW_SUCCESS) return HUGE_VAL;
    double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Newton's method on the squared distance's derivative from t, kept inside the interval.
double Refine(const IwCurve& c, const IwExtent1d& range, double t, const IwPoint3d& p, double tol) {
    IwTA<IwVector3d> d;
    for (int i = 0; i < kNewtonSteps; i++) {
        if (c.Evaluate(t, 2, d) != IW_SUCCESS) break;
        IwVector3d r{d[0].x - p.x, d[0].y - p.y, d[0].z - p.z};
        double f = d[1].x * r.x + d[1].y * r.y + d[1].z * r.z;
        double g = d[2].x * r.x + d[2].y * r.y + d[2].z * r.z + d[1].x * d[1].x + d[1].y * d[1].y +
                   d[1].z * d[1].z;
        if (!(g > 0)) break;
        double next = std::fmin(std::fmax(t - f / g, range.GetMin()), range.GetMax());
        double speed = std::sqrt(d[1].x * d[1].x + d[1].y * d[1].y + d[1].z * d[1].z);
        bool settled = std::fabs(next - t) * speed < tol * 1e-3;
        t = next;
        if (settled) break;
    }
    return t;
}

}  // namespace

int kglNURBS::FindClosestPoint(kglVector4 point, double tolerance, double* parameter,
                               double* distance, kglVector4* closest) {
    IwBSplineCurve* raw = nullptr;
    if (!kglNurbsToIwCurve(this, &raw) || !raw) return 0;
    std::unique_ptr<IwBSplineCurve> curve(raw);
    if (std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z)) return 0;
    const IwExtent1d range = curve->GetNaturalInterval();
    const IwPoint3d p{point.x, point.y, point.z};

    IwTA<double> breaks;
    curve->GetBreakParameters(range, breaks);
    std::vector<double> ends{range.GetMin()};
    for (ULONG i = 0; i < breaks.GetSize(); i++) ends.push_back(breaks[i]);
    ends.push_back(range.GetMax());

    double bestT = range.GetMin(), best = DistanceTo(*curve, bestT, p);
    auto consider = [&](double t) {
        double d = DistanceTo(*curve, t, p);
        if (d < best) best = d, bestT = t;
    };
    consider(range.GetMax());
    for (size_t k = 0; k + 1 < ends.size(); k++) {
        // Every sampled local minimum of the distance is refined.
        std::vector<double> ts, ds;
        for (int i = 0; i <= kSamplesPerPiece; i++) {
            ts.push_back(ends[k] + (ends[k + 1] - ends[k]) * i / kSamplesPerPiece);
            ds.push_back(DistanceTo(*curve, ts.back(), p));
        }
        for (int i = 0; i <= kSamplesPerPiece; i++) {
            bool low = (i == 0 || ds[i] <= ds[i - 1]) && (i == kSamplesPerPiece || ds[i] <= ds[i + 1]);
            if (low) consider(Refine(*curve, range, ts[i], p, tolerance));
        }
    }
    if (!std::isfinite(best)) return 0;
    if (parameter) *parameter = bestT;
    if (distance) *distance = best;
    if (closest) {
        IwPoint3d q;
        if (curve->EvaluatePoint(bestT, q) != IW_SUCCESS) return 0;
        *closest = {q.x, q.y, q.z, 1};
    }
    return 1;
}
