// The "curv" record of the native file: the curves as "desc" chunks with their two "join"
// chunks, then the pending offsets as "offs" chunks. Every count read is checked against what
// the enclosing chunk can still hold before anything is allocated.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/kglStream.h"
#include "nurbs/kglLeafDataChunks.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglFFError.h"
#include "scene/kglLeaf.h"
#include "scene/kglNodeChunks.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldFile.h"

namespace {

constexpr uint32_t kChunkDesc = kglChunkId("desc");
constexpr uint32_t kChunkJoin = kglChunkId("join");
constexpr uint32_t kChunkOffs = kglChunkId("offs");
// Files before this build may store no point marks.
constexpr uint32_t kFirstBuildWithPointMarks = 354;

int WritePoints(kglStream* stream, const kglFastMesh<kglVector4>& points) {
    return kglStreamWriteInt32(stream, int32_t(points.GetCount())) &&
           kglWriteDoubles(stream, reinterpret_cast<const double*>(points.GetItems()), int(points.GetCount() * 4));
}

// The curves a save keeps: all of them, or the selected ones in a selected-only save.
struct WrittenCurves {
    std::vector<uint32_t> positions;
    std::vector<int32_t> number;  // per list position: its place among the written curves, or -1
};

WrittenCurves ChooseCurves(const kglPtrMesh<kglLKLD_NurbsCurveDesc*>& curves, bool selectedOnly) {
    WrittenCurves w;
    w.number.assign(curves.GetCount(), -1);
    for (uint32_t i = 0; i < curves.GetCount(); i++)
        if (curves[i] && (!selectedOnly || curves[i]->bSelected)) {
            w.number[i] = int32_t(w.positions.size());
            w.positions.push_back(i);
        }
    return w;
}

int WriteDesc(kglStream* stream, const kglLKLD_NurbsCurve& list, const kglLKLD_NurbsCurveDesc& c,
              const WrittenCurves& w) {
    uint32_t n = c.mshPoints.GetCount();
    std::vector<unsigned char> marks(n, 0);
    if (c.mshPointFlags.GetCount() == n) std::copy(c.mshPointFlags.begin(), c.mshPointFlags.end(), marks.begin());
    int ok = kglStreamWriteString(stream, c.strName, 1, 4) && WritePoints(stream, c.mshPoints) &&
             kglStreamWrite(stream, marks.data(), n) && kglStreamWriteInt32(stream, int32_t(c.mshKnots.GetCount())) &&
             kglWriteDoubles(stream, c.mshKnots.GetItems(), int(c.mshKnots.GetCount())) &&
             kglStreamWriteInt32(stream, c.nOrder) && kglStreamWriteInt32(stream, c.nFlags);
    for (int k = 0; ok && k < 2; k++) {
        const kglLKLD_NurbsCurveJoin& join = c.rgJoin[k];
        int at = join.pCurve ? list.IndexOf(join.pCurve) : -1;
        int32_t position = at >= 0 ? w.number[uint32_t(at)] : -1;
        ok = kglWriteLeafChunk(stream, kChunkJoin, [&] {
            return kglStreamWriteInt32(stream, position) && kglStreamWriteInt32(stream, join.nEnd) &&
                   kglStreamWriteInt32(stream, join.bMaster);
        });
    }
    return ok;
}

}  // namespace

int kglLKLD_NurbsCurve::Write(kglLeaf* leaf, kglStream* stream) {
    kglWorld* world = leaf ? leaf->world : nullptr;
    WrittenCurves w = ChooseCurves(mshpCurves, world && (world->saveFlags & WORLD_SAVE_SELECTED_ONLY));

    // Offsets past the curves or past a curve's points have nothing to move.
    if (smshOffsets.GetCount() > mshpCurves.GetCount()) smshOffsets.SetCount(mshpCurves.GetCount(), 1);
    for (uint32_t i = 0; i < smshOffsets.GetCount(); i++) {
        uint32_t points = mshpCurves[i] ? mshpCurves[i]->mshPoints.GetCount() : 0;
        if (smshOffsets[i].GetCount() > points) smshOffsets[i].SetCount(points, 0);
    }
    // The reader gives offsets entry j to the j-th curve it reads: the written curves that have
    // an entry come first, since entries follow the list.
    uint32_t m = 0;
    while (m < w.positions.size() && w.positions[m] < smshOffsets.GetCount()) m++;

    int ok = kglWriteLeafChunk(stream, GetType(), [&] {
        if (!kglStreamWriteInt32(stream, int32_t(w.positions.size()))) return 0;
        for (uint32_t i : w.positions)
            if (!kglWriteLeafChunk(stream, kChunkDesc, [&] { return WriteDesc(stream, *this, *mshpCurves[i], w); }))
                return 0;
        if (!kglStreamWriteInt32(stream, int32_t(m))) return 0;
        for (uint32_t j = 0; j < m; j++)
            if (!kglWriteLeafChunk(stream, kChunkOffs, [&] { return WritePoints(stream, smshOffsets[w.positions[j]]); }))
                return 0;
        return 1;
    });
    if (!ok) kglFFErrorReport();
    return ok;
}

// --- Reading -------------------------------------------------------------------------------------

namespace {

int ReadPoints(kglStream* stream, kglFastMesh<kglVector4>* points) {
    uint32_t n = 0;
    return kglReadLeafCount(stream, 32, &n) && points->SetCount(n, 1) &&
           kglReadDoubles(stream, reinterpret_cast<double*>(points->GetItems()), int(n * 4));
}

// Files of old builds may leave the marks out; a first byte above 1 then starts the knot count.
bool MarksStored(kglStream* stream, uint32_t n) {
    kglWorld* world = kglGetLoadingWorld();
    if (!n || !world || !world->loading || (world->fileVersion & 0xFFFF) >= kFirstBuildWithPointMarks)
        return true;
    unsigned char next = 0;
    if (!kglStreamRead(stream, &next, 1)) return true;
    kglStreamSeek(stream, -1, KGL_FILE_CURRENT);
    return next <= 1;
}

// One "desc" payload into c; the two stored join positions into positions.
int ReadDesc(kglStream* stream, kglLKLD_NurbsCurveDesc* c, int32_t positions[2]) {
    if (!kglStreamReadString(stream, c->strName, 1, 4) || !ReadPoints(stream, &c->mshPoints)) return 0;
    for (kglVector4& p : c->mshPoints) p.w = std::clamp(p.w, 0.01, 10.0);
    uint32_t n = c->mshPoints.GetCount();
    if (!c->mshPointFlags.SetCount(n, 1)) return 0;
    if (MarksStored(stream, n) && !kglStreamRead(stream, c->mshPointFlags.GetItems(), n)) return 0;
    std::fill(c->mshPointFlags.begin(), c->mshPointFlags.end(), 0);
    uint32_t k = 0;
    if (!kglReadLeafCount(stream, 8, &k) || !c->mshKnots.SetCount(k, 1) ||
        !kglReadDoubles(stream, c->mshKnots.GetItems(), int(k)) || !kglStreamReadInt32(stream, &c->nOrder) ||
        !kglStreamReadInt32(stream, &c->nFlags))
        return 0;
    for (int j = 0; j < 2; j++) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kChunkJoin &&
            !(kglStreamReadInt32(stream, &positions[j]) && kglStreamReadInt32(stream, &c->rgJoin[j].nEnd) &&
              kglStreamReadInt32(stream, &c->rgJoin[j].bMaster)))
            return 0;
        chunk.EndRead(stream);
    }
    return 1;
}

}  // namespace

int kglLKLD_NurbsCurve::Read(kglStream* stream, uint32_t) {
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) {
            kglFFErrorReport();
            return 0;
        }
        if (chunk.id == GetType() && !ReadRecord(stream)) {
            kglFFErrorReport();
            return 0;
        }
        chunk.EndRead(stream);
    }
    return 1;
}

int kglLKLD_NurbsCurve::ReadRecord(kglStream* stream) {
    uint32_t count = 0;
    // Every curve takes at least a chunk header.
    if (!kglReadLeafCount(stream, 8, &count)) return 0;
    // The record's curves replace any there were: the stored joins count from its first curve.
    mshpCurves.SetCount(0, 0);
    if (!mshpCurves.SetCount(count, 1)) return 0;
    std::vector<int32_t> positions(size_t(count) * 2, -1);
    for (uint32_t i = 0; i < count; i++) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kChunkDesc) {
            auto* c = new (std::nothrow) kglLKLD_NurbsCurveDesc;
            mshpCurves[i] = c;
            if (!c || !ReadDesc(stream, c, &positions[size_t(i) * 2])) return 0;
        }
        chunk.EndRead(stream);
    }
    ResolveJoins(positions);

    uint32_t m = 0;
    if (!kglReadLeafCount(stream, 8, &m) || !smshOffsets.SetCount(m, 1)) return 0;
    for (uint32_t j = 0; j < m; j++) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kChunkOffs && !ReadPoints(stream, &smshOffsets[j])) return 0;
        chunk.EndRead(stream);
    }
    return 1;
}

void kglLKLD_NurbsCurve::ResolveJoins(const std::vector<int32_t>& positions) {
    uint32_t count = mshpCurves.GetCount();
    if (mshpCurves.RemoveEvery(nullptr, 0)) {
        // The stored positions counted the entries that were dropped.
        FindJoinsDefault(0.001);
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        for (int k = 0; k < 2; k++) {
            kglLKLD_NurbsCurveJoin& join = mshpCurves[i]->rgJoin[k];
            int32_t p = positions[size_t(i) * 2 + k];
            bool linked = p >= 0 && uint32_t(p) < count && (join.nEnd == 0 || join.nEnd == 1);
            join.pCurve = linked ? mshpCurves[uint32_t(p)] : nullptr;
        }
}
