// Trimmed kglNURBS surfaces: the trim loops sampled into closed parameter-space polygons, for the
// clipped hatch of the wireframe and for whoever needs a trimmed domain as polygons.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/kglBBox.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSTrimData.h"
#include "nurbs/kglPolygon2D.h"

namespace {

// The trim curves of a trimmed surface, prepared for as long as the sampler lives.
class PreparedTrims {
public:
    explicit PreparedTrims(kglNURBSTrimData& trims) : t(trims) {
        for (uint32_t i = 0; i < t.nCurves; i++) t.pCurves[i].Prepare();
    }
    ~PreparedTrims() {
        for (uint32_t i = 0; i < t.nCurves; i++) t.pCurves[i].Unprepare();
    }
    PreparedTrims(const PreparedTrims&) = delete;
    PreparedTrims& operator=(const PreparedTrims&) = delete;

private:
    kglNURBSTrimData& t;
};

// Samples the loops into the outputs, loop after loop.
class LoopSampler {
public:
    LoopSampler(kglNURBS& surface, kglFastMesh<uint32_t>& loopSizes, kglFastMesh<kglVector2>& points)
        : s(surface), sizes(loopSizes), pts(points) {
        // With a drawing tolerance the curves are sampled on a numerics copy of the surface,
        // within that tolerance relative to the size of its control net.
        if (s.pDrawingTolerance && s.pPoints && s.pUKnots && s.pVKnots &&
            numerics.Set(s.pPoints->GetItems(), s.nUCount, s.pUKnots->GetItems(), s.nUOrder, s.nVCount,
                         s.pVKnots->GetItems(), s.nVOrder, 0, 0) &&
            numerics.IsValid()) {
            kglBBox box;
            box.AddPoints(*s.pPoints, nullptr);
            curveTol = box.GetDiagonal() * *s.pDrawingTolerance;
            onSurface = true;
        }
    }

    bool SampleLoop(const kglNURBSTrimData& t, uint32_t firstCurve, uint32_t curveCount, int flags) {
        loopStart = pts.GetCount();
        bool open = false;
        for (uint32_t c = firstCurve; c < firstCurve + curveCount; c++) {
            kglNURBS& curve = t.pCurves[c];
            const bool backwards = t.pCurveFlags && t.pCurveFlags[c];
            if ((flags & 1) && MiddleOutside(curve)) {
                open = true;
                continue;
            }
            if (!(onSurface ? SampleOnSurface(curve, backwards) : SampleSteps(curve, backwards))) return false;
        }
        return CloseLoop(open);
    }

private:
    bool MiddleOutside(kglNURBS& curve) {
        kglVector4 m;
        if (!curve.EvaluateCurvePoint(curve.dU0 + (curve.dU1 - curve.dU0) * 0.5, &m)) return false;
        double u0, u1, v0, v1;
        s.GetUDomain(&u0, &u1);
        s.GetVDomain(&v0, &v1);
        return m.x < u0 || m.x > u1 || m.y < v0 || m.y > v1;
    }

    // The curve's steps from its start, a point within 0.01 of the loop's last one passed over,
    // then its end.
    bool SampleSteps(kglNURBS& curve, bool backwards) {
        const double a = backwards ? curve.dU1 : curve.dU0, b = backwards ? curve.dU0 : curve.dU1;
        const double step = backwards ? -curve.dUStep : curve.dUStep;
        kglVector4 p;
        for (uint32_t i = 0; i < curve.nCurveSteps; i++)
            if (curve.EvaluateCurvePoint(a + i * step, &p) && !NearLast(p) && !pts.Append(kglVector2(p.x, p.y)))
                return false;
        return !curve.EvaluateCurvePoint(b, &p) || pts.Append(kglVector2(p.x, p.y));
    }

    bool NearLast(const kglVector4& p) const {
        return pts.GetCount() > loopStart && pts[pts.GetCount() - 1].DistanceSquared(kglVector2(p.x, p.y)) <= 0.0001;
    }

    bool SampleOnSurface(kglNURBS& curve, bool backwards) {
        if (!curve.pPoints || !curve.pPoints->GetCount() || !curve.pUKnots || !curve.pUKnots->GetCount()) return true;
        kglNCurve numericsCurve;
        kglFastMesh<kglVector2> uv;
        if (!numericsCurve.SetFromArrays(curve.pPoints, curve.pUKnots, curve.nUOrder, 0) ||
            !numericsCurve.TessellateOnSurface(&numerics, curveTol, 0, 0, 0, nullptr, &uv, nullptr))
            return true;  // a curve that cannot be sampled contributes no point
        if (backwards) std::reverse(uv.begin(), uv.end());
        return pts.InsertN(pts.GetCount(), uv.GetItems(), uv.GetCount());
    }

    // A loop that is not open ends on its first point: it is closed as sampled when its ends
    // meet within 0.001 in u and in v, else the first point is repeated.
    bool CloseLoop(bool open) {
        if (pts.GetCount() == 0) return true;  // nothing sampled yet: the loop is left out
        const uint32_t end = pts.GetCount();
        if (!open && end > loopStart) {
            const kglVector2 first = pts[loopStart], last = pts[end - 1];
            if ((std::fabs(last.x - first.x) > 0.001 || std::fabs(last.y - first.y) > 0.001) && !pts.Append(first))
                return false;
        }
        return sizes.Append(pts.GetCount() - loopStart);
    }

    kglNURBS& s;
    kglFastMesh<uint32_t>& sizes;
    kglFastMesh<kglVector2>& pts;
    kglNSurface numerics;
    bool onSurface = false;
    double curveTol = 0;
    uint32_t loopStart = 0;
};

double SignedArea2(const kglVector2* p, uint32_t n) {
    double sum = 0;
    for (uint32_t k = 0; k < n; k++) {
        const kglVector2& prev = p[k ? k - 1 : n - 1];
        sum += prev.x * p[k].y - p[k].x * prev.y;
    }
    return sum;
}

using kglBox2D = std::array<double, 4>;  // min u, min v, max u, max v

kglBox2D LoopBox(const kglVector2* p, uint32_t n) {
    kglBox2D box{1e300, 1e300, -1e300, -1e300};
    for (uint32_t k = 0; k < n; k++)
        box = {std::min(box[0], p[k].x), std::min(box[1], p[k].y), std::max(box[2], p[k].x),
               std::max(box[3], p[k].y)};
    return box;
}

// Every loop is reversed when the loops around its first point and its own clockwise turn add
// up to an odd number: outer loops then run counter-clockwise and the loops inside them
// alternate with depth.
void OrientByNesting(const kglFastMesh<uint32_t>& sizes, kglFastMesh<kglVector2>& points) {
    const uint32_t n = sizes.GetCount();
    std::vector<uint32_t> starts(n);
    for (uint32_t k = 1; k < n; k++) starts[k] = starts[k - 1] + sizes[k - 1];
    std::vector<kglBox2D> boxes(n);
    for (uint32_t j = 0; j < n; j++) boxes[j] = LoopBox(&points[starts[j]], sizes[j]);
    std::vector<bool> reverse(n);
    for (uint32_t i = 0; i < n; i++) {
        if (!sizes[i]) continue;
        const kglVector2 first = points[starts[i]];
        int count = SignedArea2(&points[starts[i]], sizes[i]) < 0 ? 1 : 0;
        for (uint32_t j = 0; j < n; j++)
            if (j != i && kglBox2DContainsStrict(boxes[j].data(), first.x, first.y))
                count += kglPointInPolygon2D(first, &points[starts[j]], sizes[j]) & 1;
        reverse[i] = count & 1;
    }
    for (uint32_t i = 0; i < n; i++)
        if (reverse[i]) kglReverse2DPoints(&points[starts[i]], sizes[i]);
}

}  // namespace

int kglNURBS::GetTrimPolygons(kglFastMesh<uint32_t>* loopSizes, kglFastMesh<kglVector2>* points, int flags) {
    loopSizes->Clear();
    points->Clear();
    if (!pTrimData || pTrimData->nLoops == 0) return 1;
    kglNURBSTrimData& t = *pTrimData;
    uint64_t curvesInLoops = 0;
    for (uint32_t l = 0; l < t.nLoops; l++) curvesInLoops += t.pCurvesPerLoop[l];
    // Loops that name more curves than the data holds are not read.
    if (curvesInLoops > t.nCurves || (t.nCurves && !t.pCurves)) return 0;

    PreparedTrims prepared(t);
    uint64_t reserve = t.nLoops;
    if (!pDrawingTolerance)
        for (uint32_t c = 0; c < t.nCurves; c++) reserve += uint64_t(t.pCurves[c].nCurveSteps) + 1;
    LoopSampler sampler(*this, *loopSizes, *points);
    bool stored = reserve <= UINT32_MAX && points->Reserve(uint32_t(reserve), 0);
    for (uint32_t l = 0, first = 0; stored && l < t.nLoops; first += t.pCurvesPerLoop[l], l++)
        stored = sampler.SampleLoop(t, first, t.pCurvesPerLoop[l], flags);
    if (!stored) {
        loopSizes->Clear();
        points->Clear();
        return 0;
    }
    if (flags & 2) OrientByNesting(*loopSizes, *points);
    return 1;
}
