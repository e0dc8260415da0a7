// Leaf tessellation: results and the receiver protocol, the mesh readers in both output modes,
// the display-list stream, and the conversion of leaves into polygon-mesh leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/tess/kglLeafToPolyMesh.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "nurbs/tess/tests/kglTestMeshKinds.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"

namespace {

// The display object the triangulation asks the object factory for.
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

class LeafTessTest : public ::testing::Test {
protected:
    LeafPtr Mesh(int32_t kind) { return LeafPtr(kglNewTestMeshLeaf(kind)); }

    int32_t Run(kglLeaf* leaf, uint32_t flags, int32_t method = LEAFTESS_METHOD_POLYMESH)
    {
        tess.SetLeaf(leaf);
        tess.SetFlags(flags);
        tess.SetSurfaceMethod(method);
        tess.SetCallback(&cb);
        return tess.Tessellate();
    }
    // Two triangles (0, 1, 2) and (2, 1, 3) of the unit square, corner i of triangle t with
    // texture coordinates (t, i) and normal (0, 0, t + 1).
    void TwoTriangles(kglTestTriMesh& m)
    {
        for (kglVector4 p : {kglVector4(0, 0, 0), kglVector4(1, 0, 0), kglVector4(0, 1, 0), kglVector4(1, 1, 0)})
            m.vertices.Append(p);
        const uint32_t corners[2][3] = {{0, 1, 2}, {2, 1, 3}};
        for (uint32_t t = 0; t < 2; ++t) {
            kglLKLD_TriMesh_Triangle tri{};
            for (uint32_t c = 0; c < 3; ++c) {
                tri.vertices[c] = corners[t][c];
                tri.normals[c] = {0, 0, double(t + 1), 0};
                tri.texCoords[c] = {double(t), double(c)};
            }
            m.triangles.Append(tri);
        }
    }
    // A quad, a face of two vertices and a triangle.
    void QuadEdgeTriangle(kglTestPolyMesh& m)
    {
        m.Set({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
              {{0, 1, 2, 3}, {1, 4}, {1, 4, 2}});
    }

    DisplayApplication app;
    kglLeafTessImp tess;
    kglTestLeafTessCB cb;
};

TEST_F(LeafTessTest, SettingsAfterConstruction)
{
    EXPECT_EQ(tess.GetSurfaceMethod(), LEAFTESS_METHOD_POLYMESH);
    EXPECT_EQ(tess.GetVertexCount(), 0u);
    EXPECT_EQ(tess.GetPolygonCount(), 0u);
}

TEST_F(LeafTessTest, ResultsAndProtocol)
{
    LeafPtr tri = Mesh(7);
    TwoTriangles(kglTestMeshKernelOf(tri.get())->tri);
    kglLeaf light;
    light.kindId = 2;
    struct Case {
        const char* name;
        kglLeaf* leaf;
        char stopAt;
        int32_t result;
        std::vector<char> calls;
    } cases[] = {
        {"no leaf", nullptr, 0, LEAFTESS_NO_LEAF, {}},
        {"a light", &light, 0, LEAFTESS_UNHANDLED, {'B', 'E'}},
        {"Begin refuses", tri.get(), 'B', LEAFTESS_FAILED, {'B', 'E'}},
        {"End refuses", tri.get(), 'E', LEAFTESS_FAILED, {'B', 'P', 'P', 'E'}},
        {"Primitive refuses", tri.get(), 'P', LEAFTESS_FAILED, {'B', 'P', 'E'}},
        {"all goes on", tri.get(), 0, LEAFTESS_OK, {'B', 'P', 'P', 'E'}},
    };
    for (const Case& c : cases) {
        cb = {};
        cb.stopAt = c.stopAt;
        EXPECT_EQ(Run(c.leaf, 0), c.result) << c.name;
        EXPECT_EQ(cb.calls, c.calls) << c.name;
    }
}

// Each row: the kind, the flags, the calls' letters after Begin and before End, the polygons.
TEST_F(LeafTessTest, MeshReaders)
{
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t flags;
        std::vector<char> calls;
        std::vector<std::vector<uint32_t>> polygons;
    } cases[] = {
        {"triangles, indexed", 7, LEAFTESS_INDEXED, {'V', 'V', 'V', 'V', 'G', 'G'}, {{0, 1, 2}, {2, 1, 3}}},
        {"triangles, separate", 7, 0, {'P', 'P'}, {}},
        {"quad, separate", 8, 0, {'P', 'P'}, {}},
        {"quad, separate triangles", 8, LEAFTESS_TRIANGLES, {'P', 'P', 'P'}, {}},
        {"quad, indexed", 8, LEAFTESS_INDEXED, {'V', 'V', 'V', 'V', 'V', 'G', 'G', 'G'}, {{0, 1, 2, 3}, {1, 4}, {1, 4, 2}}},
        {"pentagons of kind 16, indexed", 16, LEAFTESS_INDEXED,
         {'V', 'V', 'V', 'V', 'V', 'V', 'V', 'V', 'V', 'G', 'G', 'G'}, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
        {"pentagons of kind 16, separate", 16, 0, {'P', 'P', 'P'}, {}},
    };
    for (const Case& c : cases) {
        LeafPtr leaf = Mesh(c.kind);
        kglTestMeshKernel& k = *kglTestMeshKernelOf(leaf.get());
        TwoTriangles(k.tri);
        QuadEdgeTriangle(k.poly);
        k.pm2.counts = {5, 2};  // the face of two vertices is skipped
        cb = {};
        ASSERT_EQ(Run(leaf.get(), c.flags), LEAFTESS_OK) << c.name;
        std::vector<char> inner(cb.calls.begin() + 1, cb.calls.end() - 1);
        EXPECT_EQ(inner, c.calls) << c.name;
        EXPECT_EQ(cb.polygons, c.polygons) << c.name;
        // Counts: one polygon per Primitive or Polygon call, one vertex per record or Vertex.
        uint32_t records = uint32_t(cb.vertices.size());
        for (const auto& p : cb.primitives)
            records += uint32_t(p.size());
        EXPECT_EQ(tess.GetPolygonCount(), cb.primitives.size() + cb.polygons.size()) << c.name;
        EXPECT_EQ(tess.GetVertexCount(), records) << c.name;
    }
}

TEST_F(LeafTessTest, TriangleMeshRecordsCarryTheirCorners)
{
    LeafPtr leaf = Mesh(7);
    TwoTriangles(kglTestMeshKernelOf(leaf.get())->tri);
    ASSERT_EQ(Run(leaf.get(), LEAFTESS_INDEXED), LEAFTESS_OK);
    // Vertex 1 and 2 are named first by triangle 0: its normals and coordinates.
    ASSERT_EQ(cb.vertices.size(), 4u);
    EXPECT_EQ(cb.vertices[2].texCoords.y, 2);
    EXPECT_EQ(cb.vertices[2].normal.z, 1);
    EXPECT_EQ(cb.vertices[3].texCoords.x, 1);
    EXPECT_EQ(cb.vertices[3].normal.z, 2);
    EXPECT_EQ(kglTestMeshKernelOf(leaf.get())->tri.normalsComputed, 1);
}

TEST_F(LeafTessTest, PositionsFollowTheGlobalMatrixUnlessLocal)
{
    LeafPtr leaf = Mesh(8);
    QuadEdgeTriangle(kglTestMeshKernelOf(leaf.get())->poly);
    auto* local = reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX));
    ASSERT_NE(local, nullptr);
    local->m[12] = 10;  // a move along x
    ASSERT_EQ(Run(leaf.get(), LEAFTESS_LOCAL_COORDS), LEAFTESS_OK);
    EXPECT_EQ(cb.primitives[0][1].position.x, 1.0);
    cb = {};
    ASSERT_EQ(Run(leaf.get(), 0), LEAFTESS_OK);
    EXPECT_EQ(cb.primitives[0][1].position.x, 11.0);
}

TEST_F(LeafTessTest, SecondTriangleMeshWithAndWithoutIndices)
{
    LeafPtr leaf = Mesh(15);
    kglTestTriMesh2& m = kglTestMeshKernelOf(leaf.get())->tri2;
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 2.f, 0.f, 0.f, 2.f, 1.f, 0.f})
        m.positions.Append(f);
    ASSERT_EQ(Run(leaf.get(), LEAFTESS_INDEXED), LEAFTESS_OK);
    EXPECT_EQ(cb.vertices.size(), 6u);
    EXPECT_EQ(cb.polygons, (std::vector<std::vector<uint32_t>>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(cb.vertices[0].normal.z, 1);  // computed, as the normals were missing
    for (uint32_t i : {0u, 1u, 2u, 1u, 3u, 2u})
        m.indices.Append(i);
    cb = {};
    ASSERT_EQ(Run(leaf.get(), LEAFTESS_INDEXED), LEAFTESS_OK);
    EXPECT_EQ(cb.polygons, (std::vector<std::vector<uint32_t>>{{0, 1, 2}, {1, 3, 2}}));
}

TEST_F(LeafTessTest, SurfaceThroughMeshWithoutSurfacesSendsNothing)
{
    kglTestNurbsLeaf surface(kglTestNurbsSurfKind);
    ASSERT_EQ(Run(surface.leaf, 0, LEAFTESS_METHOD_POLYMESH), LEAFTESS_OK);
    EXPECT_EQ(cb.calls, (std::vector<char>{'B', 'E'}));
}

// The display-list stream: a strip's triangles wound opposite to its drawing order, a loop
// closed back to its first vertex, lines refused when only triangles are wanted.
TEST_F(LeafTessTest, DisplayListPrimitivesBecomeTheStream)
{
    kglLorix& d = app.display;
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const float n[3] = {0, 0, 1}, uv[2] = {0, 0};
    auto primitive = [&](kglLX_Primitives kind, int count) {
        int answer = tess.BeginPrimitive(d, kind, 1, 1);
        for (int i = 0; answer && i < count; ++i)
            answer = tess.Vertex(d, unsigned(i), p[i], n, uv);
        return answer && tess.EndPrimitive(d);
    };
    tess.SetCallback(&cb);
    tess.SetFlags(LEAFTESS_INDEXED | LEAFTESS_LOCAL_COORDS);
    tess.BeginDList(d);
    ASSERT_TRUE(primitive(kglLX_TriangleStrip, 4));
    ASSERT_TRUE(primitive(kglLX_LineLoop, 3));
    EXPECT_EQ(cb.polygons, (std::vector<std::vector<uint32_t>>{{2, 1, 0}, {2, 3, 1}, {4, 5}, {5, 6}, {6, 4}}));

    cb = {};
    tess.SetFlags(LEAFTESS_LOCAL_COORDS);
    ASSERT_TRUE(primitive(kglLX_TriangleFan, 4));
    ASSERT_TRUE(primitive(kglLX_LineLoop, 3));
    ASSERT_EQ(cb.primitives.size(), 5u);
    EXPECT_EQ(cb.primitives[1][1].position.y, 1.0);  // the fan keeps its centre and the newest
    EXPECT_EQ(cb.primitives[4][0].position.y, 1.0);  // the loop closes from its last vertex
    EXPECT_EQ(cb.primitives[4][1].position.x, 0.0);

    tess.SetFlags(LEAFTESS_TRIANGLES);
    EXPECT_EQ(tess.BeginPrimitive(d, kglLX_Lines, 0, 0), 0);
}

// ---- The kit receiver ----------------------------------------------------------------------

// The area of a triangle in the z = 0 plane.
double Area(const kglVector4& a, const kglVector4& b, const kglVector4& c)
{
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// The triangles a receiver got, as their total area: primitives of three records, or polygons
// of three vertex numbers.
double TriangleArea(const kglTestLeafTessCB& cb)
{
    double area = 0;
    for (const auto& p : cb.primitives)
        area += p.size() == 3 ? Area(p[0].position, p[1].position, p[2].position) : 0;
    for (const auto& p : cb.polygons)
        area += p.size() == 3 ? Area(cb.vertices.at(p[0]).position, cb.vertices.at(p[1]).position,
                                     cb.vertices.at(p[2]).position)
                              : 0;
    return area;
}

// Polygons as the kit executive hands them over, between its begin and end; every vertex has
// the normal (0, 0, 2).
void KitOutput(kglLeafTessImp& tess, const std::vector<std::vector<double>>& polygons)
{
    const double normals[15] = {0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2};
    const double uv[10] = {};
    tess.Proc(TESS_CB_BEGIN);
    for (const std::vector<double>& p : polygons)
        tess.Proc(TESS_CB_POLYGON, uint32_t(0), uint32_t(p.size() / 3), p.data(), normals, uv);
    tess.Proc(TESS_CB_END);
}

// Triangles pass as they are, wider polygons are triangulated in both modes; indexed vertices
// go out as polygons arrive, numbered on across them, and their triangles follow the kit's end.
// Only separate triangles have their normals made unit.
TEST_F(LeafTessTest, KitReceiver)
{
    const std::vector<double> quad{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<double> pentagon{0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0};
    const std::vector<double> triangle{0, 0, 0, 1, 0, 0, 0, 1, 0};
    struct Case {
        const char* name;
        std::vector<std::vector<double>> polygons;
        uint32_t flags;
        char stopAt;
        std::vector<char> calls;
        double area, normalZ;
    } cases[] = {
        {"quad, separate", {quad}, 0, 0, {'P', 'P'}, 1, 2},
        {"quad, indexed", {quad}, LEAFTESS_INDEXED, 0, {'V', 'V', 'V', 'V', 'G', 'G'}, 1, 2},
        {"pentagon, separate", {pentagon}, 0, 0, {'P', 'P', 'P'}, 3, 2},
        {"pentagon, indexed", {pentagon}, LEAFTESS_INDEXED, 0, {'V', 'V', 'V', 'V', 'V', 'G', 'G', 'G'}, 3, 2},
        {"triangle, separate", {triangle}, 0, 0, {'P'}, 0.5, 1},
        {"triangle, indexed", {triangle}, LEAFTESS_INDEXED, 0, {'V', 'V', 'V', 'G'}, 0.5, 2},
        {"quad then triangle, indexed", {quad, triangle}, LEAFTESS_INDEXED, 0,
         {'V', 'V', 'V', 'V', 'V', 'V', 'V', 'G', 'G', 'G'}, 1.5, 2},
        {"a refused vertex stops it all", {quad, triangle}, LEAFTESS_INDEXED, 'V', {'V'}, 0, 2},
        {"a refused triangle stops it all", {quad, triangle}, 0, 'P', {'P'}, 0, 2},
    };
    for (const Case& c : cases) {
        cb = {};
        cb.stopAt = c.stopAt;
        tess.SetCallback(&cb);
        tess.SetFlags(c.flags | LEAFTESS_LOCAL_COORDS);
        KitOutput(tess, c.polygons);
        EXPECT_EQ(cb.calls, c.calls) << c.name;
        if (c.stopAt)
            continue;
        EXPECT_NEAR(TriangleArea(cb), c.area, 1e-12) << c.name;
        const kglLeafTess_VertexData& first = cb.vertices.empty() ? cb.primitives.at(0).at(0) : cb.vertices[0];
        EXPECT_EQ(first.normal.z, c.normalZ) << c.name;
        EXPECT_EQ(first.normal.w, 1) << c.name;
    }
}

// A surface leaf whose kernel gives the unit plane as its sewn kit body (or nothing), noting
// the tolerances it was asked with.
class KitSurfaceLeaf final : public kglLeaf {
public:
    KitSurfaceLeaf() { kindId = 1; }
    intptr_t KernelProc(uint32_t message, intptr_t a, intptr_t) override
    {
        if (message != 74)
            return 0;
        toleranceSeen = kglGetMain()->GetTolerance();
        sewingSeen = *reinterpret_cast<const double*>(a);
        if (!giveBody)
            return 0;
        auto* body = new IwBrep(iwContext(), 1e-6);
        KitCurves none;
        PlaneFace(*body, none, {});
        return reinterpret_cast<intptr_t>(body);
    }
    bool giveBody = true;
    double toleranceSeen = 0, sewingSeen = 0;
};

// The kit method: the leaf's kit body tessellated at the tolerance covers the square once in
// either mode; a refusing receiver or a leaf without a body fails the reading.
TEST_F(LeafTessTest, SurfaceThroughTheKit)
{
    KitSurfaceLeaf leaf;
    tess.SetTolerance(0.01);
    struct Case {
        const char* name;
        uint32_t flags;
        bool body;
        char stopAt;
        int32_t result;
    } cases[] = {
        {"separate", 0, true, 0, LEAFTESS_OK},
        {"indexed", LEAFTESS_INDEXED, true, 0, LEAFTESS_OK},
        {"separate, refused", 0, true, 'P', LEAFTESS_FAILED},
        {"indexed, refused", LEAFTESS_INDEXED, true, 'G', LEAFTESS_FAILED},
        {"no body", 0, false, 0, LEAFTESS_FAILED},
    };
    for (const Case& c : cases) {
        leaf.giveBody = c.body;
        cb = {};
        cb.stopAt = c.stopAt;
        EXPECT_EQ(Run(&leaf, c.flags, LEAFTESS_METHOD_KIT), c.result) << c.name;
        EXPECT_EQ(leaf.toleranceSeen, 0.01) << c.name;
        EXPECT_EQ(leaf.sewingSeen, 0.05) << c.name;
        EXPECT_EQ(cb.calls.front(), 'B') << c.name;
        EXPECT_EQ(cb.calls.back(), 'E') << c.name;
        if (c.result == LEAFTESS_OK)
            EXPECT_NEAR(TriangleArea(cb), 1, 1e-9) << c.name;
    }
}

// ---- Conversion to polygon meshes --------------------------------------------------------

TEST_F(LeafTessTest, ConversionTakesSurfacesAndMeshesOnly)
{
    kglTestNurbsLeaf curve(kglTestNurbsCurveKind);
    kglLeaf light;
    light.kindId = 2;
    EXPECT_EQ(kglLeafToPolyMesh(curve.leaf, 0, 0.1, 1, 0, -1, 90), nullptr);
    EXPECT_EQ(kglLeafToPolyMesh(&light, 0, 0.1, 1, 0, -1, 90), nullptr);
    EXPECT_EQ(kglLeafToPolyMesh(nullptr, 0, 0.1, 1, 0, -1, 90), nullptr);
}

TEST_F(LeafTessTest, ConversionTable)
{
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t triangulate;
        double weld;
        std::vector<uint32_t> sizes;
        std::vector<double> welds;
    } cases[] = {
        {"two triangles", 7, 0, -1, {3, 3}, {}},
        {"quad kept", 8, 0, 1e-7, {4, 2, 3}, {}},
        {"quad cut", 8, 1, 0.01, {3, 3, 2, 3}, {0.01}},
    };
    for (const Case& c : cases) {
        LeafPtr source = Mesh(c.kind);
        kglTestMeshKernel& k = *kglTestMeshKernelOf(source.get());
        TwoTriangles(k.tri);
        QuadEdgeTriangle(k.poly);
        reinterpret_cast<kglMatrix44*>(source->Send(NODE_MSG_GET_MATRIX))->m[13] = 5;
        LeafPtr made(kglLeafToPolyMesh(source.get(), 0, 0.1, c.triangulate, 0, c.weld, 90));
        ASSERT_NE(made, nullptr) << c.name;
        kglTestPolyMesh& mesh = kglTestMeshKernelOf(made.get())->poly;
        EXPECT_EQ(mesh.builtSizes, c.sizes) << c.name;
        EXPECT_EQ(mesh.welds, c.welds) << c.name;
        ASSERT_EQ(mesh.angles.size(), 1u);
        EXPECT_EQ(mesh.angles[0], 90 * 0.01745329251994) << c.name;
        EXPECT_NEAR(mesh.angles[0], 1.5707963267946, 1e-13);
        // Same local matrix, points in the source's own coordinates.
        EXPECT_EQ(reinterpret_cast<kglMatrix44*>(made->Send(NODE_MSG_GET_MATRIX))->m[13], 5) << c.name;
        EXPECT_EQ(mesh.verts[0]->position.y, 0) << c.name;
    }
}

TEST_F(LeafTessTest, ConvertedTrianglesKeepTheirFirstCornersCoordinates)
{
    LeafPtr source = Mesh(7);
    TwoTriangles(kglTestMeshKernelOf(source.get())->tri);
    LeafPtr made(kglLeafToPolyMesh(source.get(), 0, 0.1, 1, 0, -1, 90));
    ASSERT_NE(made, nullptr);
    kglTestPolyMesh& mesh = kglTestMeshKernelOf(made.get())->poly;
    EXPECT_EQ(mesh.verts.size(), 4u);
    EXPECT_EQ(mesh.builtVertices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(mesh.builtTexCoords[1].x, 0);
    EXPECT_EQ(mesh.builtTexCoords[3].x, 1);
}

// Points baked into world coordinates carry the placement once: the new leaf's matrix is the
// identity.
TEST_F(LeafTessTest, GlobalConversionGivesAnIdentityMatrix)
{
    LeafPtr source = Mesh(8);
    QuadEdgeTriangle(kglTestMeshKernelOf(source.get())->poly);
    reinterpret_cast<kglMatrix44*>(source->Send(NODE_MSG_GET_MATRIX))->m[12] = 3;
    LeafPtr made(kglLeafToPolyMesh(source.get(), 0, 0.1, 0, 1, -1, 90));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(reinterpret_cast<kglMatrix44*>(made->Send(NODE_MSG_GET_MATRIX))->m[12], 0);
    EXPECT_EQ(kglTestMeshKernelOf(made.get())->poly.verts[1]->position.x, 4);
}

// A straight polyline description through the points along x at the given heights.
kglLKLD_NurbsCurveDesc* Polyline(std::initializer_list<double> xs, double y)
{
    auto* desc = new kglLKLD_NurbsCurveDesc;
    for (double x : xs)
        desc->mshPoints.Append(kglVector4(x, y, 0, 1));
    const size_t n = xs.size();
    desc->mshKnots.Append(0);
    for (size_t i = 0; i < n; ++i)
        desc->mshKnots.Append(double(i));
    desc->mshKnots.Append(double(n - 1));
    desc->nOrder = 2;
    return desc;
}

// Curves make one polyline: the last point of one joins the first of the next.
TEST_F(LeafTessTest, CurvesJoinIntoOnePolyline)
{
    kglTestNurbsLeaf curve(kglTestNurbsCurveKind);
    curve.Kernel()->curves.Append(Polyline({0, 1, 2}, 0));
    curve.Kernel()->curves.Append(Polyline({0, 1, 2, 3}, 1));
    ASSERT_EQ(Run(curve.leaf, LEAFTESS_INDEXED | LEAFTESS_LOCAL_COORDS), LEAFTESS_OK);
    const size_t n = cb.vertices.size();
    ASSERT_GE(n, 4u);  // a straight curve needs no more than its ends
    ASSERT_EQ(cb.polygons.size(), n - 1);
    for (uint32_t i = 0; i + 1 < n; ++i)
        EXPECT_EQ(cb.polygons[i], (std::vector<uint32_t>{i, i + 1}));
    // The joining segment runs from the end of the first curve to the start of the second.
    size_t join = 0;
    while (join + 1 < n && cb.vertices[join + 1].position.y == 0)
        ++join;
    EXPECT_EQ(cb.vertices[join].position.x, 2);
    EXPECT_EQ(cb.vertices[join + 1].position.x, 0);
    EXPECT_EQ(cb.vertices[join + 1].position.y, 1);
    EXPECT_EQ(cb.vertices[0].normal.w, 1);
}

TEST_F(LeafTessTest, DegenerateCurveGivesNothing)
{
    kglTestNurbsLeaf curve(kglTestNurbsCurveKind);
    curve.Kernel()->curves.Append(Polyline({1}, 0));
    EXPECT_EQ(Run(curve.leaf, LEAFTESS_INDEXED), LEAFTESS_OK);
    EXPECT_EQ(cb.calls, (std::vector<char>{'B', 'E'}));
}

}  // namespace
