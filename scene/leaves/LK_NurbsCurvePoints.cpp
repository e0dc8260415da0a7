// The curve kernel's control points: handing them out for editing, the joined ends that follow
// a moved end, the marks, and the pending offsets that preview moves before they are applied.
#include <algorithm>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/leaves/LK_NurbsCurve.h"

namespace {

// The flag ApplyOffsets passes to Invalidate; SetOffset and PointsMoved pass 0 instead.
constexpr intptr_t kInvalidateKeepBodies = 8;

// Sizes the marks to the points, keeping those there are and zeroing new ones.
bool FitMarks(kglLKLD_NurbsCurveDesc& curve)
{
    uint32_t n = curve.mshPoints.GetCount();
    // The short-circuit skips the resize when the counts already match, so false comes only from a
    // failed SetCount. FindPoint then reports no point, so mshPointFlags[index] is indexed only
    // after this has succeeded.
    return curve.mshPointFlags.GetCount() == n || curve.mshPointFlags.SetCount(n, 1);
}

// The w component is left alone, so the default offset (0, 0, 0, 1) from OffsetAt never adds into
// a point's weight.
void AddXYZ(kglVector4& point, const kglVector4& offset)
{
    point.x += offset.x;
    point.y += offset.y;
    point.z += offset.z;
}

}  // namespace

intptr_t LK_NurbsCurve::GetSelected(kglFastMesh<kglVector4*>* out)
{
    // The records are cleared even when out is null. On every return, out and mshSelPoints stay
    // entry for entry parallel: a failed second append takes back the first.
    mshSelPoints.Clear();
    if (!out)
        return 0;
    out->Clear();
    for (kglLKLD_NurbsCurveDesc* c : Curves()) {
        // Marks shorter than the points are not fitted here; the unmarked tail simply counts as
        // not selected.
        uint32_t n = std::min(c->mshPoints.GetCount(), c->mshPointFlags.GetCount());
        for (uint32_t j = 0; j < n; j++) {
            if (!c->mshPointFlags[j])
                continue;
            if (!out->Append(c->mshPoints.ItemPtr(j)))
                return 0;
            if (!mshSelPoints.Append({c, int32_t(j)})) {
                out->RemoveLast();
                return 0;
            }
        }
    }
    return 1;
}

intptr_t LK_NurbsCurve::CountSelected() const
{
    // Counts every nonzero mark straight from the data without fitting the marks, so marks {1, 0,
    // 2} count 2.
    intptr_t n = 0;
    for (const kglLKLD_NurbsCurveDesc* c : lkldData.mshpCurves)
        for (unsigned char mark : c->mshPointFlags)
            n += mark != 0;
    return n;
}

// Only the master side of a join drags the other curve's end along.
intptr_t LK_NurbsCurve::PointsMoved()
{
    // Relies on the records of the last GetSelected, pairing each moved point with its curve and
    // index.
    for (const CurvePointDesc& p : mshSelPoints) {
        // A record left from before the curve was removed or cut short drags nothing.
        kglLKLD_NurbsCurveDesc* c = p.pDesc;
        if (lkldData.IndexOf(c) < 0 || p.nIndex < 0 || uint32_t(p.nIndex) >= c->mshPoints.GetCount())
            continue;
        uint32_t n = c->mshPoints.GetCount();
        // e = 0 is the start join (index 0) and e = 1 the end join (index n - 1). On a 5-point
        // curve a selected index 4 checks only rgJoin[1]; a one-point curve checks both.
        for (int e = 0; e < 2; e++) {
            const kglLKLD_NurbsCurveJoin& join = c->rgJoin[e];
            bool atEnd = e == 0 ? p.nIndex == 0 : uint32_t(p.nIndex) == n - 1;
            // An empty joined curve is skipped because it has no end point to overwrite.
            if (!atEnd || !join.pCurve || !join.bMaster || !join.pCurve->mshPoints.GetCount())
                continue;
            join.pCurve->EndPoint(join.nEnd) = c->mshPoints[uint32_t(p.nIndex)];
        }
    }
    // The whole leaf is invalidated even when nothing was dragged; the answer is always 0.
    Invalidate(nullptr, 0);
    return 0;
}

intptr_t LK_NurbsCurve::GetAllPoints(kglFastMesh<kglVector4*>* out)
{
    if (!out)
        return 0;
    // Pointers go to the stored points, offsets not added, and are appended after whatever out
    // already holds.
    for (kglLKLD_NurbsCurveDesc* c : Curves())
        for (uint32_t j = 0; j < c->mshPoints.GetCount(); j++)
            if (!out->Append(c->mshPoints.ItemPtr(j)))
                return 0;
    return 1;
}

intptr_t LK_NurbsCurve::EnumPoints(kglFastMesh<kglVector4>* out)
{
    if (!out)
        return 0;
    intptr_t appended = 0;
    // Each curve's effective points are appended, with pending offsets added. The count grows only
    // for curves whose insert succeeded, and out is not cleared first.
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        kglOffsetPoints scratch{int32_t(i)};
        const kglFastMesh<kglVector4>& points = EffectivePoints(i, scratch);
        if (out->InsertN(out->GetCount(), points.GetItems(), points.GetCount()))
            appended += points.GetCount();
    }
    return appended;
}

// The global index runs through the curves in order. With point counts 3 and 4, global 5 falls in
// the second curve at index 5 - 3 = 2; a negative index or one past the total gives false.
bool LK_NurbsCurve::FindPoint(intptr_t global, kglLKLD_NurbsCurveDesc*& curve, uint32_t& index)
{
    if (global < 0)
        return false;
    for (kglLKLD_NurbsCurveDesc* c : Curves()) {
        uint32_t n = c->mshPoints.GetCount();
        if (uintptr_t(global) < n) {
            curve = c;
            index = uint32_t(global);
            return FitMarks(*c);
        }
        global -= intptr_t(n);
    }
    return false;
}

intptr_t LK_NurbsCurve::SetPointFlag(intptr_t global, unsigned char value)
{
    kglLKLD_NurbsCurveDesc* c;
    uint32_t j;
    if (!FindPoint(global, c, j))
        return 0;
    // FindPoint has fitted the marks to the points, so j is in range here.
    c->mshPointFlags[j] = value;
    return 1;
}

intptr_t LK_NurbsCurve::GetPointFlag(intptr_t global)
{
    kglLKLD_NurbsCurveDesc* c;
    uint32_t j;
    // An index out of range answers 0, the same as an unmarked point.
    return FindPoint(global, c, j) ? c->mshPointFlags[j] : 0;
}

intptr_t LK_NurbsCurve::SetAllPointFlags(unsigned char value)
{
    // Curves whose marks cannot be fitted are skipped without notice; the answer is always 0.
    for (kglLKLD_NurbsCurveDesc* c : Curves())
        if (FitMarks(*c))
            std::fill(c->mshPointFlags.begin(), c->mshPointFlags.end(), value);
    return 0;
}

intptr_t LK_NurbsCurve::GetPointFlags(kglFastMesh<unsigned char>* out)
{
    if (!out)
        return 0;
    // One mark per point in global order, appended to out. The first failure answers 0 and leaves
    // the earlier curves' marks in place.
    for (kglLKLD_NurbsCurveDesc* c : Curves())
        if (!FitMarks(*c) || !out->InsertN(out->GetCount(), c->mshPointFlags.GetItems(), c->mshPointFlags.GetCount()))
            return 0;
    return 1;
}

kglVector4 LK_NurbsCurve::OffsetAt(uint32_t i, uint32_t j) const
{
    const auto& entries = lkldData.smshOffsets;
    if (i < entries.GetCount() && j < entries[i].GetCount())
        return entries[i][j];
    // A point with no stored offset gets (0, 0, 0, 1), which AddXYZ turns into no change.
    return kglVector4(0, 0, 0, 1);
}

const kglFastMesh<kglVector4>& LK_NurbsCurve::EffectivePoints(uint32_t i, kglOffsetPoints& scratch)
{
    scratch.index = int32_t(i);
    GetOffsetPoints(&scratch);
    // The reference points either into scratch or into the curve's own mesh, so it is usable only
    // while scratch lives and the curve is unchanged.
    return *scratch.pPoints;
}

intptr_t LK_NurbsCurve::SetOffset(const kglPointOffset* offset)
{
    // The offset table grows on demand. An offset for curve 2, point 5 on an empty table makes 3
    // rows and gives row 2 six entries. nPoint is not checked against the curve's point count, and
    // the answer is 0 on success and failure alike.
    if (!offset || offset->nDesc < 0 || offset->nPoint < 0 || uint32_t(offset->nDesc) >= Curves().GetCount())
        return 0;
    auto& entries = lkldData.smshOffsets;
    const uint32_t i = uint32_t(offset->nDesc), j = uint32_t(offset->nPoint);
    if (entries.GetCount() <= i && !entries.SetCount(i + 1, 1))
        return 0;
    if (entries[i].GetCount() <= j && !entries[i].SetCount(j + 1, 1))
        return 0;
    entries[i][j] = offset->vOffset;
    // Only the curve that got the offset is invalidated.
    Invalidate(Curves()[i], 0);
    return 0;
}

intptr_t LK_NurbsCurve::ApplyOffsets()
{
    auto& entries = lkldData.smshOffsets;
    // Rows for curves past the current count, and entries past a curve's point count, are dropped
    // when the table is cleared below.
    const uint32_t treated = std::min(Curves().GetCount(), entries.GetCount());
    for (uint32_t i = 0; i < treated; i++) {
        kglFastMesh<kglVector4>& points = Curves()[i]->mshPoints;
        uint32_t n = std::min(points.GetCount(), entries[i].GetCount());
        for (uint32_t j = 0; j < n; j++)
            AddXYZ(points[j], entries[i][j]);
    }
    // Once the offsets are folded into the points, clearing them makes GetOffsetPoints hand out
    // the curve's own mesh again.
    entries.Clear();
    // Invalidation is skipped when no curve had an offset row.
    if (treated)
        Invalidate(nullptr, kInvalidateKeepBodies);
    return 0;
}

intptr_t LK_NurbsCurve::GetOffsetPoints(kglOffsetPoints* points)
{
    if (!points)
        return 0;
    points->points.Clear();
    points->pPoints = &points->points;
    // An index out of range answers the cleared, empty scratch mesh.
    if (points->index < 0 || uint32_t(points->index) >= Curves().GetCount())
        return kglMsgArg(points->pPoints);
    const uint32_t i = uint32_t(points->index);
    kglFastMesh<kglVector4>& own = Curves()[i]->mshPoints;
    // A curve without an offset row gets its own mesh with no copy, so writes through the pointer
    // reach the curve.
    if (i >= lkldData.smshOffsets.GetCount()) {
        points->pPoints = &own;
        return kglMsgArg(points->pPoints);
    }
    // A failed copy answers the scratch mesh in whatever state SetFrom left it, with no offsets
    // added.
    if (!points->points.SetFrom(own.GetItems(), own.GetCount()))
        return kglMsgArg(points->pPoints);
    const kglFastMesh<kglVector4>& entry = lkldData.smshOffsets[i];
    uint32_t n = std::min(own.GetCount(), entry.GetCount());
    for (uint32_t j = 0; j < n; j++)
        AddXYZ(points->points[j], entry[j]);
    return kglMsgArg(points->pPoints);
}

intptr_t LK_NurbsCurve::GetOffsets(kglFastMesh<kglPointOffset>* out, bool markedOnly)
{
    if (!out)
        return 0;
    // Unlike EnumPoints, out is cleared first. Every point is listed, or only the marked ones,
    // each with its offset or the default from OffsetAt.
    out->Clear();
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        const kglLKLD_NurbsCurveDesc* c = Curves()[i];
        for (uint32_t j = 0; j < c->mshPoints.GetCount(); j++) {
            bool marked = j < c->mshPointFlags.GetCount() && c->mshPointFlags[j];
            if (markedOnly && !marked)
                continue;
            if (!out->Append({int32_t(i), int32_t(j), OffsetAt(i, j)}))
                return 0;
        }
    }
    return 1;
}

intptr_t LK_NurbsCurve::GetOffset(kglPointOffset* offset)
{
    // OffsetAt bounds the indices itself. Only negative indices are rejected, and they leave
    // vOffset untouched.
    if (offset && offset->nDesc >= 0 && offset->nPoint >= 0)
        offset->vOffset = OffsetAt(uint32_t(offset->nDesc), uint32_t(offset->nPoint));
    return 0;
}

intptr_t LK_NurbsCurve::GetDescOffsets(intptr_t index)
{
    // The pointer goes to the curve's row of offsets, or 0 when the table has no such row; the
    // index is not checked against the curve count.
    if (index < 0 || uintptr_t(index) >= lkldData.smshOffsets.GetCount())
        return 0;
    return kglMsgArg(lkldData.smshOffsets.ItemPtr(uint32_t(index)));
}

intptr_t LK_NurbsCurve::AddDescOffsets(intptr_t index, kglFastMesh<kglVector4>* points)
{
    if (!points || index < 0 || uintptr_t(index) >= lkldData.smshOffsets.GetCount())
        return 0;
    const kglFastMesh<kglVector4>& entry = lkldData.smshOffsets[uint32_t(index)];
    // The offsets are added into the caller's points, up to the shorter of the two meshes.
    uint32_t n = std::min(points->GetCount(), entry.GetCount());
    for (uint32_t j = 0; j < n; j++)
        AddXYZ((*points)[j], entry[j]);
    return 0;
}

intptr_t LK_NurbsCurve::CopyOffsetsTo(kglLeaf* other)
{
    // Copies only to leaves whose kindId is 0. The table is copied whole, and copying onto this
    // leaf's own data is skipped. The answer is always 0.
    if (!other || other->kindId != 0)
        return 0;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(other->SendKernel(LK_MSG_GET_DATA));
    if (data && data != &lkldData)
        data->smshOffsets = lkldData.smshOffsets;
    return 0;
}
