// The glyph atlas of the display object's fonts. Each character is rendered in one bit a pixel
// with hinting for monochrome output, so the atlas is the same on every machine: byte c with
// its pen at column 16 (c mod 16) + 1 of its cell row and its baseline 1 + A pixels below the
// cell's top, A being the share of the Windows ascent in the 15-pixel cell. Ink beyond the
// cell is cut so that no glyph reaches its neighbours.
#include "KGL_Lorix/kglLX_GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <string>
#include <vector>

#include "core/kglDebug.h"
#include "core/kglString.h"
#include "KGL_Lorix/kglLX_FontFile.h"

namespace {

constexpr unsigned CellHeight = 15;
constexpr int kBold = 700;

// Pixels of the baseline below the cell's top ink row: the Windows ascent's share of the cell.
int Ascent(FT_Face face)
{
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double ascent = face->ascender, descent = -face->descender;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    return ascent + descent > 0 ? int(std::lround(CellHeight * ascent / (ascent + descent))) : int(CellHeight);
}

void SetBit(kglLX_Font& font, unsigned x, unsigned yFromTop)
{
    unsigned row = kglLX_Font::Size - 1 - yFromTop;
    font.bitmap[row * (kglLX_Font::Size / 8) + x / 8] |= uint8_t(0x80u >> (x % 8));
}

// Copies a rendered glyph into the cell of code c, cut at the cell's edges.
void PlaceGlyph(const FT_GlyphSlot slot, unsigned c, int ascent, kglLX_Font& font)
{
    const int cell = int(kglLX_Font::Cell);
    int left = cell * int(c % 16), top = cell * int(c / 16);
    int x0 = left + 1 + slot->bitmap_left, y0 = top + 1 + ascent - slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (int j = 0; j < int(bitmap.rows); ++j) {
        const unsigned char* line = bitmap.buffer + j * bitmap.pitch;
        for (int i = 0; i < int(bitmap.width); ++i) {
            int x = x0 + i, y = y0 + j;
            if ((line[i / 8] & (0x80 >> (i % 8))) && x >= left && x < left + cell && y >= top && y < top + cell)
                SetBit(font, unsigned(x), unsigned(y));
        }
    }
}

bool RenderFace(const std::string& file, int index, kglLX_Font& font)
{
    FT_Library library;
    if (FT_Init_FreeType(&library))
        return false;
    FT_Face face;
    if (FT_New_Face(library, file.c_str(), index, &face)) {
        FT_Done_FreeType(library);
        return false;
    }
    // A cell height as a positive logical-font height asks for: ascent plus descent.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, FT_Long(CellHeight) * 64, 0, 0};
    bool sized = FT_Request_Size(face, &request) == 0;
    int ascent = Ascent(face);

    std::string codes(256, '\0');
    for (unsigned c = 0; c < 256; ++c)
        codes[c] = char(c);
    std::u16string characters = kglAnsiToUtf16(codes);
    for (unsigned c = 0; sized && c < 256; ++c) {
        FT_UInt glyph = FT_Get_Char_Index(face, characters[c]);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO))
            continue;
        font.advances[c] = int32_t((face->glyph->advance.x + 32) >> 6);
        PlaceGlyph(face->glyph, c, ascent, font);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return sized;
}

}  // namespace

bool kglLX_RenderGlyphAtlas(const char16_t* face, kglLX_Font& font)
{
    std::u16string name;
    for (unsigned i = 0; face && face[i] && i < kglLX_FaceNameLength; ++i)
        name += face[i];
    std::string family = kglUtf16ToUtf8(name);
    int index = 0;
    std::string file = kglLX_FontFile(family, kBold, false, index);
    if (file.empty() || !RenderFace(file, index, font)) {
        kglDebugPrintf("[kglLorix::FontCreate] cannot open a font for '%s'\n", family.c_str());
        return false;
    }
    return true;
}
