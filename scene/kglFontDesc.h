// The document's text font, used by the dimension leaves and the text tools, and the logical
// font the user interface creates from it.
#pragma once

#include <cstdint>

// Field for field and byte for byte the Win32 LOGFONTW, so that the user interface hands it to
// CreateFontIndirectW as it is.
struct kglLogFont
{
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[32];
};

// The face name fits 31 characters and its terminator.
struct kglFontDesc
{
    enum : uint32_t { BOLD = 0x1, ITALIC = 0x2, UNDERLINE = 0x4, STRIKE_OUT = 0x8 };
    int32_t height = -200;
    uint32_t flags = 0;
    char16_t face[32] = u"Arial";

    // Every field zero but the height, the weight (bold 700, else 400), the three style bytes
    // and the face name with its terminator.
    void ToLogFont(kglLogFont& font) const;
};
