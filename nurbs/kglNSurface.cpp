// kglNSurface: lifecycle, validity and the small queries, assignment from points, arrays,
// descriptions, other surfaces and kit surfaces, the conversions out and the debug dump; and
// the tessellation record kglNTess.
#include "nurbs/kglNSurface.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "core/kglDebug.h"
#include "kits/gs/IwSurface.h"
#include "nurbs/kglNCurvePoints.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// Every failure of the class leaves through here.
int Failed() {
    // Answers 0, so every failing path can end with return Failed().
    return 0;
}

// A point marked W0 is non-rational and weighs 1.
double WeightOf(const gwNLib::hpoint& q) {
    return q.w == gwNLib::NL_W0 ? 1.0 : q.w;
}

// Unclamped when the first or last order knots are not all equal.
bool Unclamped(const double* knots, uint32_t count, uint32_t order) {
    // p is the degree and last is the last knot's index. Count 4 and order 3 give knots 0 to 6,
    // which are clamped when U[0] = U[2] and U[4] = U[6]. With nondecreasing knots, > catches any
    // difference.
    const uint32_t p = order - 1, last = count + order - 1;
    return knots[p] > knots[0] || knots[last] > knots[last - p];
}

}  // namespace

// kglNTess has no destructor; the owning surface's destructor ends this context.
kglNTess::kglNTess() {
    kglNLibInit(&ctx);
}

// Resetting the context releases every array, so the pointers are nulled along with it.
int kglNTess::Reset() {
    kglNLibReset(&ctx);
    nCount = 0;
    pU = pV = nullptr;
    ppNeighbours = nullptr;
    pLastNeighbour = nullptr;
    pPositions = pNormals = nullptr;
    return 0;
}

uint32_t kglNTess::GetCount() {
    return nCount;
}

// count is zeroed first so that every null answer reports 0. pLastNeighbour holds the index of the
// ring's last entry, so a last index of 4 means five neighbours.
int32_t* kglNTess::GetNeighbours(int index, int* count) {
    if (count) *count = 0;
    if (!nCount || !ppNeighbours || !pLastNeighbour || index < 0 || uint32_t(index) >= nCount)
        return nullptr;
    int32_t* ring = ppNeighbours[index];
    if (!ring || ring[0] == -1) return nullptr;
    if (count) *count = pLastNeighbour[index] + 1;
    return ring;
}

// Answers 0 when there is no array or the index is at or past nCount.
double kglNTess::GetU(uint32_t index) {
    return pU && index < nCount ? pU[index] : 0.0;
}

double kglNTess::GetV(uint32_t index) {
    return pV && index < nCount ? pV[index] : 0.0;
}

kglNSurface::kglNSurface() {
    kglNLibInit(&ctx);
    U_inisur(this);
}

// keptKit is made on this record, so it is released before the contexts end. The tessellation's
// context is ended here because kglNTess has no destructor, and this surface's own context is
// ended last.
kglNSurface::~kglNSurface() {
    keptKit.reset();
    kglNLibExit(&tess.ctx);
    trims.Clear();
    // The record's arrays go with the context.
    kglNLibExit(&ctx);
}

// After the context reset frees the record's arrays, U_inisur sets the record up again. Edited
// then drops the kept answer and kit, which described the old arrays.
int kglNSurface::Clear() {
    kglNLibReset(&ctx);
    U_inisur(this);
    Edited();
    trims.Clear();
    tess.Reset();
    return 1;
}

// The object must have come from new, and nothing may use it afterwards.
void kglNSurface::Delete() {
    delete this;
}

// The kept answer and kit are dropped only when the record's shape differs from the one they were
// kept for. Every return stores its answer together with the shape.
int kglNSurface::IsValid() {
    const Validity::Shape shape = Shape();
    // A kit surface made on other arrays would answer for them.
    if (!validity.Holds(shape)) keptKit.reset();
    if (!net || !net->Pw || !knu || !knu->U || !knv || !knv->U) return validity.Keep(shape, 0);
    // Knot counts must equal points plus order: degree 2 with net->n = 3 (four points) needs
    // knu->m = 6, which is seven knots. The sums are widened to 64 bits so that large counts
    // cannot overflow.
    if (int64_t(knu->m) != int64_t(p) + net->n + 1 || int64_t(knv->m) != int64_t(q) + net->m + 1)
        return validity.Keep(shape, 0);
    // A NaN knot compares false and passes, as the rule asks only for no decreasing step.
    for (int32_t i = 1; i <= knu->m; i++)
        if (knu->U[i] < knu->U[i - 1]) return validity.Keep(shape, 0);
    for (int32_t j = 1; j <= knv->m; j++)
        if (knv->U[j] < knv->U[j - 1]) return validity.Keep(shape, 0);
    return validity.Keep(shape, 1);
}

// Twelve values, as Validity<12> holds: the three record pointers, their arrays, the four counts
// and the two degrees, with -1 or 0 for missing parts. Writing new values into the same arrays
// keeps the shape, which is why every edit calls Edited.
kglNSurface::Validity::Shape kglNSurface::Shape() const {
    return {intptr_t(net), intptr_t(knu), intptr_t(knv), net ? intptr_t(net->Pw) : 0,
            knu ? intptr_t(knu->U) : 0, knv ? intptr_t(knv->U) : 0, net ? net->n : -1,
            net ? net->m : -1, knu ? knu->m : -1, knv ? knv->m : -1, p, q};
}

int kglNSurface::KeptValid() {
    return validity.Holds(Shape()) ? validity.Answer() : IsValid();
}

void kglNSurface::Edited() {
    validity.Forget();
    keptKit.reset();
}

// Only differences from the first weight count. All points W0, or all weights 2, answer 0; weights
// 1 and 1.5 answer 1.
int kglNSurface::IsRational() {
    if (!net || !net->Pw) return 0;
    const double first = WeightOf(net->Pw[0][0]);
    for (int32_t i = 0; i <= net->n; i++)
        for (int32_t j = 0; j <= net->m; j++)
            if (std::fabs(WeightOf(net->Pw[i][j]) - first) > 1e-7) return 1;
    return 0;
}

// The u outputs are zeroed first, but the v outputs are not. Degree 2 with knu->m = 6 gives [U[2],
// U[4]].
void kglNSurface::GetDomain(double* uStart, double* uEnd, double* vStart, double* vEnd) {
    if (uStart) *uStart = 0;
    if (uEnd) *uEnd = 0;
    if (knu && knu->U) {
        if (uStart) *uStart = knu->U[p];
        if (uEnd) *uEnd = knu->U[knu->m - p];
    }
    if (!knv || !knv->U) return;
    if (vStart) *vStart = knv->U[q];
    if (vEnd) *vEnd = knv->U[knv->m - q];
}

// Clamps to the whole knot range U[0] to U[m], which is wider than GetDomain's. std::clamp relies
// on the first knot not exceeding the last.
void kglNSurface::ClampParameters(double* u, double* v) {
    if (!knu || !knu->U || !knv || !knv->U) return;
    if (u) *u = std::clamp(*u, knu->U[0], knu->U[knu->m]);
    if (v) *v = std::clamp(*v, knv->U[0], knv->U[knv->m]);
}

kglNTrimRegion* kglNSurface::GetTrimRegion() {
    return &trims;
}

kglNTess* kglNSurface::GetTess() {
    return &tess;
}

// The source's arrays must be present; Copy and SetFromIw check this beforehand. Callers clear
// first, so the context has released the old arrays before new ones are allocated at the source's
// sizes. Pw[i] is the row for u index i, with m + 1 v entries, and points are copied in their
// stored homogeneous form. A failed allocation clears the surface and answers 0.
int kglNSurface::CopyRecord(const gwNLib::surface& src) {
    Edited();
    net = S_getnet(src.net->n, src.net->m, &ctx);
    knu = S_getknt(src.knu->m, &ctx);
    knv = S_getknt(src.knv->m, &ctx);
    if (!net || !knu || !knv) {
        Clear();
        return Failed();
    }
    p = src.p;
    q = src.q;
    for (int32_t i = 0; i <= net->n; i++) std::copy_n(src.net->Pw[i], net->m + 1, net->Pw[i]);
    std::copy_n(src.knu->U, knu->m + 1, knu->U);
    std::copy_n(src.knv->U, knv->m + 1, knv->U);
    N_igsssk(this);
    return 1;
}

// Copying onto itself returns early, because Clear would otherwise empty the source. const_cast is
// needed because IsValid stores its answer in the other surface.
int kglNSurface::Copy(const kglNSurface& other) {
    if (&other == this) return 1;
    Clear();
    if (!const_cast<kglNSurface&>(other).IsValid()) return 1;
    return CopyRecord(other);
}

int kglNSurface::SetFromIw(IwBSplineSurface* surface) {
    Clear();
    const gwNLib::surface* src = surface ? surface->GetGwNurbPointer() : nullptr;
    // The kit keeps complete records; one without its arrays is refused rather than read.
    if (!src || !src->net || !src->net->Pw || !src->knu || !src->knu->U || !src->knv || !src->knv->U)
        return Failed();
    return CopyRecord(*src);
}

int kglNSurface::Set(const kglVector4* points, uint32_t uCount, const double* uKnots,
                     uint32_t uOrder, uint32_t vCount, const double* vKnots, uint32_t vOrder,
                     int uPeriodic, int vPeriodic) {
    return SetEx(points, uCount, uKnots, uOrder, vCount, vKnots, vOrder, uPeriodic, vPeriodic,
                 nullptr);
}

int kglNSurface::SetEx(const kglVector4* points, uint32_t uCount, const double* uKnots,
                       uint32_t uOrder, uint32_t vCount, const double* vKnots, uint32_t vOrder,
                       int uPeriodic, int vPeriodic, kglFastMesh<kglVector4>* offsets) {
    Clear();
    // Past this test, counts plus orders must fit int32, the record's index type. The point count
    // must fit uint32, the type of the item index i + j uCount.
    if (!points || !uKnots || !vKnots || vCount < 2) return 1;
    // Orders below 2 and empty rows describe no surface the numerics routines can work on.
    if (uOrder < 2 || vOrder < 2 || uCount < 1 || uint64_t(uCount) + uOrder > INT32_MAX ||
        uint64_t(vCount) + vOrder > INT32_MAX || uint64_t(uCount) * vCount > UINT32_MAX)
        return Failed();
    // At most one offset per point is used. Extra offsets are ignored, and points beyond the
    // offsets stay where they are.
    uint32_t shifted = offsets ? std::min(offsets->GetCount(), uCount * vCount) : 0;

    // Periodic input is closed and cut back to its domain on an in-house record.
    kglNURBS temp;
    bool viaTemp = false;
    // build marks that the arrays now come from temp; the size check after adopt relies on this
    // mark.
    auto build = [&] {
        viaTemp = true;
        return temp.Set(points, uKnots, uOrder, uCount, vCount, vKnots, vOrder) && temp.GetPoints() &&
               temp.GetUKnots() && temp.pVKnots;
    };
    // adopt points the inputs into temp's arrays, which stay alive until temp leaves scope at the
    // return. The orders are kept, and the counts are taken from temp.
    auto adopt = [&] {
        points = temp.GetPoints()->GetItems();
        uKnots = temp.GetUKnots()->GetItems();
        vKnots = temp.pVKnots->GetItems();
        uCount = temp.nUCount;
        vCount = temp.nVCount;
    };
    if (uPeriodic || vPeriodic) {
        if (!build()) {
            Clear();
            return Failed();
        }
        // Offsets move the points before the surface is closed, so they pass through MakePeriodic
        // with the points. shifted is then set to 0 so the copy below does not move the points
        // again. A z of Z0 counts as 0.
        for (uint32_t k = 0; k < shifted; k++) {
            kglVector4& pt = (*temp.GetPoints())[k];
            const kglVector4& o = (*offsets)[k];
            pt.x += o.x, pt.y += o.y, pt.z = (pt.z == gwNLib::NL_Z0 ? 0.0 : pt.z) + o.z;
        }
        shifted = 0;
        // MakePeriodic takes 0 for u and 1 for v.
        if ((uPeriodic && !temp.MakePeriodic(0)) || (vPeriodic && !temp.MakePeriodic(1)) ||
            !temp.ExtractDomain(0, 0, 0, 0)) {
            Clear();
            return Failed();
        }
        adopt();
    }
    if (!points || !uKnots || !vKnots) return 1;
    // The in-house record's arrays must hold what its counts and orders call for.
    if (viaTemp && (uCount < 1 || vCount < 2 || temp.GetPoints()->GetCount() < uCount * vCount ||
                    temp.GetUKnots()->GetCount() < uCount + uOrder ||
                    temp.pVKnots->GetCount() < vCount + vOrder)) {
        Clear();
        return Failed();
    }

    p = int16_t(uOrder - 1);
    q = int16_t(vOrder - 1);
    // The record stores last indices: uCount 4 and uOrder 3 give net->n = 3 and knu->m = 6,
    // matching the 4 + 3 knots copied below.
    net = S_getnet(int32_t(uCount) - 1, int32_t(vCount) - 1, &ctx);
    knu = S_getknt(int32_t(uCount + uOrder) - 1, &ctx);
    knv = S_getknt(int32_t(vCount + vOrder) - 1, &ctx);
    if (!net || !knu || !knv) {
        Clear();
        return Failed();
    }
    shifted = std::min(shifted, uCount * vCount);
    // When kglIsRationalVaried answers false, every point is stored non-rational with W0 and its w
    // is dropped.
    const bool rational = kglIsRationalVaried(points, uCount * vCount);
    for (uint32_t j = 0; j < vCount; j++)
        for (uint32_t i = 0; i < uCount; i++) {
            // Item k = i + j uCount lands in Pw[i][j].
            const uint32_t k = i + j * uCount;
            const kglVector4& v = points[k];
            const double z = v.z == gwNLib::NL_Z0 ? 0.0 : v.z;
            gwNLib::hpoint& P = net->Pw[i][j];
            // In a rational set, a point whose w is W0 is scaled by 1, while its fourth coordinate
            // keeps v.w as given.
            const double w = rational && v.w != gwNLib::NL_W0 ? v.w : 1.0;
            P = rational ? gwNLib::hpoint{w * v.x, w * v.y, w * z, v.w}
                         : gwNLib::hpoint{v.x, v.y, z, gwNLib::NL_W0};
            // Offsets are scaled by w because the record holds w-multiplied coordinates. For
            // example, w = 2, x = 1 and offset 0.5 store 2 + 1 = 3, which is x = 1.5 once divided
            // by w.
            if (k < shifted) {
                const kglVector4& o = (*offsets)[k];
                P.x += w * o.x, P.y += w * o.y, P.z += w * o.z;
            }
        }
    std::copy_n(uKnots, uCount + uOrder, knu->U);
    std::copy_n(vKnots, vCount + vOrder, knv->U);
    // Unclamped input is cut back to its domain, where the clamped surface has the same shape.
    if (Unclamped(knu->U, uCount, uOrder) || Unclamped(knv->U, vCount, vOrder)) {
        // GetDomain reads the knots just copied, so it must come after the copies. A nonzero
        // answer from N_igsscp clears the surface.
        double u[2], v[2];
        GetDomain(&u[0], &u[1], &v[0], &v[1]);
        if (N_igsscp(this, u, v, &ctx) != 0) {
            Clear();
            return Failed();
        }
    }
    N_igsssk(this);
    return 1;
}

int kglNSurface::SetFromArrays(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots,
                               uint32_t uOrder, uint32_t vCount, kglFastMesh<double>* vKnots,
                               uint32_t vOrder, int uPeriodic, int vPeriodic) {
    return SetFromArraysEx(points, uKnots, uOrder, vCount, vKnots, vOrder, uPeriodic, vPeriodic,
                           nullptr);
}

int kglNSurface::SetFromArraysEx(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots,
                                 uint32_t uOrder, uint32_t vCount, kglFastMesh<double>* vKnots,
                                 uint32_t vOrder, int uPeriodic, int vPeriodic,
                                 kglFastMesh<kglVector4>* offsets) {
    // uCount is the point count divided by vCount, rounded down. Ten points with vCount 3 give
    // uCount 3 and leave one point unused; vCount 0 gives 0 without dividing. The size checks run
    // only when SetEx would actually read the arrays.
    const uint32_t uCount = points && vCount ? points->GetCount() / vCount : 0;
    // The arrays must hold what the counts and orders call for: the reads go that far.
    if (points && uKnots && vKnots && vCount >= 2 &&
        (uint64_t(uCount) * vCount > points->GetCount() ||
         uKnots->GetCount() < uint64_t(uCount) + uOrder || vKnots->GetCount() < uint64_t(vCount) + vOrder)) {
        Clear();
        return Failed();
    }
    return SetEx(points ? points->GetItems() : nullptr, uCount, uKnots ? uKnots->GetItems() : nullptr,
                 uOrder, vCount, vKnots ? vKnots->GetItems() : nullptr, vOrder, uPeriodic, vPeriodic,
                 offsets);
}

int kglNSurface::SetFromSurfDesc(kglLKLD_NurbsSurfDesc* desc) {
    return SetFromSurfDescEx(desc, nullptr);
}

int kglNSurface::SetFromSurfDescEx(kglLKLD_NurbsSurfDesc* desc, kglFastMesh<kglVector4>* offsets) {
    // A null description empties the surface and answers Clear's 1. The periodic flags are passed
    // as masked bits, where nonzero means periodic.
    if (!desc) return Clear();
    const uint32_t uCount = desc->nPointsU, vCount = desc->nPointsV;
    const uint32_t uOrder = uint32_t(desc->nOrderU), vOrder = uint32_t(desc->nOrderV);
    if (vCount >= 2 && (uint64_t(uCount) * vCount > desc->mshPoints.GetCount() ||
                        desc->mshKnotsU.GetCount() < uint64_t(uCount) + uOrder ||
                        desc->mshKnotsV.GetCount() < uint64_t(vCount) + vOrder)) {
        Clear();
        return Failed();
    }
    return SetEx(desc->mshPoints.GetItems(), uCount, desc->mshKnotsU.GetItems(), uOrder, vCount,
                 desc->mshKnotsV.GetItems(), vOrder, desc->nFlags & NURBS_DESC_PERIODIC_U,
                 desc->nFlags & NURBS_DESC_PERIODIC_V, offsets);
}

int kglNSurface::GetArrays(kglFastMesh<kglVector4>* points, uint32_t* uCount,
                           kglFastMesh<double>* uKnots, uint32_t* uOrder, uint32_t* vCount,
                           kglFastMesh<double>* vKnots, uint32_t* vOrder) {
    auto clearArrays = [&] {
        if (points) points->Clear();
        if (uKnots) uKnots->Clear();
        if (vKnots) vKnots->Clear();
    };
    if (!IsValid()) {
        if (uCount) *uCount = 0;
        if (vCount) *vCount = 0;
        if (uOrder) *uOrder = 2;
        if (vOrder) *vOrder = 2;
        clearArrays();
        return 1;
    }
    const uint32_t nu = uint32_t(net->n) + 1, nv = uint32_t(net->m) + 1;
    if (uCount) *uCount = nu;
    if (vCount) *vCount = nv;
    if (uOrder) *uOrder = uint32_t(p) + 1;
    if (vOrder) *vOrder = uint32_t(q) + 1;
    // A failed resize clears every array given and answers 0, with counts and orders already
    // written. Each direction gets count + degree + 1 knots: four points of degree 2 give seven.
    if ((points && !points->SetCount(nu * nv, 0)) || (uKnots && !uKnots->SetCount(nu + p + 1, 0)) ||
        (vKnots && !vKnots->SetCount(nv + q + 1, 0))) {
        clearArrays();
        return Failed();
    }
    if (points)
        for (uint32_t j = 0; j < nv; j++)
            for (uint32_t i = 0; i < nu; i++) (*points)[i + j * nu] = kglNCurveCartesian(net->Pw[i][j]);
    if (uKnots) std::copy_n(knu->U, nu + p + 1, uKnots->GetItems());
    if (vKnots) std::copy_n(knv->U, nv + q + 1, vKnots->GetItems());
    return 1;
}

int kglNSurface::GetSurfDesc(kglLKLD_NurbsSurfDesc* desc) {
    if (!desc) return Failed();
    // The stored surface is always clamped, so the description is reported non-periodic. The
    // orders pass through unsigned locals into its int32 fields.
    desc->nFlags &= ~(NURBS_DESC_PERIODIC_U | NURBS_DESC_PERIODIC_V);
    uint32_t uOrder = 0, vOrder = 0;
    int ok = GetArrays(&desc->mshPoints, &desc->nPointsU, &desc->mshKnotsU, &uOrder, &desc->nPointsV,
                       &desc->mshKnotsV, &vOrder);
    desc->nOrderU = int32_t(uOrder);
    desc->nOrderV = int32_t(vOrder);
    return ok;
}

int kglNSurface::ToNURBS(kglNURBS* target) {
    if (!target) return Failed();
    target->Reset();
    if (!IsValid()) return 1;
    const uint32_t nu = uint32_t(net->n) + 1, nv = uint32_t(net->m) + 1;
    // Set is given no arrays. Before anything is written, its arrays are checked to hold nu nv
    // points and each direction's knots. A shortfall answers 0, leaving the target set but
    // unfilled.
    if (!target->Set(nullptr, nullptr, uint32_t(p) + 1, nu, nv, nullptr, uint32_t(q) + 1)) return Failed();
    kglFastMesh<kglVector4>* points = target->GetPoints();
    kglFastMesh<double>* uk = target->GetUKnots();
    kglFastMesh<double>* vk = target->pVKnots;
    if (!points || !uk || !vk || points->GetCount() < nu * nv || uk->GetCount() < nu + p + 1 ||
        vk->GetCount() < nv + q + 1)
        return Failed();
    for (uint32_t j = 0; j < nv; j++)
        for (uint32_t i = 0; i < nu; i++) (*points)[i + j * nu] = kglNCurveCartesian(net->Pw[i][j]);
    std::copy_n(knu->U, nu + p + 1, uk->GetItems());
    std::copy_n(knv->U, nv + q + 1, vk->GetItems());
    return 1;
}

void kglNSurface::Dump() {
    kglDebugPrintf("\nSurface 0x%" PRIXPTR ", ", uintptr_t(this));
    if (net)
        kglDebugPrintf("Size %dx%d, Order %dx%d\n", net->n + 1, net->m + 1, p + 1, q + 1);
    else
        kglDebugPrintf("net = NULL\n");
    kglDebugPrintf("\n  Knots U:\n");
    if (knu)
        for (int32_t i = 0; knu->U && i <= knu->m; i++) kglDebugPrintf("    U[%2d] = %18.16f\n", i, knu->U[i]);
    else
        kglDebugPrintf("    knu = NULL\n");
    kglDebugPrintf("\n  Knots V:\n");
    if (knv)
        for (int32_t j = 0; knv->U && j <= knv->m; j++) kglDebugPrintf("    V[%2d] = %18.16f\n", j, knv->U[j]);
    else
        kglDebugPrintf("    knv = NULL\n");
    // Points are listed one v row at a time. A rational point shows its four stored homogeneous
    // values, not divided by w; a non-rational one shows its three coordinates.
    if (net) {
        kglDebugPrintf("\n  Control points:\n");
        if (!net->Pw) kglDebugPrintf("    net->Pw = NULL\n");
        for (int32_t j = 0; net->Pw && j <= net->m; j++)
            for (int32_t i = 0; i <= net->n; i++) {
                const gwNLib::hpoint& P = net->Pw[i][j];
                if (P.w == gwNLib::NL_W0)
                    kglDebugPrintf("    Point[%2d;%2d] = [%18.16f; %18.16f; %18.16f]\n", i, j, P.x, P.y, P.z);
                else
                    kglDebugPrintf("    Point[%2d;%2d] = [%18.16f; %18.16f; %18.16f; %18.16f]\n", i, j, P.x,
                                   P.y, P.z, P.w);
            }
    }
    kglDebugPrintf("\n");
}
