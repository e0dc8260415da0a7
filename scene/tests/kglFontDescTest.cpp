// The document's text font turned into a logical font.
#include "scene/kglFontDesc.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Every byte of the logical font outside the named fields is zero.
void ExpectOthersZero(const kglLogFont& font)
{
    // Works on a copy: the fields checked one by one are zeroed and the byte walk follows, so a
    // field left unset or leftover 0xCD padding fails and reports its byte offset.
    kglLogFont rest = font;
    rest.lfHeight = rest.lfWeight = 0;
    rest.lfItalic = rest.lfUnderline = rest.lfStrikeOut = 0;
    std::memset(rest.lfFaceName, 0, sizeof rest.lfFaceName);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rest);
    for (size_t i = 0; i < sizeof rest; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(FontDesc, LogicalFontFromFlags)
{
    // Flags 0x5 give bold (700) with underline, 0xA gives italic with strike-out, 0xF gives all of
    // them, and 0 gives weight 400 and nothing else.
    struct Case {
        uint32_t flags;
        int32_t weight;
        uint8_t italic, underline, strikeOut;
    } cases[] = {
        {0x5, 700, 0, 1, 0}, {0x0, 400, 0, 0, 0}, {0xA, 400, 1, 0, 1}, {0xF, 700, 1, 1, 1},
    };
    for (const Case& c : cases) {
        kglFontDesc desc;
        desc.flags = c.flags;
        kglLogFont font;
        // Pre-filling with 0xCD means ToLogFont must write every byte itself, since any leftover
        // fill fails ExpectOthersZero.
        std::memset(&font, 0xCD, sizeof font);
        desc.ToLogFont(font);
        // The height is -200 whatever the flags.
        EXPECT_EQ(font.lfHeight, -200);
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        EXPECT_EQ(font.lfUnderline, c.underline);
        EXPECT_EQ(font.lfStrikeOut, c.strikeOut);
        // A default description gives the face "Arial", with its terminator at index 5.
        EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
        EXPECT_EQ(font.lfFaceName[5], 0);
        ExpectOthersZero(font);
    }
}

TEST(FontDesc, LogicalFontHasTheWin32Layout)
{
    // These sizes and offsets match the Win32 LOGFONTW structure, whose face name is 32 wide
    // characters starting at byte 28.
    EXPECT_EQ(sizeof(kglLogFont), 92u);
    EXPECT_EQ(offsetof(kglLogFont, lfWeight), 16u);
    EXPECT_EQ(offsetof(kglLogFont, lfItalic), 20u);
    EXPECT_EQ(offsetof(kglLogFont, lfFaceName), 28u);
}

// A face name filling all 32 characters still gives a terminated name of 31.
TEST(FontDesc, UnterminatedFaceIsCut)
{
    kglFontDesc desc;
    // All 32 characters are set with no terminator. ToLogFont copies at most 31 and ends the name
    // itself.
    std::fill(desc.face, desc.face + 32, u'x');
    kglLogFont font;
    desc.ToLogFont(font);
    EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(31, u'x'));
}

}  // namespace
