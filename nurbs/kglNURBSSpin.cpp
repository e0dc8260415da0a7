// Surfaces of rotation: a profile curve turned about an axis, u around the axis (order 3) and v
// along the profile. Every construction is a list of columns, each an angle, a radius factor and
// a weight factor, applied to every profile point in the same way.
#include <cmath>
#include <vector>

#include "core/kglMatrix44.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglTurnAngles.h"

namespace {

// One column of control points around the axis.
struct SpinColumn {
    double angle;   // radians from the profile point's radial direction
    double radius;  // multiple of the profile point's distance from the axis
    double weight;  // multiple of the profile point's weight
};

// Rational quadratic arcs of at most 90 degrees each: ends on the circle, middles at the
// crossing of the end tangents.
std::vector<SpinColumn> ExactColumns(double start, double sweepDegrees,
                                     std::vector<double>& knots) {
    uint32_t k = sweepDegrees <= 90 ? 1 : sweepDegrees <= 180 ? 2 : sweepDegrees <= 270 ? 3 : 4;
    double step = kglDegreesToRadians(sweepDegrees) / k, half = std::cos(step / 2);
    std::vector<SpinColumn> columns{{start, 1, 1}};
    knots = {0, 0, 0};
    for (uint32_t a = 1; a <= k; a++) {
        columns.push_back({start + (a - 0.5) * step, 1 / half, half});
        columns.push_back({start + a * step, 1, 1});
        if (a < k) knots.insert(knots.end(), 2, double(a) / k);
    }
    knots.insert(knots.end(), 3, 1.0);
    return columns;
}

// The open form of the closed exact surface: the last column, which repeats the first, goes and
// the end knots take the last inner value, as periodic closing expects.
void DropClosingColumn(std::vector<SpinColumn>& columns, std::vector<double>& knots) {
    columns.pop_back();
    size_t c = knots.size();
    knots[c - 3] = knots[c - 2] = knots[c - 4];
    knots.pop_back();
}

// A non-rational quadratic: the ends on the circle, the corners of the polygon circumscribed
// about the arc between them.
std::vector<SpinColumn> OpenPolygonColumns(double start, double sweepDegrees, uint32_t segments,
                                           std::vector<double>& knots) {
    uint32_t least = sweepDegrees < 90 ? 3 : sweepDegrees < 180 ? 4 : sweepDegrees < 270 ? 5 : 6;
    uint32_t n = segments > least ? segments : least, m = n - 2;
    double sweep = kglDegreesToRadians(sweepDegrees), step = sweep / m;
    double scale = 1 / std::cos(step / 2);
    std::vector<SpinColumn> columns{{start, 1, 1}};
    for (uint32_t c = 1; c <= m; c++)
        columns.push_back({start + step / 2 + (c - 1) * step, scale, 1});
    columns.push_back({start + sweep, 1, 1});
    knots = {0, 0};
    for (uint32_t i = 0; i <= m; i++) knots.push_back(i);
    knots.insert(knots.end(), 2, double(m));
    return columns;
}

// The open form of a closed non-rational quadratic: n polygon corners evenly round the sweep.
std::vector<SpinColumn> ClosedPolygonColumns(double start, double sweepDegrees, uint32_t segments,
                                             std::vector<double>& knots) {
    uint32_t n = segments > 4 ? segments : 4;
    double step = kglDegreesToRadians(sweepDegrees) / n, scale = 1 / std::cos(step / 2);
    std::vector<SpinColumn> columns;
    for (uint32_t c = 0; c < n; c++) columns.push_back({start + step / 2 + c * step, scale, 1});
    knots = {0, 0};
    for (uint32_t i = 0; i <= n - 2; i++) knots.push_back(i);
    knots.insert(knots.end(), 2, double(n - 2));
    return columns;
}

}  // namespace

int kglNURBS::Spin(const kglVector4* axisStart, const kglVector4* axisEnd, const kglNURBS* profile,
                   double startAngle, double endAngle, uint32_t segments, int periodic) {
    if (bPrepared || !axisStart || !axisEnd || !profile || profile->IsSurface()) return 0;
    if (!profile->pPoints || profile->pPoints->GetCount() < 2) return 1;
    if (!profile->pUKnots || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return 0;
    if (endAngle < startAngle) endAngle += 360;
    // A sweep of half a turn or more backwards would need weights of zero or below: whole turns
    // are added instead until it runs forwards.
    if (endAngle - startAngle <= -180) endAngle = kglEndAngleNotBelow(startAngle, endAngle);
    double sweep = std::fmin(endAngle - startAngle, 360.0);
    double start = kglDegreesToRadians(startAngle);

    std::vector<double> knots;
    std::vector<SpinColumn> columns;
    if (segments <= 2) {
        columns = ExactColumns(start, sweep, knots);
        if (periodic) DropClosingColumn(columns, knots);
    } else if (!periodic) {
        columns = OpenPolygonColumns(start, sweep, segments, knots);
    } else {
        columns = ClosedPolygonColumns(start, sweep, segments, knots);
    }

    const uint32_t rows = profile->pPoints->GetCount(), n = uint32_t(columns.size());
    if (!Set(nullptr, knots.data(), 3, n, rows, nullptr, profile->nUOrder)) return 0;
    const kglFastMesh<double>& profileKnots = *profile->pUKnots;
    for (uint32_t i = 0; i < pVKnots->GetCount() && i < profileKnots.GetCount(); i++)
        (*pVKnots)[i] = profileKnots[i];

    kglVector4 D = *axisEnd - *axisStart;
    D.Normalize();
    kglVector4* out = pPoints->GetItems();
    for (uint32_t i = 0; i < rows; i++) {
        const kglVector4& P = (*profile->pPoints)[i];
        kglVector4 O = *axisStart + kglVec3Dot(P - *axisStart, D) * D;
        kglVector4 X = P - O;
        const double r = X.Normalize();  // a point on the axis keeps X short: a pole row
        kglVector4 Y = kglVec3Cross(D, X);
        for (uint32_t c = 0; c < n; c++) {
            const SpinColumn& col = columns[c];
            double rho = r * col.radius;
            kglVector4 Q = O + rho * std::cos(col.angle) * X + rho * std::sin(col.angle) * Y;
            Q.w = P.w * col.weight;
            out[size_t(i) * n + c] = Q;
        }
    }
    return 1;
}
