// Immediate primitives drawn at once: kinds, colours and bordered points.
#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

// Each test here starts from the LorixTest setup, with an orthographic projection spanning
// 0..Width by 0..Height and square points turned on.
class LorixPrimitiveTest : public LorixTest
{
protected:
    void SetUp() override
    {
        LorixTest::SetUp();
        // The ortho projection is set in projection mode. The mode then goes back to model-view,
        // so transforms made later in a test apply to the model-view.
        lorix.MatrixMode(kglLX_Projection);
        lorix.SetOrtho(0, Width, 0, Height, -1, 1);
        lorix.MatrixMode(kglLX_ModelView);
        lorix.EnableService(kglLX_SquarePoints, 1);  // whole pixels at the edges
    }
};

TEST_F(LorixPrimitiveTest, BorderedPointsHaveRimsAndTheirOwnCentres)
{
    lorix.SetPointSize(5);  // 5.5 wide centres in 7.5 wide rims
    lorix.BorderColor(0, 0, 1, 1);
    // This sets OpenGL's own current colour, which is separate from the per-vertex colours given
    // to lorix below.
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    // The second argument is the number of vertices that follow before EndPrimitive, which returns
    // 1 when the primitive is drawn.
    lorix.BeginPrimitive(kglLX_BorderPoints, 2);
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    lorix.VertexColor3(1, 0, 0);
    lorix.AddVertex2(16.5f, 24.5f);
    lorix.VertexColor3(0, 1, 0);
    lorix.AddVertex2(48.5f, 24.5f);
    EXPECT_EQ(lorix.EndPrimitive(), 1);

    GLfloat colour[4];
    // Reading GL_CURRENT_COLOR after EndPrimitive shows that neither the vertex colours nor the
    // border colour changed OpenGL's current colour.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.5f);
    EXPECT_EQ(colour[1], 0.5f);

    EXPECT_EQ(PixelAt(16, 24), (kglRGBA{255, 0, 0, 255}));
    EXPECT_EQ(target.Pixel(48, 24), (kglRGBA{0, 255, 0, 255}));
    // The pixel 3 right of the centre is inside the rim (half-width 3.75) but outside the centre
    // (half-width 2.75), so it shows the blue border.
    EXPECT_EQ(target.Pixel(16 + 3, 24), (kglRGBA{0, 0, 255, 255}));
    EXPECT_EQ(target.Pixel(48, 24 - 3), (kglRGBA{0, 0, 255, 255}));
    // At offset 5 the pixel is beyond even the 3.75 half-width of the rim, so the background
    // shows.
    EXPECT_EQ(target.Pixel(16 + 5, 24), (kglRGBA{0, 0, 0, 255}));
}

// Plain points get a rim only while the bordered-points service is on.
TEST_F(LorixPrimitiveTest, PointsTakeARimFromTheService)
{
    lorix.SetPointSize(3);
    lorix.BorderColor(1, 1, 1, 1);
    // Each pass clears first, so the rim tested in the bordered pass cannot be left over from the
    // other pass.
    for (int bordered : {0, 1}) {
        lorix.EnableService(kglLX_BorderedPoints, bordered);
        lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
        lorix.BeginPrimitive(kglLX_Points, 1);
        lorix.VertexColor3(1, 0, 0);
        lorix.AddVertex2(32.5f, 24.5f);
        lorix.EndPrimitive();
        EXPECT_EQ(PixelAt(32, 24), (kglRGBA{255, 0, 0, 255}));
        // Pixel 34 is outside a 3-wide point centred at 32.5, which covers 31 to 33. It takes the
        // white rim colour only when the service is on.
        EXPECT_EQ(target.Pixel(34, 24), bordered ? (kglRGBA{255, 255, 255, 255}) : (kglRGBA{0, 0, 0, 255}));
    }
}

TEST_F(LorixPrimitiveTest, KindsAndCurrentColour)
{
    // An out-of-range kind is refused: the call returns 0 and records kglLX_BadEnum.
    EXPECT_EQ(lorix.BeginPrimitive(kglLX_Primitives(9), 0), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);

    lorix.VertexColor4(0.25f, 0.5f, 1, 1);
    EXPECT_EQ(lorix.GetCurrentColor(), kglVector4(0.25, 0.5, 1, 1));
    // The fan carries no per-vertex colours, so it is filled with the current colour set just
    // above.
    lorix.BeginPrimitive(kglLX_TriangleFan, 4);
    // The 2-, 3- and 4-component AddVertex overloads all feed one fan, which covers the whole
    // Width by Height rectangle.
    lorix.AddVertex(kglVector3(0, 0, 0));
    lorix.AddVertex(kglVector4(Width, 0, 0, 1));
    lorix.AddVertex(kglVector4(Width, Height, 0, 1));
    lorix.AddVertex(kglVector2(0, Height));
    lorix.EndPrimitive();
    // 0.25 and 0.5 of 255 are 63.75 and 127.5, so 64 and 128 are allowed a tolerance of 1.
    EXPECT_TRUE(ColourNear(PixelAt(10, 40), {64, 128, 255, 255}, 1));
    // A null vertex pointer returns 0 and sets kglLX_BadArgument.
    EXPECT_EQ(lorix.AddVertex3v(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
}

}  // namespace
