// The document's text font, used by the dimension leaves and the text tools.
#pragma once

#include <cstdint>

// The face name fits 31 characters and its terminator.
struct kglFontDesc
{
    enum : uint32_t { BOLD = 0x1, ITALIC = 0x2, UNDERLINE = 0x4, STRIKE_OUT = 0x8 };
    int32_t height = -200;
    uint32_t flags = 0;
    char16_t face[32] = u"Arial";
};
