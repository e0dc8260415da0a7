// Compatible kglNURBS curve sets: one order and the union of the knot vectors in-house, the same
// within a tolerance through the numerics library, chains parametrised by length and split to
// common joints, and the conversion of a curve into a numerics record.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/kglMem.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglNCurvePoints.h"
#include "nurbs/kglNURBS.h"

namespace {

constexpr double kMergeTolerance = 1e-7;

// Curves of two control points become the quadratic of their line, with the midpoint between.
void LineToQuadratic(kglNURBS& c) {
    if (c.GetNumU() != 2) return;
    kglVector4 a = (*c.GetPoints())[0], b = (*c.GetPoints())[1];
    const kglVector4 pts[3] = {a, {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 1}, b};
    if (!c.Set(pts, nullptr, 3, 3, 1, nullptr, 0)) return;
    c.MakeUniformKnots();
}

// The steps of kglNurbsMakeCompatible on curves reached through at(i).
template <class At>
int MakeCompatibleCurves(uint32_t count, At&& at) {
    if (count == 0) return 0;
    uint32_t order = 0;
    for (uint32_t i = 0; i < count; i++) order = std::max(order, at(i).GetUOrder());
    for (uint32_t i = 0; i < count; i++) {
        kglNURBS& c = at(i);
        LineToQuadratic(c);
        if (c.GetUOrder() < order) c.ElevateDegree(int(order - c.GetUOrder()));
        c.ReparametrizeKnots(0, 1);
    }
    std::unique_ptr<kglNURBS[]> copies(new (std::nothrow) kglNURBS[count]);
    if (!copies) return 0;
    double tol = kMergeTolerance;
    for (uint32_t i = 0; i < count; i++) {
        if (!copies[i].Copy(at(i))) return 0;
        if (!at(i).HasSimpleInnerKnots()) tol = 0;
    }
    for (uint32_t i = 0; i < count; i++)
        for (uint32_t j = 0; j < count; j++) {
            if (i == j || !copies[j].GetUKnots()) continue;
            std::vector<double> knots(copies[j].GetUKnots()->begin(), copies[j].GetUKnots()->end());
            at(i).RefineKnots(knots.data(), uint32_t(knots.size()), 0, tol);
        }
    for (uint32_t i = 1; i < count; i++)
        if (at(i).GetNumU() != at(0).GetNumU()) return 0;
    return 1;
}

// A numerics context that ends with its scope.
struct OwnContext {
    gwNLib::context ctx;
    OwnContext() { kglNLibInit(&ctx); }
    ~OwnContext() { kglNLibExit(&ctx); }
};

// Points weighted when some weight differs from the first by more than 1e-7.
bool RationalVaried(const kglFastMesh<kglVector4>& points) {
    if (!points.GetCount() || points[0].w == gwNLib::NL_W0) return false;
    for (const kglVector4& q : points)
        if (std::fabs(q.w - points[0].w) > 1e-7) return true;
    return false;
}

}  // namespace

int kglNurbsMakeCompatible(kglNURBS* curves, uint32_t count) {
    if (!curves) return 0;
    return MakeCompatibleCurves(count, [&](uint32_t i) -> kglNURBS& { return curves[i]; });
}

int kglNurbsMakeCompatiblePtrs(kglNURBS** curves, uint32_t count) {
    if (!curves || std::any_of(curves, curves + count, [](kglNURBS* c) { return !c; })) return 0;
    return MakeCompatibleCurves(count, [&](uint32_t i) -> kglNURBS& { return *curves[i]; });
}

int kglNurbsToNLibCurve(gwNLib::curve* record, kglNURBS* curve, gwNLib::context* ctx) {
    if (!record || !curve) return 0;
    U_inicur(record);
    kglFastMesh<kglVector4>* points = curve->GetPoints();
    kglFastMesh<double>* knots = curve->GetUKnots();
    if (!points || !knots || !points->GetCount() || curve->GetUOrder() < 1) return 0;
    gwNLib::polygon* pol = S_getpol(int32_t(points->GetCount()) - 1, ctx);
    gwNLib::knotvector* knt = S_getknt(int32_t(knots->GetCount()) - 1, ctx);
    if (!pol || !knt) return 0;
    const bool rational = RationalVaried(*points);
    for (uint32_t i = 0; i < points->GetCount(); i++) {
        const kglVector4& v = (*points)[i];
        const double z = v.z == gwNLib::NL_Z0 ? 0.0 : v.z;
        const double w = v.w == gwNLib::NL_W0 ? 1.0 : v.w;
        pol->Pw[i] = rational ? gwNLib::hpoint{w * v.x, w * v.y, w * z, w} : gwNLib::hpoint{v.x, v.y, z, gwNLib::NL_W0};
    }
    std::copy(knots->begin(), knots->end(), knt->U);
    record->pol = pol;
    record->knt = knt;
    record->p = int16_t(curve->GetUOrder() - 1);
    return 1;
}

int kglNurbsMakeCompatibleTol(kglNURBS* curves, uint32_t count, double tol) {
    if (!curves || count == 0 || count > uint32_t(INT32_MAX)) return 0;
    OwnContext own;
    std::vector<gwNLib::curve> records(count);
    for (uint32_t i = 0; i < count; i++)
        if (!kglNurbsToNLibCurve(&records[i], &curves[i], &own.ctx)) return 0;
    if (N_tooacc(records.data(), int32_t(count) - 1, tol, &own.ctx) != 0) return 0;
    for (uint32_t i = 0; i < count; i++) {
        const gwNLib::curve& r = records[i];
        const uint32_t n = uint32_t(r.pol->n) + 1;
        if (!curves[i].Set(nullptr, r.knt->U, uint32_t(r.p) + 1, n, 1, nullptr, 0)) return 0;
        for (uint32_t k = 0; k < n; k++) (*curves[i].GetPoints())[k] = kglNCurveCartesian(r.pol->Pw[k]);
    }
    return 1;
}
