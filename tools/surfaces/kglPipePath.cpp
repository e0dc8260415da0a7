// Rebuilding a pipe's path curve: knot refinement span by span, or points at the curve's
// evaluation steps or along its tessellation interpolated again (a closed curve takes them as
// the control points of a cubic that closes periodically).
#include "tools/surfaces/kglPipePath.h"

#include <algorithm>
#include <vector>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

// A span shorter than this per subdivision is left whole.
constexpr double kPathShortestStep = 0.001;
constexpr int32_t kPathFewestSamples = 2;
// The tessellation's chord tolerance is never finer than this.
constexpr double kPathFinestChord = 0.001;
// Chord-length parameters for the interpolation through the samples.
constexpr int kPathChordParameters = 2;

// Each span of the domain longer than s steps gains s - 1 evenly spaced knots. The list also
// carries the knot vector's own ends, which the refinement maps onto themselves and never
// inserts, so no end knot rises past the order.
void SubdividePathSpans(kglNURBS& curve, int32_t s)
{
    const uint32_t order = curve.GetUOrder();
    const kglFastMesh<double>& U = *curve.GetUKnots();
    const uint32_t K = U.GetCount();
    if (s <= 1 || K < 2 * order)
        return;
    // However many spans the curve has, the subdivision adds about as many rows as a surface
    // tool may build.
    const uint32_t spans = K - 2 * order + 1;
    s = int32_t(std::min<int64_t>(s, 1 + int64_t(kglMostNetPoints) / spans));
    std::vector<double> list{U[0]};
    for (uint32_t j = order - 1; j + order < K; j++) {
        const double a = U[j], b = U[j + 1];
        if (b - a > s * kPathShortestStep)
            for (int32_t i = 1; i < s; i++)
                list.push_back(a + (b - a) * i / s);
    }
    list.push_back(U[K - 1]);
    curve.RefineKnots(list.data(), uint32_t(list.size()), 0, 0);
}

// The curve through the points, or for a closed path the cubic on all of them but the last
// (which repeats the first); the curve stays as it was when the fit gives nothing.
void FitPathThrough(kglNURBS& curve, const kglFastMesh<kglVector4>& points, bool periodic)
{
    if (points.GetCount() == 0)
        return;
    kglNURBS fitted;
    if (periodic)
        fitted.SetCubicControlPoints(points.begin(), std::max(points.GetCount() - 1, 1u));
    else
        fitted.InterpolatePoints(points.begin(), points.GetCount(), kPathChordParameters);
    if (fitted.GetPointsSize() > 0 && fitted.GetUKnotsSize() > 0)
        curve.Copy(fitted);
}

void ResamplePath(kglNURBS& curve, bool periodic, int32_t samples)
{
    if (periodic)
        curve.MakePeriodic(0);
    curve.SetCurveSteps(uint32_t(std::clamp(samples, kPathFewestSamples, int32_t(kglMostNetPoints))) - 1);
    curve.Prepare();
    kglFastMesh<kglVector4> points;
    const bool sampled = curve.GetStepPoints(&points);
    curve.Unprepare();
    if (sampled)
        FitPathThrough(curve, points, periodic);
}

void TessellatePath(kglNURBS& curve, bool periodic, double tolerance)
{
    kglNCurve exact;
    kglFastMesh<kglVector4> points;
    if (exact.SetFromArrays(curve.GetPoints(), curve.GetUKnots(), curve.GetUOrder(), periodic) &&
        exact.Tessellate(std::max(tolerance, kPathFinestChord), 0, 0, nullptr, &points))
        FitPathThrough(curve, points, periodic);
}

}  // namespace

bool kglRebuildPathCurve(kglLKLD_NurbsCurveDesc& desc, const kglPathRebuild& how)
{
    // The arrays as stored: a periodic curve keeps its open form, which each rebuild closes itself.
    const uint32_t n = desc.mshPoints.GetCount();
    if (desc.nOrder < 1 || uint64_t(desc.mshKnots.GetCount()) != uint64_t(n) + uint32_t(desc.nOrder))
        return false;
    kglNURBS curve;
    if (!curve.Set(desc.mshPoints.GetItems(), desc.mshKnots.GetItems(), uint32_t(desc.nOrder), n, 1, nullptr, 0))
        return false;
    const bool periodic = (desc.nFlags & NURBS_DESC_PERIODIC) != 0;
    switch (how.mode) {
        case kglPathRebuild::REFINE_KNOTS:
            if (!periodic)
                SubdividePathSpans(curve, how.subdivisions);
            break;
        case kglPathRebuild::RESAMPLE: ResamplePath(curve, periodic, how.samples); break;
        default:
            // NaN and other tolerances the tessellation cannot work with take the finest chord.
            TessellatePath(curve, periodic, how.tolerance >= kPathFinestChord ? how.tolerance : kPathFinestChord);
            break;
    }
    if (!desc.mshPoints.Assign(*curve.GetPoints()) || !desc.mshKnots.Assign(*curve.GetUKnots()))
        return false;
    desc.nOrder = int32_t(curve.GetUOrder());
    desc.DropCaches();
    return kglClearPointFlags(desc);
}
