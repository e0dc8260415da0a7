// Textures on software OpenGL: sizes and formats of made textures, what they show, the
// texture modes, sphere mapping and the zebra stripes.
#include <array>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"
#include "kits/img/kglImage.h"

namespace {

using LorixTextureTest = LorixTest;

// Each pixel's first byte is its column, the second its row and the third a constant, so
// neighbouring texels differ; both first bytes wrap past 255, so column 300 stores 44.
kglImage Filled(int32_t width, int32_t height, int32_t format)
{
    kglImage image;
    image.Set(width, height, format);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            uint8_t* p = image.GetPixelPtr(column, row);
            p[0] = uint8_t(column);
            p[1] = uint8_t(row);
            p[2] = 77;
        }
    return image;
}

// Binds the texture, so the GL binding is left changed after the call.
std::array<GLint, 2> LevelZeroSize(kglLX_Texture texture)
{
    std::array<GLint, 2> size{};
    glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(texture)));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size[1]);
    return size;
}

std::array<double, 16> TextureMatrix()
{
    std::array<double, 16> m{};
    glGetDoublev(GL_TEXTURE_MATRIX, m.data());
    return m;
}

std::array<double, 16> Diagonal(double x, double y)
{
    return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

GLint Bound()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

std::array<GLfloat, 4> Material(GLenum face, GLenum which)
{
    std::array<GLfloat, 4> v{};
    glGetMaterialfv(face, which, v.data());
    return v;
}

// A 300 by 200 image rounds up to 512 by 256, the next powers of two; a limit of 256 caps the
// width at 256, a limit of 0 or 1 << 30 leaves 512, and neither the flags nor BGR or RGBA order
// change the size.
TEST_F(LorixTextureTest, SizesArePowersOfTwoWithinTheLimit)
{
    struct Case {
        int32_t format;
        unsigned maxSize, flags;
        GLint width, height;
    } cases[] = {
        {kglImage_RGB, 0, 0, 512, 256},   {kglImage_RGB, 0, 1, 512, 256},   {kglImage_RGB, 256, 0, 256, 256},
        {kglImage_RGB, 256, 1, 256, 256}, {kglImage_BGR, 0, 0, 512, 256},   {kglImage_BGR, 256, 1, 256, 256},
        {kglImage_RGBA, 0, 1, 512, 256},  {kglImage_RGB, 1u << 30, 0, 512, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " max " << c.maxSize << " flags " << c.flags);
        kglImage image = Filled(300, 200, c.format);
        kglLX_Texture texture = lorix.CreateTexture(image, c.maxSize, c.flags);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
        EXPECT_EQ(LevelZeroSize(texture), (std::array<GLint, 2>{c.width, c.height}));
        EXPECT_EQ(lorix.DeleteTexture(texture), 1);
    }
}

TEST_F(LorixTextureTest, BadImagesGiveNoTexture)
{
    kglImage image = Filled(4, 4, kglImage_RGB);
    // An image format value the texture code does not accept is rejected with a bad enum.
    image.format = 5;
    EXPECT_EQ(lorix.CreateTexture(image, 0, 0), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);

    kglImage empty;
    // An image that was never set has no pixels and is rejected as a bad argument.
    EXPECT_EQ(lorix.CreateTexture(empty, 0, 0), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);

    // A display object that was never opened cannot make textures.
    kglLorix closed;
    EXPECT_EQ(closed.CreateTexture(Filled(4, 4, kglImage_RGB), 0, 0), nullptr);
    EXPECT_EQ(closed.GetLastError(), kglLX_WrongState);
}

TEST_F(LorixTextureTest, FourTexelsShowInFourQuadrants)
{
    kglImage image;
    image.Set(2, 2, kglImage_RGB);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        std::copy_n(colours[i], 3, image.GetPixelPtr(i % 2, i / 2));  // rows from the bottom
    kglLX_Texture texture = lorix.CreateTexture(image, 0, 0);
    ASSERT_NE(texture, nullptr);

    UsePixelSpace();
    lorix.SetTexture(texture);
    // Nearest filtering keeps each quadrant one flat colour; linear filtering would mix neighbours
    // across the middle.
    lorix.SetTextureFiltering(kglLX_TexNearest, kglLX_TexNearest);
    lorix.EnableService(kglLX_Texture2D, 1);
    lorix.VertexColor3(1, 1, 1);
    lorix.BeginPrimitive(kglLX_TriangleStrip, 4);
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // A strip over the whole view with texture coordinates 0 to 1, so each texel covers a 32 by 24
    // pixel quadrant.
    for (auto [u, v] : corners) {
        lorix.VertexTexCoords2(u, v);
        lorix.AddVertex2(u * Width, v * Height);
    }
    lorix.EndPrimitive();

    // PixelAt presents the frame once; the other three reads inspect the same presented frame
    // without presenting again.
    EXPECT_EQ(PixelAt(16, 12), (kglRGBA{255, 0, 0, 255}));
    EXPECT_EQ(target.Pixel(48, 12), (kglRGBA{0, 255, 0, 255}));
    EXPECT_EQ(target.Pixel(16, 36), (kglRGBA{0, 0, 255, 255}));
    EXPECT_EQ(target.Pixel(48, 36), (kglRGBA{255, 255, 255, 255}));
    lorix.DeleteTexture(texture);
}

TEST_F(LorixTextureTest, ModesOfTheBoundTexture)
{
    kglLX_Texture texture = lorix.CreateTexture(Filled(4, 4, kglImage_RGBA), 0, 0);
    lorix.SetTexture(texture);
    GLint value = 0;

    EXPECT_EQ(lorix.SetTextureAddressMode(kglLX_TexClamp, kglLX_TexClamp), 1);
    // The second mode is invalid, yet the first is already applied: S becomes REPEAT while T keeps
    // the CLAMP set just before.
    EXPECT_EQ(lorix.SetTextureAddressMode(kglLX_TexRepeat, kglLX_TexAddr(2)), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP);

    EXPECT_EQ(lorix.SetTextureFiltering(kglLX_TexLinear, kglLX_TexNearest), 1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    // An invalid filter value is rejected with a bad enum.
    EXPECT_EQ(lorix.SetTextureFiltering(kglLX_TexFilter(3), kglLX_TexNearest), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);

    kglVector4 colour(0.25, 0.5, 0.75, 1);
    EXPECT_EQ(lorix.SetTextureBlend(&colour), 1);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_BLEND);
    std::array<GLfloat, 4> env{};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env.data());
    EXPECT_EQ(env, (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1}));
    // A null colour switches the environment back to modulation.
    lorix.SetTextureBlend(nullptr);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);

    // 1 asks for the nicest perspective correction and 0 for no preference.
    EXPECT_EQ(lorix.SetTexturePerspective(1), 1);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    lorix.SetTexturePerspective(0);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_DONT_CARE);
    lorix.DeleteTexture(texture);
}

TEST_F(LorixTextureTest, BindingSetsTheWhiteMaterialUnbindingKeepsIt)
{
    kglLX_Texture texture = lorix.CreateTexture(Filled(4, 4, kglImage_RGB), 0, 0);
    const std::array<GLfloat, 4> white{1, 1, 1, 1};
    // Binding a texture sets white specular and emission with shininess 128 on both faces.
    EXPECT_EQ(lorix.SetTexture(texture), 1);
    EXPECT_EQ(Bound(), GLint(reinterpret_cast<uintptr_t>(texture)));
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        EXPECT_EQ(Material(face, GL_SPECULAR), white);
        EXPECT_EQ(Material(face, GL_EMISSION), white);
        EXPECT_EQ(Material(face, GL_SHININESS)[0], 128);
    }

    kglLX_Material material;
    material.emission = kglVector4(0.5, 0, 0, 1);
    material.specular = 0.25;
    lorix.SetMaterial(material);
    // Set through GL directly to see that unbinding resets the environment mode to MODULATE.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    EXPECT_EQ(lorix.SetTexture(nullptr), 1);
    EXPECT_EQ(Bound(), 0);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    // Unbinding leaves the material from SetMaterial in place; its scalar specular of 0.25 fills
    // all four components.
    EXPECT_EQ(Material(GL_BACK, GL_EMISSION), (std::array<GLfloat, 4>{0.5f, 0, 0, 1}));
    EXPECT_EQ(Material(GL_FRONT, GL_SPECULAR), (std::array<GLfloat, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
    lorix.DeleteTexture(texture);
}

TEST_F(LorixTextureTest, SphereMappingOnAndOff)
{
    auto check = [](bool on) {
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), on ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), on ? GL_TRUE : GL_FALSE);
        GLint mode = 0;
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(mode, GL_SPHERE_MAP);
        glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(mode, GL_SPHERE_MAP);
    };
    auto scaleTextureMatrix = [] {
        glMatrixMode(GL_TEXTURE);
        glScalef(3, 3, 1);
        glMatrixMode(GL_MODELVIEW);
    };

    // Sphere mapping turns on generation of S and T in sphere-map mode; turning it off disables
    // generation but keeps that mode.
    EXPECT_EQ(lorix.SetTextureEnvironmentMode(kglLX_EnvSphere, nullptr, nullptr, nullptr, 7, nullptr), 1);
    check(true);
    scaleTextureMatrix();
    EXPECT_EQ(lorix.SetTextureEnvironmentMode(kglLX_EnvOff, nullptr, nullptr, nullptr, 0, nullptr), 1);
    check(false);
    // Turning the mode off resets the texture matrix to identity even though it was scaled by 3 in
    // between.
    EXPECT_EQ(TextureMatrix(), Diagonal(1, 1));

    EXPECT_EQ(lorix.EnableCameraEnvironmentMode(1), 1);
    check(true);
    scaleTextureMatrix();
    // Left in projection mode on purpose: turning the camera mode off leaves GL in model-view
    // mode.
    lorix.MatrixMode(kglLX_Projection);
    EXPECT_EQ(lorix.EnableCameraEnvironmentMode(0), 1);
    check(false);
    EXPECT_EQ(TextureMatrix(), Diagonal(1, 1));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

std::vector<uint8_t> TexelsOfBound()
{
    // Reads level 0 of whatever texture is bound, assuming it is 256 by 256 RGBA.
    std::vector<uint8_t> texels(256 * 256 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

std::array<uint8_t, 4> Texel(const std::vector<uint8_t>& texels, unsigned x, unsigned y)
{
    const uint8_t* p = &texels[(size_t(y) * 256 + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

constexpr std::array<uint8_t, 4> Light{192, 192, 255, 255}, Dark{0, 0, 0, 255};

TEST_F(LorixTextureTest, ZebraStripesAreMadeOnceAndRepeatTenTimes)
{
    EXPECT_EQ(lorix.SetCameraZebraMode(kglLX_ZebraColumns), 1);
    // The GL name of the column stripe texture, compared below with later bindings.
    GLint columns = Bound();
    EXPECT_NE(columns, 0);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), GL_TRUE);
    std::vector<uint8_t> texels = TexelsOfBound();
    // Columns: the left half up to column 127 is light and from column 128 dark, in every row.
    for (unsigned y : {0u, 100u, 255u}) {
        EXPECT_EQ(Texel(texels, 127, y), Light);
        EXPECT_EQ(Texel(texels, 128, y), Dark);
    }
    // A texel changed behind the library's back stays: the second call uploads nothing.
    const uint8_t marker[4] = {1, 2, 3, 4};
    // Changes one texel directly in GL; if the second call uploaded the stripes again, this marker
    // would be overwritten.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, marker);
    EXPECT_EQ(lorix.SetCameraZebraMode(kglLX_ZebraColumns), 1);
    EXPECT_EQ(Bound(), columns);
    EXPECT_EQ(Texel(TexelsOfBound(), 5, 5), (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(TextureMatrix(), Diagonal(100, 100));

    // Off disables texturing and texture generation, unbinds the texture and resets the texture
    // matrix.
    EXPECT_EQ(lorix.SetCameraZebraMode(kglLX_ZebraOff), 1);
    EXPECT_EQ(TextureMatrix(), Diagonal(1, 1));
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), GL_FALSE);
    EXPECT_EQ(Bound(), 0);

    EXPECT_EQ(lorix.SetCameraZebraMode(kglLX_ZebraRows), 1);
    // The row stripes get a texture name of their own.
    EXPECT_NE(Bound(), columns);
    EXPECT_EQ(TextureMatrix(), Diagonal(10, 10));
    texels = TexelsOfBound();
    // Rows: the lower half up to row 127 is light and from row 128 dark, in every column.
    for (unsigned x : {0u, 128u, 255u}) {
        EXPECT_EQ(Texel(texels, x, 127), Light);
        EXPECT_EQ(Texel(texels, x, 128), Dark);
    }
    // Stripes also set shininess 100 and a white back emission.
    EXPECT_EQ(Material(GL_FRONT, GL_SHININESS)[0], 100);
    EXPECT_EQ(Material(GL_BACK, GL_EMISSION), (std::array<GLfloat, 4>{1, 1, 1, 1}));
}

// The stripes' names die with the display: after reopening they are made again.
TEST_F(LorixTextureTest, ZebraStripesComeBackAfterReopening)
{
    lorix.SetCameraZebraMode(kglLX_ZebraRows);
    // Closing ends the context and the stripe textures with it, while the object may still hold
    // their names.
    lorix.Close();
    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
    ASSERT_EQ(lorix.AttachView(&target), 1);
    ASSERT_EQ(lorix.SetCurrentView(&target), 1);
    lorix.SetCameraZebraMode(kglLX_ZebraRows);
    // The bound name must be a live texture in the new context, with the rows pattern light at the
    // bottom and dark at the top.
    ASSERT_EQ(glIsTexture(GLuint(Bound())), GL_TRUE);
    std::vector<uint8_t> texels = TexelsOfBound();
    EXPECT_EQ(Texel(texels, 0, 0), Light);
    EXPECT_EQ(Texel(texels, 0, 255), Dark);
}

}  // namespace
