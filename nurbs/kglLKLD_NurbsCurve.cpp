// The curve descriptions and the curve list: copying, clearing, validity, repair and dumps.
#include "nurbs/kglLKLD_NurbsCurve.h"

#include <algorithm>
#include <cinttypes>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglDebug.h"
#include "core/kglStream.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

// The numerics library holds degrees up to 64; a larger order can only come from a bad file.
constexpr int32_t kMaxOrder = 65;

}  // namespace

void kglFreeDisplayList(kglLX_DisplayList*& list) {
    // A null handle is left as it is; without a display object the list is not deleted through it,
    // yet the handle is still nulled.
    if (!list) return;
    if (kglLorix* display = kglGetLorix()) display->DeleteDisplayList(list);
    list = nullptr;
}

// --- kglLKLD_NurbsCurveDesc ----------------------------------------------------------------------

kglLKLD_NurbsCurveDesc::kglLKLD_NurbsCurveDesc() : strName(u"Curve entity") {}

kglLKLD_NurbsCurveDesc::~kglLKLD_NurbsCurveDesc() {
    kglFreeDisplayList(pDisplayList);
}

void kglLKLD_NurbsCurveDesc::DropCaches() {
    // -1 sets every bit, so the comb's stale bit 1 here and bit 0 of nTessState below are both
    // set.
    nDrawState = -1;
    nTessState = -1;
    kglFreeDisplayList(pDisplayList);
    ncCurve.Clear();
}

void kglLKLD_NurbsCurveDesc::Clear() {
    mshPoints.Clear();
    mshPointFlags.Clear();
    mshKnots.Clear();
    nOrder = 0;
    nFlags = 0;
    rgJoin[0].Init();
    rgJoin[1].Init();
    DropCaches();
}

int kglLKLD_NurbsCurveDesc::Copy(const kglLKLD_NurbsCurveDesc* src) {
    // Checked before Clear, which would otherwise empty the source as well.
    if (src == this) return 1;
    // Clear frees both joins and nothing below sets them, so a copy's ends start free; a null src
    // leaves this curve empty and still answers 1.
    Clear();
    if (!src) return 1;
    strName = src->strName;
    if (!mshPoints.Assign(src->mshPoints) || !mshPointFlags.Assign(src->mshPointFlags) ||
        !mshKnots.Assign(src->mshKnots)) {
        Clear();
        return 0;
    }
    // Order and flags are taken only after all three arrays copied, so a failure leaves them at
    // the zeros Clear set.
    nOrder = src->nOrder;
    nFlags = src->nFlags;
    return 1;
}

kglLKLD_NurbsCurveDesc& kglLKLD_NurbsCurveDesc::operator=(const kglLKLD_NurbsCurveDesc& src) {
    // Copy's failure answer is dropped; the curve is then left cleared.
    if (this != &src) Copy(&src);
    return *this;
}

void kglLKLD_NurbsCurveDesc::Dump() const {
    kglDebugPrintf("\nDumping kglLKLD_NurbsCurveDesc (0x%" PRIXPTR "): '%s', Order=%d.\n",
                   uintptr_t(this), strName.ToUtf8().c_str(), nOrder);
    kglDebugPrintf("\nmshKnots[%d]\n", int(mshKnots.GetCount()));
    for (uint32_t i = 0; i < mshKnots.GetCount(); i++)
        kglDebugPrintf("  [%d] = %18.16f\n", int(i), mshKnots[i]);
    kglDebugPrintf("\nmshPoints[%d]\n", int(mshPoints.GetCount()));
    for (uint32_t i = 0; i < mshPoints.GetCount(); i++) {
        const kglVector4& p = mshPoints[i];
        kglDebugPrintf("  [%d] = (%18.16f, %18.16f, %18.16f, %18.16f)\n", int(i), p.x, p.y, p.z, p.w);
    }
    for (int k = 0; k < 2; k++)
        if (rgJoin[k].pCurve)
            kglDebugPrintf("\nEndpoint %d (%s) joined to endpoint %d of curve 0x%" PRIXPTR ".\n", k,
                           rgJoin[k].bMaster ? "Master" : "Slave", rgJoin[k].nEnd,
                           uintptr_t(rgJoin[k].pCurve));
}

int kglLKLD_NurbsCurveDesc::IsValid(int) const {
    int valid = 1;
    uint32_t points = mshPoints.GetCount(), knots = mshKnots.GetCount();
    // Every check runs even after a fault so that each one is logged; valid only records that one
    // occurred.
    if (points == 0 && knots != 0) {
        kglDebugPrintf("[kglLKLD_NurbsCurveDesc::IsValid()] ERROR: mshPoints.GetCount()==0 && mshKnots.GetCount()!=0\n");
        valid = 0;
    }
    // Widened to 64 bits so a negative or huge order cannot wrap the sum. Example: 4 points of
    // order 3 need 7 knots; 6 knots fail here.
    if (int64_t(knots) != int64_t(points) + nOrder) {
        kglDebugPrintf("[kglLKLD_NurbsCurveDesc::IsValid()] ERROR: mshKnots.GetCount()!=mshPoints.GetCount()+nOrder\n");
        valid = 0;
    }
    // Equal neighbours pass, so repeated knots are allowed; only a decrease fails.
    for (uint32_t i = 1; i < knots; i++)
        if (mshKnots[i] < mshKnots[i - 1]) {
            kglDebugPrintf("[kglLKLD_NurbsCurveDesc::IsValid()] ERROR: mshKnots[%d]>mshKnots[%d]\n", int(i - 1), int(i));
            valid = 0;
        }
    return valid;
}

int kglLKLD_NurbsCurveDesc::IsDegenerate(double tol) const {
    // The first point is compared with itself too, at distance 0; tol is set against a squared
    // distance, so a tol of 0.01 allows points 0.1 apart.
    if (mshPoints.GetCount() <= 1) return 1;
    for (const kglVector4& p : mshPoints)
        if (mshPoints[0].DistanceSquared(p) > tol) return 0;
    return 1;
}

void kglLKLD_NurbsCurveDesc::Normalize() {
    if (nOrder > kMaxOrder) {
        // What the numerics library makes of a curve it cannot hold; padding would not end.
        mshPoints.Clear();
        mshPointFlags.Clear();
        mshKnots.Clear();
        nOrder = 2;
        return;
    }
    // Repeats the last point, or the origin with weight 1 on an empty curve, until there are at
    // least order points; a failed append ends padding with the curve short.
    while (int64_t(mshPoints.GetCount()) < nOrder) {
        kglVector4 last = mshPoints.GetCount() ? EndPoint(1) : kglVector4(0, 0, 0, 1);
        if (!mshPoints.Append(last)) return;
    }
    // Weights outside 0.01 to 10 are pulled to the nearer bound.
    for (kglVector4& p : mshPoints) p.w = std::clamp(p.w, 0.01, 10.0);
    if (mshPointFlags.GetCount() != mshPoints.GetCount())
        mshPointFlags.SetCount(mshPoints.GetCount(), 1);

    uint32_t n = mshPoints.GetCount();
    int64_t knots = int64_t(n) + nOrder;
    // Order 2 knots are always rebuilt; other orders only when the count does not fit. Orders
    // below 1 keep their knots.
    if (nOrder >= 1 && (nOrder == 2 || int64_t(mshKnots.GetCount()) != knots) &&
        mshKnots.SetCount(uint32_t(knots), 0)) {
        // Clamped and uniform: order zeros, 1, 2, ... inside, order copies of the last value.
        double last = double(int64_t(n) - nOrder + 1);
        for (int64_t j = 0; j < knots; j++)
            mshKnots[uint32_t(j)] = std::clamp(double(j - nOrder + 1), 0.0, last);
    }
    // An open curve is loaded into a numerics curve and written back over this description;
    // periodic curves skip the round trip.
    if (!(nFlags & NURBS_DESC_PERIODIC)) {
        kglNCurve form;
        form.SetFromCurveDesc(this);
        form.GetCurveDesc(this);
    }
}

int kglLKLD_NurbsCurveDesc::ForwardCurve(kglNCurveReceiver* receiver) {
    // The cached form is handed over as it is, whatever bit 0 of nTessState says; a null receiver
    // answers 0.
    return receiver ? receiver->Receive(&ncCurve) : 0;
}

// --- kglLKLD_NurbsCurveLoops -------------------------------------------------------------------

uint32_t kglLKLD_NurbsCurveLoops::LoopStart(uint32_t k) const {
    uint32_t s = 0;
    // Sums the sizes of the loops before k; a k past the last loop gives the total. Example: sizes
    // 3, 2, 4 and k = 2 give 5.
    for (uint32_t i = 0; i < k && i < mshLoopSizes.GetCount(); i++) s += mshLoopSizes[i];
    return s;
}

// --- kglLKLD_NurbsCurve --------------------------------------------------------------------------

kglLKLD_NurbsCurve::~kglLKLD_NurbsCurve() {
    kglFreePKEntities(pPKBodies);
    FreeDrawLists();
}

void kglLKLD_NurbsCurve::FreeDrawLists() {
    // Each handle is released and nulled before the arrays are emptied.
    for (kglLX_DisplayList*& list : mshDrawLists) kglFreeDisplayList(list);
    mshDrawLists.Clear();
    mshDrawDescs.Clear();
}

void kglLKLD_NurbsCurve::Clear() {
    mshpCurves.Clear();
    kglFreePKEntities(pPKBodies);
    pPKBodies = nullptr;
    // -1 sets bit 0, marking bbCache stale.
    nCacheFlags = -1;
    bbCache.Reset();
    mCache.SetIdentity();
    FreeDrawLists();
    mshPKEdges.Clear();
}

int kglLKLD_NurbsCurve::Copy(const kglLKLD_NurbsCurve* src) {
    if (src == this) return 1;
    Clear();
    if (!src) return 1;
    uint32_t n = src->mshpCurves.GetCount();
    if (!mshpCurves.SetCount(n, 1)) return 0;
    for (uint32_t i = 0; i < n; i++) {
        const kglLKLD_NurbsCurveDesc* from = src->mshpCurves[i];
        // Null source entries are skipped here and again when joins are carried over.
        if (!from) continue;
        auto* copy = new (std::nothrow) kglLKLD_NurbsCurveDesc;
        // The new entry is stored before the check, so on failure it is already in the list Clear
        // empties.
        mshpCurves[i] = copy;
        if (!copy || !copy->Copy(from)) {
            Clear();
            return 0;
        }
        if (i < src->smshOffsets.GetCount()) {
            const kglFastMesh<kglVector4>& offsets = src->smshOffsets[i];
            // Only offsets that have a point are applied: 5 offsets on a 3-point curve move 3
            // points.
            uint32_t m = std::min(offsets.GetCount(), copy->mshPoints.GetCount());
            for (uint32_t j = 0; j < m; j++) copy->mshPoints[j] += offsets[j];
        }
    }
    // Joins are carried in a second pass because a join may point at a curve copied later. Source
    // curve b's link becomes a link to copy b; joins to curves outside src's list stay free.
    for (uint32_t i = 0; i < n; i++) {
        if (!mshpCurves[i]) continue;
        for (int k = 0; k < 2; k++) {
            const kglLKLD_NurbsCurveJoin& join = src->mshpCurves[i]->rgJoin[k];
            int b = src->IndexOf(join.pCurve);
            if (join.pCurve && b >= 0) mshpCurves[i]->rgJoin[k].Set(mshpCurves[uint32_t(b)], join.nEnd, join.bMaster);
        }
    }
    return 1;
}

kglLKLD_NurbsCurve& kglLKLD_NurbsCurve::operator=(const kglLKLD_NurbsCurve& src) {
    // Copy answers 1 at once for itself, so no self check is needed here; its failure answer is
    // dropped.
    Copy(&src);
    return *this;
}

int kglLKLD_NurbsCurve::IndexOf(const kglLKLD_NurbsCurveDesc* curve) const {
    // The mesh holds non-const pointers, hence the cast; callers treat a negative answer as not
    // found.
    return mshpCurves.IndexOf(const_cast<kglLKLD_NurbsCurveDesc*>(curve), 0);
}

uint32_t kglLKLD_NurbsCurve::GetType() const {
    // The record id that Read matches and Write puts around the record.
    return kglChunkId("curv");
}

void kglLKLD_NurbsCurve::Dump() const {
    kglDebugPrintf("\n\nDumping kglLKLD_NurbsCurve: %d curves.\n", int(mshpCurves.GetCount()));
    for (uint32_t i = 0; i < mshpCurves.GetCount(); i++) {
        kglDebugPrintf("\nCurve #%d\n", int(i));
        if (mshpCurves[i]) mshpCurves[i]->Dump();
    }
}

int kglLKLD_NurbsCurve::IsValid(int mode) const {
    int valid = 1;
    // Every entry is checked even after a fault so each one is logged.
    for (uint32_t i = 0; i < mshpCurves.GetCount(); i++) {
        const kglLKLD_NurbsCurveDesc* curve = mshpCurves[i];
        if (!curve) {
            kglDebugPrintf("[kglLKLD_NurbsCurve::IsValid()] ERROR: NULL pointer in mshpCurves[%d]\n", int(i));
            valid = 0;
            continue;
        }
        if (!curve->IsValid(mode)) valid = 0;
        for (int k = 0; k < 2; k++)
            if (curve->rgJoin[k].pCurve && IndexOf(curve->rgJoin[k].pCurve) < 0) {
                kglDebugPrintf("[kglLKLD_NurbsCurve::IsValid()] ERROR: mshpCurves[%d]->pcd->rgJoin[%d].pCurve is not a valid pointer\n",
                               int(i), k);
                valid = 0;
            }
    }
    return valid;
}

void kglLKLD_NurbsCurve::Repair() {
    // i advances only when the entry stays, since Remove moves the next entry into slot i.
    for (uint32_t i = 0; i < mshpCurves.GetCount();) {
        kglLKLD_NurbsCurveDesc* curve = mshpCurves[i];
        if (!curve) {
            mshpCurves.Remove(i, 1);
            continue;
        }
        for (kglLKLD_NurbsCurveJoin& join : curve->rgJoin)
            if (join.pCurve && IndexOf(join.pCurve) < 0) {
                // Only the link and end are freed; bMaster is left as it was.
                join.pCurve = nullptr;
                join.nEnd = -1;
            }
        curve->Normalize();
        i++;
    }
}

void kglLKLD_NurbsCurve::Transform(const kglMatrix44* m) {
    // A null matrix leaves the curves as they are; only control points move and null entries are
    // skipped.
    if (!m) return;
    for (kglLKLD_NurbsCurveDesc* curve : mshpCurves)
        if (curve) m->TransformPointsInPlace(curve->mshPoints.GetItems(), curve->mshPoints.GetCount());
}

void kglLKLD_NurbsCurve::FreeJoinsTo(const kglLKLD_NurbsCurveDesc* curve) {
    // Pointers are compared, so a curve's joins to its own ends are freed too.
    for (kglLKLD_NurbsCurveDesc* c : mshpCurves)
        if (c)
            for (kglLKLD_NurbsCurveJoin& join : c->rgJoin)
                if (join.pCurve == curve) join.Init();
}
