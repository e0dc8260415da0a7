// The second triangle mesh: its "tms2" bytes and the files it refuses, index checks, normals
// and the cached box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesh/kglLKLD_TriMesh2.h"
#include "mesh/tests/MeshChunkBytes.h"

namespace {

// Four corners of the unit square go in as flat x, y, z floats, and the two triangles as a flat
// list of six indices. Clear runs first so that both arrays start empty.
void Square(kglLKLD_TriMesh2& mesh)
{
    mesh.Clear();
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f})
        mesh.mshCoords.Append(c);
    for (int32_t i : {0, 1, 2, 0, 2, 3})
        mesh.mshTriIndices.Append(i);
}

// The payload size of 80 is 4 for the vertex count, 48 for twelve floats, 4 for the triangle count
// and 24 for six indices.
Bytes SquareChunk()
{
    Bytes b;
    PutId(b, "tms2");
    Put32(b, 80);
    Put32(b, 4);
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f})
        PutFloat(b, c);
    Put32(b, 2);
    for (uint32_t i : {0, 1, 2, 0, 2, 3})
        Put32(b, i);
    return b;
}

int Load(const Bytes& payload, kglLKLD_TriMesh2& mesh)
{
    // The chunk size is passed through to Read so that it knows where the mesh data ends.
    return ReadInLdat(payload, [&](kglStream* s, uint32_t size) { return mesh.Read(s, size); });
}


}  // namespace

TEST(kglLKLD_TriMesh2, SquareIsWrittenByteForByteWithoutNormals)
{
    kglLKLD_TriMesh2 mesh;
    Square(mesh);
    // The normals are computed but not written: the bytes must equal SquareChunk, which has none.
    mesh.ComputeNormals(nullptr);
    const Bytes written = Written([&](kglStream* s) { return mesh.Write(s); });
    EXPECT_EQ(written, SquareChunk());
    kglLKLD_TriMesh2 read;
    ASSERT_EQ(Load(written, read), 1);
    EXPECT_EQ(read.mshNormals.GetCount(), 0u);  // out of date until drawn
    EXPECT_EQ(read.mshTriIndices.GetCount(), 6u);
    EXPECT_EQ(read.mshCoords[6], 1.0f);
}

// Every damaged chunk must make Read return 0 and leave both arrays empty, not partly filled. In
// the first case, 70 bytes with the size patched to 62 keep the header consistent, but leave only
// 6 of the 24 index bytes. Offset 84 is the sixth index, set to 4, one past the last vertex.
// Offset 16 is the first vertex's y.
TEST(kglLKLD_TriMesh2, DamagedChunksFailWithAnEmptyMesh)
{
    // Offsets: V at 8, coordinates from 12, T at 60, indices from 64.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"cut in the indices", [](Bytes& b) { b.resize(70); Patch32(b, 4, 62); }},
        {"huge vertex count", [](Bytes& b) { Patch32(b, 8, 0x40000000); }},
        {"negative triangle count", [](Bytes& b) { Patch32(b, 60, 0x80000000); }},
        {"index past the vertices", [](Bytes& b) { Patch32(b, 64 + 20, 4); }},
        {"negative index", [](Bytes& b) { Patch32(b, 64, 0xFFFFFFFF); }},
        {"NaN coordinate", [](Bytes& b) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(&b[16], &nan, 4);
         }},
    };
    for (const Case& c : cases) {
        Bytes chunk = SquareChunk();
        c.damage(chunk);
        kglLKLD_TriMesh2 read;
        EXPECT_EQ(Load(chunk, read), 0) << c.name;
        EXPECT_EQ(read.mshCoords.GetCount() + read.mshTriIndices.GetCount(), 0u) << c.name;
    }
    kglLKLD_TriMesh2 read;
    // A chunk with another id is passed over with success.
    EXPECT_EQ(Load(Chunk("othr", Bytes{1, 2, 3}), read), 1);
}

// IsValid accepts an index from 0 to one less than the vertex count, so both -1 and 4 fail.
TEST(kglLKLD_TriMesh2, IndicesMustNameVertices)
{
    kglLKLD_TriMesh2 mesh;
    Square(mesh);
    EXPECT_EQ(mesh.IsValid(), 1);
    mesh.mshTriIndices[4] = -1;
    EXPECT_EQ(mesh.IsValid(), 0);
    mesh.mshTriIndices[4] = 4;
    EXPECT_EQ(mesh.IsValid(), 0);
    mesh.mshTriIndices[4] = 3;
    mesh.mshTriIndices.Append(99);  // a trailing partial triple is not a triangle
    EXPECT_EQ(mesh.IsValid(), 1);
}

TEST(kglLKLD_TriMesh2, NormalsAreSmoothWithIndicesAndFlatWithout)
{
    kglLKLD_TriMesh2 mesh;
    Square(mesh);
    // Element 8 is the z of vertex 2, which makes the two triangles non-coplanar.
    mesh.mshCoords[8] = 1;  // lift vertex 2
    ASSERT_EQ(mesh.ComputeNormals(nullptr), 1);
    ASSERT_EQ(mesh.mshNormals.GetCount(), 12u);
    for (uint32_t v = 0; v < 4; ++v) {
        const float* n = mesh.mshNormals.GetItems() + 3 * v;
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6);
    }
    // Without indices each corner takes its triangle's raw cross product: (2,0,0) × (0,2,0) gives
    // z 4, not normalised.
    kglLKLD_TriMesh2 soup;
    for (float c : {0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 2.f, 0.f})
        soup.mshCoords.Append(c);
    ASSERT_EQ(soup.ComputeNormals(nullptr), 1);
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(soup.mshNormals[3 * v + 2], 4.0f);
}

// GetBox caches per matrix as the polygon mesh does. Element 3 is vertex 1's x, so only the call
// with a different, null, matrix sees 5.
TEST(kglLKLD_TriMesh2, BoxIsCachedPerMatrix)
{
    kglLKLD_TriMesh2 mesh;
    Square(mesh);
    kglMatrix44 shift;
    shift.m[12] = 2;
    EXPECT_EQ(mesh.GetBox(&shift).vMax.x, 3.0);
    mesh.mshCoords[3] = 5;
    EXPECT_EQ(mesh.GetBox(&shift).vMax.x, 3.0);
    EXPECT_EQ(mesh.GetBox(nullptr).vMax.x, 5.0);
}
