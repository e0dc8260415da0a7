// kglNCurve: lifecycle, validity, assignment from points, arrays, descriptions and bare records,
// the conversions out and the debug dump.
#include "nurbs/kglNCurve.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "core/kglDebug.h"
#include "nurbs/kglNCurvePoints.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// Every failure of the class leaves through here.
int Failed() {
    return 0;
}

bool Clamped(const double* knots, uint32_t count, uint32_t order) {
    // The count + order knots run from 0 to m, and p = order - 1. Clamped means the first order
    // knots equal knots[p] and the last order knots equal knots[m - p]. Example: 4 points, order 3
    // gives p = 2 and m = 6, and knots 0,0,0,0.5,1,1,1 pass.
    const uint32_t p = order - 1, m = count + order - 1;
    for (uint32_t i = 0; i < p; i++)
        if (knots[i] != knots[p] || knots[m - i] != knots[m - p]) return false;
    return true;
}

}  // namespace

kglNCurve::kglNCurve() {
    // The context is set up before U_inicur works on the record, and the destructor releases it.
    kglNLibInit(&ctx);
    U_inicur(this);
}

kglNCurve::~kglNCurve() {
    kglNLibExit(&ctx);
}

int kglNCurve::Clear() {
    // Every Set path starts here and returns here on failure, so a failed assignment leaves an
    // empty curve and not a half-filled one.
    kglNLibReset(&ctx);
    U_inicur(this);
    Edited();
    return 1;
}

void kglNCurve::Delete() {
    delete this;
}

int kglNCurve::IsValid() {
    const Validity::Shape shape = Shape();
    // A valid curve has m = n + p + 1, that is, as many knots as points plus order. Example: 4
    // points (n = 3) of degree 2 need m = 6, so 7 knots. The sum is taken in 64 bits. The answer
    // is stored with the shape for KeptValid.
    if (!pol || !pol->Pw || !knt || !knt->U || int64_t(pol->n) + p + 1 != knt->m) return validity.Keep(shape, 0);
    // Knots must be finite and never decreasing. For points only x, y and z are tested.
    for (int32_t i = 0; i <= knt->m; i++)
        if (!std::isfinite(knt->U[i]) || (i && knt->U[i] < knt->U[i - 1])) return validity.Keep(shape, 0);
    for (int32_t i = 0; i <= pol->n; i++)
        if (!std::isfinite(pol->Pw[i].x) || !std::isfinite(pol->Pw[i].y) || !std::isfinite(pol->Pw[i].z))
            return validity.Keep(shape, 0);
    return validity.Keep(shape, 1);
}

kglNCurve::Validity::Shape kglNCurve::Shape() const {
    // Pointers, counts and degree only, with -1 for a missing array, so any reallocation or resize
    // changes the shape.
    return {intptr_t(pol), intptr_t(knt), pol ? intptr_t(pol->Pw) : 0, knt ? intptr_t(knt->U) : 0,
            pol ? pol->n : -1, knt ? knt->m : -1, p};
}

int kglNCurve::KeptValid() {
    // Reuses the stored answer while the shape matches the last check, without reading the values
    // again.
    return validity.Holds(Shape()) ? validity.Answer() : IsValid();
}

int kglNCurve::SetFromNLibCurve(const gwNLib::curve& src) {
    Clear();
    // A source lacking either array leaves the curve empty and still returns 1.
    if (src.pol && src.pol->Pw && src.pol->n >= 0 && src.knt && src.knt->U && src.knt->m >= 0) {
        pol = S_getpol(src.pol->n, &ctx);
        knt = S_getknt(src.knt->m, &ctx);
        if (!pol || !knt) {
            Clear();
            return Failed();
        }
        p = src.p;
        // Point indices run 0..n and knot indices 0..m, hence n + 1 and m + 1 copied.
        std::copy_n(src.pol->Pw, src.pol->n + 1, pol->Pw);
        std::copy_n(src.knt->U, src.knt->m + 1, knt->U);
    }
    N_igscsk(this);
    return 1;
}

int kglNCurve::Copy(const kglNCurve& other) {
    if (&other == this) return 1;
    Clear();
    // An invalid source gives an empty curve and success. IsValid is non-const because it updates
    // the stored answer.
    if (!const_cast<kglNCurve&>(other).IsValid()) return 1;
    return SetFromNLibCurve(other);
}

int kglNCurve::Set(const kglVector4* points, uint32_t count, const double* knots, uint32_t order,
                   int periodic) {
    return SetEx(points, count, knots, order, periodic, nullptr);
}

int kglNCurve::SetEx(const kglVector4* points, uint32_t count, const double* knots, uint32_t order,
                     int periodic, kglFastMesh<kglVector4>* offsets) {
    Clear();
    // Missing points or knots clear the curve and succeed.
    if (!points || !knots) return 1;
    // The library counts are int32, so count + order must fit in one.
    if (order < 2 || count < 1 || uint64_t(count) + order > INT32_MAX) return Failed();
    // Offsets past the points are ignored. Points past the offsets stay unmoved.
    const uint32_t shifted = offsets ? std::min(offsets->GetCount(), count) : 0;

    // Periodic input, and input whose end knots are not clamped, is cut back to its domain on an
    // in-house record; overwriting the end knots instead would change the shape.
    kglNURBS temp;
    bool viaTemp = periodic || !Clamped(knots, count, order);
    if (viaTemp) {
        if (!temp.Set(points, knots, order, count, 1, nullptr, 0)) return Failed();
        for (uint32_t i = 0; i < shifted; i++) {
            kglVector4& q = (*temp.GetPoints())[i];
            const kglVector4& o = (*offsets)[i];
            // On this path the offsets move the Cartesian points before the domain is cut, with an
            // NL_Z0 z read as 0.
            q.x += o.x, q.y += o.y, q.z = (q.z == gwNLib::NL_Z0 ? 0.0 : q.z) + o.z;
        }
        if ((periodic && !temp.MakePeriodic(0)) || !temp.ExtractDomain(0, 0, 0, 0)) {
            Clear();
            return Failed();
        }
        points = temp.GetPoints()->GetItems();
        count = temp.GetPoints()->GetCount();
        knots = temp.GetUKnots()->GetItems();
        order = temp.GetUOrder();
        // The cut record must still hold count + order knots, or the copies below would overrun.
        if (order < 2 || temp.GetUKnots()->GetCount() != count + order) {
            Clear();
            return Failed();
        }
    }

    // S_getpol takes the last index n and S_getknt the last index m.
    pol = S_getpol(int32_t(count) - 1, &ctx);
    knt = S_getknt(int32_t(count + order) - 1, &ctx);
    if (!pol || !knt) {
        Clear();
        return Failed();
    }
    p = int16_t(order - 1);
    // Rational points are stored homogeneous, with an NL_W0 weight read as 1. Example: (1, 2, 3)
    // with w = 2 becomes (2, 4, 6, 2). Otherwise the weight is NL_W0.
    const bool rational = kglIsRationalVaried(points, count);
    for (uint32_t i = 0; i < count; i++) {
        const kglVector4& v = points[i];
        double z = v.z == gwNLib::NL_Z0 ? 0.0 : v.z;
        if (rational) {
            double w = v.w == gwNLib::NL_W0 ? 1.0 : v.w;
            pol->Pw[i] = {w * v.x, w * v.y, w * z, w};
        } else {
            pol->Pw[i] = {v.x, v.y, z, gwNLib::NL_W0};
        }
        if (!viaTemp && i < shifted) {
            const kglVector4& o = (*offsets)[i];
            // The offset is scaled by the weight so the Cartesian point moves by exactly o.
            // Example: w = 2 and Pw.x = 2 (x = 1) with o.x = 0.5 gives Pw.x = 3, so x = 1.5.
            double w = rational ? pol->Pw[i].w : 1.0;
            pol->Pw[i].x += w * o.x, pol->Pw[i].y += w * o.y, pol->Pw[i].z += w * o.z;
        }
    }
    std::copy_n(knots, count + order, knt->U);
    double* U = knt->U;
    const int32_t m = knt->m;
    // Forces the first and last p knots to the domain ends, so the stored curve is clamped on
    // either path.
    for (int32_t i = 0; i < p; i++) U[i] = U[p], U[m - i] = U[m - p];
    N_igscsk(this);
    return 1;
}

int kglNCurve::SetFromArrays(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots,
                             uint32_t order, int periodic) {
    return SetFromArraysEx(points, knots, order, periodic, nullptr);
}

int kglNCurve::SetFromArraysEx(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots,
                               uint32_t order, int periodic, kglFastMesh<kglVector4>* offsets) {
    // The knot array must hold the knots the points and order call for.
    if (points && knots && order >= 2 && knots->GetCount() < uint64_t(points->GetCount()) + order) {
        Clear();
        return Failed();
    }
    return SetEx(points ? points->GetItems() : nullptr, points ? points->GetCount() : 0,
                 knots ? knots->GetItems() : nullptr, order, periodic, offsets);
}

int kglNCurve::SetFromCurveDesc(kglLKLD_NurbsCurveDesc* desc) {
    return SetFromCurveDescEx(desc, nullptr);
}

int kglNCurve::SetFromCurveDescEx(kglLKLD_NurbsCurveDesc* desc, kglFastMesh<kglVector4>* offsets) {
    // A null description clears the curve and returns Clear's 1.
    if (!desc) return Clear();
    return SetFromArraysEx(&desc->mshPoints, &desc->mshKnots, uint32_t(desc->nOrder),
                           desc->nFlags & NURBS_DESC_PERIODIC, offsets);
}

int kglNCurve::GetArrays(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int* order) {
    // An invalid curve gives empty arrays and order 2, still as success.
    if (!IsValid()) {
        if (points) points->Clear();
        if (knots) knots->Clear();
        if (order) *order = 2;
        return 1;
    }
    if (order) *order = p + 1;
    // For a valid curve knotCount equals m + 1.
    const uint32_t count = uint32_t(pol->n) + 1, knotCount = uint32_t(p + pol->n + 2);
    if ((points && !points->SetCount(count, 0)) || (knots && !knots->SetCount(knotCount, 0))) {
        if (points) points->Clear();
        if (knots) knots->Clear();
        return Failed();
    }
    if (points)
        for (uint32_t i = 0; i < count; i++) (*points)[i] = kglNCurveCartesian(pol->Pw[i]);
    if (knots) std::copy_n(knt->U, knotCount, knots->GetItems());
    return 1;
}

int kglNCurve::GetCurveDesc(kglLKLD_NurbsCurveDesc* desc) {
    if (!desc) return Failed();
    // The periodic flag is dropped because the stored curve is always clamped.
    desc->nFlags &= ~NURBS_DESC_PERIODIC;
    return GetArrays(&desc->mshPoints, &desc->mshKnots, &desc->nOrder);
}

int kglNCurve::ToNURBS(kglNURBS* target) {
    if (!target) return Failed();
    if (!IsValid()) {
        target->Reset();
        return 1;
    }
    const uint32_t count = uint32_t(pol->n) + 1;
    // The target is sized with no data and then filled, and its arrays are checked before writing.
    if (!target->Set(nullptr, nullptr, uint32_t(p) + 1, count, 1, nullptr, 0)) return Failed();
    kglFastMesh<kglVector4>* points = target->GetPoints();
    kglFastMesh<double>* knots = target->GetUKnots();
    if (!points || !knots || points->GetCount() < count || knots->GetCount() < count + p + 1)
        return Failed();
    for (uint32_t i = 0; i < count; i++) (*points)[i] = kglNCurveCartesian(pol->Pw[i]);
    std::copy_n(knt->U, count + p + 1, knots->GetItems());
    return 1;
}

void kglNCurve::Dump() {
    kglDebugPrintf("\nCurve 0x%" PRIXPTR ", ", uintptr_t(this));
    if (pol)
        kglDebugPrintf("Size %d, Order %d\n", pol->n + 1, p + 1);
    else
        kglDebugPrintf("pol = NULL\n");
    kglDebugPrintf("\n  Knots:\n");
    if (knt)
        for (int32_t i = 0; i <= knt->m; i++) kglDebugPrintf("    U[%2d] = %18.16f\n", i, knt->U[i]);
    else
        kglDebugPrintf("    knt = NULL\n");
    if (pol) {
        kglDebugPrintf("\n  Control points:\n");
        if (!pol->Pw) kglDebugPrintf("    pol->Pw = NULL\n");
        for (int32_t i = 0; pol->Pw && i <= pol->n; i++) {
            const gwNLib::hpoint& q = pol->Pw[i];
            kglDebugPrintf("    Point[%2d] = [%18.16f; %18.16f; ", i, q.x, q.y);
            // Coordinates and weights holding the library's NL_Z0 or NL_W0 markers print as "---".
            if (q.z == gwNLib::NL_Z0)
                kglDebugPrintf("---; ");
            else
                kglDebugPrintf("%18.16f; ", q.z);
            if (q.w == gwNLib::NL_W0)
                kglDebugPrintf("---]\n");
            else
                kglDebugPrintf("%18.16f]\n", q.w);
        }
    }
    kglDebugPrintf("\n");
}
