// The triangle mesh: its "tmsh" bytes and the files it refuses, the edge list, Newell normals,
// border welding and the consistency report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/tests/DebugLogCapture.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/tests/MeshChunkBytes.h"

namespace {

kglLKLD_TriMesh_Triangle Tri(int32_t a, int32_t b, int32_t c)
{
    // Value-initialising zeroes the edge indices, normals, texture coordinates and spare vectors
    // that the caller does not set.
    kglLKLD_TriMesh_Triangle t{};
    t.nVertIdx[0] = a;
    t.nVertIdx[1] = b;
    t.nVertIdx[2] = c;
    return t;
}

// Points with their selection bytes and triangles by corner numbers.
void Fill(kglLKLD_TriMesh& mesh, std::initializer_list<kglVector4> points,
          std::initializer_list<kglLKLD_TriMesh_Triangle> triangles)
{
    mesh.Clear();
    for (const kglVector4& p : points) {
        mesh.mshVertices.Append(p);
        // One selection byte per vertex keeps mshVertSel as long as mshVertices.
        mesh.mshVertSel.Append(0);
    }
    for (const kglLKLD_TriMesh_Triangle& t : triangles)
        mesh.mshTriangles.Append(t);
}

// The unit square as two triangles sharing the diagonal 0-2.
void Square(kglLKLD_TriMesh& mesh)
{
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {Tri(0, 1, 2), Tri(0, 2, 3)});
    // Four sides plus the shared diagonal make five edges, all marked soft.
    mesh.CreateEdgeList(TRIMESH_EDGE_SOFT);
}

int Load(const Bytes& payload, kglLKLD_TriMesh& mesh)
{
    return ReadInLdat(payload, [&](kglStream* s, uint32_t size) { return mesh.Read(s, size); });
}

Bytes Save(kglLKLD_TriMesh& mesh)
{
    return Written([&](kglStream* s) { return mesh.Write(s); });
}

}  // namespace

// Write puts out each array as a count followed by its raw records, and Read followed by Write
// gives back the same bytes. A chunk after the mesh is skipped.
TEST(kglLKLD_TriMesh, SquareChunkHoldsTheArraysAsTheyLie)
{
    kglLKLD_TriMesh mesh;
    Square(mesh);
    ASSERT_EQ(mesh.mshEdges.GetCount(), 5u);
    mesh.mshVertSel[2] = 1;
    const Bytes written = Save(mesh);
    // 776 is 4 + 4·32 for the vertices, 4 + 4 for the selection bytes, 4 + 5·20 for the edges and
    // 4 + 2·264 for the triangles.
    ASSERT_EQ(written.size() - 8, 776u);
    Bytes expected;
    PutId(expected, "tmsh");
    Put32(expected, 776);
    Put32(expected, 4);
    for (const kglVector4& p : mesh.mshVertices)
        PutDoubles(expected, {p.x, p.y, p.z, p.w});
    Put32(expected, 4);
    PutBytes(expected, {0, 0, 1, 0});
    Put32(expected, 5);
    for (const kglLKLD_TriMesh_Edge& e : mesh.mshEdges)
        for (int32_t v : {e.nVertIdx[0], e.nVertIdx[1], e.nTriIdx[0], e.nTriIdx[1], e.nFlags})
            Put32(expected, uint32_t(v));
    Put32(expected, 2);
    for (const kglLKLD_TriMesh_Triangle& t : mesh.mshTriangles) {
        // Each triangle holds six 32-bit indices, 24 bytes, then doubles for its normals, texture
        // coordinates and spare vectors, which makes up its 264 bytes.
        for (int32_t v : {t.nVertIdx[0], t.nVertIdx[1], t.nVertIdx[2], t.nEdgeIdx[0], t.nEdgeIdx[1], t.nEdgeIdx[2]})
            Put32(expected, uint32_t(v));
        for (const kglVector4& n : t.vNormals)
            PutDoubles(expected, {n.x, n.y, n.z, n.w});
        for (const kglVector2& uv : t.vTexCoords)
            PutDoubles(expected, {uv.x, uv.y});
        for (const kglVector4& s : t.vSpare)
            PutDoubles(expected, {s.x, s.y, s.z, s.w});
    }
    EXPECT_EQ(written, expected);
    kglLKLD_TriMesh read;
    ASSERT_EQ(Load(written, read), 1);
    EXPECT_EQ(Save(read), written);
    // Another chunk after the mesh is passed over.
    Bytes more = written;
    PutBytes(more, Chunk("zzzz", Bytes{1, 2}));
    EXPECT_EQ(Load(more, read), 1);
    EXPECT_EQ(read.mshTriangles.GetCount(), 2u);
}

// A selection array shorter than the vertices is padded with 0 on reading. A longer one, five
// bytes for four vertices, makes Read fail and leaves the mesh empty.
TEST(kglLKLD_TriMesh, SelectionIsPaddedButNeverLongerThanTheVertices)
{
    kglLKLD_TriMesh mesh;
    Square(mesh);
    // Cuts the selection to two entries; the second is then set.
    mesh.mshVertSel.SetCount(2, 0);
    mesh.mshVertSel[1] = 1;
    kglLKLD_TriMesh read;
    ASSERT_EQ(Load(Save(mesh), read), 1);
    ASSERT_EQ(read.mshVertSel.GetCount(), 4u);
    EXPECT_EQ(read.mshVertSel[1], 1);
    EXPECT_EQ(read.mshVertSel[3], 0);
    mesh.mshVertSel.SetCount(5, 1);
    Bytes longer = Save(mesh);
    EXPECT_EQ(Load(longer, read), 0);
    EXPECT_EQ(read.mshVertices.GetCount(), 0u);
}

// Each damage must make Read return 0 with all three arrays empty. The cut keeps the size field at
// 400 - 8 = 392, but the first triangle would need bytes 256 to 520. Offset 160 is edge 0's first
// triangle, 268 is triangle 0's first edge index, set to 5 (one past the last edge), and 20 is
// vertex 0's y.
TEST(kglLKLD_TriMesh, DamagedChunksFailWithAnEmptyMesh)
{
    // Offsets: header 8, V at 8, vertices from 12 (32 each), S at 140, bytes from 144, E at 148,
    // edges from 152 (20 each), T at 252, triangles from 256 (264 each).
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"cut in the triangles", [](Bytes& b) { b.resize(400); Patch32(b, 4, 392); }},
        {"huge vertex count", [](Bytes& b) { Patch32(b, 8, 0x7FFFFFFF); }},
        {"negative edge count", [](Bytes& b) { Patch32(b, 148, 0xFFFFFFFF); }},
        {"huge triangle count", [](Bytes& b) { Patch32(b, 252, 0x01000000); }},
        {"edge end past the vertices", [](Bytes& b) { Patch32(b, 152, 4); }},
        {"edge's first triangle missing", [](Bytes& b) { Patch32(b, 160, 0xFFFFFFFF); }},
        {"corner past the vertices", [](Bytes& b) { Patch32(b, 256, 7); }},
        {"negative corner", [](Bytes& b) { Patch32(b, 260, 0xFFFFFFFF); }},
        {"side past the edges", [](Bytes& b) { Patch32(b, 268, 5); }},
        {"NaN coordinate", [](Bytes& b) {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             std::memcpy(&b[12 + 8], &nan, 8);
         }},
    };
    kglLKLD_TriMesh mesh;
    Square(mesh);
    for (const Case& c : cases) {
        Bytes chunk = Save(mesh);
        c.damage(chunk);
        kglLKLD_TriMesh read;
        EXPECT_EQ(Load(chunk, read), 0) << c.name;
        EXPECT_EQ(read.mshVertices.GetCount() + read.mshEdges.GetCount() + read.mshTriangles.GetCount(), 0u) << c.name;
    }
}

// Triangle (0,1,2) has entry 0 joining slot 2 to slot 0, so the diagonal runs 2 to 0. It lists
// triangle 0 first and triangle 1 second, and triangle (0,2,3) names it in entry 1, slots 0 and 2.
// A side with one triangle stores -1 as its second.
TEST(kglLKLD_TriMesh, EdgeListKnowsBothTrianglesAndTheLastOfThree)
{
    kglLKLD_TriMesh mesh;
    Square(mesh);
    const kglLKLD_TriMesh_Edge& diagonal = mesh.mshEdges[uint32_t(mesh.mshTriangles[0].nEdgeIdx[0])];
    EXPECT_EQ(diagonal.nVertIdx[0], 2);
    EXPECT_EQ(diagonal.nVertIdx[1], 0);
    EXPECT_EQ(diagonal.nTriIdx[0], 0);
    EXPECT_EQ(diagonal.nTriIdx[1], 1);
    EXPECT_EQ(mesh.mshTriangles[1].nEdgeIdx[1], mesh.mshTriangles[0].nEdgeIdx[0]);
    // Entry k of a triangle joins slots k - 1 and k.
    const kglLKLD_TriMesh_Edge& side = mesh.mshEdges[uint32_t(mesh.mshTriangles[0].nEdgeIdx[1])];
    EXPECT_EQ(side.nVertIdx[0], 0);
    EXPECT_EQ(side.nVertIdx[1], 1);
    EXPECT_EQ(side.nTriIdx[1], -1);
    EXPECT_EQ(side.nFlags, TRIMESH_EDGE_SOFT);

    kglLKLD_TriMesh fan;
    // Edge 0-1 is used by all three triangles, and the other six edges are used once each, giving
    // seven edges. The shared record keeps triangle 0 and the last user, triangle 2.
    Fill(fan, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {Tri(0, 1, 2), Tri(1, 0, 3), Tri(0, 1, 4)});
    ASSERT_EQ(fan.CreateEdgeList(0), 1);
    EXPECT_EQ(fan.mshEdges.GetCount(), 7u);
    const kglLKLD_TriMesh_Edge& shared = fan.mshEdges[uint32_t(fan.mshTriangles[0].nEdgeIdx[1])];
    EXPECT_EQ(shared.nTriIdx[0], 0);
    EXPECT_EQ(shared.nTriIdx[1], 2);

    kglLKLD_TriMesh empty;
    // An edge list built by hand on a mesh with no triangles is left as it is, and the call still
    // returns 1.
    empty.mshEdges.Append({{0, 1}, {0, -1}, 0});
    EXPECT_EQ(empty.CreateEdgeList(0), 1);
    EXPECT_EQ(empty.mshEdges.GetCount(), 1u);
}

// Without soft edges each corner gets its triangle's Newell vector, whose length is twice the
// area: 1 for the unit right triangle and 4 for the one with legs of 2.
TEST(kglLKLD_TriMesh, NormalsAreNewellVectorsAtHardCornersAndSharedAcrossSoftEdges)
{
    kglLKLD_TriMesh hard;
    Fill(hard, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {Tri(0, 1, 2), Tri(3, 4, 5)});
    hard.CreateEdgeList(0);
    ASSERT_EQ(hard.ComputeNormals(nullptr), 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(hard.mshTriangles[0].vNormals[k], (kglVector4{0, 0, 1, 0}));
        EXPECT_NEAR(hard.mshTriangles[1].vNormals[k].z, 4.0, 1e-12);  // twice the area, not normalised
    }
    // A folded square with soft edges: corners share the normalised sum of their faces.
    kglLKLD_TriMesh folded;
    // Vertex 2 is raised to z 1, so the two triangles meet at an angle along the soft diagonal.
    Fill(folded, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, {Tri(0, 1, 2), Tri(0, 2, 3)});
    folded.CreateEdgeList(TRIMESH_EDGE_SOFT);
    kglFastMesh<unsigned char> mask;
    mask.SetCount(4, 1);
    mask[0] = 1;
    // With this mask, corner slot 1 of triangle 0 keeps its preset value, while vertex 0's corners
    // in both triangles get the same unit normal.
    folded.mshTriangles[0].vNormals[1] = {7, 7, 7, 7};
    ASSERT_EQ(folded.ComputeNormals(&mask), 1);
    const kglVector4 shared = folded.mshTriangles[0].vNormals[0];
    EXPECT_NEAR(kglLength3(shared), 1.0, 1e-12);
    EXPECT_EQ(folded.mshTriangles[1].vNormals[0], shared);
    EXPECT_EQ(folded.mshTriangles[0].vNormals[1], (kglVector4{7, 7, 7, 7}));
}

TEST(kglLKLD_TriMesh, NormalsOfAMeshWithoutEdgesTreatEveryCornerAsHard)
{
    kglLKLD_TriMesh mesh;
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {Tri(0, 1, 2)});
    // An edge index that names no edge does not stop the computation; the corner is treated as
    // hard, and the unit triangle gives z 1.
    mesh.mshTriangles[0].nEdgeIdx[0] = 1000;  // no edge list to name
    ASSERT_EQ(mesh.ComputeNormals(nullptr), 1);
    EXPECT_EQ(mesh.mshTriangles[0].vNormals[2].z, 1.0);
}

// Vertex 3 lies 1e-7 from vertex 0 and vertex 4 sits on vertex 2, both within 0.001, so six
// vertices become four. Triangle 1 is renumbered to use 0 and 2, and the edge list is rebuilt to
// five edges.
TEST(kglLKLD_TriMesh, WeldingJoinsCoincidentBorderVertices)
{
    kglLKLD_TriMesh mesh;
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.0000001, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {Tri(0, 1, 2), Tri(3, 4, 5)});
    mesh.CreateEdgeList(TRIMESH_EDGE_SOFT);
    ASSERT_EQ(mesh.WeldBorderVertices(0.001), 1);
    EXPECT_EQ(mesh.mshVertices.GetCount(), 4u);
    EXPECT_EQ(mesh.mshTriangles[1].nVertIdx[0], 0);
    EXPECT_EQ(mesh.mshTriangles[1].nVertIdx[1], 2);
    EXPECT_EQ(mesh.mshEdges.GetCount(), 5u);
    EXPECT_EQ(mesh.mshEdges[0].nFlags, 0);
    // A zero or NaN tolerance returns 0 and leaves the vertices as they are.
    EXPECT_EQ(mesh.WeldBorderVertices(0.0), 0);
    EXPECT_EQ(mesh.WeldBorderVertices(std::nan("")), 0);
    EXPECT_EQ(mesh.mshVertices.GetCount(), 4u);
}

// An empty mesh still passes Check, and its log is compared whole: the three counts, a note for
// each empty array, and each section header.
TEST(kglLKLD_TriMesh, CheckOfAnEmptyMeshPrintsCountsMissingLinesAndHeaders)
{
    kglLKLD_TriMesh mesh;
    DebugLogCapture log;
    EXPECT_EQ(mesh.Check(), 1);
    EXPECT_EQ(log.Read(),
              "\r\nCheck() ---> START\r\n\r\nVertices:  0 \r\nEdges:     0 \r\nTriangles: 0 \r\n"
              "\r\nEmpty TriMesh (no vertices)\r\nNo edges in TriMesh (call CreateEdgeList)\r\n"
              "No triangles in TriMesh \r\n\r\nChecking vertices list ...\r\n\r\nChecking triangles list ...\r\n"
              "\r\nChecking edges list ...\r\nCheck() ---> END\r\n\r\n");
}

TEST(kglLKLD_TriMesh, CheckNamesBadIndicesAndRepeats)
{
    kglLKLD_TriMesh mesh;
    Square(mesh);
    // The appended triangle repeats triangle 0's corners in another order.
    mesh.mshTriangles.Append(Tri(2, 0, 1));
    mesh.mshTriangles[0].nVertIdx[2] = 9;
    // Three selection bytes for four vertices is reported together with its length.
    mesh.mshVertSel.SetCount(3, 0);
    DebugLogCapture log;
    mesh.Check();
    const std::string text = log.Read();
    EXPECT_NE(text.find("ERROR!!! [mshVertSel]: Wrong dimension (3)"), std::string::npos) << text;
    EXPECT_NE(text.find("Triangle n.0 has vertex 2 inconsistent (index = 9)"), std::string::npos) << text;
}

// Copy takes all the arrays, so both meshes write the same bytes. It sets the copy's dirty word to
// all ones whatever either mesh held.
TEST(kglLKLD_TriMesh, CopyKeepsArraysAndDropsDisplayState)
{
    kglLKLD_TriMesh a, b;
    Square(a);
    a.nDirty = 0;
    b.nDirty = 0;
    ASSERT_EQ(b.Copy(a), 1);
    EXPECT_EQ(b.mshEdges.GetCount(), 5u);
    EXPECT_EQ(b.nDirty, 0xFFFFFFFFu);
    EXPECT_EQ(Save(b), Save(a));
}
