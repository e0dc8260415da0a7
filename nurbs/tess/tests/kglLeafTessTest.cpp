// Leaf tessellation: results and the receiver protocol, the plug-ins' polygon-mesh kind in both
// output modes, the display-list stream, the kit receiver and curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "nurbs/tess/kglPolyMesh2.h"
#include "nurbs/tess/testing/kglTestLeafTessCB.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/testing/kglTestLeafKinds.h"

namespace {

// The display object the triangulation asks the object factory for.
class DisplayApplication final : public kglApplication {
public:
    DisplayApplication() { kglSetApplication(this); }
    ~DisplayApplication() { kglSetApplication(nullptr); }
    kglLorix* GetLorix() override { return &display; }
    kglLorix display;
};

// The plug-ins' polygon-mesh kind: faces of n vertices each (n < 3 for degenerate ones), fanned
// flat in the plane z = face.
class TestPM2 final : public kglPM2, public kglLKLD_PolyMesh2 {
public:
    void GetFaces(kglFastMesh<Face*>* out) override
    {
        for (size_t i = 0; i < counts.size(); ++i)
            out->Append(reinterpret_cast<Face*>(i + 1));
    }
    uint32_t GetFaceVertexCount(Face* face) override { return counts[reinterpret_cast<size_t>(face) - 1]; }
    bool TriangulateFace(Face* face, float* buffer) override
    {
        const size_t f = reinterpret_cast<size_t>(face) - 1;
        for (uint32_t t = 0; t + 2 < counts[f]; ++t)
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t corner = c == 0 ? 0 : t + c;
                float* k = buffer + 24 * t + 8 * c;
                k[0] = float(corner), k[1] = float(corner * corner), k[2] = float(f);
                k[3] = 0, k[4] = 0, k[5] = 1, k[6] = k[7] = -1;
            }
        return true;
    }
    kglPM2* GetMesh() override { return this; }

    std::vector<uint32_t> counts;
};

constexpr int32_t kKindPolyMesh2 = 16;

class PM2Kernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
        case LK_MSG_RELEASE: delete this; return 1;
        case LK_MSG_CLONE: return reinterpret_cast<intptr_t>(new PM2Kernel);
        case LK_MSG_GET_KIND: return kKindPolyMesh2;
        case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
        case LK_MSG_DEFAULT_NAME: return reinterpret_cast<intptr_t>(u"Mesh");
        case LK_MSG_GET_DATA: return reinterpret_cast<intptr_t>(static_cast<kglLKLD_PolyMesh2*>(&mesh));
        default: return DefaultProc(message, a, b);
        }
    }
    TestPM2 mesh;
};

struct LeafDeleter {
    void operator()(kglLeaf* leaf) const { leaf->Delete(); }
};
using LeafPtr = std::unique_ptr<kglLeaf, LeafDeleter>;

class LeafTessTest : public ::testing::Test {
protected:
    // A leaf of the plug-ins' polygon-mesh kind with faces of the given sizes.
    LeafPtr PM2(std::vector<uint32_t> counts)
    {
        kglInitTestLeafKinds();
        static PM2Kernel prototype;
        kglRegisterLeafKernel(&prototype);
        LeafPtr leaf(kglNewLeafByKind(kKindPolyMesh2));
        static_cast<PM2Kernel*>(leaf->kernel)->mesh.counts = std::move(counts);
        return leaf;
    }

    int32_t Run(kglLeaf* leaf, uint32_t flags, int32_t method = LEAFTESS_METHOD_POLYMESH)
    {
        tess.SetLeaf(leaf);
        tess.SetFlags(flags);
        tess.SetSurfaceMethod(method);
        tess.SetCallback(&cb);
        return tess.Tessellate();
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
    LeafPtr tri = PM2({3, 3});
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
// The plug-ins' polygon meshes arrive as triangles, each its own three vertices when indexed.
TEST_F(LeafTessTest, PlugInPolygonMeshReader)
{
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<char> calls;
        std::vector<std::vector<uint32_t>> polygons;
    } cases[] = {
        {"pentagon, indexed", LEAFTESS_INDEXED,
         {'V', 'V', 'V', 'V', 'V', 'V', 'V', 'V', 'V', 'G', 'G', 'G'}, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
        {"pentagon, separate", 0, {'P', 'P', 'P'}, {}},
    };
    for (const Case& c : cases) {
        LeafPtr leaf = PM2({5, 2});  // the face of two vertices is skipped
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
    // Message 74: no matrix, then the sewing tolerance, as the surface kind reads them.
    intptr_t KernelProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message != 74 || a)
            return 0;
        toleranceSeen = kglGetMain()->GetTolerance();
        sewingSeen = *reinterpret_cast<const double*>(b);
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

// A straight polyline description through the points along x at the given heights.
kglLKLD_NurbsCurveDesc* PolylineCurve(std::initializer_list<double> xs, double y)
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
    curve.Kernel()->curves.Append(PolylineCurve({0, 1, 2}, 0));
    curve.Kernel()->curves.Append(PolylineCurve({0, 1, 2, 3}, 1));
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
    curve.Kernel()->curves.Append(PolylineCurve({1}, 0));
    EXPECT_EQ(Run(curve.leaf, LEAFTESS_INDEXED), LEAFTESS_OK);
    EXPECT_EQ(cb.calls, (std::vector<char>{'B', 'E'}));
}

}  // namespace
