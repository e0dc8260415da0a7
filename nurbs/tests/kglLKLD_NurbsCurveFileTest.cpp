// The "curv" record: its exact bytes, what reading mends, what it refuses, and selected-only saves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/tests/DebugLogCapture.h"
#include "nurbs/tests/kglCurveTestData.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/tests/StreamFile.h"

namespace {

Bytes Save(kglLKLD_NurbsCurve& list, kglLeaf* leaf = nullptr) {
    StreamFile file;
    kglStream* s = file.OpenWrite();
    // A null leaf gives the unselected save, writing every curve.
    EXPECT_EQ(list.Write(leaf, s), 1);
    return file.Contents();
}

// Reads the bytes as the payload of an enclosing chunk, as the kernel's chunk holds the record.
int Load(const Bytes& record, kglLKLD_NurbsCurve& list) {
    Bytes wrapped;
    // The record is put inside an "ldat" chunk whose size is the record's length, because Read
    // takes the enclosing chunk's size as its limit.
    PutId(wrapped, "ldat");
    Put32(wrapped, uint32_t(record.size()));
    wrapped.insert(wrapped.end(), record.begin(), record.end());
    StreamFile file;
    kglStream* s = file.OpenRead(wrapped);
    kglChunk outer;
    EXPECT_EQ(outer.BeginRead(s), 1);
    int ok = list.Read(s, outer.size);
    // EndRead closes the outer chunk after the record is read.
    outer.EndRead(s);
    return ok;
}

void PutDouble(Bytes& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // The low 32 bits are written before the high 32 bits.
    Put32(b, uint32_t(bits));
    Put32(b, uint32_t(bits >> 32));
}

void PutJoin(Bytes& b, int32_t position, int32_t end, int32_t master) {
    PutId(b, "join");
    Put32(b, 12);
    Put32(b, uint32_t(position));
    Put32(b, uint32_t(end));
    Put32(b, uint32_t(master));
}

// A "desc" chunk of a line from (x0, 0, 0, w0) to (x1, 0, 0, w1) with the given joins.
Bytes DescChunk(double x0, double w0, double x1, double w1, int32_t join0, int32_t join1) {
    Bytes b;
    PutId(b, "desc");
    // The size field is set once the chunk is complete; it counts everything after the 8 bytes of
    // id and size.
    Put32(b, 0);  // patched below
    Put32(b, 0);  // no name
    Put32(b, 2);
    for (double v : {x0, 0.0, 0.0, w0, x1, 0.0, 0.0, w1}) PutDouble(b, v);
    // These two bytes follow the two points, one byte each; reading is expected to turn them back
    // into zero marks.
    b.push_back(1);
    b.push_back(1);
    Put32(b, 4);
    for (double k : {0.0, 0.0, 1.0, 1.0}) PutDouble(b, k);
    Put32(b, 2);
    Put32(b, 0);
    // A negative position marks a free end with end -1; otherwise the start join names the other
    // curve's end 1, and the end join names its start 0.
    PutJoin(b, join0, join0 < 0 ? -1 : 1, 0);
    PutJoin(b, join1, join1 < 0 ? -1 : 0, 1);
    uint32_t size = uint32_t(b.size() - 8);
    std::memcpy(&b[4], &size, 4);
    return b;
}

Bytes CurvRecord(const std::vector<Bytes>& entries, uint32_t count) {
    Bytes b;
    PutId(b, "curv");
    Put32(b, 0);
    Put32(b, count);
    for (const Bytes& e : entries) b.insert(b.end(), e.begin(), e.end());
    // A count of 0 means no offset lists follow the curves.
    Put32(b, 0);  // no offsets
    // As in DescChunk, the size excludes the 8 bytes of id and size.
    uint32_t size = uint32_t(b.size() - 8);
    std::memcpy(&b[4], &size, 4);
    return b;
}

uint32_t Read32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

TEST(kglLKLD_NurbsCurveFile, OneFreeLineHasItsExactLayout) {
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0, 1}, {1, 0, 0, 1}));
    list.GetDesc(0)->strName = u"L";
    Bytes b = Save(list);
    // 12 bytes of record header, 168 bytes of entry (8 of header plus 160 of payload) and 4 bytes
    // of offset count make 184.
    ASSERT_EQ(b.size(), 184u);
    EXPECT_EQ(Read32(b, 0), kglChunkId("curv"));
    EXPECT_EQ(Read32(b, 4), 176u);
    EXPECT_EQ(Read32(b, 8), 1u);
    EXPECT_EQ(Read32(b, 12), kglChunkId("desc"));
    EXPECT_EQ(Read32(b, 16), 160u);
    const Bytes freeJoin{0x6A, 0x6F, 0x69, 0x6E, 0x0C, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // The entry's payload ends at 20 + 160 = 180, so its last 40 bytes are the two joins, each
    // expected to match the same 20 bytes.
    EXPECT_EQ(Bytes(b.begin() + 140, b.begin() + 160), freeJoin);
    EXPECT_EQ(Bytes(b.begin() + 160, b.begin() + 180), freeJoin);
    EXPECT_EQ(Read32(b, 180), 0u);  // no offsets

    kglLKLD_NurbsCurve back;
    ASSERT_EQ(Load(b, back), 1);
    ASSERT_EQ(back.mshpCurves.GetCount(), 1u);
    EXPECT_EQ(back.GetDesc(0)->strName, kglString(u"L"));
    EXPECT_EQ(back.GetDesc(0)->mshPoints[1], kglVector4(1, 0, 0, 1));
    EXPECT_EQ(back.GetDesc(0)->nOrder, 2);
    EXPECT_EQ(back.GetDesc(0)->mshKnots.GetCount(), 4u);
    EXPECT_EQ(back.GetDesc(0)->rgJoin[0].pCurve, nullptr);
}

TEST(kglLKLD_NurbsCurveFile, RoundTripKeepsJoinsAndOffsets) {
    kglLKLD_NurbsCurve list;
    kglTestAppendPolygon(list, kglTestSquare(0, 1), NURBS_DESC_CLOSING);
    list.smshOffsets.SetCount(2, 1);
    list.smshOffsets[1].Append({0, 0, 3, 1});
    list.smshOffsets[1].Append({0, 0, 4, 1});
    // The extra offset reaches past the curve's two points, so it is cut on save.
    list.smshOffsets[1].Append({0, 0, 5, 1});  // past the curve's two points: cut on save
    kglLKLD_NurbsCurve back;
    ASSERT_EQ(Load(Save(list), back), 1);
    ASSERT_EQ(back.mshpCurves.GetCount(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(back.GetDesc(i)->rgJoin[1].pCurve, back.GetDesc((i + 1) % 4));
        EXPECT_EQ(back.GetDesc(i)->rgJoin[1].nEnd, 0);
        EXPECT_EQ(back.GetDesc(i)->rgJoin[1].bMaster, 1);
        EXPECT_EQ(back.GetDesc(i)->nFlags, NURBS_DESC_CLOSING);
    }
    ASSERT_EQ(back.smshOffsets.GetCount(), 2u);
    EXPECT_EQ(back.smshOffsets[0].GetCount(), 0u);
    ASSERT_EQ(back.smshOffsets[1].GetCount(), 2u);
    EXPECT_EQ(back.smshOffsets[1][1].z, 4.0);
    // The save cuts the source list's own offsets as well, not only the bytes written.
    EXPECT_EQ(list.smshOffsets[1].GetCount(), 2u);
}

TEST(kglLKLD_NurbsCurveFile, ReadingMendsWeightsMarksAndStrayJoins) {
    std::vector<Bytes> descs;
    // Weights 0.001 and 25 lie outside the range reading allows; curve 2's end join names position
    // 7, which does not exist among 5 curves.
    for (int i = 0; i < 5; i++) descs.push_back(DescChunk(i, 0.001, i + 1, 25, -1, i == 2 ? 7 : (i + 1) % 5));
    kglLKLD_NurbsCurve list;
    ASSERT_EQ(Load(CurvRecord(descs, 5), list), 1);
    ASSERT_EQ(list.mshpCurves.GetCount(), 5u);
    kglLKLD_NurbsCurveDesc* c = list.GetDesc(2);
    // Reading clamps the weights, raising 0.001 to 0.01 and lowering 25 to 10.
    EXPECT_EQ(c->mshPoints[0].w, 0.01);
    EXPECT_EQ(c->mshPoints[1].w, 10.0);
    EXPECT_EQ(c->mshPointFlags[0] + c->mshPointFlags[1], 0);
    // Position 7 of 5 curves is a free end.
    EXPECT_EQ(c->rgJoin[1].pCurve, nullptr);
    // The other stored joins are kept: curve 1's end still reaches curve 2.
    EXPECT_EQ(list.GetDesc(1)->rgJoin[1].pCurve, c);
}

TEST(kglLKLD_NurbsCurveFile, ForeignEntryIsDroppedAndJoinsRebuiltByProximity) {
    Bytes foreign;
    PutId(foreign, "xxxx");
    Put32(foreign, 4);
    // A chunk id the reader does not know, with 4 bytes of payload, so it can be skipped by its
    // size.
    Put32(foreign, 0);
    // Stored positions that would be wrong once the foreign entry is gone.
    std::vector<Bytes> entries{DescChunk(0, 1, 1, 1, -1, 0), foreign, DescChunk(1.0005, 1, 2, 1, 0, -1)};
    kglLKLD_NurbsCurve list;
    ASSERT_EQ(Load(CurvRecord(entries, 3), list), 1);
    ASSERT_EQ(list.mshpCurves.GetCount(), 2u);
    // With stored joins dropped, only the ends that lie close together get joined again.
    EXPECT_EQ(list.GetDesc(0)->rgJoin[0].pCurve, nullptr);
    EXPECT_EQ(list.GetDesc(0)->rgJoin[1].pCurve, list.GetDesc(1));
    EXPECT_EQ(list.GetDesc(1)->rgJoin[0].pCurve, list.GetDesc(0));
    // The second curve's start, written at 1.0005, reads back at exactly 1.0, so the joined end is
    // moved onto its neighbour.
    EXPECT_EQ(list.GetDesc(1)->mshPoints[0].x, 1.0);
}

TEST(kglLKLD_NurbsCurveFile, HostileCountsFailBeforeAnythingIsMade) {
    DebugLogCapture log;
    struct Case {
        const char* name;
        Bytes record;
    };
    auto withCount = [](uint32_t count) { return CurvRecord({}, count); };
    Bytes hugePoints = CurvRecord({DescChunk(0, 1, 1, 1, -1, -1)}, 1);
    // 12 bytes of record header and 8 of entry header put the entry's payload at 20; the 4-byte
    // empty name moves the point count to 24.
    std::memcpy(&hugePoints[20 + 4], "\xff\xff\xff\x0f", 4);  // the point count of the desc
    Bytes negativeKnots = CurvRecord({DescChunk(0, 1, 1, 1, -1, -1)}, 1);
    // After the name and point count (8), the eight doubles of the two points (64) and the two
    // flag bytes (2) comes the knot count.
    std::memcpy(&negativeKnots[20 + 8 + 64 + 2], "\x00\x00\x00\x80", 4);
    const Case cases[] = {
        {"2^31 curves", withCount(0x80000000u)},
        {"2^31 - 1 curves", withCount(0x7FFFFFFFu)},
        {"2^28 points", hugePoints},
        {"-2^31 knots", negativeKnots},
    };
    for (const Case& c : cases) {
        kglLKLD_NurbsCurve list;
        EXPECT_EQ(Load(c.record, list), 0) << c.name;
        // A capacity of at most 16 shows no storage was reserved from the hostile count before the
        // refusal.
        EXPECT_LE(list.mshpCurves.nCapacity, 16u) << c.name;
    }
    // Each refusal is expected to log the native error marker.
    EXPECT_NE(log.Read().find("[FF_Native] *** Error ***"), std::string::npos);
}

TEST(kglLKLD_NurbsCurveFile, SelectedOnlySaveRenumbersJoinsAndOffsets) {
    kglWorld world;
    kglLeaf leaf;
    leaf.world = &world;
    world.saveFlags = WORLD_SAVE_SELECTED_ONLY;
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    list.Append(kglTestLine({5, 0, 0}, {6, 0, 0}));
    list.Append(kglTestLine({1, 0, 0}, {2, 0, 0}));
    // Curve 2 starts where curve 0 ends, so within 0.001 the two are joined; curve 1, from 5 to 6,
    // stays free.
    list.FindJoinsDefault(0.001);
    // Only curves 0 and 2 are selected, so the save writes those two and leaves curve 1 out.
    list.GetDesc(0)->bSelected = list.GetDesc(2)->bSelected = 1;
    list.smshOffsets.SetCount(3, 1);
    list.smshOffsets[1].Append({0, 0, 1, 1});
    list.smshOffsets[2].Append({0, 0, 2, 1});

    Bytes b = Save(list, &leaf);
    // The written count is the selected count, 2, not the list's 3.
    EXPECT_EQ(Read32(b, 8), 2u);
    kglLKLD_NurbsCurve back;
    ASSERT_EQ(Load(b, back), 1);
    ASSERT_EQ(back.mshpCurves.GetCount(), 2u);
    EXPECT_EQ(back.GetDesc(0)->mshPoints[0].x, 0.0);
    EXPECT_EQ(back.GetDesc(1)->mshPoints[0].x, 1.0);
    // Curve 2 is written second, so the join from curve 0's end must now name position 1.
    EXPECT_EQ(back.GetDesc(0)->rgJoin[1].pCurve, back.GetDesc(1));
    EXPECT_EQ(back.GetDesc(1)->rgJoin[0].pCurve, back.GetDesc(0));
    // Curve 2's offsets belong to the second curve written.
    ASSERT_EQ(back.smshOffsets.GetCount(), 2u);
    EXPECT_EQ(back.smshOffsets[0].GetCount(), 0u);
    ASSERT_EQ(back.smshOffsets[1].GetCount(), 1u);
    // Curve 1's offsets are left out with it, and curve 2's offset moves to the second slot.
    EXPECT_EQ(back.smshOffsets[1][0].z, 2.0);
    leaf.world = nullptr;
}

}  // namespace
