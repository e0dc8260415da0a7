// The lines touching two curves, seen in a plane: Newton's method on the two touching
// conditions from a grid of starting pairs over both curves' pieces, the converged pairs
// kept once; and the nearest approach of two curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>

#include "kits/gs/IwEngineCurve.h"

namespace {

// Starting parameters per piece between break parameters, and Newton's limits.
constexpr int kSeedsPerPiece = 4, kMostSeeds = 48, kSteps = 30;

IwVector3d Sub(const IwVector3d& a, const IwVector3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// (a x b) . n: the turn from a to b seen along n.
double Turn(const IwVector3d& a, const IwVector3d& b, const IwVector3d& n) {
    // For a=(1,0,0), b=(0,1,0) and n=(0,0,1) this gives 1. It is 0 when a and b look parallel
    // along n.
    return (a.y * b.z - a.z * b.y) * n.x + (a.z * b.x - a.x * b.z) * n.y + (a.x * b.y - a.y * b.x) * n.z;
}

std::vector<double> Seeds(const IwCurve& c, const IwExtent1d& interval) {
    IwTA<double> breaks;
    // The break parameters split the interval into pieces, and each piece gets its own seeds.
    c.GetBreakParameters(interval, breaks);
    std::vector<double> ends{interval.min};
    for (ULONG i = 0; i < breaks.GetSize(); i++) ends.push_back(breaks[i]);
    ends.push_back(interval.max);
    // perPiece is min(4, 48/pieces), at least 1. Three pieces get 4 seeds each, 20 pieces get 2,
    // and 60 pieces get 1 each because the quotient 0 is raised.
    const int perPiece = std::max(1, std::min(kSeedsPerPiece, kMostSeeds / int(ends.size() - 1)));
    std::vector<double> seeds;
    for (size_t k = 0; k + 1 < ends.size(); k++)
        for (int j = 0; j < perPiece; j++) seeds.push_back(ends[k] + (ends[k + 1] - ends[k]) * (j + 0.5) / perPiece);
    return seeds;
}

}  // namespace

IwStatus IwCurve::GlobalCurveSolve(const IwExtent1d& interval, const IwCurve& other, const IwExtent1d& otherInterval,
                                   int operation, double tol, const double*, const IwVector3d& direction, int,
                                   IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    // Minimizing goes to IwNearestCurvePoints, which ignores tol and direction.
    if (operation == IW_SO_MINIMIZE) return IwNearestCurvePoints(*this, interval, other, otherInterval, solutions);
    if (operation != IW_SO_TANGENT_LINES) return IW_ERR_NOT_SUPPORTED;
    IwVector3d n = direction;
    // Direction must unitize to serve as the viewing normal n. Tol must be positive and finite,
    // and both intervals increasing with finite length.
    if (!(tol > 0) || !std::isfinite(tol) || n.Unitize() != IW_SUCCESS || !(interval.max > interval.min) ||
        !(otherInterval.max > otherInterval.min) || !std::isfinite(interval.GetLength()) ||
        !std::isfinite(otherInterval.GetLength()))
        return IW_ERR_BAD_DATA;
    std::vector<IwSolution> found;
    const double spanA = interval.GetLength(), spanB = otherInterval.GetLength();
    // Each pair of seeds, one from each curve, starts its own Newton run.
    for (double t0 : Seeds(*this, interval))
        for (double s0 : Seeds(other, otherInterval)) {
            double t = t0, s = s0;
            bool converged = false;
            IwTA<IwVector3d> a, b;
            for (int step = 0; step < kSteps && !converged; step++) {
                // Two derivatives give point, tangent and second derivative in [0..2]. Any failed
                // evaluation aborts the whole solve with IW_ERR_KERNEL, dropping lines already
                // found.
                if (Evaluate(t, 2, a) != IW_SUCCESS || other.Evaluate(s, 2, b) != IW_SUCCESS) return IW_ERR_KERNEL;
                // Both tangents lie along the chord d = B - A.
                const IwVector3d d = Sub(b[0], a[0]);
                // f1 and f2 vanish when both tangents look parallel to d along n.
                const double f1 = Turn(d, a[1], n), f2 = Turn(d, b[1], n);
                // These are the partial derivatives of f1 and f2. d/dt of f1 is
                // Turn(-a1,a1)+Turn(d,a2), and the first term is zero, so only Turn(d,a2) remains.
                // The same holds for j22.
                const double j11 = Turn(d, a[2], n), j12 = Turn(b[1], a[1], n);
                const double j21 = Turn(Sub({0, 0, 0}, a[1]), b[1], n), j22 = Turn(d, b[2], n);
                const double det = j11 * j22 - j12 * j21;
                // A near-singular Jacobian stops this run, and the run counts as unconverged.
                if (!(std::fabs(det) > 1e-300)) break;
                // Cramer's rule solves J·(dt,ds)=(f1,f2).
                const double dt = (f1 * j22 - f2 * j12) / det, ds = (j11 * f2 - j21 * f1) / det;
                // Clamping keeps a step past an end resting on that end.
                t = std::clamp(t - dt, interval.min, interval.max);
                s = std::clamp(s - ds, otherInterval.min, otherInterval.max);
                // A run converges when both steps are below 1e-12 times their interval length,
                // using at least 1.
                converged = std::fabs(dt) <= 1e-12 * std::max(1.0, spanA) && std::fabs(ds) <= 1e-12 * std::max(1.0, spanB);
            }
            // The curves are evaluated again because the loop's values belong to the parameters
            // before the last step.
            if (!converged || Evaluate(t, 1, a) != IW_SUCCESS || other.Evaluate(s, 1, b) != IW_SUCCESS) continue;
            // A line through a point both curves share touches nothing in particular.
            const IwVector3d d = Sub(b[0], a[0]);
            const double chord = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (chord <= tol) continue;
            const double la = a[1].Length(), lb = b[1].Length();
            // The ratio is the sine of the angle between chord and tangent, which must be at most
            // 1e-9 for each curve. A zero-length tangent is rejected.
            if (!(la > 0 && lb > 0) || std::fabs(Turn(d, a[1], n)) > 1e-9 * chord * la ||
                std::fabs(Turn(d, b[1], n)) > 1e-9 * chord * lb)
                continue;
            bool seen = false;
            // A line counts as found already when both parameters lie within 1e-8 of the interval
            // length, using at least 1.
            for (const IwSolution& f : found)
                seen |= std::fabs(f.thisStart - t) <= 1e-8 * std::max(1.0, spanA) &&
                        std::fabs(f.otherStart - s) <= 1e-8 * std::max(1.0, spanB);
            if (seen) continue;
            IwSolution solution;
            solution.type = IW_SOLUTION_POINT;
            solution.thisStart = solution.thisEnd = t;
            solution.otherStart = solution.otherEnd = s;
            solution.distance = chord;
            found.push_back(solution);
        }
    // Results are ordered by this curve's parameter, and ties by the other curve's.
    std::sort(found.begin(), found.end(), [](const IwSolution& x, const IwSolution& y) {
        return x.thisStart < y.thisStart || (x.thisStart == y.thisStart && x.otherStart < y.otherStart);
    });
    for (const IwSolution& f : found) solutions.Add(f);
    return IW_SUCCESS;
}

IwStatus IwNearestCurvePoints(const IwCurve& a, const IwExtent1d& ia, const IwCurve& b, const IwExtent1d& ib,
                              IwSolutionArray& solutions) {
    solutions.RemoveAll();
    // Both curves must be B-splines. A B-spline without a space engine curve gives
    // IW_ERR_BAD_DATA.
    if (!a.IsKindOf(IwBSplineCurve_TYPE) || !b.IsKindOf(IwBSplineCurve_TYPE)) return IW_ERR_NOT_SUPPORTED;
    IwBSplineCurve::Engine* ea = static_cast<const IwBSplineCurve&>(a).GetEngine();
    IwBSplineCurve::Engine* eb = static_cast<const IwBSplineCurve&>(b).GetEngine();
    if (!ea || !eb || !ea->c3 || !eb->c3 || !(ia.max > ia.min) || !(ib.max > ib.min)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        // Parallel stretches give the solver no isolated answer; the projections of points of
        // the first curve onto the second always give one, which the solver may better.
        IwSolution best(ia.min, 1e300);
        constexpr int kSamples = 64;
        for (int k = 0; k <= kSamples; k++) {
            // Sixty-five samples, k = 0 to 64, at fractions k/64 of the first interval, each
            // projected onto the second curve.
            const double t = ia.Evaluate(double(k) / kSamples);
            const gp_Pnt p = ea->c3->Value(t);
            GeomAPI_ProjectPointOnCurve proj(p, eb->c3, ib.min, ib.max);
            std::vector<std::pair<double, double>> found;
            for (int i = 1; i <= proj.NbPoints(); i++) found.push_back({proj.Parameter(i), proj.Distance(i)});
            // The ends of the second curve are also candidates, since the projection gives only
            // perpendicular feet.
            for (double s : {ib.min, ib.max}) found.push_back({s, eb->c3->Value(s).Distance(p)});
            for (auto [s, d] : found)
                if (d < best.distance) {
                    best = IwSolution(t, d);
                    best.otherStart = s;
                }
        }
        GeomAPI_ExtremaCurveCurve ext(ea->c3, eb->c3, ia.min, ia.max, ib.min, ib.max);
        // The extrema result replaces the sampled answer only when it is strictly nearer. Parallel
        // curves, or curves with no extrema, keep the sampled answer.
        if (!ext.Extrema().IsParallel() && ext.NbExtrema() > 0 && ext.LowerDistance() < best.distance) {
            double t, s;
            ext.LowerDistanceParameters(t, s);
            best = IwSolution(t, ext.LowerDistance());
            best.otherStart = s;
        }
        // A single answer is reported as a point on each curve.
        best.thisStart = best.thisEnd = best.param;
        best.otherEnd = best.otherStart;
        best.type = IW_SOLUTION_POINT;
        solutions.Add(best);
        return IW_SUCCESS;
    });
}
