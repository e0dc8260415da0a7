// The tessellation presets read from and written to the settings file: missing keys keep the
// current values, unreadable and zero tolerances, the transparency switch, the custom level.
#include "scene/kglTessSettings.h"

#include "scene/kglTessInfo.h"
#include "scene/kglWorld.h"
#include "core/tests/kglTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each test writes its own settings.ini in a new folder; ini holds that path as UTF-16 for the
// readers.
class TessSettings : public ::testing::Test {
protected:
    kglTestFolder folder;
    std::string path = folder / "settings.ini";
    std::u16string ini;
    // The custom preset is a global table entry that kglReadCustomTessLevel overwrites, so it is
    // copied when the fixture is built and put back in TearDown.
    kglTessLevel savedCustom = kglTessPresetTable()[3];

    void SetUp() override { ini = kglUtf8ToWide(path.c_str()).Get(); }
    void TearDown() override { kglTessPresetTable()[3] = savedCustom; }

    void Write(const char* section, const char* text)
    {
        // Each call replaces the file with one section header and the given text, lines ending in
        // CR LF.
        std::ofstream(path) << "[" << section << "]\r\n" << text;
    }
    std::string Read()
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(TessSettings, EmptyFileKeepsTheWorldsPresetsWithTheDefaultTolerances)
{
    // Only an unrelated section exists, so no key is found. A new world's shaded tolerance is
    // 0.008, so the 0.01 expected here shows the reader storing the default tolerance even when no
    // key names one.
    Write("Other", "");
    kglWorld world;
    kglReadTessSettings(&world, ini.c_str());
    EXPECT_EQ(*world.GetWireframeTessInfo(), kglTessInfo(2, 4, 1, 100, 0.01));
    EXPECT_EQ(*world.GetShadedTessInfo(), kglTessInfo(3, 4, 1, 50, 0.01));
    EXPECT_EQ(*world.GetLinesTessInfo(), kglTessInfo(0, 4, 1, 75, 0.01));
    EXPECT_EQ(*world.GetDisplayFlags() & 0x80, 0u);
}

TEST_F(TessSettings, KeysReplaceOnlyWhatTheyName)
{
    // WireframeRes changes only the wireframe resolution. Tolerance=abc cannot be read, so the
    // shaded tolerance keeps 0.01. LinesTol touches the lines rule alone, and Transparent=1 sets
    // bit 0x80 of the display flags.
    Write("Tesselation", "WireframeRes=8\r\nTolerance=abc\r\nLinesTol=0.05\r\nTransparent=1\r\n");
    kglWorld world;
    kglReadTessSettings(&world, ini.c_str());
    EXPECT_EQ(*world.GetWireframeTessInfo(), kglTessInfo(2, 8, 1, 100, 0.01));
    EXPECT_EQ(world.GetShadedTessInfo()->tolerance, 0.01);
    EXPECT_EQ(*world.GetLinesTessInfo(), kglTessInfo(0, 4, 1, 75, 0.05));
    EXPECT_EQ(*world.GetDisplayFlags() & 0x80, 0x80u);
}

TEST_F(TessSettings, TransparentZeroLeavesTheFlagAndZeroToleranceStoresTheFloor)
{
    Write("Tesselation", "Transparent=0\r\nTolerance=0\r\n");
    kglWorld world;
    *world.GetDisplayFlags() |= 0x80;
    // Bit 0x80 was set just before reading, so this shows that Transparent=0 leaves it set rather
    // than clearing it.
    kglReadTessSettings(&world, ini.c_str());
    EXPECT_EQ(*world.GetDisplayFlags() & 0x80, 0x80u);
    EXPECT_EQ(world.GetShadedTessInfo()->tolerance, kglTessInfo::kglTessMinTolerance);
}

TEST_F(TessSettings, CustomLevelKeepsItsModesAndWritesBack)
{
    // ShadedMethod=1 is in the file, but the shaded mode stays 3; ShadedRes and Tolerance do reach
    // the shaded rule.
    Write("Custom Tessellation", "ShadedMethod=1\r\nShadedRes=12\r\nTolerance=0.002\r\n");
    kglReadCustomTessLevel(ini.c_str());
    const kglTessLevel& level = kglTessPresetTable()[3];
    EXPECT_EQ(level.wireframe, kglTessInfo(2, 4, 1, 1000, 0.0001));
    EXPECT_EQ(level.shaded, kglTessInfo(3, 12, 1, 50, 0.002));
    EXPECT_EQ(level.lines, kglTessInfo(0, 4, 1, 100, 0.01));
    ASSERT_EQ(kglWriteCustomTessLevel(ini.c_str()), 1);
    std::string text = Read();
    // The writer prints the tolerance with six decimals, writes the kept mode 3, and writes no
    // LinesTol key.
    EXPECT_NE(text.find("Tolerance=0.002000"), std::string::npos) << text;
    EXPECT_NE(text.find("ShadedMethod=3"), std::string::npos) << text;
    EXPECT_NE(text.find("LinesMaxRes=100"), std::string::npos) << text;
    EXPECT_EQ(text.find("LinesTol"), std::string::npos) << text;
}

}  // namespace
