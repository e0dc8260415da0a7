// Circles and circular or elliptical arcs in the XY plane, built into a kglNURBS as order-3
// curves: exactly, as rational quadratic segments of at most 90 degrees, or approximately, as a
// non-rational quadratic whose control polygon circumscribes the arc.
#include <cmath>

#include "core/kglLinePlane.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglTurnAngles.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kCornerWeight = 0.7071067811865476;  // sqrt(1/2)
// The most control points an approximating arc may ask for: with this many corners the polygon
// of a whole circle lies within 5e-10 of its radius, finer than any display or file resolves,
// and larger counts only exhaust memory.
constexpr uint32_t kMaxArcPoints = 100000;

constexpr kglVector4 kUnitCirclePoints[9] = {
    {1, 0, 0, 1},  {1, 1, 0, kCornerWeight},   {0, 1, 0, 1},  {-1, 1, 0, kCornerWeight},
    {-1, 0, 0, 1}, {-1, -1, 0, kCornerWeight}, {0, -1, 0, 1}, {1, -1, 0, kCornerWeight},
    {1, 0, 0, 1}};
constexpr double kUnitCircleKnots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};

// The ellipse with semi-axes rx along x and ry along y, at angle theta (radians).
struct Ellipse {
    double rx, ry;
    kglVector2 Point(double theta) const { return {rx * std::cos(theta), ry * std::sin(theta)}; }
    kglVector2 Tangent(double theta) const { return {-rx * std::sin(theta), ry * std::cos(theta)}; }
    // A corner of the polygon that circumscribes the arc with edges touching it h either side.
    kglVector4 Corner(double theta, double h) const {
        double c = std::cos(h);
        return {rx / c * std::cos(theta), ry / c * std::sin(theta), 0, 1};
    }
};

kglVector4 OnPlane(kglVector2 p, double w = 1) {
    return {p.x, p.y, 0, w};
}

}  // namespace

int kglNURBS::SetCircle(kglVector4 centre, double radius) {
    if (bPrepared) return 0;
    if (!Set(kUnitCirclePoints, kUnitCircleKnots, 3, 9, 1, nullptr, 0)) return 0;
    for (kglVector4& p : *pPoints) {
        p.x = p.x * radius + centre.x;
        p.y = p.y * radius + centre.y;
        p.z = p.z * radius + centre.z;
    }
    return 1;
}

int kglNURBS::SetArc(double start, double end, double radius, uint32_t count, int closed) {
    return SetArcEx(start, end, radius, radius, count, closed);
}

int kglNURBS::SetArcEx(double start, double end, double xRadius, double yRadius, uint32_t count,
                       int closed) {
    if (bPrepared) return 0;
    if (!std::isfinite(start) || !std::isfinite(end) || count > kMaxArcPoints) return 0;
    // No sweep is negative (a single turn is added in every ordinary case).
    end = kglEndAngleNotBelow(start, end);
    double sweep = std::fmax(end - start, 0.0);
    if (sweep > 360) sweep = 360;
    Ellipse e{xRadius, yRadius};
    if (count <= 2) return SetExactArc(e.rx, e.ry, start * kDegToRad, sweep, closed);
    if (closed) return SetClosedArcPolygon(e.rx, e.ry, start * kDegToRad, sweep, count);
    return SetOpenArcPolygon(e.rx, e.ry, start * kDegToRad, end * kDegToRad, sweep, count);
}

int kglNURBS::SetExactArc(double rx, double ry, double a, double sweepDegrees, int closed) {
    Ellipse e{rx, ry};
    uint32_t n = sweepDegrees <= 90 ? 1 : sweepDegrees <= 180 ? 2 : sweepDegrees <= 270 ? 3 : 4;
    double step = sweepDegrees * kDegToRad / n;
    double w = std::cos(step / 2);
    if (!Set(nullptr, nullptr, 3, 2 * n + 1, 1, nullptr, 0)) return 0;
    kglVector4* P = pPoints->GetItems();
    kglVector2 from = e.Point(a), fromDir = e.Tangent(a);
    P[0] = OnPlane(from);
    for (uint32_t i = 1; i <= n; i++) {
        double theta = a + i * step;
        kglVector2 to = e.Point(theta), toDir = e.Tangent(theta), corner;
        kglIntersectLines2D(&from, &fromDir, &to, &toDir, nullptr, nullptr, &corner);
        P[2 * i - 1] = OnPlane(corner, w);
        P[2 * i] = OnPlane(to);
        from = to;
        fromDir = toDir;
    }
    double* U = pUKnots->GetItems();
    uint32_t K = 2 * n + 4;
    for (uint32_t i = 0; i < 3; i++) {
        U[i] = 0;
        U[K - 1 - i] = 1;
    }
    for (uint32_t i = 1; i < n; i++) U[2 * i + 1] = U[2 * i + 2] = double(i) / n;
    if (closed) {
        // The last point and knot go; the end knots take the value of the last inner knot, the
        // arrangement periodic closing expects.
        U[K - 3] = U[K - 2] = U[K - 4];
        pPoints->SetCount(2 * n, 0);
        pUKnots->SetCount(K - 1, 0);
    }
    return 1;
}

int kglNURBS::SetClosedArcPolygon(double rx, double ry, double a, double sweepDegrees,
                                  uint32_t count) {
    Ellipse e{rx, ry};
    uint32_t t = count < 4 ? 4 : count;
    double step = sweepDegrees * kDegToRad / t, h = step / 2;
    if (!Set(nullptr, nullptr, 3, t, 1, nullptr, 0)) return 0;
    kglVector4* P = pPoints->GetItems();
    for (uint32_t i = 0; i < t; i++) P[i] = e.Corner(a + h + i * step, h);
    double* U = pUKnots->GetItems();
    U[0] = U[1] = 0;
    for (uint32_t i = 0; i <= t - 2; i++) U[2 + i] = i;
    U[t + 1] = U[t + 2] = t - 2;
    return 1;
}

int kglNURBS::SetOpenArcPolygon(double rx, double ry, double a, double b, double sweepDegrees,
                                uint32_t count) {
    Ellipse e{rx, ry};
    uint32_t least = sweepDegrees < 90 ? 3 : sweepDegrees < 180 ? 4 : sweepDegrees < 270 ? 5 : 6;
    uint32_t u = count > least ? count : least;
    uint32_t c = u - 2;
    double step = sweepDegrees * kDegToRad / c, h = step / 2;
    if (!Set(nullptr, nullptr, 3, u, 1, nullptr, 0)) return 0;
    kglVector4* P = pPoints->GetItems();
    P[0] = OnPlane(e.Point(a));
    for (uint32_t k = 1; k <= c; k++) P[k] = e.Corner(a + h + (k - 1) * step, h);
    P[c + 1] = OnPlane(e.Point(b));
    double* U = pUKnots->GetItems();
    U[0] = U[1] = U[2] = 0;
    for (uint32_t i = 1; i < c; i++) U[2 + i] = i;
    U[c + 2] = U[c + 3] = U[c + 4] = c;
    return 1;
}
