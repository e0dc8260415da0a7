// Fonts and text on software OpenGL: fonts made without a view, the selected font, measured
// strings, the glyph atlas, and text drawn into a view through the object's own primitives.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLX_Font.h"
#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"

namespace {

// Logs what the text operation sends through the table, and draws it.
class LoggingLorix : public kglLorix
{
public:
    // One record of a call made through the overridden entry points; the defaulted equality
    // compares the letter and both numbers, so a logged sequence can be checked against an
    // expected vector in one comparison.
    struct Entry {
        char op;  // 'b' begin, 't' texture coordinates, 'v' vertex, 'e' end
        double a = 0, b = 0;
        bool operator==(const Entry&) const = default;
    };

    using kglLorix::AddVertex;
    int BeginPrimitive(kglLX_Primitives kind, unsigned countHint) override
    {
        // The primitive kind goes into the first number, so the expected log holds it as a double,
        // for example {'b', kglLX_TriangleStrip}.
        log.push_back({'b', double(kind)});
        return kglLorix::BeginPrimitive(kind, countHint);
    }
    int VertexTexCoords2(float u, float v) override
    {
        log.push_back({'t', u, v});
        return kglLorix::VertexTexCoords2(u, v);
    }
    int AddVertex(const kglVector4& v) override
    {
        log.push_back({'v', v.x, v.y});
        return kglLorix::AddVertex(v);
    }
    int EndPrimitive() override
    {
        log.push_back({'e'});
        return kglLorix::EndPrimitive();
    }

    // Grows with every logged call until a test clears it; tests clear it right before the call
    // they inspect.
    std::vector<Entry> log;
};

class LorixTextTest : public ::testing::Test
{
protected:
    static constexpr unsigned Width = 64, Height = 48;

    // The fixture's font is made before any view is attached, then the projection maps one unit to
    // one window pixel with the origin at the bottom left, as in the expected vertex positions
    // below.
    void SetUp() override
    {
        ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
        font = lorix.FontCreate(u"Arial");
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(lorix.AttachView(&target), 1);
        ASSERT_EQ(lorix.SetCurrentView(&target), 1);
        lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, kglVector4(0, 0, 0, 1));
        lorix.MatrixMode(kglLX_Projection);
        lorix.SetOrtho(0, Width, 0, Height, -1, 1);
        lorix.MatrixMode(kglLX_ModelView);
        lorix.LoadIdentity();
    }
    void TearDown() override
    {
        // The font is unselected first because a selected font cannot be deleted (see
        // TheSelectedFontIsKeptUntilUnselected).
        lorix.SelectFont(nullptr);
        lorix.DeleteFont(font);
        lorix.Close();
    }

    int DrawText(const char16_t* text, unsigned length)
    {
        // Text starts at (10, 10) with its baseline along x and its up direction along y, so a
        // glyph cell of 16 units spans y 10 to 26.
        return lorix.Text(kglVector4(10, 10, 0), kglVector4(1, 0, 0, 0), kglVector4(0, 1, 0, 0), text, length);
    }

    LoggingLorix lorix;
    kglMemoryPresentTarget target{Width, Height};
    kglLX_Font* font = nullptr;
};

TEST_F(LorixTextTest, FontsNeedAnOpenEngineButNoView)
{
    // The fixture already made a font; closing and reopening gives an open engine with no view
    // attached, which the next check confirms.
    lorix.Close();
    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
    EXPECT_EQ(lorix.GetCurrentViewID(), 0u);
    kglLX_Font* viewless = lorix.FontCreate(u"Arial");
    ASSERT_NE(viewless, nullptr);
    // The font's texture handle holds a GL texture name cast to a pointer; it must name a live
    // texture even with no view.
    EXPECT_EQ(glIsTexture(GLuint(reinterpret_cast<uintptr_t>(viewless->texture))), GL_TRUE);
    EXPECT_EQ(lorix.DeleteFont(viewless), 1);
    lorix.Close();

    // With the engine closed, both font creation and selection fail and record the wrong state.
    EXPECT_EQ(lorix.FontCreate(u"Arial"), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    EXPECT_EQ(lorix.SelectFont(nullptr), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    // Reopened so that TearDown can unselect and delete the fixture's font and close the engine.
    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);  // for the fixture's own font
}

// A face that nothing matches is drawn with the face that stands in for Arial.
TEST_F(LorixTextTest, UnknownFacesFallBack)
{
    kglLX_Font* other = lorix.FontCreate(u"No Such Face Anywhere At All, Surely Not");
    ASSERT_NE(other, nullptr);
    // The fallback face gives the same advance table and atlas bitmap as the fixture's Arial, byte
    // for byte.
    EXPECT_EQ(0, std::memcmp(other->advances, font->advances, sizeof font->advances));
    EXPECT_EQ(0, std::memcmp(other->bitmap, font->bitmap, sizeof font->bitmap));
    lorix.DeleteFont(other);
}

// With no font files to be found, no font is made and the face is logged.
TEST_F(LorixTextTest, NoFontFileGivesNoFont)
{
    const char* configured = std::getenv("FONTCONFIG_FILE");
    std::string saved = configured ? configured : "";
    // A configuration naming no font directories, so fontconfig finds no font files at all.
    std::string empty = std::string(::testing::TempDir()) + "/no-fonts.conf";
    std::FILE* file = std::fopen(empty.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
    std::fclose(file);
    setenv("FONTCONFIG_FILE", empty.c_str(), 1);
    // fontconfig reads FONTCONFIG_FILE only when it loads its configuration, so it is reloaded
    // after the variable changes.
    FcInitReinitialize();

    testing::internal::CaptureStderr();
    EXPECT_EQ(lorix.FontCreate(u"Arial"), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    // The failure is logged on standard error with the requested face in quotes.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'Arial'"), std::string::npos);

    // The previous setting is put back, or the variable removed if there was none, and fontconfig
    // reloaded so the following tests find fonts again.
    if (configured)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    FcInitReinitialize();
    kglLX_Font* again = lorix.FontCreate(u"Arial");
    EXPECT_NE(again, nullptr);
    lorix.DeleteFont(again);
}

TEST_F(LorixTextTest, TheSelectedFontIsKeptUntilUnselected)
{
    // Selecting answers the font selected before, here none; it binds the font's texture with
    // nearest filtering.
    EXPECT_EQ(lorix.SelectFont(font), nullptr);
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    GLint bound = 0, filter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), GLuint(reinterpret_cast<uintptr_t>(font->texture)));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(lorix.SelectFont(font), font);

    // Deleting the selected font is refused with the wrong state, and the font still measures
    // text.
    EXPECT_EQ(lorix.DeleteFont(font), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    EXPECT_EQ(lorix.GetTextExtents(u"H", 1), 9);  // still there
    EXPECT_EQ(lorix.SelectFont(nullptr), font);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(lorix.DeleteFont(font), 1);
    // Cleared so TearDown does not delete the font a second time.
    font = nullptr;
}

TEST_F(LorixTextTest, ExtentsAddTheAdvancesOfTheDrawnCharacters)
{
    // Without a selected font nothing can be measured: the width is 0 and the wrong state is
    // recorded.
    EXPECT_EQ(lorix.GetTextExtents(u"Hab", 3), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);

    lorix.SelectFont(font);
    struct Case {
        const char16_t* text;
        unsigned length;
        int width;
    } cases[] = {
        {u"Hab", 3, 25}, {u"Hab", 0xFFFFFFFFu, 25}, {u"Hab", 2, 17}, {u"Hab", 0, 0},
        {u"\u20AC", 1, 7},   // the euro, drawn in cell 0x80
        {u"\u4E2D", 1, 8},   // no Windows-1252 byte: drawn as '?'
        {nullptr, 5, 0},
    };
    // From the cases, 'H' is 9 wide and 'a' and 'b' 8 each, so "Hab" is 25 and its first two
    // characters 17; a length of 0xFFFFFFFF gives the same 25 as the exact length, and a null
    // string or zero length gives 0 without an error.
    for (const Case& c : cases) {
        EXPECT_EQ(lorix.GetTextExtents(c.text, c.length), c.width);
        EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    }
    EXPECT_EQ(lorix.GetTextExtents(u"ab", 2), lorix.GetTextExtents(u"a", 1) + lorix.GetTextExtents(u"b", 1));
    // Each code measures what its cell shows, not the character of that number.
    EXPECT_EQ(lorix.GetTextExtents(u"\u2014", 1), font->advances[0x97]);
    // '?' is 8 wide, the same width the case for U+4E2D expects.
    EXPECT_EQ(lorix.GetTextExtents(u"?", 1), 8);
}

TEST_F(LorixTextTest, AtlasTexelsAreOpaqueWhiteOrClear)
{
    // The atlas is 256 by 256 texels read back as RGBA, four bytes each.
    std::vector<uint8_t> texels(256 * 256 * 4);
    glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(font->texture)));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    int opaque = 0, inH = 0;
    for (unsigned y = 0; y < 256; ++y)
        for (unsigned x = 0; x < 256; ++x) {
            const uint8_t* t = &texels[(size_t(y) * 256 + x) * 4];
            bool set = t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255;
            bool clear = t[0] == 0 && t[1] == 0 && t[2] == 0 && t[3] == 0;
            // Every texel is either fully set or fully clear, and it agrees with the font's own
            // bit map at the same position.
            ASSERT_TRUE(set || clear) << x << "," << y;
            EXPECT_EQ(set, font->Bit(x, y)) << x << "," << y;
            opaque += set;
            // The cell of 'H' (0x48): columns 128-143, rows 176-191 from the bottom.
            if (set && x >= 128 && x < 144 && y >= 176 && y < 192) {
                ++inH;
                EXPECT_TRUE(x >= 130 && x <= 136 && y >= 179 && y <= 187) << x << "," << y;
            }
        }
    // 39 set texels, all inside the 7 by 9 box at columns 130-136 and rows 179-187.
    EXPECT_EQ(inH, 39);
    EXPECT_GT(opaque, 2000);
}

TEST_F(LorixTextTest, TextDrawsTheGlyphThroughTheTable)
{
    lorix.SelectFont(font);
    lorix.VertexColor3(1, 1, 1);
    lorix.log.clear();
    EXPECT_EQ(DrawText(u"H", 1), 1);
    using E = LoggingLorix::Entry;
    // A single four-vertex strip per glyph: u runs from 128/256 = 0.5 to 137/256 = 0.53515625,
    // nine texels for the 9-wide 'H', and v from 176/256 = 0.6875 to 192/256 = 0.75; the vertices
    // span x 10 to 19 and y 10 to 26.
    const std::vector<E> expected = {
        {'b', kglLX_TriangleStrip},
        {'t', 0.5, 0.6875}, {'v', 10, 10}, {'t', 0.5, 0.75}, {'v', 10, 26},
        {'t', 0.53515625, 0.6875}, {'v', 19, 10}, {'t', 0.53515625, 0.75}, {'v', 19, 26},
        {'e'},
    };
    EXPECT_EQ(lorix.log, expected);

    ASSERT_EQ(lorix.SwapBuffers(), 1);
    int white = 0;
    // Atlas column 128 lands on x 10 and row 176 on y 10, so the glyph's texels at 130-136,
    // 179-187 become window pixels 12-18, 13-21; every other pixel keeps the black clear colour.
    for (unsigned y = 0; y < Height; ++y)
        for (unsigned x = 0; x < Width; ++x) {
            kglRGBA p = target.Pixel(x, y);
            if (p == kglRGBA{255, 255, 255, 255}) {
                ++white;
                EXPECT_TRUE(x >= 12 && x <= 18 && y >= 13 && y <= 21) << x << "," << y;
            } else {
                EXPECT_EQ(p, (kglRGBA{0, 0, 0, 255})) << x << "," << y;
            }
        }
    EXPECT_EQ(white, 39);
    // After drawing text, alpha testing is disabled and the blend and texture services are
    // reported off.
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), GL_FALSE);
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_Blend), 0);
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_Texture2D), 0);
}

TEST_F(LorixTextTest, EmptyStringsUnselectedFontsAndMeasuring)
{
    // Drawing without a selected font fails with the wrong state.
    EXPECT_EQ(DrawText(u"H", 1), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);

    lorix.SelectFont(font);
    lorix.log.clear();
    // A zero length still opens and closes an empty strip and counts as success.
    EXPECT_EQ(DrawText(u"H", 0), 1);
    EXPECT_EQ(lorix.log, (std::vector<LoggingLorix::Entry>{{'b', kglLX_TriangleStrip}, {'e'}}));
    lorix.log.clear();
    // A null string succeeds without sending anything through the table.
    EXPECT_EQ(DrawText(nullptr, 3), 1);
    EXPECT_TRUE(lorix.log.empty());

    // In bounding-box mode the text reaches none of the logged entry points and adds nothing to
    // the box.
    lorix.EnterBBoxMode();
    EXPECT_EQ(DrawText(u"Hab", 3), 1);
    EXPECT_TRUE(lorix.ExitBBoxMode().IsEmpty());
    EXPECT_TRUE(lorix.log.empty());
}

}  // namespace
