// The logical font of the document's text font.
#include "scene/kglFontDesc.h"

#include <algorithm>
#include <cstring>

void kglFontDesc::ToLogFont(kglLogFont& font) const
{
    std::memset(&font, 0, sizeof font);
    font.lfHeight = height;
    font.lfWeight = (flags & BOLD) ? 700 : 400;
    font.lfItalic = (flags & ITALIC) ? 1 : 0;
    font.lfUnderline = (flags & UNDERLINE) ? 1 : 0;
    font.lfStrikeOut = (flags & STRIKE_OUT) ? 1 : 0;
    // A name that fills the array without a terminator still ends in one.
    const char16_t* end = std::find(face, face + 31, u'\0');
    std::copy(face, end, font.lfFaceName);
}
