// Picking with names and addresses, feedback passes with their name log, and bounding-box
// measuring.
#include <gmock/gmock.h>

#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglLorixSelection.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

using ::testing::ElementsAre;

// This value is only pushed and compared as a name, never dereferenced.
const void* const Object = reinterpret_cast<const void*>(uintptr_t(0x123456789ABC));

// Every test here works in pixel space, with picking done through PickAt.
class SelectionTest : public LorixTest
{
protected:
    void SetUp() override
    {
        LorixTest::SetUp();
        UsePixelSpace();
    }

    // Narrows the projection to size x size pixels around (x, y).
    void PickAt(float x, float y, float size)
    {
        // LoadIdentity drops any earlier projection. The pick matrix goes on before the ortho, so
        // it narrows the view that the ortho sets up.
        lorix.MatrixMode(kglLX_Projection);
        lorix.LoadIdentity();
        lorix.PickMatrix(x, y, size, size);
        lorix.SetOrtho(0, Width, 0, Height, -1, 1);
        lorix.MatrixMode(kglLX_ModelView);
    }

    // The triangle of the pick tests, under the address and the number 3.
    int PickTriangle(float x, float y, std::vector<uint32_t>& hits)
    {
        // The hit buffer is passed with its size. ExitSelectionMode returns the hit count, or a
        // negative value when a record does not fit.
        lorix.EnterSelectionMode(hits.data(), unsigned(hits.size()));
        PickAt(x, y, 5);
        lorix.InitNames();
        lorix.PushNamePtr(Object);
        lorix.PushName(3);
        // The triangle is drawn while the address and 3 are both on the name stack, so its hit
        // carries two names.
        DrawTriangleAround(32, 24, 1, 1, 1);
        lorix.PopName();
        lorix.PopName();
        return lorix.ExitSelectionMode();
    }

    void Line(float x0, float y0, float x1, float y1)
    {
        lorix.BeginPrimitive(kglLX_Lines, 2);
        lorix.AddVertex2(x0, y0);
        lorix.AddVertex2(x1, y1);
        lorix.EndPrimitive();
    }

    // Items copies used + 1 floats. The float after the last used one holds the -1 end mark that
    // the tests check.
    std::vector<float> Items(const kglLX_Feedback* feedback)
    {
        return {feedback->buffer, feedback->buffer + feedback->used + 1};
    }
};

TEST_F(SelectionTest, APickNamesTheObjectByAddress)
{
    std::vector<uint32_t> hits(64);
    ASSERT_EQ(PickTriangle(32, 24, hits), 1);
    // The record holds a name count of 2, then min and max depth, then a nonzero handle for the
    // address that GetNamePtr maps back, then 3.
    EXPECT_EQ(hits[0], 2u);
    EXPECT_LE(hits[1], hits[2]);
    EXPECT_NE(hits[3], 0u);
    EXPECT_EQ(hits[4], 3u);
    EXPECT_EQ(lorix.GetNamePtr(hits[3]), Object);
    // Handle 0 and an unissued handle both map to null.
    EXPECT_EQ(lorix.GetNamePtr(0), nullptr);
    EXPECT_EQ(lorix.GetNamePtr(hits[3] + 1), nullptr);

    // A pick at (3,3) misses the triangle, so there are no hits.
    EXPECT_EQ(PickTriangle(3, 3, hits), 0);
    std::vector<uint32_t> small(3);
    // Three words cannot hold the five-word record. The result is negative, and selection mode is
    // still left.
    EXPECT_LT(PickTriangle(32, 24, small), 0);
    EXPECT_EQ(lorix.IsSelectionMode(), 0);
}

TEST_F(SelectionTest, NamesOutsideAnyModeLeaveOpenGLAlone)
{
    // Outside selection and feedback, each name call returns 1 without touching OpenGL's name
    // stack, whose depth stays 0.
    for (int result : {lorix.PushName(5), lorix.PushNamePtr(Object), lorix.LoadName(6), lorix.PopName(),
                       lorix.InitNames()})
        EXPECT_EQ(result, 1);
    GLint depth = -1;
    glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(lorix.PushNamePtr(nullptr), 1);

    // Only LoadName goes without a view, as long as it does not reach OpenGL.
    lorix.DetachView(&target);
    EXPECT_EQ(lorix.LoadName(1), 1);
    // With the view detached, PushName fails with 0 and kglLX_WrongState.
    EXPECT_EQ(lorix.PushName(1), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
}

TEST_F(SelectionTest, AnExecutedListIsPicked)
{
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    DrawTriangleAround(32, 24, 1, 1, 1);
    lorix.EndDisplayList();
    std::vector<uint32_t> hits(16);
    lorix.EnterSelectionMode(hits.data(), 16);
    PickAt(32, 24, 5);
    lorix.PushName(9);
    lorix.ExecuteDisplayList(list);
    EXPECT_EQ(lorix.ExitSelectionMode(), 1);
    // Executing the list records its triangle under name 9, the only name pushed.
    EXPECT_EQ(hits[3], 9u);
    lorix.DeleteDisplayList(list);
}

TEST_F(SelectionTest, FeedbackLogsTheNamesOfWhatWasDrawn)
{
    ASSERT_EQ(lorix.EnterFeedbackMode(1000), 1);
    EXPECT_EQ(lorix.IsFeedbackMode(), 1);
    lorix.PushName(1);
    Line(10.5f, 10.5f, 20.5f, 10.5f);
    lorix.PopName();
    lorix.PushName(2);
    Line(10.5f, 30.5f, 20.5f, 30.5f);
    lorix.PopName();
    kglLX_Feedback* feedback = lorix.ExitFeedbackMode();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(lorix.IsFeedbackMode(), 0);

    std::vector<float> items = Items(feedback);
    // The log reads 1,1,1,2: each group is a name count followed by its names. The pass-through
    // values 0 and 2 match the log offsets of the two groups, and each line takes 5 floats.
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[0], GL_PASS_THROUGH_TOKEN);
    EXPECT_EQ(items[1], 0.0f);
    EXPECT_EQ(items[7], GL_PASS_THROUGH_TOKEN);
    EXPECT_EQ(items[8], 2.0f);
    EXPECT_EQ(items[14], -1.0f);
    EXPECT_THAT(std::vector<uint32_t>(feedback->log.begin(), feedback->log.end()), ElementsAre(1, 1, 1, 2));

    // This query has hit-record shape: one name, two zero depths, then name 2.
    const uint32_t second[] = {1, 0, 0, 2};
    kglLX_FeedbackGeom* geometry = lorix.FindFeedbackGeom(feedback, second);
    ASSERT_NE(geometry, nullptr);
    // The geometry is the line item itself, its token and two points, closed by -1.
    EXPECT_THAT(std::vector<float>(geometry->items, geometry->items + 6),
                ElementsAre(items[9], 10.5f, 30.5f, 20.5f, 30.5f, -1.0f));
    const uint32_t unknown[] = {1, 0, 0, 7};
    EXPECT_EQ(lorix.FindFeedbackGeom(feedback, unknown), nullptr);
    // A query that simply finds nothing sets no error, but a null feedback sets kglLX_BadArgument.
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    EXPECT_EQ(lorix.FindFeedbackGeom(nullptr, unknown), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    lorix.DeleteFeedbackGeom(geometry);
    EXPECT_EQ(lorix.DeleteFeedback(feedback), 1);
    // Deleting a null record returns 0.
    EXPECT_EQ(lorix.DeleteFeedback(nullptr), 0);
}

// An overflowing pass keeps only the items that fit whole.
TEST_F(SelectionTest, AFullFeedbackBufferKeepsWholeItems)
{
    // Ten floats leave room for the 2-float pass-through item and the 5-float line. The triangle's
    // 8-float polygon item does not fit in the 3 that remain, so it is dropped whole.
    lorix.EnterFeedbackMode(10);
    lorix.PushName(1);
    Line(10.5f, 10.5f, 20.5f, 10.5f);
    DrawTriangleAround(32, 24, 1, 1, 1);
    kglLX_Feedback* feedback = lorix.ExitFeedbackMode();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->used, 7u);
    EXPECT_EQ(kglLX_FeedbackItemSize(feedback->buffer + 2, 5), 5u);  // the line
    EXPECT_EQ(Items(feedback)[7], -1.0f);
    lorix.DeleteFeedback(feedback);

    // One pass at a time: a second would lose the first record.
    ASSERT_EQ(lorix.EnterFeedbackMode(10), 1);
    EXPECT_EQ(lorix.EnterFeedbackMode(10), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    lorix.DeleteFeedback(lorix.ExitFeedbackMode());

    // A size of 0 fails with kglLX_OutOfMemory and opens no pass, so the following exit finds the
    // wrong state.
    EXPECT_EQ(lorix.EnterFeedbackMode(0), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_OutOfMemory);
    EXPECT_EQ(lorix.ExitFeedbackMode(), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
}

// After a pick, a feedback pass pushing the same address finds the hit's geometry.
TEST_F(SelectionTest, FeedbackAfterAPickMatchesTheHit)
{
    std::vector<uint32_t> hits(64);
    ASSERT_EQ(PickTriangle(32, 24, hits), 1);
    // This restores the full projection that the pick narrowed.
    UsePixelSpace();
    lorix.EnterFeedbackMode(1000);
    lorix.PushNamePtr(Object);
    lorix.PushName(3);
    DrawTriangleAround(32, 24, 1, 1, 1);
    kglLX_Feedback* feedback = lorix.ExitFeedbackMode();
    // The hit record is passed as the query as it stands, and its names match the ones pushed in
    // this pass.
    kglLX_FeedbackGeom* geometry = lorix.FindFeedbackGeom(feedback, hits.data());
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->items[0], GL_POLYGON_TOKEN);
    // A polygon item holds its token, the vertex count 3, and three x,y pairs, which places -1 at
    // index 8.
    EXPECT_EQ(geometry->items[1], 3.0f);
    EXPECT_EQ(geometry->items[8], -1.0f);
    lorix.DeleteFeedbackGeom(geometry);
    lorix.DeleteFeedback(feedback);
}

TEST_F(SelectionTest, FedBackGeometryDrawsInWindowPixels)
{
    lorix.EnterFeedbackMode(1000);
    lorix.PushName(4);
    Line(10.5f, 10.5f, 30.5f, 10.5f);
    lorix.BeginPrimitive(kglLX_Points, 1);
    lorix.AddVertex2(40.5f, 40.5f);
    lorix.EndPrimitive();
    Line(50.5f, 5.5f, 50.5f, 20.5f);
    kglLX_Feedback* feedback = lorix.ExitFeedbackMode();
    const uint32_t hit[] = {1, 0, 0, 4};
    kglLX_FeedbackGeom* geometry = lorix.FindFeedbackGeom(feedback, hit);
    ASSERT_NE(geometry, nullptr);

    // Drawn again from another model-view: the window positions hold.
    lorix.Translate(7, 7, 0);
    lorix.VertexColor3(1, 0, 1);
    // Fed-back items are window coordinates, so the Translate(7, 7) does not move them.
    EXPECT_EQ(lorix.DrawFeedbackGeom(geometry), 1);
    const kglRGBA magenta{255, 0, 255, 255};
    EXPECT_EQ(PixelAt(20, 10), magenta);
    EXPECT_EQ(target.Pixel(40, 40), magenta);
    EXPECT_EQ(target.Pixel(50, 12), magenta);
    // (27,17) is where (20,10) would land if the translation applied, so it stays black.
    EXPECT_EQ(target.Pixel(27, 17), (kglRGBA{0, 0, 0, 255}));
    EXPECT_EQ(lorix.DrawFeedbackGeom(nullptr), 0);
    lorix.DeleteFeedbackGeom(geometry);
    lorix.DeleteFeedback(feedback);
}

// Begin/vertex/end and executed lists measure in the frame of the model-view at entry.
TEST_F(SelectionTest, BoundingBoxesMeasureInTheEntryFrame)
{
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    lorix.BeginPrimitive(kglLX_Points, 1);
    lorix.AddVertex3(1, 1, 1);
    lorix.EndPrimitive();
    lorix.EndDisplayList();

    for (bool fromList : {false, true}) {
        // The model-view at EnterBBoxMode is the frame measured in. The later Translate(5,0,0)
        // moves the point to x 6, while the earlier z -10 is left out.
        lorix.LoadIdentity();
        lorix.Translate(0, 0, -10);
        EXPECT_EQ(lorix.EnterBBoxMode(), 1);
        EXPECT_EQ(lorix.IsBBoxMode(), 1);
        lorix.Translate(5, 0, 0);
        if (fromList) {
            lorix.ExecuteDisplayList(list);
        } else {
            lorix.BeginPrimitive(kglLX_Points, 1);
            lorix.AddVertex3(1, 1, 1);
            lorix.EndPrimitive();
        }
        kglBBox box = lorix.ExitBBoxMode();
        EXPECT_EQ(box.vMin, kglVector4(6, 1, 1, 1)) << fromList;
        EXPECT_EQ(box.vMax, kglVector4(6, 1, 1, 1)) << fromList;
    }
    // Bounding-box mode only measures, so nothing reaches the target.
    EXPECT_EQ(PixelAt(Width / 2, Height / 2), (kglRGBA{0, 0, 0, 255}));  // nothing drawn
    lorix.DeleteDisplayList(list);

    lorix.LoadIdentity();
    lorix.EnterBBoxMode();
    lorix.BeginPrimitive(kglLX_LineStrip, 3);
    lorix.AddVertex3(0, 0, 0);
    lorix.AddVertex3(2, 0, 0);
    lorix.AddVertex3(1e20f, 5, 0);
    lorix.EndPrimitive();
    const kglBBox& box = lorix.ExitBBoxMode();
    EXPECT_EQ(box.vMin.x, 0);
    EXPECT_EQ(box.vMax.x, 2);
    EXPECT_EQ(box.vMax.y, 5);
}

// A kglLorix that was never opened still measures, in an identity frame.
TEST(BoundingBoxWithoutView, MeasuresInTheIdentityFrame)
{
    kglLorix lorix;
    lorix.EnterBBoxMode();
    lorix.BeginPrimitive(kglLX_Points, 1);
    lorix.AddVertex3(1, 2, 3);
    lorix.EndPrimitive();
    const kglBBox& box = lorix.ExitBBoxMode();
    EXPECT_EQ(box.vMin, kglVector4(1, 2, 3, 1));
    EXPECT_EQ(box.vMax, kglVector4(1, 2, 3, 1));
    EXPECT_EQ(lorix.IsBBoxMode(), 0);
}

}  // namespace
