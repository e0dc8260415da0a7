// The "surf" record of the native file: the surfaces as "desc" chunks with their trims' "curv"
// chunk, the offsets as "offs" chunks and the solid-kernel part as a "brep" chunk of transmitted
// blocks. Every count read is checked against what the enclosing chunk can still hold before
// anything is allocated.
#include <algorithm>
#include <new>
#include <vector>

#include "core/kglStream.h"
#include "kits/pk/pk_part.h"
#include "nurbs/kglLeafDataChunks.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglBinaryData.h"
#include "scene/kglFFError.h"
#include "scene/kglMain.h"
#include "scene/kglNodeChunks.h"
#include "scene/kglUnits.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kChunkDesc = kglChunkId("desc");
constexpr uint32_t kChunkOffs = kglChunkId("offs");
constexpr uint32_t kChunkBrep = kglChunkId("brep");

kglRealizeBodiesProc realizeBodies = nullptr;

// The points' coordinates as one run of doubles (no address taken through an empty list).
const double* Coordinates(const kglFastMesh<kglVector4>& points) {
    return reinterpret_cast<const double*>(points.GetItems());
}

int WritePoints(kglStream* stream, const kglFastMesh<kglVector4>& points, uint32_t count) {
    return kglStreamWriteInt32(stream, int32_t(count)) && kglWriteDoubles(stream, Coordinates(points), int(count * 4));
}

int WriteKnots(kglStream* stream, const kglFastMesh<double>& knots) {
    return kglStreamWriteInt32(stream, int32_t(knots.GetCount())) &&
           kglWriteDoubles(stream, knots.GetItems(), int(knots.GetCount()));
}

// Every trim curve is written, whatever the save selects: a surface goes with all its trims.
int WriteTrims(kglLeaf* leaf, kglStream* stream, kglLKLD_NurbsCurve& trims) {
    kglWorld* world = leaf ? leaf->world : nullptr;
    if (!world) return trims.Write(leaf, stream);
    const uint32_t saved = world->saveFlags;
    world->saveFlags &= ~WORLD_SAVE_SELECTED_ONLY;
    const int ok = trims.Write(leaf, stream);
    world->saveFlags = saved;
    return ok;
}

// A surface that fails its check is written as an empty one under its own name.
int WriteDesc(kglLeaf* leaf, kglStream* stream, kglLKLD_NurbsSurfDesc& desc) {
    kglLKLD_NurbsSurfDesc empty;
    kglLKLD_NurbsSurfDesc& d = desc.IsValid(0) ? desc : empty;
    return kglStreamWriteString(stream, desc.strName, 1, 4) && kglStreamWriteInt32(stream, int32_t(d.nPointsU)) &&
           kglStreamWriteInt32(stream, int32_t(d.nPointsV)) &&
           kglWriteDoubles(stream, Coordinates(d.mshPoints), int(d.mshPoints.GetCount() * 4)) &&
           WriteKnots(stream, d.mshKnotsU) && WriteKnots(stream, d.mshKnotsV) &&
           kglStreamWriteInt32(stream, d.nOrderU) && kglStreamWriteInt32(stream, d.nOrderV) &&
           kglStreamWriteInt32(stream, d.nFlags) && WriteTrims(leaf, stream, d.lkldTrims);
}

// The part transmitted to memory, block by block as a byte count and whole words, then 0.
int WriteBrep(kglStream* stream, const int32_t* bodies) {
    if (!kglStreamWriteInt32(stream, bodies ? 1 : 0)) return 0;
    if (!bodies) return 1;
    PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
    PK_MEMORY_block_t block;
    if (PK_PART_transmit_b(bodies[0], bodies + 1, &options, &block) != PK_ERROR_no_errors) return 0;
    int ok = 1;
    for (const PK_MEMORY_block_t* b = &block; ok && b; b = b->next) {
        std::vector<uint32_t> words((size_t(b->n_bytes) + 3) / 4, 0);
        std::copy_n(b->bytes, b->n_bytes, reinterpret_cast<char*>(words.data()));
        ok = kglStreamWriteInt32(stream, b->n_bytes) &&
             kglStreamWriteDwords(stream, words.data(), uint32_t(words.size()));
    }
    PK_MEMORY_block_f(&block);
    return ok && kglStreamWriteInt32(stream, 0);
}

// --- Reading -------------------------------------------------------------------------------------

int ReadKnots(kglStream* stream, kglFastMesh<double>* knots) {
    uint32_t n = 0;
    return kglReadLeafCount(stream, 8, &n) && knots->SetCount(n, 1) && kglReadDoubles(stream, knots->GetItems(), int(n));
}

int ReadPoints(kglStream* stream, kglFastMesh<kglVector4>* points, uint64_t n) {
    if (n > kglStreamBytesLeft(stream) / 32) return 0;
    return points->SetCount(uint32_t(n), 1) &&
           kglReadDoubles(stream, reinterpret_cast<double*>(points->GetItems()), int(n * 4));
}

int ReadDesc(kglStream* stream, kglLKLD_NurbsSurfDesc* d) {
    int32_t nu = 0, nv = 0;
    if (!kglStreamReadString(stream, d->strName, 1, 4) || !kglStreamReadInt32(stream, &nu) ||
        !kglStreamReadInt32(stream, &nv) || nu < 0 || nv < 0)
        return 0;
    d->nPointsU = uint32_t(nu);
    d->nPointsV = uint32_t(nv);
    if (!ReadPoints(stream, &d->mshPoints, uint64_t(d->nPointsU) * d->nPointsV)) return 0;
    for (kglVector4& p : d->mshPoints) p.w = std::clamp(p.w, 0.01, 10.0);
    return d->mshPointFlags.SetCount(d->mshPoints.GetCount(), 1) && ReadKnots(stream, &d->mshKnotsU) &&
           ReadKnots(stream, &d->mshKnotsV) && kglStreamReadInt32(stream, &d->nOrderU) &&
           kglStreamReadInt32(stream, &d->nOrderV) && kglStreamReadInt32(stream, &d->nFlags) &&
           d->lkldTrims.Read(stream, 0xFFFFFFFFu);
}

// The blocks of a "brep" chunk into a fresh chain; false for a count the chunk cannot hold.
bool ReadBlocks(kglStream* stream, PK_MEMORY_block_t* first) {
    *first = {nullptr, 0, nullptr};
    PK_MEMORY_block_t* last = nullptr;
    for (;;) {
        int32_t b = 0;
        if (!kglStreamReadInt32(stream, &b) || b < 0) return false;
        if (b == 0) return true;
        const uint32_t words = (uint32_t(b) + 3) / 4;
        if (words > kglStreamBytesLeft(stream) / 4) return false;
        PK_MEMORY_block_t* block = first;
        if (last) {
            void* made = nullptr;
            if (PK_MEMORY_alloc(sizeof(PK_MEMORY_block_t), &made) != PK_ERROR_no_errors) return false;
            block = static_cast<PK_MEMORY_block_t*>(made);
            *block = {nullptr, 0, nullptr};
            last->next = block;
        }
        last = block;
        void* bytes = nullptr;
        if (PK_MEMORY_alloc(size_t(words) * 4, &bytes) != PK_ERROR_no_errors) return false;
        block->bytes = static_cast<const char*>(bytes);
        block->n_bytes = b;
        if (!kglStreamReadDwords(stream, static_cast<uint32_t*>(bytes), words)) return false;
    }
}

// Parts of a file in another unit are scaled to the document's when the document keeps its own.
void RescaleParts(kglWorld* world, const PK_PART_t* parts, int n) {
    if (!world || !(world->loadFlags & WORLD_LOAD_MERGE)) return;
    const double worldFactor = world->unit == UNIT_CUSTOM ? world->customUnitFactor : world->ToUnits(1.0, world->unit);
    const double scale = world->fileUnitFactor / worldFactor;
    if (!(scale > 0) || scale == 1.0) return;
    PK_TRANSF_t transf = PK_ENTITY_null;
    if (PK_TRANSF_create_equal_scale(scale, &transf) != PK_ERROR_no_errors) return;
    const double tolerance = worldFactor * kglGetMain()->tolerance;
    for (int i = 0; i < n; i++) PK_BODY_transform(parts[i], transf, tolerance);
    PK_ENTITY_delete(1, &transf);
}

// Receives the part in the program's partition; a failed receive leaves no part.
int32_t* ReceivePart(kglLeaf* leaf, PK_MEMORY_block_t& blocks) {
    kglProgramPartition partition;
    PK_PART_receive_o_t options{6, PK_transmit_format_binary_c, PK_LOGICAL_false, PK_receive_native_c,
                                {}, PK_receive_check_c};
    int n = 0;
    PK_PART_t* parts = nullptr;
    int32_t* bodies = nullptr;
    if (PK_PART_receive_b(blocks, &options, &n, &parts) == PK_ERROR_no_errors) {
        RescaleParts(leaf ? leaf->world : nullptr, parts, n);
        kglRealizeBodies(parts, unsigned(n), leaf);
        bodies = kglCopyPKEntities(n, parts);
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
    }
    return bodies;
}

}  // namespace

void kglSetRealizeBodiesProc(kglRealizeBodiesProc proc) { realizeBodies = proc; }

int kglRealizeBodies(int* bodies, unsigned count, kglLeaf* leaf) {
    return realizeBodies ? realizeBodies(bodies, count, leaf) : 0;
}

int kglLKLD_NurbsSurf::Write(kglLeaf* leaf, kglStream* stream) {
    kglWorld* world = leaf ? leaf->world : nullptr;
    const bool selectedOnly = world && (world->saveFlags & WORLD_SAVE_SELECTED_ONLY);
    std::vector<kglLKLD_NurbsSurfDesc*> written;
    for (kglLKLD_NurbsSurfDesc* desc : mshpSurfs)
        if (desc && (!selectedOnly || desc->bSelected)) written.push_back(desc);

    // Offsets past the surfaces or past a surface's points have nothing to move.
    if (smshOffsets.GetCount() > mshpSurfs.GetCount()) smshOffsets.SetCount(mshpSurfs.GetCount(), 1);
    auto pointsOf = [&](uint32_t j) { return mshpSurfs[j] ? mshpSurfs[j]->mshPoints.GetCount() : 0u; };

    int ok = kglWriteLeafChunk(stream, GetType(), [&] {
        if (!kglStreamWriteInt32(stream, int32_t(written.size()))) return 0;
        for (kglLKLD_NurbsSurfDesc* desc : written)
            if (!kglWriteLeafChunk(stream, kChunkDesc, [&] { return WriteDesc(leaf, stream, *desc); })) return 0;
        if (!kglStreamWriteInt32(stream, int32_t(smshOffsets.GetCount()))) return 0;
        for (uint32_t j = 0; j < smshOffsets.GetCount(); j++) {
            const uint32_t count = std::min(smshOffsets[j].GetCount(), pointsOf(j));
            if (!kglWriteLeafChunk(stream, kChunkOffs, [&] { return WritePoints(stream, smshOffsets[j], count); })) return 0;
        }
        // The part mirrors every surface: a save that leaves some out cannot carry it.
        if (written.size() != mshpSurfs.GetCount()) return 1;
        return kglWriteLeafChunk(stream, kChunkBrep, [&] { return WriteBrep(stream, pPKBodies); });
    });
    if (!ok) kglFFErrorReport();
    return ok;
}

int kglLKLD_NurbsSurf::Read(kglLeaf* leaf, kglStream* stream, uint32_t) {
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        // Chunks of other kinds (a later build's) are passed over whole.
        if (!chunk.BeginRead(stream) ||
            (chunk.id == GetType() &&
             !(ReadSurfaces(stream) && (kglStreamAtLimit(stream) || ReadBrepChunk(leaf, stream))))) {
            // What was read before the fault stays, without the entries it never reached.
            DropEmptySurfaces();
            kglFFErrorReport();
            return 0;
        }
        chunk.EndRead(stream);
    }
    // A sub-chunk of another kind leaves its entry empty, and every walk over the surfaces
    // expects each entry to hold one.
    DropEmptySurfaces();
    return 1;
}

int kglLKLD_NurbsSurf::ReadSurfaces(kglStream* stream) {
    uint32_t n = 0;
    // Every surface takes at least a chunk header.
    if (!kglReadLeafCount(stream, 8, &n)) return 0;
    mshpSurfs.SetCount(0, 0);
    if (!mshpSurfs.SetCount(n, 1)) return 0;
    for (uint32_t i = 0; i < n; i++) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kChunkDesc) {
            mshpSurfs[i] = new (std::nothrow) kglLKLD_NurbsSurfDesc;
            if (!mshpSurfs[i] || !ReadDesc(stream, mshpSurfs[i])) return 0;
        }
        chunk.EndRead(stream);
    }
    uint32_t m = 0;
    if (!kglReadLeafCount(stream, 8, &m) || !smshOffsets.SetCount(0, 0) || !smshOffsets.SetCount(m, 1)) return 0;
    for (uint32_t j = 0; j < m; j++) {
        kglChunk chunk;
        uint32_t c = 0;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kChunkOffs && !(kglReadLeafCount(stream, 32, &c) && ReadPoints(stream, &smshOffsets[j], c))) return 0;
        chunk.EndRead(stream);
    }
    return 1;
}

int kglLKLD_NurbsSurf::ReadBrepChunk(kglLeaf* leaf, kglStream* stream) {
    kglChunk chunk;
    int32_t present = 0;
    if (!chunk.BeginRead(stream) || chunk.id != kChunkBrep || !kglStreamReadInt32(stream, &present)) return 0;
    kglFreePKEntities(pPKBodies);
    pPKBodies = nullptr;
    if (present) {
        PK_MEMORY_block_t blocks;
        const bool read = ReadBlocks(stream, &blocks);
        if (read) pPKBodies = ReceivePart(leaf, blocks);
        PK_MEMORY_block_f(&blocks);
        if (!read) return 0;
    }
    return chunk.EndRead(stream);
}
