// Parameter curves on numerics surfaces (x = u, y = v): their 3D image by approximation of the
// composition surface(curve(t)), their adaptive sampling into parameters, (u, v) points and
// surface points, and their drawing.
#include <algorithm>
#include <cmath>

#include "kits/gs/IwSurface.h"
#include "nurbs/kglCurvePolylines.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurveOnSurface.h"
#include "nurbs/kglNCurvePoints.h"
#include "nurbs/kglNCurveSampling.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBSDrawCallback.h"

namespace {

// The composition kgl_N_appcos approximates, read by its evaluator.
kglNCurve* appcosCurve = nullptr;
// Both pointers keep the inputs of the last kgl_N_appcos call after it returns; they are never
// reset.
kglNSurface* appcosSurface = nullptr;

double LengthSq(const gwNLib::vector& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// The surface point at the curve's parameter t (side 1), parameters clamped.
bool SurfaceAt(kglNCurve* uv, kglNSurface* surface, double t, gwNLib::point* out) {
    // t is clamped into the whole knot range before the curve is evaluated from side 1.
    uv->ClampParameter(t);
    gwNLib::point q;
    if (N_curevn(uv, t, 1, &q) != gwNLib::NL_OK) return false;
    // The curve's x and y become the surface parameters and are clamped into the surface's range
    // before the surface is evaluated.
    surface->ClampParameters(&q.x, &q.y);
    return N_surevn(surface, q.x, q.y, 1, 1, out) == gwNLib::NL_OK;
}

// The tangent of surface(uv(t)) at an end (side 1 at the start, 2 at the end); a finite
// difference where the derivative vanishes. False when an evaluation fails; *has tells whether
// a usable tangent was found.
bool EndTangent(kglNCurve* uv, kglNSurface* surface, double t, short side, gwNLib::vector* T,
                bool* has) {
    gwNLib::vector d[2];
    // d[0] is the (u, v) point and d[1] its derivative in t, evaluated from the given side.
    if (N_curder(uv, t, side, 1, d) != gwNLib::NL_OK) return false;
    double at[2], dir[2];
    A_extpoc(&d[0], at);
    A_extpoc(&d[1], dir);
    surface->ClampParameters(&at[0], &at[1]);
    gwNLib::point S;
    gwNLib::vector Su, Sv;
    if (!surface->Evaluate(at[0], at[1], &S.x, nullptr, &Su.x, &Sv.x, nullptr, nullptr, nullptr))
        return false;
    *T = A_compoi(dir[0], &Su, dir[1], &Sv);
    // By the chain rule, the tangent is Su du/dt + Sv dv/dt. Below 1e-7 squared length, a chord to
    // a point 0.0001 inside the domain replaces it, oriented along increasing t at either end.
    if (LengthSq(*T) < 1e-7) {
        gwNLib::point near;
        if (!SurfaceAt(uv, surface, side == 1 ? t + 0.0001 : t - 0.0001, &near)) return false;
        *T = side == 1 ? G_vecdir(&S, &near) : G_vecdir(&near, &S);
    }
    *has = LengthSq(*T) >= 1e-7;
    // A tangent still too short leaves *has false; the call succeeds and that end is left free.
    return true;
}

}  // namespace

short kglAppcosEvaluate(double t, gwNLib::point* out) {
    // Only the global pointers reach this function, because N_apppca passes just t to its
    // evaluator.
    return SurfaceAt(appcosCurve, appcosSurface, t, out) ? gwNLib::NL_OK : gwNLib::NL_FAIL;
}

short kgl_N_appcos(kglNCurve* uv, kglNSurface* surface, short degree, short endTangents, int method,
                   double tol, double limit, kglNCurve* result, gwNLib::context* resultCtx) {
    kglNLibScope work;
    // The call rejects a degree below 2 or a result record that U_iscurn does not accept,
    // recording code 14.
    if (degree < 2 || U_iscurn(result) != gwNLib::NL_OK) {
        E_seterr(gwNLib::NL_ERR_OUT_OF_RANGE, "kgl_N_appcos");
        return gwNLib::NL_FAIL;
    }
    // The pointers must be set before N_apppca starts calling kglAppcosEvaluate.
    appcosCurve = uv;
    appcosSurface = surface;
    double t0, t1;
    if (U_curpar(uv, &t0, &t1) != gwNLib::NL_OK) return gwNLib::NL_FAIL;
    uv->ClampParameter(t0);
    uv->ClampParameter(t1);
    gwNLib::vector start{}, end{};
    bool hasStart = false, hasEnd = false;
    // Evaluation failures at either end fail the call. A tangent that is merely not found is
    // passed as nullptr, so that end is unconstrained.
    if (endTangents && (!EndTangent(uv, surface, t0, 1, &start, &hasStart) ||
                        !EndTangent(uv, surface, t1, 2, &end, &hasEnd)))
        return gwNLib::NL_FAIL;
    // The fit is made into a copy of result's record, and result is assigned only when the status
    // is NL_OK.
    gwNLib::curve fitted = *result;
    const short status = N_apppca(kglAppcosEvaluate, t0, t1, hasStart ? &start : nullptr,
                                  hasEnd ? &end : nullptr, degree, method, 0, tol, limit, MTOL,
                                  &fitted, resultCtx);
    if (status == gwNLib::NL_OK) static_cast<gwNLib::curve&>(*result) = fitted;
    return status;
}

namespace {

// The common frame of MakeCurveOnSurface and LiftCurveOnSurface: result cleared, the parameter
// curve copied and cleaned, build(source) run (true when it made the result), else the
// degenerate line at the surface point of the first control point; the clean-up last.
template <class Build>
int CurveOnSurface(kglNCurve& result, kglNCurve* uv, kglNSurface* surface, Build&& build) {
    // result is cleared first, so every early return of 0 leaves it empty. source is a copy, so
    // CleanKnots never touches the caller's uv.
    result.Clear();
    if (!uv || !surface) return 0;
    kglNCurve source;
    if (!source.Copy(*uv)) return 0;
    source.CleanKnots();
    if (!source.IsValid() || !surface->IsValid()) return 0;
    // When build fails, the call still returns 1. result becomes a degree-1 line of two equal
    // points, with knots 0,0,1,1, at the surface point under the first control point.
    if (!build(source)) {
        result.Clear();
        // Taken in Cartesian form, so that a rational parameter curve gives its own point.
        const kglVector4 first = kglNCurveCartesian(source.pol->Pw[0]);
        double u = first.x, v = first.y;
        surface->ClampParameters(&u, &v);
        gwNLib::point S;
        if (N_surevn(surface, u, v, 1, 1, &S) != gwNLib::NL_OK) return 0;
        // If either allocation fails, result is cleared and the call returns 0.
        result.pol = S_getpol(1, &result.ctx);
        result.knt = S_getknt(3, &result.ctx);
        if (!result.pol || !result.knt) {
            result.Clear();
            return 0;
        }
        result.p = 1;
        result.pol->Pw[0] = result.pol->Pw[1] = {S.x, S.y, S.z, gwNLib::NL_W0};
        const double knots[4] = {0, 0, 1, 1};
        std::copy_n(knots, 4, result.knt->U);
    }
    // Knots are cleaned for both the built and the degenerate result.
    result.CleanKnots();
    return 1;
}

}  // namespace

int kglNCurve::MakeCurveOnSurface(kglNCurve* uv, kglNSurface* surface, int order, double tol) {
    // The approximation is tried with end tangents first and then without. The degree is order -
    // 1, with method 2 and limit 1e6, and the result goes into this curve's context.
    return CurveOnSurface(*this, uv, surface, [&](kglNCurve& source) {
        // Without the end tangents when they cannot be kept.
        for (short tangents : {1, 0})
            if (kgl_N_appcos(&source, surface, short(order - 1), tangents, 2, tol, 1000000.0, this, &ctx) ==
                gwNLib::NL_OK)
                return true;
        return false;
    });
}

int kglNCurve::LiftCurveOnSurface(kglNCurve* uv, kglNSurface* surface, double tol) {
    return CurveOnSurface(*this, uv, surface, [&](kglNCurve& source) {
        // kglLiftCurveOnSurface returns 0 for success, so the comparison turns it into build's
        // true.
        return kglLiftCurveOnSurface(&source, surface, tol, this) == 0;
    });
}

int kglLiftCurveOnSurface(kglNCurve* uv, kglNSurface* surface, double tol, kglNCurve* result) {
    // local stays alive past the inner block, while the kit surface and curve wrappers end with
    // that block, before lifted is read.
    IwContext local(1000, 200, 200, 200);
    IwBSplineCurve* lifted = nullptr;
    {
        IwBSplineSurface kitSurface(local, surface);
        IwBSplineCurve kitCurve(local, uv, 2);
        double achieved = tol;
        kitSurface.LiftCurve(local, kitSurface.GetNaturalUVDomain(), kitCurve, kitCurve.GetNaturalInterval(),
                             tol, &achieved, lifted);
    }
    // A missing lifted curve or a failed copy into result both give 1.
    const gwNLib::curve* record = lifted ? lifted->GetGwNurbPointer() : nullptr;
    if (!record || !result->SetFromNLibCurve(*record)) return 1;
    return 0;
}

int kglNCurve::TessellateOnSurface(kglNSurface* surface, double distTol, double angleDeg,
                                   double maxChord, uint32_t count, kglFastMesh<double>* params,
                                   kglFastMesh<kglVector2>* uv, kglFastMesh<kglVector4>* points) {
    // Each output is cleared on entry. A failure part-way through can leave samples already
    // emitted.
    if (params) params->Clear();
    if (uv) uv->Clear();
    if (points) points->Clear();
    if (!surface || !IsValid() || !surface->IsValid()) return 0;
    kglNLibScope work;
    kglSurfaceSampling s;
    // Cell breaks come from each knot vector with its degree and point count; sampling stops when
    // either list cannot be made.
    s.uBreaks = kglSurfaceCellBreaks(surface->knu->U, surface->p, surface->net->n + 1, &work.ctx, &s.uBreakCount);
    s.vBreaks = kglSurfaceCellBreaks(surface->knv->U, surface->q, surface->net->m + 1, &work.ctx, &s.vBreakCount);
    if (!s.uBreaks || !s.vBreaks) return 0;
    double t0, t1;
    GetDomain(&t0, &t1);
    s.surface = surface;
    s.tolSq = distTol * distTol;
    // An angle tolerance of 0 asks for no angle test.
    s.cosAngle = angleDeg > 0 ? std::cos(angleDeg * 0.01745329251994) : 1.0;
    // An angle of 0 or below makes cosAngle 1, which turns off the angle test.
    s.maxChord = maxChord;
    s.params = params;
    s.uv = uv;
    s.points = points;
    // Steps shorter than a thousandth of the domain are treated as too short. For example, a
    // domain [0, 2] gives 0.002.
    s.shortest = 0.001 * (t1 - t0);

    bool sampled = true;
    // A degree-1 curve is sampled one straight segment at a time, as its own two-point curve; the
    // loop stops at the first failure.
    if (p == 1) {
        for (int32_t i = 0; sampled && i < pol->n; i++) {
            // Segment i spans U[i+1]..U[i+2]. For example, knots 0,0,1,2,2 give segments [0,1] and
            // [1,2].
            const double a = knt->U[i + 1], b = knt->U[i + 2];
            if (!(b > a)) continue;  // a double knot: the segment has no parameter length
            const kglVector4 ends[2] = {kglNCurveCartesian(pol->Pw[i]), kglNCurveCartesian(pol->Pw[i + 1])};
            const double knots[4] = {a, a, b, b};
            kglNCurve segment;
            sampled = segment.Set(ends, 2, knots, 2, 0) && kglSampleByCells(s, segment);
        }
    } else if (count > 2) {
        // With count > 2, the domain is cut into count - 1 equal pieces. For example, [0,1] with
        // count 4 gives [0,1/3], [1/3,2/3] and [2/3,1].
        for (uint32_t i = 0; sampled && i + 1 < count; i++) {
            const double a = t0 + i * (t1 - t0) / (count - 1);
            // The last piece ends at t1 itself, so rounding cannot leave a gap at the end.
            const double b = i + 2 == count ? t1 : t0 + (i + 1) * (t1 - t0) / (count - 1);
            kglNCurve piece;
            sampled = ExtractSegment(a, b, &piece) && kglSampleByCells(s, piece);
        }
    } else {
        kglNCurve whole;
        // Otherwise the whole curve is sampled from one copy.
        sampled = whole.Copy(*this) && kglSampleByCells(s, whole);
    }
    if (!sampled) return 0;

    // The final sample is added separately at the last knot, after all pieces have been sampled.
    const double tEnd = knt->U[knt->m];
    double q[3], S[3];
    return Evaluate(tEnd, q, nullptr, nullptr) &&
           surface->Evaluate(q[0], q[1], S, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) &&
           kglEmitSample(s, tEnd, {q[0], q[1]}, {S[0], S[1], S[2], 1.0});
}

int kglDrawCurveOnSurface(kglNCurve& uv, kglNSurface& surface, double relTol, double angleDeg,
                          double maxChord, int count, kglNURBS_IDrawCallback& callback) {
    // A curve with fewer than two control points draws nothing and reports success.
    if (!uv.pol || uv.pol->n < 1) return 1;
    if (!uv.IsValid()) return 0;
    double box[6];
    if (N_surbox(&surface, box) != gwNLib::NL_OK) return 0;
    // The tolerance scales with the diagonal of the surface's control-point box; a zero tolerance
    // from an empty box or relTol 0 draws nothing.
    const double tol = relTol * kglBoxDiagonal(box);
    if (tol == 0) return 1;
    kglFastMesh<kglVector4> strip;
    // A negative count is passed as 0. Only surface points are collected, not parameters or (u, v)
    // points.
    if (!uv.TessellateOnSurface(&surface, tol, angleDeg, maxChord, uint32_t(std::max(count, 0)), nullptr,
                                nullptr, &strip))
        return 0;
    callback.BeginPrimitive(KGL_NURBS_LINE_STRIP);
    for (const kglVector4& v : strip) callback.Vertex(&v.x);
    callback.EndPrimitive();
    return 1;
}

int kglNCurve::DrawOnSurface(kglNSurface* surface, double relTol, double angleDeg, double maxChord,
                             int count) {
    kglNURBS_DrawCallback& display = kglNURBSDefaultDrawCallback();
    // An empty curve returns 1 before the surface and display are checked, so it succeeds even
    // with a null surface.
    if (!pol || pol->n < 1) return 1;
    if (!surface || !display.GetDisplay()) return 0;
    return kglDrawCurveOnSurface(*this, *surface, relTol, angleDeg, maxChord, count, display);
}
