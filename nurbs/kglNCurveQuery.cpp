// kglNCurve queries: parameter range, evaluation, length, sampling, closest point, drawing, the
// control box and the rational and degenerate tests. Closest points, sampling by turning and
// arc-length positions go through a kit curve that borrows the record for one call.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "kits/gs/IwCurve.h"
#include "nurbs/kglCurvePolylines.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurvePoints.h"
#include "nurbs/kglNURBSDrawCallback.h"

namespace {

std::unique_ptr<IwBSplineCurve> KitCurve(gwNLib::curve* record) {
    // With nothrow new, an allocation failure gives an empty pointer, which every caller checks.
    // The kit curve borrows this record only for the one call.
    return std::unique_ptr<IwBSplineCurve>(new (std::nothrow) IwBSplineCurve(iwContext(), record, 3));
}

// A missing weight (W0) counts as 1, so a mix of W0 and 1.0 weights is not rational.
double Weight(const gwNLib::hpoint& q) {
    return q.w == gwNLib::NL_W0 ? 1.0 : q.w;
}

}  // namespace

void kglNCurve::ClampParameter(double& t) {
    // t is clamped into the whole knot range U[0]..U[m], which is wider than the U[p]..U[m-p]
    // domain that GetDomain reports.
    if (knt && knt->U) t = std::clamp(t, knt->U[0], knt->U[knt->m]);
}

double* kglNCurve::GetDomain(double* start, double* end) {
    if (!knt) return nullptr;
    // For a degree-3 curve with 8 knots (m = 7), the domain is U[3]..U[4].
    if (start) *start = knt->U[p];
    if (end) *end = knt->U[knt->m - p];
    return knt->U;
}

int kglNCurve::IsRational() {
    if (!pol || !pol->Pw) return 0;
    const double w0 = Weight(pol->Pw[0]);
    for (int32_t i = 1; i <= pol->n; i++)
        if (std::fabs(Weight(pol->Pw[i]) - w0) > 1e-7) return 1;
    return 0;
}

double kglNCurve::GetLength(double tol) {
    if (!IsValid()) return 0;
    double length = 0;
    // The length is measured over the whole knot range, not just GetDomain's interval.
    N_gprcle(this, knt->U[0], knt->U[knt->m], tol, 1, &length);
    return length;
}

int kglNCurve::Evaluate(double t, double* point, double* d1, double* d2) {
    if (!KeptValid()) return 0;
    ClampParameter(t);
    // Past the midpoint of the knot range, the curve is evaluated from side 1, otherwise from side
    // 2. On [0, 4], t = 3 uses side 1 and t = 1 uses side 2.
    const short side = t > 0.5 * (knt->U[0] + knt->U[knt->m]) ? 1 : 2;
    if (!point && !d1 && !d2) return 1;
    // With only a point requested, a single evaluation is enough.
    if (!d1 && !d2) return N_curevn(this, t, side, reinterpret_cast<gwNLib::point*>(point)) == 0;
    gwNLib::vector d[3];
    // Second derivatives are computed only when d2 is asked for; d[2] is copied only in that case.
    if (N_curder(this, t, side, d2 ? 2 : 1, d) != 0) return 0;
    double* outs[3] = {point, d1, d2};
    for (int k = 0; k < 3; k++)
        if (outs[k]) outs[k][0] = d[k].x, outs[k][1] = d[k].y, outs[k][2] = d[k].z;
    return 1;
}

int kglNCurve::Tessellate(double chordTol, double angleTol, uint32_t count,
                          kglFastMesh<double>* params, kglFastMesh<kglVector4>* points) {
    // With no outputs given, the call returns 0 without touching anything.
    if (!params && !points) return 0;
    // A failure part-way leaves both outputs empty, never holding samples it did not write.
    auto fail = [&] {
        if (params) params->Clear();
        if (points) points->Clear();
        return 0;
    };
    fail();
    if (!IsValid()) return fail();
    // A single control point succeeds with empty outputs.
    if (pol->n < 1) return 1;
    double t0, t1;
    GetDomain(&t0, &t1);
    if (pol->n == 1) {
        // A line: its two control points, whatever the tolerances.
        for (int i = 0; i < 2; i++) {
            if (params && !params->Append(i ? t1 : t0)) return fail();
            if (points) {
                kglVector4 v = kglNCurveCartesian(pol->Pw[i]);
                if (!points->Append({v.x, v.y, v.z, 1.0})) return fail();
            }
        }
        return 1;
    }
    // At least two samples are made, so count - 1 is never zero.
    count = std::max(count, 2u);
    // Any nonzero tolerance hands the tessellation to the kit curve, with count - 1 passed as its
    // segment argument.
    if (chordTol != 0 || angleTol != 0) {
        auto kit = KitCurve(this);
        if (!kit) return fail();
        IwTA<double> kitParams;
        IwTA<IwPoint3d> kitPoints;
        if (kit->Tessellate(kit->GetNaturalInterval(), chordTol, angleTol, count - 1,
                            params ? &kitParams : nullptr, points ? &kitPoints : nullptr) != IW_SUCCESS)
            return fail();
        for (ULONG i = 0; params && i < kitParams.GetSize(); i++)
            if (!params->Append(kitParams[i])) return fail();
        for (ULONG i = 0; points && i < kitPoints.GetSize(); i++)
            if (!points->Append({kitPoints[i].x, kitPoints[i].y, kitPoints[i].z, 1.0})) return fail();
        return 1;
    }
    // With both tolerances zero, count samples are spread evenly over the domain. For example,
    // [0,1] with count 3 gives 0, 0.5 and 1.
    if ((params && !params->SetCount(count, 0)) || (points && !points->SetCount(count, 0))) return fail();
    for (uint32_t i = 0; i < count; i++) {
        // The clamp keeps rounding in the last step from landing outside the knot range.
        double t = t0 + i * (t1 - t0) / (count - 1);
        ClampParameter(t);
        if (params) (*params)[i] = t;
        if (points) {
            gwNLib::point q;
            if (N_curevn(this, t, 1, &q) != 0) return fail();
            (*points)[i] = {q.x, q.y, q.z, 1.0};
        }
    }
    return 1;
}

int kglNCurve::FindClosestPoint(const kglVector4& point, double* start, double maxDist, double tol,
                                double* param, double* dist) {
    if (!IsValid()) return 0;
    auto kit = KitCurve(this);
    if (!kit) return 0;
    const IwExtent1d interval = kit->GetNaturalInterval();
    const IwPoint3d target(point.x, point.y, point.z);
    IwSolutionArray found;
    auto give = [&](const IwSolution& s) {
        if (param) *param = s.param;
        if (dist) *dist = s.distance;
        return 1;
    };
    // A local solve from *start is tried first. Its result is kept when maxDist is 0 or the
    // distance is below maxDist; otherwise the global solve decides.
    if (start && kit->LocalPointSolve(interval, target, *start, IW_SO_MINIMIZE, found) == IW_SUCCESS &&
        found.GetSize() && (maxDist == 0 || found[0].distance < maxDist))
        return give(found[0]);
    if (kit->GlobalPointSolve(interval, target, tol, IW_SO_MINIMIZE, found) == IW_SUCCESS && found.GetSize())
        return give(found[0]);
    return 0;
}

int kglNCurve::Draw(double relTol, double angleTol, int count) {
    if (!pol || pol->n < 1) return 1;
    if (!IsValid()) return 0;
    double box[6];
    // The tolerance is relative to the diagonal of the control-point box, and a zero result draws
    // nothing.
    if (N_curbox(this, box) != 0) return 0;
    const double chord = relTol * kglBoxDiagonal(box);
    if (chord == 0) return 1;
    kglFastMesh<kglVector4> strip;
    if (!Tessellate(chord, angleTol, uint32_t(std::max(count, 0)), nullptr, &strip)) return 0;
    kglLorix* display = kglNURBSDefaultDrawCallback().GetDisplay();
    if (!display) return 0;
    // Vertices go straight to the default callback's Lorix display as one line strip.
    display->BeginPrimitive(kglLX_Primitives(KGL_NURBS_LINE_STRIP), 0);
    for (const kglVector4& v : strip) display->AddVertex(v);
    display->EndPrimitive();
    return 1;
}

int kglNCurve::GetBoundingBox(kglBBox* box) {
    if (!box) return 0;
    box->Reset();
    if (!pol || !pol->Pw) return 0;
    // The box covers the control points, not the curve itself. A weight of W0 or exactly 1.0 skips
    // the division.
    for (int32_t i = 0; i <= pol->n; i++) {
        const gwNLib::hpoint& q = pol->Pw[i];
        if (q.w == gwNLib::NL_W0 || q.w == 1.0)
            box->AddPoint({q.x, q.y, q.z, 1.0});
        else
            box->AddPoint({q.x / q.w, q.y / q.w, q.z / q.w, 1.0});
    }
    return 1;
}

int kglNCurve::IsDegenerate(double tol) {
    // An invalid record or a single point has no extent either.
    if (!IsValid() || pol->n < 1) return 1;
    // U_iscurp decides for any curve with at least two control points.
    return U_iscurp(this, tol);
}

int kglNCurve::PointAtLength(double length, double* point, double tol) {
    // Callers pass valid curves, but the kit must never read an invalid record.
    if (!IsValid()) return 0;
    auto kit = KitCurve(this);
    if (!kit) return 0;
    double t0, t1, t;
    GetDomain(&t0, &t1);
    // The parameter is searched from the domain start t0.
    if (kit->FindEndParameterByLength(t0, length, t) != IW_SUCCESS) return 0;
    // A parameter outside the domain is replaced by a proportional one. For example, length 5 on a
    // whole length of 10 over [0, 2] gives t = 1.
    if (t < t0 || t > t1) {
        double whole;
        if (kit->Length(kit->GetNaturalInterval(), tol, whole) != IW_SUCCESS || whole < 1e-7) return 0;
        t = t0 + length / whole * (t1 - t0);
    }
    return Evaluate(t, point, nullptr, nullptr);
}
