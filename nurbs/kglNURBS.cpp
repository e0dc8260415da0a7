// The kglNURBS record: construction, array ownership, filling, reading, accessors and draw
// settings; and the pipe section record kglNURBS_Swung.
#include "nurbs/kglNURBS.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

// Reset and its FreeData rely on the in-class initialisers: the ownership flags start at 0, so
// nothing is deleted here.
kglNURBS::kglNURBS() : pDrawCallback(&kglNURBSDefaultDrawCallback()) {
    Reset();
    ResetDrawSettings();
}

kglNURBS::~kglNURBS() {
    FreeData();
}

// Delegating to the default constructor gives zero ownership flags and null arrays, so Copy
// allocates its own arrays and frees nothing of the other's.
kglNURBS::kglNURBS(const kglNURBS& other) : kglNURBS() {
    TakeSettings(other);
    Copy(other);
}

// The swaps hand the other record this fresh record's null arrays and zero flags, so its Reset
// frees nothing and the arrays change owner without a copy.
kglNURBS::kglNURBS(kglNURBS&& other) noexcept : kglNURBS() {
    TakeSettings(other);
    std::swap(pPoints, other.pPoints);
    std::swap(pUKnots, other.pUKnots);
    std::swap(pVKnots, other.pVKnots);
    std::swap(bOwnsPointsAndUKnots, other.bOwnsPointsAndUKnots);
    std::swap(bOwnsVKnots, other.bOwnsVKnots);
    nUOrder = other.nUOrder, nUCount = other.nUCount, nVCount = other.nVCount, nVOrder = other.nVOrder;
    bPrepared = std::exchange(other.bPrepared, 0);
    dU0 = other.dU0, dU1 = other.dU1, dUStep = other.dUStep;
    dV0 = other.dV0, dV1 = other.dV1, dVStep = other.dVStep;
    dUIsoStep = other.dUIsoStep, dVIsoStep = other.dVIsoStep, dPolylineScale = other.dPolylineScale;
    other.Reset();
}

kglNURBS& kglNURBS::operator=(const kglNURBS& other) {
    if (this != &other) {
        TakeSettings(other);
        Copy(other);
    }
    return *this;
}

void kglNURBS::TakeSettings(const kglNURBS& other) {
    std::copy_n(other.dUDomain, 2, dUDomain);
    std::copy_n(other.dVDomain, 2, dVDomain);
    nCurveSteps = other.nCurveSteps;
    nUSegments = other.nUSegments, nVSegments = other.nVSegments;
    bRational = other.bRational;
    nDrawFlags = other.nDrawFlags;
    std::copy_n(other.dTexScale, 2, dTexScale);
    std::copy_n(other.dTexOffset, 2, dTexOffset);
    dTexRotation = other.dTexRotation;
    pTrimData = other.pTrimData;
    pTexMapping = other.pTexMapping;
    pKitChordTolerance = other.pKitChordTolerance;
    pDrawingTolerance = other.pDrawingTolerance;
    pDrawCallback = other.pDrawCallback;
}

void kglNURBS::Delete() {
    delete this;
}

kglFastMesh<kglVector4>* kglNURBS::GetPoints() {
    return pPoints;
}

kglFastMesh<double>* kglNURBS::GetUKnots() {
    return pUKnots;
}

// Borrowed arrays (flag 0) are neither deleted nor forgotten: their pointers stay set, and only
// Clear drops them.
void kglNURBS::FreeData() {
    if (bOwnsPointsAndUKnots) {
        delete pPoints;
        delete pUKnots;
        pPoints = nullptr;
        pUKnots = nullptr;
        bOwnsPointsAndUKnots = 0;
    }
    FreeVKnots();
}

void kglNURBS::FreeVKnots() {
    if (bOwnsVKnots) {
        delete pVKnots;
        pVKnots = nullptr;
        bOwnsVKnots = 0;
    }
}

void kglNURBS::Reset() {
    FreeData();
    nUOrder = 3;
    nUCount = 0;
    nVOrder = 3;
    nVCount = 0;
    dUDomain[0] = dUDomain[1] = 0;
    dVDomain[0] = dVDomain[1] = 0;
    pTrimData = nullptr;
    pTexMapping = nullptr;
    pKitChordTolerance = nullptr;
    pDrawingTolerance = nullptr;
}

void kglNURBS::Clear() {
    Reset();
    pPoints = nullptr;
    pUKnots = nullptr;
    pVKnots = nullptr;
}

bool kglNURBS::EnsureOwnedArrays() {
    // Arrays already present are reused as they are, borrowed ones included, so after Reset, Set
    // and Copy fill the caller's attached arrays.
    if (pPoints && pUKnots) return true;
    // Reached with at most one array present; a borrowed one is replaced without being freed, and
    // both are made anew as owned.
    FreeData();
    bOwnsPointsAndUKnots = 1;
    pPoints = new (std::nothrow) kglFastMesh<kglVector4>;
    pUKnots = new (std::nothrow) kglFastMesh<double>;
    if (pPoints && pUKnots) return true;
    // With the flag already set, this deletes whichever of the two allocations succeeded.
    FreeData();
    return false;
}

namespace {

// Sizes an array to n items and copies them from src when given; a failed resize clears it.
template <class T>
bool Fill(kglFastMesh<T>& array, const T* src, uint64_t n) {
    // Counts above 32 bits are refused before SetCount; either failure leaves the array empty.
    if (n > UINT32_MAX || !array.SetCount(uint32_t(n), 0)) {
        array.Clear();
        return false;
    }
    if (src && n) std::copy_n(src, n, array.GetItems());
    return true;
}

}  // namespace

// Whether p points into the items of the array (null arrays hold nothing).
template <class T>
bool Inside(const T* p, const kglFastMesh<T>* array) {
    if (!p || !array || !array->GetCount()) return false;
    // A half-open byte range over the items: a pointer to the item after the last one counts as
    // outside.
    uintptr_t first = uintptr_t(array->GetItems()), end = first + array->GetCount() * sizeof(T);
    return uintptr_t(p) >= first && uintptr_t(p) < end;
}

int kglNURBS::Set(const kglVector4* points, const double* uKnots, uint32_t uOrder, uint32_t uCount,
                  uint32_t vCount, const double* vKnots, uint32_t vOrder) {
    if (bPrepared) return 0;
    // Data taken from the record's own arrays would be freed or moved under the copy: such
    // data is set from a snapshot instead.
    if (Inside(points, pPoints) || Inside(uKnots, pUKnots) || Inside(vKnots, pVKnots) ||
        Inside(uKnots, pVKnots) || Inside(vKnots, pUKnots)) {
        // A surface has u count times v count points, e.g. 4 x 3 = 12; a curve (v count below 2)
        // has u count points.
        uint64_t n = vCount < 2 ? uint64_t(uCount) : uint64_t(uCount) * vCount;
        if (n > UINT32_MAX) return 0;
        std::vector<kglVector4> p;
        std::vector<double> u, v;
        if (points) p.assign(points, points + n);
        // Knot counts are order plus count: order 3 with 4 points copies 7 knots.
        if (uKnots) u.assign(uKnots, uKnots + uOrder + uCount);
        if (vKnots && vCount >= 2) v.assign(vKnots, vKnots + vOrder + vCount);
        // The vectors lie outside the record's arrays, so this second call takes the direct path
        // below and recurses no further.
        return Set(points ? p.data() : nullptr, uKnots ? u.data() : nullptr, uOrder, uCount, vCount,
                   v.empty() ? nullptr : v.data(), vOrder);
    }
    // Reset frees the owned arrays, which is why data pointing into them was copied out above.
    Reset();
    if (!EnsureOwnedArrays()) return 0;
    uint64_t pointCount = vCount < 2 ? uint64_t(uCount) : uint64_t(uCount) * vCount;
    bool sized = Fill(*pPoints, points, pointCount);
    // Fill runs before the &&, so the knots are sized even when the points failed; both results
    // count toward the return value.
    sized = Fill(*pUKnots, uKnots, uint64_t(uOrder) + uCount) && sized;
    if (!sized) return 0;
    // An order of 0 is stored as 1, and the counts stay 0 until every array is filled, so a
    // failure leaves a record that reads as a curve.
    nUOrder = uOrder ? uOrder : 1;
    nUCount = nVCount = 0;
    if (vCount < 2) {
        FreeVKnots();
        return 1;
    }
    // An existing v array (a borrowed one, since Reset freed any owned one) is filled in place;
    // otherwise an owned one is made.
    if (!pVKnots) {
        pVKnots = new (std::nothrow) kglFastMesh<double>;
        if (!pVKnots) {
            // Also frees the owned point and u knot arrays, so a failed surface fill leaves no
            // owned arrays behind.
            FreeData();
            return 0;
        }
        bOwnsVKnots = 1;
    }
    if (!Fill(*pVKnots, vKnots, uint64_t(vOrder) + vCount)) return 0;
    nVOrder = vOrder ? vOrder : 1;
    nUCount = uCount;
    nVCount = vCount;
    return 1;
}

int kglNURBS::Attach(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, uint32_t uOrder,
                     uint32_t vCount, kglFastMesh<double>* vKnots, uint32_t vOrder) {
    if (bPrepared) return 0;
    Reset();
    // Reset has already freed the owned arrays, so this call finds nothing to delete; the attached
    // arrays are borrowed (flags 0) and the record never frees them.
    FreeData();
    pPoints = points;
    pUKnots = uKnots;
    pVKnots = vKnots;
    nUOrder = uOrder ? uOrder : 1;
    nVOrder = vOrder ? vOrder : 1;
    uint32_t n = points ? points->GetCount() : 0;
    // The u count is the point count divided by the v count with the remainder dropped: 12 or 13
    // points with v count 3 both give 4, and v count 0 makes a curve of all the points.
    nUCount = vCount ? n / vCount : n;
    nVCount = vCount;
    return 1;
}

int kglNURBS::Copy(const kglNURBS& other) {
    if (bPrepared) return 0;
    if (&other == this) return 1;
    Reset();
    // When the other record lacks points or u knots, this record is left empty and the call still
    // returns 1.
    if (!other.pPoints || !other.pUKnots) return 1;
    if (!EnsureOwnedArrays()) return 0;
    bool copied = Fill(*pPoints, other.pPoints->GetItems(), other.pPoints->GetCount());
    copied = Fill(*pUKnots, other.pUKnots->GetItems(), other.pUKnots->GetCount()) && copied;
    if (!copied) return 0;
    nUOrder = other.nUOrder ? other.nUOrder : 1;
    nUCount = nVCount = 0;
    // A curve, or a surface without v knots, is copied as a curve with counts 0.
    if (other.nVCount < 2 || !other.pVKnots) {
        FreeVKnots();
        return 1;
    }
    if (!pVKnots) {
        pVKnots = new (std::nothrow) kglFastMesh<double>;
        if (!pVKnots) {
            FreeData();
            return 0;
        }
        bOwnsVKnots = 1;
    }
    if (!Fill(*pVKnots, other.pVKnots->GetItems(), other.pVKnots->GetCount())) return 0;
    nVOrder = other.nVOrder;
    // The counts are set last, as in Set, so any failure before this point leaves a curve.
    nUCount = other.nUCount;
    nVCount = other.nVCount;
    return 1;
}

void kglNURBS::GetSurfaceData(int detach, kglFastMesh<kglVector4>** points,
                              kglFastMesh<double>** uKnots, uint32_t* uOrder,
                              kglFastMesh<double>** vKnots, uint32_t* vOrder, uint32_t* uCount,
                              uint32_t* vCount) {
    if (bPrepared) return;
    if (points) *points = pPoints;
    if (uKnots) *uKnots = pUKnots;
    if (uOrder) *uOrder = nUOrder;
    if (vKnots) *vKnots = pVKnots;
    if (vOrder) *vOrder = nVOrder;
    if (uCount) *uCount = nUCount;
    if (vCount) *vCount = nVCount;
    // Detaching clears both ownership flags: the record still points at the arrays but will no
    // longer delete them, so the caller must now free them.
    if (detach) bOwnsPointsAndUKnots = bOwnsVKnots = 0;
}

uint32_t kglNURBS::GetCurveData(int detach, kglFastMesh<kglVector4>** points,
                                kglFastMesh<double>** uKnots, uint32_t* uOrder) {
    if (bPrepared) return 0;
    if (points) *points = pPoints;
    if (uKnots) *uKnots = pUKnots;
    if (uOrder) *uOrder = nUOrder;
    // Only the points and u knots are detached; owned v knots stay with the record.
    if (detach) bOwnsPointsAndUKnots = 0;
    return nUOrder;
}

void kglNURBS::SetTrimData(kglNURBSTrimData* trims) {
    pTrimData = trims;
}

int kglNURBS::IsEmpty() {
    return !pPoints || pPoints->GetCount() == 0;
}

int kglNURBS::IsDegenerate() {
    // Fewer than two points count as degenerate.
    if (!pPoints || pPoints->GetCount() < 2) return 1;
    const kglVector4& first = (*pPoints)[0];
    // Any point farther than 1e-6 in DistanceSquared from the first makes the record
    // non-degenerate; the first point is also compared with itself.
    for (const kglVector4& p : *pPoints)
        if (first.DistanceSquared(p) > 1e-6) return 0;
    return 1;
}

void kglNURBS::ResetDrawSettings() {
    nCurveSteps = 100;
    nUSegments = nVSegments = 20;
    bRational = 1;
    nDrawFlags = 25;
    dTexScale[0] = dTexScale[1] = 1.0;
    dTexOffset[0] = dTexOffset[1] = 0;
    dTexRotation = 0;
}

void kglNURBS::SetCurveSteps(uint32_t steps) {
    nCurveSteps = steps;
}

void kglNURBS::SetUSegments(uint32_t n) {
    nUSegments = n;
}

void kglNURBS::SetVSegments(uint32_t n) {
    nVSegments = n;
}

void kglNURBS::SetRational(int rational) {
    bRational = rational;
}

void kglNURBS::SetDrawFlags(uint32_t flags) {
    nDrawFlags = flags;
}

void kglNURBS::SetTextureScale(double u, double v) {
    // Scales at or below 1e-7, including zero and negatives, are ignored and the old scale is
    // kept.
    if (u > 1e-7) dTexScale[0] = u;
    if (v > 1e-7) dTexScale[1] = v;
}

void kglNURBS::SetTextureOffset(double u, double v) {
    dTexOffset[0] = u;
    dTexOffset[1] = v;
}

void kglNURBS::SetTextureRotation(double degrees) {
    dTexRotation = degrees;
}

namespace {

void StoreSorted(double* domain, double a, double b) {
    // The smaller end goes first: (5, 2) is stored as 2, 5; equal ends are stored as they are and
    // mean the knot range is used.
    domain[0] = b > a ? a : b;
    domain[1] = b > a ? b : a;
}

// The explicit domain when its ends differ (1), else the knot range knot[order - 1] ..
// knot[count - order] (0), or 0, 0 without enough knots.
int DomainOrKnots(const double* domain, const kglFastMesh<double>* knots, uint32_t order, double* a,
                  double* b) {
    if (domain[0] != domain[1]) {
        if (a) *a = domain[0];
        if (b) *b = domain[1];
        return 1;
    }
    // The knot range skips the clamped ends: order 3 with 7 knots gives knot[2] .. knot[4]; with
    // fewer knots than the order the result is 0, 0.
    bool known = knots && order && knots->GetCount() >= order;
    if (a) *a = known ? (*knots)[order - 1] : 0;
    if (b) *b = known ? (*knots)[knots->GetCount() - order] : 0;
    return 0;
}

}  // namespace

void kglNURBS::SetUDomain(double a, double b) {
    StoreSorted(dUDomain, a, b);
}

void kglNURBS::SetVDomain(double a, double b) {
    StoreSorted(dVDomain, a, b);
}

uint32_t kglNURBS::GetCurveSteps() {
    return nCurveSteps;
}

uint32_t kglNURBS::GetUSegments() {
    return nUSegments;
}

uint32_t kglNURBS::GetVSegments() {
    return nVSegments;
}

int kglNURBS::GetUDomain(double* a, double* b) {
    return DomainOrKnots(dUDomain, pUKnots, nUOrder, a, b);
}

int kglNURBS::GetVDomain(double* a, double* b) {
    return DomainOrKnots(dVDomain, pVKnots, nVOrder, a, b);
}

void kglNURBS::DomainOf(const double* explicitDomain, const kglFastMesh<double>* knots,
                        uint32_t order, double& a, double& b) {
    DomainOrKnots(explicitDomain, knots, order, &a, &b);
}

void kglNURBS::SetDrawCallback(kglNURBS_IDrawCallback* callback) {
    // A null callback restores the default, so this setter never leaves the pointer null.
    pDrawCallback = callback ? callback : &kglNURBSDefaultDrawCallback();
}

double* kglNURBS::LockUKnots() {
    return pUKnots ? pUKnots->GetItems() : nullptr;
}

void kglNURBS::UnlockUKnots() {
    if (pUKnots) pUKnots->ReleaseItems();
}

uint32_t kglNURBS::GetUKnotsSize() {
    return pUKnots ? pUKnots->GetCount() : 0;
}

double* kglNURBS::LockVKnots() {
    return pVKnots ? pVKnots->GetItems() : nullptr;
}

void kglNURBS::UnlockVKnots() {
    if (pVKnots) pVKnots->ReleaseItems();
}

uint32_t kglNURBS::GetVKnotsSize() {
    return pVKnots ? pVKnots->GetCount() : 0;
}

kglVector4* kglNURBS::LockPoints() {
    return pPoints ? pPoints->GetItems() : nullptr;
}

void kglNURBS::UnlockPoints() {
    if (pPoints) pPoints->ReleaseItems();
}

uint32_t kglNURBS::GetPointsSize() {
    return pPoints ? pPoints->GetCount() : 0;
}

uint32_t kglNURBS::GetNumU() {
    // Set and Copy store counts 0 for a curve, so its u count is then the point count; a record
    // whose u or v count is above 1 reports nUCount.
    return nUCount > 1 || nVCount > 1 ? nUCount : GetPointsSize();
}

uint32_t kglNURBS::GetNumV() {
    return nVCount;
}

uint32_t kglNURBS::GetNumUKnots() {
    return GetUKnotsSize();
}

uint32_t kglNURBS::GetNumVKnots() {
    return GetVKnotsSize();
}

uint32_t kglNURBS::GetUOrder() {
    return nUOrder;
}

uint32_t kglNURBS::GetVOrder() {
    return nVOrder;
}

// Both curves are allocated here and deleted by the destructor; copying is deleted so that they
// are never freed twice.
kglNURBS_Swung::kglNURBS_Swung() : pSection(new kglNURBS), pPath(new kglNURBS) {}

kglNURBS_Swung::~kglNURBS_Swung() {
    delete pSection;
    delete pPath;
}

void kglNURBS_Swung::Delete() {
    delete this;
}
