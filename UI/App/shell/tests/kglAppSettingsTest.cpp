// The settings file at start: reset and seeding, the first start's layout, and the values read.
#include "UI/App/shell/kglAppSettings.h"

#include <gtest/gtest.h>

#include "UI/App/shell/testing/AppFolders.h"
#include "core/kglSettings.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglWorld.h"

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    // The user's settings file holding text.
    static void Settings(const std::string& text) { AppFolders::Put(AppFolders::Folder(KGL_FOLDER_SETTINGS), text); }
    // Reads the user's settings file into both the settings and the snap object.
    void Read() { kglReadAppSettings(settings, snap); }

    AppFolders folders;
    kglAppSettings settings;
    kglSnap snap;
};

}  // namespace

TEST_F(AppSettingsTest, AFirstStartWritesJustTheDefaultDocks) {
    // With no settings file, only the default dock layout is written, and the four folders below
    // are created.
    kglPrepareSettingsFile();
    Read();
    EXPECT_EQ(AppFolders::SettingsText(),
              "[Docks]\r\nDocksInSide_0=1\r\nViewsInDock_0_0=1\r\nDock_0_0_0=3 1.000 82 170\r\n"
              "DocksInSide_1=1\r\nViewsInDock_1_0=1\r\nDock_1_0_0=4 1.000 90 33\r\n"
              "DocksInSide_2=1\r\nViewsInDock_2_0=2\r\nDock_2_0_0=2 0.500 227 170\r\n"
              "Dock_2_0_1=0 0.500 227 170\r\nDocksInSide_3=0\r\n");
    for (int id : {KGL_FOLDER_PROJECTS, KGL_FOLDER_IMAGES, KGL_FOLDER_OPTIMIZATION, KGL_FOLDER_LOGS})
        EXPECT_TRUE(AppFolders::IsFolder(AppFolders::Folder(id))) << id;
}

TEST_F(AppSettingsTest, AnExistingFileIsOnlyRead) {
    Settings("[Misc]\r\nAutosave=1\r\n");
    Read();
    // An existing file is neither reset nor rewritten, and its values are still read.
    EXPECT_EQ(AppFolders::SettingsText(), "[Misc]\r\nAutosave=1\r\n");
    EXPECT_EQ(settings.autosave, 1);
}

// Each gradient value is divided by 256, so 255 gives 255/256 = 0.99609375. A line with five
// values, or one that does not parse, keeps the default 252/256.
TEST_F(AppSettingsTest, GradientColoursAreSixthsOf256) {
    struct Case {
        const char* line;
        double first;
    } cases[] = {{"256 0 0 0 0 0", 1.0}, {"255 0 0 0 0 0", 0.99609375}, {"255 0 0 0 0", 252 / 256.0},
                 {"x", 252 / 256.0}};
    for (const Case& c : cases) {
        Settings(std::string("[Misc]\nGradientColors=") + c.line + "\n");
        // A fresh settings object for each case, so the kept default shows rather than the
        // previous case's value.
        kglAppSettings fresh;
        kglReadAppSettings(fresh, snap);
        EXPECT_EQ(fresh.gradientColors[0], c.first) << c.line;
    }
}

TEST_F(AppSettingsTest, AGridLineIsTakenOnlyWhenAllElevenValuesParse) {
    // Grid#1 has all eleven values: three for spacing, three for origin, style, flags and three
    // colour components. Grid#2 has only ten and is ignored. Alpha is set to 1 for both levels.
    Settings("[Snaps]\nGrid#1=2 3 4 5 6 7 1 0 0.5 0.25 0.125\nGrid#2=2 3 4 5 6 7 1 0 0.5 0.25\n");
    kglGridLevel before = snap.levels[2];
    Read();
    const kglGridLevel& one = snap.levels[1];
    EXPECT_EQ(one.spacing.x, 2);
    EXPECT_EQ(one.origin.z, 7);
    EXPECT_EQ(one.style, 1);
    EXPECT_EQ(one.flags, 0);
    EXPECT_EQ(one.color.z, 0.125);
    EXPECT_EQ(one.color.w, 1.0);
    const kglGridLevel& two = snap.levels[2];
    EXPECT_EQ(two.spacing.x, before.spacing.x);
    EXPECT_EQ(two.origin.x, before.origin.x);
    EXPECT_EQ(two.style, before.style);
    EXPECT_EQ(two.color.x, before.color.x);
    EXPECT_EQ(two.color.w, 1.0);
}

TEST_F(AppSettingsTest, SnapStepsAreTakenOnlyWhenTheyParse) {
    Settings("[Snaps]\nActive=2\nAngle=15\nScale=oops\nTranslate=0.5\nEnabled=x\n3D=0\n");
    Read();
    EXPECT_EQ(snap.currentLevel, 2);
    EXPECT_EQ(snap.stepA, 15);
    // Scale=oops keeps the default 0.1.
    EXPECT_EQ(snap.stepB, 0.1);
    EXPECT_EQ(snap.stepC, 0.5);
    // Enabled=x does not parse, and the flags end as SNAP_STEP_A.
    EXPECT_EQ(snap.flags, SNAP_STEP_A);
    EXPECT_FALSE(settings.snap3D);
}

TEST_F(AppSettingsTest, RecentFilesKeepTheirOrderAndSkipEmptyNames) {
    // MaxRFL=3 limits the read to File1 to File3. The empty File2 is skipped without breaking the
    // order, an empty Id gives -1, and File4 is never read.
    Settings("[RecentFiles]\nMaxRFL=3\nFile1=one.ord\nId1=19\nFile2=\nFile3=three.ord\nId3=\nFile4=four.ord\n");
    Read();
    ASSERT_EQ(settings.recentFiles.size(), 2u);
    EXPECT_TRUE(settings.recentFiles[0].name.EqualsText(u"one.ord"));
    EXPECT_EQ(settings.recentFiles[0].filterId, 19);
    EXPECT_TRUE(settings.recentFiles[1].name.EqualsText(u"three.ord"));
    EXPECT_EQ(settings.recentFiles[1].filterId, -1);
}

TEST_F(AppSettingsTest, TheRecentFilesLengthIsBounded) {
    // A huge length is clamped to kglMaxRecentFiles, and a negative one becomes 0, which also
    // drops the file entry.
    for (auto [line, length] : {std::pair{"2000000000", kglMaxRecentFiles}, {"-5", 0}}) {
        Settings(std::string("[RecentFiles]\nFile1=one.ord\nMaxRFL=") + line + "\n");
        Read();
        EXPECT_EQ(settings.maxRecentFiles, length) << line;
        EXPECT_EQ(settings.recentFiles.size(), length ? 1u : 0u) << line;
    }
}

TEST_F(AppSettingsTest, ValuesThatDoNotParseKeepTheirDefaults) {
    std::string longLine(10000, '7');
    Settings("[Tesselation]\nTolerance=abc\nLinesTol=0.5\nShadedRes=x12\nWireframeRes=" + longLine +
             "\n[Misc]\nAutosaveMins=soon\nUndoBufferSize=2048\nPreHighlighting=0\n[TexOpt]\nMipMaps=1\n"
             "[Curvature display]\nMin=-2\nEnvironment=" + longLine + "\n");
    // Set beforehand, to show that ShadedRes=x12 leaves the value untouched.
    settings.shaded.resolution = 9;
    Read();
    EXPECT_EQ(settings.shaded.tolerance, 0.01);
    EXPECT_EQ(settings.lines.tolerance, 0.5);
    EXPECT_EQ(settings.shaded.resolution, 9u);
    // The 10000-digit resolution ends at 0.
    EXPECT_EQ(settings.wireframe.resolution, 0u);
    EXPECT_EQ(settings.autosaveMinutes, 30);
    EXPECT_EQ(settings.undoBufferSize, 2048);
    EXPECT_FALSE(settings.preHighlighting);
    EXPECT_EQ(settings.textureFlags, 0x2u);
    EXPECT_EQ(settings.curvatureMin, -2);
    // The long curvature environment text is cut to 259 characters.
    EXPECT_EQ(settings.curvatureEnvironment.GetLength(), 259u);
}

TEST_F(AppSettingsTest, BigButtonKeysThatDoNotParseKeepTheCurrentSizes) {
    // A non-numeric or empty size keeps the value set before the read.
    Settings("[Big buttons]\nToolbar=large\nMaterials=1\nLibraries=\n");
    settings.bigToolbar = 0;
    settings.bigLibraries = 1;
    Read();
    EXPECT_EQ(settings.bigToolbar, 0);
    EXPECT_EQ(settings.bigMaterials, 1);
    EXPECT_EQ(settings.bigLibraries, 1);
}

TEST_F(AppSettingsTest, TheWorldTakesItsValuesAndTransparencyIsNeverCleared) {
    Settings("[Tesselation]\nTransparent=1\n[Misc]\nMinFramesSec=12\nArrowOnCurves=0\n"
             "[TexOpt]\nSize=512\nAntiAlias=1\n");
    Read();
    kglWorld world;
    world.displayFlags = 0x4;
    kglApplyAppSettings(settings, world);
    // Transparent=1 adds 0x80 to the existing 0x4, giving 0x84.
    EXPECT_EQ(world.displayFlags, 0x84u);
    EXPECT_EQ(world.minFramesPerSecond, 12);
    EXPECT_EQ(world.textureSize, 512);
    EXPECT_EQ(world.textureOptions, 0x1u);
    EXPECT_EQ(world.arrowsOnCurves, 0);
    EXPECT_EQ(world.preHighlighting, 1);

    Settings("[Tesselation]\nTransparent=0\n");
    Read();
    kglApplyAppSettings(settings, world);
    // Transparent=0 does not clear the bit, so the flags stay 0x84.
    EXPECT_EQ(world.displayFlags, 0x84u);
}

// ResetUI=1 replaces the settings with the program's copy. The user's own config file is kept over
// the program's, and the hidden file is not copied.
TEST_F(AppSettingsTest, AResetStartsAgainFromTheProgramsCopy) {
    AppFolders::Put(AppFolders::Folder(KGL_FOLDER_INSTALLED_SETTINGS), "[Misc]\r\nAutosave=1\r\n");
    AppFolders::Put(AppFolders::Folder(KGL_FOLDER_CONFIG) + "keys.txt", "program's");
    AppFolders::Put(AppFolders::Folder(KGL_FOLDER_CONFIG) + ".hidden", "x");
    AppFolders::Put(AppFolders::Folder(KGL_FOLDER_USER_CONFIG) + "keys.txt", "user's");
    Settings("[Maintenance]\r\nResetUI=1\r\n");
    kglPrepareSettingsFile();
    EXPECT_EQ(AppFolders::SettingsText(), "[Misc]\r\nAutosave=1\r\n");
    EXPECT_EQ(AppFolders::Read(AppFolders::Folder(KGL_FOLDER_USER_CONFIG) + "keys.txt"), "user's");
    EXPECT_FALSE(AppFolders::Exists(AppFolders::Folder(KGL_FOLDER_USER_CONFIG) + ".hidden"));
}

// With ResetUI 0 or 2, or with a forced update whose WriteBuild is 3969 or later, the user's file
// is left byte for byte.
TEST_F(AppSettingsTest, AUserFileIsNeverOverwritten) {
    AppFolders::Put(AppFolders::Folder(KGL_FOLDER_INSTALLED_SETTINGS), "[Misc]\r\nAutosave=1\r\n");
    struct Case {
        const char* user;
    } cases[] = {{"[Maintenance]\r\nResetUI=0\r\n"},
                 {"[Maintenance]\r\nResetUI=2\r\nForceUpdate=1\r\nWriteBuild=1\r\n"},
                 {"[Maintenance]\r\nForceUpdate=1\r\nWriteBuild=3969\r\n"}};
    for (const Case& c : cases) {
        Settings(c.user);
        kglPrepareSettingsFile();
        EXPECT_EQ(AppFolders::SettingsText(), c.user);
    }
}

TEST_F(AppSettingsTest, AnOutdatedForcedUpdateResetsTheFile) {
    Settings("[Maintenance]\r\nForceUpdate=1\r\nWriteBuild=3968\r\n");
    // With a forced update and WriteBuild 3968, the settings file is deleted instead of kept.
    kglPrepareSettingsFile();
    EXPECT_FALSE(AppFolders::Exists(AppFolders::Folder(KGL_FOLDER_SETTINGS)));
}
