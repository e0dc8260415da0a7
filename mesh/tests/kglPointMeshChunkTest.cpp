// The point mesh's "ldat" chunk: 4 + 16 bytes per point, single precision, every flag bit kept.
#include <gtest/gtest.h>

#include <limits>

#include "mesh/kglPointMeshChunk.h"
#include "mesh/tests/MeshChunkBytes.h"

namespace {

// Wraps the chunk bytes in a stream opened for reading and returns kglPointMeshRead's answer: 1
// when the chunk is taken, 0 when it is refused.
int Load(const Bytes& chunk, kglLKLD_PointMesh& mesh)
{
    StreamFile file;
    return kglPointMeshRead(mesh, file.OpenRead(chunk));
}

}  // namespace

TEST(kglPointMeshChunk, PointsAreFloatsAndAFlagWord)
{
    kglLKLD_PointMesh mesh;
    // 1 + 1e-9 has no exact single-precision form, so the expected bytes hold 1.f, and after
    // reading x compares equal to 1.0.
    kglVector4 a{1 + 1e-9, 2, 3}, b{-1, 0.5, 0};
    // The flag word is kept inside the point itself and is written right after its three
    // coordinates.
    kglSetPointFlags(a, POINT_SELECTED | 0x5);
    kglSetPointFlags(b, 0x80000000u);
    mesh.mshPointList.Append(a);
    mesh.mshPointList.Append(b);
    const Bytes written = Written([&](kglStream* s) { return kglPointMeshWrite(mesh, s); });
    Bytes expected;
    PutId(expected, "ldat");
    // The payload length is a 32-bit point count plus 16 bytes per point (three floats and a flag
    // word): 4 + 16 * 2 = 36.
    Put32(expected, 4 + 16 * 2);
    Put32(expected, 2);
    for (float f : {1.f, 2.f, 3.f})
        PutFloat(expected, f);
    Put32(expected, POINT_SELECTED | 0x5);
    for (float f : {-1.f, 0.5f, 0.f})
        PutFloat(expected, f);
    Put32(expected, 0x80000000u);
    EXPECT_EQ(written, expected);
    kglLKLD_PointMesh read;
    ASSERT_EQ(Load(written, read), 1);
    ASSERT_EQ(read.mshPointList.GetCount(), 2u);
    EXPECT_EQ(read.mshPointList[0].x, 1.0);
    EXPECT_EQ(kglPointFlags(read.mshPointList[0]), POINT_SELECTED | 0x5);
    // Point 1's flags sit in the bit pattern of w, so the test reads its raw 8 bytes instead of
    // comparing a double value.
    uint64_t bits;
    std::memcpy(&bits, &read.mshPointList[1].w, 8);
    EXPECT_EQ(bits, 0x80000000u);  // the high half is 0 after loading
}

TEST(kglPointMeshChunk, AnEmptyChunkLeavesThePointsAndBadChunksChangeNothing)
{
    kglLKLD_PointMesh mesh;
    mesh.mshPointList.Append({1, 2, 3, 0});
    Bytes empty;
    Put32(empty, 0);
    // A count of zero is accepted without clearing the point already in the mesh.
    EXPECT_EQ(Load(Chunk("ldat", empty), mesh), 1);
    EXPECT_EQ(mesh.mshPointList.GetCount(), 1u);
    Bytes huge;
    // 0x7FFFFFFF points would need far more bytes than the 4-byte payload holds, and 0xFFFFFFFF is
    // -1 if read as signed. The NaN payload has a correct size but a NaN x, and each of the three
    // must be refused with the mesh left as it was.
    Put32(huge, 0x7FFFFFFF);
    Bytes negative;
    Put32(negative, 0xFFFFFFFF);
    Bytes nan;
    Put32(nan, 1);
    PutFloat(nan, std::numeric_limits<float>::quiet_NaN());
    PutFloat(nan, 0);
    PutFloat(nan, 0);
    Put32(nan, 0);
    for (const Bytes& payload : {huge, negative, nan}) {
        EXPECT_EQ(Load(Chunk("ldat", payload), mesh), 0);
        ASSERT_EQ(mesh.mshPointList.GetCount(), 1u);
        EXPECT_EQ(mesh.mshPointList[0].x, 1.0);
    }
    // A chunk with another id is passed over with 1, even though its payload would be refused as
    // "ldat".
    EXPECT_EQ(Load(Chunk("othr", huge), mesh), 1);
    EXPECT_EQ(mesh.mshPointList.GetCount(), 1u);
}
