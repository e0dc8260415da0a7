// Text of the display object: fonts with their glyph textures, the selected font, measuring
// and drawing strings. Strings are drawn through the object's own primitive operations, so
// they are picked, fed back and recorded like any other geometry.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "KGL_Lorix/kglLX_GlyphAtlas.h"
#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "core/kglString.h"
#include "kits/img/kglImage.h"

namespace {

// Passed as the length, this value means the string runs up to its null terminator instead of a
// counted number of UTF-16 units.
constexpr unsigned ToTerminator = 0xFFFFFFFFu;

// Measuring and drawing both work on these bytes, so each byte selects one of 256 glyphs in the
// atlas and one entry of the advances table.
std::string AnsiBytes(const char16_t* text, unsigned length)
{
    std::u16string_view wide = length == ToTerminator ? std::u16string_view(text) : std::u16string_view(text, length);
    return kglUtf16ToAnsi(wide);
}

// The atlas as texels: set bits opaque white, the rest transparent black.
bool AtlasImage(const kglLX_Font& font, kglImage& image)
{
    if (!image.Set(kglLX_Font::Size, kglLX_Font::Size, kglImage_RGBA))
        return false;
    for (unsigned row = 0; row < kglLX_Font::Size; ++row)
        for (unsigned x = 0; x < kglLX_Font::Size; ++x)
            if (font.Bit(x, row))
                std::fill_n(image.GetPixelPtr(int32_t(x), int32_t(row)), 4, uint8_t(255));
    return true;
}

// The direction at the given length; a zero direction stays zero rather than turning into NaN.
kglVector4 Scaled(const kglVector4& v, double length)
{
    // Only x, y and z count toward the length, and w is scaled along with them; for example (3, 4,
    // 0) at length 1 becomes (0.6, 0.8, 0).
    double norm = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return v * (norm > 0 ? length / norm : 0);
}

}  // namespace

kglLX_Font* kglLorix::FontCreate(const char16_t* face)
{
    if (!CheckEngine())
        return nullptr;
    // The unique_ptr frees the font on every early return; only a font whose texture was made
    // passes to the caller, through release.
    std::unique_ptr<kglLX_Font> font(new (std::nothrow) kglLX_Font);
    kglImage image;
    if (!font) {
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    // A face the atlas renderer cannot use is reported as a bad argument, not as a memory failure.
    if (!kglLX_RenderGlyphAtlas(face, *font)) {
        Error(kglLX_BadArgument);
        return nullptr;
    }
    if (!AtlasImage(*font, image)) {
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    // Without a current view the texture is made in the master context, which every view shares.
    lib.RestoreContext();
    // A maximum size of 0 lets the texture grow to the largest size the context allows, and flags
    // 0 tries the fast resize first; on failure MakeTexture has already recorded the error.
    font->texture = MakeTexture(image, 0, 0);
    return font->texture ? font.release() : nullptr;
}

kglLX_Font* kglLorix::SelectFont(kglLX_Font* font)
{
    if (!CheckEngine())
        return nullptr;
    // The previous font is returned so the caller can restore it later.
    kglLX_Font* previous = lib.selectedFont;
    // Binding happens only with a current view; without one just the selection is stored. Nearest
    // filtering keeps the glyph texels sharp instead of blurring them.
    if (lib.current) {
        SetTexture(nullptr);
        if (font) {
            SetTexture(font->texture);
            SetTextureFiltering(kglLX_TexNearest, kglLX_TexNearest);
        }
    }
    lib.selectedFont = font;
    Error(kglLX_OK);
    return previous;
}

int kglLorix::DeleteFont(kglLX_Font* font)
{
    if (!CheckEngine())
        return 0;
    if (!font)
        return Error(kglLX_BadArgument);
    // The selected font cannot be deleted; the caller selects another one, or null, first.
    if (font == lib.selectedFont)
        return Error(kglLX_WrongState);
    lib.RestoreContext();
    // The texture handle carries the OpenGL texture name in its pointer bits.
    GLuint name = GLuint(reinterpret_cast<uintptr_t>(font->texture));
    glDeleteTextures(1, &name);
    delete font;
    return Error(kglLX_OK);
}

int kglLorix::GetTextExtents(const char16_t* text, unsigned length)
{
    if (!lib.selectedFont) {
        Error(kglLX_WrongState);
        return 0;
    }
    Error(kglLX_OK);
    if (!text)
        return 0;
    int width = 0;
    // The width is the sum of the per-byte advances: two bytes with advances 7 and 9 measure 16.
    for (unsigned char c : AnsiBytes(text, length))
        width += lib.selectedFont->advances[c];
    return width;
}

int kglLorix::Text(const kglVector4& position, const kglVector4& xDirection, const kglVector4& yDirection,
                   const char16_t* text, unsigned length)
{
    // In bounding-box mode nothing is drawn and the call counts as a success.
    if (lib.bboxMode)
        return 1;
    if (engine != kglLX_EngineOpenGL && engine != kglLX_EngineDirect3D)
        return Error(kglLX_WrongEngine);
    if (!lib.current || !lib.selectedFont)
        return Error(kglLX_WrongState);
    if (!text)
        return Error(kglLX_OK);
    const kglLX_Font& font = *lib.selectedFont;
    std::string bytes = AnsiBytes(text, length);

    PushAndEnableService(kglLX_Blend, 1);
    PushAndEnableService(kglLX_Texture2D, 1);
    // Only the OpenGL engine gets the alpha test, which discards fragments with alpha below 0.5,
    // so the transparent parts of each glyph cell write neither colour nor depth.
    bool alphaTest = engine == kglLX_EngineOpenGL;
    if (alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 0.5f);
    }

    // The atlas is a 16 by 16 grid of cells, byte c in column c % 16 and row c / 16 counted from
    // the top. For c = 65: u = 0.0625, vTop = 0.75, vBottom = 0.6875. uRight adds the advance w as
    // w / 256 of the texture width.
    const double cell = 1.0 / 16;
    // xDirection is normalised, so one unit is one advance unit; yDirection gets length Cell, the
    // height of each glyph quad.
    kglVector4 x = Scaled(xDirection, 1), y = Scaled(yDirection, kglLX_Font::Cell);
    kglVector4 p(position.x, position.y, position.z, 1);
    // One strip carries the whole string, four vertices per byte. The joins between glyphs give
    // zero-area triangles, because each glyph starts at the last two positions of the one before.
    BeginPrimitive(kglLX_TriangleStrip, unsigned(bytes.size() * 4));
    for (unsigned char c : bytes) {
        double w = font.advances[c];
        double u = (c % 16) * cell, vTop = 1 - (c / 16) * cell, vBottom = vTop - cell, uRight = u + w / 256;
        kglVector4 a = x * w;
        VertexTexCoords2(float(u), float(vBottom));
        AddVertex(p);
        VertexTexCoords2(float(u), float(vTop));
        AddVertex(p + y);
        VertexTexCoords2(float(uRight), float(vBottom));
        AddVertex(p + a);
        VertexTexCoords2(float(uRight), float(vTop));
        AddVertex(p + a + y);
        // The pen moves by the advance of this glyph along the x direction.
        p = p + a;
    }
    EndPrimitive();

    PopService(kglLX_Blend);
    PopService(kglLX_Texture2D);
    if (alphaTest)
        glDisable(GL_ALPHA_TEST);
    return Error(kglLX_OK);
}
