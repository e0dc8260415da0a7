// Polygon tessellation through the callback interface, and NURBS surfaces recorded through
// the GLU wrappers.
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "KGL_Lorix/kglLorixTess.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

// Collects the triangles of every batch as triples of data pointers.
class TriangleCollector : public kglLX_TessCallback
{
public:
    // Each batch starts a fresh vertex list and is counted.
    void Begin(kglLX_Primitives batch) override
    {
        kind = batch;
        batchVertices.clear();
        ++batches;
    }
    // Treats each vertex's data as a kglVector4 pointer, which holds because Tessellate passes
    // every point's own address as its data.
    void Vertex(void* data) override { batchVertices.push_back(static_cast<kglVector4*>(data)); }
    // Turns the batch into triangles. Triangles take every third vertex; a strip takes each
    // consecutive three; a fan pivots on v[0], so a fan of 5 vertices gives (0,1,2), (0,2,3) and
    // (0,3,4).
    void End() override
    {
        auto& v = batchVertices;
        for (size_t i = 2; i < v.size(); ++i) {
            if (kind == kglLX_Triangles && i % 3 == 2)
                triangles.push_back({v[i - 2], v[i - 1], v[i]});
            else if (kind == kglLX_TriangleStrip)
                triangles.push_back({v[i - 2], v[i - 1], v[i]});
            else if (kind == kglLX_TriangleFan)
                triangles.push_back({v[0], v[i - 1], v[i]});
        }
    }

    // Sums half the absolute cross product of each triangle in x and y, so z and winding do not
    // matter.
    double Area() const
    {
        double total = 0;
        for (const auto& t : triangles)
            total += std::fabs((t[1]->x - t[0]->x) * (t[2]->y - t[0]->y) - (t[2]->x - t[0]->x) * (t[1]->y - t[0]->y)) / 2;
        return total;
    }

    kglLX_Primitives kind = kglLX_Triangles;
    int batches = 0;
    std::vector<kglVector4*> batchVertices;
    std::vector<std::array<kglVector4*, 3>> triangles;
};

// Tessellates one contour with a display object that was never opened.
TriangleCollector Tessellate(std::vector<kglVector4>& points, int& endResult)
{
    // The display object is never opened: tessellation needs no engine or view.
    kglLorix lorix;
    TriangleCollector collector;
    kglLX_Tesselator* tess = lorix.CreateTesselator(collector);
    EXPECT_NE(tess, nullptr);
    lorix.TessBeginPolygon(tess);
    for (kglVector4& p : points)
        lorix.TessVertex(tess, p, &p);
    endResult = lorix.TessEndPolygon(tess);
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    EXPECT_EQ(lorix.DeleteTesselator(tess), 1);
    return collector;
}

TEST(Tesselator, AnLShapeIsCoveredByItsTriangles)
{
    // A 2 by 2 square with a 1 by 1 corner cut away has area 3.
    std::vector<kglVector4> hexagon{{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {1, 1, 0, 1}, {1, 2, 0, 1}, {0, 2, 0, 1}};
    int result = 0;
    TriangleCollector collector = Tessellate(hexagon, result);
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(collector.Area(), 3.0, 1e-12);
    std::set<kglVector4*> used;
    for (const auto& t : collector.triangles)
        used.insert(t.begin(), t.end());
    // All six corners are used, and every pointer lies in the input vector.
    EXPECT_EQ(used.size(), 6u);
    for (kglVector4* p : used)
        EXPECT_TRUE(p >= hexagon.data() && p < hexagon.data() + 6);
}

TEST(Tesselator, ABowTieGivesNothing)
{
    // The edges from (0,0) to (1,1) and from (1,0) to (0,1) cross. TessEndPolygon still returns 1,
    // but no triangles come out and GLU reports an error on stderr.
    std::vector<kglVector4> bowTie{{0, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    int result = 0;
    testing::internal::CaptureStderr();
    TriangleCollector collector = Tessellate(bowTie, result);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(collector.triangles.empty());
    EXPECT_THAT(log, testing::HasSubstr("GLU error"));
}

TEST(Tesselator, NullRecordsAreRefused)
{
    kglLorix lorix;
    // Every call on a null tesselator returns 0 and sets kglLX_BadArgument.
    EXPECT_EQ(lorix.TessBeginPolygon(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    EXPECT_EQ(lorix.TessVertex(nullptr, kglVector4(), nullptr), 0);
    EXPECT_EQ(lorix.TessEndPolygon(nullptr), 0);
    EXPECT_EQ(lorix.DeleteTesselator(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
}

// A bicubic Bezier patch over the unit square whose four inner control points are raised to
// 1: z = 9 x (1 - x) y (1 - y).
TEST_F(LorixTest, NurbsSurfacesRecordIntoAnOpenList)
{
    // For order 4, eight knots of four 0s and four 1s make one Bezier span, and control x and y at
    // i / 3 and j / 3 keep x and y linear in the parameters.
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float control[4][4][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            control[i][j][0] = i / 3.0f;
            control[i][j][1] = j / 3.0f;
            // The inner points contribute (3x(1-x)^2 + 3x^2(1-x)) = 3x(1-x) in each direction, so
            // z = 9x(1-x)y(1-y).
            control[i][j][2] = (i == 1 || i == 2) && (j == 1 || j == 2) ? 1.0f : 0.0f;
        }
    GLUnurbs* nurbs = lorix.gluNewNurbsRenderer();
    ASSERT_NE(nurbs, nullptr);
    // Domain-distance sampling with steps of 10 in u and v sets the grid the counts below depend
    // on.
    lorix.gluNurbsProperty(nurbs, GLU_SAMPLING_METHOD, GLU_DOMAIN_DISTANCE);
    lorix.gluNurbsProperty(nurbs, GLU_U_STEP, 10);
    lorix.gluNurbsProperty(nurbs, GLU_V_STEP, 10);

    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    EXPECT_EQ(lorix.gluBeginSurface(nurbs), 1);
    // The u stride is 12 floats (4 points of 3) and the v stride is 3, with order 4 in both
    // directions.
    EXPECT_EQ(lorix.gluNurbsSurface(nurbs, 8, knots, 8, knots, 12, 3, &control[0][0][0], 4, 4, GL_MAP2_VERTEX_3), 1);
    EXPECT_EQ(lorix.gluEndSurface(nurbs), 1);
    lorix.EndDisplayList();
    EXPECT_EQ(lorix.gluDeleteNurbsRenderer(nurbs), 1);

    // Records take two words each, the first being the primitive kind, so records[2 * r] is the
    // kind of strip r.
    ASSERT_EQ(list->RecordCount(), 10u);
    for (uint32_t r = 0; r < 10; ++r)
        EXPECT_EQ(list->records[2 * r], uint32_t(kglLX_TriangleStrip));
    // 10 strips of 22 vertices, 11 samples on each of two rows, give 220. Each vertex takes 8
    // floats, with x, y and z first.
    ASSERT_EQ(list->VertexCount(), 220u);
    for (uint32_t i = 0; i < 220; ++i) {
        const float* v = list->vertices.GetItems() + 8 * i;
        double x = v[0], y = v[1];
        EXPECT_NEAR(v[2], 9 * x * (1 - x) * y * (1 - y), 1e-6) << i;
    }
    lorix.DeleteDisplayList(list);
}

TEST(NurbsOutput, KindsOfGLUTypes)
{
    // A quad strip maps to the same kind, 5, as a triangle strip; quads and polygons give -1.
    const std::pair<GLenum, int> kinds[] = {
        {GL_POINTS, 0},         {GL_LINES, 1},          {GL_LINE_LOOP, 2},       {GL_LINE_STRIP, 3},
        {GL_TRIANGLES, 4},      {GL_TRIANGLE_STRIP, 5}, {GL_TRIANGLE_FAN, 6},    {GL_QUAD_STRIP, 5},
        {GL_QUADS, -1},         {GL_POLYGON, -1},
    };
    for (auto [type, kind] : kinds)
        EXPECT_EQ(kglLX_NurbsKind(type), kind) << type;
}

TEST_F(LorixTest, NurbsErrorsGoToTheDebugLog)
{
    // Three knots cannot carry order 4 with four control points in each direction, which needs 8,
    // so GLU reports an error.
    float knots[3] = {0, 0, 1};
    float control[12] = {};
    GLUnurbs* nurbs = lorix.gluNewNurbsRenderer();
    testing::internal::CaptureStderr();
    lorix.gluBeginSurface(nurbs);
    lorix.gluNurbsSurface(nurbs, 3, knots, 3, knots, 6, 3, control, 4, 4, GL_MAP2_VERTEX_3);
    lorix.gluEndSurface(nurbs);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, testing::HasSubstr("[GLU_NURBS] Error "));
    lorix.gluDeleteNurbsRenderer(nurbs);
    // A null renderer is refused with kglLX_BadArgument.
    EXPECT_EQ(lorix.gluBeginSurface(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
}

}  // namespace
