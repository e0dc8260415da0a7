// Texts of a view: title, performance-log mode names and the frame-rate bitmap's width.
#include <gtest/gtest.h>

#include "UI/Views/calc/ViewTitle.h"

namespace {

TEST(ViewTitleText, EnvironmentImageName)
{
    struct Case {
        const char16_t* path;
        int mode;
        bool texture;
        std::u16string title;
    } cases[] = {
        {u"C:\\img\\studio.hdr.jpg", 3, true, u"Cam - studio.hdr"},
        {u"C:\\img\\studio.hdr.jpg", 3, false, u"Cam - *studio.hdr*"},
        {u"C:\\img\\studio.hdr.jpg", 0, true, u"Cam"},
        {u"studio.jpg", 3, true, u"Cam"},  // no folder in the path
        {u"", 3, false, u"Cam"},
        {u"C:\\img\\plain", 3, true, u"Cam - plain"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.title == ViewTitleText(u"Cam", c.path, c.mode, c.texture));
}

TEST(ViewTitleText, Bounded)
{
    const std::u16string longName(3000, u'n');
    const std::u16string path = u"C:\\" + std::u16string(2000, u'f') + u".jpg";
    EXPECT_EQ(kViewTitleChars - 1, ViewTitleText(longName.c_str(), path.c_str(), 3, true).size());
    // The file name is cut to 255 characters before its extension is looked for.
    EXPECT_EQ(4 + 255u, ViewTitleText(u"C", path.c_str(), 3, true).size());
}

TEST(ViewTexts, ModeNamesAndFrameRateWidth)
{
    EXPECT_TRUE(std::u16string(u"Environment") == ViewDisplayModeName(3));
    EXPECT_EQ(nullptr, ViewDisplayModeName(5));
    EXPECT_EQ(nullptr, ViewDisplayModeName(-1));
    EXPECT_EQ(48, ViewFrameRateBitmapWidth(37));
    EXPECT_EQ(48, ViewFrameRateBitmapWidth(48));
    EXPECT_EQ(16, ViewFrameRateBitmapWidth(1));
}

}  // namespace
