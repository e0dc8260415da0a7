// Arrays, the immediate array, and the screen operations: arcs and circles counted through
// feedback, the drag rectangle, bitmaps and images read back as pixels.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorixArrays.h"
#include "KGL_Lorix/kglLorixSelection.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"
#include "kits/img/kglImage.h"

namespace {

// Opaque 8-bit RGBA values, compared directly against pixels read back from the target.
const kglRGBA Black{0, 0, 0, 255}, Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
    White{255, 255, 255, 255};

// Every test here draws in pixel space, set up after the base setup.
class ScreenTest : public LorixTest
{
protected:
    void SetUp() override
    {
        LorixTest::SetUp();
        UsePixelSpace();
    }

    // The line items of a feedback record, each as its two window points.
    static std::vector<std::array<float, 4>> LineItems(const kglLX_Feedback* feedback)
    {
        std::vector<std::array<float, 4>> lines;
        // The loop asks kglLX_FeedbackItemSize for the float count of the item at offset `at`,
        // given how many floats remain. A result of 0 ends the loop, because the size itself is
        // the loop condition. The four floats after a line token are taken as x0, y0, x1, y1.
        const float* p = feedback->buffer;
        for (uint32_t at = 0; uint32_t size = kglLX_FeedbackItemSize(p + at, feedback->used - at); at += size)
            if (p[at] == GL_LINE_TOKEN || p[at] == GL_LINE_RESET_TOKEN)
                lines.push_back({p[at + 1], p[at + 2], p[at + 3], p[at + 4]});
        return lines;
    }

    template <class Draw>
    std::vector<std::array<float, 4>> FedBackLines(Draw draw)
    {
        // 10000 is the size requested for the feedback buffer.
        lorix.EnterFeedbackMode(10000);
        draw();
        kglLX_Feedback* feedback = lorix.ExitFeedbackMode();
        auto lines = LineItems(feedback);
        // The lines are copied out first, because the record belongs to the caller and is freed
        // with DeleteFeedback.
        lorix.DeleteFeedback(feedback);
        return lines;
    }

    // Frame swaps buffers, then reads every pixel row by row. Two frames compare equal only if
    // every pixel matches.
    std::vector<kglRGBA> Frame()
    {
        lorix.SwapBuffers();
        std::vector<kglRGBA> pixels;
        for (unsigned y = 0; y < Height; ++y)
            for (unsigned x = 0; x < Width; ++x)
                pixels.push_back(target.Pixel(x, y));
        return pixels;
    }
};

TEST_F(ScreenTest, ArcsAndCircles)
{
    const kglVector4 centre(32, 24, 0, 1);
    auto arc = FedBackLines([&] { lorix.DrawArc(0, 90, 10, centre); });
    // The arc's first point, at angle 0, is the centre plus the radius, (42, 24). Its last point,
    // at 90, is (32, 34).
    ASSERT_EQ(arc.size(), 65u);  // 66 vertices
    EXPECT_NEAR(arc.front()[0], 42, 1e-3);
    EXPECT_NEAR(arc.front()[1], 24, 1e-3);
    EXPECT_NEAR(arc.back()[2], 32, 1e-3);
    EXPECT_NEAR(arc.back()[3], 34, 1e-3);
    // With the start and end angles given as 90 and 0, only 5 segments come back, against the 65
    // of 0 to 90.
    EXPECT_EQ(FedBackLines([&] { lorix.DrawArc(90, 0, 10, centre); }).size(), 5u);  // 6 vertices
    // A full circle comes back as 256 line items.
    EXPECT_EQ(FedBackLines([&] { lorix.DrawCircle(10, centre); }).size(), 256u);
    // A NaN angle makes DrawArc return 0 with kglLX_BadArgument.
    EXPECT_EQ(lorix.DrawArc(0, NAN, 10, centre), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
}

// Without saved buffers the rectangle is drawn in XOR: twice at one place leaves no trace.
TEST_F(ScreenTest, DragRectangleTwiceLeavesTheFrame)
{
    lorix.Close();
    // Reopening with kglLX_NoSavedBuffer gives the XOR drawing of the rectangle. The view is then
    // attached and made current again, and pixel space is restored before drawing.
    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL, nullptr, kglLX_NoSavedBuffer), 1);
    lorix.AttachView(&target);
    lorix.SetCurrentView(&target);
    UsePixelSpace();
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0.2, 0.4, 0.6, 1));
    DrawTriangleAround(32, 24, 1, 0.5f, 0);
    // The reference frame is taken after a swap, so both later comparisons read frames swapped the
    // same way.
    std::vector<kglRGBA> before = Frame();
    lorix.DrawDragRect(5, 5, 40, 30);
    EXPECT_NE(Frame(), before);
    lorix.DrawDragRect(5, 5, 40, 30);
    EXPECT_EQ(Frame(), before);

    // The view transform is back as it was.
    DrawTriangleAround(10, 10, 0, 1, 0);
    EXPECT_EQ(PixelAt(10, 10), Green);
}

// With saved buffers the rectangle is shaded (10% black) inside an outline, rows counted from
// the top.
TEST_F(ScreenTest, DragRectangleShadesItsInside)
{
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0.2, 0.4, 0.6, 1));
    lorix.DrawDragRect(5, 5, 40, 30);
    // The clear colour 0.2, 0.4, 0.6 reads as 51, 102, 153; shaded by 10% black it becomes about
    // 46, 92, 138. Row 15 from the top is target row Height-1-15.
    EXPECT_TRUE(ColourNear(PixelAt(20, Height - 1 - 15), {46, 92, 138, 232}, 2));
    // x = 50 lies right of the rectangle's 5..40 span, so the pixel keeps the plain clear colour.
    EXPECT_TRUE(ColourNear(target.Pixel(50, Height - 1 - 15), {51, 102, 153, 255}, 1));
    EXPECT_TRUE(ColourNear(target.Pixel(20, 5), {51, 102, 153, 255}, 1));
}

TEST_F(ScreenTest, ImmediateArraysChooseTheirIndexSize)
{
    // Index 65535 still fits in 16 bits, but 69999 does not. So indices16 is expected only for
    // 65536 vertices.
    for (uint32_t count : {65536u, 70000u}) {
        std::vector<float> positions(size_t(count) * 3, 0.0f), normals(size_t(count) * 3, 0.0f);
        // positions[3] is the x of vertex 1. All other vertices stay at the origin.
        positions[3] = Width;                     // vertex 1 at (Width, 0)
        positions[size_t(count - 1) * 3 + 1] = Height;  // the last at (0, Height)
        const uint32_t indices[] = {0, 1, count - 1};
        kglLX_ImmediateArray* array = lorix.IACreate(positions.data(), normals.data(), count, indices, 3);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->indices16, count == 65536) << count;
        lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
        lorix.VertexColor3(1, 0, 0);
        EXPECT_EQ(lorix.IADraw(array), 1);
        // The triangle (0,0), (Width,0), (0,Height) covers the lower-left half, which takes in
        // (5,5) but not the opposite corner.
        EXPECT_EQ(PixelAt(5, 5), Red) << count;
        EXPECT_EQ(target.Pixel(Width - 5, Height - 5), Black) << count;
        EXPECT_EQ(lorix.IADestroy(array), 1);
    }
    // An empty array is still created, and drawing it succeeds.
    kglLX_ImmediateArray* empty = lorix.IACreate(nullptr, nullptr, 0, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(lorix.IADraw(empty), 1);
    lorix.IADestroy(empty);
    // Destroying a null array is accepted and returns 1.
    EXPECT_EQ(lorix.IADestroy(nullptr), 1);

    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t beyond[] = {0, 1, 3};
    // Index 3 is beyond the three vertices, so creation returns null with kglLX_BadArgument.
    EXPECT_EQ(lorix.IACreate(positions, nullptr, 3, beyond, 3), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
}

TEST_F(ScreenTest, IndexedArraysStridesAndKinds)
{
    // Positions only, strides word 0: three floats a vertex.
    const float positions[] = {0, 0, 0, Width, 0, 0, 0, Height, 0};
    const uint32_t indices[] = {0, 1, 2};
    for (kglLX_Primitives kind : {kglLX_Triangles, kglLX_BorderPoints}) {
        lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
        lorix.VertexColor3(0, 0, 1);
        EXPECT_EQ(lorix.DrawIA(kind, positions, nullptr, nullptr, indices, 3, 0), 1);
        EXPECT_EQ(PixelAt(10, 10), Blue) << kind;
    }

    // Interleaved position and normal, six floats a vertex.
    const float interleaved[] = {0, 0, 0, 0, 0, 1, Width, 0, 0, 0, 0, 1, 0, Height, 0, 0, 0, 1};
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    lorix.DrawIA(kglLX_Triangles, interleaved, interleaved + 3, nullptr, indices, 3, 0);
    EXPECT_EQ(PixelAt(10, 10), Blue);

    // Explicit strides in the packed word: positions every 4 floats.
    const float spaced[] = {0, 0, 0, 9, Width, 0, 0, 9, 0, Height, 0, 9};
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    lorix.DrawIA(kglLX_Triangles, spaced, nullptr, nullptr, indices, 3, 4);
    EXPECT_EQ(PixelAt(10, 10), Blue);
}

TEST_F(ScreenTest, VertexArraysOfFloatsAndDoubles)
{
    const float floats[] = {0, 0, 0, Width, 0, 0, 0, Height, 0};
    lorix.VertexColor3(0, 1, 0);
    EXPECT_EQ(lorix.DrawVA(kglLX_Triangles, floats, nullptr, nullptr, 3), 1);
    EXPECT_EQ(PixelAt(10, 10), Green);

    // Doubles with a stride of 4; bordered points in two passes.
    const double points[] = {20.5, 20.5, 0, 7, 40.5, 20.5, 0, 7};
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    lorix.SetPointSize(3);
    lorix.BorderColor(1, 1, 1, 1);
    lorix.VertexColor3(1, 0, 0);
    // The 7s fill the fourth double of each vertex and are skipped by the stride of 4.
    EXPECT_EQ(lorix.DrawVA(kglLX_BorderPoints, points, nullptr, nullptr, 2, 4, 0, 0), 1);
    EXPECT_EQ(PixelAt(20, 20), Red);
    EXPECT_EQ(target.Pixel(40, 20), Red);
    // A size-3 point centred at 20.5 covers 19 to 21, so pixel 22 shows only the white rim.
    EXPECT_EQ(target.Pixel(22, 20), White);
}

// Pixels land bottom row first; RGB and BGR images show the same colours.
TEST_F(ScreenTest, ImagesDrawTheirPixels)
{
    // Entry i goes to image pixel (i % 2, i / 2), so red, green, blue and white fill (0,0), (1,0),
    // (0,1) and (1,1).
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int32_t format : {kglImage_RGB, kglImage_BGR, kglImage_RGBA}) {
        kglImage image;
        ASSERT_EQ(image.Set(2, 2, format), 1);
        for (int i = 0; i < 4; ++i) {
            uint8_t* p = image.GetPixelPtr(i % 2, i / 2);
            const uint8_t* c = colours[i];
            // BGR images store the bytes reversed, so every format describes the same colours.
            if (format == kglImage_BGR)
                p[0] = c[2], p[1] = c[1], p[2] = c[0];
            else
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            if (format == kglImage_RGBA)
                p[3] = 255;
        }
        lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
        EXPECT_EQ(lorix.DrawImage(10, 10, image, 1, 0), 1);
        // Image pixel (0,0) lands at (10,10), column 1 at x 11, and row 1 at y 11.
        EXPECT_EQ(PixelAt(10, 10), Red) << format;
        EXPECT_EQ(target.Pixel(11, 10), Green) << format;
        EXPECT_EQ(target.Pixel(10, 11), Blue) << format;
        EXPECT_EQ(target.Pixel(11, 11), White) << format;
        EXPECT_EQ(target.Pixel(12, 10), Black) << format;
    }

    // Rows of a 3-wide RGB image are 12 bytes; the second row starts after the padding.
    kglImage padded;
    padded.Set(3, 2, kglImage_RGB);
    // Three RGB pixels take 9 bytes, and the row is padded to 12.
    ASSERT_EQ(padded.RowBytes(), 12u);
    // This sets the green byte of the last pixel in the second row, which is expected at (12,11).
    padded.GetPixelPtr(2, 1)[1] = 255;
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    lorix.DrawImage(10, 10, padded, 1, 0);
    EXPECT_EQ(PixelAt(12, 11), Green);
    EXPECT_EQ(target.Pixel(10, 11), Black);

    // One frame of a strip of frames.
    kglImage strip;
    strip.Set(4, 1, kglImage_RGB);
    // A frame width of 2 splits the 4-wide strip into two frames. The final argument 1 in
    // DrawImage picks the second frame, whose first column is image column 2.
    strip.frameWidth = 2;
    strip.GetPixelPtr(2, 0)[2] = 255;
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    lorix.DrawImage(10, 10, strip, 1, 1);
    EXPECT_EQ(PixelAt(10, 10), Blue);
    // Only the 2-wide frame is drawn, so x 12 stays black.
    EXPECT_EQ(target.Pixel(12, 10), Black);

    // Alpha below 1 scales the copy's alpha bytes (written as they are with the default blending).
    lorix.DrawImage(10, 10, strip, 0.5f, 1);
    // 0.5 times an alpha of 255 is 127.5, stored as 127.
    EXPECT_EQ(PixelAt(10, 10), (kglRGBA{0, 0, 255, 127}));
}

TEST_F(ScreenTest, ImagesThatCannotBeDrawn)
{
    kglImage empty;
    EXPECT_EQ(lorix.DrawImage(10, 10, empty, 1, 0), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);

    kglImage odd;
    odd.Set(2, 2, kglImage_RGBA);
    // 16 bytes is 2 x 2 pixels of 4 bytes each.
    std::fill_n(odd.pixels, 16, uint8_t(255));
    // Format 3 is not taken: the call returns 0 with kglLX_BadEnum and leaves the target
    // untouched.
    odd.format = 3;
    EXPECT_EQ(lorix.DrawImage(10, 10, odd, 1, 0), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    EXPECT_EQ(PixelAt(10, 10), Black);
    // This restores the format the pixels were allocated for before the image goes out of scope.
    odd.format = kglImage_RGBA;
}

TEST_F(ScreenTest, BitmapsSetTheirBitsInTheCurrentColour)
{
    const uint8_t bits[2] = {0x80, 0x40};  // rows of 1 byte: bit 7 is the first column
    lorix.VertexColor3(1, 1, 0);
    glColor3f(1, 1, 0);
    // Row 0 (0x80) sets column 0 and row 1 (0x40) sets column 1. So (10,10) and (11,11) turn
    // yellow while (11,10) does not.
    EXPECT_EQ(lorix.DrawBitmap(10, 10, 2, 2, bits, 0, 0), 1);
    EXPECT_EQ(PixelAt(10, 10), (kglRGBA{255, 255, 0, 255}));
    EXPECT_EQ(target.Pixel(11, 11), (kglRGBA{255, 255, 0, 255}));
    EXPECT_EQ(target.Pixel(11, 10), Black);
}

}  // namespace
