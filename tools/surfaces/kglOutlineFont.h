// Glyph outlines of an installed font: the face a font record names is matched through
// fontconfig (a name that matches nothing related takes Liberation Sans) and its contours are
// read with FreeType in font units, as runs of lines, conics and cubics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/kglVector.h"
#include "scene/kglFontDesc.h"

// One piece of a contour: the clamped B-spline of that order over the points (2 lines through
// the points, 3 a conic run whose inner points are the off-curve points, 4 one cubic arc).
struct kglGlyphRun {
    int32_t order;
    std::vector<kglVector4> points;
};
// A closed contour: its runs end to end, the last ending where the first begins.
using kglGlyphContour = std::vector<kglGlyphRun>;

class kglOutlineFont {
public:
    kglOutlineFont();
    ~kglOutlineFont();
    kglOutlineFont(const kglOutlineFont&) = delete;
    kglOutlineFont& operator=(const kglOutlineFont&) = delete;

    // The face of the record's name, weight and slant; false when no font file opens.
    bool Open(const kglLogFont& font);
    // The em square in font units.
    uint32_t UnitsPerEm() const;
    // The first code-page word of the font's signature (0 without one) and whether the font
    // is an outline (TrueType or OpenType) font.
    uint32_t CodePageBits() const;
    bool IsOutline() const;
    // The character's contours and pen advance in font units; false when the glyph cannot be
    // loaded. A character without ink gives no contours.
    bool Glyph(char32_t character, std::vector<kglGlyphContour>& contours, double& advance) const;

private:
    struct Face;
    std::unique_ptr<Face> face;
};
