// The "pmsh" chunk: its exact bytes, the index widths at 65535 records, what a round trip keeps,
// and the files it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tests/MeshChunkBytes.h"

namespace {

Bytes Save(kglLKLD_PolyMesh& mesh)
{
    return Written([&](kglStream* s) { return mesh.Write(s); });
}

int Load(const Bytes& payload, kglLKLD_PolyMesh& mesh)
{
    return ReadInLdat(payload, [&](kglStream* s, uint32_t) { return mesh.Read(s); });
}

// The unit quad as the hand-linked builder makes it: edge k runs from vertex k to k + 1 with
// the face on its left; its wings on both sides are the edges before and after it.
Bytes UnitQuadChunk()
{
    Bytes b;
    PutId(b, "pmsh");
    Put32(b, 312);
    Put32(b, 4);  // E
    Put32(b, 4);  // V
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        PutFloat(b, c[0]);
        PutFloat(b, c[1]);
        PutFloat(b, 0);
        PutFloat(b, 1);
        Put32(b, PM_VERT_SHARP | PM_VERT_BORDER);
        for (int i = 0; i < 6; ++i)
            PutFloat(b, 0);
    }
    Put32(b, 1);  // F
    Put32(b, 0);
    for (uint16_t k = 0; k < 4; ++k) {
        const uint16_t next = (k + 1) % 4, previous = (k + 3) % 4;
        for (uint16_t index : {next, k, uint16_t(0), uint16_t(0xFFFF), next, next, previous, previous})
            Put16(b, index);
        PutFloat(b, 0);
        Put32(b, PM_EDGE_BORDER);
    }
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);  // selection counts, mesh flags
    PutDouble(b, -1.0);
    return b;
}

}  // namespace

TEST(kglPolyMeshChunk, UnitQuadIsWrittenByteForByte)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    EXPECT_EQ(mesh.GetTypeCode(), 0x68736D70u);
    const Bytes written = Save(mesh);
    EXPECT_EQ(written, UnitQuadChunk());
    EXPECT_EQ(written.size() - 8, 312u);
}

TEST(kglPolyMeshChunk, EmptyMeshIsCountsAndTheAllSmoothAngle)
{
    kglLKLD_PolyMesh mesh;
    Bytes expected;
    PutId(expected, "pmsh");
    Put32(expected, 36);
    for (int i = 0; i < 7; ++i)
        Put32(expected, 0);
    PutDouble(expected, -1.0);
    EXPECT_EQ(Save(mesh), expected);
    kglLKLD_PolyMesh read;
    EXPECT_EQ(Load(expected, read), 1);
    EXPECT_EQ(read.nVertices + read.nEdges + read.nFaces, 0u);
    EXPECT_EQ(read.dSmoothAngle, -1.0);
}

TEST(kglPolyMeshChunk, IndexWidthsSwitchPerKindAt65535)
{
    struct Case {
        uint32_t vertices;
        uint32_t edgeRecord;
    } cases[] = {{65534, 24}, {65535, 28}};
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        kglTestUnitQuad(mesh);
        while (mesh.nVertices < c.vertices)
            mesh.AddVert(new kglLKLD_PM_WVert);
        const Bytes written = Save(mesh);
        EXPECT_EQ(written.size() - 8, 8 + 44u * c.vertices + 4 + 4 + 4 * c.edgeRecord + 24) << c.vertices;
        kglLKLD_PolyMesh read;
        ASSERT_EQ(Load(written, read), 1);
        EXPECT_EQ(read.nVertices, c.vertices);
        EXPECT_EQ(Save(read), written);
    }
}

TEST(kglPolyMeshChunk, RoundTripRoundsToFloatAndKeepsEveryFlag)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    std::vector<kglLKLD_PM_WVert*> verts = kglTestVerts(mesh);
    verts[1]->vPos[0] = 1 + 1e-8;
    verts[1]->nFlags |= 0x80000000u | PM_SELECTED;
    verts[2]->rgAttr[5] = 0.25;
    mesh.pFaces->nFlags = 0x12345;
    mesh.pEdges->nFlags |= 0x40000000u;
    mesh.pEdges->dWeight = 0.5;
    mesh.nSelVert = 1;
    mesh.nFlags = PM_MESH_FLAT | 0x100;
    mesh.dSmoothAngle = 0.5;
    kglLKLD_PolyMesh read;
    ASSERT_EQ(Load(Save(mesh), read), 1);
    std::vector<kglLKLD_PM_WVert*> back = kglTestVerts(read);
    EXPECT_EQ(back[1]->vPos[0], 1.0);
    EXPECT_EQ(back[1]->nFlags, verts[1]->nFlags);
    EXPECT_EQ(back[2]->rgAttr[5], 0.25);
    EXPECT_EQ(read.pFaces->nFlags, 0x12345u);
    EXPECT_EQ(read.pEdges->nFlags, mesh.pEdges->nFlags);
    EXPECT_EQ(read.pEdges->dWeight, 0.5);
    EXPECT_EQ(read.pEdges->pRightFace, nullptr);
    EXPECT_EQ(read.pEdges->pLeftFace, read.pFaces);
    EXPECT_EQ(read.nSelVert, 1u);
    EXPECT_EQ(read.nFlags, PM_MESH_FLAT | 0x100);
    EXPECT_EQ(read.dSmoothAngle, 0.5);
    EXPECT_EQ(read.nDirty, PM_DIRTY_ALL);
    for (kglLKLD_PM_WVert* v : back)
        EXPECT_EQ(v->nDirty, PM_DIRTY_ALL);
    EXPECT_EQ(read.pFaces->nDirty, PM_DIRTY_ALL);
    EXPECT_EQ(read.CheckFaces(), 1);
    kglVector4 n;
    read.pFaces->GetNormal(&n);
    EXPECT_NEAR(n.z, 1.0, 1e-12);
    kglFastMesh<kglLKLD_PM_WVert*> corners;
    ASSERT_EQ(read.pFaces->GetVerts(&corners, 0), 1);
    // The first side runs from the first vertex to the second, the face on its left.
    EXPECT_EQ(corners[0], back[1]);
    EXPECT_EQ(corners[3], back[0]);
}

TEST(kglPolyMeshChunk, OtherChunksBeforeTheMeshAreSkipped)
{
    Bytes payload = Chunk("xtra", Bytes{1, 2, 3});
    PutBytes(payload, UnitQuadChunk());
    kglLKLD_PolyMesh read;
    ASSERT_EQ(Load(payload, read), 1);
    EXPECT_EQ(read.nFaces, 1u);
    EXPECT_EQ(read.nEdges, 4u);
}

TEST(kglPolyMeshChunk, DamagedChunksFailWithAnEmptyMesh)
{
    // Offsets into the quad chunk: header 8, E at 8, V at 12, vertices from 16 (44 each),
    // F at 192, the face word at 196, edges from 200 (24 each), trailer from 296.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"cut in the vertices", [](Bytes& b) { b.resize(100); Patch32(b, 4, 92); }},
        {"cut in the trailer", [](Bytes& b) { b.resize(310); Patch32(b, 4, 302); }},
        {"huge edge count", [](Bytes& b) { Patch32(b, 8, 0x7FFFFFFF); }},
        {"negative vertex count", [](Bytes& b) { Patch32(b, 12, 0xFFFFFFFF); }},
        {"huge face count", [](Bytes& b) { Patch32(b, 192, 0x10000000); }},
        {"head vertex past the count", [](Bytes& b) { b[200] = 4; }},
        {"null tail vertex", [](Bytes& b) { b[202] = 0xFF; b[203] = 0xFF; }},
        {"left face past the count", [](Bytes& b) { b[204] = 1; }},
        {"wing past the count", [](Bytes& b) { b[208] = 9; }},
        {"NaN coordinate", [](Bytes& b) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(&b[16 + 44 + 4], &nan, 4);
         }},
        {"infinite coordinate", [](Bytes& b) {
             const float inf = std::numeric_limits<float>::infinity();
             std::memcpy(&b[16], &inf, 4);
         }},
        {"a second mesh", [](Bytes& b) { PutBytes(b, UnitQuadChunk()); }},
    };
    for (const Case& c : cases) {
        Bytes chunk = UnitQuadChunk();
        c.damage(chunk);
        kglLKLD_PolyMesh read;
        EXPECT_EQ(Load(chunk, read), 0) << c.name;
        EXPECT_EQ(read.nVertices + read.nEdges + read.nFaces, 0u) << c.name;
        EXPECT_EQ(read.pVerts, nullptr) << c.name;
        EXPECT_EQ(read.pEdges, nullptr) << c.name;
    }
}

TEST(kglPolyMeshChunk, AFailedWriteIsReported)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    StreamFile file;
    kglStream* s = file.OpenWrite();
    // As after a write the disk refused: every later write fails, so the file write as a whole
    // fails and the native file keeps the older file.
    s->writeFailed = true;
    EXPECT_EQ(mesh.Write(s), 0);
    s->writeFailed = false;
}
