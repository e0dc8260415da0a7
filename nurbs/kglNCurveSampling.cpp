// Adaptive sampling of a parameter curve on a surface: cells of the surface's control structure
// first, then the chord tolerance, then each final piece's start sample.
#include "nurbs/kglNCurveSampling.h"

#include <cmath>
#include <vector>

#include "core/kglLinePlane.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurvePoints.h"
#include "nurbs/kglNSurface.h"

namespace {

// (U[i+1] + ... + U[i+p]) / p.
double KnotAverage(const double* knots, int degree, int32_t i) {
    // Averages the degree knots after index i. Knots {0, 0, 0, 1, 2, 2, 2} with degree 2 give 0,
    // 0.5 and 1.5 for i = 0, 1 and 2. A degree of 0 would divide by zero; kglSurfaceCellBreaks
    // rejects it before calling.
    double sum = 0;
    for (int k = 1; k <= degree; k++) sum += knots[i + k];
    return sum / degree;
}

// A piece's range is its whole knot vector, U[0] to U[m], not the degree-inset domain.
double PieceStart(const kglNCurve& piece) { return piece.knt->U[0]; }
double PieceEnd(const kglNCurve& piece) { return piece.knt->U[piece.knt->m]; }

// The piece's point at t and the surface's point there.
bool MapOnSurface(kglSurfaceSampling& s, kglNCurve& piece, double t, kglVector2& uv, kglVector4& point) {
    // q[0] and q[1] are the (u, v) the surface is evaluated at. Either failure answers false and
    // leaves uv and point untouched.
    double q[3], p[3];
    if (!piece.Evaluate(t, q, nullptr, nullptr) ||
        !s.surface->Evaluate(q[0], q[1], p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return false;
    uv = {q[0], q[1]};
    point = {p[0], p[1], p[2], 1.0};
    return true;
}

// Halves the piece at the middle of [a, b] and runs the level on both halves in order.
template <class Level>
int SplitAndRun(kglSurfaceSampling& s, kglNCurve& piece, double a, double b, Level level) {
    // The && chain stops at the first failure and runs the first half before the second, so
    // samples are appended in parameter order.
    kglNCurve first, second;
    return piece.Split(0.5 * (a + b), &first, &second) && level(s, first) && level(s, second);
}

// Whether the image point Q strays from the chord A-B beyond what the run allows.
bool StraysFromChord(const kglSurfaceSampling& s, const kglVector4& A, const kglVector4& B, const kglVector4& Q) {
    if (s.tolSq <= 0) return false;
    const kglVector4 dir = B - A;
    kglVector4 foot;
    double t;
    kglProjectPointOnLine(&A, &dir, &Q, &foot, &t);
    return Q.DistanceSquared(foot) > s.tolSq;
}

// The further refinements: a chord longer than allowed, or one that turns at its middle M.
bool ChordTooCoarse(const kglSurfaceSampling& s, const kglVector4& A, const kglVector4& B, const kglVector4& M) {
    // l is |d1| |d2|, so dot < cosAngle l means the halves turn by more than the allowed angle.
    // With cosAngle 0.5, d1 = (1, 0, 0) and d2 = (0, 1, 0) give 0 < 0.5, so the chord is too
    // coarse. A zero-length half skips the turn test.
    if (s.maxChord > 0 && A.Distance(B) > s.maxChord) return true;
    if (s.cosAngle >= 1) return false;
    const kglVector4 d1 = M - A, d2 = B - M;
    const double l = std::sqrt(kglVec3LengthSq(d1) * kglVec3LengthSq(d2));
    return l > 0 && kglVec3Dot(d1, d2) < s.cosAngle * l;
}

}  // namespace

// With averages 0, 0.5 and 1 the loop writes 0.25 and 0.5, then 0.75: three values, as 2 count - 3
// gives, with the first and last averages left out. *n is reset first so that a null answer
// reports no breaks.
double* kglSurfaceCellBreaks(const double* knots, int degree, int32_t count, gwNLib::context* ctx, int32_t* n) {
    *n = 0;
    if (count < 2 || degree < 1) return nullptr;
    double* breaks = S_getr1d(2 * count - 3, ctx);
    if (!breaks) return nullptr;
    double previous = KnotAverage(knots, degree, 0);
    for (int32_t i = 1; i < count; i++) {
        const double a = KnotAverage(knots, degree, i);
        breaks[(*n)++] = 0.5 * (previous + a);
        if (i < count - 1) breaks[(*n)++] = a;
        previous = a;
    }
    return breaks;
}

// Breaks {0.25, 0.5, 0.75} with x = 0.5 give 1 from any start, since a value on a break belongs to
// the cell below it. Starting at the previous point's cell keeps each walk short.
int32_t kglFindCell(const double* breaks, int32_t n, double x, int32_t from) {
    int32_t cell = from < 0 ? 0 : from > n ? n : from;
    while (cell < n && breaks[cell] < x) cell++;
    while (cell > 0 && !(breaks[cell - 1] < x)) cell--;
    return cell;
}

// pol->n is the last control point's index. k = 8 with three control points gives 2 · 8 + 1 = 17
// values, with the averages at indices 0, 8 and 16.
double* kglRefinedParams(const kglNCurve& piece, int k, gwNLib::context* ctx, int32_t* n) {
    *n = 0;
    const int32_t last = piece.pol->n;
    double* params = S_getr1d(k * last + 1, ctx);
    if (!params) return nullptr;
    double previous = KnotAverage(piece.knt->U, piece.p, 0);
    params[(*n)++] = previous;
    for (int32_t i = 1; i <= last; i++) {
        const double a = KnotAverage(piece.knt->U, piece.p, i);
        for (int j = 1; j < k; j++) params[(*n)++] = previous + double(j) / k * (a - previous);
        params[(*n)++] = a;
        previous = a;
    }
    return params;
}

// A knot and a control point are removed together, so the knot count stays points plus order.
// Degree 2, knots {0, 0, 0, 0.001, 1, 1, 1} and shortest 0.01 lose knot 0.001 and point 1. The
// last span is then not tested, because three points do not exceed order 3.
int kglDropShortEndSpans(kglNCurve& piece, double shortest) {
    const int32_t p = piece.p;
    if (piece.pol->n <= p) return 1;  // a single span
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    int order = 0;
    if (!piece.GetArrays(&points, &knots, &order)) return 0;
    bool changed = false;
    if (knots[p + 1] - knots[p] < shortest) {
        knots.Remove(p + 1, 1);
        points.Remove(1, 1);
        changed = true;
    }
    const uint32_t m = knots.GetCount() - 1;
    if (points.GetCount() > uint32_t(order) && knots[m - p] - knots[m - p - 1] < shortest) {
        knots.Remove(m - p - 1, 1);
        points.Remove(points.GetCount() - 2, 1);
        changed = true;
    }
    return !changed || piece.Set(points.GetItems(), points.GetCount(), knots.GetItems(), order, 0);
}

// Control points are read as (u, v) after kglNCurveCartesian, and the walk stops at the first one
// more than one cell from the first point's cell. A piece whose knot range is at most shortest
// goes on unsplit, which ends the recursion.
int kglSampleByCells(kglSurfaceSampling& s, kglNCurve& piece) {
    if (!kglDropShortEndSpans(piece, s.shortest)) return 0;
    const kglVector4 first = kglNCurveCartesian(piece.pol->Pw[0]);
    const int32_t cu = kglFindCell(s.uBreaks, s.uBreakCount, first.x, 0);
    const int32_t cv = kglFindCell(s.vBreaks, s.vBreakCount, first.y, 0);
    int32_t u = cu, v = cv;
    bool within = true;
    for (int32_t k = 1; within && k <= piece.pol->n; k++) {
        const kglVector4 q = kglNCurveCartesian(piece.pol->Pw[k]);
        u = kglFindCell(s.uBreaks, s.uBreakCount, q.x, u);
        v = kglFindCell(s.vBreaks, s.vBreakCount, q.y, v);
        within = std::abs(u - cu) <= 1 && std::abs(v - cv) <= 1;
    }
    const double a = PieceStart(piece), b = PieceEnd(piece);
    if (within || b - a <= s.shortest) return kglSampleByChord(s, piece);
    return SplitAndRun(s, piece, a, b, kglSampleByCells);
}

// With every test off, nothing is evaluated. With three control points, q[n / 2] is q[8], the
// middle average. The split falls at the middle of q[0] to q[n - 1], not of the knot range that
// the cell level halves.
int kglSampleByChord(kglSurfaceSampling& s, kglNCurve& piece) {
    if (!kglDropShortEndSpans(piece, s.shortest)) return 0;
    if (s.tolSq <= 0 && s.cosAngle >= 1 && s.maxChord <= 0) return kglEmitPieceStart(s, piece);
    kglNLibScope work;
    int32_t n = 0;
    const double* q = kglRefinedParams(piece, 8, &work.ctx, &n);
    if (!q) return 0;
    if (q[n - 1] - q[0] <= s.shortest) return kglEmitPieceStart(s, piece);
    kglVector2 uv;
    kglVector4 A, B, M;
    if (!MapOnSurface(s, piece, q[0], uv, A) || !MapOnSurface(s, piece, q[n - 1], uv, B) ||
        !MapOnSurface(s, piece, q[n / 2], uv, M))
        return 0;
    bool split = ChordTooCoarse(s, A, B, M);
    for (int32_t i = 1; !split && i < n - 1; i++) {
        kglVector4 Q;
        if (!MapOnSurface(s, piece, q[i], uv, Q)) return 0;
        split = StraysFromChord(s, A, B, Q);
    }
    if (!split) return kglEmitPieceStart(s, piece);
    return SplitAndRun(s, piece, q[0], q[n - 1], kglSampleByChord);
}

// Only the start is emitted; the next piece's start, or the end the caller adds, closes the range.
// uv and point are computed again at the first knot.
int kglEmitPieceStart(kglSurfaceSampling& s, kglNCurve& piece) {
    const double t = PieceStart(piece);
    kglVector2 uv;
    kglVector4 point;
    return MapOnSurface(s, piece, t, uv, point) && kglEmitSample(s, t, uv, point);
}

// Appends in the order params, uv, points. The first failed Append answers 0 and leaves the later
// lists as they were.
int kglEmitSample(kglSurfaceSampling& s, double t, const kglVector2& uv, const kglVector4& point) {
    return (!s.params || s.params->Append(t)) && (!s.uv || s.uv->Append(uv)) &&
           (!s.points || s.points->Append(point));
}
