// The measures tessellation drivers test pieces by: Hermite segments, pseudo boxes, control-net
// constants, corners and sizes; and the driver bases with the curve stepping.
#include <algorithm>
#include <cmath>

#include "kits/gs/IwTess.h"

namespace {

IwVector3d Sub(const IwPoint3d& a, const IwPoint3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const IwVector3d& a, const IwVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
IwVector3d Cross(const IwVector3d& a, const IwVector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The distance of p from the line through a along r (from a when r is shorter than 1e-12).
double LineDistance(const IwPoint3d& p, const IwPoint3d& a, const IwVector3d& r) {
    IwVector3d d = Sub(p, a);
    double rr = Dot(r, r);
    // A squared length of 1e-24 is a length of 1e-12.
    if (rr <= 1e-24) return d.Length();
    return Cross(d, r).Length() / std::sqrt(rr);
}

// The angle in degrees between two legs; 0 when either has no length.
double Turn(const IwVector3d& a, const IwVector3d& b) {
    double la = a.Length(), lb = b.Length();
    if (la <= 1e-12 || lb <= 1e-12) return 0;
    // The clamp keeps rounding just past ±1 from turning acos into NaN.
    double c = std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180.0 / 3.141592653589793;
}

// A weight equal to NL_W0 or to zero counts as 1, and a z equal to NL_Z0 gives a point in the
// plane z = 0.
IwPoint3d Cartesian(const gwNLib::hpoint& h) {
    double s = h.w == gwNLib::NL_W0 || h.w == 0 ? 1.0 : 1.0 / h.w;
    return {h.x * s, h.y * s, h.z == gwNLib::NL_Z0 ? 0.0 : h.z * s};
}

// Chord deviation and largest turn along a line of net points.
template <class At>
void LineMeasures(int count, At at, double& chord, double& angle) {
    // The chord runs from the first point to the last, and only interior points are measured.
    // Fewer than three points leave chord and angle as they were, since results only raise the
    // caller's running maxima. For (0,0,0), (1,1,0), (2,0,0) the chord distance is 1 and the turn
    // is 90.
    IwPoint3d a = at(0);
    IwVector3d r = Sub(at(count - 1), a);
    for (int k = 1; k + 1 < count; k++) {
        chord = std::max(chord, LineDistance(at(k), a, r));
        angle = std::max(angle, Turn(Sub(at(k), at(k - 1)), Sub(at(k + 1), at(k))));
    }
}

}  // namespace

// The Bezier derivative at 0 is 3 (b1 - b0), so b1 = p0 + d0 / 3 makes it equal d0, and likewise
// at the far end.
IwHermiteCurve::IwHermiteCurve(const IwPoint3d& p0, const IwVector3d& d0, const IwPoint3d& p1,
                               const IwVector3d& d1)
    : bezier{p0,
             {p0.x + d0.x / 3, p0.y + d0.y / 3, p0.z + d0.z / 3},
             {p1.x - d1.x / 3, p1.y - d1.y / 3, p1.z - d1.z / 3},
             p1} {}

double IwHermiteCurve::ComputeChordHeight() const {
    IwVector3d r = Sub(bezier[3], bezier[0]);
    double height = 0;
    // Only t = 1/32 through 31/32 are sampled, because the ends lie on the line and add nothing.
    for (int k = 1; k < 32; k++) {
        double t = k / 32.0, s = 1 - t;
        double w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
        IwPoint3d p;
        for (int i = 0; i < 4; i++) {
            p.x += w[i] * bezier[i].x;
            p.y += w[i] * bezier[i].y;
            p.z += w[i] * bezier[i].z;
        }
        height = std::max(height, LineDistance(p, bezier[0], r));
    }
    return height;
}

double IwHermiteCurve::ComputeAngleSpanned() const {
    // A straight segment has collinear legs and gives 0, while a control polygon that doubles back
    // gives up to 360.
    IwVector3d legs[3] = {Sub(bezier[1], bezier[0]), Sub(bezier[2], bezier[1]),
                          Sub(bezier[3], bezier[2])};
    // A leg of no length (a segment starting or ending at rest) turns nothing.
    return Turn(legs[0], legs[1]) + Turn(legs[1], legs[2]);
}

IwPseudoBox IwPseudoBox::OfNet(const gwNLib::ctrlnet& net) {
    auto at = [&](int i, int j) { return Cartesian(net.Pw[i][j]); };
    IwPoint3d origin = at(0, 0);
    // Each direction is the sum of its two opposite net sides, which averages them; only the
    // direction matters after unitizing.
    IwVector3d du = Sub(at(net.n, 0), origin), dv = Sub(at(0, net.m), origin);
    IwVector3d duFar = Sub(at(net.n, net.m), at(0, net.m)), dvFar = Sub(at(net.n, net.m), at(net.n, 0));
    du = {du.x + duFar.x, du.y + duFar.y, du.z + duFar.z};
    dv = {dv.x + dvFar.x, dv.y + dvFar.y, dv.z + dvFar.z};
    IwVector3d normal = Cross(du, dv);
    // A patch collapsed along one direction gets a frame of the other alone.
    if (du.Unitize() != IW_SUCCESS) du = {1, 0, 0};
    if (normal.Unitize() != IW_SUCCESS) {
        // The helper axis is chosen far from du, so their cross product cannot vanish.
        IwVector3d helper = std::fabs(du.x) < 0.9 ? IwVector3d(1, 0, 0) : IwVector3d(0, 1, 0);
        normal = Cross(du, helper);
        normal.Unitize();
    }
    IwVector3d axes[3] = {du, Cross(normal, du), normal};
    IwPseudoBox box;
    // Each interval starts inverted, so the first projection sets both ends. Since point (0, 0) is
    // the origin, every interval contains 0.
    for (auto& e : box.intervals) e = {1e300, -1e300};
    for (int i = 0; i <= net.n; i++)
        for (int j = 0; j <= net.m; j++) {
            IwVector3d d = Sub(at(i, j), origin);
            for (int k = 0; k < 3; k++) {
                double x = Dot(d, axes[k]);
                box.intervals[k] = {std::min(box.intervals[k].min, x), std::max(box.intervals[k].max, x)};
            }
        }
    return box;
}

IwStatus IwSurfaceCache::ComputeNetConstants(const gwNLib::ctrlnet& net, double constants[4]) {
    // A net with negative counts or no points is refused before anything is written.
    if (net.n < 0 || net.m < 0 || !net.Pw) return IW_ERR_BAD_DATA;
    // LineMeasures only raises values, so the four constants must start at 0.
    std::fill(constants, constants + 4, 0.0);
    for (int j = 0; j <= net.m; j++)
        LineMeasures(net.n + 1, [&](int i) { return Cartesian(net.Pw[i][j]); }, constants[0], constants[2]);
    for (int i = 0; i <= net.n; i++)
        LineMeasures(net.m + 1, [&](int j) { return Cartesian(net.Pw[i][j]); }, constants[1], constants[3]);
    return IW_SUCCESS;
}

IwStatus IwSurfaceCache::GetCorners(const gwNLib::ctrlnet& net, IwPoint3d corners[4]) {
    if (net.n < 0 || net.m < 0 || !net.Pw) return IW_ERR_BAD_DATA;
    corners[0] = Cartesian(net.Pw[0][0]);
    corners[1] = Cartesian(net.Pw[net.n][0]);
    corners[2] = Cartesian(net.Pw[net.n][net.m]);
    corners[3] = Cartesian(net.Pw[0][net.m]);
    return IW_SUCCESS;
}

IwStatus IwSurfaceCache::ComputeSizeTolerances(const IwPoint3d corners[4], IwVector2d& aspect,
                                               IwVector2d& longest, IwVector2d& shortest) {
    double u0 = Sub(corners[1], corners[0]).Length(), u1 = Sub(corners[2], corners[3]).Length();
    double v0 = Sub(corners[3], corners[0]).Length(), v1 = Sub(corners[2], corners[1]).Length();
    longest = {std::max(u0, u1), std::max(v0, v1)};
    shortest = {std::min(u0, u1), std::min(v0, v1)};
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 1e300; };
    // Each aspect compares the longest side of one direction with the shortest of the other. For a
    // 2 by 1 rectangle, longest and shortest are both (2, 1) and aspect is (2, 0.5).
    aspect = {ratio(longest.x, shortest.y), ratio(longest.y, shortest.x)};
    return IW_SUCCESS;
}

IwCurveTessDriver::IwCurveTessDriver(ULONG minSegments, double chordTol, double angleTolDeg,
                                     double maxLength, double minRatio, int flag)
    : minSegments(minSegments), chordTol(chordTol), angleTol(angleTolDeg), maxLength(maxLength),
      minRatio(minRatio), flag(flag) {}

IwCurveTessDriver::~IwCurveTessDriver() = default;

// The curve is walked from the start, testing one step at a time: a step is halved while the
// driver finds it too long and it is above the least step, and the step after it is doubled when
// the driver allows.
IwStatus IwCurveTessDriver::TessellateCurve(const IwCurveEvaluator& curve,
                                            const IwExtent1d& interval, IwTA<double>& params) {
    double a = interval.GetMin(), b = interval.GetMax(), length = b - a;
    params.RemoveAll();
    // The negated test also rejects a NaN length.
    if (!(length > 0)) return IW_ERR_BAD_EXTENT;
    double h = 0, least = 0, largest = 0;
    IwStatus status = Initialize(interval, h, least, largest);
    if (status != IW_SUCCESS) return status;
    // Over [0, 1] the least step is at least 1e-9, so the walk takes at most about a billion
    // steps.
    least = std::max(least, 1e-9 * length);
    largest = std::max(largest, least);
    // The first step is kept within [least, largest].
    h = std::clamp(h, least, largest);

    IwCurveTessRecord start, end;
    if ((status = curve(a, start.point, start.derivative)) != IW_SUCCESS) return status;
    params.Add(a);
    for (double t = a; t < b;) {
        int verdict = 0;
        // A last piece shorter than the least step joins the first try of this one.
        if (b - (t + h) < least) h = b - t;
        for (;;) {
            // The last try lands exactly on b, with no rounding past the end.
            double at = h >= b - t ? b : t + h;
            if ((status = curve(at, end.point, end.derivative)) != IW_SUCCESS) return status;
            if ((status = TestStep(t, h, start, end, verdict)) != IW_SUCCESS) return status;
            // At the least step a step still found too long is accepted, so the walk always
            // advances.
            if (verdict != 1 || h <= least) break;
            h = std::max(h * 0.5, least);
        }
        // Over [0, 1] with least 0.1, a step from 0.8 of 0.15 would leave 0.05, so h becomes 0.2
        // and the walk ends on 1.
        t = h >= b - t ? b : t + h;
        params.Add(t);
        // The end record becomes the next start, so each parameter is evaluated once when
        // accepted.
        start = end;
        // Only verdict 2 grows the next step, and never beyond the largest step.
        if (verdict == 2) h = std::min(h * 2, largest);
    }
    return IW_SUCCESS;
}

IwSurfaceTessDriver::IwSurfaceTessDriver(double scale, double angleTolDeg, double maxEdge,
                                         double minEdge, double minRatio, double maxAspect)
    : scale(scale), angleTol(angleTolDeg), maxEdge(maxEdge), minEdge(minEdge),
      minRatio(minRatio), maxAspect(maxAspect) {}

IwSurfaceTessDriver::~IwSurfaceTessDriver() = default;

IwPolygonOutputCallback::~IwPolygonOutputCallback() = default;
