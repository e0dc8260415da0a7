// Glyph contours from FreeType. Outlines are read unscaled, so their points are the font's own
// integers; a TrueType conic run keeps its off-curve points as control points, which with even
// knots puts the implied on-curve points exactly where the font means them.
#include "tools/surfaces/kglOutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <string>

#include "KGL_Lorix/kglLX_FontFile.h"
#include "core/kglString.h"

namespace {

enum class PointKind { On, Conic, Cubic };

PointKind KindOf(char tag)
{
    switch (FT_CURVE_TAG(tag)) {
        case FT_CURVE_TAG_ON: return PointKind::On;
        case FT_CURVE_TAG_CUBIC: return PointKind::Cubic;
        default: return PointKind::Conic;
    }
}

struct OutlinePoint {
    kglVector4 p;
    PointKind kind;
};

// The contour's points from an on-curve point round to that point again; a contour without
// one starts and ends at the middle of its last and first points.
std::vector<OutlinePoint> ClosedWalk(const FT_Outline& outline, int first, int last)
{
    auto at = [&outline](int i) {
        return OutlinePoint{{double(outline.points[i].x), double(outline.points[i].y), 0, 1}, KindOf(outline.tags[i])};
    };
    std::vector<OutlinePoint> walk;
    int start = first;
    while (start <= last && KindOf(outline.tags[start]) != PointKind::On)
        start++;
    if (start > last) {
        const kglVector4 a = at(last).p, b = at(first).p;
        const OutlinePoint middle{{(a.x + b.x) / 2, (a.y + b.y) / 2, 0, 1}, PointKind::On};
        walk.push_back(middle);
        for (int i = first; i <= last; i++)
            walk.push_back(at(i));
        walk.push_back(middle);
        return walk;
    }
    for (int i = start; i <= last; i++)
        walk.push_back(at(i));
    for (int i = first; i <= start; i++)
        walk.push_back(at(i));
    return walk;
}

// Lines in a row share one run; each conic run and each cubic arc is a run of its own. A
// cubic arc cut short by the contour's end is dropped.
kglGlyphContour Runs(const std::vector<OutlinePoint>& walk)
{
    kglGlyphContour runs;
    kglVector4 current = walk[0].p;
    size_t i = 1;
    while (i < walk.size()) {
        const OutlinePoint& next = walk[i];
        if (next.kind == PointKind::On) {
            if (next.p.x != current.x || next.p.y != current.y) {
                if (runs.empty() || runs.back().order != 2)
                    runs.push_back({2, {current}});
                runs.back().points.push_back(next.p);
            }
            current = next.p;
            i++;
        } else if (next.kind == PointKind::Conic) {
            kglGlyphRun run{3, {current}};
            while (walk[i].kind == PointKind::Conic)
                run.points.push_back(walk[i++].p);
            current = walk[i++].p;
            run.points.push_back(current);
            runs.push_back(std::move(run));
        } else {
            if (i + 2 >= walk.size() || walk[i + 1].kind != PointKind::Cubic)
                break;
            runs.push_back({4, {current, walk[i].p, walk[i + 1].p, walk[i + 2].p}});
            current = walk[i + 2].p;
            i += 3;
        }
    }
    return runs;
}

}  // namespace

struct kglOutlineFont::Face {
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

kglOutlineFont::kglOutlineFont() = default;
kglOutlineFont::~kglOutlineFont() = default;

bool kglOutlineFont::Open(const kglLogFont& font)
{
    std::u16string name;
    for (char16_t c : font.lfFaceName) {
        if (!c)
            break;
        name += c;
    }
    int index = 0;
    const std::string file = kglLX_FontFile(kglUtf16ToUtf8(name), font.lfWeight, font.lfItalic != 0, index);
    auto opened = std::make_unique<Face>();
    if (file.empty() || FT_Init_FreeType(&opened->library) ||
        FT_New_Face(opened->library, file.c_str(), index, &opened->face) || opened->face->units_per_EM == 0)
        return false;
    face = std::move(opened);
    return true;
}

uint32_t kglOutlineFont::UnitsPerEm() const
{
    return face ? face->face->units_per_EM : 0;
}

uint32_t kglOutlineFont::CodePageBits() const
{
    auto* os2 = face ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2)) : nullptr;
    return os2 && os2->version >= 1 ? uint32_t(os2->ulCodePageRange1) : 0;
}

bool kglOutlineFont::IsOutline() const
{
    return face && FT_IS_SFNT(face->face) && FT_IS_SCALABLE(face->face);
}

bool kglOutlineFont::Glyph(char32_t character, std::vector<kglGlyphContour>& contours, double& advance) const
{
    contours.clear();
    if (!face || FT_Load_Char(face->face, character, FT_LOAD_NO_SCALE) ||
        face->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const FT_Outline& outline = face->face->glyph->outline;
    advance = double(face->face->glyph->metrics.horiAdvance);
    int first = 0;
    for (int c = 0; c < outline.n_contours; c++) {
        const int last = outline.contours[c];
        if (last < first || last >= outline.n_points)
            return false;
        kglGlyphContour runs = Runs(ClosedWalk(outline, first, last));
        if (!runs.empty())
            contours.push_back(std::move(runs));
        first = last + 1;
    }
    return true;
}
