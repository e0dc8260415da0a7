// The user-interface colours: start values, the settings lines and the world's colours.
#include "UI/App/shell/UIColorSet.h"

#include <gtest/gtest.h>

#include "UI/App/shell/testing/AppFolders.h"
#include "core/kglSettings.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

class UIColorSetTest : public ::testing::Test {
protected:
    // Writes the text as the settings file and returns its path for Read.
    const char16_t* File(const std::string& text)
    {
        AppFolders::Put(AppFolders::Folder(KGL_FOLDER_SETTINGS), text);
        return kglGetFolder(KGL_FOLDER_SETTINGS);
    }
    AppFolders folders;
    UIColorSet colors;
};

}  // namespace

TEST_F(UIColorSetTest, AFreshSetOverridesOnlyTheBrowsersBackground)
{
    double rgb[3];
    // Colours are packed with red in the low byte, and the rgb form divides each byte by 255: 0xEB
    // = 235 gives 235/255.
    EXPECT_EQ(colors.GetColor(4, rgb), 0xEBEBEBu);
    EXPECT_DOUBLE_EQ(rgb[0], 235 / 255.0);
    EXPECT_EQ(colors.GetColor(5), 0xCDBEB4u);
    EXPECT_EQ(colors.GetOverride(2), 0);
    EXPECT_EQ(colors.GetOverride(3), 0);
    EXPECT_EQ(colors.GetOverride(4), 1);
    EXPECT_EQ(colors.GetOverride(0), 2);
    // Index 7 starts at 2 and ignores a request to set 1.
    colors.SetOverride(7, 1);
    EXPECT_EQ(colors.GetOverride(7), 2);
    // Only the browser's windows lose the system's background.
    ASSERT_NE(colors.GetPanelColour(4), nullptr);
    EXPECT_EQ(*colors.GetPanelColour(4), 0xEBEBEBu);
    EXPECT_EQ(colors.GetPanelColour(2), nullptr);
    EXPECT_EQ(colors.GetPanelColour(3), nullptr);
}

TEST_F(UIColorSetTest, AFreshSetGivesNewLeavesTheDefaultObjectColour)
{
    // StoreWorldColors sets the global default leaf colour, so it is saved here and restored at
    // the end.
    const kglVector4 saved = kglDefaultLeafColor;
    kglWorld world;
    colors.StoreWorldColors(world);
    // Entry 5, 0xCDBEB4, splits as red 0xB4 = 180, green 0xBE = 190 and blue 0xCD = 205.
    EXPECT_NEAR(kglDefaultLeafColor.x, 180 / 255.0, 1e-9);
    EXPECT_NEAR(kglDefaultLeafColor.y, 190 / 255.0, 1e-9);
    EXPECT_NEAR(kglDefaultLeafColor.z, 205 / 255.0, 1e-9);
    EXPECT_EQ(kglDefaultLeafColor, world.colors.color5);
    kglDefaultLeafColor = saved;
}

TEST_F(UIColorSetTest, ValuesThatAreNotDecimalColoursKeepTheCurrentOnes)
{
    // Names, signs, hex, blank values and values above 0xFFFFFF (16777216 and the overflowing one)
    // are all rejected.
    const char* values[] = {"blue", "12blue", "-1", "16777216", "0x10", " ", "99999999999999999999"};
    for (const char* value : values) {
        colors.Read(File(std::string("[UIColors]\r\nColor6=") + value + "\r\nOverride3=" + value + "\r\n"));
        EXPECT_EQ(colors.GetColor(6), 0x791279u) << value;
        EXPECT_EQ(colors.GetOverride(3), 0) << value;
    }
    // 16777215 = 0xFFFFFF is the largest colour accepted. Override3=2 is still ignored and stays
    // 0.
    colors.Read(File("[UIColors]\r\nColor6=16777215\r\nOverride3=2\r\n"));
    EXPECT_EQ(colors.GetColor(6), 0xFFFFFFu);
    EXPECT_EQ(colors.GetOverride(3), 0);
}

TEST_F(UIColorSetTest, MissingAndUnparsableKeysKeepTheCurrentValues)
{
    // Only the keys that parse and apply change. A missing entry (21 stays 0), an unparsable one
    // and Override9=1 keep their values.
    colors.Read(File("[UIColors]\r\nColor0=255\r\nColor1=blue\r\nOverride2=1\r\nOverride4=0\r\nOverride9=1\r\n"));
    EXPECT_EQ(colors.GetColor(0), 255u);
    EXPECT_EQ(colors.GetColor(1), 0x8C8C8Cu);
    EXPECT_EQ(colors.GetColor(21), 0u);
    EXPECT_EQ(colors.GetOverride(2), 1);
    EXPECT_EQ(colors.GetOverride(4), 0);
    EXPECT_EQ(colors.GetOverride(9), 2);
}

TEST_F(UIColorSetTest, WritingAndReadingBackGivesTheSameSet)
{
    const char16_t* file = File("");
    // Multiplying 0x010203 by i+1 gives every entry a distinct value, so a mix-up between entries
    // would show.
    for (int i = 0; i < UIColorSet::count; ++i)
        colors.SetColor(i, 0x010203u * uint32_t(i + 1));
    colors.SetOverride(2, 1);
    colors.SetOverride(4, 0);
    colors.Write(file, u"Theme");
    // Write stores every override, including index 7's fixed value 2.
    EXPECT_EQ(kglGetPrivateProfileInt(u"Theme", u"Override7", -1, file), 2);

    UIColorSet back;
    back.Read(file, u"Theme");
    for (int i = 0; i < UIColorSet::count; ++i) {
        EXPECT_EQ(back.GetColor(i), colors.GetColor(i)) << i;
        EXPECT_EQ(back.GetOverride(i), colors.GetOverride(i)) << i;
    }
}

TEST_F(UIColorSetTest, TheWorldTakesEntriesFiveToTwenty)
{
    for (int i = 5; i <= 20; ++i)
        colors.SetColor(i, uint32_t(i));  // red i/255
    kglWorld world;
    colors.StoreWorldColors(world);
    const kglWorldColors& c = world.colors;
    const kglVector4* expected[] = {&c.color5,  &c.color6,  &c.color7,  &c.color8,  &c.color9,  &c.color10,
                                    &c.color11, &c.color12, &c.color13, &c.color14};
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(expected[i]->x, (5 + i) / 255.0) << 5 + i;
    // Entries 15 to 18 go to the four snap grid levels rather than the world's colour list.
    for (int g = 0; g < 4; ++g)
        EXPECT_DOUBLE_EQ(world.GetSnap()->levels[g].color.x, (15 + g) / 255.0) << g;
    EXPECT_DOUBLE_EQ(c.color19.x, 19 / 255.0);
    EXPECT_DOUBLE_EQ(c.color20.x, 20 / 255.0);
    EXPECT_DOUBLE_EQ(c.color20.w, 1.0);
    // Entry 5 also becomes the main default colour.
    EXPECT_DOUBLE_EQ(kglGetMain()->defaultColor.x, 5 / 255.0);
}
