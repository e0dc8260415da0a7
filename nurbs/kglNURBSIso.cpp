// Lines sampled span by span through prepared kglNURBS records: iso-lines of a surface, a
// parameter-space curve mapped onto a surface (drawn or collected), and a curve into points.
#include <memory>

#include "kits/gs/IwCurve.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "nurbs/kglNURBSSpans.h"

namespace {

// Counts as a surface here only when V knots are present and non-empty, which differs from the
// IsSurface test used elsewhere.
bool HasVKnots(const kglNURBS& n) {
    return n.pVKnots && n.pVKnots->GetCount() > 0;
}

// The curve's points by the geometry kit's tessellation within the chord tolerance, replacing
// the list's.
int KitTessellation(kglNURBS& curve, double chordTolerance, kglFastMesh<kglVector4>& points) {
    IwBSplineCurve* raw = nullptr;
    if (!kglNurbsToIwCurve(&curve, &raw)) return 0;
    // Owning the converted curve here deletes it on every return below.
    std::unique_ptr<IwBSplineCurve> kit(raw);
    IwTA<IwPoint3d> samples;
    // Sampling covers the kit curve's natural interval within the chord tolerance. Returns 0 if
    // the tessellation fails or the list cannot be resized.
    if (kit->Tessellate(kit->GetNaturalInterval(), chordTolerance, 0, 1, nullptr, &samples) != IW_SUCCESS ||
        !points.SetCount(samples.GetSize(), 0))
        return 0;
    for (ULONG i = 0; i < samples.GetSize(); i++) points[i] = {samples[i].x, samples[i].y, samples[i].z, 1.0};
    return 1;
}

}  // namespace

// A non-zero direction holds u at t and runs over the V domain. Zero holds v at t and runs over
// the U domain.
int kglNURBS::DrawIsoLine(double t, int direction) {
    if (!bPrepared || !IsSurface()) return 0;
    return direction ? DrawIsoLineRange(t, direction, dV0, dV1) : DrawIsoLineRange(t, direction, dU0, dU1);
}

int kglNURBS::DrawIsoLineRange(double t, int direction, double from, double to) {
    if (!bPrepared || !IsSurface()) return 0;
    // Both hints persist across all samples of the line, so each span search continues from the
    // previous sample's span. The varying parameter starts at its first valid span.
    uint32_t uHint = direction ? 0 : nUOrder - 1, vHint = direction ? nVOrder - 1 : 0;
    const kglFastMesh<double>& knots = direction ? *pVKnots : *pUKnots;
    // The strip is always opened and closed, even if no sample evaluates. Samples that fail are
    // skipped rather than splitting the strip.
    pDrawCallback->BeginPrimitive(KGL_NURBS_LINE_STRIP);
    kglSampleSpans(knots.GetItems(), knots.GetCount(), direction ? nVOrder : nUOrder, nCurveSteps,
                   from, to, [&](double s) {
                       kglVector4 p;
                       int ok = direction ? EvaluateSurface(&uHint, &vHint, t, s, &p)
                                          : EvaluateSurface(&uHint, &vHint, s, t, &p);
                       if (ok) pDrawCallback->Vertex(&p.x);
                   });
    pDrawCallback->EndPrimitive();
    return 1;
}

// Treats the curve's x and y as (u, v) on this prepared surface and passes each result to sample.
// Returns 0 for a surface without V knots or for a curve that has them. The curve is left
// unprepared on return, even if it was prepared on entry.
template <class F>
int kglNURBS::SampleCurveOnSurface(kglNURBS& curve, F&& sample) {
    if (!bPrepared || !IsSurface() || !HasVKnots(*this) || HasVKnots(curve)) return 0;
    curve.Prepare();
    if (!curve.bPrepared) return 0;
    int result = 1;
    // An order-1 curve yields no samples, and the result stays 1.
    if (nUOrder > 1) {
        uint32_t hint = 0;
        auto at = [&](double t) {
            kglVector4 c, p;
            // sample gets ok = false when either the curve or the surface evaluation fails.
            bool ok = curve.EvaluateCurve(&hint, t, &c) && EvaluateSurfacePoint(c.x, c.y, &p);
            return sample(ok, p);
        };
        // There are nCurveSteps samples by index from dU0, then exactly dU1. For example, 4 steps
        // over [0,1] sample 0, 0.25, 0.5, 0.75 and 1. A 0 from sample stops the walk.
        for (uint32_t i = 0; result && i < curve.nCurveSteps; i++)
            result = at(curve.dU0 + i * curve.dUStep);
        if (result) result = at(curve.dU1);
    }
    curve.Unprepare();
    return result;
}

int kglNURBS::DrawCurveOnSurface(kglNURBS& curve) {
    if (curve.IsDegenerate()) return 0;
    bool open = false;
    int result = SampleCurveOnSurface(curve, [&](bool ok, const kglVector4& p) {
        // The strip opens on the first sample, so nothing is drawn when no sample comes.
        if (!open) pDrawCallback->BeginPrimitive(KGL_NURBS_LINE_STRIP), open = true;
        if (ok) {
            pDrawCallback->Vertex(&p.x);
        } else {
            // A point that does not evaluate breaks the strip.
            pDrawCallback->EndPrimitive();
            pDrawCallback->BeginPrimitive(KGL_NURBS_LINE_STRIP);
        }
        return 1;
    });
    if (open) pDrawCallback->EndPrimitive();
    return result;
}

int kglNURBS::MapCurveOnSurface(kglNURBS& curve, kglFastMesh<kglVector4>* points) {
    if (!points) return 0;
    return SampleCurveOnSurface(curve, [&](bool ok, const kglVector4& p) {
        // Points that fail to evaluate are skipped, but a failed Append stops the sampling with 0.
        return !ok || points->Append({p.x, p.y, p.z, 1.0});
    });
}

int kglNURBS::TessellateCurve(kglFastMesh<kglVector4>* points) {
    if (!bPrepared || HasVKnots(*this) || !points) return 0;
    // The kit path replaces the list's contents, while the sampled path below appends to what is
    // already there.
    if (pKitChordTolerance) return KitTessellation(*this, *pKitChordTolerance, *points);
    if (nUOrder < 2) return 1;
    uint32_t hint = 0;
    bool appended = true;
    kglSampleSpans(pUKnots->GetItems(), pUKnots->GetCount(), nUOrder, nCurveSteps, dU0, dU1,
                   [&](double t) {
                       kglVector4 p;
                       // After one failed Append no more points are evaluated, and the call
                       // answers 0.
                       if (appended && EvaluateCurve(&hint, t, &p)) appended = points->Append(p);
                   });
    return appended;
}

int kglNURBS::GetStepPoints(kglFastMesh<kglVector4>* points) {
    if (!bPrepared || HasVKnots(*this) || !points) return 0;
    if (pKitChordTolerance) return KitTessellation(*this, *pKitChordTolerance, *points);
    points->Clear();
    if (nUOrder < 2) return 1;
    // UINT32_MAX is refused so that nCurveSteps + 1 cannot wrap to a count of 0.
    if (nCurveSteps == UINT32_MAX || !points->SetCount(nCurveSteps + 1, 0)) return 0;
    uint32_t hint = nUOrder - 1;
    // Each step from the start by index, so that no running sum drifts past the end.
    for (uint32_t i = 0; i <= nCurveSteps; i++) {
        kglVector4& p = (*points)[i];
        if (!EvaluateCurve(&hint, i < nCurveSteps ? dU0 + i * dUStep : dU1, &p)) {
            points->Clear();
            return 0;
        }
        // w is forced to 1 whatever the evaluation left there.
        p.w = 1;
    }
    return 1;
}
