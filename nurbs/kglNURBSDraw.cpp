// kglNURBS drawing: a curve as a line strip; a surface as its boundaries, its wireframe (outline
// of a planar net, else an iso-line hatch, clipped by trim polygons when it has them) and its
// shaded grid of triangle strips with normals and texture coordinates. Everything leaves
// through the record's draw callback.
#include <algorithm>
#include <cmath>
#include <vector>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurveOnSurface.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSSpans.h"
#include "nurbs/kglNURBSTrimData.h"
#include "render/kglTexInverseMap.h"

namespace {

// Calls f(a), f(a + step), ... while below b, then f(b). A value that misses b only by the
// rounding of the multiplication is not drawn twice.
template <class F>
void ForEachStep(double a, double b, double step, F&& f) {
    if (step > 0)
        for (uint32_t i = 0;; i++) {
            double t = a + i * step;
            if (!(t < b - 1e-9 * step)) break;
            f(t);
        }
    f(b);
}

// Surface points along any path: span hints carry over between calls; the span search only
// runs forward, so a step back in a parameter starts that search again.
class SurfaceSampler {
public:
    explicit SurfaceSampler(kglNURBS& surface) : s(surface) { Restart(); }
    void Restart() {
        uHint = s.nUOrder - 1;
        vHint = s.nVOrder - 1;
    }
    kglVector4 At(double u, double v) {
        kglVector4 p{0, 0, 0, 1};
        At(u, v, p);
        return p;
    }
    bool At(double u, double v, kglVector4& p) {
        if (u < (*s.pUKnots)[uHint]) uHint = s.nUOrder - 1;
        if (v < (*s.pVKnots)[vHint]) vHint = s.nVOrder - 1;
        return s.EvaluateSurface(&uHint, &vHint, u, v, &p);
    }

private:
    kglNURBS& s;
    uint32_t uHint = 0, vHint = 0;
};

// Normals of the boundaries of the control net that collapse to a point (a cone tip), taken
// from the net so that every grid point of such a boundary shares one normal.
struct PoleNormals {
    bool firstRow = false, lastRow = false, firstColumn = false, lastColumn = false;
    kglVector4 nFirstRow{}, nLastRow{}, nFirstColumn{}, nLastColumn{};

    PoleNormals(const kglVector4* P, uint32_t nu, uint32_t nv) {
        const uint32_t last = nu * nv - 1;
        auto collapsed = [&](uint32_t first, uint32_t stride, uint32_t count) {
            for (uint32_t k = 1; k < count; k++)
                if (P[first].DistanceSquared(P[first + k * stride]) > 1e-7) return false;
            return true;
        };
        firstRow = collapsed(0, 1, nu);
        lastRow = collapsed(last - nu + 1, 1, nu);
        firstColumn = collapsed(0, nu, nv);
        lastColumn = collapsed(nu - 1, nu, nv);
        nFirstRow = kglVec3Cross(P[nu] - P[0], P[nu + 1] - P[0]);
        nLastRow = kglVec3Cross(P[last - nu] - P[last], P[last - nu - 1] - P[last]);
        nFirstColumn = kglVec3Cross(P[nu + 1] - P[0], P[1] - P[0]);
        nLastColumn = kglVec3Cross(P[nu - 2] - P[nu - 1], P[2 * nu - 2] - P[nu - 1]);
    }
};

// Sorted crossings of the line x[axis] = value with the edges of closed polygons; in pairs
// they bound the parts of the line inside.
std::vector<double> Crossings(const kglFastMesh<uint32_t>& sizes, const kglFastMesh<kglVector2>& points,
                              int axis, double value) {
    std::vector<double> found;
    uint32_t start = 0;
    for (uint32_t size : sizes) {
        if (size > points.GetCount() - start) break;
        for (uint32_t k = 0; k < size; k++) {
            const kglVector2& a = points[start + (k ? k - 1 : size - 1)];
            const kglVector2& b = points[start + k];
            double x1 = axis ? a.y : a.x, y1 = axis ? a.x : a.y;
            double x2 = axis ? b.y : b.x, y2 = axis ? b.x : b.y;
            if (!((y1 < value && value <= y2) || (y2 < value && value <= y1))) continue;
            double x = std::fabs(y2 - y1) < 1e-7 ? x1 : x1 + (value - y1) * (x2 - x1) / (y2 - y1);
            found.insert(std::upper_bound(found.begin(), found.end(), x), x);
        }
        start += size;
    }
    return found;
}

// With a drawing tolerance the wireframe's lines are parameter-space lines sampled on a
// numerics copy of the surface within that tolerance; they leave through the record's callback
// like everything else it draws.
class ToleranceLines {
public:
    explicit ToleranceLines(kglNURBS& record) : r(record) {
        ready = r.pDrawingTolerance &&
                surface.Set(r.pPoints->GetItems(), r.nUCount, r.pUKnots->GetItems(), r.nUOrder, r.nVCount,
                            r.pVKnots->GetItems(), r.nVOrder, 0, 0) &&
                surface.IsValid();
    }
    // False when there is no tolerance or the numerics surface could not be built: the caller
    // draws the lines without it.
    bool Ready() const { return ready; }
    void Line(double u0, double v0, double u1, double v1) {
        const kglVector4 ends[2] = {{u0, v0, 0, 1}, {u1, v1, 0, 1}};
        const double knots[4] = {0, 0, 1, 1};
        kglNCurve line;
        if (line.Set(ends, 2, knots, 2, 0))
            kglDrawCurveOnSurface(line, surface, *r.pDrawingTolerance, 0, 0, 0, *r.pDrawCallback);
    }

private:
    kglNURBS& r;
    kglNSurface surface;
    bool ready = false;
};

}  // namespace

int kglNURBS::IsPlanar() {
    if (!pPoints || nUCount < 2 || nVCount < 2 ||
        uint64_t(pPoints->GetCount()) < uint64_t(nUCount) * nVCount)
        return 0;
    const kglVector4* P = pPoints->GetItems();
    const kglVector4 n = kglVec3Cross(P[nUCount] - P[0], P[1] - P[0]);
    // The tolerance is on the unnormalised normal, so it scales with the first edges.
    if (kglVec3LengthSq(n) < 1e-7) return 0;
    const double d = -kglVec3Dot(n, P[0]);
    for (uint32_t k = 0; k < nUCount * nVCount; k++)
        if (std::fabs(kglVec3Dot(n, P[k]) + d) > 1e-7) return 0;
    return 1;
}

kglTexInverseMap* kglNURBS::ProjectedTexture() const {
    return (nDrawFlags & 0x20) && pTexMapping && pTexMapping->kind != TEXMAP_SURFACE ? pTexMapping : nullptr;
}

int kglNURBS::Draw() {
    // Points (order 1) have no parameter domain and so no step.
    if (!bPrepared || (dUStep < 1e-7 && (IsSurface() || nUOrder != 1))) return 0;
    if (!IsSurface()) {
        if (nDrawFlags & 0x01) DrawCurve();
        return 1;
    }
    if (nDrawFlags & 0x02) DrawBoundaries();
    if (nDrawFlags & 0x04) DrawWireframe();
    if (nDrawFlags & 0x08) {
        // Trimmed surfaces and textures projected by a mapping are shaded by the trimmed-domain
        // triangulator instead of the grid.
        if ((pTrimData && pTrimData->nLoops > 0) || ProjectedTexture())
            DrawTrimmed();
        else
            DrawShadedGrid();
    }
    return 1;
}

void kglNURBS::DrawCurve() {
    const kglVector4* P = pPoints->GetItems();
    const uint32_t n = pPoints->GetCount();
    kglNURBS_IDrawCallback& cb = *pDrawCallback;
    if (nUOrder == 1 || nUOrder == 2) {
        cb.BeginPrimitive(nUOrder == 1 ? KGL_NURBS_POINTS : KGL_NURBS_LINE_STRIP);
        for (uint32_t i = 0; i < n; i++) cb.Vertex(&P[i].x);
        cb.EndPrimitive();
        return;
    }
    cb.BeginPrimitive(KGL_NURBS_LINE_STRIP);
    if (nUOrder > 2) {
        uint32_t hint = 0;
        kglSampleSpans(pUKnots->GetItems(), pUKnots->GetCount(), nUOrder, nCurveSteps, dU0, dU1,
                       [&](double t) {
                           kglVector4 p;
                           if (EvaluateCurve(&hint, t, &p)) {
                               cb.Vertex(&p.x);
                           } else {
                               cb.EndPrimitive();
                               cb.BeginPrimitive(KGL_NURBS_LINE_STRIP);
                           }
                       });
    }
    cb.EndPrimitive();
}

void kglNURBS::DrawBoundaries() {
    SurfaceSampler S(*this);
    auto strip = [&](bool alongU, double fixed) {
        S.Restart();
        pDrawCallback->BeginPrimitive(KGL_NURBS_LINE_STRIP);
        auto emit = [&](double t) {
            kglVector4 p;
            if (alongU ? S.At(t, fixed, p) : S.At(fixed, t, p)) pDrawCallback->Vertex(&p.x);
        };
        if (alongU)
            ForEachStep(dU0, dU1, dUIsoStep, emit);
        else
            ForEachStep(dV0, dV1, dVIsoStep, emit);
        pDrawCallback->EndPrimitive();
    };
    strip(true, dV0);
    strip(true, dV1);
    strip(false, dU0);
    strip(false, dU1);
}

void kglNURBS::DrawWireframe() {
    const bool trimmed = pTrimData && pTrimData->nLoops > 0;
    if (IsPlanar()) {
        if (nUCount * nVCount == 4 && !pTrimData) {
            const kglVector4* P = pPoints->GetItems();
            const uint32_t nu = nUCount, last = nUCount * nVCount - 1;
            pDrawCallback->BeginPrimitive(KGL_NURBS_LINE_LOOP);
            for (uint32_t k : {0u, nu - 1, last, last - nu + 1}) pDrawCallback->Vertex(&P[k].x);
            pDrawCallback->EndPrimitive();
            return;
        }
        if (!trimmed) {
            ToleranceLines lines(*this);
            if (!lines.Ready()) {
                DrawBoundaries();
                return;
            }
            lines.Line(dU0, dV0, dU1, dV0);
            lines.Line(dU0, dV1, dU1, dV1);
            lines.Line(dU0, dV0, dU0, dV1);
            lines.Line(dU1, dV0, dU1, dV1);
            return;
        }
    }
    if (trimmed) {
        // The hatch of a trimmed surface is clipped by its trim loops.
        kglFastMesh<uint32_t> sizes;
        kglFastMesh<kglVector2> polygons;
        if (GetTrimPolygons(&sizes, &polygons, 0)) DrawClippedHatch(sizes, polygons);
        return;
    }
    ToleranceLines lines(*this);
    if (lines.Ready()) {
        ForEachStep(dV0, dV1, dVStep, [&](double v) { lines.Line(dU0, v, dU1, v); });
        ForEachStep(dU0, dU1, dUStep, [&](double u) { lines.Line(u, dV0, u, dV1); });
        return;
    }
    ForEachStep(dV0, dV1, dVStep, [&](double v) { DrawIsoLine(v, 0); });
    ForEachStep(dU0, dU1, dUStep, [&](double u) { DrawIsoLine(u, 1); });
}

int kglNURBS::DrawClippedHatch(const kglFastMesh<uint32_t>& loopSizes,
                               const kglFastMesh<kglVector2>& points) {
    if (!bPrepared || !IsSurface()) return 0;
    ToleranceLines lines(*this);
    for (int axis = 0; axis < 2; axis++) {
        const uint32_t segments = axis ? nUSegments : nVSegments;
        for (uint32_t j = 1; j < segments; j++) {
            const double t = axis ? dU0 + j * dUStep : dV0 + j * dVStep;
            std::vector<double> x = Crossings(loopSizes, points, axis, t);
            for (size_t k = 0; k + 1 < x.size(); k += 2) {
                if (!lines.Ready())
                    DrawIsoLineRange(t, axis, x[k], x[k + 1]);
                else if (axis)
                    lines.Line(t, x[k], t, x[k + 1]);
                else
                    lines.Line(x[k], t, x[k + 1], t);
            }
        }
    }
    return 1;
}

void kglNURBS::DrawShadedGrid() {
    const bool withNormals = nDrawFlags & 0x10, withTexture = nDrawFlags & 0x20;
    const uint32_t nus = nUSegments, nvs = nVSegments;
    kglFastMesh<kglVector4> rowPoints, rowNormals;
    if (nus == UINT32_MAX || !rowPoints.SetCount(nus + 1, 0) || (withNormals && !rowNormals.SetCount(nus + 1, 0))) return;
    auto column = [&](uint32_t i) { return i < nus ? dU0 + i * dUStep : dU1; };
    auto row = [&](uint32_t j) { return j < nvs ? dV0 + j * dVStep : dV1; };

    const PoleNormals poles(pPoints->GetItems(), nUCount, nVCount);
    const double du = 0.1 * dUStep, dv = 0.1 * dVStep;
    SurfaceSampler S(*this), near(*this);
    auto normal = [&](uint32_t i, uint32_t j, double u, double v, const kglVector4& P) {
        if (j == 0 && poles.firstRow) return poles.nFirstRow;
        if (j == nvs && poles.lastRow) return poles.nLastRow;
        if (u == dU0 && poles.firstColumn) return poles.nFirstColumn;
        if (i == nus && poles.lastColumn) return poles.nLastColumn;
        const kglVector4 Dv = j == nvs ? P - near.At(u, v - dv) : near.At(u, v + dv) - P;
        const kglVector4 Du = i == nus ? P - near.At(u - du, v) : near.At(u + du, v) - P;
        return kglVec3Cross(Dv, Du);
    };

    const double su = 1.0 / (dTexScale[0] * (dU1 - dU0)), sv = 1.0 / (dTexScale[1] * (dV1 - dV0));
    const double theta = dTexRotation * 0.01745329251994;
    const double sinT = std::sin(theta), cosT = std::cos(theta);
    auto emit = [&](uint32_t i, double v) {
        if (withNormals) pDrawCallback->Normal(rowNormals[i]);
        if (withTexture) {
            const double s0 = (column(i) - dU0 - dTexOffset[0]) * su;
            const double t0 = (v - dV0 - dTexOffset[1]) * sv;
            pDrawCallback->TexCoords2(float(s0 * cosT + t0 * sinT), float(-s0 * sinT + t0 * cosT));
        }
        pDrawCallback->Vertex(&rowPoints[i].x);
    };
    auto evaluate = [&](uint32_t i, uint32_t j) {
        const double u = column(i), v = row(j);
        rowPoints[i] = S.At(u, v);
        if (withNormals) rowNormals[i] = normal(i, j, u, v, rowPoints[i]);
    };

    for (uint32_t i = 0; i <= nus; i++) evaluate(i, 0);
    for (uint32_t j = 1; j <= nvs; j++) {
        pDrawCallback->BeginPrimitive(KGL_NURBS_TRIANGLE_STRIP);
        for (uint32_t i = 0; i <= nus; i++) {
            emit(i, row(j - 1));
            evaluate(i, j);
            emit(i, row(j));
        }
        pDrawCallback->EndPrimitive();
    }
}
