// The glyph bitmap and advances of a font record, rasterised with FreeType from the font file
// that fontconfig finds for a face name. Internal to the display library.
#pragma once

#include "KGL_Lorix/kglLX_Font.h"

// Face names use at most this many characters.
inline constexpr unsigned kglLX_FaceNameLength = 31;

// Renders the 256 Windows-1252 characters of the face, bold in a 15-pixel cell, into the
// record's bitmap and advances. A name nothing matches takes Liberation Sans. False, with the
// face name logged, when no font file can be opened.
bool kglLX_RenderGlyphAtlas(const char16_t* face, kglLX_Font& font);
