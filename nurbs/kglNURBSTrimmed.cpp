// Trimmed kglNURBS surfaces shaded and tessellated: the parameter grid plus the sampled trim
// loops handed to the trimmed-domain triangulator, which draws or stores the triangles.
#include <algorithm>
#include <cmath>
#include <functional>

#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSTrimData.h"
#include "nurbs/kglTriRegion.h"

namespace {

// The grid points and the trim points of one job, with the loops' sizes and point indices.
struct TrimJob {
    kglFastMesh<kglVector2> points;
    kglFastMesh<uint32_t> sizes;
    kglFastMesh<uint32_t> indices;
    uint32_t gridCount = 0;
};

// (nus + 1) x (nvs + 1) parameter points row by row, the last column and row exactly on the
// domain's ends.
bool AddGrid(const kglNURBS& s, TrimJob& job) {
    const uint64_t n = (uint64_t(s.nUSegments) + 1) * (uint64_t(s.nVSegments) + 1);
    if (n > UINT32_MAX / 2 || !job.points.Reserve(uint32_t(n), 0)) return false;
    for (uint32_t j = 0; j <= s.nVSegments; j++) {
        const double v = j < s.nVSegments ? s.dV0 + j * s.dVStep : s.dV1;
        for (uint32_t i = 0; i <= s.nUSegments; i++)
            job.points.Append(kglVector2(i < s.nUSegments ? s.dU0 + i * s.dUStep : s.dU1, v));
    }
    job.gridCount = uint32_t(n);
    return true;
}

// Samples the trim loops into the job's trim points. A point near an earlier point of its loop
// is passed over, except that a curve's end replaces the point just before it; `map` takes a
// curve point into the plane where that nearness is measured.
class TrimSampler {
public:
    TrimSampler(TrimJob& j, double near2, std::function<kglVector2(const kglVector4&)> m)
        : job(j), nearSq(near2), map(std::move(m)) {}

    bool SampleLoops(kglNURBSTrimData& t, bool closeGaps) {
        for (uint32_t l = 0, first = 0; l < t.nLoops; first += t.pCurvesPerLoop[l], l++) {
            loopStart = job.points.GetCount();
            for (uint32_t c = first; c < first + t.pCurvesPerLoop[l]; c++)
                if (!SampleCurve(t.pCurves[c], t.pCurveFlags && t.pCurveFlags[c])) return false;
            if (closeGaps && !(t.pLoopFlags && t.pLoopFlags[l]) && !CloseGap()) return false;
            const uint32_t n = job.points.GetCount() - loopStart;
            if (n == 0) continue;  // a loop without points bounds nothing
            if (!job.sizes.Append(n)) return false;
            for (uint32_t i = loopStart; i < job.points.GetCount(); i++)
                if (!job.indices.Append(i)) return false;
        }
        return true;
    }

private:
    bool SampleCurve(kglNURBS& curve, bool backwards) {
        curve.Prepare();
        const double a = backwards ? curve.dU1 : curve.dU0, b = backwards ? curve.dU0 : curve.dU1;
        const double step = backwards ? -curve.dUStep : curve.dUStep;
        bool stored = true;
        kglVector4 p;
        for (uint32_t i = 0; stored && i < curve.nCurveSteps; i++)
            if (curve.EvaluateCurvePoint(a + i * step, &p)) stored = Add(map(p), false);
        if (stored && curve.EvaluateCurvePoint(b, &p)) stored = Add(map(p), true);
        curve.Unprepare();
        return stored;
    }

    bool Add(kglVector2 p, bool end) {
        const uint32_t n = job.points.GetCount();
        if (end && n > loopStart && job.points[n - 1].DistanceSquared(p) < nearSq) {
            job.points[n - 1] = p;
            return true;
        }
        for (uint32_t i = loopStart; i < n; i++)
            if (job.points[i].DistanceSquared(p) < nearSq) return true;
        return job.points.Append(p);
    }

    // Straight points from the loop's last point towards its first, sqrt(near) apart along the
    // larger coordinate difference, when the two ends lie farther apart than that.
    bool CloseGap() {
        const uint32_t n = job.points.GetCount();
        if (n <= loopStart) return true;
        const kglVector2 first = job.points[loopStart], last = job.points[n - 1];
        if (first.DistanceSquared(last) <= nearSq) return true;
        const double spacing = std::sqrt(nearSq);
        const double larger = std::max(std::fabs(first.x - last.x), std::fabs(first.y - last.y));
        const int count = int(std::floor(larger / spacing)) - 1;
        for (int k = 1; k <= count; k++) {
            const double f = k * spacing / larger;
            if (!job.points.Append({last.x + f * (first.x - last.x), last.y + f * (first.y - last.y)}))
                return false;
        }
        return true;
    }

    TrimJob& job;
    const double nearSq;
    std::function<kglVector2(const kglVector4&)> map;
    uint32_t loopStart = 0;
};

// The job's points in the unit square of the prepared domain, its loops, the domain and the
// texture transform of the record, ready for the triangulator.
kglTriRegion MakeRegion(kglNURBS& s, const TrimJob& job) {
    kglTriRegion r;
    r.Init();
    r.pPoints = job.points.GetItems();
    r.nGridPoints = job.gridCount;
    r.nTrimPoints = job.points.GetCount() - job.gridCount;
    r.nLoops = job.sizes.GetCount();
    r.pLoopLengths = job.sizes.GetItems();
    r.pLoopIndices = job.indices.GetItems();
    r.nRowLength = int32_t(s.nUSegments + 1);
    r.pSurface = &s;
    r.nRegionFlag = 1;
    r.umin = s.dU0;
    r.du = s.dU1 - s.dU0;
    r.vmin = s.dV0;
    r.dv = s.dV1 - s.dV0;
    r.au = 1.0 / s.dTexScale[0];
    r.av = 1.0 / s.dTexScale[1];
    r.bu = -s.dTexOffset[0] / s.dTexScale[0];
    r.bv = -s.dTexOffset[1] / s.dTexScale[1];
    const double theta = s.dTexRotation * 0.01745329251994;
    r.sinA = std::sin(theta);
    r.cosA = std::cos(theta);
    return r;
}

kglVector2 Normalised(const kglNURBS& s, double u, double v) {
    return {(u - s.dU0) / (s.dU1 - s.dU0), (v - s.dV0) / (s.dV1 - s.dV0)};
}

// Loops that name more curves than the data holds are not read.
bool TrimDataReadable(const kglNURBSTrimData* t) {
    if (!t) return true;
    uint64_t named = 0;
    for (uint32_t l = 0; l < t->nLoops; l++) named += t->pCurvesPerLoop[l];
    return named <= t->nCurves && (t->nCurves == 0 || t->pCurves);
}

}  // namespace

int kglNURBS::DrawTrimmed() {
    kglTrimTriangulateFunction triangulate = kglTrimTriangulator();
    if (!bPrepared || !IsSurface() || !triangulate || !TrimDataReadable(pTrimData)) return 0;
    TrimJob job;
    if (!AddGrid(*this, job)) return 0;
    for (kglVector2& p : job.points) p = Normalised(*this, p.x, p.y);
    if (pTrimData) {
        TrimSampler sampler(job, 0.0005, [this](const kglVector4& p) { return Normalised(*this, p.x, p.y); });
        if (!sampler.SampleLoops(*pTrimData, true)) return 0;
    }
    kglTriRegion region = MakeRegion(*this, job);
    region.nDrawFlag = 1;
    return triangulate(&region, pDrawCallback);
}

int kglNURBS::TessellateTrimmed(kglFastMesh<kglVector4>* points, kglFastMesh<uint32_t>* indices,
                                kglFastMesh<kglVector4>* normals, kglFastMesh<kglVector2>* texCoords) {
    kglTrimTriangulateFunction triangulate = kglTrimTriangulator();
    if (!bPrepared || !IsSurface() || !triangulate || !TrimDataReadable(pTrimData)) return 0;
    TrimJob job;
    uint64_t trimPoints = 0;
    if (pTrimData)
        for (uint32_t c = 0; c < pTrimData->nCurves; c++) trimPoints += uint64_t(pTrimData->pCurves[c].nCurveSteps) + 1;
    const uint64_t total = (uint64_t(nUSegments) + 1) * (uint64_t(nVSegments) + 1) + trimPoints;
    if (total > UINT32_MAX / 2 || !job.points.Reserve(uint32_t(total), 0) || !AddGrid(*this, job)) return 0;
    if (pTrimData) {
        TrimSampler sampler(job, 0.0001, [](const kglVector4& p) { return kglVector2(p.x, p.y); });
        if (!sampler.SampleLoops(*pTrimData, false)) return 0;
    }
    for (kglVector2& p : job.points) p = Normalised(*this, p.x, p.y);
    kglTriRegion region = MakeRegion(*this, job);
    region.pIndices = indices;
    region.pNormals = normals;
    region.pPoints3D = points;
    region.pTexCoords = texCoords;
    return triangulate(&region, pDrawCallback);
}
