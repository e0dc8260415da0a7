// The document font's logical font as Win32 sees it: LOGFONTW's layout, and a font created
// from it as it stands.
#include "UI/testing/wine_gtest.h"
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "scene/kglFontDesc.h"

namespace {

// Checks at compile time that each listed kglLogFont field has the same offset and the same size
// as the LOGFONTW field of that name, so a kglLogFont can be handed to Win32 through a pointer
// cast, as the second test does.
#define SAME_FIELD(field) \
    static_assert(offsetof(kglLogFont, field) == offsetof(LOGFONTW, field) && \
                  sizeof(kglLogFont::field) == sizeof(LOGFONTW::field))
SAME_FIELD(lfHeight);
SAME_FIELD(lfWidth);
SAME_FIELD(lfEscapement);
SAME_FIELD(lfOrientation);
SAME_FIELD(lfWeight);
SAME_FIELD(lfItalic);
SAME_FIELD(lfUnderline);
SAME_FIELD(lfStrikeOut);
SAME_FIELD(lfCharSet);
SAME_FIELD(lfOutPrecision);
SAME_FIELD(lfClipPrecision);
SAME_FIELD(lfQuality);
SAME_FIELD(lfPitchAndFamily);
SAME_FIELD(lfFaceName);
#undef SAME_FIELD

// Five LONGs take 20 bytes, so lfWeight, the fifth, starts at 16 and lfItalic at 20. Eight single
// bytes follow, putting lfFaceName at 28, and its 32 wide characters add 64 bytes for 92 in all.
TEST(LogFont, LayoutIsLogFontW) {
    EXPECT_EQ(sizeof(LOGFONTW), 92u);
    EXPECT_EQ(sizeof(kglLogFont), sizeof(LOGFONTW));
    EXPECT_EQ(offsetof(LOGFONTW, lfWeight), 16u);
    EXPECT_EQ(offsetof(LOGFONTW, lfItalic), 20u);
    EXPECT_EQ(offsetof(LOGFONTW, lfFaceName), 28u);
}

// Starts from a default kglFontDesc with bold and underline set and expects GDI to give back
// exactly what ToLogFont wrote.
TEST(LogFont, CreatesAFontAsItStands) {
    kglFontDesc desc;
    desc.flags = kglFontDesc::BOLD | kglFontDesc::UNDERLINE;
    kglLogFont logical;
    desc.ToLogFont(logical);

    // The cast relies on the layout asserted above.
    HFONT font = CreateFontIndirectW(reinterpret_cast<const LOGFONTW*>(&logical));
    ASSERT_NE(font, nullptr);
    LOGFONTW back = {};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfHeight, -200);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(back.lfItalic, 0);
    char face[64] = {};
    // A length of -1 converts up to and including the face name's terminating null.
    WideCharToMultiByte(CP_UTF8, 0, back.lfFaceName, -1, face, sizeof face, nullptr, nullptr);
    EXPECT_STREQ(face, "Arial");
    DeleteObject(font);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
