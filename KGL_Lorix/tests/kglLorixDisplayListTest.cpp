// Display lists and blocks: what recording stores, how lists draw, scale and walk, and the
// indexed triangles the collector makes of them.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Copies the list's record words so the gmock matchers can compare them. Each primitive leaves its
// kind code followed by its vertex count: (4, 3) for a triangle of three vertices.
std::vector<uint32_t> Records(const kglLX_DisplayList& list)
{
    return {list.records.begin(), list.records.end()};
}

class DisplayListTest : public LorixTest
{
protected:
    void SetUp() override
    {
        LorixTest::SetUp();
        UsePixelSpace();
    }

    // The strip (0,0,0), (1,0,0), (0,1,0), (1,1,0) with normal (0,0,1) and texture coordinates (x, y).
    kglLX_DisplayList* RecordStrip()
    {
        // Each vertex is stored as 8 floats: position 3, normal 3, texture coordinates 2. The 4
        // vertices here make 32 floats and the records (5, 4).
        kglLX_DisplayList* list = lorix.CreateDisplayList(0);
        lorix.BeginPrimitive(kglLX_TriangleStrip, 4);
        lorix.VertexNormal3(0, 0, 1);
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            lorix.VertexTexCoords2(float(x), float(y));
            lorix.AddVertex3(float(x), float(y), 0);
        }
        lorix.EndPrimitive();
        lorix.EndDisplayList();
        return list;
    }
};

TEST_F(DisplayListTest, ATriangleBegunInAnOpenListIsRecordedNotDrawn)
{
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    ASSERT_NE(list, nullptr);
    lorix.AddVertex3(1, 2, 3);  // outside a primitive it would shift every later record
    DrawTriangleAround(32, 24, 1, 0, 0);
    EXPECT_EQ(lorix.EndDisplayList(), 1);
    // Recording does not draw, so the pixel under the triangle keeps the clear colour.
    EXPECT_EQ(PixelAt(32, 24), (kglRGBA{0, 0, 0, 255}));
    EXPECT_THAT(Records(*list), ElementsAre(4, 3));
    // 3 vertices of 8 floats each make 24 floats, even though only positions were given.
    EXPECT_EQ(list->vertices.GetCount(), 24u);

    lorix.VertexColor3(0, 1, 0);  // a list draws in the colour current when it runs
    EXPECT_EQ(lorix.ExecuteDisplayList(list), 1);
    EXPECT_EQ(PixelAt(32, 24), (kglRGBA{0, 255, 0, 255}));
    EXPECT_EQ(lorix.DeleteDisplayList(list), 1);
}

TEST_F(DisplayListTest, StripRecordAndDump)
{
    kglLX_DisplayList* list = RecordStrip();
    EXPECT_THAT(Records(*list), ElementsAre(5, 4));
    ASSERT_EQ(list->vertices.GetCount(), 32u);
    EXPECT_EQ(list->vertices.nCapacity, 32u);  // closing trims the store
    // The second vertex: position (1,0,0), normal (0,0,1), texture coordinates (1,0).
    const float second[8] = {1, 0, 0, 0, 0, 1, 1, 0};
    EXPECT_THAT(std::vector<float>(list->vertices.begin() + 8, list->vertices.begin() + 16),
                ElementsAreArray(second));

    kglLX_EnumDListCB_Dump dump;
    // The dump writes to stderr. Carriage returns are erased so the checks match on any line
    // ending.
    testing::internal::CaptureStderr();
    EXPECT_EQ(lorix.EnumDisplayList(list, &dump), 1);
    std::string text = testing::internal::GetCapturedStderr();
    std::erase(text, '\r');
    EXPECT_EQ(text.rfind("[kglLX_EnumDListCB_Dump::BeginDList]\n", 0), 0u) << text;
    EXPECT_THAT(text, HasSubstr("   [kglLX_EnumDListCB_Dump::BeginPrimitive] prim = 5, bNorms = 1, nTexCoords = 1\n"));
    EXPECT_THAT(text, HasSubstr("      [kglLX_EnumDListCB_Dump::Vertex] #1,   v[1.000 0.000 0.000]   "
                                "n[0.000 0.000 1.000]   t#0[1.000 0.000]\n"));
    EXPECT_THAT(text, HasSubstr("   [kglLX_EnumDListCB_Dump::EndPrimitive]\n"));
    EXPECT_TRUE(text.ends_with("[kglLX_EnumDListCB_Dump::EndDList]\n")) << text;
    // One line each for the list's start, the primitive's start, its 4 vertices, the primitive's
    // end and the list's end: 8 lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);

    // Scaling touches positions only: the second vertex's x goes from 1 to 2 while its normal and
    // texture coordinates stay.
    EXPECT_EQ(lorix.ScaleDisplayList(list, 2, 2, 2), 1);
    const float scaled[8] = {2, 0, 0, 0, 0, 1, 1, 0};
    EXPECT_THAT(std::vector<float>(list->vertices.begin() + 8, list->vertices.begin() + 16),
                ElementsAreArray(scaled));
    lorix.DeleteDisplayList(list);
}

// Operations on the list being recorded are refused; another list still draws.
TEST_F(DisplayListTest, TheOpenListIsRecordingOnly)
{
    kglLX_DisplayList* done = lorix.CreateDisplayList(0);
    DrawTriangleAround(16, 24, 1, 1, 1);
    lorix.EndDisplayList();

    kglLX_DisplayList* open = lorix.CreateDisplayList(0);
    // Only one list can be open at a time, so a second create fails with kglLX_WrongState.
    EXPECT_EQ(lorix.CreateDisplayList(0), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    EXPECT_EQ(lorix.ExecuteDisplayList(open), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    EXPECT_EQ(lorix.ScaleDisplayList(open, 2, 2, 2), 0);
    EXPECT_EQ(lorix.DeleteDisplayList(open), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);

    EXPECT_EQ(lorix.ExecuteDisplayList(done), 1);
    // Running the finished list while another is open neither records into the open one nor is
    // prevented from drawing.
    EXPECT_THAT(Records(*open), ElementsAre());
    EXPECT_EQ(PixelAt(16, 24), (kglRGBA{255, 255, 255, 255}));
    lorix.EndDisplayList();
    // The list was already closed by the line above, so a second close fails.
    EXPECT_EQ(lorix.EndDisplayList(), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    EXPECT_EQ(lorix.DeleteDisplayList(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    // Deleting a null list is a bad argument, but executing one succeeds and does nothing.
    EXPECT_EQ(lorix.ExecuteDisplayList(nullptr), 1);
    lorix.DeleteDisplayList(open);
    lorix.DeleteDisplayList(done);
}

TEST_F(DisplayListTest, PolygonModePointsDrawsOnlyTheVertices)
{
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    lorix.BeginPrimitive(kglLX_Triangles, 3);
    // The .5 offsets put each vertex on a pixel centre, so the point lands on pixel (10,10) and
    // (50,10) exactly.
    lorix.AddVertex2(10.5f, 10.5f);
    lorix.AddVertex2(50.5f, 10.5f);
    lorix.AddVertex2(10.5f, 40.5f);
    lorix.EndPrimitive();
    lorix.EndDisplayList();
    lorix.VertexColor3(1, 1, 0);
    lorix.SetPolygonMode(kglLX_Point);
    lorix.ExecuteDisplayList(list);
    EXPECT_EQ(PixelAt(10, 10), (kglRGBA{255, 255, 0, 255}));
    EXPECT_EQ(target.Pixel(50, 10), (kglRGBA{255, 255, 0, 255}));
    // An interior pixel stays at the clear colour: in point mode the triangle is not filled.
    EXPECT_EQ(target.Pixel(20, 20), (kglRGBA{0, 0, 0, 255}));
    lorix.DeleteDisplayList(list);
}

TEST_F(DisplayListTest, ArraysRecordOneRecordEach)
{
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {2, 1, 0, 0};
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    EXPECT_EQ(lorix.DrawVA(kglLX_Triangles, positions, normals, nullptr, 3), 1);
    // The four indices are expanded into four stored vertices, recorded as line strip (3) with
    // count 4. The first stored one is position index 2.
    EXPECT_EQ(lorix.DrawIA(kglLX_LineStrip, positions, nullptr, nullptr, indices, 4, 0), 1);
    // A buffer for 2 points is 2 × 8 = 16 floats, filled directly by the caller and recorded as
    // (0, 2).
    float* buffer = lorix.AllocDisplayListBuffer(kglLX_Points, 2);
    ASSERT_NE(buffer, nullptr);
    std::fill_n(buffer, 16, 7.0f);
    // A buffer whose size cannot even be counted: the list stays as it was.
    EXPECT_EQ(lorix.AllocDisplayListBuffer(kglLX_Points, 0x20000000), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_OutOfMemory);
    lorix.BeginPrimitive(kglLX_Points, 1);
    EXPECT_EQ(lorix.DrawVA(kglLX_Points, positions, nullptr, nullptr, 1), 0);  // inside a primitive
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    lorix.EndPrimitive();
    lorix.EndDisplayList();
    // The trailing (0, 0) is the points primitive begun and ended above with no vertex, since its
    // DrawVA was refused.
    EXPECT_THAT(Records(*list), ElementsAre(4, 3, 3, 4, 0, 2, 0, 0));
    ASSERT_EQ(list->vertices.GetCount(), (3 + 4 + 2) * 8u);
    // Offset 3 × 8 is the first vertex of the strip, drawn from index 2, so it holds (0, 1, 0).
    EXPECT_EQ(list->vertices[3 * 8], 0.0f);     // index 2: (0, 1, 0)
    EXPECT_EQ(list->vertices[3 * 8 + 1], 1.0f);
    EXPECT_EQ(list->vertices[5], 1.0f);         // the normal of the first vertex
    // Offset 8 × 8 follows the 3 + 4 array vertices and is the first float of the buffer filled
    // with 7.
    EXPECT_EQ(list->vertices[8 * 8], 7.0f);
    EXPECT_EQ(lorix.AllocDisplayListBuffer(kglLX_Points, 1), nullptr);  // no open list
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    lorix.DeleteDisplayList(list);
}

// Stops at the first vertex.
class StopAtVertex : public kglLX_EnumDListCB_Dump
{
public:
    // Returning 0 from the vertex callback stops the walk at its first vertex.
    int Vertex(kglLorix&, unsigned, const float*, const float*, const float*) override { return 0; }
};

TEST_F(DisplayListTest, ReopenGrowAndStopAWalk)
{
    kglLX_DisplayList* list = RecordStrip();
    // The allocation delta can be set only while a list is open, so this fails before the reopen
    // below.
    EXPECT_EQ(lorix.SetDisplayListAllocationDelta(100), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    // Appending reopens the finished list, so later drawing adds to its records and store.
    EXPECT_EQ(lorix.AppendDisplayList(list, 0), 1);
    EXPECT_EQ(lorix.SetDisplayListAllocationDelta(100), 1);
    // A delta of 100 vertices grows the store by 100 × 8 = 800 floats.
    EXPECT_EQ(list->vertices.nGrow, 800u);
    lorix.BeginPrimitive(kglLX_Points, 1);
    lorix.AddVertex3(5, 5, 5);
    lorix.EndPrimitive();
    lorix.EndDisplayList();
    EXPECT_THAT(Records(*list), ElementsAre(5, 4, 0, 1));
    // The appended point starts after the strip's 4 × 8 = 32 floats.
    EXPECT_EQ(list->vertices[32], 5.0f);

    StopAtVertex stop;
    testing::internal::CaptureStderr();
    // A walk stopped by its callback returns 0 but sets no error. A null callback is a bad
    // argument, while a null list is walked successfully as empty.
    EXPECT_EQ(lorix.EnumDisplayList(list, &stop), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    EXPECT_EQ(lorix.EnumDisplayList(list, nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    EXPECT_EQ(lorix.EnumDisplayList(nullptr, &stop), 1);
    lorix.DeleteDisplayList(list);
}

// Lists are client memory: recorded without a view, freed after the engine closed.
TEST_F(DisplayListTest, ListsNeedNoViewAndOutliveTheEngine)
{
    // The list is recorded with no view attached and deleted after Close, so neither depends on
    // the engine being open.
    lorix.DetachView(&target);
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    ASSERT_NE(list, nullptr);
    lorix.BeginPrimitive(kglLX_Lines, 2);
    lorix.VertexColor3(1, 0, 0);
    lorix.AddVertex3(0, 0, 0);
    lorix.AddVertex3(1, 0, 0);
    lorix.EndPrimitive();
    EXPECT_EQ(lorix.EndDisplayList(), 1);
    EXPECT_THAT(Records(*list), ElementsAre(1, 2));
    lorix.Close();
    EXPECT_EQ(lorix.DeleteDisplayList(list), 1);
}

// A block draws what was drawn while it compiled, in any view.
TEST_F(DisplayListTest, BlocksDrawAsImmediateDrawingInEveryView)
{
    DrawTriangleAround(32, 24, 0, 0, 1);
    // The pixel from immediate drawing is the reference that the block must reproduce.
    kglRGBA immediate = PixelAt(32, 24);
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));

    kglLX_DisplayBlock* block = lorix.CreateDisplayBlock();
    ASSERT_NE(block, nullptr);
    DrawTriangleAround(32, 24, 0, 0, 1);
    EXPECT_EQ(lorix.EndDisplayBlock(), 1);
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(lorix.ExecuteDisplayBlock(block), 1);
    EXPECT_EQ(PixelAt(32, 24), immediate);
    EXPECT_EQ(immediate, (kglRGBA{0, 0, 255, 255}));

    // The same block drawn in a second view gives the same pixel there, after that view gets its
    // own pixel-space setup.
    kglMemoryPresentTarget& second = AddView(Width, Height);
    lorix.SetCurrentView(&second);
    UsePixelSpace();
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    lorix.ExecuteDisplayBlock(block);
    lorix.SwapBuffers();
    EXPECT_EQ(second.Pixel(32, 24), immediate);
    EXPECT_EQ(lorix.DeleteDisplayBlock(block), 1);
    EXPECT_EQ(lorix.DeleteDisplayBlock(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
}

struct IndexCase {
    const char* name;
    kglLX_Primitives kind;
    std::vector<std::array<float, 3>> vertices;
    std::vector<uint32_t> indices;
};

TEST_F(DisplayListTest, IndexedTrianglesOfEachKind)
{
    const std::array<float, 3> a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 0}, e{2, 0, 0}, f{2, 1, 0};
    // A strip's second triangle is emitted as (2,1,3) to keep the winding of the first. A fan
    // turns a,b,d,c into (0,1,2),(0,2,3). A strip folding back drops its degenerate (a,b,a)
    // triangle, and lines give no triangles.
    const IndexCase cases[] = {
        {"triangles", kglLX_Triangles, {a, b, c, d, e, f}, {0, 1, 2, 3, 4, 5}},
        {"strip", kglLX_TriangleStrip, {a, b, c, d}, {0, 1, 2, 2, 1, 3}},
        {"fan", kglLX_TriangleFan, {a, b, d, c}, {0, 1, 2, 0, 2, 3}},
        {"strip folding back", kglLX_TriangleStrip, {a, b, a, d}, {2, 1, 3}},
        {"lines", kglLX_Lines, {a, b}, {}},
    };
    for (const IndexCase& test : cases) {
        kglLX_DisplayList* list = lorix.CreateDisplayList(0);
        lorix.BeginPrimitive(test.kind, 0);
        for (const auto& v : test.vertices)
            lorix.AddVertex3(v[0], v[1], v[2]);
        lorix.EndPrimitive();
        lorix.EndDisplayList();

        kglFastMesh<float> positions, normals;
        kglFastMesh<uint32_t> indices;
        // Preset to 9 so the check below shows the collector overwrites it with 1, even for lines.
        unsigned sets = 9;
        // The collector is made with new and ended with Release rather than delete.
        auto* collector = new kglLX_EnumDListCB_IndexedTriMesh(&positions, &normals, nullptr, &sets, &indices);
        EXPECT_EQ(lorix.EnumDisplayList(list, collector), 1) << test.name;
        collector->Release();
        EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), test.indices) << test.name;
        // Positions and normals keep 3 floats for every vertex, including vertices of dropped or
        // non-triangle primitives.
        EXPECT_EQ(positions.GetCount(), 3 * test.vertices.size()) << test.name;
        EXPECT_EQ(normals.GetCount(), 3 * test.vertices.size()) << test.name;
        EXPECT_EQ(sets, 1u) << test.name;
        lorix.DeleteDisplayList(list);
    }
}

}  // namespace
