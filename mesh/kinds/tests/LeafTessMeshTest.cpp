// The leaf tessellator reading the mesh kinds in both output modes, and the conversion of leaves
// into new polygon-mesh leaves, on the real meshes as the program starts their kinds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/kglLKLD_TriMesh2.h"
#include "mesh/kinds/kglLeafTessMeshReaders.h"
#include "mesh/kinds/kglLeafToPolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "nurbs/tess/testing/kglTestLeafTessCB.h"
#include "scene/kglApplication.h"
#include "scene/kglHostService.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

constexpr int32_t kTriMesh = 7, kPolyMesh = 8, kTriMesh2 = 15;

// The display object whose tessellator cuts faces into triangles.
class DisplayApplication final : public kglApplication {
public:
    DisplayApplication() { kglSetApplication(this); }
    ~DisplayApplication() { kglSetApplication(nullptr); }
    kglLorix* GetLorix() override { return &display; }
    kglLorix display;
};

struct LeafDeleter {
    void operator()(kglLeaf* leaf) const { leaf->Delete(); }
};
using LeafPtr = std::unique_ptr<kglLeaf, LeafDeleter>;

template <class Data>
Data& DataOf(kglLeaf* leaf)
{
    return *reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

kglMatrix44& LocalMatrix(kglLeaf* leaf) { return *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)); }

class LeafTessMesh : public ::testing::Test {
protected:
    void SetUp() override { kglInitLeafKernels(kglBuiltInLeafKernels()); }

    // A leaf of the kind with its test mesh: for the triangle meshes the two triangles (0, 1, 2)
    // and (2, 1, 3) of the unit square, corner c of triangle t with texture coordinates (t, c);
    // for the polygon mesh the unit square and the triangle (1, 4, 2) beside it.
    LeafPtr Mesh(int32_t kind)
    {
        LeafPtr leaf(kglNewLeafByKind(kind));
        const kglVector4 square[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const int32_t corners[2][3] = {{0, 1, 2}, {2, 1, 3}};
        if (kind == kTriMesh) {
            kglLKLD_TriMesh& m = DataOf<kglLKLD_TriMesh>(leaf.get());
            for (const kglVector4& p : square)
                m.mshVertices.Append(p);
            for (uint32_t t = 0; t < 2; ++t) {
                kglLKLD_TriMesh_Triangle tri{};
                for (uint32_t c = 0; c < 3; ++c) {
                    tri.nVertIdx[c] = corners[t][c];
                    tri.vTexCoords[c] = {double(t), double(c)};
                }
                m.mshTriangles.Append(tri);
            }
        } else if (kind == kPolyMesh) {
            kglTestBuildPolyMesh(DataOf<kglLKLD_PolyMesh>(leaf.get()),
                                 {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2, 3}, {1, 4, 2}});
        } else {
            // Without indices: every three vertices a triangle, the shared corners repeated.
            kglLKLD_TriMesh2& m = DataOf<kglLKLD_TriMesh2>(leaf.get());
            for (const auto& tri : corners)
                for (int32_t c : tri)
                    for (double x : {square[c].x, square[c].y, square[c].z})
                        m.mshCoords.Append(float(x));
        }
        return leaf;
    }

    int32_t Run(kglLeaf* leaf, uint32_t flags)
    {
        tess.SetLeaf(leaf);
        tess.SetFlags(flags);
        tess.SetCallback(&cb);
        return tess.Tessellate();
    }

    DisplayApplication app;
    kglLeafTessImp tess;
    kglTestLeafTessCB cb;
};

// The readers are the tessellator's when the program starts, as is the host service that
// plug-ins convert leaves with.
TEST_F(LeafTessMesh, WiredAtStart)
{
    const kglLeafTessReaders& readers = kglGetLeafTessReaders();
    EXPECT_EQ(readers.triMesh, &kglLeafTessReadTriMesh);
    EXPECT_EQ(readers.polyMesh, &kglLeafTessReadPolyMesh);
    EXPECT_EQ(readers.triMesh2, &kglLeafTessReadTriMesh2);
    EXPECT_EQ(readers.surfacesThroughMesh, &kglLeafTessReadSurfacesThroughMesh);
    EXPECT_EQ(kglHostService(KGL_HS_LEAF_TO_POLY_MESH), reinterpret_cast<kglHostFunction>(&kglLeafToPolyMesh));
}

// Each row: the kind, the flags, the calls' letters after Begin and before End, the polygons.
TEST_F(LeafTessMesh, Readers)
{
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t flags;
        std::vector<char> calls;
        std::vector<std::vector<uint32_t>> polygons;
    } cases[] = {
        {"triangles, indexed", kTriMesh, LEAFTESS_INDEXED, {'V', 'V', 'V', 'V', 'G', 'G'}, {{0, 1, 2}, {2, 1, 3}}},
        {"triangles, separate", kTriMesh, 0, {'P', 'P'}, {}},
        {"quad, separate", kPolyMesh, 0, {'P', 'P'}, {}},
        {"quad, separate triangles", kPolyMesh, LEAFTESS_TRIANGLES, {'P', 'P', 'P'}, {}},
        {"quad, indexed", kPolyMesh, LEAFTESS_INDEXED, {'V', 'V', 'V', 'V', 'V', 'G', 'G'}, {{1, 2, 3, 0}, {4, 2, 1}}},
        {"quad, indexed triangles", kPolyMesh, LEAFTESS_INDEXED | LEAFTESS_TRIANGLES,
         {'V', 'V', 'V', 'V', 'V', 'G', 'G', 'G'}, {}},
        {"float triangles, indexed", kTriMesh2, LEAFTESS_INDEXED,
         {'V', 'V', 'V', 'V', 'V', 'V', 'G', 'G'}, {{0, 1, 2}, {3, 4, 5}}},
        {"float triangles, separate", kTriMesh2, 0, {'P', 'P'}, {}},
    };
    for (const Case& c : cases) {
        LeafPtr leaf = Mesh(c.kind);
        cb = {};
        ASSERT_EQ(Run(leaf.get(), c.flags), LEAFTESS_OK) << c.name;
        std::vector<char> inner(cb.calls.begin() + 1, cb.calls.end() - 1);
        EXPECT_EQ(inner, c.calls) << c.name;
        if (!c.polygons.empty())
            EXPECT_EQ(cb.polygons, c.polygons) << c.name;
        // Counts: one polygon per Primitive or Polygon call, one vertex per record or Vertex.
        uint32_t records = uint32_t(cb.vertices.size());
        for (const auto& p : cb.primitives)
            records += uint32_t(p.size());
        EXPECT_EQ(tess.GetPolygonCount(), cb.primitives.size() + cb.polygons.size()) << c.name;
        EXPECT_EQ(tess.GetVertexCount(), records) << c.name;
        // Every normal of these flat meshes is computed as the plane's.
        for (const auto& p : cb.primitives)
            for (const kglLeafTess_VertexData& r : p)
                EXPECT_NEAR(r.normal.z, 1, 1e-12) << c.name;
    }
}

TEST_F(LeafTessMesh, TriangleMeshVertexTakesItsFirstCorner)
{
    LeafPtr leaf = Mesh(kTriMesh);
    ASSERT_EQ(Run(leaf.get(), LEAFTESS_INDEXED), LEAFTESS_OK);
    // Vertex 2 is named first by triangle 0's corner 2, vertex 3 only by triangle 1's.
    ASSERT_EQ(cb.vertices.size(), 4u);
    EXPECT_EQ(cb.vertices[2].texCoords.x, 0);
    EXPECT_EQ(cb.vertices[2].texCoords.y, 2);
    EXPECT_EQ(cb.vertices[3].texCoords.x, 1);
    EXPECT_NEAR(cb.vertices[3].normal.z, 1, 1e-12);
}

TEST_F(LeafTessMesh, PositionsFollowTheGlobalMatrixUnlessLocal)
{
    LeafPtr leaf = Mesh(kPolyMesh);
    LocalMatrix(leaf.get()).m[12] = 10;  // a move along x
    ASSERT_EQ(Run(leaf.get(), LEAFTESS_LOCAL_COORDS), LEAFTESS_OK);
    EXPECT_EQ(cb.primitives[0][1].position.x, 1.0);
    cb = {};
    ASSERT_EQ(Run(leaf.get(), 0), LEAFTESS_OK);
    EXPECT_EQ(cb.primitives[0][1].position.x, 11.0);
}

// Indices that name no vertex, negative ones included, leave their triangle out.
TEST_F(LeafTessMesh, FloatTrianglesWithIndicesPassOverBadOnes)
{
    LeafPtr leaf = Mesh(kTriMesh2);
    ASSERT_EQ(Run(leaf.get(), LEAFTESS_INDEXED), LEAFTESS_OK);  // the normals are made here
    kglLKLD_TriMesh2& m = DataOf<kglLKLD_TriMesh2>(leaf.get());
    for (int32_t i : {0, 1, 2, 1, -1, 2, 4, 3, 6, 1, 5, 2})
        m.mshTriIndices.Append(i);
    for (uint32_t flags : {uint32_t(LEAFTESS_INDEXED), 0u}) {
        cb = {};
        ASSERT_EQ(Run(leaf.get(), flags), LEAFTESS_OK);
        EXPECT_EQ(cb.primitives.size() + cb.polygons.size(), 2u) << flags;
    }
    EXPECT_EQ(cb.primitives[1][1].position.x, 1);
    EXPECT_EQ(cb.primitives[1][1].position.y, 1);
}

// ---- Conversion to polygon meshes --------------------------------------------------------

TEST_F(LeafTessMesh, ConversionTakesSurfacesAndMeshesOnly)
{
    kglLeaf curve, light;
    curve.kindId = 0;
    light.kindId = 2;
    EXPECT_EQ(kglLeafToPolyMesh(&curve, 0, 0.1, 1, 0, -1, 90), nullptr);
    EXPECT_EQ(kglLeafToPolyMesh(&light, 0, 0.1, 1, 0, -1, 90), nullptr);
    EXPECT_EQ(kglLeafToPolyMesh(nullptr, 0, 0.1, 1, 0, -1, 90), nullptr);
}

// Each row: the source kind, triangulate, the weld distance and the smoothing angle (degrees),
// then the new mesh's face sizes, vertex count and smooth edges, and the angle it keeps.
TEST_F(LeafTessMesh, ConversionTable)
{
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t triangulate;
        double weld, angle;
        std::vector<uint32_t> sizes;
        uint32_t vertices, smooth;
    } cases[] = {
        {"two triangles", kTriMesh, 0, -1, 90, {3, 3}, 4, 1},
        {"quad kept", kPolyMesh, 0, 1e-7, 90, {4, 3}, 5, 1},
        {"quad cut, every edge sharp", kPolyMesh, 1, 0.01, 0, {3, 3, 3}, 5, 0},
        {"float triangles apart", kTriMesh2, 0, -1, 90, {3, 3}, 6, 0},
        {"float triangles welded", kTriMesh2, 0, 0.01, 90, {3, 3}, 4, 1},
    };
    for (const Case& c : cases) {
        LeafPtr source = Mesh(c.kind);
        LocalMatrix(source.get()).m[13] = 5;
        LeafPtr made(kglLeafToPolyMesh(source.get(), 0, 0.1, c.triangulate, 0, c.weld, c.angle));
        ASSERT_NE(made, nullptr) << c.name;
        kglLKLD_PolyMesh& mesh = DataOf<kglLKLD_PolyMesh>(made.get());
        std::vector<uint32_t> sizes;
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
            sizes.push_back(f->nLinks);
        EXPECT_EQ(sizes, c.sizes) << c.name;
        EXPECT_EQ(mesh.nVertices, c.vertices) << c.name;
        uint32_t smooth = 0;
        for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
            smooth += (e->nFlags & PM_EDGE_SMOOTH) ? 1 : 0;
        EXPECT_EQ(smooth, c.smooth) << c.name;
        // The mesh keeps the angle for the edges its later point edits classify again.
        EXPECT_EQ(mesh.dSmoothAngle, c.angle * 0.01745329251994) << c.name;
        // Same local matrix, points in the source's own coordinates.
        EXPECT_EQ(LocalMatrix(made.get()).m[13], 5) << c.name;
        EXPECT_EQ(mesh.pVerts->vPos[1], 0) << c.name;
    }
}

TEST_F(LeafTessMesh, ConvertedTrianglesKeepTheirFirstCornersCoordinates)
{
    LeafPtr source = Mesh(kTriMesh);
    LeafPtr made(kglLeafToPolyMesh(source.get(), 0, 0.1, 1, 0, -1, 90));
    ASSERT_NE(made, nullptr);
    std::vector<kglLKLD_PM_WVert*> verts = kglTestVerts(DataOf<kglLKLD_PolyMesh>(made.get()));
    ASSERT_EQ(verts.size(), 4u);
    EXPECT_EQ(verts[1]->rgAttr[0], 0);
    EXPECT_EQ(verts[1]->rgAttr[1], 1);
    EXPECT_EQ(verts[3]->rgAttr[0], 1);
    EXPECT_EQ(verts[3]->rgAttr[1], 2);
}

// Points baked into world coordinates carry the placement once: the new leaf's matrix is the
// identity.
TEST_F(LeafTessMesh, GlobalConversionGivesAnIdentityMatrix)
{
    LeafPtr source = Mesh(kPolyMesh);
    LocalMatrix(source.get()).m[12] = 3;
    LeafPtr made(kglLeafToPolyMesh(source.get(), 0, 0.1, 0, 1, -1, 90));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(LocalMatrix(made.get()).m[12], 0);
    EXPECT_EQ(kglTestVerts(DataOf<kglLKLD_PolyMesh>(made.get()))[1]->vPos[0], 4);
}

}  // namespace
