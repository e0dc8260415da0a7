// The view-based curve and surface drivers of the kit tessellation.
#include "nurbs/tess/kglTessDrivers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kglLinePlane.h"

namespace {

// A criterion is on when its setting is above this.
constexpr double kOn = 1e-12;
// The answer for a B-spline patch that came without its surface.
constexpr IwStatus kNoSurface = 1006;

// Plain Euclidean distance in 3D.
double Distance(const IwPoint3d& a, const IwPoint3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Lifts a point to homogeneous form with w set to 1.
kglVector4 Vec4(const IwPoint3d& p) { return kglVector4(p.x, p.y, p.z, 1.0); }

// Verdict of one criterion whose measure passed: the step may grow only while every criterion
// so far is under half its limit.
int Passed(int verdict, double measure, double limit) {
    // With a limit of 0.1, a measure of 0.04 keeps a grow verdict of 2. A measure of 0.07 gives 0,
    // and so does any measure when an earlier criterion already gave 0.
    return measure < limit / 2 && verdict == 2 ? 2 : 0;
}

// The squared distance of p from the line through a and b, in x, y and depth.
double LineDistance2(const kglVector4& p, const kglVector4& a, const kglVector4& b) {
    double rx = b.x - a.x, ry = b.y - a.y, rz = b.z - a.z;
    double dx = p.x - a.x, dy = p.y - a.y, dz = p.z - a.z;
    double rr = rx * rx + ry * ry + rz * rz;
    // The point is projected onto the line at parameter t. For a=(0,0,0), b=(2,0,0) and p=(1,1,0):
    // rr=4, t=0.5, and the remainder (0,1,0) gives 1. When a equals b, t is 0 and the result is
    // p's squared distance from a.
    double t = rr > 0 ? (dx * rx + dy * ry + dz * rz) / rr : 0;
    dx -= t * rx;
    dy -= t * ry;
    dz -= t * rz;
    return dx * dx + dy * dy + dz * dz;
}

double Distance2(const kglVector4& a, const kglVector4& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

// The largest squared distance of the inner points of a line of count points from its chord.
// The chord ends at the last point not within 1e-12 of the first; a line without one adds
// nothing.
template <class At>
double LineDeviation2(int count, At at) {
    int last = count - 1;
    while (last > 0 && Distance2(at(0), at(last)) < 1e-24) last--;
    if (last == 0) return 0;
    double worst = 0;
    // The inner points run up to count - 2, not to last, so points past the chord's end are also
    // measured against the chord.
    for (int k = 1; k < count - 1; k++) worst = std::max(worst, LineDistance2(at(k), at(0), at(last)));
    return worst;
}

}  // namespace

// The base driver receives fixed values of 0.1 and 1. The minimum segment count, minimum ratio,
// maxEdge, chordHeight and angle are also kept here because Initialize and TestStep read these
// copies.
My_CurveViewBasedTessDriver::My_CurveViewBasedTessDriver(const kglTessView* view,
                                                         double pixelTolerance, double reserved,
                                                         ULONG minSegments, double chordHeight,
                                                         double angle, double maxEdge,
                                                         double minRatio)
    : IwCurveTessDriver(minSegments, 0.1, angle, maxEdge, minRatio, 1), view(view),
      pixelTolerance(pixelTolerance), reserved(reserved), ownMinSegments(minSegments),
      chordHeight(chordHeight), angle(angle), maxEdge(maxEdge), ownMinRatio(minRatio) {}

IwStatus My_CurveViewBasedTessDriver::Initialize(const IwExtent1d& interval, double& first,
                                                 double& least, double& largest) {
    // For length 10 with 4 minimum segments, the largest step is 2.5 and the first step is
    // min(10/4, 2.5) = 2.5. With fewer than 2 segments the largest step is the whole length 10,
    // and the first step is still 2.5.
    double length = interval.GetLength();
    double longest = ownMinSegments >= 2 ? length / ownMinSegments : length;
    first = length / 4 < longest ? length / 4 : longest;
    least = length * ownMinRatio;
    largest = longest;
    return IW_SUCCESS;
}

// Each inner Bezier point (b1, b2) is projected onto the chord b0-b3. Both the points and their
// feet are mapped to screen, and the result is the larger 2D distance between a point and its
// foot. A chord of squared length up to 1e-12 gives 0.
double My_CurveViewBasedTessDriver::ScreenDeviation(const IwHermiteCurve& segment) const {
    const IwPoint3d* b = segment.GetBezierPoints();
    kglVector4 origin = Vec4(b[0]);
    kglVector4 r(b[3].x - b[0].x, b[3].y - b[0].y, b[3].z - b[0].z, 0.0);
    if (r.x * r.x + r.y * r.y + r.z * r.z <= 1e-12) return 0;
    // Slots 0 and 2 hold the inner points, and the projections fill slots 1 and 3.
    kglVector4 points[4] = {Vec4(b[1]), {}, Vec4(b[2]), {}};
    kglProjectPointOnLine(&origin, &r, &points[0], &points[1], nullptr);
    kglProjectPointOnLine(&origin, &r, &points[2], &points[3], nullptr);
    view->ToScreenInPlace(points, 4);
    auto d2 = [](const kglVector4& a, const kglVector4& c) {
        return (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y);
    };
    return std::sqrt(std::max(d2(points[0], points[1]), d2(points[2], points[3])));
}

IwStatus My_CurveViewBasedTessDriver::TestStep(double, double h, const IwCurveTessRecord& start,
                                               const IwCurveTessRecord& end, int& verdict) {
    // The verdict is 2 when the step may grow, 0 when it is kept as it is, and 1 when it fails.
    verdict = 2;
    double chord = Distance(start.point, end.point);
    // With maxEdge 1, a chord of 1.2 fails, 0.4 may grow and 0.7 is held.
    if (maxEdge > kOn) {
        if (chord > maxEdge) return verdict = 1, IW_SUCCESS;
        verdict = chord < maxEdge / 2 ? 2 : 0;
    }
    const IwVector3d& t0 = start.derivative;
    const IwVector3d& t1 = end.derivative;
    // The Hermite segment uses end tangents scaled by the step h, so the derivatives span the
    // step's parameter length.
    IwHermiteCurve segment(start.point, {h * t0.x, h * t0.y, h * t0.z}, end.point,
                           {h * t1.x, h * t1.y, h * t1.z});
    // Each measured criterion fails the step outright or keeps it from growing.
    auto test = [&](double limit, auto measure) {
        // A criterion that is switched off is not measured, and nothing more is measured once the
        // step has failed.
        if (limit <= kOn || verdict == 1) return;
        double m = measure();
        verdict = m > limit ? 1 : Passed(verdict, m, limit);
    };
    test(chordHeight, [&] { return segment.ComputeChordHeight(); });
    test(angle, [&] { return segment.ComputeAngleSpanned(); });
    // The screen criterion applies only when a view is given.
    if (view) test(pixelTolerance, [&] { return ScreenDeviation(segment); });
    if (verdict == 1) return IW_SUCCESS;

    // A step whose start speed does not match its chord misses a turn or a stop of the curve.
    double speed = t0.Length() * h / chord;
    // With a start speed of 2, h of 0.5 and a chord of 1, the ratio is 1 and the step passes. A
    // chord of 0.4 gives 2.5 and the step fails.
    if (speed < 0.5 || speed > 2) verdict = 1;
    return IW_SUCCESS;
}

// The base driver receives 1.0 as its chord-height argument, while this driver's own chordHeight
// is kept and tested in TestAgainstTolerances.
My_SurfViewBasedTessDriver::My_SurfViewBasedTessDriver(const kglTessView* view,
                                                       double pixelTolerance, double reserved,
                                                       double chordHeight, double angle,
                                                       double maxEdge, double minEdge,
                                                       double minRatio, double maxAspect)
    : IwSurfaceTessDriver(1.0, angle, maxEdge, minEdge, minRatio, maxAspect), view(view),
      pixelTolerance(pixelTolerance), reserved(reserved), chordHeight(chordHeight) {}

bool My_SurfViewBasedTessDriver::FailsOnScreen(const gwNLib::ctrlnet& net, int& direction) const {
    // The net has (n+1)×(m+1) control points; rows points into the flat array one row of m+1 at a
    // time.
    int n = net.n, m = net.m;
    std::vector<kglVector4> points(size_t(n + 1) * (m + 1));
    std::vector<kglVector4*> rows(n + 1);
    uint32_t common = ~0u;
    for (int i = 0; i <= n; i++) {
        rows[i] = &points[size_t(i) * (m + 1)];
        for (int j = 0; j <= m; j++) {
            const gwNLib::hpoint& h = net.Pw[i][j];
            // Points are dehomogenized by dividing by w, and a w of NL_W0 or 0 counts as 1. For
            // example, (2,4,6) with w=2 becomes (1,2,3).
            double s = h.w == gwNLib::NL_W0 || h.w == 0 ? 1.0 : 1.0 / h.w;
            rows[i][j] = kglVector4(h.x * s, h.y * s, h.z * s, 1.0);
        }
        view->ToScreenInPlace(rows[i], unsigned(m + 1));
        for (int j = 0; j <= m; j++) common &= kglTessSideFlags(rows[i][j]);
    }
    // Only a net wholly beyond one side of the viewport is off screen.
    if (common) return false;
    double columns = 0, inRows = 0;
    kglScreenNetDeviation(rows.data(), n, m, &columns, &inRows);
    // Column deviation is checked first and gives direction 0; row deviation gives direction 1.
    if (columns > pixelTolerance) return direction = 0, true;
    if (inRows > pixelTolerance) return direction = 1, true;
    return false;
}

bool My_SurfViewBasedTessDriver::FailsBySize(const gwNLib::ctrlnet& net, int& direction,
                                             bool& tooSmall) const {
    IwPoint3d corners[4];
    IwVector2d aspect, longest, shortest;
    IwSurfaceCache::GetCorners(net, corners);
    IwSurfaceCache::ComputeSizeTolerances(corners, aspect, longest, shortest);
    // The patch fails when its longest edge or its aspect exceeds an active limit.
    bool fails = (maxEdge > kOn && (longest.x > maxEdge || longest.y > maxEdge)) ||
                 (maxAspect > kOn && (aspect.x > maxAspect || aspect.y > maxAspect));
    // The direction is 1 when longest.y is at least longest.x, and 0 otherwise.
    direction = longest.x <= longest.y ? 1 : 0;
    // A patch counts as too small only when both longest.x and shortest.y are under an active
    // minEdge.
    tooSmall = minEdge > kOn && longest.x < minEdge && shortest.y < minEdge;
    return fails;
}

IwStatus My_SurfViewBasedTessDriver::TestAgainstTolerances(IwTessSrfCache& cache, void*,
                                                           IwTreeNode& node, int& split,
                                                           int& direction) {
    split = 0;
    direction = 0;
    // Only childless Bezier or B-spline patch nodes are tested.
    if (node.hasChildren || (node.kind != IW_TREE_BEZIER_PATCH && node.kind != IW_TREE_BSPLINE_PATCH))
        return IW_ERR_BAD_DATA;
    const gwNLib::ctrlnet* net = node.net;
    IwPseudoBox box = node.box;
    // A B-spline patch is tested on its surface's own net, and its box is rebuilt from that net.
    if (node.kind == IW_TREE_BSPLINE_PATCH) {
        const gwNLib::surface* record = node.surface ? node.surface->GetGwNurbPointer() : nullptr;
        if (!record) return kNoSurface;
        net = record->net;
        box = IwPseudoBox::OfNet(*net);
    }
    if (!net) return IW_ERR_BAD_DATA;

    bool fails = false;
    double constants[4];
    // Squaring both sides compares the box's third interval length against chordHeight. With
    // chordHeight 0.01, a length of 0.02 fails. The split direction then follows the larger of the
    // first two net constants.
    if (chordHeight > kOn && std::pow(box.intervals[2].GetLength(), 2) > chordHeight * chordHeight) {
        fails = true;
        IwSurfaceCache::ComputeNetConstants(*net, constants);
        direction = constants[1] > constants[0] ? 1 : 0;
    }
    // The angle mark is set when the angle criterion is off or passes. When the chord height has
    // already failed, the angle is not tested and the mark stays as it was.
    if (angleTol < kOn) {
        node.angleMark = true;
    } else if (!fails) {
        IwSurfaceCache::ComputeNetConstants(*net, constants);
        if (constants[2] > angleTol || constants[3] > angleTol) {
            fails = true;
            direction = constants[3] > constants[2] ? 1 : 0;
        } else {
            node.angleMark = true;
        }
    }
    // Criteria run in a fixed order: chord height, angle, screen and then size. The first to fail
    // sets the direction.
    if (!fails && pixelTolerance > kOn && view) fails = FailsOnScreen(*net, direction);
    bool tooSmall = false;
    if (!fails && (maxEdge > kOn || minEdge > kOn || maxAspect > kOn))
        fails = FailsBySize(*net, direction, tooSmall) && !tooSmall;
    if (!fails) return IW_SUCCESS;

    // A failing patch is split only when each side is at least q of the whole domain. With the
    // default q of 0.001 and a unit domain, a patch 0.0005 wide fails but is not split.
    double q = minRatio > 0 ? minRatio : 0.001;
    const IwExtent2d& whole = cache.GetDomain();
    bool bigEnough = node.rect.max.x - node.rect.min.x >= (whole.max.x - whole.min.x) * q &&
                     node.rect.max.y - node.rect.min.y >= (whole.max.y - whole.min.y) * q;
    if (bigEnough) split = 1;
    return IW_SUCCESS;
}

long kglScreenNetDeviation(kglVector4** rows, int n, int m, double* columnDeviation,
                           double* rowDeviation) {
    double inRows = 0, inColumns = 0;
    // A row needs at least one inner point to deviate, so row deviation is measured only when m >
    // 1, and column deviation likewise only when n > 1.
    if (m > 1)
        for (int i = 0; i <= n; i++)
            inRows = std::max(inRows, LineDeviation2(m + 1, [&](int k) -> const kglVector4& { return rows[i][k]; }));
    if (n > 1)
        for (int j = 0; j <= m; j++)
            inColumns = std::max(inColumns, LineDeviation2(n + 1, [&](int k) -> const kglVector4& { return rows[k][j]; }));
    *columnDeviation = std::sqrt(inColumns);
    *rowDeviation = std::sqrt(inRows);
    // The outputs are square roots of the largest squared deviations, so they are in screen units.
    return IW_SUCCESS;
}
