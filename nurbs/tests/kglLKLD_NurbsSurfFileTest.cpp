// The "surf" record: round trips with trims, offsets and a solid-kernel part, selected-only saves,
// invalid surfaces, hostile counts, and what reading mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/tests/DebugLogCapture.h"
#include "kits/pk/pk_part.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/testing/kglTestKernelSession.h"
#include "nurbs/tests/kglCurveTestData.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "scene/tests/StreamFile.h"

namespace {

using KernelSession = kglTestKernelSession;

// A bicubic-by-bilinear patch over [0, 1]^2 lifted by z.
kglLKLD_NurbsSurfDesc* NewPatch(const char16_t* name, double z) {
    // Points are stored U first, four per row. Raising z by 0.1·i·j tilts the second row, and
    // weights alternate between 1 and 1.25, so a round trip checks non-flat, non-unit data. The
    // knot counts are 8 = 4 + 4 and 4 = 2 + 2.
    auto* d = new kglLKLD_NurbsSurfDesc;
    d->strName.Set(name);
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 4; i++) d->mshPoints.Append({i / 3.0, double(j), z + 0.1 * i * j, 1.0 + 0.25 * (i % 2)});
    d->mshPointFlags.SetCount(8, 1);
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) d->mshKnotsU.Append(k);
    for (double k : {0, 0, 1, 1}) d->mshKnotsV.Append(k);
    d->nOrderU = 4;
    d->nOrderV = 2;
    d->nPointsU = 4;
    d->nPointsV = 2;
    return d;
}

// Write must return 1; the written bytes are returned even when it does not.
Bytes Save(kglLKLD_NurbsSurf& data, kglLeaf* leaf = nullptr) {
    StreamFile file;
    EXPECT_EQ(data.Write(leaf, file.OpenWrite()), 1);
    return file.Contents();
}

// Reads the bytes as the payload of the kernel's chunk.
int Load(const Bytes& record, kglLKLD_NurbsSurf& data, kglLeaf* leaf = nullptr) {
    // The record is wrapped in an "ldat" chunk: a 4-byte id, a 32-bit size, then the payload. Read
    // is then bounded by outer.size, as it would be when read from a file. EndRead runs whatever
    // Read returned.
    Bytes wrapped;
    PutId(wrapped, "ldat");
    Put32(wrapped, uint32_t(record.size()));
    wrapped.insert(wrapped.end(), record.begin(), record.end());
    StreamFile file;
    kglStream* s = file.OpenRead(wrapped);
    kglChunk outer;
    EXPECT_EQ(outer.BeginRead(s), 1);
    int ok = data.Read(leaf, s, outer.size);
    outer.EndRead(s);
    return ok;
}

// memcpy reads a 32-bit word at any byte offset, in the host's byte order, with no alignment
// requirement.
uint32_t Read32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// The four id characters are searched for anywhere in the bytes, not only at chunk starts.
bool HoldsId(const Bytes& b, const char (&id)[5]) {
    return std::search(b.begin(), b.end(), id, id + 4) != b.end();
}

// Weights are compared as part of mshPoints. Point flags and offsets are not compared here.
void ExpectSameSurface(const kglLKLD_NurbsSurfDesc& a, const kglLKLD_NurbsSurfDesc& b) {
    EXPECT_EQ(a.strName, b.strName);
    EXPECT_TRUE(Equals(a.mshPoints, b.mshPoints));
    EXPECT_TRUE(Equals(a.mshKnotsU, b.mshKnotsU));
    EXPECT_TRUE(Equals(a.mshKnotsV, b.mshKnotsV));
    EXPECT_EQ(a.nOrderU, b.nOrderU);
    EXPECT_EQ(a.nOrderV, b.nOrderV);
    EXPECT_EQ(a.nPointsU, b.nPointsU);
    EXPECT_EQ(a.nPointsV, b.nPointsV);
    EXPECT_EQ(a.nFlags, b.nFlags);
    ASSERT_EQ(a.lkldTrims.mshpCurves.GetCount(), b.lkldTrims.mshpCurves.GetCount());
    for (uint32_t i = 0; i < a.lkldTrims.mshpCurves.GetCount(); i++)
        EXPECT_TRUE(Equals(a.lkldTrims.mshpCurves[i]->mshPoints, b.lkldTrims.mshpCurves[i]->mshPoints));
}

TEST(kglLKLD_NurbsSurfFile, RoundTripWithTrimsOffsetsAndAPart) {
    KernelSession session;
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(NewPatch(u"Plain", 0));
    data.mshpSurfs.Append(NewPatch(u"Trimmed", 1));
    data.mshpSurfs[1]->nFlags = NURBS_DESC_SHRINK;
    kglTestAppendPolygon(data.mshpSurfs[1]->lkldTrims, kglTestSquare(0.2, 0.8), 0);
    data.smshOffsets.SetCount(1, 1);
    data.smshOffsets[0].Append({0.5, 0, 0, 1});
    int block = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 2, 3, nullptr, &block), 0);
    data.pPKBodies = kglCopyPKEntities(1, &block);
    ASSERT_NE(data.pPKBodies, nullptr);

    Bytes bytes = Save(data);
    // The record starts with the "surf" id and its size, and the word at byte 8 is the surface
    // count.
    EXPECT_EQ(Read32(bytes, 0), kglChunkId("surf"));
    EXPECT_EQ(Read32(bytes, 8), 2u);
    kglLKLD_NurbsSurf back;
    ASSERT_EQ(Load(bytes, back), 1);
    ASSERT_EQ(back.mshpSurfs.GetCount(), 2u);
    for (uint32_t i = 0; i < 2; i++) ExpectSameSurface(*data.mshpSurfs[i], *back.mshpSurfs[i]);
    EXPECT_EQ(back.mshpSurfs[1]->mshPointFlags.GetCount(), 8u);
    ASSERT_EQ(back.smshOffsets.GetCount(), 1u);
    EXPECT_TRUE(Equals(back.smshOffsets[0], data.smshOffsets[0]));

    ASSERT_NE(back.pPKBodies, nullptr);
    // The first entry is 1, the count given to kglCopyPKEntities, and the second entry is the
    // body.
    ASSERT_EQ(back.pPKBodies[0], 1);
    // The body is read back as a new entity with a different tag, so it is compared by face count
    // and by volume ratio instead.
    EXPECT_NE(back.pPKBodies[1], data.pPKBodies[1]);
    EXPECT_EQ(KernelSession::Faces(back.pPKBodies[1]), KernelSession::Faces(data.pPKBodies[1]));
    EXPECT_NEAR(KernelSession::Volume(back.pPKBodies[1]) / KernelSession::Volume(data.pPKBodies[1]), 1.0, 1e-9);
    // The caller's partition is current again.
    PK_PARTITION_t current = 0;
    PK_SESSION_ask_curr_partition(&current);
    EXPECT_EQ(current, kglGetMain()->partition);
}

// With none selected, the count is 0 and no "desc" or "brep" id appears. Once every surface is
// selected, the bytes equal those of a full save, and saving does not change the world's flags.
TEST(kglLKLD_NurbsSurfFile, SelectedOnlySaveWithNoneSelectedWritesNoSurfaceAndNoPart) {
    kglWorld world;
    kglLeaf leaf;
    leaf.world = &world;
    world.saveFlags = WORLD_SAVE_SELECTED_ONLY;
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(NewPatch(u"A", 0));
    data.mshpSurfs.Append(NewPatch(u"B", 0));
    data.smshOffsets.SetCount(2, 1);
    data.smshOffsets[1].Append({0, 0, 1, 1});
    Bytes none = Save(data, &leaf);
    EXPECT_EQ(Read32(none, 8), 0u);
    EXPECT_FALSE(HoldsId(none, "desc"));
    EXPECT_FALSE(HoldsId(none, "brep"));
    // With no surfaces written, the word after the count at byte 12 is the offsets count.
    EXPECT_EQ(Read32(none, 12), 2u);  // the offsets are written in full

    // Every surface selected: the same record as a full save.
    data.mshpSurfs[0]->bSelected = data.mshpSurfs[1]->bSelected = 1;
    EXPECT_EQ(Save(data, &leaf), Save(data));
    EXPECT_EQ(world.saveFlags, uint32_t(WORLD_SAVE_SELECTED_ONLY));
}

// Six knots for 4 points of order 2 are the right number, but they span 1e-7, under the 1e-6
// threshold. The surface is written and read back as its name alone, with every count and order at
// zero and no trims.
TEST(kglLKLD_NurbsSurfFile, InvalidSurfaceIsStoredEmptyUnderItsName) {
    DebugLogCapture log;
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(NewPatch(u"Narrow", 0));
    kglLKLD_NurbsSurfDesc& narrow = *data.mshpSurfs[0];
    narrow.nPointsU = 4;
    narrow.nOrderU = 2;
    narrow.mshKnotsU.Clear();
    // Eight points are kept, matching 4 by 2, so only the knot range is at fault.
    narrow.mshPoints.SetCount(8, 0);
    for (double k : {0.0, 0.0, 0.0, 1e-7, 1e-7, 1e-7}) narrow.mshKnotsU.Append(k);
    kglLKLD_NurbsSurf back;
    ASSERT_EQ(Load(Save(data), back), 1);
    EXPECT_NE(log.Read().find("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: U-Knots range is too narrow (1e-07 < 1e-6)"),
              std::string::npos);
    ASSERT_EQ(back.mshpSurfs.GetCount(), 1u);
    const kglLKLD_NurbsSurfDesc& d = *back.mshpSurfs[0];
    EXPECT_EQ(d.strName, kglString(u"Narrow"));
    EXPECT_EQ(d.mshPoints.GetCount() + d.mshKnotsU.GetCount() + d.mshKnotsV.GetCount(), 0u);
    EXPECT_EQ(d.nOrderU + d.nOrderV + int(d.nPointsU + d.nPointsV), 0);
    EXPECT_EQ(d.lkldTrims.mshpCurves.GetCount(), 0u);
}

// A foreign sub-chunk in place of a surface's leaves no empty entry behind: the surfaces after
// it move up with their offsets, and the part, whose faces name surfaces by position, goes.
TEST(kglLKLD_NurbsSurfFile, WeightsAreClampedAndForeignEntriesDropped) {
    KernelSession session;
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(NewPatch(u"W", 0));
    data.mshpSurfs[0]->mshPoints[0].w = 0.001;
    data.mshpSurfs[0]->mshPoints[1].w = 25;
    data.mshpSurfs.Append(NewPatch(u"X", 0));
    data.mshpSurfs.Append(NewPatch(u"Y", 0));
    data.smshOffsets.SetCount(3, 1);
    for (uint32_t j = 0; j < 3; j++) data.smshOffsets[j].Append({double(j), 0, 0, 0});
    int block = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 2, 3, nullptr, &block), 0);
    data.pPKBodies = kglCopyPKEntities(1, &block);
    Bytes bytes = Save(data);
    // The second surface's chunk (the first starts at byte 12) becomes a foreign one.
    auto second = std::search(bytes.begin() + 16, bytes.end(), "desc", "desc" + 4);
    ASSERT_NE(second, bytes.end());
    // Only the id changes and the chunk's size stays intact, so the chunks after it still line up.
    std::memcpy(&*second, "xxxx", 4);
    kglLKLD_NurbsSurf back;
    ASSERT_EQ(Load(bytes, back), 1);
    ASSERT_EQ(back.mshpSurfs.GetCount(), 2u);
    EXPECT_EQ(back.mshpSurfs[0]->mshPoints[0].w, 0.01);
    EXPECT_EQ(back.mshpSurfs[0]->mshPoints[1].w, 10);
    EXPECT_EQ(back.mshpSurfs[1]->strName, kglString(u"Y"));
    ASSERT_EQ(back.smshOffsets.GetCount(), 2u);
    EXPECT_EQ(back.smshOffsets[1][0].x, 2);
    EXPECT_EQ(back.pPKBodies, nullptr);
    EXPECT_EQ(back.IsValid(0), 1);
    back.Repair();
    EXPECT_EQ(back.mshpSurfs.GetCount(), 2u);
}

// A record cut short keeps the surfaces read before the cut and no empty entry for the rest.
TEST(kglLKLD_NurbsSurfFile, ARecordCutShortKeepsOnlyWholeSurfaces) {
    kglLKLD_NurbsSurf data;
    for (const char16_t* name : {u"A", u"B", u"C"}) data.mshpSurfs.Append(NewPatch(name, 0));
    const Bytes bytes = Save(data);
    const auto third = std::search(bytes.begin() + 16, bytes.end(), "desc", "desc" + 4);
    const auto cut = std::search(third + 4, bytes.end(), "desc", "desc" + 4);
    ASSERT_NE(cut, bytes.end());
    // The cut lands on the third "desc" id in the bytes. Keeping 12 bytes past it ends inside that
    // chunk, half the record ends somewhere in the middle, and 20 bytes stop just after the first
    // surface chunk's id and size. Each cut fails, and no null entry is left behind.
    for (size_t keep : {size_t(cut - bytes.begin()) + 12, bytes.size() / 2, size_t(20)}) {
        kglLKLD_NurbsSurf back;
        EXPECT_EQ(Load(Bytes(bytes.begin(), bytes.begin() + ptrdiff_t(keep)), back), 0) << keep;
        for (kglLKLD_NurbsSurfDesc* desc : back.mshpSurfs) EXPECT_NE(desc, nullptr) << keep;
    }
}

// A chunk of a later build beside the record is passed over, not read as the record's part.
TEST(kglLKLD_NurbsSurfFile, ForeignChunkBesideTheRecordIsSkipped) {
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(NewPatch(u"S", 0));
    Bytes bytes;
    // An "xtra" chunk of size 8, holding two words, comes before the record and must be skipped by
    // its size.
    PutId(bytes, "xtra");
    Put32(bytes, 8);
    Put32(bytes, 1);
    Put32(bytes, 2);
    Bytes record = Save(data);
    bytes.insert(bytes.end(), record.begin(), record.end());
    kglLKLD_NurbsSurf back;
    ASSERT_EQ(Load(bytes, back), 1);
    ASSERT_EQ(back.mshpSurfs.GetCount(), 1u);
    ExpectSameSurface(*data.mshpSurfs[0], *back.mshpSurfs[0]);
}

TEST(kglLKLD_NurbsSurfFile, HostileCountsFailBeforeAnyAllocation) {
    DebugLogCapture log;
    // Builds a "surf" chunk whose size covers exactly the given words.
    auto record = [](std::vector<uint32_t> words) {
        Bytes b;
        PutId(b, "surf");
        Put32(b, uint32_t(words.size() * 4));
        for (uint32_t w : words) Put32(b, w);
        return b;
    };
    // Builds a "desc" header with an empty name followed by the U and V point counts.
    auto desc = [](uint32_t nu, uint32_t nv) {
        Bytes b;
        PutId(b, "desc");
        Put32(b, 12);
        Put32(b, 0);  // empty name
        Put32(b, nu);
        Put32(b, nv);
        return b;
    };
    Bytes overflow = record({1});
    // Cut to 32 bits, the product wraps to 65536, so the net's size has to be checked for overflow
    // before it is trusted.
    Bytes d = desc(0x10000, 0x10001);  // 2^32 + 2^16 points: the product overflows 32 bits
    overflow.insert(overflow.end(), d.begin(), d.end());
    Put32(overflow, 0);
    // Rewrites the size at byte 4 as the total minus the 8 header bytes, so the chunk covers the
    // appended descriptor and the trailing word.
    std::memcpy(&overflow[4], &(const uint32_t&)uint32_t(overflow.size() - 8), 4);
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"surface count 2^31", record({0x80000000u})},
        {"surface count past the chunk", record({1000})},
        {"point net overflow", overflow},
        {"brep of another id", [&] {
             // No surfaces and no offsets, then a chunk of another id where the part belongs.
             // Unlike the chunk beside the record, this one makes the read fail.
             Bytes b = record({0, 0});
             PutId(b, "xxxx");
             Put32(b, 4);
             Put32(b, 1);
             std::memcpy(&b[4], &(const uint32_t&)uint32_t(b.size() - 8), 4);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        kglLKLD_NurbsSurf back;
        EXPECT_EQ(Load(c.bytes, back), 0) << c.name;
        // Each failure keeps the surface array's capacity at 16 or less, so no file count was used
        // to reserve memory.
        EXPECT_LE(back.mshpSurfs.nCapacity, 16u) << c.name;
    }
}

TEST(kglLKLD_NurbsSurfFile, ForeignPartFailsToReceiveButTheRecordReads) {
    KernelSession session;
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(NewPatch(u"P", 0));
    int block = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &block), 0);
    data.pPKBodies = kglCopyPKEntities(1, &block);
    Bytes bytes = Save(data);
    auto magic = std::search(bytes.begin(), bytes.end(), "OPKS", "OPKS" + 4);
    ASSERT_NE(magic, bytes.end());
    *magic = 'Q';  // a stream of some other kernel
    kglLKLD_NurbsSurf back;
    ASSERT_EQ(Load(bytes, back), 1);
    EXPECT_EQ(back.mshpSurfs.GetCount(), 1u);
    EXPECT_EQ(back.pPKBodies, nullptr);
}

}  // namespace
